// The boleto form: its creation, the two selection texts over the same
// seeded receivables, the number draw, the stored slip rows, the filling of
// the boleto component over a table of banks, the observation text's
// variables, a slip rendered to PDF and the duplicata report read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "ImpressaoBoletoFixture.h"
#include "boletos/EdocImpressaoBoleto.h"
#include "boletos/GerenciadorEDocBoleto.h"
#include "boletos/SelecaoBoleto.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/db/HostObjects.h"
#include "platform/report/Viewer.h"
#include "platform/report/tests/PdfProbe.h"
#include "platform/ui/Owned.h"
#include "runtime/Library.h"
#include "runtime/TextHelpers.h"
#include "host/SchemaLoader.h"
#include "runtime/tests/ModuleFixture.h"
#include "testkit/Raised.h"

using namespace nf::boletos;
using namespace boletostest;
using testkit::Row;

namespace {

// --- creation ---------------------------------------------------------------------------------------------

TEST_F(ImpressaoBoleto, CreationReadsTheConfigurationAndKeepsBothSelectionTexts) {
  // The flag starts out true, so the false read after creation shows that creating the form clears
  // it and that it was not false all along.
  AvisoNotificacaoBoletoExibido = true;
  // A NULL in the configuration must arrive in the form as an empty string. The other two methods
  // keep their seeded values, so a column that is null does not disturb its neighbours.
  fx->Exec("UPDATE KORVA.CONFIG_KORVA SET CALCULO_MULTA = NULL");
  auto f = NovoFormulario();
  EXPECT_EQ(f->Caption(), "Detalhe Nota Faturada");
  EXPECT_EQ(f->b_Sair->Caption(), "&Sair");
  EXPECT_EQ(f->B_ImpressaoLaser->Caption(), "&Impressão");
  EXPECT_FALSE(AvisoNotificacaoBoletoExibido);
  EXPECT_EQ(f->Imprimir, 1);
  EXPECT_EQ(f->Faturamento, 0);
  EXPECT_EQ(f->Empresa, 0);
  EXPECT_EQ(f->ID_SERASA_PEFIN_ITEM, 0);
  EXPECT_EQ(f->Metodo_Faturamento, "METODO_A");
  EXPECT_EQ(f->Calculo_Mora, "METODO_C");
  EXPECT_EQ(f->Calculo_Multa, "");
  // The expected text goes through a TStringList too, so both sides carry the same line ends. A
  // raw comparison could fail on the line breaks alone.
  EXPECT_EQ(f->sql_boleto_laser, core::TStringList(TextoSelecaoBoleto(TTextoSelecaoBoleto::Laser)).Text());
  EXPECT_EQ(f->sql_boleto_avulso, core::TStringList(TextoSelecaoBoleto(TTextoSelecaoBoleto::Avulso)).Text());
  // The search compares whole statements, so the marker comment, the spacing and the lower case of
  // the query are part of what is checked. Any rewording of that SQL fails here.
  const auto sql = fx->LoggedSql();
  EXPECT_NE(std::find(sql.begin(), sql.end(), "SELECT /*PRG# 9070*/ calculo_faturamento FROM korva.config_korva"),
            sql.end());
  // The mark is set by hand so that FormShow has something to clear; a value left from an earlier
  // showing must not reach the next one.
  f->ObservacaoDiasProtesto = 1;
  f->FormShow(nullptr);
  EXPECT_EQ(f->ObservacaoDiasProtesto, 0);
  // The option is reached through a setter and a getter of its own, unlike the public fields
  // above, so the round trip is checked here.
  f->SetEnviaBoletoApenasSeNaoExistir(1);
  EXPECT_EQ(f->EnviaBoletoApenasSeNaoExistir(), 1);
}

TEST_F(ImpressaoBoleto, WithoutAConfigurationRowTheMethodsAreEmpty) {
  // With no row at all the fields stay empty and creation raises nothing. This is a different case
  // from a row whose column is null.
  fx->Exec("DELETE FROM KORVA.CONFIG_KORVA");
  auto f = NovoFormulario();
  EXPECT_EQ(f->Metodo_Faturamento, "");
  EXPECT_EQ(f->Calculo_Mora, "");
}

TEST_F(ImpressaoBoleto, TheOperationPicksOriginAndOperationByWhatTheManagerShows) {
  auto g = std::make_shared<GerenciadorTeste>();
  RegistraGerenciadorEDocBoleto(g);
  struct Caso { TOperacaoBoleto op; bool existe, visivel, nfse; TOrigemOperacaoBoleto esperado; };
  const Caso casos[] = {
      {TOperacaoBoleto::opEnviar, true, true, true, {"A", "N"}},
      {TOperacaoBoleto::opReenviar, true, true, true, {"A", "N"}},
      {TOperacaoBoleto::opVisualizar, true, true, true, {"M", "I"}},
      {TOperacaoBoleto::opVisualizar, true, false, true, {"A", "I"}},
      {TOperacaoBoleto::opVisualizar, true, true, false, {"A", "I"}},
      {TOperacaoBoleto::opVisualizar, false, false, false, {"A", "I"}},
  };
  for (const Caso& c : casos) {
    // The three answers of the registered manager are set through the shared pointer, so the same
    // object serves every case without being registered again.
    g->existe = c.existe, g->visivel = c.visivel, g->nfse = c.nfse;
    EXPECT_EQ(OrigemOperacaoBoleto(c.op), c.esperado) << static_cast<int>(c.op) << c.existe << c.visivel << c.nfse;
  }
  // The registration outlives this test body, so it is taken back here. After that the accessor
  // still returns a usable manager, but one whose Existe is false and whose steps raise a message
  // naming the step.
  RegistraGerenciadorEDocBoleto(nullptr);
  EXPECT_FALSE(GerenciadorEDocBoleto().Existe());
  EXPECT_EQ(testkit::Raised([] { GerenciadorEDocBoleto().exibirLog("x", ui::clRed); }),
            "O passo exibirLog do gerenciador eDoc não está disponível nesta versão do módulo.");
}

// --- the selection ----------------------------------------------------------------------------------------

TEST_F(ImpressaoBoleto, TheTwoTextsDifferOnlyAtTheTenPoints) {
  // One point may own several rows of the difference table, so the names go into a set and the
  // check counts distinct points, not rows. Each row must also hold two different fragments, or it
  // would be no difference.
  std::set<std::string> pontos;
  for (const TDiferencaSelecaoBoleto& d : DiferencasSelecaoBoleto()) {
    pontos.insert(d.ponto);
    EXPECT_NE(d.laser, d.avulso) << d.marca;
  }
  EXPECT_EQ(pontos.size(), 10u);
  const std::string laser = TextoSelecaoBoleto(TTextoSelecaoBoleto::Laser);
  const std::string avulso = TextoSelecaoBoleto(TTextoSelecaoBoleto::Avulso);
  // rfind with start position 0 can only match at the beginning, so this is a test for the prefix
  // and not for the text occurring somewhere.
  EXPECT_EQ(laser.rfind("SELECT T.*,", 0), 0u);
  EXPECT_NE(laser.find("TIPO_IMPRESSAO_PLUGBOLETO"), std::string::npos);
  EXPECT_EQ(avulso.find("TIPO_IMPRESSAO_PLUGBOLETO"), std::string::npos);
  for (const std::string* t : {&laser, &avulso}) {
    EXPECT_NE(t->find("/*CRITERIO-00(I)*/"), std::string::npos);
    EXPECT_NE(t->find("/*CRITERIO-01(I)*/"), std::string::npos);
    EXPECT_NE(t->find("KORVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE"), std::string::npos);
    // A single open brace left in either text fails the test, so the finished SQL must not contain
    // one anywhere, not even inside a comment.
    EXPECT_EQ(t->find('{'), std::string::npos);
  }
}

// Four runs read the one seeded receivable: two texts, each opened by the receivable's key 5000
// and by the invoice's key 900. Every column listed has to come out the same in all four, which
// makes this the counterpart of the test of the differences.
TEST_F(ImpressaoBoleto, BothTextsSelectTheSeededReceivablesWithTheOuterColumns) {
  SemeiaBancos({{1}});
  // The five days give the protest date expected below: due on 01/04/2026, plus 5 days, is
  // 06/04/2026.
  fx->Exec("UPDATE KORVA_FIN.CARTEIRA SET DIAS_PROTESTO = 5");
  auto f = NovoFormulario();
  for (TTextoSelecaoBoleto texto : {TTextoSelecaoBoleto::Laser, TTextoSelecaoBoleto::Avulso}) {
    for (bool porNotas : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(texto)) + (porNotas ? " by invoices" : " by receivables"));
      // The key list has to match the flag: an invoice number when opening by invoices, a
      // receivable number otherwise.
      Abre(*f, texto, porNotas, {porNotas ? 900 : 5000});
      db::TQuery& q = f->Q_Impressao_Boleto_Laser;
      ASSERT_EQ(q.RecordCount(), 1);
      EXPECT_EQ(q.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsInteger(), 5000);
      EXPECT_EQ(q.FieldByName("DATA_PROTESTO").AsString(), "06/04/2026");
      EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_DESCONTO").AsFloat(), 50);
      // The Julian due date is the day of the year in three digits followed by the last digit of
      // the year. 1 April 2026 is day 31 + 28 + 31 + 1 = 91, so 091 and 6 give 0916.
      EXPECT_EQ(q.FieldByName("VENCIMENTO_JULIANO").AsString(), "0916");
      EXPECT_EQ(q.FieldByName("CODIGO_CEDENTE_FORMATADO").AsString(), "1234567-9");
      EXPECT_EQ(q.FieldByName("NOTA_SAIDA").AsInteger(), 4711);
      EXPECT_EQ(q.FieldByName("SITUACAO_APROVACAO").AsString(), "A");
      EXPECT_EQ(q.FieldByName("CIDADE").AsString(), "Goiânia");
      EXPECT_EQ(q.FieldByName("CEP").AsString(), "74100000");
      EXPECT_EQ(q.FieldByName("CIP").AsString(), "000");
      EXPECT_EQ(q.FieldByName("TIPO_IDENTIFICADOR_BOLETO").AsInteger(), 4);
      EXPECT_EQ(q.FieldByName("BOLETO_RESPONSABILIDADE").AsString(), "B");
      // The fine is an amount and the interest a fraction: 2% of 1000 is 20, while 0.0033 stands
      // for 0.33% a day.
      EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_MULTA").AsFloat(), 20);
      EXPECT_DOUBLE_EQ(q.FieldByName("MORA").AsFloat(), 0.0033);
      EXPECT_EQ(q.FieldByName("ENDERECO_CEDENTE").AsString(), "Rua A, 10 - Centro - Goiânia/GO");
    }
  }
  // Nothing else is selected: a receivable of another key, a settled one and
  // one whose species is not a slip's.
  fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = SYSDATE");
  // The receivable is the one found in the four runs above; only its settlement date has changed,
  // so an empty result can have no other cause.
  Abre(*f, TTextoSelecaoBoleto::Laser, false, {5000});
  EXPECT_TRUE(f->Q_Impressao_Boleto_Laser.IsEmpty());
}

