// The NF-e resolve, e-mail resend and XML export against the local document
// manager: states, dates and XML written for each reply, what a failed
// resolve may and may not do to an invoice, the refusals, one e-mail request
// per invoicing address with the texts as named fields, and XML files that
// land only inside the chosen folder and come only from the manager's host.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "edoc/tests/NFeFixture.h"
#include "runtime/Library.h"
#include "testkit/Raised.h"

namespace edoctest {
namespace {

using nf::edoc::TF_eDoc;
using testkit::UiDriver;

// Second half of a message about a resolve that failed without settling anything. The tests join
// it to the error with "\r", and the row they check afterwards is still "P".
const char* const kPermanece = "A NFe permanece em Processamento. Utilize o Resolve novamente.";

// Each test writes a row in NOTA_FISCAL and, where needed, a document in the manager, then clicks
// a button on the form and compares its log, the row and the requests the manager received. Log
// entries are read as text|colour, with |negrito added for bold.
class ResolveEmailXmlTest : public NFeTest {
protected:
  // An invoice of company 1 in `situacao`, with its key, and the document
  // the manager holds for it in `palavra` ("" : none).
  void Nota(int id, const std::string& situacao, const std::string& palavra, const testkit::Row& extra = {}) {
    SeedNFe(id, extra);
    // The state is written after seeding, so it replaces whatever SeedNFe or `extra` put in
    // SITUACAO.
    fx->Exec("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = '" + situacao + "' WHERE ID_NOTA_FISCAL = " +
             std::to_string(id));
    // With no word only the row exists. Tests that need other fields in the document start from
    // this and call PutDocument themselves.
    if (palavra.empty()) return;
    peers::ManagedDocument d;
    d.Kind = "nfe";
    // Key and number both come from 1000 + id, so Nota(10, ...) gives ChaveNFe(1010) and Numero
    // "1010". The log lines and request checks below count on that sum.
    d.Chave = ChaveNFe(1000 + id);
    d.Numero = std::to_string(1000 + id);
    d.Serie = "1";
    d.Situacao = palavra;
    // Only an authorised document carries protocol, date and XML. Any other word leaves them
    // unset, which the XML export error test relies on.
    if (palavra == "AUTORIZADA") {
      d.Cstat = "100";
      d.Motivo = "Autorizado o uso da NF-e";
      d.Protocolo = "135260000000050";
      d.DtAutorizacao = "02/03/2026 09:50:00";
      d.Xml = "<nfeProc versao=\"4.00\"><NFe><chave>" + d.Chave + "</chave></NFe></nfeProc>";
    }
    manager->PutDocument(d);
  }
  // `colunas` is pasted in as an SQL expression, so a test can join several columns with '|' and
  // compare them as one string, such as "P|5".
  std::string Linha(int id, const std::string& colunas) {
    return fx->Scalar("SELECT " + colunas + " FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id))
        .AsString();
  }
  void Romaneio(std::function<void(TF_eDoc&)> acao) {
    // 77 is the load number that the seeded NOTA_SAIDA rows carry in SEQUENCIAL_ROMANEIO. A test
    // that seeds another number would not match this list.
    nf::InsereClausulaIn(14, core::Variant(77));
    // The handler has to be registered before gerenciarRomaneio opens the form. It takes its own
    // copy of `acao`, runs it on the form and then answers mrCancel to close it.
    host->Expect("F_eDoc", [acao](ui::TForm& f) {
      acao(static_cast<TF_eDoc&>(f));
      return ui::mrCancel;
    });
    CriaGerenciador().gerenciarRomaneio();
    Libera();
  }
  std::string Pasta(const std::string& nome) {
    // The process id keeps test runs that share a temporary directory out of each other's folders.
    std::string p = ::testing::TempDir() + "edoc_xml_" + nome + "_" + std::to_string(::getpid());
    // Wiping first means every call returns an empty folder, even when a loop asks for the same
    // name again. Without it, files left by one case would show up in the listing of the next.
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    pastas.push_back(p);
    return p;
  }
  static std::string Arquivo(const std::string& caminho) {
    // Binary mode keeps line ends and accented bytes as written. A file that does not exist reads
    // as "", so a comparison with real XML fails instead of throwing.
    std::ifstream in(caminho, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static std::vector<std::string> Conteudo(const std::string& pasta) {
    std::vector<std::string> nomes;
    for (const auto& e : std::filesystem::directory_iterator(pasta)) nomes.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted to make the list
    // comparable.
    std::sort(nomes.begin(), nomes.end());
    return nomes;
  }
  void TearDown() override {
    // A folder requested twice is listed twice here. The second remove_all finds nothing and does
    // no harm.
    for (const auto& p : pastas) std::filesystem::remove_all(p);
    NFeTest::TearDown();
  }
  std::vector<std::string> pastas;
};

// --- resolve -----------------------------------------------------------------------------------

TEST_F(ResolveEmailXmlTest, ResolveOfALoadListAuthorisesThePendingInvoiceAndTypesTheOneWithoutKey) {
  // Invoice 10 has a key and a document in the manager. Invoice 11 has a null key and no document,
  // so there is nothing to ask the manager about it.
  Nota(10, "P", "ENVIADA", {{"SEQUENCIAL_NOTA", 510}});
  Nota(11, "P", "", {{"SEQUENCIAL_NOTA", 511}, {"CHAVE_ACESSO", core::Variant::Null()}});
  // SEQUENCIAL_NOTA_SAIDA 510 and 511 match the SEQUENCIAL_NOTA of the two invoices and tie both
  // to load 77.
  fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 510}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ROMANEIO", 77}},
                                    {{"SEQUENCIAL_NOTA_SAIDA", 511}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ROMANEIO", 77}}});
  Romaneio([&](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnResolve));
    // The opening lines appear once for the whole list. Invoice 10 then runs from "Resolvendo
    // NFe..." to its blank line, and invoice 11 follows with a result line that carries no number.
    EXPECT_EQ(Log(f), (std::vector<std::string>{"Consultando NFe ...|preto", "Setando parâmetros ...|preto",
                                                "Resolvendo NFe...|preto", "Processando retorno...|preto",
                                                "NFe: 1010 : Autorizado o uso da NF-e|verde|negrito", "|preto",
                                                "Resolvendo NFe...|preto", "NFe Resolvida!!|preto", "|preto"}));
    EXPECT_TRUE(f.btnResolve->Enabled());
  });
  // Read again after the resolve, because Nota gave this ENVIADA document no protocol or XML. What
  // the manager now holds is the expected value for the row.
  auto d = manager->Document("nfe", ChaveNFe(1010));
  ASSERT_TRUE(d);
  EXPECT_EQ(manager->Requests("nfe/resolve").at(0).Field("chaveNota"), ChaveNFe(1010));
  EXPECT_EQ(Linha(10, "SITUACAO || '|' || NUMERO_PROTOCOLO || '|' || TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS')"),
            "A|" + d->Protocolo + "|02/03/2026 10:00:00");
  EXPECT_EQ(Linha(10, "ARQUIVO_NFE"), d->Xml);
  // Without a key the invoice goes from "P" back to "D".
  EXPECT_EQ(Linha(11, "SITUACAO"), "D");
}

TEST_F(ResolveEmailXmlTest, ResolveAppliesTheStateTheManagerReports) {
  struct Caso {
    const char* antes;           // the manager's word before the resolve
    peers::ManagerOutcome resolve;
    const char* linha;           // the document's result line
    const char* situacao;        // the row after
    bool postou, descartou;
  };
  // Only the authorised result omits the code; the others log "Código", the code and the reason.
  // Every row starts with FORMA_EMISSAO 5, so the "D|1" of the rejected case shows that a
  // rejection resets it to 1, while authorised and denied invoices keep their 5.
  const Caso casos[] = {
      {"REGISTRADA", {"AUTORIZADA", "100", "Autorizado o uso da NF-e"},
       "NFe: 1010 : Autorizado o uso da NF-e|verde|negrito", "A|5", true, false},
      {"RECEBIDA", {"REJEITADA", "225", "Rejeição: Falha no Schema XML"},
       "NFe: 1010 : Código 225  Rejeição: Falha no Schema XML|vermelho|negrito", "D|1", true, true},
      {"ENVIADA", {"DENEGADA", "302", "Uso Denegado"}, "NFe: 1010 : Código 302  Uso Denegado|vermelho|negrito", "G|5",
       true, false},
      // Already settled in the manager: no resolve, the consult decides.
      {"AUTORIZADA", {}, "NFe: 1010 : Autorizado o uso da NF-e|verde|negrito", "A|5", false, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.antes);
    // Every case reuses id 10, so the row of the previous case has to go first. Requests are
    // cleared as well, to make the count below belong to this case alone.
    fx->Exec("DELETE FROM KORVA_NFE.NOTA_FISCAL");
    manager->ClearRequests();
    Nota(10, "P", c.antes, {{"FORMA_EMISSAO", 5}});
    // An empty Situacao marks the case where no resolve is expected, so no outcome is prepared for
    // it.
    if (!c.resolve.Situacao.empty()) manager->SetResolveOutcome(ChaveNFe(1010), c.resolve);
    // The manager's list of discards grows through the loop. Taking its size here lets the check
    // below count only what this case added.
    size_t descartes = manager->Discarded().size();
    AbreNFe(10, [&](TF_eDoc& f) {
      ASSERT_TRUE(UiDriver::Click(*f.btnResolve));
      auto log = Log(f);
      // A failed ASSERT leaves only this lambda, not the test, so the checks after AbreNFe still
      // run. Here it guards the index below against going under zero.
      ASSERT_GE(log.size(), 2u);
      // The result is the last entry but one, since a blank line closes each invoice. Counting
      // from the end works both with and without the resolve step, which changes the number of
      // lines before it.
      EXPECT_EQ(log[log.size() - 2], c.linha);
    });
    EXPECT_EQ(Linha(10, "SITUACAO || '|' || FORMA_EMISSAO"), c.situacao);
    EXPECT_EQ(manager->Requests("nfe/resolve").size(), c.postou ? 1u : 0u);
    EXPECT_EQ(manager->Discarded().size() - descartes, c.descartou ? 1u : 0u);
  }
}

TEST_F(ResolveEmailXmlTest, ACancellationFoundByTheResolveRunsTheDatabaseCancellationOnceWithoutADialog) {
  // Nota cannot fill in cancellation fields, so it creates just the row and the document is built
  // by hand under the same key.
  Nota(10, "P", "");
  peers::ManagedDocument d;
  d.Kind = "nfe";
  d.Chave = ChaveNFe(1010);
  d.Numero = "1010";
  d.Serie = "1";
  d.Situacao = "CANCELADA";
  d.Cstat = "135";
  d.Motivo = "Cancelamento de NF-e homologado";
  d.ProtocoloCancelamento = "135260000000077";
  d.DtCancelamento = "01/03/2026 16:20:05";
  d.XmlCancelamento = "<procCancNFe><chave>" + d.Chave + "</chave></procCancNFe>";
  manager->PutDocument(d);
  AbreNFe(10, [](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnResolve));
    // The result is already the third entry, right after the two opening lines, because the
    // consult finds the cancellation and no resolve is sent.
    EXPECT_EQ(Log(f)[2], "NFe: 1010 : Cancelamento de NF-e homologado|verde|negrito");
  });
  // Protocol and date come from the document's cancellation fields. The justification is not in
  // the document put above, so the program supplies it.
  EXPECT_EQ(Linha(10, "SITUACAO || '|' || NUMERO_PROTOCOLO_CANCELAMENTO || '|' || "
                      "TO_CHAR(DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS') || '|' || JUSTIFICATIVA_CANCELAMENTO"),
            "C|135260000000077|01/03/2026 16:20:05|Erro na Digitação da Nota Fiscal");
  EXPECT_EQ(Linha(10, "XML_CANCELAMENTO"), d.XmlCancelamento);
  int cancelamentos = 0;
  // The statement log shows how often the database was asked to cancel, which the final row alone
  // could not tell. The two binds named below must reach it as null.
  for (const auto& e : fx->StatementLog()) {
    if (e.sql.find("CANCELAR_NFE") == std::string::npos) continue;
    ++cancelamentos;
    for (const auto& b : e.binds) {
      if (b.name == "ID_RECEPCAO_FISICA" || b.name == "SEQUENCIA_PEDIDO_DESTINO") {
        EXPECT_TRUE(b.value.IsNull()) << b.name;
      }
    }
  }
  EXPECT_EQ(cancelamentos, 1);
  EXPECT_TRUE(manager->Requests("nfe/resolve").empty());
}

TEST_F(ResolveEmailXmlTest, AFailedResolveTypesTheInvoiceOnlyWhenTheManagerDoesNotHoldIt) {
  struct Caso {
    const char* nome;
    const char* palavra;  // the manager's document ("": none)
    std::function<void(TF_eDoc&)> prepara;
    std::function<std::string()> mensagem;
    const char* situacao;
  };
  const std::string chave = ChaveNFe(1010);
  // The address and port as the connection errors quote them. The port is read from the running
  // manager, not fixed.
  const std::string par = "127.0.0.1:" + std::to_string(manager->Port());
  // The first case must stay first: nothing in the loop removes a document from the manager, and
  // all cases use the same key, so after any other case the invoice would be held. It is also the
  // only one to end in "D"; every other failure leaves "P", since the manager may still settle the
  // invoice.
  const Caso casos[] = {
      {"not held", "", nullptr,
       [&] { return "EspdManNFeHandleNotFoundException Documento " + chave + " não foi encontrado"; }, "D|5"},
      // A request to the manager goes out once: a dropped connection is not tried again.
      {"connection dropped", "ENVIADA", [this](TF_eDoc&) { manager->DropNext("nfe/resolve", 1); },
       [&] { return "Sem resposta do Manager eDoc: Connection closed by peer: " + par + "\r" + kPermanece; }, "P|5"},
      {"manager error", "REGISTRADA",
       [this](TF_eDoc&) {
         manager->ExceptionNext("EspdManNFeResolveException", "Serviço da SEFAZ paralisado", "nfe/resolve");
       },
       [] { return std::string("EspdManNFeResolveException Serviço da SEFAZ paralisado\r") + kPermanece; }, "P|5"},
      {"expired certificate", "RECEBIDA",
       [this](TF_eDoc&) {
         manager->ExceptionNext("EspdManNFeResolveException", "Certificado vencido em 01/03/2026", "nfe/resolve");
       },
       [] { return std::string("EspdManNFeResolveException Certificado vencido em 01/03/2026\r") + kPermanece; },
       "P|5"},
      // Last: the held reply is answered after the case ends.
      {"time-out", "ENVIADA",
       [this](TF_eDoc& f) {
         manager->SlowNext("nfe/resolve");
         // A short limit keeps the test quick. The same 300 appears in the expected message, so
         // the two must change together.
         f.Cliente.IdHTTP1.ReadTimeout = 300;
       },
       [&] { return "Sem resposta do Manager eDoc: Read timed out after 300 ms: " + par + "\r" + kPermanece; }, "P|5"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    fx->Exec("DELETE FROM KORVA_NFE.NOTA_FISCAL");
    Nota(10, "P", c.palavra, {{"FORMA_EMISSAO", 5}});
    AbreNFe(10, [&](TF_eDoc& f) {
      // Runs once the form is open but before the click, because the time-out case has to change
      // the form's own HTTP client.
      if (c.prepara) c.prepara(f);
      ASSERT_TRUE(UiDriver::Click(*f.btnResolve));
      auto log = Log(f);
      // Three progress lines, the error and a blank line. The error stands where a resolve that
      // got its answer logs "Processando retorno...".
      ASSERT_EQ(log.size(), 5u);
      EXPECT_EQ(log[3], c.mensagem() + "|vermelho|negrito");
      EXPECT_EQ(log[4], "|preto");
    });
    // Lets go of the reply kept back by the time-out case, after its form has closed.
    manager->ReleaseHeld();
    // FORMA_EMISSAO stays 5 in every case, even when the invoice returns to "D". Only a rejection
    // reported by the manager sets it to 1.
    EXPECT_EQ(Linha(10, "SITUACAO || '|' || FORMA_EMISSAO"), c.situacao);
    // Nothing is discarded: the manager keeps what it holds.
    EXPECT_TRUE(manager->Discarded().empty());
    EXPECT_EQ(manager->Document("nfe", chave).has_value(), std::string(c.palavra) != "");
  }
}

TEST_F(ResolveEmailXmlTest, ADiscardTheManagerRefusesLeavesTheRejectedInvoiceInProcessing) {
  Nota(10, "P", "RECEBIDA", {{"FORMA_EMISSAO", 5}});
  manager->SetResolveOutcome(ChaveNFe(1010), {"REJEITADA", "225", "Rejeição: Falha no Schema XML"});
  // The resolve itself succeeds and reports a rejection; it is the discard that follows which
  // fails.
  manager->ExceptionNext("EspdManNFeDescartaException", "Documento bloqueado por outro processo", "nfe/descarta");
  AbreNFe(10, [](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnResolve));
    auto log = Log(f);
    // Guards the slice below, which takes entries 3, 4 and 5 and would run past the end of a
    // shorter log.
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(log.begin() + 3, log.begin() + 6),
              (std::vector<std::string>{"Processando retorno...|preto",
                                        "Problemas ao descartar NFe do Manager e-Doc!EspdManNFeDescartaException "
                                        "Documento bloqueado por outro processo|vermelho|negrito",
                                        "|preto"}));
  });
  // With a discard that works, the same rejection gives "D|1". The row therefore must not change
  // until the manager has let go of the document; otherwise the invoice could be edited while the
  // manager still holds the old one.
  EXPECT_EQ(Linha(10, "SITUACAO || '|' || FORMA_EMISSAO"), "P|5");
  EXPECT_TRUE(manager->Discarded().empty());
}

