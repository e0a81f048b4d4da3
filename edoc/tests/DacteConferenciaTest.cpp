// Band events of the conference DACTE report, printed to PDF and read back.
#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

#include "edoc/DacteConferencia.h"
#include "edoc/tests/EdocFixture.h"
#include "platform/report/tests/PdfProbe.h"
#include "platform/ui/Application.h"

namespace edoctest {
namespace {

namespace e = nf::edoc;
using report::TBand;
using report::TBandType;
using report::TRDBText;
using report::TRImage;
using report::TRLabel;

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

class DacteConferenciaTest : public EdocTest {
protected:
  void SetUp() override {
    EdocTest::SetUp();
    fx->Exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
    fx->Seed("KORVA_FIS.EMPRESA", {{{"CODIGO_EMPRESA", 1}, {"LOGOTIPO", core::Variant::FromBytes(Logotipo())}}});
    fx->Exec(
        "CREATE TABLE KORVA_FIS.DACTE_TESTE (ID_CTE NUMBER(12), NUMERO_DOCUMENTO NUMBER(9),"
        " ICMS_BASE_CALCULO NUMBER(15,2), ICMS_ALIQUOTA NUMBER(5,2), ICMS_ALIQUOTA_REDUCAO NUMBER(5,2),"
        " ICMS_VALOR NUMBER(15,2), VALOR_TOTAL_CARGA NUMBER(15,2), CTESUB_VALOR_DOCUMENTO NUMBER(15,2),"
        " VALOR_PRESTACAO_SERV_RECEBER NUMBER(15,2), VALOR_PREST_SERVICO_TOTAL NUMBER(15,2))");
    fx->Exec(
        "CREATE TABLE KORVA_FIS.DOC_DACTE_TESTE (ID_CTE NUMBER(12), ORDEM NUMBER(3), DESC_NF VARCHAR2(40),"
        " RETIRADA_CNPJ VARCHAR2(20), DESC_DOC_NFE VARCHAR2(60), NFE_CHAVE_ACESSO VARCHAR2(44))");
    fx->Exec("CREATE TABLE KORVA_FIS.SERVICO_DACTE_TESTE (ID_CTE NUMBER(12), NOME VARCHAR2(40))");
    auto valores = [](int id, int numero, double carga) {
      return testkit::Row{{"ID_CTE", id},
                          {"NUMERO_DOCUMENTO", numero},
                          {"ICMS_BASE_CALCULO", 1234.5},
                          {"ICMS_ALIQUOTA", 12},
                          {"ICMS_ALIQUOTA_REDUCAO", 0},
                          {"ICMS_VALOR", 148.14},
                          {"VALOR_TOTAL_CARGA", carga},
                          {"CTESUB_VALOR_DOCUMENTO", 0.5},
                          {"VALOR_PRESTACAO_SERV_RECEBER", 1234.5},
                          {"VALOR_PREST_SERVICO_TOTAL", 1234.5}};
    };
    fx->Seed("KORVA_FIS.DACTE_TESTE", {valores(1, 2001, 1500000), valores(2, 2002, 87.3)});
    const std::string chave = "35260312345678000199550010000010101000010104";
    fx->Seed("KORVA_FIS.DOC_DACTE_TESTE",
             {{{"ID_CTE", 1}, {"ORDEM", 1}, {"DESC_NF", "NF 1/123"}, {"RETIRADA_CNPJ", "RET 11222333000144"},
               {"DESC_DOC_NFE", "NFE X"}},
              {{"ID_CTE", 1}, {"ORDEM", 2}, {"DESC_NF", "NF Y"}, {"RETIRADA_CNPJ", "RET Y"},
               {"DESC_DOC_NFE", "NFE " + chave}, {"NFE_CHAVE_ACESSO", chave}},
              {{"ID_CTE", 2}, {"ORDEM", 1}, {"DESC_NF", "NF 1/456"}, {"RETIRADA_CNPJ", "RET 99888777000166"},
               {"DESC_DOC_NFE", "NFE Z"}, {"NFE_CHAVE_ACESSO", ""}}});
    fx->Seed("KORVA_FIS.SERVICO_DACTE_TESTE", {{{"ID_CTE", 1}, {"NOME", "SERVICO FRETE PESO"}},
                                               {{"ID_CTE", 2}, {"NOME", "SERVICO PEDAGIO"}}});
    for (auto [q, sql] : {std::pair{&conferencia, "SELECT * FROM KORVA_FIS.DACTE_TESTE ORDER BY ID_CTE"},
                          std::pair{&documentos, "SELECT * FROM KORVA_FIS.DOC_DACTE_TESTE"
                                                 " WHERE ID_CTE = :id_cte ORDER BY ORDEM"},
                          std::pair{&servicos, "SELECT NOME FROM KORVA_FIS.SERVICO_DACTE_TESTE"
                                               " WHERE ID_CTE = :id_cte"}}) {
      q->SetDatabaseName("Data_Base");
      q->SQL.SetText(sql);
    }
    conferencia.AfterOpen = [](db::TDataSet& d) { e::Q_DacteConferenciaAfterOpen(d); };
  }