// One case per point of difference: the same receivable read by both texts.
TEST_F(ImpressaoBoleto, EachPointOfDifferenceShowsInItsColumn) {
  // The order of the list fixes the keys: bank 756 gets receivable 5000 and bank 707 gets 5001.
  // The cases below rely on that pairing.
  SemeiaBancos({{756}, {707}});
  // Both receivables have a stored instalment, yet the laser text answers 001 for 5000 and 003 for
  // 5001. The avulso text takes the stored value both times, so the difference shows only on 5000.
  fx->Seed("KORVA_FIN.PARCELA", {Row{{"SEQUENCIAL_TITULO_RECEBER", 5000}, {"PARCELA", "002"}},
                                 Row{{"SEQUENCIAL_TITULO_RECEBER", 5001}, {"PARCELA", "003"}}});
  // This row belongs to the account of receivable 5001. The avulso text takes operation, code and
  // digit from here (PC-OP, 777, 7), while the laser text keeps OP7, 1234567 and 9.
  fx->Seed("KORVA_FIN.PARAMETROS_COBRANCA", {Row{{"SEQUENCIAL_CONTA_CORRENTE", 2001}, {"OPERACAO", "PC-OP"},
                                                 {"CODIGO_CEDENTE", "777"}, {"DIGITO_CEDENTE", "7"}}});
  // Instruction 2 has TIPO_MODIFICACAO S and is subtracted. The avulso text gives 12.5 - 2.5 = 10;
  // the laser text gives 12,5, which is instruction 1 alone.
  fx->Seed("KORVA_FIN.INSTRUCAO_COBRANCA",
           {Row{{"ID_INSTRUCAO_COBRANCA", 1}, {"CAMPO_MODIFICACAO", "A"}, {"TIPO_COMPLEMENTO", "N"}},
            Row{{"ID_INSTRUCAO_COBRANCA", 2}, {"CAMPO_MODIFICACAO", "A"}, {"TIPO_COMPLEMENTO", "N"},
                {"TIPO_MODIFICACAO", "S"}}});
  // The complement is free text with a decimal point. The blanks around 12.5 must not spoil the
  // conversion, and the result is read back with a decimal comma.
  fx->Seed("KORVA_FIN.INSTRUCAO_TITULO",
           {Row{{"SEQUENCIAL_TITULO_RECEBER", 5000}, {"ID_INSTRUCAO_COBRANCA", 1}, {"COMPLEMENTO", " 12.5 "}},
            Row{{"SEQUENCIAL_TITULO_RECEBER", 5000}, {"ID_INSTRUCAO_COBRANCA", 2}, {"COMPLEMENTO", "2.5"}}});
  // This row ties instruction 2 to bank 756, the bank of receivable 5000; its 2.5 is the amount
  // that the laser result does not contain.
  fx->Seed("KORVA_FIN.INSTRUCAO_BANCO", {Row{{"CODIGO_BANCO", 756}, {"ID_INSTRUCAO_COBRANCA", 2}, {"NAO_ENVIAR", 1}}});
  // The billing address: street blank but not null.
  fx->Exec("UPDATE KORVA_FIN.CLIENTE SET ENDERECO_COBRANCA = ' ', CEP_COBRANCA = '74200-000', BAIRRO_COBRANCA = 'Jundiaí'");
  // The laser text goes on answering 55 after this change, so it does not take the representative
  // from this column; the avulso text answers 66.
  fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_REPRESENTANTE = 66");
  // A second company with an address unlike the first is needed to tell whose address is printed.
  // Once the account is moved to it, the laser text prints Rua F and the avulso text stays with
  // Rua A.
  fx->Seed("KORVA_FIS.EMPRESA", {Row{{"CODIGO_EMPRESA", 2}, {"RAZAO_SOCIAL", "Filial"}, {"LOGRADOURO", "Rua F"},
                                     {"NUMERO", "2"}, {"BAIRRO", "Norte"}, {"CIDADE", "Rio Verde"}, {"UF", "GO"}}});
  fx->Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET CODIGO_EMPRESA = 2");
  auto f = NovoFormulario();
  // A case names the column, the receivable it is read from and the string expected from each
  // text. Values are compared as strings, so punctuation, leading zeros and the decimal comma
  // count.
  struct Caso { const char* coluna; int titulo; std::string laser, avulso; };
  const Caso casos[] = {
      {"CODIGO_REPRESENTANTE", 5000, "55", "66"},
      {"CNPJ_CLIENTE", 5000, "11222333000181", "11.222.333/0001-81"},
      {"BAIRRO", 5000, "Setor Sul", "Jundiaí"},
      {"CIDADE", 5000, "Goiânia", "Anápolis"},
      {"ENDERECO_CEDENTE", 5000, "Rua F, 2 - Norte - Rio Verde/GO", "Rua A, 10 - Centro - Goiânia/GO"},
      {"DESCONTO_ABATIMENTO", 5000, "12,5", "10"},
      {"PARCELA", 5000, "001", "002"},
      {"PARCELA", 5001, "003", "003"},
      {"OPERACAO_DAYCOVAL", 5001, "OP7", "PC-OP"},
      {"CODIGO_CEDENTE_DAYCOVAL", 5001, "1234567", "777"},
      {"DIGITO_CEDENTE_DAYCOVAL", 5001, "9", "7"},
  };
  // The outer key is the text's enum value and the receivable, the inner key the column. The
  // comparison below looks up 0 for Laser and 1 for Avulso, so it depends on the order of that
  // enum. A row that was not read would show up as an empty string.
  std::map<std::pair<int, int>, std::map<std::string, std::string>> lido;
  for (TTextoSelecaoBoleto texto : {TTextoSelecaoBoleto::Laser, TTextoSelecaoBoleto::Avulso}) {
    Abre(*f, texto, false, {5000, 5001});
    db::TQuery& q = f->Q_Impressao_Boleto_Laser;
    ASSERT_EQ(q.RecordCount(), 2);
    for (q.First(); !q.Eof(); q.Next())
      for (const Caso& c : casos)
        lido[{static_cast<int>(texto), static_cast<int>(q.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsInteger())}]
            [c.coluna] = q.FieldByName(c.coluna).AsString();
  }
  for (const Caso& c : casos) {
    EXPECT_EQ((lido[{0, c.titulo}][c.coluna]), c.laser) << c.coluna << " " << c.titulo;
    EXPECT_EQ((lido[{1, c.titulo}][c.coluna]), c.avulso) << c.coluna << " " << c.titulo;
  }
  // The bank: a receivable whose bank has no row is selected by the first
  // text only (with no bank code, which the run refuses).
  fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_BANCO = 999 WHERE SEQUENCIAL_TITULO_RECEBER = 5001");
  Abre(*f, TTextoSelecaoBoleto::Laser, false, {5001});
  ASSERT_EQ(f->Q_Impressao_Boleto_Laser.RecordCount(), 1);
  EXPECT_TRUE(f->Q_Impressao_Boleto_Laser.FieldByName("CODIGO_BANCO").IsNull());
  Abre(*f, TTextoSelecaoBoleto::Avulso, false, {5001});
  EXPECT_TRUE(f->Q_Impressao_Boleto_Laser.IsEmpty());
  // The invoice: a receivable linked through its order only is found by the
  // first text alone.
  fx->Exec("UPDATE KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER SET SEQUENCIAL_NOTA_SAIDA = NULL");
  Abre(*f, TTextoSelecaoBoleto::Laser, true, {900});
  EXPECT_EQ(f->Q_Impressao_Boleto_Laser.RecordCount(), 2);
  Abre(*f, TTextoSelecaoBoleto::Avulso, true, {900});
  EXPECT_TRUE(f->Q_Impressao_Boleto_Laser.IsEmpty());
}