TEST_F(ResolveEmailXmlTest, ResolveRefusalsPostNothing) {
  struct Caso {
    const char* nome;
    const char* situacao;
    std::function<void(TF_eDoc&)> prepara;
    std::string aviso;
  };
  // Each case breaks one condition: the mode, the invoice state or the control flag. The other two
  // are left in order, so the warning can only come from the one under test.
  const Caso casos[] = {
      {"contingency mode", "P", [](TF_eDoc& f) { f.comboModo->SetItemIndex(1); },
       "Atenção! Somente é possível utilizar o Resolve no modo Normal!"},
      {"invoice in typing", "D", nullptr,
       "Atenção! Somente é permitido resolver NFe em Processamento!\rUtilize o botão enviar caso tenha NFe em "
       "Digitação."},
      {"no control", "P", [](TF_eDoc& f) { f.FSemControle = true; },
       "Atenção! \"Não poder ser efetuado o Evento de Resolver\"! Processo sem Controle."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    fx->Exec("DELETE FROM KORVA_NFE.NOTA_FISCAL");
    // The manager holds an unsettled document in every case, so a resolve would have something to
    // work on if the refusal did not stop it.
    Nota(10, c.situacao, "ENVIADA");
    dialogs->Expect(c.aviso, ui::TMsgDlgType::mtWarning);
    AbreNFe(10, [&](TF_eDoc& f) {
      if (c.prepara) c.prepara(f);
      ASSERT_TRUE(UiDriver::Click(*f.btnResolve));
      // A refusal must leave the button usable, so that the user can correct the cause and try
      // again.
      EXPECT_TRUE(f.btnResolve->Enabled());
    });
    EXPECT_TRUE(manager->Requests("nfe/resolve").empty());
    EXPECT_EQ(Linha(10, "SITUACAO"), c.situacao);
  }
}

// --- e-mail --------------------------------------------------------------------------------------

TEST_F(ResolveEmailXmlTest, ResendMailsEveryInvoicingAddressAsNamedFields) {
  Nota(10, "A", "AUTORIZADA");
  // Only the "FA" addresses, 1 and 3, are to be mailed; the "CO" one is passed over. Address 3
  // contains "&EmailCC=", which would become a field of its own if the form body were joined
  // together without encoding.
  fx->Seed("KORVA_VEN.ENTIDADE_EMAIL",
           {{{"ID_ENTIDADE_EMAIL", 1}, {"ID_ENTIDADE", 300}, {"TIPO_MAIL", "FA"}, {"EMAIL", "fiscal@bompreco.com.br"}},
            {{"ID_ENTIDADE_EMAIL", 2}, {"ID_ENTIDADE", 300}, {"TIPO_MAIL", "CO"}, {"EMAIL", "compras@bompreco.com.br"}},
            {{"ID_ENTIDADE_EMAIL", 3},
             {"ID_ENTIDADE", 300},
             {"TIPO_MAIL", "FA"},
             {"EMAIL", "nfe@bompreco.com.br&EmailCC=copia@fora.example"}}});
  dialogs->Expect("Deseja reenviar o email da nota Fiscal eletrônica?", ui::TMsgDlgType::mtConfirmation, ui::mrYes);
  AbreNFe(10, [](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnReenvia));
    // The settings are loaded once, then each address has its own send, reply and result lines.
    EXPECT_EQ(Log(f),
              (std::vector<std::string>{
                  "Configurando envio de email...|preto", "Carregando parâmetros...|preto", "Enviando email...|preto",
                  "Recuperando retorno...|preto",
                  "E-mail enviado para fiscal@bompreco.com.br! Nota: 1010 ! Destinatário :Supermercado Bom Preço "
                  "Ltda|verde|negrito",
                  "Enviando email...|preto", "Recuperando retorno...|preto",
                  "E-mail enviado para nfe@bompreco.com.br&EmailCC=copia@fora.example! Nota: 1010 ! Destinatário "
                  ":Supermercado Bom Preço Ltda|verde|negrito"}));
    EXPECT_TRUE(f.btnReenvia->Enabled());
  });
  auto emails = manager->Emails();
  // Fatal on purpose, since the entries are indexed below.
  ASSERT_EQ(emails.size(), 2u);
  EXPECT_EQ(emails[0].Chave, ChaveNFe(1010));
  EXPECT_EQ(emails[0].Assunto, "NOTA FISCAL ELETRÔNICA : 1010");
  EXPECT_EQ(emails[0].Texto, "Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica");
  EXPECT_EQ(emails[0].AnexaPDF, "1");
  // The whole address is one value: it opens no copy field of its own.
  EXPECT_EQ(emails[1].Destinatario, "nfe@bompreco.com.br&EmailCC=copia@fora.example");
  EXPECT_EQ(emails[1].CC, "");
  EXPECT_EQ(emails[1].CCo, "");
}

