// The DACTE conference reports of the manager (the conference copy and the
// manual CT-e) printed to PDF from the host schema and read back: the run
// counter of the page label, the paper-invoice and NF-e key lines of the
// documents, the services of each CT-e, the money formats and the logo.
#include <algorithm>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "edoc/eDocRelatorios.h"
#include "edoc/tests/GerenciadorFixture.h"
#include "host/SchemaLoader.h"
#include "platform/report/tests/PdfProbe.h"
#include "runtime/Library.h"

namespace edoctest {
namespace {

namespace e = nf::edoc;

// A 2 x 2 BMP: the company's logo.
std::string Logotipo() {
  std::string b = "BM";
  auto le32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF); };
  auto le16 = [&](uint16_t v) { b += static_cast<char>(v & 0xFF); b += static_cast<char>(v >> 8); };
  le32(54 + 16); le32(0); le32(54);
  le32(40); le32(2); le32(2); le16(1); le16(24); le32(0); le32(16); le32(2835); le32(2835); le32(0); le32(0);
  for (int row = 0; row < 2; ++row) b += std::string("\x00\x00\xff\xff\xff\xff\x00\x00", 8);
  return b;
}

// The texts of a page, sorted: the reading order of side-by-side fields is
// the PDF reader's.
std::vector<std::string> Textos(const std::string& pagina) {
  std::vector<std::string> v;
  std::istringstream in(pagina);
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l != "\f") v.push_back(l);
  std::sort(v.begin(), v.end());
  return v;
}

// The page label of a page: the one text "1/" + a count after "FL" (the
// reader joins them on one line).
std::string Rotulo(const std::string& pdf, int pagina) {
  std::string achado;
  for (const std::string& t : Textos(probe::PdfText(pdf, pagina)))
    if (std::regex_match(t, std::regex("FL 1/[0-9]+"))) {
      if (!achado.empty()) return "mais de um: " + achado + ", " + t;
      achado = t.substr(3);
    }
  return achado;
}

const std::string kChaveNFe = "35260312345678000199550010000010101000010104";

class DacteConferenciaTest : public testkit::UiTest {
protected:
  void SetUp() override {
    testkit::UiTest::SetUp();
    testkit::DbFixtureOptions o;
    o.schemas = SchemasGerenciador();
    o.schemas.insert(o.schemas.end(), {"KORVA_FIS_CTE", "KORVA_FIS_CTE_VISOES"});
    fx = std::make_unique<testkit::DbFixture>(o);
    host::emulation::RegisterEdocObjects();
    fx->Exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
    fx->Seed("KORVA_FIS.EMPRESA", {{{"CODIGO_EMPRESA", 1},
                                    {"RAZAO_SOCIAL", "Frigorífico Modelo Transportes"},
                                    {"LOGOTIPO", core::Variant::FromBytes(Logotipo())}}});
    rel = std::make_unique<e::TRelatoriosImpressao>();
  }
  void TearDown() override {
    rel.reset();
    fx.reset();
    testkit::UiTest::TearDown();
  }

  // CT-e `id` (number 2000 + id) with its values, its ICMS figures and
  // substituted document's value in the issue view, and `chave` key list.
  void CTe(int id, double carga, int chave) {
    fx->Seed("KORVA_FIS.CTE", {{{"ID_CTE", id},
                                {"CODIGO_EMPRESA", 1},
                                {"NUMERO_DOCUMENTO", 2000 + id},
                                {"SERIE", "1"},
                                {"SITUACAO", "D"},
                                {"VALOR_TOTAL_CARGA", carga},
                                {"VALOR_PREST_SERVICO_TOTAL", 1234.5},
                                {"VALOR_PRESTACAO_SERVICO_TOTAL", 1200}}});
    fx->Seed("KORVA_FIS.V_CTE", {{{"ID_CTE", id},
                                  {"ICMS_BASE_CALCULO", 1234.5},
                                  {"ICMS_ALIQUOTA", 12},
                                  {"ICMS_ALIQUOTA_REDUCAO", 0},
                                  {"ICMS_VALOR", 148.14},
                                  {"VALOR_461", "0.50"}}});
    nf::InsereClausulaIn(chave, core::Variant(id));
  }
  void Documento(int id, int cte, const testkit::Row& colunas) {
    testkit::Row row = {{"ID_CTE_DOCUMENTO", id}, {"ID_CTE", cte}};
    row.insert(row.end(), colunas.begin(), colunas.end());
    fx->Seed("KORVA_FIS.CTE_DOCUMENTO", {row});
  }
  void Servico(int id, int cte, const std::string& nome, double valor) {
    fx->Seed("KORVA_FIS.CTE_COMPONENTE", {{{"ID_CTE_COMPONENTE", id}, {"ID_CTE", cte}, {"NOME", nome},
                                           {"VALOR", valor}}});
  }