TEST_F(ImpressaoBoleto, TheValueAndTheDueDateFollowTheValueOption) {
  SemeiaBancos({{1}});
  // The open amount has to differ from the original 1000, or options 0 and 1 would give the same
  // figure and could not be told apart.
  fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET VALOR_ABERTO = 600");
  auto f = NovoFormulario();
  struct Caso { int opcao; double valor; core::TDateTime vencimento; };
  // Updated at 10/04/2026, nine days late: 600 + 2% + 9 x 1.
  const Caso casos[] = {{0, 1000, Dia(2026, 4, 1)}, {1, 600, Dia(2026, 4, 1)}, {2, 621, Dia(2026, 4, 10)}};
  for (const Caso& c : casos) {
    // The option and the update date are arguments of the opening, so the query has to be opened
    // again for each case; the same form can be used throughout.
    Abre(*f, TTextoSelecaoBoleto::Laser, false, {5000}, c.opcao, Dia(2026, 4, 10));
    db::TQuery& q = f->Q_Impressao_Boleto_Laser;
    EXPECT_DOUBLE_EQ(q.FieldByName("VALOR").AsFloat(), c.valor) << c.opcao;
    EXPECT_EQ(q.FieldByName("DATA_VENCIMENTO").AsDateTime(), c.vencimento) << c.opcao;
    // This column keeps the original due date in ddmmyy form under all three options, even where
    // DATA_VENCIMENTO has moved to 10/04/2026.
    EXPECT_EQ(q.FieldByName("DATA_VENCIMENTO_HSBC").AsString(), "010426") << c.opcao;
  }
}

// --- number draw and stored rows --------------------------------------------------------------------------

TEST_F(ImpressaoBoleto, TheNumberDrawCommitsAtOnce) {
  SemeiaBancos({{1}});
  fx->Exec("UPDATE KORVA_FIN.PARAMETROS SET SEQ_CONTA_CORRENTE_DEFAULT = 2000");
  // The account's last number is 41, so the draw must return 42 and write it to the current
  // receivable.
  fx->Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = 41");
  auto f = NovoFormulario();
  Abre(*f, TTextoSelecaoBoleto::Laser, false, {5000});
  // The caller opens a transaction and writes a row of its own first. The draw ends that
  // transaction, so callers must not count on rolling back their earlier work once a number has
  // been drawn.
  Database1().StartTransaction();
  fx->Exec("INSERT INTO KORVA.EMPRESAS_PERMITIDAS (CODIGO_EMPRESA) VALUES (9)");
  EXPECT_EQ(f->GerarNossoNumero(), "42");
  EXPECT_FALSE(Database1().InTransaction());
  // Committed: another session sees the caller's row too.
  auto outra = fx->OpenSecondSession();
  std::vector<db::Bind> semBinds;
  // The count of 2 is the row inserted above plus one that the table already held. The second
  // session could see only one if the insert were still uncommitted.
  EXPECT_EQ(outra->Execute("SELECT COUNT(*) FROM KORVA.EMPRESAS_PERMITIDAS", semBinds).rows[0][0].AsInteger(), 2);
  EXPECT_EQ(fx->Scalar("SELECT NUMERO_TITULO_BANCO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 5000")
                .AsString(),
            "42");
  // The block is compared as a whole, line breaks and bind name included, so its layout is fixed
  // as well.
  const auto sql = fx->LoggedSql();
  EXPECT_NE(std::find(sql.begin(), sql.end(),
                      "begin\n  korva_fin.pkg_titulo_receber.geranossonumero(:p_sequencial_titulo_receber);\nend;"),
            sql.end());
}

