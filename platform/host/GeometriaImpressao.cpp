// The layouts' page geometry table.
#include "platform/host/GeometriaImpressao.h"

#include "platform/core/Text.h"

namespace host {

namespace {

using print::Oito;
using print::S17cpp;
using print::S20cpp;
using print::Seis;
constexpr TDocumentoImpressao kGuia = TDocumentoImpressao::Guia;
constexpr TDocumentoImpressao kCertificado = TDocumentoImpressao::Certificado;

}  // namespace

const std::vector<TLinhaGeometria>& TabelaGeometria() {
  static const std::vector<TLinhaGeometria> tabela = {
      // --- permits ------------------------------------------------------------------
      {.documento = kGuia,
       .nomes = {"ex_impressao_guia_transito_tavesso_para"},
       .geometria = {.linhas = 51, .colunas = 136}},
      {.documento = kGuia,
       .nomes = {"ex_impressao_guia_transito_nebrasco", "ex_ImpressaoGuiaTransitoNebrascoPalvera",
                 "ex_impressao_guia_transito_nebrasco_estrelo"},
       .geometria = {.linhas = 57, .colunas = 155, .lpp = Oito, .fonte = S20cpp}},
      {.documento = kGuia,
       .nomes = {"ex_impressao_guia_transito_palvera"},
       .geometria = {.linhas = 44, .colunas = 136, .lpp = Seis, .fonte = S20cpp}},
      {.documento = kGuia,
       .nomes = {"ex_impressao_guia_transito_ostrevo"},
       .geometria = {.linhas = 64, .colunas = 160, .lpp = Oito, .fonte = S17cpp}},
      {.documento = kGuia,
       .nomes = {"ex_impressao_guia_transito_ruvinel"},
       .geometria = {.linhas = 51, .colunas = 136, .lpp = Seis, .fonte = S17cpp}},
      {.documento = kGuia,
       .nomes = {"ex_ImpressaoGuiaTransitoPelicor"},
       .geometria = {.linhas = 48, .colunas = 133, .lpp = Seis, .fonte = S17cpp}},
      {.documento = kGuia,
       .nomes = {"ex_impressao_guia_transito_gravinho"},
       .geometria = {.linhas = 64, .colunas = 133, .lpp = Oito, .fonte = S17cpp}},
      {.documento = kGuia,
       .nomes = {"ex_impressao_guia_transito_quelmar_morenal"},
       .geometria = {.linhas = 48, .colunas = 136}},
      {.documento = kGuia,
       .nomes = {"ex_impressao_guia_transito_dolvanebeef"},
       .perguntaComestivel = true,
       .comestivel = TCondicaoComestivel::Zero,
       .geometria = {.linhas = 44, .colunas = 136, .lpp = Seis, .fonte = S17cpp}},
      {.documento = kGuia,
       .nomes = {"ex_impressao_guia_transito_dolvanebeef"},
       .perguntaComestivel = true,
       .comestivel = TCondicaoComestivel::DiferenteDeZero,
       .geometria = {.linhas = 63, .colunas = 140, .lpp = Oito, .fonte = S17cpp}},
      {.documento = kGuia,
       .nomes = {"ex_impressao_guia_transito_fenzaro_alimentos"},
       .perguntaComestivel = true,
       .geometria = {.linhas = 44, .colunas = 136, .lpp = Seis, .fonte = S17cpp}},
      // --- certificates ---------------------------------------------------------------
      // Tremosa and Gravinho have no export in this module: their rows set the
      // page, and the call then ends in the window's error box.
      {.documento = kCertificado,
       .nomes = {"ex_impressao_certificado_sanitario_tremosa", "ex_impressao_certificado_sanitario_tavesso_para"},
       .geometria = {.linhas = 51}},
      {.documento = kCertificado,
       .nomes = {"ex_impressao_certificado_sanitario_nebrasco", "ex_impressao_certificado_sanitario_lagoral",
                 "ex_impressao_certificado_sanitario_nebrasco_estrelo",
                 "ex_ImpressaoCertificadoSanitarioNebrascoPalvera",
                 "ex_impressao_certificado_sanitario_nebrasco_cumbari"},
       .geometria = {.linhas = 57, .colunas = 155, .lpp = Oito, .fonte = S20cpp}},
      // The Pelicor row was written under a camel-case name no export bears;
      // the export's own name shares it.
      {.documento = kCertificado,
       .nomes = {"ex_ImpressaoCertificadoSanitarioPelicor", "ex_impressao_certificado_sanitario_pelicor"},
       .geometria = {.linhas = 48, .colunas = 133, .lpp = Seis, .fonte = S17cpp}},
      {.documento = kCertificado,
       .nomes = {"ex_impressao_certificado_sanitario_ostrevo"},
       .geometria = {.linhas = 64, .colunas = 160, .lpp = Oito, .fonte = S17cpp}},
      {.documento = kCertificado,
       .nomes = {"ex_impressao_certificado_sanitario_gravinho"},
       .geometria = {.linhas = 64, .colunas = 133, .lpp = Oito, .fonte = S17cpp}},
      {.documento = kCertificado,
       .nomes = {"ex_impressao_certificado_sanitario_dolvanebeef"},
       .geometria = {.linhas = 44, .colunas = 136, .lpp = Seis, .fonte = S17cpp}},
      {.documento = kCertificado,
       .nomes = {"ex_impressao_certificado_sanitario_fenzaro_alimentos"},
       .geometria = {.linhas = 48, .colunas = 136, .lpp = Seis, .fonte = S17cpp}},
  };
  return tabela;
}

TGeometriaImpressao GeometriaInicial(TDocumentoImpressao documento) {
  if (documento == kGuia) return {.linhas = 44, .colunas = 136};
  return {.linhas = 44};
}

namespace {

bool Atende(TCondicaoComestivel condicao, int comestivel) {
  switch (condicao) {
    case TCondicaoComestivel::Qualquer: return true;
    case TCondicaoComestivel::Zero: return comestivel == 0;
    case TCondicaoComestivel::DiferenteDeZero: return comestivel != 0;
  }
  return false;
}

bool Nomeia(const TLinhaGeometria& linha, TDocumentoImpressao documento, const std::string& nome) {
  if (linha.documento != documento) return false;
  for (const auto& n : linha.nomes)
    if (n == nome) return true;
  return false;
}

}  // namespace

const TLinhaGeometria* LinhaGeometria(TDocumentoImpressao documento, const std::string& nome, int comestivel) {
  const std::string aparado = core::Trim(nome);
  for (const auto& linha : TabelaGeometria())
    if (Nomeia(linha, documento, aparado) && Atende(linha.comestivel, comestivel)) return &linha;
  return nullptr;
}

bool PerguntaComestivel(TDocumentoImpressao documento, const std::string& nome) {
  const std::string aparado = core::Trim(nome);
  for (const auto& linha : TabelaGeometria())
    if (Nomeia(linha, documento, aparado) && linha.perguntaComestivel) return true;
  return false;
}

void AplicaGeometria(print::TRDprint& p, const TGeometriaImpressao& g) {
  p.TamanhoQteLinhas = g.linhas;
  if (g.colunas) p.TamanhoQteColunas = *g.colunas;
  if (g.lpp) p.TamanhoQteLPP = *g.lpp;
  if (g.fonte) p.FonteTamanhoPadrao = *g.fonte;
}

void AplicaGeometria(print::TRDprint& p, TDocumentoImpressao documento, const std::string& nome, int comestivel) {
  AplicaGeometria(p, GeometriaInicial(documento));
  if (const TLinhaGeometria* linha = LinhaGeometria(documento, nome, comestivel)) AplicaGeometria(p, linha->geometria);
}

TDocumentoImpressao DocumentoDaExportacao(const std::string& exportacao) {
  if (exportacao.rfind("ex_impressao_guia_transito_", 0) == 0 || exportacao.rfind("ex_ImpressaoGuiaTransito", 0) == 0)
    return kGuia;
  return kCertificado;
}

}  // namespace host