  // The report printed as the manager previews it: counter reset, the
  // conference query opened for `manual`.
  std::string Imprime(report::TReport& r, e::DacteConferencia& eventos, int manual) {
    e::ReiniciaExecucoes(eventos);
    rel->Q_DacteConferencia.Close();
    rel->Q_DacteConferencia.ParamByName("manual").SetAsInteger(manual);
    rel->Q_DacteConferencia.Open();
    const std::string pdf = scratch.Path("dacte.pdf");
    r.ExportPdf(pdf);
    return pdf;
  }

  std::unique_ptr<testkit::DbFixture> fx;
  std::unique_ptr<e::TRelatoriosImpressao> rel;
  probe::Scratch scratch;
};

TEST_F(DacteConferenciaTest, EachCTePrintsItsOwnDocumentsAndServicesUnderTheRunCounter) {
  struct Caso {
    const char* relatorio;
    int chave, manual;
  };
  for (const Caso& c : {Caso{.relatorio = "DacteConferencia", .chave = 5, .manual = 0},
                        Caso{.relatorio = "ppRCT", .chave = 25, .manual = 1}}) {
    SCOPED_TRACE(c.relatorio);
    fx->Exec("DELETE FROM KORVA.CLAUSULA_IN");
    for (const char* t : {"KORVA_FIS.CTE", "KORVA_FIS.V_CTE", "KORVA_FIS.CTE_DOCUMENTO", "KORVA_FIS.CTE_COMPONENTE"})
      fx->Exec(std::string("DELETE FROM ") + t);
    CTe(1, 1500000, c.chave);
    CTe(2, 87.3, c.chave);
    CTe(3, 10, c.chave == 5 ? 25 : 5);  // the other report's
    Documento(1, 1, {{"MODELO", "01"}, {"SERIE", "1"}, {"NUMERO_DOCUMENTO", "123"},
                     {"RETIRADA_CNPJ", "11222333000144"}, {"CHAVE_ACESSO", "ignorada"}});
    Documento(2, 1, {{"MODELO", "55"}, {"CHAVE_ACESSO", kChaveNFe}, {"RETIRADA_CNPJ", "99888777000166"}});
    Documento(3, 2, {{"MODELO", "04"}, {"SERIE", "2"}, {"NUMERO_DOCUMENTO", "456"}});
    Servico(1, 1, "FRETE PESO", 1000);
    Servico(2, 1, "PEDAGIO", 234.5);
    Servico(3, 2, "FRETE VALOR", 87.3);

    const bool manual = c.manual == 1;
    report::TReport& r = manual ? *rel->ppRCT : *rel->DacteConferencia;
    e::DacteConferencia& eventos = manual ? *rel->eventosRCT : *rel->eventosDacte;
    const std::string titulo = manual ? "Conhecimento de Transporte Manual" : "DACTE - Documento para Conferência";
    const std::string comuns =
        "Série: 1\nFrigorífico Modelo Transportes\nValor total da carga\nValor total do serviço\n"
        "1.234,50\nValor a receber\n1.200,00\nBase de cálculo\n1.234,50\nAlíq. ICMS\n12,00\nRed. BC\n0,00\n"
        "Valor ICMS\n148,14\nValor do documento substituído\n0,50\n"
        "COMPONENTES DO VALOR DA PRESTAÇÃO DO SERVIÇO\nDOCUMENTOS ORIGINÁRIOS\n" + titulo + "\n";

    fx->ClearLog();
    std::string pdf = Imprime(r, eventos, c.manual);
    ASSERT_EQ(probe::PdfPages(pdf), 2);
    // A paper invoice shows its number and pick-up, an NF-e its key text; the
    // documents and services are those of the page's CT-e.
    EXPECT_EQ(Textos(probe::PdfText(pdf, 1)),
              Textos(comuns + "FL 1/1\nCT-e: 2001\n1.500.000,00\nFRETE PESO\n1.000,00\nPEDAGIO\n234,50\n"
                              "NF 1/123\nRetirada: 11222333000144\nNF-e " + kChaveNFe + "\n"));
    EXPECT_EQ(Textos(probe::PdfText(pdf, 2)),
              Textos(comuns + "FL 1/2\nCT-e: 2002\n87,30\nFRETE VALOR\n87,30\nNF Produtor 2/456\n"));
    // The logo is read once per report and drawn on every page.
    EXPECT_EQ(probe::PdfImageCount(pdf), 2);
    size_t leituras = 0;
    for (const std::string& s : fx->LoggedSql()) leituras += s.find("LOGOTIPO") != std::string::npos;
    EXPECT_EQ(leituras, 1u);

    // Without the preview's reset the count goes on; after it, it starts again.
    r.ExportPdf(pdf);
    EXPECT_EQ(Rotulo(pdf, 2), "1/4");
    pdf = Imprime(r, eventos, c.manual);
    EXPECT_EQ(Rotulo(pdf, 2), "1/2");
  }
}