TEST_F(ImpressaoBoleto, AFailedNumberDrawRollsBackAndRaisesAgain) {
  SemeiaBancos({{1}});
  auto f = NovoFormulario();
  Abre(*f, TTextoSelecaoBoleto::Laser, false, {5000});
  auto& h = db::HostObjects::Instance();
  // The stored procedure is replaced by one that throws. The registry is a single shared instance,
  // so the replacement would stay in force for later tests if it were not undone.
  h.RegisterProcedure("KORVA_FIN.PKG_TITULO_RECEBER.GERANOSSONUMERO", [](db::HostCall&) {
    throw db::EOracleError(20001, "ORA-20001: Faixa de nosso número esgotada");
  });
  Database1().StartTransaction();
  // This uncommitted change is the witness for the rollback: if 123 is read at the end, the
  // caller's own work was undone together with the failed draw.
  fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '999'");
  const std::string erro = testkit::Raised([&] { f->GerarNossoNumero(); });
  // The standard procedures are put back straight after the call and before the checks, so the
  // result of the checks cannot leave the throwing one behind.
  host::RegisterHostObjects();
  EXPECT_NE(erro.find("Faixa de nosso número esgotada"), std::string::npos) << erro;
  EXPECT_FALSE(Database1().InTransaction());
  EXPECT_EQ(fx->Scalar("SELECT NUMERO_TITULO_BANCO FROM KORVA_FIN.TITULO_RECEBER").AsString(), "123");
}

TEST_F(ImpressaoBoleto, AStoredSlipIsARowOfTheReceivableOrOfTheCreditBureauItem) {
  SemeiaBancos({{1}});
  probe::Scratch pasta;
  // The stream on the next line is a temporary, so it is flushed and closed at the end of its
  // statement. The file is therefore complete before GravarBoletoGerado reads it.
  const std::string pdf = pasta.Path("Tit123.pdf");
  { std::ofstream(pdf, std::ios::binary) << "%PDF-1.4 conteúdo"; }
  auto f = NovoFormulario();
  std::array<std::string, 8> linhas = {"Linha 1.", "Linha 2.", "", "", "", "", "", "Linha 8."};
  core::TStringList mensagem;
  mensagem.Add("Primeira");
  mensagem.Add("Segunda");
  std::vector<db::Bind> semBinds;
  // The answer must change from false to true across the save, which ties it to the stored row.
  EXPECT_FALSE(f->ExisteBoletoGerado(5000));
  EXPECT_TRUE(f->GravarBoletoGerado(pdf, "A", mensagem, 5000, 1000, "Reemissão", "00190.00009 01234", linhas,
                                    "PAGÁVEL EM QUALQUER BANCO"));
  EXPECT_TRUE(f->ExisteBoletoGerado(5000));
  db::StatementResult r = fx->Session().Execute(
      "SELECT ID_TITULO_RECEBER_BOLETO, NOME_ARQUIVO, BOLETO_IMPRESSO, USUARIO_CRIACAO, ORIGEM, VALOR_BOLETO, "
      "LINHA_INSTRUCAO_1, LINHA_INSTRUCAO_8, MENSAGEM_COMPLETA, JUSTIFICATIVA, DATA_CRIACAO "
      "FROM KORVA_FIN.TITULO_RECEBER_BOLETO",
      semBinds);
  ASSERT_EQ(r.rows.size(), 1u);
  const auto& l = r.rows[0];
  EXPECT_EQ(l[0].AsInteger(), 1);
  // Only the file name is stored, without its folder, while BOLETO_IMPRESSO receives the content
  // of the file.
  EXPECT_EQ(l[1].AsString(), "Tit123.pdf");
  EXPECT_EQ(l[2].AsString(), "%PDF-1.4 conteúdo");
  EXPECT_EQ(l[3].AsString(), "KORVA");
  EXPECT_EQ(l[4].AsString(), "A");
  EXPECT_DOUBLE_EQ(l[5].AsFloat(), 1000);
  EXPECT_EQ(l[6].AsString(), "Linha 1.");
  EXPECT_EQ(l[7].AsString(), "Linha 8.");
  // The message lines are joined with CR LF and no line end follows the last one.
  EXPECT_EQ(l[8].AsString(), "Primeira\r\nSegunda");
  EXPECT_EQ(l[9].AsString(), "Reemissão");
  EXPECT_FALSE(l[10].IsNull());
  // Saving also writes the digitable line to the receivable itself, not only to the new slip row.
  // The second half of the test depends on this value staying as it is.
  EXPECT_EQ(fx->Scalar("SELECT LINHA_DIGITAVEL_BOLETO FROM KORVA_FIN.TITULO_RECEBER").AsString(), "00190.00009 01234");

  // On a credit-bureau item only the item changes.
  fx->Seed("KORVA_FIN.SERASA_PEFIN_ITEM", {Row{{"ID_SERASA_PEFIN_ITEM", 77}, {"SEQUENCIAL_TITULO_RECEBER", 5000}}});
  // A number other than zero in this field sends the save to the credit-bureau item. The call
  // passes receivable 5000 again, yet the slip count stays at 1 and the receivable keeps its
  // earlier digitable line.
  f->ID_SERASA_PEFIN_ITEM = 77;
  EXPECT_TRUE(f->GravarBoletoGerado(pdf, "A", mensagem, 5000, 1000, "", "11111.22222", linhas, "LOCAL"));
  EXPECT_EQ(fx->Count("KORVA_FIN.TITULO_RECEBER_BOLETO"), 1);
  EXPECT_EQ(fx->Scalar("SELECT LINHA_DIGITAVEL_BOLETO FROM KORVA_FIN.TITULO_RECEBER").AsString(), "00190.00009 01234");
  db::StatementResult s = fx->Session().Execute(
      "SELECT NOME_ARQUIVO, LINHA_DIGITAVEL, LINHA_INSTRUCAO_2, LOCAL_PAGAMENTO, BOLETO_IMPRESSO "
      "FROM KORVA_FIN.SERASA_PEFIN_ITEM",
      semBinds);
  ASSERT_EQ(s.rows.size(), 1u);
  EXPECT_EQ(s.rows[0][0].AsString(), "Tit123.pdf");
  EXPECT_EQ(s.rows[0][1].AsString(), "11111.22222");
  EXPECT_EQ(s.rows[0][2].AsString(), "Linha 2.");
  EXPECT_EQ(s.rows[0][3].AsString(), "LOCAL");
  EXPECT_EQ(s.rows[0][4].AsString(), "%PDF-1.4 conteúdo");
  // A file that cannot be read stores nothing.
  f->ID_SERASA_PEFIN_ITEM = 0;
  // The field is back at zero, so this goes the way of the receivable. A missing file must raise
  // an error and leave the row count at 1, not store a slip without content.
  EXPECT_NE(testkit::Raised([&] { f->GravarBoletoGerado(pasta.Path("nao-existe.pdf"), "A", mensagem, 5000, 1, "", "",
                                                          linhas, ""); }),
            "");
  EXPECT_EQ(fx->Count("KORVA_FIN.TITULO_RECEBER_BOLETO"), 1);
}

// --- the fill over a table of banks ------------------------------------------------------------------------

