// The slip's e-mail notice: when none is due, the queued notice with its
// texts, variables and attachment read back from the notification tables,
// and what a missing configuration or address does.
#include <gtest/gtest.h>

#include <fstream>

#include "ImpressaoBoletoFixture.h"
#include "boletos/EdocImpressaoBoleto.h"
#include "platform/office/Files.h"
#include "platform/report/tests/PdfProbe.h"
#include "testkit/Raised.h"

using namespace nf::boletos;
using namespace boletostest;
using testkit::Row;

namespace {

// Fixture for the slip notice: it seeds what one notice draws on (the company's switch, the auto
// text, the customer's addresses, the invoice) and registers a test manager that collects
// messages. A test then calls GerarNotificacaoEnvioBoleto on a form and reads the result back from
// KORVA.NOTIFICACAO and KORVA.NOTIFICACAO_ANEXO, so nothing has to be mailed to check a notice.
class Notificacao : public ImpressaoBoleto {
protected:
  void SetUp() override {
    ImpressaoBoleto::SetUp();
    office::SetTempBase(temporaria.Dir());
    SemeiaBancos({{1}, {1}});
    // ID_AUTO_TEXTO has to match the text seeded below as 3, which in turn names notification
    // process 1, the row that holds the sender.
    fx->Exec("UPDATE KORVA_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 1, ID_AUTO_TEXTO = 3");
    fx->Seed("KORVA.PROCESSO_NOTIFICACAO", {Row{{"ID_PROCESSO_NOTIFICACAO", 1}, {"REMETENTE_DEFAULT", "cobranca@um.com.br"}}});
    fx->Seed("KORVA.AUTO_TEXTO",
             {Row{{"ID_AUTO_TEXTO", 3}, {"ID_PROCESSO_NOTIFICACAO", 1},
                  {"ASSUNTO", "Boleto <EMPRESA_RAZAO_SOCIAL> - NF <TITULO_NUMERO_NOTA>"},
                  {"MENSAGEM",
                   "Prezado <CLIENTE_RAZAO_SOCIAL> (<CLIENTE_CNPJ>), vencimento <TITULO_DATA_VENCIMENTO>. "
                   "<EMPRESA_CNPJ>|<EMPRESA_ENDERECO>|<EMPRESA_CEP>|<EMPRESA_UF>|<EMPRESA_CIDADE>|"
                   "[<CLIENTE_LISTA_ATRASADOS><CLIENTE_TOTAL_VENCER><CLIENTE_SALDO_LIMITE_CREDITO>] Anexo: <LISTA_ANEXO>"}}});
    fx->Exec("UPDATE KORVA_FIN.CLIENTE SET ID_ENTIDADE = 70");
    fx->Seed("KORVA_VEN.ENTIDADE", {Row{{"ID_ENTIDADE", 70}, {"NOME", "Boi Gordo Ltda"}}});
    // Two FI addresses with an FA one between them: a recipient list of exactly a and b shows that
    // the type decides, not the row order.
    fx->Seed("KORVA_VEN.ENTIDADE_EMAIL", {Row{{"ID_ENTIDADE_EMAIL", 1}, {"ID_ENTIDADE", 70}, {"TIPO_MAIL", "FI"},
                                              {"EMAIL", "a@cliente.com"}},
                                          Row{{"ID_ENTIDADE_EMAIL", 2}, {"ID_ENTIDADE", 70}, {"TIPO_MAIL", "FA"},
                                              {"EMAIL", "nota@cliente.com"}},
                                          Row{{"ID_ENTIDADE_EMAIL", 3}, {"ID_ENTIDADE", 70}, {"TIPO_MAIL", "FI"},
                                              {"EMAIL", "b@cliente.com"}}});
    // The invoice's authorised NF-e.
    fx->Exec("UPDATE KORVA_MAT.NOTA_SAIDA SET SITUACAO = 'I', ID_NOTA_FISCAL = 77");
    // Number 4711 and series 1 come back in the subject and in the messages about a missing
    // address.
    fx->Seed("KORVA_NFE.NOTA_FISCAL", {Row{{"ID_NOTA_FISCAL", 77}, {"NUMERO_DOCUMENTO", 4711}, {"SERIE", "1"},
                                           {"SITUACAO", "A"}}});
    RegistraGerenciadorEDocBoleto(gerenciador);
    // Seeding runs statements too; clearing here leaves the log to what the test itself causes.
    fx->ClearLog();
  }
  void TearDown() override {
    // Manager and temporary folder are set through free functions and would outlast this fixture,
    // so both are taken back before the base class is torn down.
    RegistraGerenciadorEDocBoleto(nullptr);
    office::SetTempBase("");
    ImpressaoBoleto::TearDown();
  }
  int Fila() { return static_cast<int>(fx->Scalar("SELECT COUNT(*) FROM KORVA.NOTIFICACAO").AsInteger()); }
  int Anexos() { return static_cast<int>(fx->Scalar("SELECT COUNT(*) FROM KORVA.NOTIFICACAO_ANEXO").AsInteger()); }
  // Reads one column without naming a row, so the tests assert that exactly one notice is queued
  // before they call it.
  std::string Coluna(const std::string& coluna) {
    return fx->Scalar("SELECT " + coluna + " FROM KORVA.NOTIFICACAO").AsString();
  }

