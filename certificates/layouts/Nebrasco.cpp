// The Nebrasco certificate's page table.
#include "certificates/layouts/Nebrasco.h"

#include "platform/core/Exceptions.h"

namespace nf::certificados {

const LayoutGrande& LayoutCertificadoNebrasco() {
  static const LayoutGrande layout = [] {
    LayoutGrande l;
    //                 notas     serie     peso      qtde       temp       ponto     remet      marca
    //                 consig    origem    embarc    veiculo    destino    hora      lacre      vias
    //                 cidade    dia       mes       ano
    l.comestivel = {16, 18, 8, 80, 103, 122,
                    Rodape{{{35, 30}, {35, 60}, {35, 80}, {35, 103}, {35, 122}, {37, 37}, {37, 106}, {39, 37},
                            {39, 106}, {41, 49}, {41, 106}, {43, 36}, {43, 106}, {45, 49}, {45, 106}, {47, 99},
                            {50, 64}, {50, 101}, {50, 115}, {50, 150}}}};
    l.naoComestivel = {19, 14, 8, 78, 100, 119,
                       Rodape{{{34, 30}, {34, 60}, {34, 78}, {34, 100}, {34, 120}, {36, 37}, {36, 106}, {38, 37},
                               {38, 106}, {40, 49}, {40, 106}, {42, 36}, {42, 106}, {45, 49}, {45, 106}, {47, 95},
                               {49, 62}, {49, 101}, {49, 115}, {49, 150}}}};
    l.dataEmissaoPadrao = true;
    l.carimboPorItem = true;
    l.tagsCarimbo.select = "/*PRG# 6111*/";
    l.estiloComestivel = EstiloComestivel::Simples;
    return l;
  }();
  return layout;
}

void ImprimeCertificadoSanitarioNebrasco(host::TF_CertificadoInspecao*& form) {
  if (!form) throw core::Exception("O formulário do certificado não foi informado.");
  ImprimeLayoutGrande(*form, LayoutCertificadoNebrasco());
}


}  // namespace nf::certificados