TEST_F(ImpressaoBoleto, EachBanksSlipTakesItsOwnRules) {
  // This billing method applies to every bank below. It decides the instruction lines, books the
  // discount as an abatement and, in the correspondent case, changes the company named on the
  // slip.
  fx->Exec("UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = 'METODO_E'");
  // After the bank code come the beneficiary code, the species, the place of payment and the
  // correspondent bank, with defaults for those left out. The position matters: entry i becomes
  // receivable 5000 + i and is checked against entry i of the expected table.
  const std::vector<Banco> bancos = {
      {1},
      {33},
      {33, "123456789"},
      {104},
      {107},
      {224},
      {246},
      {341, "1234567", 7, core::Variant::Null()},
      {399},
      {399, "1234567", 8},
      {453},
      {604},
      {707},
      {741},
      {237, "1234567", 7, "PAGÁVEL EM QUALQUER BANCO", 320},
  };
  SemeiaBancos(bancos);
  fx->Seed("KORVA_FIN.BANCO", {Row{{"CODIGO_BANCO", 320}, {"NOME", "Correspondente"}}});
  // The flag for seven positions is false unless a row sets it, and only the row for bank 104
  // does.
  struct Esperado {
    std::string banco, carteira, codigo, digito, convenio, local;
    std::vector<std::string> instrucoes;
    bool sete = false;
  };
  // These are the usual three lines. Bank 1 has no line for the fine, bank 453 counts 05 days and
  // omits the payment order line, and the slip with a correspondent bank has no lines at all.
  const std::vector<std::string> multa = {"Apos o vencimento cobrar 2%", "***Ordem de pagamento nao quita o boleto***",
                                          "Sujeito a protesto apos 03 dias do vencimento"};
  const char* const qualquer = "PAGÁVEL EM QUALQUER BANCO";
  // The code 1234567 is padded to nine digits, 001234567, except at bank 33, which keeps it as it
  // is. Banks 107 and 741 appear as 237, and 741 changes the portfolio to 19. Bank 399 gives CSB
  // or, with species 8, CNR. A null place of payment at bank 341 is replaced by the bank's own
  // sentence.
  const std::vector<Esperado> esperados = {
      {"001", "17", "001234567", "9", "99887766", qualquer,
       {"***Ordem de pagamento nao quita o boleto***", "Sujeito a protesto apos 03 dias do vencimento"}},
      {"033", "17", "1234567", "9", "99887766", qualquer, multa},
      {"033", "17", "123456789", "9", "99887766", qualquer, multa},
      {"104", "17", "001234567", "9", "99887766", qualquer, multa, true},
      {"237", "17", "001234567", "9", "99887766", qualquer, multa},
      {"224", "17", "001234567", "9", "OP7", qualquer, multa},
      {"246", "17", "001234567", "9", "4455", qualquer, multa},
      {"341", "17", "001234567", "9", "99887766", "APÓS O VENCIMENTO PAGUE SOMENTE NO ITAÚ", multa},
      {"399", "CSB", "001234567", "9", "99887766", qualquer, multa},
      {"399", "CNR", "001234567", "9", "99887766", qualquer, multa},
      {"453", "CS-46", "001234567", "9", "99887766", qualquer,
       {"Apos o vencimento cobrar 2%", "Sujeito a protesto apos 05 dias do vencimento"}},
      {"604", "17", "001234567", "9", "99887766", qualquer, multa},
      {"707", "17", "001234567", "9", "OP7", qualquer, multa},
      {"237", "19", "001234567", "9", "99887766", qualquer, multa},
      {"237", "17", "001234567", "9", "99887766", "Goiânia", {}},
  };
  auto f = NovoFormulario();
  std::vector<int> titulos;
  for (size_t i = 0; i < bancos.size(); ++i) titulos.push_back(5000 + static_cast<int>(i));
  Abre(*f, TTextoSelecaoBoleto::Laser, false, titulos);
  db::TQuery& q = f->Q_Impressao_Boleto_Laser;
  // The loop pairs query rows with expectations by position, so a different number of rows must
  // stop the test before the indexing goes wrong.
  ASSERT_EQ(q.RecordCount(), static_cast<int>(bancos.size()));
  size_t i = 0;
  for (q.First(); !q.Eof(); q.Next(), ++i) {
    const Esperado& e = esperados[i];
    SCOPED_TRACE("bank " + std::to_string(bancos[i].codigo) + " case " + std::to_string(i));
    // The same boleto component is filled again for each row, so a value left over from the row
    // before would show. The seven-position flag, for example, is true for bank 104 and must be
    // false again for 107.
    Preenche(*f);
    const TbkTitulo& b = *f->bkBoleto;
    EXPECT_EQ(b.Cedente.ContaBancaria.Banco.Codigo(), e.banco);
    EXPECT_EQ(b.Carteira, e.carteira);
    EXPECT_EQ(b.Cedente.CodigoCedente, e.codigo);
    EXPECT_EQ(b.Cedente.DigitoCodigoCedente, e.digito);
    EXPECT_EQ(b.Cedente.CodigoConvenio, e.convenio);
    EXPECT_EQ(b.Cedente.Cedente7posicoes, e.sete);
    EXPECT_EQ(b.LocalPagamento, e.local);
    EXPECT_EQ(Linhas(b.Instrucoes), e.instrucoes);
    EXPECT_EQ(b.EspecieDocumento, bancos[i].correspondente.IsNull() ? edFatura : edDuplicataMercantil);
    EXPECT_EQ(b.NossoNumero, "123");
    EXPECT_EQ(b.NumeroDocumento, "4711-1");
    EXPECT_EQ(b.AceiteDocumento, adSim);
    EXPECT_EQ(b.ImprimeComprovanteEntrega, aSim);
    // METODO_E: the discount is an abatement.
    EXPECT_EQ(b.ValorAbatimento, Currency(50.0));
    EXPECT_EQ(b.ValorDesconto, Currency(0.0));
    EXPECT_EQ(b.ValorMoraJuros, Currency(10.0));
    // The text always has six fields here: agency and digit, then the four that belong to the
    // correspondent. Without a correspondent those four are empty but their separators remain.
    EXPECT_EQ(f->V_DadosAgenciaBoleto(), bancos[i].correspondente.IsNull() ? "1234|5||||" : "1234|5|1234|5|67890|1");
    EXPECT_EQ(f->V_PostoAgencia(), "07");
    const int banco = bancos[i].codigo;
    if (banco == 604) {
      EXPECT_EQ(b.Cedente.Nome, "Beneficiário Final");
    }
    // The contract arrives in three parts of two, seven and one digits; put together, 12, 3456789
    // and 0 read 1234567890.
    if (banco == 453) {
      EXPECT_EQ(b.Cedente.ContaBancaria.TipoContrato, "12");
      EXPECT_EQ(b.Cedente.ContaBancaria.NumeroContrato, "3456789");
      EXPECT_EQ(b.Cedente.ContaBancaria.DigitoContrato, "0");
    }
    // Only species 8 at this bank is checked for the beneficiary's address, the case whose
    // portfolio is CNR.
    if (banco == 399 && bancos[i].especie == 8) {
      EXPECT_EQ(b.Cedente.Endereco.Rua, q.FieldByName("ENDERECO_CEDENTE").AsString());
      EXPECT_EQ(b.Cedente.Endereco.Complemento, "74000-000 - Goiânia/GO");
    }
    if (!bancos[i].correspondente.IsNull()) {
      EXPECT_EQ(b.Cedente.ContaBancaria.BancoCorrespondente, "320");
      // Under METODO_E company 1's slips name company 3.
      EXPECT_EQ(b.Cedente.RazaoSocial, "Frigorífico Três");
      // The beneficiary's tax number has 15 digits, a CNPJ of 14 with a zero in front. The
      // guarantor's below has just the 14, and it is company 1's number, so the company replaced
      // as beneficiary appears as guarantor.
      EXPECT_EQ(b.Cedente.NumeroCPFCGC, "033333333000133");
      EXPECT_EQ(b.SacadoAvalista.NumeroCPFCGC, "12345678000190");
    } else {
      EXPECT_EQ(b.SacadoAvalista.NumeroCPFCGC, "");
    }
    EXPECT_EQ(b.Sacado.Nome, "Açougue Boi Gordo");
    EXPECT_EQ(b.Sacado.TipoInscricao, tiPessoaJuridica);
    EXPECT_EQ(b.Sacado.NumeroCPFCGC, "011222333000181");
    EXPECT_EQ(b.Sacado.Endereco.Rua, "Av. Brasil, 500");
    EXPECT_EQ(b.Sacado.Endereco.CEP(), "74100000");
  }
}