  db::TQuery conferencia, documentos, servicos;
};

TEST_F(DacteConferenciaTest, EachCTePrintsItsOwnDocumentsAndServicesUnderTheRunCounter) {
  auto* r = ui::Create<report::TReport>(ui::Application());
  TBand* cabecalho = r->AddBand(TBandType::btPageHeader, "ppHeaderBand1", 60);
  auto* imagem = cabecalho->Add<TRImage>("ImagemDacte");
  imagem->Width = 40;
  imagem->Height = 40;
  imagem->Stretch = true;
  auto* pagina = cabecalho->Add<TRLabel>("lblPagina");
  pagina->Left = 400;
  auto* numero = cabecalho->Add<TRDBText>("NUMERO_DOCUMENTO");
  numero->Left = 100;
  numero->Width = 200;
  numero->Height = 20;
  numero->DataField = "NUMERO_DOCUMENTO";
  e::DacteConferencia dacte{*imagem, conferencia, documentos, servicos, *pagina};
  cabecalho->BeforePrint = [&](TBand&, bool&) { e::ppHeaderBandDacteBeforePrint(dacte); };

  TBand* valores = r->AddBand(TBandType::btDetail, "ppDetailBand1", 30);
  valores->ForceNewPage = true;
  double x = 0;
  for (const char* campo : {"VALOR_TOTAL_CARGA", "ICMS_ALIQUOTA", "ICMS_VALOR", "CTESUB_VALOR_DOCUMENTO"}) {
    auto* t = valores->Add<TRDBText>(campo);
    t->Left = x;
    t->Width = 150;
    t->Height = 20;
    t->DataField = campo;
    x += 170;
  }

  report::TDataSetReportData dadosDocumentos(documentos), dadosServicos(servicos);
  TBand* docs = r->AddBand(TBandType::btSubDetail, "ppDetailBand6", 20);
  docs->Data = &dadosDocumentos;
  auto texto = [](TBand* b, const char* campo, double left) {
    auto* t = b->Add<TRDBText>(campo);
    t->Left = left;
    t->Width = 300;
    t->Height = 20;
    t->DataField = campo;
    t->Data = b->Data;
    return t;
  };
  auto* descNf = texto(docs, "DESC_NF", 0);
  auto* retirada = texto(docs, "RETIRADA_CNPJ", 120);
  auto* descNfe = texto(docs, "DESC_DOC_NFE", 300);
  docs->BeforePrint = [&](TBand&, bool&) {
    e::ppDetailBandDocDacteBeforePrint(documentos, *descNf, *retirada, *descNfe);
  };
  TBand* servico = r->AddBand(TBandType::btSubDetail, "ppDetailBand7", 20);
  servico->Data = &dadosServicos;
  texto(servico, "NOME", 0);

  conferencia.Open();
  r->SetDataSet(&conferencia);
  probe::Scratch scratch;
  const std::string pdf = scratch.Path("dacte.pdf");
  fx->ClearLog();
  r->ExportPdf(pdf);
  ASSERT_EQ(probe::PdfPages(pdf), 2);
  const std::string p1 = probe::PdfText(pdf, 1), p2 = probe::PdfText(pdf, 2);
  // A paper invoice shows its number and pick-up, an NF-e its key text; the
  // document and service rows are those of the page's CT-e.
  EXPECT_EQ(Textos(p1), Textos("1/1\n2001\n1.500.000,00\n12,00\n148,14\n0,50\nNF 1/123\nRET 11222333000144\n"
                                "NFE 35260312345678000199550010000010101000010104\nSERVICO FRETE PESO\n"));
  EXPECT_EQ(Textos(p2), Textos("1/2\n2002\n87,30\n12,00\n148,14\n0,50\nNF 1/456\nRET 99888777000166\n"
                                "SERVICO PEDAGIO\n"));
  // The logo is read once and drawn on every page.
  EXPECT_EQ(probe::PdfImageCount(pdf), 2);
  size_t leituras = 0;
  for (const std::string& s : fx->LoggedSql()) leituras += s.find("LOGOTIPO") != std::string::npos;
  EXPECT_EQ(leituras, 1u);

  // A new preview counts from one again; without the reset the count goes on.
  r->ExportPdf(pdf);
  EXPECT_EQ(Textos(probe::PdfText(pdf, 1))[2], "1/3");  // after "0,50" and "1.500.000,00"
  e::ReiniciaExecucoes(dacte);
  r->ExportPdf(pdf);
  EXPECT_EQ(Textos(probe::PdfText(pdf, 1))[2], "1/1");  // after "0,50" and "1.500.000,00"
}

TEST_F(DacteConferenciaTest, MoneyColumnsOfTheConferenceAndStubListShowTwoDecimals) {
  conferencia.Open();
  std::vector<std::string> vistos;
  for (const char* campo : {"ICMS_BASE_CALCULO", "ICMS_ALIQUOTA", "ICMS_ALIQUOTA_REDUCAO", "ICMS_VALOR",
                            "VALOR_TOTAL_CARGA", "CTESUB_VALOR_DOCUMENTO", "VALOR_PRESTACAO_SERV_RECEBER",
                            "VALOR_PREST_SERVICO_TOTAL"})
    vistos.push_back(conferencia.FieldByName(campo).DisplayText());
  EXPECT_EQ(vistos, (std::vector<std::string>{"1.234,50", "12,00", "0,00", "148,14", "1.500.000,00", "0,50",
                                              "1.234,50", "1.234,50"}));

  db::TQuery canhotos;
  canhotos.SetDatabaseName("Data_Base");
  canhotos.SQL.SetText("SELECT 1234567.891 VALOR_TOTAL FROM DUAL");
  canhotos.AfterOpen = [](db::TDataSet& d) { e::Q_CanhotosAfterOpen(d); };
  canhotos.Open();
  EXPECT_EQ(canhotos.FieldByName("VALOR_TOTAL").DisplayText(), "1.234.567,89");
}

}  // namespace
}  // namespace edoctest