TEST_F(ResolveEmailXmlTest, ResendRefusesOrSkipsWhatCannotBeMailed) {
  struct Caso {
    const char* situacao;
    std::vector<std::string> avisos;
    std::vector<std::string> log;
  };
  // "P" is refused with one warning, before the confirmation and before anything is logged. "C"
  // passes the state check and is confirmed, but no address is seeded for the recipient, so it
  // ends in a red line.
  const Caso casos[] = {
      {"P",
       {"Para a(s) nota(s) 1010 selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de "
        "notas fiscais Autorizadas ou Canceladas! "},
       {}},
      {"C",
       {"Deseja reenviar o email da nota Fiscal eletrônica?"},
       {"Configurando envio de email...|preto", "Carregando parâmetros...|preto",
        "Não  existe email cadastrado para destinatário: Supermercado Bom Preço Ltda, nota :1010|vermelho|negrito"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.situacao);
    fx->Exec("DELETE FROM KORVA_NFE.NOTA_FISCAL");
    Nota(10, c.situacao, "AUTORIZADA");
    // Both kinds of dialog are answered with mrYes. In the "P" case that answer still sends
    // nothing.
    for (const auto& a : c.avisos) dialogs->Expect(a, ui::mrYes);
    AbreNFe(10, [&](TF_eDoc& f) {
      ASSERT_TRUE(UiDriver::Click(*f.btnReenvia));
      EXPECT_EQ(Log(f), c.log);
    });
    EXPECT_TRUE(manager->Requests("nfe/email").empty());
  }
}

TEST_F(ResolveEmailXmlTest, AFailedResendIsLoggedInRedAndEndsThatInvoice) {
  Nota(10, "A", "AUTORIZADA");
  // Two invoicing addresses, so that stopping after the first failure can be told apart from
  // simply having no more to send.
  fx->Seed("KORVA_VEN.ENTIDADE_EMAIL",
           {{{"ID_ENTIDADE_EMAIL", 1}, {"ID_ENTIDADE", 300}, {"TIPO_MAIL", "FA"}, {"EMAIL", "fiscal@bompreco.com.br"}},
            {{"ID_ENTIDADE_EMAIL", 2}, {"ID_ENTIDADE", 300}, {"TIPO_MAIL", "FA"}, {"EMAIL", "nfe@bompreco.com.br"}}});
  manager->ExceptionNext("EspdManEmailException", "Servidor SMTP recusou a conexão", "nfe/email");
  dialogs->Expect("Deseja reenviar o email da nota Fiscal eletrônica?", ui::mrYes);
  AbreNFe(10, [](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnReenvia));
    EXPECT_EQ(Log(f), (std::vector<std::string>{
                          "Configurando envio de email...|preto", "Carregando parâmetros...|preto",
                          "Enviando email...|preto", "Recuperando retorno...|preto",
                          "EspdManEmailException Servidor SMTP recusou a conexão|vermelho|negrito"}));
    EXPECT_TRUE(f.btnReenvia->Enabled());
    EXPECT_TRUE(f.btnEnvia->Enabled());
  });
  // One request for two addresses: the second is not tried once the first has failed.
  EXPECT_EQ(manager->Requests("nfe/email").size(), 1u);
  EXPECT_TRUE(manager->Emails().empty());
}

