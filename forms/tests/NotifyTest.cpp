// The notification queue: notices and attachments written to their tables,
// the template variables, the failures that are shown and reported, the
// size and address rules, and the dialog driven as a user drives it.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "forms/Notify.h"
#include "forms/tests/FormsTestSupport.h"
#include "platform/office/Shell.h"
#include "runtime/Globals.h"
#include "testkit/GridReader.h"

using namespace ui;
using testkit::UiDriver;

namespace {

namespace fs = std::filesystem;

// Gives the tests a scratch directory of their own and a TF_Notify form. Aviso and Anexo build the
// input, notificar writes it, and Coluna and Anexos read the stored rows back, so a test compares
// what reached the tables and not what the objects hold.
class Notify : public formstest::FormsDbTest {
protected:
  // KORVA_FIN is absent although the notices name KORVA_FIN.TITULO_RECEBER: that name is stored in
  // TABELA as plain text, and the tests compare it as text.
  std::vector<std::string> Schemas() const override {
    return {"KORVA", "KORVA_RH", "KORVA_VEN", "KORVA_NOTIFICACAO", "KORVA_VEN_ENTIDADE"};
  }
  void SetUp() override {
    FormsDbTest::SetUp();
    // The process id keeps two runs at the same time apart, and the test name keeps tests within
    // one run apart. A new test in either fixture needs a name not used in the other, because the
    // suite name is not part of the path.
    pasta = fs::temp_directory_path() /
            ("notify_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(pasta);
    notify = Create<nf::TF_Notify>(Application());
  }
  void TearDown() override {
    FormsDbTest::TearDown();
    // The files are removed after the base fixture has been torn down, so attachment paths stay
    // readable until then.
    fs::remove_all(pasta);
  }
  std::string Arquivo(const std::string& nome, const std::string& conteudo) {
    fs::path p = pasta / nome;
    // Binary mode keeps NUL bytes and line ends exactly as given. The unnamed stream is destroyed
    // at the end of this statement, which flushes and closes the file before its path is handed
    // out.
    std::ofstream(p, std::ios::binary) << conteudo;
    return p.string();
  }
  // An entidade of 0 makes the attachment go to every recipient; another number limits it to the
  // entity with that id. The file is written here, so a test of a missing file has to build its
  // TAnexo by hand.
  std::shared_ptr<nf::TAnexo> Anexo(const std::string& nome, const std::string& conteudo, int entidade = 0) {
    auto a = std::make_shared<nf::TAnexo>();
    a->nomeArquivo = nome;
    a->caminhoArquivo = Arquivo(nome, conteudo);
    a->idEntidade = entidade;
    return a;
  }
  // Builds a complete notice for one entity. The subject uses <NOME> and the message <nome>, so
  // both depend on the match ignoring case. The field nome is "Frigorífico Alfa" while the tag
  // holds "Alfa", which lets the expected texts show that the tag supplies the name.
  std::shared_ptr<nf::TNotificacoes> Aviso(int entidade) {
    auto n = std::make_shared<nf::TNotificacoes>();
    n->chave = entidade;
    n->tabela = "KORVA_FIN.TITULO_RECEBER";
    n->remetente = "cobranca@korva.com.br";
    n->destinatario = "fin@alfa.com.br";
    n->assunto = "Boleto <NOME>";
    n->mensagem = "Prezado <nome>, seguem: <LISTA_ANEXO>";
    n->nome = "Frigorífico Alfa";
    n->codigoEmpresa = 1;
    n->idProcesso = 1;
    n->Entidade->idEntidade = entidade;
    n->Entidade->adicionarTag("<NOME>", "Alfa");
    // The tag is registered with an empty value and notificar supplies the file names. Without
    // this entry <LISTA_ANEXO> would stay in the message as written.
    n->Entidade->adicionarTag(nf::kTagListaAnexo, "");
    return n;
  }
  // The column name is pasted into the SQL, so pass literals from the test. The default id of 1
  // relies on the numbering starting at 1 for the test's first notice.
  core::Variant Coluna(const std::string& coluna, int id = 1) {
    return fx->Scalar("SELECT " + coluna + " FROM KORVA.NOTIFICACAO WHERE ID_NOTIFICACAO = " + std::to_string(id));
  }
  std::vector<std::string> Anexos(const std::string& coluna) {
    // Sorting by the attachment id gives the order of insertion, so callers can compare whole
    // vectors. The argument may also be an expression, such as TO_CHAR(ID_NOTIFICACAO), to get
    // numbers back as text.
    auto r = fx->Session().Execute(
        "SELECT " + coluna + " FROM KORVA.NOTIFICACAO_ANEXO ORDER BY ID_NOTIFICACAO_ANEXO");
    std::vector<std::string> out;
    // A NULL is turned into a visible marker, so a lost attachment body cannot pass for an empty
    // one.
    for (auto& row : r.rows) out.push_back(row.at(0).IsNull() ? "<null>" : row.at(0).RawText());
    return out;
  }
  fs::path pasta;
  nf::TF_Notify* notify = nullptr;
};

TEST_F(Notify, AQueuedNoticeWithTwoAttachmentsLandsInItsTables) {
  auto n = Aviso(5);
  // The length of 7 is needed because the literal holds a NUL after "%PDF"; without it the string
  // would end at 4 bytes. The last byte, 0xff, also shows up a conversion of the content as text.
  n->ListaAnexos.AddObject("boleto.pdf", Anexo("boleto.pdf", std::string("%PDF\0\x01\xff", 7)));
  n->ListaAnexos.AddObject("nota.xml", Anexo("nota.xml", "<nfe/>"));
  EXPECT_TRUE(notify->notificar({n}));

  EXPECT_EQ(1, fx->Count("KORVA.NOTIFICACAO"));
  EXPECT_EQ("Boleto Alfa", core::VarToStr(Coluna("ASSUNTO")));
  // Both tags are filled in: <nome> becomes "Alfa", and <LISTA_ANEXO> becomes the attachment names
  // in list order, joined by "; ".
  EXPECT_EQ("Prezado Alfa, seguem: boleto.pdf; nota.xml", core::VarToStr(Coluna("MENSAGEM")));
  EXPECT_EQ("E", core::VarToStr(Coluna("TIPO")));
  // Queuing leaves the notice marked as not sent; notificar writes the row and the sent flag stays
  // 0.
  EXPECT_EQ(0, Coluna("ENVIADO").AsInteger());
  EXPECT_EQ("KORVA", core::VarToStr(Coluna("USUARIO_CRIACAO")));
  EXPECT_FALSE(Coluna("DATA_CRIACAO").IsNull());
  EXPECT_EQ(1, Coluna("ID_PROCESSO_NOTIFICACAO").AsInteger());
  EXPECT_EQ("cobranca@korva.com.br", core::VarToStr(Coluna("REMETENTE")));
  EXPECT_EQ("fin@alfa.com.br", core::VarToStr(Coluna("DESTINATARIO")));
  EXPECT_EQ("KORVA_FIN.TITULO_RECEBER", core::VarToStr(Coluna("TABELA")));
  EXPECT_EQ("5", core::VarToStr(Coluna("CHAVE")));
  EXPECT_EQ(1, Coluna("CODIGO_EMPRESA").AsInteger());
  EXPECT_EQ((std::vector<std::string>{"boleto.pdf", "nota.xml"}), Anexos("NOME_ARQUIVO"));
  EXPECT_EQ((std::vector<std::string>{std::string("%PDF\0\x01\xff", 7), "<nfe/>"}), Anexos("ANEXO"));
  // Both attachment rows point at notice 1, the row read by Coluna above.
  EXPECT_EQ((std::vector<std::string>{"1", "1"}), Anexos("TO_CHAR(ID_NOTIFICACAO)"));
  // Committed: another session sees them.
  EXPECT_EQ(2, fx->OpenSecondSession()->Execute("SELECT COUNT(*) FROM KORVA.NOTIFICACAO_ANEXO")
                   .rows.at(0).at(0).AsInteger());
}

TEST_F(Notify, OnlyAttachmentsForEveryoneOrForTheRecipientGo) {
  auto n = Aviso(5);
  n->ListaAnexos.AddObject("geral.pdf", Anexo("geral.pdf", "g"));
  // Entity 99 is not the recipient, so this attachment must be missing from the table and also
  // from the file names in the message. The other two carry 0 and 5 and go to entity 5.
  n->ListaAnexos.AddObject("outro.pdf", Anexo("outro.pdf", "o", 99));
  n->ListaAnexos.AddObject("seu.pdf", Anexo("seu.pdf", "s", 5));
  auto semAnexos = Aviso(6);
  // Clearing the list drops the tags that Aviso registered, so the second notice has nothing to
  // substitute.
  semAnexos->Entidade->ListaTags.Clear();
  semAnexos->mensagem = "Sem <LISTA_ANEXO>";
  EXPECT_TRUE(notify->notificar({n, semAnexos}));
  EXPECT_EQ("Prezado Alfa, seguem: geral.pdf; seu.pdf", core::VarToStr(Coluna("MENSAGEM", 1)));
  EXPECT_EQ("Sem <LISTA_ANEXO>", core::VarToStr(Coluna("MENSAGEM", 2)));  // no such tag: left as written
  EXPECT_EQ((std::vector<std::string>{"geral.pdf", "seu.pdf"}), Anexos("NOME_ARQUIVO"));
}

TEST_F(Notify, FailuresAreShownAndReported) {
  // An empty list gives false with no message expected, which tells it apart from the failures
  // below that are both shown and returned.
  EXPECT_FALSE(notify->notificar({}));

  auto n = Aviso(5);
  auto perdido = std::make_shared<nf::TAnexo>();
  perdido->nomeArquivo = "sumiu.pdf";
  // The path lies in the test's directory but the file is not created, so reading it fails.
  perdido->caminhoArquivo = (pasta / "sumiu.pdf").string();
  n->ListaAnexos.AddObject("sumiu.pdf", perdido);
  n->ListaAnexos.AddObject("ok.pdf", Anexo("ok.pdf", "ok"));
  dialogs->Expect("Erro ao gerar Anexo Notificação. Erro: Não foi possível ler o arquivo " + perdido->caminhoArquivo,
                  TMsgDlgType::mtError);
  // One unreadable file makes the result false, yet the work goes on: the notice row stays and the
  // attachment after the failed one is still stored. A caller must not read false as "nothing was
  // queued".
  EXPECT_FALSE(notify->notificar({n}));
  EXPECT_EQ(1, fx->Count("KORVA.NOTIFICACAO"));
  EXPECT_EQ(std::vector<std::string>{"ok.pdf"}, Anexos("NOME_ARQUIVO"));

  // Without its sequence no notice can get an id. The two counts below therefore stay at the 1
  // left by the first half of this test.
  fx->Exec("DROP SEQUENCE KORVA.SQ_NOTIFICACAO");
  dialogs->Expect("Erro ao gerar Notificação. Erro: Sequence KORVA.SQ_NOTIFICACAO não existe!", TMsgDlgType::mtError);
  EXPECT_FALSE(notify->notificar({Aviso(5)}));
  EXPECT_EQ(1, fx->Count("KORVA.NOTIFICACAO"));
  EXPECT_EQ(1, fx->Count("KORVA.NOTIFICACAO_ANEXO"));  // its attachments were skipped
}

TEST_F(Notify, TagsReplaceIgnoringCaseInListOrder) {
  nf::TEntidade e;
  // The value of the first tag is itself the second tag. The text goes from "Alfa deve <nome> e
  // <Valor>" to "Alfa deve <VALOR> e <Valor>", and then both places become "10,00". With the tags
  // in the opposite order the first place would keep "<VALOR>".
  e.adicionarTag("<NOME>", "<VALOR>");
  e.adicionarTag("<valor>", "10,00");
  EXPECT_EQ("Alfa deve 10,00 e 10,00",
            nf::TF_Notify::SubstituiVariavelMensagem(e.ListaTags, "Alfa deve <nome> e <Valor>"));
}

TEST_F(Notify, FileSizesAsTheDialogShowsThem) {
  // The limit belongs to the smaller unit: 1024 is still shown in bytes and 1025 is the first size
  // in Kb. 1025 / 1024 is about 1.001, which is shown as "1" with no decimals.
  EXPECT_EQ("1024 bytes", nf::TF_Notify::getTamanhoArquivoFormatado(Arquivo("a", std::string(1024, 'x'))));
  EXPECT_EQ("1 Kb", nf::TF_Notify::getTamanhoArquivoFormatado(Arquivo("b", std::string(1025, 'x'))));
  // A missing file gives -1, which leaves 0 free for a file that exists and is empty.
  EXPECT_EQ(-1, nf::TF_Notify::TamanhoArquivoBytes((pasta / "nenhum").string()));
  struct Caso {
    int64_t bytes;
    const char* texto;
  };
  // The same boundary holds one step up: 1048576 is "1024 Kb" and one byte more is "1 Mb". 1536 /
  // 1024 = 1.5 appears with a decimal comma. The last case does not fit a signed 32-bit integer,
  // so the size has to stay 64 bits wide throughout.
  const Caso casos[] = {{1536, "1,5 Kb"}, {1048576, "1024 Kb"}, {1048577, "1 Mb"},
                        {3 * 1048576 / 2, "1,5 Mb"}, {1073741825, "1 Gb"}, {2147483648LL, "2 Gb"}};
  for (const Caso& c : casos) EXPECT_EQ(c.texto, nf::TF_Notify::FormataTamanhoArquivo(c.bytes)) << c.bytes;
}

TEST_F(Notify, AddressRules) {
  struct Caso {
    const char* email;
    bool valido;
  };
  // The second and third rows fix the minimum length: 8 characters pass and 7 do not. The refused
  // ones cover a doubled or absent "@", no dot, a dot at either end or next to the "@", letters
  // outside ASCII, a trailing ";", parentheses and empty text.
  const Caso casos[] = {{"fin@alfa.com.br", true}, {"a@b.c.de", true},      {"a@b.com", false},  // 7 characters
                        {"fin@@alfa.com", false},  {"finalfa.com.br", false}, {"fin@alfacombr", false},
                        {".fin@alfa.com", false},  {"fin@alfa.com.", false},  {"fin.@alfa.com", false},
                        {"fin@.alfa.com", false},  {"joão@alfa.com", false},  {"fin@alfa.com;", false},
                        {"fin(x)@alfa.com", false}, {"fin²@alfa.com", false}, {"", false}};
  for (const Caso& c : casos) EXPECT_EQ(c.valido, nf::TF_Notify::ValidaEmail(c.email)) << c.email;
}

// Adds the rows the dialog reads and two recipients, Alfa (5) and Beta (6). Tests open the form
// through gerenciarNotificacoes, queue the expected messages and scripts, and then call ShowModal,
// which runs them.
class NotifyDialogo : public Notify {
protected:
  void SetUp() override {
    Notify::SetUp();
    // Several rows exist to be filtered out: text 11 belongs to process 2, address 102 has type FA
    // and address 104 has no type. Employee 900 is tied to user KORVA, which makes the address of
    // type PE the second choice of sender.
    fx->ExecAll({
        "INSERT INTO KORVA.PROCESSO_NOTIFICACAO VALUES (1, 'Cobrança', 'cobranca@korva.com.br')",
        "INSERT INTO KORVA.AUTO_TEXTO VALUES (10, 1, 'Boleto <NOME>', 'Segue o boleto: <LISTA_ANEXO>')",
        "INSERT INTO KORVA.AUTO_TEXTO VALUES (11, 2, 'Pedido', 'Outro processo')",
        "INSERT INTO KORVA_RH.FUNCIONARIO (USERNAME, ID_ENTIDADE) VALUES ('KORVA', 900)",
        "INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (5, 105, 'Frigorífico Alfa')",
        "INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (6, 106, 'Casa de Carnes Beta')",
        "INSERT INTO KORVA_VEN.ENTIDADE_EMAIL VALUES (101, 5, 'FI', 'fin@alfa.com.br')",
        "INSERT INTO KORVA_VEN.ENTIDADE_EMAIL VALUES (102, 5, 'FA', 'fat@alfa.com.br')",
        "INSERT INTO KORVA_VEN.ENTIDADE_EMAIL VALUES (103, 5, 'FI', 'cobra@alfa.com.br')",
        "INSERT INTO KORVA_VEN.ENTIDADE_EMAIL VALUES (104, 6, NULL, 'beta@beta.com.br')",
        "INSERT INTO KORVA_VEN.ENTIDADE_EMAIL VALUES (105, 900, 'PE', 'operador@korva.com.br')",
    });
    // The order matters: Alfa becomes grid row 0 and Beta row 1, and the scripts address them by
    // these indexes.
    for (int id : {5, 6}) {
      auto e = std::make_shared<nf::TEntidade>();
      e->idEntidade = id;
      e->adicionarTag("<NOME>", id == 5 ? "Alfa" : "Beta");
      e->adicionarTag(nf::kTagListaAnexo, "");
      entidades.push_back(e);
    }
  }
  std::vector<std::shared_ptr<nf::TEntidade>> entidades;
};

TEST_F(NotifyDialogo, AUserPicksRecipientsSubjectAndAttachmentAndQueuesOneNoticeEach) {
  notify->gerenciarNotificacoes("KORVA_FIN.TITULO_RECEBER", entidades, true, 1, 1);
  EXPECT_EQ("Notificação", notify->Caption());
  // With attachments switched on the message box is 248 high; with them off, in the next test, it
  // is 378.
  EXPECT_EQ(248, notify->meMensagens->Height);
  EXPECT_EQ((std::vector<std::string>{"cobranca@korva.com.br", "operador@korva.com.br"}),
            std::vector<std::string>(notify->cmbRemetente->Items.begin(), notify->cmbRemetente->Items.end()));
  EXPECT_EQ("cobranca@korva.com.br", notify->cmbRemetente->Text());
  testkit::GridReader grade(*notify->grdDestinatarioTV);
  EXPECT_EQ((std::vector<std::string>{"", "Código", "Razão Social", "e-mail"}), grade.Captions());
  // Alfa's two FI addresses are joined with ";" into one cell and the FA address is left out. Beta
  // has no FI address, so its cell starts empty.
  EXPECT_EQ((std::vector<std::string>{"fin@alfa.com.br;cobra@alfa.com.br", ""}), grade.Column("e-mail"));
  EXPECT_EQ((std::vector<std::string>{"Frigorífico Alfa", "Casa de Carnes Beta"}), grade.Column("Razão Social"));

  std::string boleto = Arquivo("boleto.pdf", "PDF");
  // Two file choices are queued because both clicks on btnAnexarArquivo open the file dialog. The
  // second choice is the same file, which brings up the warning and leaves the list at one item.
  dialogs->ExpectFile(boleto);
  dialogs->ExpectFile(boleto);
  dialogs->Expect("ATENÇÃO: O Arquivo \" boleto.pdf\" já foi anexado. Por favor verifique.", TMsgDlgType::mtWarning);
  // The Beta row has no "FI" address: the typed one ends in ";" at first.
  dialogs->Expect("Deseja Enviar as Notificações?", TMsgDlgType::mtConfirmation, mrYes);
  dialogs->Expect("Email Inválido para a Entidade: 6 - Casa de Carnes Beta!", TMsgDlgType::mtWarning);
  dialogs->Expect("Deseja Enviar as Notificações?", TMsgDlgType::mtConfirmation, mrYes);
  dialogs->Expect("Notificações Geradas com Sucesso!", TMsgDlgType::mtInformation);
  host->Expect("F_Notify", [&](TForm& f) {
    auto& n = static_cast<nf::TF_Notify&>(f);
    EXPECT_TRUE(UiDriver::Click(f, "btnLocalizarAssunto"));
    EXPECT_EQ("Boleto <NOME>", n.edtAssunto->Text());
    EXPECT_TRUE(UiDriver::Click(f, "btnAnexarArquivo"));
    EXPECT_TRUE(UiDriver::Click(f, "btnAnexarArquivo"));
    EXPECT_EQ(1u, n.lvAnexos->Items.size());
    EXPECT_EQ("3 bytes", n.lvAnexos->Items.at(0).SubItems.at(0));
    // Row 1 is Beta. The trailing ";" makes the address invalid, so the first send stops at the
    // warning; Alfa's valid row is not queued either.
    n.grdDestinatarioTV->Data()->SetValue(1, "EMAIL", "Beta@Beta.com.br;");
    EXPECT_TRUE(UiDriver::Click(f, "btnEnviar"));
    EXPECT_EQ(mrNone, f.ModalResult());  // still open, nothing queued
    EXPECT_EQ(0, fx->Count("KORVA.NOTIFICACAO"));
    n.grdDestinatarioTV->Data()->SetValue(1, "EMAIL", "Beta@Beta.com.br");
    EXPECT_TRUE(UiDriver::Click(f, "btnEnviar"));
    return mrNone;
  });
  // This script runs inside the one for F_Notify, when btnLocalizarAssunto opens the search. The
  // subject "Pedido" must not be listed, as it belongs to another process.
  host->Expect("F_PesquisaGlobal2", [](TForm& f) {
    EXPECT_EQ(std::vector<std::string>{"Boleto <NOME>"},
              testkit::GridReader(UiDriver::Find<TDBGrid>(f, "DBGrid1")).Column("Assunto"));
    EXPECT_TRUE(UiDriver::Click(f, "B_OK"));
    return mrNone;
  });
  notify->ShowModal();

  EXPECT_EQ(2, fx->Count("KORVA.NOTIFICACAO"));
  EXPECT_EQ("Boleto Alfa", core::VarToStr(Coluna("ASSUNTO", 1)));
  // The tag was kept in the dialog and filled in when sending. The message ends with a line break
  // that the stored template does not have.
  EXPECT_EQ("Segue o boleto: boleto.pdf\r\n", core::VarToStr(Coluna("MENSAGEM", 1)));
  // Both addresses go into one row: there is one notice for an entity, not one for an address.
  EXPECT_EQ("fin@alfa.com.br;cobra@alfa.com.br", core::VarToStr(Coluna("DESTINATARIO", 1)));
  EXPECT_EQ("Boleto Beta", core::VarToStr(Coluna("ASSUNTO", 2)));
  EXPECT_EQ("6", core::VarToStr(Coluna("CHAVE", 2)));
  EXPECT_EQ((std::vector<std::string>{"boleto.pdf", "boleto.pdf"}), Anexos("NOME_ARQUIVO"));
  // The typed address is stored for the entity, in small letters, once.
  EXPECT_EQ("beta@beta.com.br",
            core::VarToStr(fx->Scalar("SELECT EMAIL FROM KORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 6 AND TIPO_MAIL = 'FI'")));
  // Five addresses were seeded and Beta's was added. Its seeded address has no type, so it does
  // not count as the FI one, and a new row is written.
  EXPECT_EQ(6, fx->Count("KORVA_VEN.ENTIDADE_EMAIL"));
}

TEST_F(NotifyDialogo, SelectionButtonsAndTheRecipientSearch) {
  notify->gerenciarNotificacoes("T", entidades, false, 1, 1);
  EXPECT_EQ(378, notify->meMensagens->Height);
  EXPECT_FALSE(notify->pnlAnexos->Visible());
  // The confirmation comes before the check for selected recipients, so both messages are expected
  // even though nothing is sent.
  dialogs->Expect("Deseja Enviar as Notificações?", TMsgDlgType::mtConfirmation, mrYes);
  dialogs->Expect("ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique.",
                  TMsgDlgType::mtWarning);
  host->Expect("F_Notify", [&](TForm& f) {
    auto& n = static_cast<nf::TF_Notify&>(f);
    // Reads the marks as the grid draws them. The test compares these readings with one another,
    // so it does not depend on how a mark looks.
    auto marcas = [&] { return testkit::GridReader(*n.grdDestinatarioTV).Column(""); };
    EXPECT_TRUE(UiDriver::Click(f, "b_DesmarcarTodos"));
    std::vector<std::string> nenhum = marcas();
    EXPECT_TRUE(UiDriver::Click(f, "btnEnviar"));
    EXPECT_EQ(mrNone, f.ModalResult());
    EXPECT_TRUE(UiDriver::Click(f, "b_InverterSelecao"));
    std::vector<std::string> todos = marcas();
    EXPECT_NE(nenhum, todos);
    EXPECT_EQ(todos[0], todos[1]);
    EXPECT_TRUE(UiDriver::Click(f, "b_DesmarcarTodos"));
    EXPECT_EQ(nenhum, marcas());
    EXPECT_TRUE(UiDriver::Click(f, "b_SelecionarTodos"));
    EXPECT_EQ(todos, marcas());
    EXPECT_TRUE(UiDriver::Click(f, "btnEmailDestinatario"));  // on the first row
    // The picked address is added after a ";" to what the cell holds. The search returns the
    // second FI address, which is therefore in the cell twice.
    EXPECT_EQ("fin@alfa.com.br;cobra@alfa.com.br;cobra@alfa.com.br",
              testkit::GridReader(*n.grdDestinatarioTV).Cell(0, "e-mail"));
    return mrCancel;
  });
  host->Expect("F_PesquisaGlobal2", [](TForm& f) {
    auto& g = UiDriver::Find<TDBGrid>(f, "DBGrid1");
    // The search offers the FI addresses of the entity in the current row, here Alfa, so the FA
    // address is missing.
    EXPECT_EQ((std::vector<std::string>{"fin@alfa.com.br", "cobra@alfa.com.br"}),
              testkit::GridReader(g).Column("Email"));
    EXPECT_EQ("Financeiro", testkit::GridReader(g).Cell(0, "Tipo"));
    UiDriver::Focus(g);
    UiDriver::Key(f, VK_DOWN);
    UiDriver::Enter(f);
    return mrNone;
  });
  notify->ShowModal();
  EXPECT_EQ(0, fx->Count("KORVA.NOTIFICACAO"));
}

TEST_F(NotifyDialogo, AFailedAttachmentIsShownAndNotReportedAsSuccess) {
  notify->gerenciarNotificacoes("T", {entidades[0]}, true, 1, 1);
  auto a = std::make_shared<nf::TAnexo>();
  a->nomeArquivo = "sumiu.pdf";
  a->caminhoArquivo = (pasta / "sumiu.pdf").string();
  // The attachment is added before the form is shown, and its file does not exist. Adding it
  // raises no message; the error comes up when the notice is sent.
  notify->adicionarAnexo(a);
  dialogs->Expect("Deseja Enviar as Notificações?", TMsgDlgType::mtConfirmation, mrYes);
  dialogs->Expect("Erro ao gerar Anexo Notificação. Erro: Não foi possível ler o arquivo " + a->caminhoArquivo,
                  TMsgDlgType::mtError);
  host->Expect("F_Notify", [](TForm& f) {
    auto& n = static_cast<nf::TF_Notify&>(f);
    // Subject and text are typed in because this test picks no stored text.
    n.edtAssunto->SetText("Aviso");
    n.meMensagens->SetText("Texto");
    EXPECT_TRUE(UiDriver::Click(f, "btnEnviar"));
    EXPECT_EQ(mrCancel, f.ModalResult());  // closed: the notice is queued, no second send
    return mrNone;
  });
  notify->ShowModal();
  EXPECT_EQ(1, fx->Count("KORVA.NOTIFICACAO"));
  EXPECT_EQ(0, fx->Count("KORVA.NOTIFICACAO_ANEXO"));
}

// Starts nothing; keeps what it was asked to start.
class Lancador : public office::ICommandRunner {
public:
  // Returning true reports a successful start, so the caller goes on as if the program had opened.
  bool Start(const std::vector<std::string>& argv) override {
    iniciados.push_back(argv);
    return true;
  }
  // Nothing is recorded here, so opening a file through Run instead of Start would leave iniciados
  // empty and the test would notice.
  int Run(const std::vector<std::string>&) override { return 0; }
  std::vector<std::vector<std::string>> iniciados;
};

TEST_F(NotifyDialogo, AttachmentsAreListedOpenedAndRemoved) {
  auto lancador = std::make_shared<Lancador>();
  // The runner is set outside the form, so it outlasts the dialog. It is put back right after
  // ShowModal and before the ASSERT, which would leave the test early on failure.
  office::SetCommandRunner(lancador);
  notify->gerenciarNotificacoes("T", entidades, true, 1, 1);
  auto a = std::make_shared<nf::TAnexo>();
  a->nomeArquivo = "a.pdf";
  a->caminhoArquivo = Arquivo("a.pdf", "A");
  a->tamanhoArquivo = "1 bytes";
  a->idEntidade = 6;  // the dialog's attachments go to every recipient
  EXPECT_TRUE(notify->adicionarAnexo(a));
  EXPECT_EQ(0, a->idEntidade.AsInteger());
  std::string b = Arquivo("b.txt", std::string(2048, 'b'));
  dialogs->ExpectFile(b);
  host->Expect("F_Notify", [&](TForm& f) -> int {
    auto& n = static_cast<nf::TF_Notify&>(f);
    EXPECT_EQ(1u, n.lvAnexos->Items.size());  // listed on show
    EXPECT_TRUE(UiDriver::Click(f, "btnAnexarArquivo"));
    // The lines below index the second item, so the script closes the dialog here if the file was
    // not added.
    if (n.lvAnexos->Items.size() != 2u) return mrCancel;
    EXPECT_EQ("b.txt", n.lvAnexos->Items[1].Caption);
    EXPECT_EQ("2 Kb", n.lvAnexos->Items[1].SubItems.at(0));
    n.lvAnexos->ItemIndex = 1;
    Application()->Dispatch(n.lvAnexos, [&] { n.lvAnexos->OnDblClick(n.lvAnexos); });
    // Removing the first entry has to shorten both the visible list and listaAnexos; b.txt moves
    // to index 0 in the latter.
    n.lvAnexos->ItemIndex = 0;
    EXPECT_TRUE(UiDriver::Click(f, "btnRemoverAnexo"));
    EXPECT_EQ(1u, n.lvAnexos->Items.size());
    EXPECT_EQ("b.txt", n.listaAnexos.Strings(0));
    return mrCancel;
  });
  notify->ShowModal();
  office::SetCommandRunner(nullptr);
  ASSERT_EQ(1u, lancador->iniciados.size());
  // The one start recorded is for the double-clicked file. The path is an argument of its own, so
  // spaces in it need no quoting.
  EXPECT_EQ((std::vector<std::string>{"xdg-open", b}), lancador->iniciados[0]);
}

}  // namespace
