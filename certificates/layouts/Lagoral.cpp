// The Lagoral certificate's page table.
#include "certificates/layouts/Lagoral.h"

#include "platform/core/Exceptions.h"

namespace nf::certificados {

namespace {

// Holds the cell positions of the Lagoral form and the options that go with them, and hands both
// to the shared large-layout printer. The two geometries are compile-time constants, copied into
// one LayoutGrande the first time LayoutCertificadoLagoral runs; the print entry passes that
// object and the form to ImprimeLayoutGrande. Moving a field on the paper is therefore a change of
// numbers here, not of printing code. On the edible page the item rows run from 18 to 33 (18 + 16
// - 1), above the totals on row 35.
constexpr Geometria kComestivel{
    .primeiraLinha = 18,
    .linhasItens = 16,
    .colunaDescricao = 12,
    .colunaPeso = 84,
    .colunaQuantidade = 107,
    .colunaNaturezaVolume = 126,
    .rodape = {.notas = {.linha = 35, .coluna = 34},
               .serie = {.linha = 35, .coluna = 64},
               .peso = {.linha = 35, .coluna = 84},
               .quantidade = {.linha = 35, .coluna = 107},
               .temperatura = {.linha = 35, .coluna = 126},
               .pontoEmbarque = {.linha = 37, .coluna = 41},
               .remetente = {.linha = 37, .coluna = 110},
               .marca = {.linha = 39, .coluna = 41},
               .consignatario = {.linha = 39, .coluna = 110},
               .origem = {.linha = 41, .coluna = 53},
               .embarcador = {.linha = 41, .coluna = 110},
               .veiculo = {.linha = 43, .coluna = 40},
               .destino = {.linha = 43, .coluna = 110},
               .horaLacre = {.linha = 45, .coluna = 53},
               .lacre = {.linha = 45, .coluna = 110},
               .vias = {.linha = 47, .coluna = 103},
               .cidade = {.linha = 49, .coluna = 57},
               .dia = {.linha = 49, .coluna = 96},
               .mes = {.linha = 49, .coluna = 112},
               .ano = {.linha = 49, .coluna = 146}},
};

// Two item rows fewer than the edible page: rows 18 to 31, with the totals on row 34. Raising
// linhasItens above 16 would put the last item on the totals' row, so the two values have to move
// together.
constexpr Geometria kNaoComestivel{
    .primeiraLinha = 18,
    .linhasItens = 14,
    .colunaDescricao = 12,
    .colunaPeso = 82,
    .colunaQuantidade = 104,
    .colunaNaturezaVolume = 123,
    .rodape = {.notas = {.linha = 34, .coluna = 34},
               .serie = {.linha = 34, .coluna = 64},
               .peso = {.linha = 34, .coluna = 82},
               .quantidade = {.linha = 34, .coluna = 104},
               .temperatura = {.linha = 34, .coluna = 124},
               .pontoEmbarque = {.linha = 36, .coluna = 41},
               .remetente = {.linha = 36, .coluna = 110},
               .marca = {.linha = 38, .coluna = 41},
               .consignatario = {.linha = 38, .coluna = 110},
               .origem = {.linha = 40, .coluna = 53},
               .embarcador = {.linha = 40, .coluna = 110},
               .veiculo = {.linha = 42, .coluna = 40},
               .destino = {.linha = 42, .coluna = 110},
               .horaLacre = {.linha = 45, .coluna = 53},
               .lacre = {.linha = 45, .coluna = 110},
               .vias = {.linha = 47, .coluna = 99},
               .cidade = {.linha = 49, .coluna = 66},
               .dia = {.linha = 49, .coluna = 105},
               .mes = {.linha = 49, .coluna = 119},
               .ano = {.linha = 49, .coluna = 154}},
};

}  // namespace

const LayoutGrande& LayoutCertificadoLagoral() {
  // Built once, on the first call, and shared by later ones; fields left out keep the defaults of
  // LayoutGrande. The date adjustment names no variant and no page break, so those two stay at
  // their defaults too. Both fixed shippers carry vrNaoComestivel: an edible certificate of
  // company 2 matches neither entry.
  static const LayoutGrande layout{
      .comestivel = kComestivel,
      .naoComestivel = kNaoComestivel,
      .dataEmissaoPadrao = true,
      .carimboPorItem = true,
      .tagsCarimbo = {.select = "/*PRG# 8159*/"},
      .estiloComestivel = EstiloComestivel::Simples,
      .ajustesData = {{.dados = 0, .fonte = FonteData::Hoje}},
      .embarcadoresFixos = {{.variantes = vrNaoComestivel,
                             .empresa = 2,
                             .ambiente = "NF_LAGORAL_EMBARCADOR_EMPRESA_2",
                             .chave = "lagoral_embarcador_empresa_2"},
                            {.variantes = vrNaoComestivel,
                             .empresa = 6,
                             .ambiente = "NF_LAGORAL_EMBARCADOR_EMPRESA_6",
                             .chave = "lagoral_embarcador_empresa_6"}},
  };
  return layout;
}

// Passes the same table on every call; only the form differs between certificates.
void ImprimeCertificadoSanitarioLagoral(host::TF_CertificadoInspecao& form) {
  ImprimeLayoutGrande(form, LayoutCertificadoLagoral());
}

}  // namespace nf::certificados