// --- XML export ------------------------------------------------------------------------------------

TEST_F(ResolveEmailXmlTest, XmlIsSavedUnderItsKeyInsideTheChosenFolder) {
  struct Caso {
    const char* nome;
    std::string chave;
    std::string arquivo;
  };
  // In the second case each "/" becomes "_" and the dots stay, so "../../fora/x" turns into
  // ".._.._fora_x". With no separator left, the name cannot lead to another folder.
  const Caso casos[] = {
      {"key", ChaveNFe(1010), ChaveNFe(1010) + ".xml"},
      {"a key that would climb out of the folder", "../../fora/x", ".._.._fora_x.xml"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    fx->Exec("DELETE FROM KORVA_NFE.NOTA_FISCAL");
    Nota(10, "A", "");
    // No WHERE is needed, as the DELETE above leaves invoice 10 as the only row. The key is
    // changed here because Nota always uses the regular one.
    fx->Exec("UPDATE KORVA_NFE.NOTA_FISCAL SET CHAVE_ACESSO = :C", {db::Bind{"C", core::Variant(c.chave)}});
    peers::ManagedDocument d;
    d.Kind = "nfe";
    d.Chave = c.chave;
    d.Situacao = "AUTORIZADA";
    // The accented letter makes the comparison of file contents below sensitive to a change of
    // encoding.
    d.Xml = "<nfeProc><chave>" + c.chave + "</chave><emit>Frigorífico</emit></nfeProc>";
    manager->PutDocument(d);
    const std::string pasta = Pasta("ok");
    dialogs->Expect("Deseja realmente Exportar o XML?", ui::TMsgDlgType::mtConfirmation, ui::mrYes);
    dialogs->ExpectFolder(pasta);
    AbreNFe(10, [&](TF_eDoc& f) {
      ASSERT_TRUE(UiDriver::Click(*f.btnExporta));
      EXPECT_EQ(Log(f), (std::vector<std::string>{"Recuperando XML|preto", "|verde|negrito",
                                                  "Xml gerado com Sucesso no caminho: " + pasta + "|verde|negrito"}));
    });
    // Comparing the whole listing also proves that no second or temporary file is left beside the
    // XML.
    EXPECT_EQ(Conteudo(pasta), std::vector<std::string>{c.arquivo});
    EXPECT_EQ(Arquivo(pasta + "/" + c.arquivo), d.Xml);
  }
}

TEST_F(ResolveEmailXmlTest, XmlTheManagerCannotGiveShowsTheErrorAndWritesNothing) {
  // The row says authorised but the manager's document is only ENVIADA and has no XML, so the
  // export gets as far as the manager and fails there.
  Nota(10, "A", "ENVIADA");
  const std::string pasta = Pasta("erro");
  // The same text is expected twice, in the error dialog and as the last log entry.
  const std::string erro = "Problemas ao exportar XML!\rEspdManNFeXmlException Documento " + ChaveNFe(1010) +
                           " não possui XML autorizado";
  dialogs->Expect("Deseja realmente Exportar o XML?", ui::mrYes);
  dialogs->ExpectFolder(pasta);
  dialogs->Expect(erro, ui::TMsgDlgType::mtError);
  AbreNFe(10, [&](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnExporta));
    EXPECT_EQ(Log(f), (std::vector<std::string>{"Recuperando XML|preto", " |vermelho|negrito",
                                                erro + "|vermelho|negrito"}));
    EXPECT_TRUE(f.btnEnvia->Enabled());
  });
  // The folder was chosen before the error arrived, yet not even an empty file may be left in it.
  EXPECT_TRUE(Conteudo(pasta).empty());
}

