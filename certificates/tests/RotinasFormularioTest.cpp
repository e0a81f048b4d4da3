// The certificate forms' own routines: the "DIVERSOS" decision, RemoveChar
// and the ready-made footers.
#include <gtest/gtest.h>

#include "certificates/RotinasFormulario.h"
#include "certificates/tests/CertificadoFixture.h"

namespace nftest {
namespace {

using namespace nf::certificados;
using RotinasTest = CertificadoTest;

// The range comes from the trimmed length, but the positions are those of the untrimmed text, so
// leading blanks use it up and a break near the end can survive. Each break character becomes its
// own blank and none is dropped: "\r\n" gives two blanks and the length stays the same.
TEST_F(RotinasTest, RemoveCharReplacesLineBreaksWithinTheTrimmedLength) {
  struct Caso {
    const char* entrada;
    const char* saida;
  } casos[] = {
      {"a\rb\nc", "a b c"},
      {"  a\r\n", "  a\r\n"},  // trimmed length 1: only the first character is looked at
      {"\ra b", " a b"},
      {"linha\r\nseguinte", "linha  seguinte"},
      {"ção\nfim", "ção fim"},
      {"", ""},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(RemoveChar(*form, c.entrada), c.saida) << c.entrada;
  }
  // The same routine must also accept the other form type. The check is an EXPECT, which does not
  // leave the test when it fails, so the form created here still reaches Free.
  host::TF_CertificadoInspecaoAvulsa* avulsa = nullptr;
  ui::Application()->CreateForm(avulsa);
  EXPECT_EQ(RemoveChar(*avulsa, "a\r\nb"), "a  b");
  avulsa->Free();
}

// "DIVERSOS" needs three things at once: a consignee that differs from the first, a destination
// that differs from the first, and a count above 1. The first row of the table meets all three and
// each later row breaks one of them.
TEST_F(RotinasTest, VerificaDiversosDecidesOnceFromBothPairsAndTheCount) {
  Pedido({5001, 1});
  Pedido({5002, 1, "", 1, 11});
  Preenche();
  struct Caso {
    const char* consignatarioIni;
    const char* destinoIni;
    int quantidade;
    bool diversos;
  } casos[] = {
      {"OUTRO", "OUTRA - XX", 2, true},
      {"OUTRO", "BELEM - PA", 2, false},  // the consignee varies, the destination not
      {"OUTRO", "OUTRA - XX", 1, false},
      {"ATACADO NORTE", "OUTRA - XX", 3, false},
  };
  // The range ends are read from the current record of the dataset, so its position decides what
  // the Ini values are compared with.
  form->Q_RelatorioFrig->Last();  // ATACADO NORTE, BELEM - PA
  for (const auto& c : casos) {
    SCOPED_TRACE(c.consignatarioIni);
    form->Consignatario_Ini = c.consignatarioIni;
    form->Destino_Ini = c.destinoIni;
    form->QuantidadeItens = c.quantidade;
    // Without this reset the decision of the previous case would stand and the new values would
    // not be weighed.
    form->ChecouDiversos = false;
    VerificaDiversos(*form);
    EXPECT_EQ(form->ImprimeDiversos, c.diversos);
    EXPECT_TRUE(form->ChecouDiversos);
    EXPECT_EQ(form->Consignatario_Fim, "ATACADO NORTE");
    EXPECT_EQ(form->Destino_Fim, "BELEM - PA");
  }
  // Decided already: a later call only refreshes the range ends.
  form->Q_RelatorioFrig->First();
  // These values would give "DIVERSOS" if weighed again: both differ from MERCADO SUL and SANTOS -
  // SP, and the count is 5. The flag stays false from the last case because ChecouDiversos is
  // still set, while Consignatario_Fim follows the record.
  form->Consignatario_Ini = "OUTRO";
  form->Destino_Ini = "OUTRA - XX";
  form->QuantidadeItens = 5;
  VerificaDiversos(*form);
  EXPECT_FALSE(form->ImprimeDiversos);
  EXPECT_EQ(form->Consignatario_Fim, "MERCADO SUL");
}

TEST_F(RotinasTest, PalveraFooterAtItsRowsWithTheYearsLastDigit) {
  Pedido({5001, 1});
  Preenche({.campos = {{"edVias", "4"}, {"AdrockDateTimeEdit3", "06:15"}}});
  // No layout runs before the footer here, so the totals it prints are set by hand.
  form->Total_Peso = 1234.5;
  form->Total_Quantidade = 12;
  // Col shifts the whole footer: the SIF text and the shipper, at 40 and 104 in the next test, are
  // expected at 42 and 106 here. The routine must leave Col as it found it.
  form->Col = 2;
  ImprimeTotaisGuiaTransitoPalvera(*form);
  // Em reads a row from the given column to its end, and Campos builds the expected text from
  // absolute columns, so both must start at the same column. Weight fills 15 places with three
  // decimals, quantity 9 places with two.
  EXPECT_EQ(Em(1, 27, 28), Campos(28, {{28, "3001"}, {55, "0"}, {82, "      1.234,500"}, {103, "    12,00"},
                                       {118, "0 GRAUS"}}));
  EXPECT_EQ(Em(1, 31, 42), Campos(42, {{42, " - S.I.F 1234"}, {106, "NEBRASCO ALIMENTOS S/A"}}));
  EXPECT_EQ(Em(1, 33, 51), Campos(51, {{51, "06:15:00"}, {107, "LAC-77 / S.I.F 1234"}}));
  EXPECT_EQ(Em(1, 34, 91), "04");
  // The twelve blanks belong to the city's cell, so the name itself starts at column 63. The year
  // 2026 is cut to its last digit and printed as "06".
  EXPECT_EQ(Em(1, 40, 51), Campos(51, {{51, std::string(12, ' ') + "CAMPO GRANDE"}, {101, "02"}, {115, "Março"}, {145, "06"}}));
  EXPECT_EQ(form->Col, 2);
}

// The switch is on and all five edits are typed, but just one typed text may appear: the brand in
// Palvera's row 30. The other footer keeps VERRASCO, and the typed place, sender, origin and
// shipper show up in neither.
TEST_F(RotinasTest, DataFootersTakeOnlyPalverasBrandFromTheTransferSwitch) {
  Pedido({5001, 1});
  struct Linha {
    int linha, coluna;
    std::string texto;
  };
  struct Caso {
    const char* nome;
    void (*rotina)(host::TF_CertificadoInspecao&);
    std::vector<Linha> linhas;
  } casos[] = {
      {"Palvera",
       ImprimeTotaisGuiaTransitoPalvera,
       {{29, 40, Campos(40, {{40, "CAMPO GRANDE - MS"}, {104, "NEBRASCO ALIMENTOS S/A"}})},
        {30, 40, Campos(40, {{40, "MARCA DIGITADA"}, {104, "MERCADO SUL"}})},
        {31, 40, Campos(40, {{40, " - S.I.F 1234"}, {104, "NEBRASCO ALIMENTOS S/A"}})}}},
      {"DadosCertificado",
       ImprimeTotaisGuiaTransitoDadosCertificado,
       {{25, 31, Campos(31, {{31, "CAMPO GRANDE - MS"}, {95, "NEBRASCO ALIMENTOS S/A"}})},
        {26, 31, Campos(31, {{31, "VERRASCO"}, {95, "MERCADO SUL"}})},
        {28, 31, Campos(31, {{31, "VERRASCO - S.I.F 1234"}, {95, "NEBRASCO ALIMENTOS S/A"}})}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Preenche({.campos = {{"CheckBox2", "1"},
                         {"edtMarca", "MARCA DIGITADA"},
                         {"edtPontoEmbarque", "PONTO DIGITADO"},
                         {"edtRemetente", "REMETENTE DIGITADO"},
                         {"edtEstabelecimentoOrigem", "ORIGEM DIGITADA"},
                         {"edtEmbarcador", "EMBARCADOR DIGITADO"}}});
    // Both footers write to page 1, so the job is dropped and opened again before each; cells of
    // the first could otherwise turn up in rows read for the second.
    form->RDprint1->Abortar();
    form->RDprint1->Abrir();
    c.rotina(*form);
    for (const auto& l : c.linhas) EXPECT_EQ(Em(1, l.linha, l.coluna), l.texto) << l.linha;
  }
}

// Col is 1, so the SIF cells start at 1 + 50 = 51 and the second follows at 56. The year is
// printed in full and on the row below the day and month, unlike in the METODO_C case further
// down.
TEST_F(RotinasTest, QuelmarFooterListsEverySifFiveColumnsApartAndRestoresCol) {
  Pedido({5001, 2});
  Preenche();
  form->Col = 1;
  ImprimeTotaisGuiaTransitoQuelmar(*form);
  // Not METODO_C: "S.I.F." and each SIF after a blank, from +50.
  EXPECT_EQ(Em(1, 26, 46), Campos(46, {{46, "S.I.F."}, {51, " 1234"}, {56, " 9999"}, {98, "NEBRASCO ALIMENTOS S/A"}}));
  EXPECT_EQ(form->Col, 1);
  EXPECT_EQ(Em(1, 33, 46), Campos(46, {{46, std::string(12, ' ') + "CAMPO GRANDE"}, {87, "02"}, {97, "Março"}}));
  EXPECT_EQ(Em(1, 34, 126), "2026");
}

TEST_F(RotinasTest, CertificateDataFooterPrintsTheSealAndTheYearsLastDigit) {
  Pedido({5001, 1});
  Preenche({.campos = {{"edVias", "2"}, {"edit_consignatario", "  "}}});
  form->Total_Peso = 10;
  form->Total_Quantidade = 1;
  ImprimeTotaisGuiaTransitoDadosCertificado(*form);
  // With nothing typed this cell holds MERCADO SUL, as the test of both data footers shows; two
  // blanks are enough to replace it.
  EXPECT_EQ(Em(1, 26, 31), Campos(31, {{31, "VERRASCO"}, {95, "  "}}));  // blanks typed count as filled
  // The seal time has no seconds here, while the Palvera footer prints them.
  EXPECT_EQ(Em(1, 30, 40), "18:30");
  EXPECT_EQ(Em(1, 31, 96), "LAC-77 / S.I.F 1234");
  EXPECT_EQ(Em(1, 33, 71), "02");
  EXPECT_EQ(Em(1, 36, 134), "06");
}

// Where cells overlap, Campos must list them in print order, as the later one wins. In row 26
// MERCADO SUL takes columns 96 to 106 and the company's name starts at 103, so its first four
// letters are lost and "ASCO ALIMENTOS S/A" remains from 107.
TEST_F(RotinasTest, VerrascoCertificateFooterWithTheCompanysData) {
  Pedido({5001, 1});
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET IMPRIME_DADOS_CERTIFICADO = 1");
  Preenche({.campos = {{"edObsGeral", "MANTER RESFRIADO"}}});
  ImprimeTotaisCertificadoSanitarioVerrasco(*form);
  EXPECT_EQ(Em(1, 25, 15), "MANTER RESFRIADO");
  // The company's name and the consignee share cells; the consignee, printed
  // later, covers the name's start.
  EXPECT_EQ(Em(1, 26, 27), Campos(27, {{37, "CAMPO GRANDE - MS"}, {103, "NEBRASCO ALIMENTOS S/A"}, {27, "VERRASCO"},
                                       {96, "MERCADO SUL"}}));
  EXPECT_EQ(Em(1, 29, 39), Campos(39, {{39, "Rodoviário - CARRETA PLACA: ABC1D23"}, {96, "SANTOS - SP"}}));
  // Only the date, from the invoice.
  EXPECT_EQ(Em(1, 34, 1), Campos(1, {{94, "25"}, {106, "Fevereiro"}, {135, "2026"}}));
}

TEST_F(RotinasTest, EmptySifListStillPrintsItsLabel) {
  Pedido({5001, 1});
  Preenche();
  // The lots are deleted after the form is filled, so the empty list also proves that the footer
  // reads the SIFs when it prints.
  fx->Exec("DELETE KORVA_PCP.LOTE_ENTRADA");
  ImprimeTotaisGuiaTransitoVerrasco(*form);
  EXPECT_EQ(Em(1, 28, 52), Campos(52, {{52, "S.I.F."}, {97, "NEBRASCO ALIMENTOS S/A"}}));
}

}  // namespace
}  // namespace nftest

namespace nftest {
namespace {

using namespace nf::certificados;

// The billing method "METODO_C" is text; the configuration table is made
// here with a text column for it.
class MetodoCTest : public CertificadoTest {
protected:
  // The base set-up must come first, as it provides the database that the table is rebuilt in. The
  // tests add their orders and fill the form after this, with the text value already in place.
  void SetUp() override {
    CertificadoTest::SetUp();
    fx->Exec("DROP TABLE KORVA.CONFIG_KORVA");
    fx->Exec("CREATE TABLE KORVA.CONFIG_KORVA (CALCULO_FATURAMENTO VARCHAR2(20))");
    fx->Exec("INSERT INTO KORVA.CONFIG_KORVA (CALCULO_FATURAMENTO) VALUES ('METODO_C')");
  }
};

TEST_F(MetodoCTest, VerificaDiversosStartsFromWhatTheLayoutPrinted) {
  Pedido({5001, 1});
  Preenche();
  // Stops the test if the method is not recognised, since the checks below hold for the METODO_C
  // path.
  ASSERT_TRUE(MetodoC());
  // A value that must be overwritten: under METODO_C the first consignee and destination come from
  // the Primeiro fields, and the count is given in QtdeDiversos. IMPRESSO and DESTINO IMPRESSO
  // differ from the record's values and 2 is above 1, hence "DIVERSOS".
  form->Consignatario_Ini = "ANTES";
  form->Primeiro_Consignatario = "IMPRESSO";
  form->Primeiro_Destino = "DESTINO IMPRESSO";
  form->QtdeDiversos = 2;
  VerificaDiversos(*form);
  EXPECT_EQ(form->Consignatario_Ini, "IMPRESSO");
  EXPECT_EQ(form->Destino_Ini, "DESTINO IMPRESSO");
  EXPECT_TRUE(form->ImprimeDiversos);
}

TEST_F(MetodoCTest, QuelmarFooterTakesTheRunningTotalsAndPrintsTheObservation) {
  // 200 characters, cut into rows of 82: the A's fill row 30 and the B's row 31. Row 32 belongs to
  // the city and the date, and the 36 C's are not expected there.
  std::string obs = std::string(82, 'A') + std::string(82, 'B') + std::string(36, 'C');
  Pedido({5001, 1, obs});
  Preenche({.campos = {{"edVias", "3"}}});
  // Differs from Soma_Peso on purpose, to show that the footer copies the running sums over the
  // totals before it prints them.
  form->Total_Peso = 1;
  form->Soma_Peso = 2500;
  form->Soma_Quantidade = 25;
  ImprimeTotaisGuiaTransitoQuelmar(*form);
  EXPECT_EQ(form->Total_Peso, 2500);
  EXPECT_EQ(form->Total_Quantidade, 25);
  EXPECT_EQ(Em(1, 23, 71), Campos(71, {{71, "      2.500,000"}, {92, "    25,00"}, {107, "0 GRAUS"}}));
  EXPECT_EQ(Em(1, 26, 39),
            Campos(39, {{39, "NEBRASCO - S.I.F 1234"}, {52, ",1234"}, {57, ",9999"}, {97, "NEBRASCO ALIMENTOS S/A"}}));
  EXPECT_EQ(Em(1, 29, 80), "03");
  EXPECT_EQ(Em(1, 30, 15), std::string(82, 'A'));
  EXPECT_EQ(Em(1, 31, 15), std::string(82, 'B'));
  EXPECT_EQ(Em(1, 32, 25), Campos(25, {{25, std::string(12, ' ') + "CAMPO GRANDE"}, {77, "02"}, {95, "Março"},
                                       {126, "2026"}}));
}

TEST_F(MetodoCTest, VerrascoCertificateFooterPrintsTheTotalsLine) {
  Pedido({5001, 1});
  Preenche();
  // The totals line takes the Soma fields. The quantity cell is 12 places wide here, against 9 in
  // the Palvera and Quelmar footers.
  form->Soma_Peso = 10;
  form->Soma_Quantidade = 2;
  ImprimeTotaisCertificadoSanitarioVerrasco(*form);
  EXPECT_EQ(Em(1, 22, 80), Campos(80, {{80, "Totais"}, {88, "         10,000"}, {107, "        2,00"}}));
  EXPECT_EQ(Em(1, 27, 52), Campos(52, {{52, "S.I.F."}, {58, " 1234"}, {63, " 9999"}, {103, "MERCADO SUL"}}));
  // The date is the invoice's, 25 February, not the 2 March that the Quelmar footer prints as the
  // current day.
  EXPECT_EQ(Em(1, 33, 71), Campos(71, {{71, "CAMPO GRANDE - MS"}, {109, "25"}, {121, "Fevereiro"}, {150, "2026"}}));
}

}  // namespace
}  // namespace nftest