TEST_F(DacteConferenciaTest, DocumentsThatOverflowAPageGoOnWhereTheyStopped) {
  CTe(1, 100, 5);
  CTe(2, 200, 5);
  for (int i = 1; i <= 90; ++i)
    Documento(i, 1, {{"MODELO", "01"}, {"SERIE", "1"}, {"NUMERO_DOCUMENTO", std::to_string(1000 + i)}});
  Documento(91, 2, {{"MODELO", "55"}, {"CHAVE_ACESSO", kChaveNFe}});
  std::string pdf = Imprime(*rel->DacteConferencia, *rel->eventosDacte, 0);
  const int paginas = probe::PdfPages(pdf);
  ASSERT_GE(paginas, 3);
  std::vector<std::string> impressos;
  for (int p = 1; p <= paginas; ++p) {
    EXPECT_EQ(Rotulo(pdf, p), "1/" + std::to_string(p));
    for (const std::string& t : Textos(probe::PdfText(pdf, p)))
      if (t.rfind("NF 1/", 0) == 0) impressos.push_back(t);
  }
  std::vector<std::string> esperados;
  for (int i = 1; i <= 90; ++i) esperados.push_back("NF 1/" + std::to_string(1000 + i));
  std::sort(esperados.begin(), esperados.end());
  std::sort(impressos.begin(), impressos.end());
  EXPECT_EQ(impressos, esperados);
  // The last CT-e prints its own document.
  const auto ultima = Textos(probe::PdfText(pdf, paginas));
  EXPECT_NE(std::find(ultima.begin(), ultima.end(), "NF-e " + kChaveNFe), ultima.end());
  EXPECT_NE(std::find(ultima.begin(), ultima.end(), "CT-e: 2002"), ultima.end());
}

TEST_F(DacteConferenciaTest, MoneyColumnsOfTheConferenceAndStubListShowTwoDecimals) {
  CTe(1, 1500000, 5);
  rel->Q_DacteConferencia.ParamByName("manual").SetAsInteger(0);
  rel->Q_DacteConferencia.Open();
  std::vector<std::string> vistos;
  for (const char* campo : {"ICMS_BASE_CALCULO", "ICMS_ALIQUOTA", "ICMS_ALIQUOTA_REDUCAO", "ICMS_VALOR",
                            "VALOR_TOTAL_CARGA", "CTESUB_VALOR_DOCUMENTO", "VALOR_PRESTACAO_SERV_RECEBER",
                            "VALOR_PREST_SERVICO_TOTAL"})
    vistos.push_back(rel->Q_DacteConferencia.FieldByName(campo).DisplayText());
  EXPECT_EQ(vistos, (std::vector<std::string>{"1.234,50", "12,00", "0,00", "148,14", "1.500.000,00", "0,50",
                                              "1.200,00", "1.234,50"}));

  fx->Seed("KORVA.EMPRESAS_PERMITIDAS", {{{"CODIGO_EMPRESA", 1}}});
  fx->Seed("KORVA_NFE.NOTA_FISCAL", {{{"ID_NOTA_FISCAL", 7}, {"CODIGO_EMPRESA", 1}, {"ESPECIE", "NFe"},
                                      {"NUMERO_DOCUMENTO", 77}, {"VALOR_TOTAL", 1234567.891}}});
  nf::InsereClausulaIn(13, core::Variant(7));
  rel->Q_Canhotos.Open();
  ASSERT_FALSE(rel->Q_Canhotos.IsEmpty());
  EXPECT_EQ(rel->Q_Canhotos.FieldByName("VALOR_TOTAL").DisplayText(), "1.234.567,89");
}

}  // namespace
}  // namespace edoctest