TEST_F(ResolveEmailXmlTest, NfseXmlIsDownloadedOnlyFromTheManagersOwnHost) {
  SeedNota(10, "A", {{"ESPECIE", "NFSE"}, {"DATA_EMISSAO", core::Variant::FromDate(core::EncodeDate(2026, 3, 2))}});
  // Lists invoice 10 under key 555, the key later passed to gerenciarNFSe.
  fx->Exec("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (555, 10)");
  peers::ManagedDocument d;
  d.Kind = "nfse";
  d.Numero = "1010";
  d.Situacao = "AUTORIZADA";
  d.Xml = "<CompNfse><Numero>1010</Numero><Tomador>Bom Preço</Tomador></CompNfse>";
  manager->PutDocument(d);
  struct Caso {
    const char* nome;
    std::string resposta;  // "" : the manager's own
    std::string erro;
  };
  const Caso casos[] = {
      {"the manager's file", "", ""},
      {"another host", "http://203.0.113.9:" + std::to_string(manager->Port()) + "/arquivos/x.xml",
       "Problemas ao exportar XML!\rEndereço de arquivo inválido retornado pelo eDoc: http://203.0.113.9:" +
           std::to_string(manager->Port()) + "/arquivos/x.xml"},
      {"not http", "file:///etc/passwd",
       "Problemas ao exportar XML!\rEndereço de arquivo inválido retornado pelo eDoc: file:///etc/passwd"},
      {"credentials for another host", "http://127.0.0.1:" + std::to_string(manager->Port()) + "@203.0.113.9/x.xml",
       "Problemas ao exportar XML!\rEndereço de arquivo inválido retornado pelo eDoc: http://127.0.0.1:" +
           std::to_string(manager->Port()) + "@203.0.113.9/x.xml"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    manager->ClearRequests();
    // Replaces only the answer to the export request, which is the address the file is then
    // fetched from.
    if (!c.resposta.empty()) manager->ReplyNext(c.resposta, 200, "nfse/exportaxml");
    const std::string pasta = Pasta("nfse");
    dialogs->Expect("Deseja realmente Exportar o XML?", ui::mrYes);
    dialogs->ExpectFolder(pasta);
    if (!c.erro.empty()) dialogs->Expect(c.erro, ui::TMsgDlgType::mtError);
    host->Expect("F_eDoc", [](ui::TForm& form) {
      // EXPECT is used because this lambda returns a value, and ASSERT works only in functions
      // that return void.
      EXPECT_TRUE(UiDriver::Click(*static_cast<TF_eDoc&>(form).btnExporta));
      return ui::mrCancel;
    });
    CriaGerenciador().gerenciarNFSe(555);
    Libera();
    // Requests were cleared at the top of the loop, so the first one belongs to this case. at()
    // throws if none was sent.
    auto pedido = manager->Requests("nfse/exportaxml").at(0);
    // The request takes a range, and a single invoice gives the same value at both ends: its issue
    // date, 2 March 2026, and its number, 1010.
    EXPECT_EQ(pedido.Field("DtInicial"), "02/03/2026");
    EXPECT_EQ(pedido.Field("DtFinal"), "02/03/2026");
    EXPECT_EQ(pedido.Field("NInicial"), "1010");
    EXPECT_EQ(pedido.Field("NFinal"), "1010");
    EXPECT_EQ(pedido.Field("Tipo"), "EMISSAO");
    EXPECT_EQ(pedido.Field("NomeCidade"), "VESSARO");
    EXPECT_EQ(pedido.Field("URL"), "1");
    EXPECT_EQ(pedido.Field("CNPJ"), kCnpjEmpresa);
    if (c.erro.empty()) {
      // The service invoice is saved under its number, not under a key as the NF-e is.
      EXPECT_EQ(Conteudo(pasta), std::vector<std::string>{"1010.xml"});
      // The file holds what the manager served: the document's XML inside an <xmls> element with
      // an XML declaration in front.
      EXPECT_EQ(Arquivo(pasta + "/1010.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xmls>" + d.Xml + "</xmls>");
      // The file is fetched without the manager's credentials.
      auto baixado = manager->Requests().back();
      // The download comes after the export request, so it is the last one the manager recorded.
      EXPECT_EQ(baixado.Path, "/arquivos/nfse-1010-1010.xml");
      EXPECT_EQ(baixado.Header("Cookie"), "");
    } else {
      // A refused address must leave the chosen folder empty.
      EXPECT_TRUE(Conteudo(pasta).empty());
    }
  }
}

}  // namespace
}  // namespace edoctest