// The fixed lines of the billing methods, word for word.
TEST_F(ImpressaoBoleto, TheBillingMethodsWriteTheirFixedLines) {
  SemeiaBancos({{107}});
  // The amount shows in the METODO_H case, where the line says R$602,00, which is 301 times 2.
  fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET VALOR = 301");
  struct Caso {
    const char* metodo;
    TPreenchimentoBoleto modo;
    int opcao;
    std::vector<std::string> linhas;
  };
  // The closing line of METODO_B is made of the client 100, the representative 55 and the invoice
  // 4711.
  const std::string rep = "(100/55) (NF: 4711)";
  // The mode and the option change the lines as well as the method: METODO_B writes the protest
  // line when generating but not in the laser print, and METODO_E with option 2 replaces the fine
  // with two lines on the updated amount. METODO_A writes none.
  const std::vector<Caso> casos = {
      {"METODO_B", TPreenchimentoBoleto::Geracao, 0,
       {"  ", "PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO", "  ", "C.N.P.J./CEDENTE - 12.345.678/0001-90", "  ",
        "  ", "  ", rep}},
      {"METODO_B", TPreenchimentoBoleto::Laser, 0,
       {"  ", "C.N.P.J./CEDENTE - 12.345.678/0001-90", "  ", "  ", "  ", rep}},
      {"METODO_E", TPreenchimentoBoleto::Laser, 0,
       {"Apos o vencimento cobrar 2%", "Sujeito a protesto apos 03 dias do vencimento",
        "***Ordem de pagamento nao quita o boleto***"}},
      {"METODO_E", TPreenchimentoBoleto::Geracao, 2,
       {"***Ordem de pagamento nao quita o boleto***", "Sujeito a protesto apos 03 dias do vencimento",
        "ESTE BOLETO DESTINA-SE A PAGAMENTO EXCLUSIVO ATÉ A DATA EXPRESSA NO CAMPO VENCIMENTO.",
        "VALOR COBRADO ATUALIZADO COM JUROS, MULTA E DEDUÇÕES DEVIDOS."}},
      {"METODO_H", TPreenchimentoBoleto::Geracao, 0,
       {"Após o vencimento cobrar R$602,00 diários, referentes a mora.",
        "Crédito empenhado ao banco BBM o pagamento somente pode ser feito por este boleto."}},
      {"METODO_A", TPreenchimentoBoleto::Geracao, 0, {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.metodo) + " " + std::to_string(static_cast<int>(c.modo)) + " " +
                 std::to_string(c.opcao));
    // The method has to be in the table before the form is created, because creation reads it into
    // the form. For that reason each case also gets a new form.
    fx->Exec("UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = :M", {db::Bind{.name = "M", .value = c.metodo}});
    auto f = NovoFormulario();
    Abre(*f, TTextoSelecaoBoleto::Laser, false, {5000}, c.opcao);
    Preenche(*f, c.modo, c.opcao);
    // The whole list is compared, lines of two blanks included. The stored lines checked after it
    // are cut to 70 characters counted in UTF-32, so an accented letter counts as one and is never
    // split.
    EXPECT_EQ(Linhas(f->bkBoleto->Instrucoes), c.linhas);
    // The stored lines are the slip's first eight lines when there is no
    // observation; the laser print stores none.
    for (size_t i = 0; i < 8; ++i)
      EXPECT_EQ(f->LinhasInstrucao[i], c.modo == TPreenchimentoBoleto::Geracao && i < c.linhas.size()
                                           ? core::FromU32(core::ToU32(c.linhas[i]).substr(0, 70))
                                           : "");
  }
}

// --- the observation text -------------------------------------------------------------------------------------

class Observacao : public ImpressaoBoleto {
protected:
  // The base set-up has to run first, since it prepares the database that the statements here
  // change. Two receivables result: 5000 on account 2000 and 5001 on the next account.
  void SetUp() override {
    ImpressaoBoleto::SetUp();
    SemeiaBancos({{1}, {237}});
    // Only account 2000 uses an observation. Receivable 5001 therefore has none, which the test of
    // two receivables in a row depends on.
    fx->Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET UTILIZA_OBSERVACAO_BOLETO = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 2000");
    fx->Exec("UPDATE KORVA_FIN.CARTEIRA SET DIAS_PROTESTO = 5");
    fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET DATA_DESCONTO = :D", {db::Bind{.name = "D", .value = Dia(2026, 3, 25)}});
    fx->Seed("KORVA_FIN.INSTRUCAO_COBRANCA",
             {Row{{"ID_INSTRUCAO_COBRANCA", 1}, {"CAMPO_MODIFICACAO", "A"}, {"TIPO_COMPLEMENTO", "N"}}});
    // The abatements differ, 1234.5 and 7, so the amount tells which receivable it came from. The
    // first is above a thousand to show the thousands separator: 1.234,50.
    fx->Seed("KORVA_FIN.INSTRUCAO_TITULO",
             {Row{{"SEQUENCIAL_TITULO_RECEBER", 5000}, {"ID_INSTRUCAO_COBRANCA", 1}, {"COMPLEMENTO", "1234.5"}},
              Row{{"SEQUENCIAL_TITULO_RECEBER", 5001}, {"ID_INSTRUCAO_COBRANCA", 1}, {"COMPLEMENTO", "7"}}});
  }
  // Writes the observation and its variables flag to account 2000. With the flag at 1 some
  // variables become a full sentence, with 0 they become the bare value.
  void Observa(const std::string& texto, int variaveis) {
    fx->Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET OBSERVACAO_BOLETO = :O, GERAR_OBS_PADRAO_VARIAVEIS = :V "
             "WHERE SEQUENCIAL_CONTA_CORRENTE = 2000",
             {db::Bind{.name = "O", .value = texto}, db::Bind{.name = "V", .value = variaveis}});
  }
};

