// The page tables of the four large transit permits.
#include "permits/LayoutsGrandes.h"

#include "platform/core/Exceptions.h"

namespace nf::guias {

using namespace certificados;

namespace {

// Footer items in the order notas, serie, peso, qtde, temp, ponto, remet,
// marca, consig, origem, embarc, veiculo, destino, hora, lacre, vias, cidade,
// dia, mes, ano.
const Rodape kNebrascoComestivel{{{36, 30}, {36, 60}, {36, 80}, {36, 103}, {36, 122}, {38, 37}, {38, 107},
                                  {40, 37}, {40, 107}, {42, 49}, {42, 107}, {44, 37}, {44, 107}, {47, 49},
                                  {47, 107}, {49, 104}, {51, 64}, {51, 101}, {51, 115}, {51, 150}}};
const Rodape kNebrascoNaoComestivel{{{35, 30}, {35, 60}, {35, 80}, {35, 103}, {35, 122}, {37, 37}, {37, 107},
                                     {39, 37}, {39, 107}, {42, 49}, {42, 107}, {44, 36}, {44, 107}, {46, 49},
                                     {46, 107}, {48, 104}, {50, 64}, {50, 101}, {50, 115}, {50, 150}}};
const Rodape kEstrelo{{{29, 30}, {29, 60}, {29, 85}, {29, 106}, {29, 132}, {33, 37}, {33, 107}, {35, 37},
                       {35, 107}, {37, 40}, {37, 107}, {39, 34}, {39, 107}, {41, 49}, {41, 107}, {43, 85},
                       {47, 64}, {47, 101}, {47, 117}, {47, 150}}};
const Rodape kPalvera{{{35, 30}, {35, 60}, {35, 80}, {35, 103}, {35, 122}, {37, 37}, {37, 106}, {39, 37},
                       {39, 106}, {41, 49}, {41, 106}, {43, 36}, {43, 106}, {45, 49}, {45, 106}, {47, 99},
                       {50, 64}, {50, 101}, {50, 115}, {50, 150}}};
const Rodape kLumbrava{{{33, 25}, {33, 48}, {33, 75}, {33, 93}, {33, 122}, {36, 29}, {36, 90}, {38, 29},
                        {38, 90}, {40, 39}, {40, 90}, {42, 32}, {42, 90}, {44, 49}, {44, 90}, {46, 88},
                        {49, 40}, {49, 80}, {49, 90}, {49, 130}}};

// The last page of the edible variant moves its year two columns left when
// the company prints its certificate data.
AjusteRodape AnoDados(int linha) { return {vrComestivel, qbUltima, 1, rdAno, {linha, 148}}; }

void Imprime(host::TF_CertificadoInspecao*& form, const LayoutGrande& layout) {
  if (!form) throw core::Exception("O formulário do certificado não foi informado.");
  ImprimeLayoutGrande(*form, layout);
}

}  // namespace

const LayoutGrande& LayoutGuiaNebrasco() {
  static const LayoutGrande layout = [] {
    LayoutGrande l;
    l.comestivel = {17, 18, 8, 80, 103, 122, kNebrascoComestivel};
    l.naoComestivel = {17, 17, 8, 80, 103, 122, kNebrascoNaoComestivel};
    l.ajustes = {AnoDados(51)};
    return l;
  }();
  return layout;
}

const LayoutGrande& LayoutGuiaNebrascoEstrelo() {
  static const LayoutGrande layout = [] {
    LayoutGrande l;
    l.comestivel = l.naoComestivel = {17, 12, 8, 85, 106, 130, kEstrelo};
    l.colunaVeiculo = "PLACA_VEICULO";
    l.ajustes = {AnoDados(47), {vrNaoComestivel, qbItens | qbUltima, -1, rdVeiculo, {39, 37}}};
    return l;
  }();
  return layout;
}

const LayoutGrande& LayoutGuiaNebrascoPalvera() {
  static const LayoutGrande layout = [] {
    LayoutGrande l;
    l.comestivel = l.naoComestivel = {16, 18, 8, 80, 103, 122, kPalvera};
    l.tagComestivel = "/*PRG# 8273*/";
    l.tagsCarimbo = {"/*PRG# 8273*/", "/*PRG# 8273*/"};
    l.ajustes = {AnoDados(50),
                 {vrComestivel, qbObservacao, -1, rdCidade, {51, 64}},
                 {vrComestivel, qbObservacao, -1, rdDia, {51, 101}},
                 {vrComestivel, qbObservacao, -1, rdMes, {51, 115}},
                 {vrComestivel, qbObservacao, -1, rdAno, {51, 150}}};
    return l;
  }();
  return layout;
}

const LayoutGrande& LayoutGuiaLumbrava() {
  static const LayoutGrande layout = [] {
    LayoutGrande l;
    l.comestivel = l.naoComestivel = {17, 14, 8, 75, 93, 115, kLumbrava};
    l.colunaBase = -7;
    l.largura = 131;
    l.dataEmissaoPadrao = true;
    l.pagina = PaginaRDprint{48, 136, print::Oito, print::S17cpp};
    return l;
  }();
  return layout;
}

void ImprimeGuiaTransitoNebrasco(host::TF_CertificadoInspecao*& form) { Imprime(form, LayoutGuiaNebrasco()); }
void ImprimeGuiaTransitoNebrascoEstrelo(host::TF_CertificadoInspecao*& form) {
  Imprime(form, LayoutGuiaNebrascoEstrelo());
}
void ImprimeGuiaTransitoNebrascoPalvera(host::TF_CertificadoInspecao*& form) {
  Imprime(form, LayoutGuiaNebrascoPalvera());
}
void ImprimeGuiaTransitoLumbrava(host::TF_CertificadoInspecao*& form) { Imprime(form, LayoutGuiaLumbrava()); }


}  // namespace nf::guias