  probe::Scratch temporaria;
  std::shared_ptr<GerenciadorTeste> gerenciador = std::make_shared<GerenciadorTeste>();
};

TEST_F(Notificacao, NoNoticeIsDueWithoutEnviarOrForACompanyThatDoesNotMailSlips) {
  auto f = NovoFormulario();
  // Cleared again after the form exists, so that statements run while creating it do not count.
  fx->ClearLog();
  EXPECT_TRUE(f->GerarNotificacaoEnvioBoleto(5000, false));
  // True means that nothing went wrong, not that a notice was queued: with false as last argument
  // the call returns before any SQL.
  EXPECT_TRUE(fx->LoggedSql().empty());
  fx->Exec("UPDATE KORVA_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 0");
  // Without addresses, a call that went past the switch would answer false and tell the manager.
  // True and an empty list therefore prove that it stopped at the switch.
  fx->Exec("DELETE FROM KORVA_VEN.ENTIDADE_EMAIL");
  gerenciador->existe = true;
  fx->ClearLog();
  EXPECT_TRUE(f->GerarNotificacaoEnvioBoleto(5000, true));
  // Only the switch was read: no addresses, no notice, nothing logged.
  const auto sql = fx->LoggedSql();
  ASSERT_EQ(sql.size(), 1u);
  // A search backwards from position 0 can only match at the very start, so this tests the
  // statement's prefix.
  EXPECT_EQ(sql[0].rfind("SELECT /*PRG# 9070*/ 1\n", 0), 0u) << sql[0];
  EXPECT_TRUE(gerenciador->linhas.empty());
  EXPECT_EQ(Fila(), 0);
}

TEST_F(Notificacao, TheQueuedNoticeCarriesItsTextsVariablesAndTheStoredSlip) {
  fx->Seed("KORVA_FIN.TITULO_RECEBER_BOLETO",
           {Row{{"ID_TITULO_RECEBER_BOLETO", 1}, {"SEQUENCIAL_TITULO_RECEBER", 5000}, {"NOME_ARQUIVO", "Tit5000.pdf"},
                {"BOLETO_IMPRESSO", core::Variant::FromBytes("%PDF-boleto")}, {"DATA_CRIACAO", Dia(2026, 3, 2)}}});
  auto f = NovoFormulario();
  // Addresses are joined with a semicolon and no closing one; an entity without any gives an empty
  // string.
  EXPECT_EQ(f->EmailsFinanceirosEntidade(70), "a@cliente.com;b@cliente.com");
  EXPECT_EQ(f->EmailsFinanceirosEntidade(71), "");
  EXPECT_TRUE(f->GerarNotificacaoEnvioBoleto(5000, true));
  ASSERT_EQ(Fila(), 1);
  EXPECT_EQ(Coluna("REMETENTE"), "cobranca@um.com.br");
  EXPECT_EQ(Coluna("DESTINATARIO"), "a@cliente.com;b@cliente.com");
  EXPECT_EQ(Coluna("ASSUNTO"), "Boleto Frigorífico Um - NF 4711");
  // The three customer placeholders between the brackets are replaced by nothing, hence "[]",
  // while the attachment placeholder becomes the stored slip's file name.
  EXPECT_EQ(Coluna("MENSAGEM"),
            "Prezado Boi Gordo Ltda (11.222.333/0001-81), vencimento 01/04/2026. "
            "12.345.678/0001-90|Rua A, 10|74000-000|GO|Goiânia|[] Anexo: Tit5000.pdf");
  // TABELA and CHAVE together lead from the notice back to its receivable, here number 5000.
  EXPECT_EQ(Coluna("TABELA"), "KORVA_FIN.TITULO_RECEBER");
  EXPECT_EQ(Coluna("CHAVE"), "5000");
  EXPECT_EQ(Coluna("CODIGO_EMPRESA"), "1");
  EXPECT_EQ(Coluna("ID_PROCESSO_NOTIFICACAO"), "1");
  EXPECT_EQ(Coluna("ENVIADO"), "0");
  ASSERT_EQ(Anexos(), 1);
  EXPECT_EQ(fx->Scalar("SELECT NOME_ARQUIVO FROM KORVA.NOTIFICACAO_ANEXO").AsString(), "Tit5000.pdf");
  EXPECT_EQ(fx->Scalar("SELECT ANEXO FROM KORVA.NOTIFICACAO_ANEXO").AsString(), "%PDF-boleto");

  // A file given by the caller is attached instead of the stored slip.
  const std::string outro = temporaria.Path("Tit5000novo.pdf");
  // The unnamed stream is destroyed at the end of the statement, so the file is written and closed
  // before the form reads it.
  std::ofstream(outro) << "%PDF-novo";
  EXPECT_TRUE(f->GerarNotificacaoEnvioBoleto(5000, outro, true));
  // One attachment from each of the two calls, which is why the next query has to pick by file
  // name.
  EXPECT_EQ(Anexos(), 2);
  EXPECT_EQ(fx->Scalar("SELECT ANEXO FROM KORVA.NOTIFICACAO_ANEXO WHERE NOME_ARQUIVO = 'Tit5000novo.pdf'").AsString(),
            "%PDF-novo");
}

TEST_F(Notificacao, ANoticeWithoutSlipHasNoAttachmentNorItsName) {
  auto f = NovoFormulario();
  // Receivable 5001 has no stored slip; the notice is queued all the same.
  EXPECT_TRUE(f->GerarNotificacaoEnvioBoleto(5001, true));
  ASSERT_EQ(Fila(), 1);
  EXPECT_EQ(Anexos(), 0);
  const std::string mensagem = Coluna("MENSAGEM");
  // With nothing attached the placeholder stays in the text as written, unlike the customer
  // placeholders, which vanish.
  EXPECT_NE(mensagem.find("Anexo: <LISTA_ANEXO>"), std::string::npos) << mensagem;
}

// The manager hears once per form of a notice that cannot be addressed;
// no such notice is queued, and each one answers false.
TEST_F(Notificacao, ReceivablesWithoutAnAddressAreToldOnceAndEachAnswersFalse) {
  // The FA address stays in the table and must not stand in for the missing FI ones.
  fx->Exec("DELETE FROM KORVA_VEN.ENTIDADE_EMAIL WHERE TIPO_MAIL = 'FI'");
  gerenciador->existe = true;
  const std::string destinatario =
      "É necessário informar o email do destinatário(Grupo Financeiro dos emails da Entidade) para a NFe 4711 série 1";
  const std::string remetente = "É necessário informar o email do remetente(Processo Notificação 1) para a NFe 4711 série 1";
  {
    auto f = NovoFormulario();
    EXPECT_FALSE(f->GerarNotificacaoEnvioBoleto(5000, true));
    EXPECT_FALSE(f->GerarNotificacaoEnvioBoleto(5001, true));
    // Two refused calls, one line: the second call still answers false but adds nothing.
    EXPECT_EQ(gerenciador->linhas, std::vector<std::string>{destinatario});
    EXPECT_TRUE(AvisoNotificacaoBoletoExibido);
  }
  // A new form tells again; without sender both lines are told.
  fx->Exec("UPDATE KORVA.PROCESSO_NOTIFICACAO SET REMETENTE_DEFAULT = ' '");
  gerenciador->linhas.clear();
  {
    auto f = NovoFormulario();
    EXPECT_FALSE(f->GerarNotificacaoEnvioBoleto(5000, true));
    EXPECT_EQ(gerenciador->linhas, (std::vector<std::string>{remetente, destinatario}));
    // The colours are not cleared between the blocks: one red from the first form plus two from
    // this one make three.
    EXPECT_EQ(gerenciador->cores, (std::vector<ui::TColor>{ui::clRed, ui::clRed, ui::clRed}));
  }
  // Without the manager nobody is told, and the notice is not queued.
  gerenciador->existe = false;
  gerenciador->linhas.clear();
  {
    auto f = NovoFormulario();
    EXPECT_FALSE(f->GerarNotificacaoEnvioBoleto(5000, true));
    EXPECT_TRUE(gerenciador->linhas.empty());
  }
  EXPECT_EQ(Fila(), 0);
}

TEST_F(Notificacao, WithoutNoticeParametersTheManagerOrABoxSaysSo) {
  // No customer: the notice's data query has no row.
  fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_CLIENTE = NULL");
  auto f = NovoFormulario();
  gerenciador->existe = true;
  // Missing parameters answer true, while a missing address answers false; in both cases no notice
  // is queued.
  EXPECT_TRUE(f->GerarNotificacaoEnvioBoleto(5000, true));
  EXPECT_EQ(gerenciador->linhas,
            std::vector<std::string>{"Esta empresa não está com parâmetros de Notificação configurados."});
  EXPECT_EQ(gerenciador->cores, std::vector<ui::TColor>{ui::clRed});
  gerenciador->existe = false;
  dialogs->Expect("ATENÇÃO! Esta empresa não está com parâmetros de Notificação configurados.",
                  ui::TMsgDlgType::mtWarning);
  EXPECT_TRUE(f->GerarNotificacaoEnvioBoleto(5000, true));
  // With this flag set the same text is raised as an exception instead of shown in a box, so no
  // dialog is expected here.
  f->ImpressaoBoletoPelaTelaTituloReceber = true;
  EXPECT_EQ(testkit::Raised([&] { f->GerarNotificacaoEnvioBoleto(5000, true); }),
            "ATENÇÃO! Esta empresa não está com parâmetros de Notificação configurados.");
  EXPECT_EQ(Fila(), 0);
}

}  // namespace