// With the flag at 1 the abatement sentence brings its own leading blank, so "Abat.<valor
// abatimento>" becomes "Abat. Conceder...". Option 1 then leaves nothing in its place, but with
// the flag at 0 the amount is written even under option 1. A variable without a value, like the
// agent's code, becomes empty.
TEST_F(Observacao, EveryVariableIsReplacedInTableOrder) {
  EXPECT_EQ(VariaveisObservacaoBoleto().size(), 16u);
  struct Caso { std::string texto; int variaveis; int opcao; std::string esperado; };
  const std::vector<Caso> casos = {
      {"NF <numero nota> pedido <numero pedido>", 0, 0, "NF 4711 pedido 321"},
      {"<codigo cliente>/<codigo agente>", 0, 0, "100/"},
      {"Abat.<valor abatimento>", 1, 0, "Abat. Conceder Abatimento de R$1.234,50 sobre o Valor do Título"},
      {"Abat.<valor abatimento>", 1, 1, "Abat."},
      {"Abat. <valor abatimento>", 0, 1, "Abat. 1.234,50"},
      {"<valor_multa>|<valor multa>|<multa>|<percentual multa>", 0, 0, "20,00|20,00|2,00|2,00"},
      {"<dias protesto>", 1, 0, "Sujeito a Protesto após 5 dias do Vencimento"},
      {"<dias protesto> dias", 0, 0, "5 dias"},
      {"<valor mora diaria> <percentual mora diaria>", 0, 0, "1,00 0,33"},
      {"<valor desconto> <percentual desconto>", 0, 0, "50,00 5,00"},
      {"até <data desconto>, protesto em <data protesto>", 0, 0, "até 25/03/2026, protesto em 06/04/2026"},
  };
  auto f = NovoFormulario();
  for (const Caso& c : casos) {
    // The replacement takes its values from the selection's current row, so the query is opened
    // with the option of the case before each call.
    Abre(*f, TTextoSelecaoBoleto::Laser, false, {5000}, c.opcao);
    EXPECT_EQ(f->SubstituirVariaveisObservacao(c.texto, c.variaveis, c.opcao), c.esperado) << c.texto;
  }
}

TEST_F(Observacao, ThePresentVariablesSuppressTheProtestLineAndTheAbatement) {
  fx->Exec("UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = 'METODO_E'");
  // The blank in front of the abatement variable and the one its sentence brings add up to the two
  // blanks in the expected line.
  Observa("Protesto: <dias protesto>. <valor abatimento>", 1);
  auto f = NovoFormulario();
  Abre(*f, TTextoSelecaoBoleto::Laser, false, {5000});
  Preenche(*f);
  const TbkTitulo& b = *f->bkBoleto;
  EXPECT_EQ(Linhas(b.Instrucoes),
            (std::vector<std::string>{"  ", "Protesto: Sujeito a Protesto após 5 dias do Vencimento.  Conceder "
                                            "Abatimento de R$1.234,50 sobre o Valor do Título"}));
  // The fill marks both variables as present in the text. The protest line of METODO_E is then
  // left out and the component's abatement is zero, since the observation already states them.
  EXPECT_EQ(f->ObservacaoDiasProtesto, 1);
  EXPECT_EQ(f->ObservacaoValorAbatimento, 1);
  EXPECT_EQ(b.DescontoAbatimento, Currency(0.0));
  EXPECT_EQ(b.GeraObsevacaoPadraoVariaveis, 1);
  // The form keeps the observation as written, with the variables still in it; the replaced text
  // goes only to the instructions and the stored lines.
  EXPECT_EQ(f->V_ObservacaoBoleto(), "Protesto: <dias protesto>. <valor abatimento>");
  EXPECT_EQ(f->LinhasInstrucao[0], "Protesto: Sujeito a Protesto após 5 dias do Vencimento.");
  EXPECT_EQ(f->LinhasInstrucao[1], "Conceder Abatimento de R$1.");
}

// A receivable without an observation takes nothing of the one before it.
TEST_F(Observacao, TheMarksOfOneReceivableDoNotReachTheNext) {
  fx->Exec("UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = 'METODO_E'");
  Observa("<dias protesto> <valor abatimento>", 1);
  auto f = NovoFormulario();
  // Both receivables are in one selection and one form, as in a print run, so the marks have to be
  // reset by the fill itself and not by a new form.
  Abre(*f, TTextoSelecaoBoleto::Laser, false, {5000, 5001});
  db::TQuery& q = f->Q_Impressao_Boleto_Laser;
  Preenche(*f);
  EXPECT_EQ(f->ObservacaoDiasProtesto, 1);
  q.Next();
  Preenche(*f);
  EXPECT_EQ(f->ObservacaoDiasProtesto, 0);
  EXPECT_EQ(f->ObservacaoValorAbatimento, 0);
  // The fixed METODO_E lines return in full, protest line included, because the second receivable
  // has no observation to replace them.
  EXPECT_EQ(Linhas(f->bkBoleto->Instrucoes),
            (std::vector<std::string>{"Apos o vencimento cobrar 2%", "***Ordem de pagamento nao quita o boleto***",
                                      "Sujeito a protesto apos 03 dias do vencimento"}));
  // The 7 is the second receivable's own complement; the first one left zero here.
  EXPECT_EQ(f->bkBoleto->DescontoAbatimento, Currency(7.0));
}

TEST_F(Observacao, TheStoredLinesAreTheObservationsSentences) {
  auto f = NovoFormulario();
  // The text has three parts and only the first two end in a full stop. The line break and the
  // blank before the second are trimmed away, and the third, without a stop, is not stored.
  Observa("Não receber após o vencimento.\r\n Cobrar multa de <multa>%. Sem ponto final", 0);
  Abre(*f, TTextoSelecaoBoleto::Laser, false, {5000});
  Preenche(*f);
  EXPECT_EQ(f->LinhasInstrucao[0], "Não receber após o vencimento.");
  EXPECT_EQ(f->LinhasInstrucao[1], "Cobrar multa de 2,00%.");
  for (size_t i = 2; i < 8; ++i) EXPECT_EQ(f->LinhasInstrucao[i], "");
  // Without any ".", eight empty lines.
  Observa("Sem ponto nenhum", 0);
  // The query is not opened again after the text has changed. The fill alone picks up the new
  // observation, so it reads it from the account each time.
  Preenche(*f);
  for (const std::string& l : f->LinhasInstrucao) EXPECT_EQ(l, "");
  // A long sentence is cut to 70 characters.
  Observa(std::string(80, 'x') + ".", 0);
  Preenche(*f);
  // The input has 80 letters and a full stop; the cut to 70 takes the stop away as well.
  EXPECT_EQ(f->LinhasInstrucao[0], std::string(70, 'x'));
}

// The homologation check reads the selection's row, the parameter queries
// and the texts the fill kept.
TEST_F(ImpressaoBoleto, TheHomologationKeyIsBuiltFromTheFilledForm) {
  SemeiaBancos({{1}});
  auto f = NovoFormulario();
  Abre(*f, TTextoSelecaoBoleto::Laser, false, {5000});
  Preenche(*f);
  // The key is one string of values separated by a bar, found by position only. Empty values must
  // keep their place, so the number of parts has to equal the layout's before single positions are
  // read.
  const std::vector<std::string> valores = nf::DivideTexto(MontarChaveHomologacao(f->Homologacao()), "|");
  ASSERT_EQ(valores.size(), LayoutChaveHomologacao().size());
  EXPECT_EQ(valores[8], "17");         // CARTEIRA
  EXPECT_EQ(valores[19], "1234567-9");  // CODIGO_CEDENTE_FORMATADO
  EXPECT_EQ(valores[43], "07");         // the agency post
  EXPECT_EQ(valores[46], "1234");       // the agency
  EXPECT_EQ(valores[47], "5");
}

