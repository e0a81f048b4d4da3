// The NF-e events query against the local document manager: the search and
// its stored events, the connection settings of the xml_* columns, the
// manager's failures, the event lines, the XML download and the selection.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "edoc/ConsultarEventosNFe.h"
#include "edoc/tests/GerenciadorFixture.h"
#include "host/SchemaLoader.h"
#include "platform/office/Shell.h"
#include "testkit/GridReader.h"
#include "testkit/ProgramasGravados.h"
#include "testkit/Raised.h"

namespace edoctest {
namespace {

using nf::edoc::TF_Consultar_Eventos_NFe;
using testkit::UiDriver;
using Textos = std::vector<std::string>;

// This key ties the two sides together: SetUp writes it to invoice 10, the tests file the
// manager's events under it, and the query filters by it.
const std::string kChave = "35260312345678000199550010000010101000010104";

using Gravador = testkit::ProgramasGravados;

class ConsultarEventosTest : public GerenciadorTest {
protected:
  // The steps below work on fx and manager, so the base set-up has to run before them. The invoice
  // gets its key here because the window is opened by invoice id, not by key.
  void SetUp() override {
    GerenciadorTest::SetUp();
    host::LoadSchemas(fx->Session(), {"KORVA_NFE_EVENTOS"});
    fx->Exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
    SeedXml({});
    SeedNota(10, "C", {{"CHAVE_ACESSO", kChave}});
    office::SetCommandRunner(gravador);
    // The process id keeps test processes running at the same time out of each other's folder.
    // Tests within one process share the path, so it is emptied before use.
    pasta = std::filesystem::temp_directory_path() / ("nf-eventos-" + std::to_string(::getpid()));
    std::filesystem::remove_all(pasta);
    std::filesystem::create_directories(pasta);
  }
  // The command runner is global: left in place, it would send a later test's program starts to
  // this test's recorder.
  void TearDown() override {
    office::SetCommandRunner(nullptr);
    std::filesystem::remove_all(pasta);
    GerenciadorTest::TearDown();
  }

  // The company's events manager settings (the xml_* columns) pointing at
  // the local manager; `nulos` names columns left empty.
  void SeedXml(const Textos& nulos, const std::string& host = "") {
    // The UPDATE has no WHERE, so it changes every row of PARAMETROS and needs one to exist
    // already.
    std::string sql = "UPDATE KORVA_NFE.PARAMETROS SET XML_HOST = :H, XML_PORTA = :P, XML_GRUPO = 'GRUPO1', "
                      "XML_USUARIO = 'admin', XML_SENHA = 's3nh@'";
    // The names go into the SQL as plain text, so they must be real column names. A column set
    // above is assigned a second time here, and the missing-settings test relies on this later
    // NULL being kept.
    for (const auto& n : nulos) sql += ", " + n + " = NULL";
    db::Bind h, p;
    h.name = "H";
    h.value = host.empty() ? manager->Host() : host;
    p.name = "P";
    p.value = std::to_string(manager->Port());
    fx->Exec(sql, {h, p});
  }

  // Opens the window for invoice 10 as the browser does and runs `acao` on
  // it while it shows.
  void Abre(std::function<void(TF_Consultar_Eventos_NFe&)> acao) {
    // The handler is registered before the window opens, because `acao` has to run while
    // ConsultaEventosNFe is showing it; mrCancel then closes it. Messages still pending are run
    // before returning, and the search test expects the global form pointer to be null by then.
    host->Expect("F_Consultar_Eventos_NFe", [acao](ui::TForm& f) {
      acao(static_cast<TF_Consultar_Eventos_NFe&>(f));
      return ui::mrCancel;
    });
    ui::Application()->CreateForm(nf::edoc::F_Consultar_Eventos_NFe);
    nf::edoc::F_Consultar_Eventos_NFe->ConsultaEventosNFe(10);
    ui::Application()->ProcessMessages();
  }