TEST_F(ImpressaoBoleto, APayerWithoutDigitsInItsTaxNumberGetsFifteenZeros) {
  SemeiaBancos({{1}});
  // A company's tax number is reduced to its digits and padded to 15, so a text without any digit
  // ends as fifteen zeros.
  fx->Exec("UPDATE KORVA_FIN.CLIENTE SET CGC = 'ISENTO'");
  auto f = NovoFormulario();
  Abre(*f, TTextoSelecaoBoleto::Avulso, false, {5000});
  Preenche(*f);
  EXPECT_EQ(f->bkBoleto->Sacado.NumeroCPFCGC, "000000000000000");
  // For a natural person the number is passed on as typed, with its punctuation, and the
  // registration type changes with it.
  fx->Exec("UPDATE KORVA_FIN.CLIENTE SET TIPO_PESSOA = 'F', CGC = '123.456.789-09'");
  Abre(*f, TTextoSelecaoBoleto::Avulso, false, {5000});
  Preenche(*f);
  EXPECT_EQ(f->bkBoleto->Sacado.TipoInscricao, tiPessoaFisica);
  EXPECT_EQ(f->bkBoleto->Sacado.NumeroCPFCGC, "123.456.789-09");
  // The guarantor's number keeps only digits and is padded to 14: 12.345/6 gives 123456 with eight
  // zeros in front. With no digits the result is 15 zeros, and a number that already has 15 is not
  // shortened.
  EXPECT_EQ(FormatarDocumentoAvalista("12.345/6"), "00000000123456");
  EXPECT_EQ(FormatarDocumentoAvalista("-"), "000000000000000");
  EXPECT_EQ(FormatarDocumentoAvalista("123456789012345"), "123456789012345");
}

// --- output ---------------------------------------------------------------------------------------------------

TEST_F(ImpressaoBoleto, AFilledSlipRendersWithItsDigitableLineAndIsStored) {
  SemeiaBancos({{107}});
  probe::Scratch pasta;
  auto f = NovoFormulario();
  Abre(*f, TTextoSelecaoBoleto::Laser, false, {5000});
  Preenche(*f);
  core::TStringList mensagem;
  // GerarPDF writes the file and returns its path; the bar code is asked for its digitable line
  // only afterwards, from the same filled component.
  const std::string pdf = f->bkBoleto->GerarPDF("X", "A", mensagem);
  const std::string linha = f->bkBoleto->CodigoBarra()->LinhaDigitavel();
  ASSERT_TRUE(std::filesystem::exists(pdf)) << pdf;
  const std::string texto = probe::PdfText(pdf);
  EXPECT_NE(texto.find(linha), std::string::npos) << linha << "\n" << texto;
  // The digitable line starts with the bank's three digits. The account is at bank 107, whose
  // slips are issued as 237.
  EXPECT_EQ(linha.substr(0, 3), "237");
  // The payer is printed in capitals, although the component holds the name as "Açougue Boi
  // Gordo".
  EXPECT_NE(texto.find("AÇOUGUE BOI GORDO"), std::string::npos) << texto;
  f->GravarBoletoGerado(pdf, "A", mensagem, f->Seq_Titulo, 1000, "", linha, f->LinhasInstrucao,
                        f->bkBoleto->LocalPagamento.substr(0, 70));
  EXPECT_EQ(fx->Scalar("SELECT LINHA_DIGITAVEL_BOLETO FROM KORVA_FIN.TITULO_RECEBER").AsString(), linha);
  // The stored content must equal the file byte for byte, so the PDF can be taken from the
  // database again unchanged.
  EXPECT_EQ(fx->Scalar("SELECT BOLETO_IMPRESSO FROM KORVA_FIN.TITULO_RECEBER_BOLETO").AsString(), probe::Slurp(pdf));
}

TEST_F(ImpressaoBoleto, TheDuplicataReportPrintsBothCopiesOfEachReceivable) {
  SemeiaBancos({{1}});
  // A second receivable linked through the order only bills the invoice total.
  fx->Seed("KORVA_FIN.TITULO_RECEBER", {Row{{"SEQUENCIAL_TITULO_RECEBER", 6000}, {"CODIGO_EMPRESA", 1},
                                            {"NUMERO_TITULO", "4711/2"}, {"VALOR", 999},
                                            {"DATA_VENCIMENTO", Dia(2026, 5, 1)}}});
  fx->Seed("KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER",
           {Row{{"SEQUENCIAL_TITULO_RECEBER", 6000}, {"SEQUENCIAL_PEDIDO", 800}}});
  // The report takes its invoices from list 8 of the shared IN clauses. The list is cleared first,
  // so numbers left there by an earlier use do not join invoice 900.
  nf::LimpaClausulaIn(8);
  nf::InsereClausulaIn(8, 900);
  probe::Scratch pasta;
  const std::string pdf = pasta.Path("duplicata.pdf");
  // The handler must be in place before VisualizarDuplicata is called, as the preview opens inside
  // that call. It exports the report while the form is still alive and returns mrCancel to close
  // it.
  host->Expect("F_Preview", [&](ui::TForm& p) {
    auto* viewer = dynamic_cast<report::TppViewer*>(p.FindComponent("ppViewer1"));
    // A failed EXPECT does not end the function, which is why the pointer is tested again before
    // it is used.
    EXPECT_NE(viewer, nullptr);
    if (viewer && viewer->Report()) viewer->Report()->ExportPdf(pdf);
    return ui::mrCancel;
  });
  auto f = NovoFormulario();
  f->VisualizarDuplicata();
  // Two receivables give two pages, each with both copies on it. The count stops the test before
  // page 2 is read from a file that lacks it.
  ASSERT_EQ(probe::PdfPages(pdf), 2);
  const std::string p1 = probe::PdfText(pdf, 1), p2 = probe::PdfText(pdf, 2);
  for (const char* esperado :
       {"1ª Via", "2ª Via", "FATURA", "DUPLICATA", "VENCIMENTO", "Para uso da Instituição Financeira",
        "Nome Sacado:", "Praça Pagto.:", "VALOR POR", "EXTENSO", "Data do Aceite", "Assinatura do Sacado",
        "Assinatura do emitente", "Frigorífico Um", "Insc. CNPJ: 12.345.678/0001-90", "Açougue Boi Gordo",
        "11.222.333/0001-81", "4711/1", "01/04/2026", "**mil reais**", "Reconheço (cemos) a exatidão"})
    EXPECT_NE(p1.find(esperado), std::string::npos) << esperado << "\n" << p1;
  // The text tool closes up the spaced titles.
  for (const char* nome : {"ppLabelFatura1", "ppLabelFatura2"})
    EXPECT_EQ(dynamic_cast<report::TRLabel*>(f->FindComponent(nome))->Caption, "F A T U R A");
  for (const char* nome : {"ppLabelDuplicata1", "ppLabelDuplicata2"})
    EXPECT_EQ(dynamic_cast<report::TRLabel*>(f->FindComponent(nome))->Caption, "D U P L I C A T A");
  // Receivable 6000 has a value of 999, but its page must show 3.000,00, and the amount in words
  // has to follow that same figure.
  EXPECT_NE(p2.find("4711/2"), std::string::npos) << p2;
  EXPECT_NE(p2.find("3.000,00"), std::string::npos) << p2;
  EXPECT_NE(p2.find("**três mil reais**"), std::string::npos) << p2;
}

}  // namespace