  // Each row becomes one text, so a whole record is compared at once. A null column leaves two
  // bars side by side, which looks the same as an empty value. Sorting is by that text, not by
  // number: id 10 would come before id 2, which does not matter for the two rows compared here.
  Textos Eventos() {
    Textos out;
    auto r = fx->Session().Execute(
        "SELECT ID_NOTA_FISCAL_EVENTOS || '|' || ID_NOTA_FISCAL || '|' || HANDLE_EDOC || '|' || "
        "TO_CHAR(DATA_HORA, 'DD/MM/YYYY HH24:MI:SS') || '|' || TIPO || '|' || PROTOCOLO || '|' || SITUACAO || '|' || "
        "MOTIVO || '|' || XML FROM KORVA_NFE.NOTA_FISCAL_EVENTOS ORDER BY 1");
    for (const auto& l : r.rows) out.push_back(l[0].AsString());
    return out;
  }

  // Binary mode keeps the bytes as written, line ends included. A file that cannot be opened reads
  // as an empty string, so compare with non-empty content.
  std::string Le(const std::filesystem::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // Shared with the office layer, so the test can still read the recorded starts after handing the
  // recorder over.
  std::shared_ptr<Gravador> gravador = std::make_shared<Gravador>();
  std::filesystem::path pasta;
};

TEST_F(ConsultarEventosTest, SearchStoresEachEventOnceAndListsTheStoredOnes) {
  // The XML holds the delimiter itself: `a|b` must arrive whole, so the last field takes the rest
  // of the line. The time is dropped on the way, and 10:15 is stored as 00:00:00.
  manager->AddEvent(kChave, {"2026-03-02T10:15:00-03:00", "Cancelamento", "135260000000111", "Registrado",
                             "Evento registrado e vinculado a NF-e", "<procEventoNFe><x>a|b</x></procEventoNFe>", "901"});
  // Empty date, situation and XML must be stored as empty columns and not stop the search.
  manager->AddEvent(kChave, {"", "Carta de Correção", "135260000000112", "", "Evento registrado", "", "902"});
  // Filed under another key, so the query's filter has to keep it out of both the grid and the
  // table.
  manager->AddEvent("35260399999999000199550010000099991000099990", {"2026-03-01", "Outra", "1", "", "", "", "903"});
  Abre([&](TF_Consultar_Eventos_NFe& f) {
    EXPECT_EQ(f.Caption(), "Consultar Eventos NF-e");
    EXPECT_EQ(f.DBTextChaveAcesso->Caption(), kChave);
    EXPECT_EQ(f.DBTextSituacao->Caption(), "Cancelada");
    EXPECT_EQ(f.DBTextValor->Caption(), "1.500,50");
    EXPECT_TRUE(f.Q_Eventos.IsEmpty());
    ASSERT_TRUE(UiDriver::Click(*f.B_Imprime));
    ASSERT_TRUE(UiDriver::Click(*f.B_Imprime));  // searching again stores nothing new
    testkit::GridReader g(*f.cxGridEventosDBTableView);
    EXPECT_EQ(g.Captions(), (Textos{"", "Data Hora", "Evento", "Protocolo", "Situação", "Retorno SEFAZ"}));
    EXPECT_EQ(g.Column("Evento"), (Textos{"Cancelamento", "Carta de Correção"}));
    EXPECT_EQ(g.Column("Data Hora"), (Textos{"02/03/2026", ""}));
    EXPECT_EQ(f.Q_Eventos.FieldByName("CHECK").AsInteger(), 0);
    EXPECT_EQ(f.ServerURL, manager->BaseUrl());
    EXPECT_EQ(f.e_delimitador, "|");
  });
  EXPECT_EQ(Eventos(), (Textos{"1|10|901|02/03/2026 00:00:00|Cancelamento|135260000000111|Registrado|Evento registrado "
                               "e vinculado a NF-e|<procEventoNFe><x>a|b</x></procEventoNFe>",
                               "2|10|902||Carta de Correção|135260000000112||Evento registrado|"}));
  // The joined text above cannot tell null from empty, so the missing XML is checked on its own.
  EXPECT_TRUE(fx->Scalar("SELECT XML FROM KORVA_NFE.NOTA_FISCAL_EVENTOS WHERE HANDLE_EDOC = 902").IsNull());
  // Both clicks reach the manager. Repeats are recognised by what is already stored, not by
  // skipping the request.
  auto consultas = manager->Requests("nfe/consulta");
  ASSERT_EQ(consultas.size(), 2u);
  // The order of these seven names is the order in which LerEventoNFe reads the fields of a line,
  // so the two must change together.
  EXPECT_EQ(consultas[0].Field("Campos"), "handle,datahoraevento,tipo,protocolo,situacao,motivo,xmldestinatario");
  EXPECT_EQ(consultas[0].Field("Visao"), "TspdVWEventos");
  EXPECT_EQ(consultas[0].Field("Filtro"), "chavenota=" + kChave);
  // Group, user and password come from SeedXml; the password's "@" goes out unescaped.
  EXPECT_EQ(consultas[0].Header("Cookie"), "ManagerAPIWeb=cnpj=12345678000199&grupo=GRUPO1&usuario=admin&senha=s3nh@;");
  EXPECT_EQ(nf::edoc::F_Consultar_Eventos_NFe, nullptr);
}

// A host written with its scheme is used as it is; a bare one gets
// "http://" in front; both get ":" and the port behind.
TEST_F(ConsultarEventosTest, HostWithItsSchemeIsUsedUnchanged) {
  struct Caso {
    std::string host, url;
  } casos[] = {{"127.0.0.1", "http://127.0.0.1:"}, {"HTTP://127.0.0.1", "http://127.0.0.1:"},
               {"http://127.0.0.1", "http://127.0.0.1:"}};
  manager->AddEvent(kChave, {"2026-03-02", "Cancelamento", "1", "", "", "", "901"});
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.host);
    SeedXml({}, c.host);
    Abre([&](TF_Consultar_Eventos_NFe& f) {
      ASSERT_TRUE(UiDriver::Click(*f.B_Imprime));
      EXPECT_EQ(f.ServerURL, c.url + std::to_string(manager->Port()));
    });
  }
  // One request per case: each spelling of the host really led to the manager, beyond giving the
  // right text.
  EXPECT_EQ(manager->Requests("nfe/consulta").size(), 3u);
}

// The first two cases empty two columns each but expect one warning, for the setting checked
// earlier: host before port, port before password.
TEST_F(ConsultarEventosTest, MissingSettingsWarnInTheirOrderAndAskNothing) {
  struct Caso {
    Textos nulos;
    std::string aviso;
  } casos[] = {
      {{"XML_HOST", "XML_PORTA"}, "Atenção! Host não configurado!"},
      {{"XML_PORTA", "XML_SENHA"}, "Atenção! Porta não configurada!"},
      {{"XML_GRUPO"}, "Atenção! Grupo não configurado!"},
      {{"XML_USUARIO"}, "Atenção! Usuario não configurado!"},
      {{"XML_SENHA"}, "Atenção! Senha não configurada!"},
      {{"EDOC_DELIMITADOR"}, "Atenção! Delimitador não configurado!"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.aviso);
    SeedParametros({});
    // This comes after SeedParametros so that the case's empty columns are the ones in force when
    // the window opens.
    SeedXml(c.nulos);
    dialogs->Expect(c.aviso, ui::TMsgDlgType::mtWarning);
    Abre([](TF_Consultar_Eventos_NFe& f) { EXPECT_TRUE(UiDriver::Click(*f.B_Imprime)); });
  }
  // Counted over all the cases and every kind of request: a warning ends the click before anything
  // is sent.
  EXPECT_TRUE(manager->Requests().empty());
}

// The manager's failures end the search with their message; nothing is
// stored.
TEST_F(ConsultarEventosTest, ManagerFailuresEndTheSearchWithTheirMessage) {
  // The three clicks below use these up in order: the first loses its connection, the second gets
  // the exception text, and the third finds no prepared reply and no events. The exception arrives
  // with status 200, so it has to be recognised by its text.
  manager->DropNext("consulta");
  manager->ReplyNext("EXCEPTION|EspdManConsultaException|Filtro inválido", 200, "consulta");
  dialogs->Expect("Erro ao executar consulta:Connection closed by peer: 127.0.0.1:" + std::to_string(manager->Port()),
                  ui::TMsgDlgType::mtError);
  dialogs->Expect("Ocorreu um erro ao executar consulta: \"EXCEPTION|EspdManConsultaException|Filtro inválido\"",
                  ui::TMsgDlgType::mtWarning);
  dialogs->Expect("Nenhum registro encontrado.", ui::TMsgDlgType::mtInformation);
  Abre([](TF_Consultar_Eventos_NFe& f) {
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(UiDriver::Click(*f.B_Imprime));
  });
  EXPECT_TRUE(Eventos().empty());
}

// A line that is no event ends the search with its message; the events
// stored before it stay. Empty lines are no events.
TEST_F(ConsultarEventosTest, ABadEventLineEndsTheSearchKeepingTheEventsBeforeIt) {
  // An empty `erro` means that no message is expected; `tipos` lists what must be stored
  // afterwards. In the second case "skipped" raises nothing, while the 904 line, with three fields
  // of seven, ends the search after 903 was stored. In the third the handle fails to convert, so
  // nothing is stored.
  struct Caso {
    std::string resposta, erro;
    Textos tipos;
  } casos[] = {
      {"901|2026-03-02|Cancelamento|1|||\r\n\r\n\r\n\r\n902|2026-03-03|CCe|2|||", "", {"Cancelamento", "CCe"}},
      {"903|2026-03-02|Cancelamento|1|||\r\nskipped\r\n904|2026-03-02|CCe",
       "O evento retornado pelo eDoc não tem os sete campos esperados: 904|2026-03-02|CCe", {"Cancelamento"}},
      {"90x|2026-03-02|Cancelamento|1|||", "'90x' is not a valid integer value", {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.resposta);
    // Events of the case before would otherwise show up in this case's `tipos`.
    fx->Exec("DELETE FROM KORVA_NFE.NOTA_FISCAL_EVENTOS");
    manager->ReplyNext(c.resposta, 200, "consulta");
    if (!c.erro.empty()) dialogs->Expect(c.erro, ui::TMsgDlgType::mtError);
    Abre([](TF_Consultar_Eventos_NFe& f) { EXPECT_TRUE(UiDriver::Click(*f.B_Imprime)); });
    Textos tipos;
    auto r = fx->Session().Execute("SELECT TIPO FROM KORVA_NFE.NOTA_FISCAL_EVENTOS ORDER BY ID_NOTA_FISCAL_EVENTOS");
    for (const auto& l : r.rows) tipos.push_back(l[0].AsString());
    EXPECT_EQ(tipos, c.tipos);
  }
}

TEST_F(ConsultarEventosTest, DownloadSavesTheTickedEventsXmlAndOffersTheFolder) {
  manager->AddEvent(kChave, {"2026-03-02", "Cancelamento", "1", "", "", "<a/>", "901"});
  // The slashes in the type must not act as path separators, or the file would land outside the
  // chosen folder or fail to be written.
  manager->AddEvent(kChave, {"2026-03-02", "Carta/../Correção", "2", "", "", "<b/>", "902"});
  manager->AddEvent(kChave, {"2026-03-02", "Sem XML", "3", "", "", "", "903"});
  Abre([&](TF_Consultar_Eventos_NFe& f) {
    ASSERT_TRUE(UiDriver::Click(*f.B_Imprime));
    // Nothing ticked: nothing saved, nothing asked.
    dialogs->ExpectFolder(pasta.string());
    // The folder is asked for even so; what must not follow is the question about opening it.
    EXPECT_TRUE(UiDriver::Click(*f.B_Exportar));
    // Every event ticked but the first; the current row stays.
    f.Q_Eventos.Last();
    EXPECT_TRUE(UiDriver::Click(*f.b_SelecionarTodos));
    f.Q_Eventos.First();
    f.Q_Eventos.Edit();
    f.Q_Eventos.FieldByName("CHECK").SetAsInteger(0);
    f.Q_Eventos.Post();
    // The ticks go from 0,1,1 to 1,0,0 and back to 0,1,1, so the second inversion restores the
    // choice.
    EXPECT_TRUE(UiDriver::Click(*f.b_InverterSelecao));
    EXPECT_TRUE(UiDriver::Click(*f.b_InverterSelecao));
    EXPECT_EQ(f.Q_Eventos.RecNo(), 1);
    // Events 902 and 903 are ticked now, but 903 has no XML, so a single file is expected.
    dialogs->ExpectFolder(pasta.string());
    dialogs->Expect("Arquivos salvos na pasta selecionada. Deseja abrir a pasta?", ui::TMsgDlgType::mtConfirmation,
                    ui::mrYes);
    EXPECT_TRUE(UiDriver::Click(*f.B_Exportar));
    // A cancelled folder dialog saves nothing.
    dialogs->ExpectFolder("");
    EXPECT_TRUE(UiDriver::Click(*f.B_Exportar));
    EXPECT_TRUE(UiDriver::Click(*f.b_DesmarcarTodos));
    for (f.Q_Eventos.First(); !f.Q_Eventos.Eof(); f.Q_Eventos.Next())
      EXPECT_EQ(f.Q_Eventos.FieldByName("CHECK").AsInteger(), 0);
  });
  Textos arquivos;
  for (const auto& e : std::filesystem::directory_iterator(pasta)) arquivos.push_back(e.path().filename().string());
  // The name joins key, type and a number that is not the handle, which is 902 for this event.
  EXPECT_EQ(arquivos, Textos{kChave + "_Carta_.._Correção_2.xml"});
  // A failed check above does not stop the test, so at(0) is used: it throws on an empty list,
  // where [0] would be undefined.
  EXPECT_EQ(Le(pasta / arquivos.at(0)), "<b/>");
  // Only the export answered with mrYes opens the folder; the recorder takes the start, so no real
  // program runs.
  ASSERT_EQ(gravador->inicios.size(), 1u);
  EXPECT_EQ(gravador->inicios[0], (Textos{"xdg-open", pasta.string()}));
}

TEST_F(ConsultarEventosTest, EventLinesAndDatesAsTheManagerWritesThem) {
  // The date is taken as written, without a time zone shift: in UTC this moment would already be
  // 10 March.
  EXPECT_EQ(nf::edoc::DataEventoNFe("2026-03-09T23:59:00-03:00").AsDateTime(), core::EncodeDate(2026, 3, 9));
  EXPECT_TRUE(nf::edoc::DataEventoNFe("").IsNull());
  // The message quotes an empty text and not "ontem", because what fails to convert is a piece cut
  // from the value.
  EXPECT_EQ(testkit::Raised([] { nf::edoc::DataEventoNFe("ontem"); }), "'' is not a valid integer value");
  // Six delimiters are used up by the first six fields, and later ones belong to the XML. The
  // delimiter is a parameter, here ";" and not "|".
  nf::edoc::TEventoNFe e = nf::edoc::LerEventoNFe("7;d;t;p;s;m;<x>1;2</x>", ";");
  EXPECT_EQ(e.handle, 7);
  EXPECT_EQ(e.xml, "<x>1;2</x>");
  // Each of the eight characters that file names cannot hold on Windows becomes one underscore.
  EXPECT_EQ(nf::edoc::NomeArquivoEventoNFe("3526", "a\\b:c*d?e\"f<g>h|i", 12), "3526_a_b_c_d_e_f_g_h_i_12.xml");
}

}  // namespace
}  // namespace edoctest
