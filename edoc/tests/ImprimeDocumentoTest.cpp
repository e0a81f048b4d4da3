// Document templates: the dialog's parameter panel and searches, the
// word-processor copies filled from the template's queries and read back,
// the suite's conversion and print by argument vector with the wait for the
// engine's own job, report templates, the refusals (another user's template,
// stored SQL that is not one SELECT) and the manager's commitment term.
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "edoc/ImprimeDocumento.h"
#include "edoc/tests/ConversoesGravadas.h"
#include "edoc/tests/NFeFixture.h"
#include "forms/PesquisaGlobal5.h"
#include "host/SchemaLoader.h"
#include "platform/office/Files.h"
#include "platform/office/Shell.h"
#include "platform/office/Templates.h"
#include "platform/report/tests/PdfProbe.h"
#include "platform/ui/Owned.h"
#include "runtime/Globals.h"
#include "runtime/Library.h"

namespace edoctest {
namespace {

using nf::edoc::TF_eDoc;
using nf::edoc::TF_ImprimeDocumento;
using testkit::UiDriver;
using Textos = std::vector<std::string>;


// A queue whose jobs leave after `restantes` counts; each wait moves the
// test's clock on.
class Fila : public nf::edoc::IFilaImpressao {
public:
  explicit Fila(std::shared_ptr<core::FixedClock> relogio) : relogio(std::move(relogio)) {}
  // Logs the question, then answers from the script: with `restantes` at 2, three successive calls
  // return 2, 1 and 0, and later calls stay at 0 because the counter stops there.
  int TrabalhosPendentes(const std::string& impressora, const std::string& titulo) override {
    perguntas.push_back(impressora + "|" + titulo);
    // Tested before the countdown, so `restantes` is neither read nor changed while the queue is
    // set to stay busy.
    if (nuncaEsvazia) return 1;
    return restantes > 0 ? restantes-- : 0;
  }
  // Records the pause and moves the clock instead of sleeping. The clock counts in days, so the
  // milliseconds are divided by the 86,400,000 in a day; a 500 ms wait costs the test no real
  // time, yet a limit measured on this clock can still be reached.
  void Esperar(int ms) override {
    esperas.push_back(ms);
    relogio->Advance(ms / 86400000.0);
  }
  // The same object as the fixture's `clock`, not a copy: SetUp passes that pointer in, so an
  // Esperar here is also seen by core::Now().
  std::shared_ptr<core::FixedClock> relogio;
  int restantes = 0;
  bool nuncaEsvazia = false;
  Textos perguntas;
  std::vector<int> esperas;
};

// Builds a small .docx with two parts, writes it to a scratch folder and returns its bytes, read
// while the folder object is still in scope. `corpo` goes into the XML as it stands, so callers
// must escape a marker's brackets themselves, as in "&lt;&lt;CLIENTE&gt;&gt;".
std::string Docx(const std::string& corpo) {
  probe::Scratch s;
  const std::string p = s.Dir() + "/m.docx";
  office::WriteZip(p, {{"[Content_Types].xml", "<Types/>"},
                       {"word/document.xml", "<w:document><w:body>" + corpo + "</w:body></w:document>"}});
  return office::ReadFile(p);
}

// A report with one detail band that prints CLIENTE from the pipeline DADOS. A template using it
// therefore needs a query named DADOS that returns a CLIENTE column.
const char* const kLayout = R"({"format": "nf-report-layout", "version": 1, "report": {
  "name": "Termo", "pipeline": "DADOS", "bands": [
    {"name": "Detalhe", "type": "detail", "height": 20, "elements": [
      {"kind": "dbText", "name": "Cliente", "field": "CLIENTE", "width": 400, "height": 16}]}]}}
)";

// Replaces the process-wide hooks (temporary folder, command runner, print queue, suite program,
// search dialog) for the length of one test. Whatever SetUp installs globally must be undone in
// TearDown, or it would leak into the next test in the same process.
class ImprimeDocumentoTest : public NFeTest {
protected:
  void SetUp() override {
    NFeTest::SetUp();
    host::LoadSchemas(fx->Session(), {"KORVA_MODELO_DOCUMENTO"});
    // The module's search dialog, as its start block makes it.
    pesquisa = ui::Create<nf::TF_PesquisaGlobal5>(ui::Application());
    // The global and the member point to the same form. The member is what TearDown frees, after
    // the global has been cleared.
    nf::F_PesquisaGlobal5 = pesquisa;
    office::SetTempBase(scratch.Dir());
    comandos = std::make_shared<ConversoesGravadas>();
    // From here on the external programs are commands recorded in `comandos->chamadas`, which is
    // how the tests check argument vectors without a printer or a desktop.
    office::SetCommandRunner(comandos);
    fila = std::make_shared<Fila>(clock);
    // Shares the fixture's clock with the queue, so waiting for a print job and reading the time
    // agree.
    nf::edoc::SetFilaImpressao(fila);
    // A fixed path makes the result independent of what is installed on the machine; the same text
    // is later expected as the first argument of each conversion.
    office::SetOfficeSuiteProgram(std::string("/usr/bin/soffice"));
    // Two groups with one folder each: folder 10 belongs to group 1, which the session user holds,
    // and folder 20 to group 2, which that user does not. Modelo puts a template in folder 10
    // unless told otherwise.
    fx->Seed("KORVA.GRUPO_DOCUMENTO", {{{"ID_GRUPO_DOCUMENTO", 1}, {"DESCRICAO", "Faturamento"}},
                                       {{"ID_GRUPO_DOCUMENTO", 2}, {"DESCRICAO", "Outros"}}});
    fx->Seed("KORVA.GRUPO_DOCUMENTO_PASTA", {{{"ID_GRUPO_DOCUMENTO_PASTA", 10}, {"ID_GRUPO_DOCUMENTO", 1}},
                                             {{"ID_GRUPO_DOCUMENTO_PASTA", 20}, {"ID_GRUPO_DOCUMENTO", 2}}});
    // "KORV_" would match the session user "KORVA" under LIKE.
    fx->Seed("KORVA.GRUPO_DOCUMENTO_USUARIO", {{{"ID_GRUPO_DOCUMENTO", 1}, {"USUARIO", "KORVA"}},
                                               {{"ID_GRUPO_DOCUMENTO", 2}, {"USUARIO", "KORV_"}}});
  }
  // The dialog goes first, while the hooks it was created under are still in place; the hooks are
  // reset next, and the base fixture is torn down last because the earlier steps rely on what it
  // set up.
  void TearDown() override {
    // Null when the test stopped before calling Dialogo().
    if (dialogo) dialogo->Free();
    dialogo = nullptr;
    office::SetOfficeSuiteProgram(std::nullopt);
    office::SetCommandRunner(nullptr);
    nf::edoc::SetFilaImpressao(nullptr);
    office::SetTempBase("");
    nf::F_PesquisaGlobal5 = nullptr;
    pesquisa->Free();
    NFeTest::TearDown();
  }

  // Stores a template row. The tests use `tipo` "W" for word-processor documents and "R" for
  // report layouts; `conteudo` is kept as raw bytes, so a zip survives unchanged. `pasta` decides
  // who may use the template, through the folder's group.
  void Modelo(int id, const std::string& tipo, const std::string& arquivo, const std::string& conteudo,
              int pasta = 10) {
    fx->Seed("KORVA.MODELO_DOCUMENTO", {{{"ID_MODELO_DOCUMENTO", id}, {"DESCRICAO", "Modelo " + std::to_string(id)},
                                         {"TIPO", tipo}, {"NOME_ARQUIVO", arquivo},
                                         {"MODELO", core::Variant::FromBytes(conteudo)},
                                         {"ID_GRUPO_DOCUMENTO_PASTA", pasta}}});
  }
  // Stores one query of a template. With `pesquisa` 1 it serves a search button, and with a
  // `master` it is the detail of another query; the rows of queries with neither produce the
  // filled copies.
  void Consulta(int id, int modelo, const std::string& nome, const std::string& sql, int pesquisa = 0,
                core::Variant master = core::Variant::Null()) {
    fx->Seed("KORVA.MODELO_DOCUMENTO_QUERY", {{{"ID_MODELO_DOCUMENTO_QUERY", id}, {"ID_MODELO_DOCUMENTO", modelo},
                                               {"NOME", nome}, {"COMANDO_SQL", sql}, {"PESQUISA", pesquisa},
                                               {"ID_QUERY_MASTER", master}}});
  }
  // Stores one parameter. `ordem` matters beyond sorting: it is the editor's Tag and, for a list,
  // the CHAVE under which its values are written to CLAUSULA_IN. `consulta` names the search query
  // behind the button, and `interno` 1 keeps the parameter off the panel.
  void Parametro(int modelo, const std::string& nome, const std::string& tipo, int ordem, int tamanho = 120,
                 const std::string& padrao = "", int pesquisa = 0, core::Variant consulta = core::Variant::Null(),
                 int interno = 0) {
    fx->Seed("KORVA.MODELO_DOCUMENTO_PARAMETRO",
             {{{"ID_MODELO_DOCUMENTO", modelo}, {"NOME", nome}, {"LABEL", "Rótulo " + nome}, {"TIPO", tipo},
               {"VALOR_DEFAULT", padrao}, {"TAMANHO", tamanho}, {"ORDEM", ordem}, {"PESQUISA_DESCRICAO", pesquisa},
               {"PARAMETRO_INTERNO", interno}, {"ID_MODELO_DOCUMENTO_QUERY", consulta}}});
  }
  // Keeps the pointer so that TearDown can free the dialog. Call it once per test: a second call
  // would overwrite the pointer and leave the first dialog out of that cleanup.
  TF_ImprimeDocumento& Dialogo() {
    dialogo = ui::Create<TF_ImprimeDocumento>(ui::Application());
    return *dialogo;
  }
  // Types the template id and leaves the edit, as the user does.
  void Escolhe(TF_ImprimeDocumento& d, const std::string& id) {
    d.edtDocumentoEnter(d.edtDocumento);
    d.edtDocumento->SetText(id);
    d.edtDocumentoExit(d.edtDocumento);
  }
  // Picks the recorded commands whose first argument equals `programa` exactly, in the order they
  // ran. An empty command is skipped before its first element is read.
  std::vector<std::vector<std::string>> Chamadas(const std::string& programa) const {
    std::vector<std::vector<std::string>> out;
    for (const auto& c : comandos->chamadas)
      if (!c.empty() && c[0] == programa) out.push_back(c);
    return out;
  }

  probe::Scratch scratch;
  std::shared_ptr<ConversoesGravadas> comandos;
  std::shared_ptr<Fila> fila;
  TF_ImprimeDocumento* dialogo = nullptr;
  nf::TF_PesquisaGlobal5* pesquisa = nullptr;
  // Filled inside the preview callback and checked after the click, because the report no longer
  // exists by then.
  Textos paginas;
};

TEST_F(ImprimeDocumentoTest, TwoTopLevelQueriesOfTwoAndThreeRowsGiveFiveFilledCopies) {
  // The CLIENTE marker is split over two runs, the second one bold, as word processors often store
  // it. Replacement must therefore find a marker across run borders, not just inside one text
  // element.
  Modelo(1, "W", "contrato.docx",
         Docx("<w:p><w:r><w:t>&lt;&lt;CLI</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>ENTE&gt;&gt;</w:t></w:r>"
              "<w:r><w:t> nº &lt;&lt;NUMERO&gt;&gt; &lt;&lt;AUSENTE&gt;&gt;</w:t></w:r></w:p>"));
  // Three rows under key 31 feed the second query, so the expected total is 2 + 3 = 5 copies.
  for (int i = 1; i <= 3; ++i) {
    fx->Exec("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO, CARACTER) VALUES (31, " + std::to_string(i) +
             ", 'Cliente " + std::to_string(i) + "')");
  }
  // The values contain characters that are special in XML. They must be escaped when written, or
  // the copy's document.xml would no longer be well formed.
  Consulta(1, 1, "Primeira",
           "SELECT 'A & B' CLIENTE, 10 NUMERO FROM DUAL UNION ALL SELECT '<C>' CLIENTE, 20 NUMERO FROM DUAL");
  Consulta(2, 1, "Segunda", "SELECT CARACTER CLIENTE, NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 31 ORDER BY NUMERO");
  // Its master is query 2, so it is not a top-level query: its one row must not add a sixth copy.
  Consulta(3, 1, "Detalhe", "SELECT 'detalhe' CLIENTE FROM DUAL", 0, core::Variant(2));
  // A search query, also left out of the copies.
  Consulta(4, 1, "Pesquisa", "SELECT 'pesquisa' CLIENTE FROM DUAL", 1);

  auto& d = Dialogo();
  Escolhe(d, "1");
  EXPECT_EQ(d.lblDocumento->Caption(), "Modelo 1");
  // Message boxes are announced before the click that raises them, since the click runs the whole
  // job and returns only afterwards.
  dialogs->Expect("Processo Concluído!", ui::TMsgDlgType::mtInformation, ui::mrOk, ".:: Aviso ::.");
  d.B_Visualiza->Click();

  Textos textos, abertos;
  for (const auto& c : d.DocOpenOffice) textos.push_back(TextoDocx(c));
  // The copies follow query order, then row order. AUSENTE matches no column in either query, so
  // its marker stays in the text as written.
  EXPECT_EQ(textos, (Textos{"A &amp; B nº 10 &lt;&lt;AUSENTE&gt;&gt;", "&lt;C&gt; nº 20 &lt;&lt;AUSENTE&gt;&gt;",
                            "Cliente 1 nº 1 &lt;&lt;AUSENTE&gt;&gt;", "Cliente 2 nº 2 &lt;&lt;AUSENTE&gt;&gt;",
                            "Cliente 3 nº 3 &lt;&lt;AUSENTE&gt;&gt;"}));
  // Stops the test here on a wrong count, because the loop below indexes five elements. The number
  // in each name runs on across the queries, from contrato0 for the first row of the first to
  // contrato4 for the last row of the second.
  ASSERT_EQ(d.DocOpenOffice.size(), 5u);
  for (int n = 0; n < 5; ++n)
    EXPECT_EQ(d.DocOpenOffice[n], d.DiretorioTemp + "contrato" + std::to_string(n) + ".docx");
  // Each copy opened with the desktop's program.
  for (const auto& c : Chamadas("xdg-open")) abertos.push_back(std::filesystem::path(c.back()).filename().string());
  EXPECT_EQ(abertos, (Textos{"contrato0.docx", "contrato1.docx", "contrato2.docx", "contrato3.docx", "contrato4.docx"}));
  // The run-time queries are gone after the run.
  EXPECT_EQ(d.ConsultaModelo("RBqry_Primeira"), nullptr);
}

// With no query to supply rows there is nothing to number or fill: the file keeps its stored name
// without an index, and its bytes, marker included, equal the template's.
TEST_F(ImprimeDocumentoTest, ATemplateWithoutTopLevelQueriesIsOpenedOnceUnchanged) {
  const std::string modelo = Docx("<w:t>&lt;&lt;CLIENTE&gt;&gt;</w:t>");
  Modelo(1, "W", "declaracao.docx", modelo);
  auto& d = Dialogo();
  Escolhe(d, "1");
  dialogs->Expect("Processo Concluído!", ui::TMsgDlgType::mtInformation, ui::mrOk, ".:: Aviso ::.");
  d.B_Visualiza->Click();
  // An assertion that stops the test, as the next line reads element 0.
  ASSERT_EQ(d.DocOpenOffice, Textos{d.DiretorioTemp + "declaracao.docx"});
  EXPECT_EQ(office::ReadFile(d.DocOpenOffice[0]), modelo);
}

TEST_F(ImprimeDocumentoTest, AListParameterGoesUnderItsOrderAndIsNeverAQueryParameter) {
  Modelo(1, "W", "lista.docx", Docx("<w:t>&lt;&lt;ROMANEIO&gt;&gt;/&lt;&lt;P&gt;&gt;/&lt;&lt;CLIENTE&gt;&gt;</w:t>"));
  // Uses the list's name as a bind on purpose. It stays null, so NVL yields 'sem', while the
  // list's values arrive through the rows of CHAVE 7, the parameter's order.
  Consulta(1, 1, "Romaneios",
           "SELECT C.CARACTER ROMANEIO, NVL(:ROMANEIOS, 'sem') P, :CLIENTE CLIENTE, :VALOR * 2 DOBRO\n"
           "  FROM KORVA.CLAUSULA_IN C WHERE C.CHAVE = 7 ORDER BY C.CARACTER");
  Parametro(1, "ROMANEIOS", "Lista de Valores", 7);
  Parametro(1, "CLIENTE", "Caracter", 8, 120, "Padrão");
  // An internal parameter: it gets no editor, yet the query still names it in :VALOR. Its default
  // is written with a decimal comma.
  Parametro(1, "VALOR", "Numérico", 9, 60, "2,5", 0, core::Variant::Null(), 1);
  // A leftover from an earlier run under the same key. If it were not cleared first, it would come
  // out as a third copy.
  nf::InsereClausulaIn(7, core::Variant("velho"));

  auto& d = Dialogo();
  Escolhe(d, "1");
  // The text ends in a line break after the second value, which must not become an extra, blank
  // row.
  UiDriver::Find<ui::TMemo>(d, "ROMANEIOS").SetText("77\r\n78\r\n");
  dialogs->Expect("Processo Concluído!", ui::TMsgDlgType::mtInformation, ui::mrOk, ".:: Aviso ::.");
  d.B_Visualiza->Click();
  Textos textos;
  for (const auto& c : d.DocOpenOffice) textos.push_back(TextoDocx(c));
  EXPECT_EQ(textos, (Textos{"77/sem/Padrão", "78/sem/Padrão"}));
  // Exactly the two typed values remain: "velho" was removed and no blank was stored.
  EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 7").AsInteger(), 2);
}

// Checks the geometry of the panel. The parameter of order n starts at Top 25 * n, its editor at
// Left 104, and a search button sits 2 pixels after the editor: 104 + 80 + 2 = 186 for CLIENTE,
// 104 + 150 + 2 = 256 for ROMANEIOS.
TEST_F(ImprimeDocumentoTest, TheParameterPanelHasOneEditorPerTypeAtItsPlace) {
  Modelo(1, "W", "p.docx", Docx(""));
  Consulta(5, 1, "Clientes", "SELECT E.ID_ENTIDADE, E.NOME FROM KORVA_VEN.ENTIDADE E", 1);
  // The type is in capitals here and in mixed case for other parameters, and both must give an
  // edit; the list type below is likewise in capitals.
  Parametro(1, "CLIENTE", "CARACTER", 1, 80, "300", 1, core::Variant(5));
  Parametro(1, "VALOR", "Numérico", 2, 60, "12,5");
  Parametro(1, "EMISSAO", "Data", 3, 90);
  Parametro(1, "ROMANEIOS", "LISTA DE VALORES", 4, 150, "", 1, core::Variant(5));
  Parametro(1, "OUTRO", "Texto longo", 5);
  Parametro(1, "OCULTO", "Caracter", 6, 50, "x", 0, core::Variant::Null(), 1);

  auto& d = Dialogo();
  // The height before a template is chosen, from which the later sums start.
  EXPECT_EQ(d.Height, 145);
  Escolhe(d, "1");
  struct Esperado {
    const char* nome;
    const char* classe;
    int left, top, width, tag;
  };
  for (const Esperado& e : {Esperado{"CLIENTE", "TEdit", 104, 25, 80, 1}, Esperado{"psqCLIENTE", "TSpeedButton", 186, 25, 23, 1},
                            Esperado{"VALOR", "TEdit", 104, 50, 60, 2}, Esperado{"EMISSAO", "TDateEdit", 104, 75, 90, 3},
                            Esperado{"ROMANEIOS", "TMemo", 104, 100, 150, 4},
                            Esperado{"psqROMANEIOS", "TSpeedButton", 256, 100, 23, 4}}) {
    // The editors carry the parameters' own names as component names, which is how the tests, and
    // callers that pass values by name, reach them.
    auto* c = dynamic_cast<ui::TControl*>(d.FindComponent(e.nome));
    ASSERT_NE(c, nullptr) << e.nome;
    EXPECT_EQ(c->className(), e.classe) << e.nome;
    EXPECT_EQ(c->Parent(), d.gbParametros) << e.nome;
    EXPECT_EQ((Textos{std::to_string(c->Left), std::to_string(c->Top), std::to_string(c->Width), std::to_string(c->Tag)}),
              (Textos{std::to_string(e.left), std::to_string(e.top), std::to_string(e.width), std::to_string(e.tag)}))
        << e.nome;
  }
  auto& rotulo = UiDriver::Find<ui::TLabel>(d, "lblVALOR");
  EXPECT_EQ(rotulo.Caption(), "Rótulo VALOR");
  // The label sits 3 pixels below the top of its row: order 2 starts at 50, so the label is at 53.
  EXPECT_EQ((std::vector<int>{rotulo.Left, rotulo.Top, rotulo.Width}), (std::vector<int>{2, 53, 100}));
  EXPECT_EQ(rotulo.Alignment, ui::TAlignment::taRightJustify);
  EXPECT_EQ(UiDriver::Find<ui::TEdit>(d, "VALOR").Text(), "12,5");
  // EMISSAO has no default, so its editor starts on the current date of the test's clock.
  EXPECT_EQ(UiDriver::Find<ui::TDateEdit>(d, "EMISSAO").Date(), core::Date());
  auto& memo = UiDriver::Find<ui::TMemo>(d, "ROMANEIOS");
  // Two rows high, so a list pushes what follows further down; this is where the extra 28 pixels
  // of the panel come from.
  EXPECT_EQ((std::vector<int>{memo.Height}), (std::vector<int>{50}));
  EXPECT_EQ(memo.Hint, "Pressione Ctrl+ENTER para adicionar itens");
  EXPECT_EQ(memo.ScrollBars, ui::TScrollStyle::ssVertical);
  auto& descricao = UiDriver::Find<ui::TLabel>(d, "lblPsqCLIENTE");
  // The description follows the search button: 186 + 23 wide + 4 of gap = 213.
  EXPECT_EQ(descricao.Left, 213);
  EXPECT_TRUE(descricao.Font.Bold());
  EXPECT_EQ(descricao.Font.Color, ui::clNavy);
  // The unknown type has its label and no editor; the internal one nothing.
  EXPECT_NE(d.FindComponent("lblOUTRO"), nullptr);
  EXPECT_EQ(d.FindComponent("OUTRO"), nullptr);
  EXPECT_EQ(d.FindComponent("lblOCULTO"), nullptr);
  // A list has a search button but no description label, since it can hold several values.
  EXPECT_EQ(d.FindComponent("lblPsqROMANEIOS"), nullptr);
  // Five rows of 25 and the list's 28 more.
  EXPECT_EQ(d.gbParametros->Height, 25 + 5 * 25 + 28);
  // The dialog grows by as much as the panel, 145 + 125 + 28 = 298. OUTRO counts as one of the
  // five rows although it has no editor; the internal OCULTO does not count.
  EXPECT_EQ(d.Height, 145 + 5 * 25 + 28);

  // Another template: the panel goes, and grows only while the dialog
  // stays 70 pixels shorter than the screen.
  Modelo(2, "W", "q.docx", Docx(""));
  for (int i = 1; i <= 6; ++i) Parametro(2, "P" + std::to_string(i), "Caracter", i);
  // A screen of 265 pixels leaves the dialog at most 265 - 70 = 195, room for two more rows of 25
  // over its starting 145.
  d.AlturaTela = 145 + 70 + 50;
  Escolhe(d, "2");
  // The editors of the first template must be gone, or their names could clash with those of the
  // next one.
  EXPECT_EQ(d.FindComponent("CLIENTE"), nullptr);
  // The panel still takes its full height for six rows, 175; the limit applies to the dialog
  // alone. The dialog also starts again from 145, not from the 298 it had reached.
  EXPECT_EQ(d.gbParametros->Height, 25 + 6 * 25);
  EXPECT_EQ(d.Height, 145 + 50);
}

TEST_F(ImprimeDocumentoTest, SearchesFillTheEditorsAndAListSearchBindsTheOtherEditors) {
  Modelo(1, "W", "p.docx", Docx(""));
  Consulta(5, 1, "Clientes", "SELECT E.ID_ENTIDADE, E.NOME FROM KORVA_VEN.ENTIDADE E", 1);
  // With FILTRO at "Super" the condition becomes LIKE 'Super%', which one of the seeded entities
  // satisfies. An unbound parameter would leave the search empty.
  Consulta(6, 1, "Filtrados",
           "SELECT E.ID_ENTIDADE, E.NOME FROM KORVA_VEN.ENTIDADE E WHERE E.NOME LIKE :FILTRO || '%'", 1);
  Parametro(1, "CLIENTE", "Caracter", 1, 80, "", 1, core::Variant(5));
  Parametro(1, "FILTRO", "Caracter", 2, 80, "Super");
  Parametro(1, "ROMANEIOS", "Lista de Valores", 3, 150, "", 1, core::Variant(6));
  auto& d = Dialogo();
  Escolhe(d, "1");

  // F3 in the edit: the choice becomes its text and its description.
  host->Expect("F_PesquisaGlobal5", [](ui::TForm& f) {
    auto& p = static_cast<nf::TF_PesquisaGlobal5&>(f);
    // An edit's search opens with operator index 1, whereas the list's search further down opens
    // with index 2.
    EXPECT_EQ(p.ComboBox2->ItemIndex(), 1);
    // Moves the cursor to the record to be chosen; the dialog takes the current record when the
    // form closes with mrOk.
    EXPECT_TRUE(p.Query.Locate("ID_ENTIDADE", core::Variant(400)));
    return ui::mrOk;
  });
  uint16_t f3 = ui::VK_F3;
  auto& cliente = UiDriver::Find<ui::TEdit>(d, "CLIENTE");
  cliente.OnKeyDown(&cliente, f3, 0);
  EXPECT_EQ(cliente.Text(), "400");
  EXPECT_EQ(UiDriver::Find<ui::TLabel>(d, "lblPsqCLIENTE").Caption(), "Transportes Rápidos SA");
  // Typing a code and leaving the edit must look up the description without opening the search
  // form, so no form is expected here.
  cliente.SetText("300");
  cliente.OnExit(&cliente);
  EXPECT_EQ(UiDriver::Find<ui::TLabel>(d, "lblPsqCLIENTE").Caption(), "Supermercado Bom Preço Ltda");
  // Clearing the code must clear the description too, otherwise the name of the previous entity
  // would stay beside an empty edit.
  cliente.SetText("");
  cliente.OnExit(&cliente);
  EXPECT_EQ(UiDriver::Find<ui::TLabel>(d, "lblPsqCLIENTE").Caption(), "");

  // The list's search sees FILTRO's value bound, opens on operator 3 and
  // field 2, and appends the choice.
  host->Expect("F_PesquisaGlobal5", [](ui::TForm& f) {
    auto& p = static_cast<nf::TF_PesquisaGlobal5&>(f);
    EXPECT_EQ(p.ComboBox2->ItemIndex(), 2);
    EXPECT_EQ(p.ComboBox1->ItemIndex(), 1);
    Textos nomes;
    for (p.Query.First(); !p.Query.Eof(); p.Query.Next()) nomes.push_back(p.Query.FieldByName("NOME").AsString());
    EXPECT_EQ(nomes, Textos{"Supermercado Bom Preço Ltda"});
    // The loop left the cursor past the last row, so it goes back to the first before mrOk makes
    // that row the choice.
    p.Query.First();
    return ui::mrOk;
  });
  auto& lista = UiDriver::Find<ui::TMemo>(d, "ROMANEIOS");
  // One value is already in the list, to show that the choice is added after it and does not
  // replace it.
  lista.SetText("1");
  UiDriver::Find<ui::TSpeedButton>(d, "psqROMANEIOS").Click();
  EXPECT_EQ(lista.Lines.Count(), 2);
  EXPECT_EQ(lista.Lines[1], "300");
  // The list's value from before the search is found under CHAVE 3, its order, so a search query
  // may also filter on the list itself.
  EXPECT_EQ(fx->Scalar("SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = 3").AsString(), "1");
}

TEST_F(ImprimeDocumentoTest, WithoutASuiteADocumentSaysSoWhileAReportTemplatePreviews) {
  office::SetOfficeSuiteProgram(std::string());
  Modelo(1, "W", "contrato.docx", Docx(""));
  Modelo(2, "R", "", kLayout);
  // The query is named after the layout's pipeline; its run-time pipeline is then found as
  // RBpp_DADOS.
  Consulta(1, 2, "DADOS", "SELECT :CLIENTE CLIENTE FROM DUAL");
  Parametro(2, "CLIENTE", "Caracter", 1, 100, "Supermercado Bom Preço");
  auto& d = Dialogo();
  // Detection reports that no suite was found, which blocks documents of type "W" but not reports,
  // since those are drawn by the program's own engine.
  EXPECT_EQ(d.detectarEditorTexto(), "NENHUM");
  Escolhe(d, "1");
  for (ui::TSpeedButton* b : {d.B_Visualiza, d.B_Imprime}) {
    dialogs->Expect("Não existe nenhum Software necessário para visualizar o documento!\r"
                    "Verifique a instalação do Microsoft Office ou OpenOffice",
                    ui::TMsgDlgType::mtError);
    b->Click();
  }
  // Both buttons stopped at the message, before any external command.
  EXPECT_TRUE(comandos->chamadas.empty());

  Escolhe(d, "2");
  // The pipeline and the current report exist while the preview is open, so they are examined and
  // the page texts copied inside this callback.
  host->Expect("F_Preview", [&](ui::TForm&) {
    EXPECT_NE(d.PipelineModelo("RBpp_DADOS"), nullptr);
    for (const auto& p : d.CurrentReport->Prepare().Pages) paginas.push_back(p.Text());
    return ui::mrCancel;
  });
  d.B_Visualiza->Click();
  ASSERT_EQ(paginas.size(), 1u);
  EXPECT_NE(paginas[0].find("Supermercado Bom Preço"), std::string::npos) << paginas[0];
  // The run's pipeline and report are discarded once the preview closes, even though it was closed
  // with mrCancel.
  EXPECT_EQ(d.PipelineModelo("RBpp_DADOS"), nullptr);
  EXPECT_EQ(d.CurrentReport, nullptr);
}

TEST_F(ImprimeDocumentoTest, PrintingConvertsEachCopyPrintsItAndWaitsForItsOwnJob) {
  Modelo(1, "W", "termo.docx", Docx("<w:t>&lt;&lt;CLIENTE&gt;&gt;</w:t>"));
  Consulta(1, 1, "Q", "SELECT 'X' CLIENTE FROM DUAL UNION ALL SELECT 'Y' CLIENTE FROM DUAL");
  auto& d = Dialogo();
  Escolhe(d, "1");
  // Set on the print dialog before it is shown; it must come out as "-n 2" on the print command
  // instead of two separate jobs.
  d.PrintDialog1->Copies = 2;
  dialogs->ExpectPrinter("Laser");
  dialogs->Expect("Processo Concluído!", ui::TMsgDlgType::mtInformation, ui::mrOk, ".:: Aviso ::.");
  fila->restantes = 2;  // the first job leaves after two more steps
  d.B_Imprime->Click();

  // Two rows give two copies, and each is converted to PDF by its own call of the suite.
  auto conversoes = Chamadas("/usr/bin/soffice");
  ASSERT_EQ(conversoes.size(), 2u);
  // The output folder is the copy's own folder, so termo0.pdf lands beside termo0.docx, where the
  // print command expects it.
  EXPECT_EQ(conversoes[0], (Textos{"/usr/bin/soffice", "--headless", "--convert-to", "pdf", "--outdir",
                                   std::filesystem::path(d.DiretorioTemp + "termo0.docx").parent_path().string(),
                                   d.DiretorioTemp + "termo0.docx"}));
  auto impressoes = Chamadas("lp");
  ASSERT_EQ(impressoes.size(), 2u);
  // Position 6 follows "lp", "-d", the printer, "-n", the count and "-t". The title varies from
  // job to job, so it is read from the call and then used in the expected vector.
  const std::string titulo = impressoes[0][6];
  // rfind with start 0 tests a prefix: the title begins with the file name, followed by a part in
  // parentheses.
  EXPECT_EQ(titulo.rfind("termo0.pdf (", 0), 0u) << titulo;
  EXPECT_EQ(impressoes[0], (Textos{"lp", "-d", "Laser", "-n", "2", "-t", titulo, "--", d.DiretorioTemp + "termo0.pdf"}));
  // Distinct titles are what lets the wait single out its own job among others on the same
  // printer.
  EXPECT_NE(impressoes[1][6], titulo);
  EXPECT_TRUE(Chamadas("xdg-open").empty());
  // 500 ms, then while the job is queued: two more steps for the first, none for the second.
  EXPECT_EQ(fila->esperas, (std::vector<int>{500, 500, 500, 500}));
  // The queue is asked about the chosen printer and the very title passed to lp, not about the
  // printer as a whole.
  EXPECT_EQ(fila->perguntas.front(), "Laser|" + titulo);
  // Printed copies are not kept in the list of opened documents.
  EXPECT_TRUE(d.DocOpenOffice.empty());
}

TEST_F(ImprimeDocumentoTest, AJobThatNeverLeavesTheQueueIsWaitedForABoundedTime) {
  Modelo(1, "W", "termo.docx", Docx("<w:t>x</w:t>"));
  // The template has no queries, so there is one document and one job, and the number of waits
  // below belongs to that job alone.
  auto& d = Dialogo();
  Escolhe(d, "1");
  dialogs->ExpectPrinter("Laser");
  dialogs->Expect("Processo Concluído!", ui::TMsgDlgType::mtInformation, ui::mrOk, ".:: Aviso ::.");
  // The queue now answers 1 every time, so the wait can end only by its time limit.
  fila->nuncaEsvazia = true;
  const core::TDateTime inicio = core::Now();
  d.B_Imprime->Click();
  // 240 waits of 500 ms make 120 seconds, the limit that the next line compares with the elapsed
  // time on the test's clock.
  EXPECT_EQ(fila->esperas.size(), 240u);
  EXPECT_NEAR((core::Now() - inicio) * 86400.0, nf::edoc::kEsperaMaximaImpressao, 0.001);
}

TEST_F(ImprimeDocumentoTest, RefusalsAndTheirBoxes) {
  Modelo(1, "W", "a.docx", Docx(""));
  // Not a SELECT at all, so it must be refused before it is run.
  Consulta(1, 1, "Apaga", "DELETE FROM KORVA.CLAUSULA_IN");
  Modelo(2, "W", "b.docx", Docx(""));
  // Starts as a valid SELECT but carries a second command after the semicolon.
  Consulta(2, 2, "Duas", "SELECT 1 X FROM DUAL; DELETE FROM KORVA.CLAUSULA_IN");
  Modelo(3, "W", "c.docx", Docx(""));
  // The counterpart of the two refusals: the semicolons here lie in a line comment, a block
  // comment and a string, so this is still a single SELECT and must be accepted.
  Consulta(3, 3, "Com", "-- comentário; não é outro comando\n/* ; */ SELECT ';' X FROM DUAL");
  Modelo(4, "W", "d.docx", Docx(""), 20);  // a folder of "KORV_" only
  // A witness row. Either DELETE would remove it if it reached the database, and the count below
  // would drop from 1 to 0.
  nf::InsereClausulaIn(9, core::Variant(1));
  auto& d = Dialogo();

  // No template has been chosen yet, which is a different refusal from a template that fails to
  // load.
  dialogs->Expect("Informe um modelo antes !!!", ui::TMsgDlgType::mtWarning, ui::mrOk, ".:: Advertência ::.");
  d.B_Visualiza->Click();
  for (const char* id : {"1", "2"}) {
    Escolhe(d, id);
    dialogs->Expect("Problemas ao buscar o modelo. Verifique o cadastro de modelos!", ui::TMsgDlgType::mtWarning);
    d.B_Visualiza->Click();
  }
  EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 9").AsInteger(), 1);
  EXPECT_TRUE(comandos->chamadas.empty());

  Escolhe(d, "3");
  dialogs->Expect("Processo Concluído!", ui::TMsgDlgType::mtInformation, ui::mrOk, ".:: Aviso ::.");
  d.B_Visualiza->Click();
  // The query returns one row, hence one copy, although the template has no marker to fill.
  EXPECT_EQ(d.DocOpenOffice.size(), 1u);

  // Template 4 exists, but its group belongs to "KORV_". The user gets the same message as for an
  // id that cannot be found.
  dialogs->Expect("Atenção! Documento não localizado. Por favor verifique.", ui::TMsgDlgType::mtWarning);
  Escolhe(d, "4");
  EXPECT_EQ(d.lblDocumento->Caption(), "<Nenhum>");
  // The dialog's run refuses it too: the template is not the user's.
  dialogs->Expect("Problemas ao buscar o modelo. Verifique o cadastro de modelos!", ui::TMsgDlgType::mtWarning);
  dialogs->Expect("Não foi possível acessar o modelo do OpenOffice.\r\n"
                  "Verifique se existe layout do modelo cadastrado ou se o mesmo não está sendo visualizado!",
                  ui::TMsgDlgType::mtWarning);
  // The closing message appears even after the two refusals, so a test that expects a refusal by
  // this path must still announce it.
  dialogs->Expect("Processo Concluído!", ui::TMsgDlgType::mtInformation, ui::mrOk, ".:: Aviso ::.");
  d.B_Visualiza->Click();
  // The list held one document from template 3, so being empty also shows that a new run starts by
  // clearing it.
  EXPECT_TRUE(d.DocOpenOffice.empty());
}

TEST_F(ImprimeDocumentoTest, TheStoredFileNameIsOnlyAFileNameOfThePrivateFolder) {
  // The stored name mixes both kinds of separators with parent folders. Only the last component,
  // termo.docx, may be used, so the copy stays inside the private folder.
  Modelo(1, "W", "..\\..\\modelos/../termo.docx", Docx(""));
  // Here nothing usable is left as a file name, so the document is refused rather than written.
  Modelo(2, "W", "..", Docx(""));
  auto& d = Dialogo();
  Escolhe(d, "1");
  dialogs->Expect("Processo Concluído!", ui::TMsgDlgType::mtInformation, ui::mrOk, ".:: Aviso ::.");
  d.B_Visualiza->Click();
  EXPECT_EQ(d.DocOpenOffice, Textos{d.DiretorioTemp + "termo.docx"});
  Escolhe(d, "2");
  dialogs->Expect("Não foi possível acessar o modelo do OpenOffice.\r\n"
                  "Verifique se existe layout do modelo cadastrado ou se o mesmo não está sendo visualizado!",
                  ui::TMsgDlgType::mtWarning);
  dialogs->Expect("Processo Concluído!", ui::TMsgDlgType::mtInformation, ui::mrOk, ".:: Aviso ::.");
  d.B_Visualiza->Click();
}

// Runs a template with values supplied by the caller: the parameters still get their editors, and
// each value is put into the editor of the same name, replacing a default such as "Padrão".
TEST_F(ImprimeDocumentoTest, WithoutTheDialogTheGivenValuesGoToTheEditorsOfTheirNames) {
  Modelo(1, "W", "recibo.docx", Docx("<w:t>&lt;&lt;CLIENTE&gt;&gt; em &lt;&lt;EMISSAO&gt;&gt;</w:t>"));
  // TO_CHAR with a date mask needs :EMISSAO bound as a date, not as the text of the editor; 2
  // March 2026 then comes out as 02/03/2026.
  Consulta(1, 1, "Recibo", "SELECT :CLIENTE CLIENTE, TO_CHAR(:EMISSAO, 'DD/MM/YYYY') EMISSAO FROM DUAL");
  Parametro(1, "CLIENTE", "Caracter", 1, 120, "Padrão");
  Parametro(1, "EMISSAO", "Data", 2, 90);
  auto& d = Dialogo();
  dialogs->Expect("Processo Concluído!", ui::TMsgDlgType::mtInformation, ui::mrOk, ".:: Aviso ::.");
  // The button passed in selects the action, here viewing, and the last argument is the template
  // id.
  d.VisualizaDocumentoSemTela({{"CLIENTE", core::Variant("Bom Preço")},
                               {"EMISSAO", core::Variant::FromDate(core::EncodeDate(2026, 3, 2))}},
                              d.B_Visualiza, 1);
  ASSERT_EQ(d.DocOpenOffice.size(), 1u);
  EXPECT_EQ(TextoDocx(d.DocOpenOffice[0]), "Bom Preço em 02/03/2026");
  EXPECT_EQ(d.lblDocumento->Caption(), "Modelo 1");
  EXPECT_EQ(Chamadas("xdg-open").size(), 1u);
  EXPECT_EQ(d.ConsultaModelo("RBqry_Recibo"), nullptr);
}

// --- the commitment term -----------------------------------------------------------------------

class TermoCompromissoTest : public ImprimeDocumentoTest {
protected:
  // An authorised invoice of load list `romaneio` (none: no load list).
  void Nota(int id, core::Variant romaneio) {
    // The fiscal invoice and the outgoing invoice are joined by the sequential number 500 + id, so
    // Nota(1) links both rows through 501. The load list is stored on the outgoing invoice.
    SeedNFe(id, {{"SEQUENCIAL_NOTA", 500 + id}});
    fx->Exec("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = " + std::to_string(id));
    fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 500 + id}, {"CODIGO_EMPRESA", 1},
                                       {"SEQUENCIAL_ROMANEIO", romaneio}, {"ORIGEM", "A"}}});
  }
  // Ticks every invoice of the load-list page and clicks the button.
  void Termo(const std::vector<int>& romaneios, bool marca = true) {
    // Key 14 is where the load-list page finds its selection, so the rows must exist before
    // gerenciarRomaneio is called.
    for (int r : romaneios) nf::InsereClausulaIn(14, core::Variant(r));
    // Registered before the manager opens, because the form is shown modally and this callback
    // does the user's part while it is up.
    host->Expect("F_eDoc", [&](ui::TForm& f) {
      auto& e = static_cast<TF_eDoc&>(f);
      EXPECT_TRUE(e.btnTermoCompromisso->Visible());
      // Skipped when `marca` is false, which leaves the invoices listed but none ticked.
      if (marca) EXPECT_TRUE(UiDriver::Click(*e.b_SelecionarTodos));
      EXPECT_TRUE(UiDriver::Click(*e.btnTermoCompromisso));
      return ui::mrCancel;
    });
    CriaGerenciador().gerenciarRomaneio();
    Libera();
  }
};

TEST_F(TermoCompromissoTest, WithoutATemplateInTheCommercialParametersItWarns) {
  Nota(1, core::Variant(77));
  dialogs->Expect("É necessário parametrizar o documento referente ao Termo de Compromisso nos Parâmetros "
                  "Comerciais aba Faturamento. Verifique!",
                  ui::TMsgDlgType::mtWarning);
  Termo({77});
  EXPECT_TRUE(comandos->chamadas.empty());
}

TEST_F(TermoCompromissoTest, TheLoadListsOfTheTickedInvoicesFillTheTemplateWhichIsPrinted) {
  // Points the company's parameter at template 5, the id seeded on the next line.
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET ID_DOCUMENTO_TERMO_COMPROMISSO = 5 WHERE CODIGO_EMPRESA = 1");
  Modelo(5, "W", "termo.docx", Docx("<w:t>Romaneio &lt;&lt;ROMANEIO&gt;&gt;</w:t>"));
  Consulta(1, 5, "Romaneios", "SELECT CARACTER ROMANEIO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 3 ORDER BY CARACTER");
  // The order 3 must match CHAVE = 3 in the query above, since the load lists reach the query
  // through that key.
  Parametro(5, "SEQUENCIAL_ROMANEIO", "Lista de Valores", 3);
  Nota(1, core::Variant(77));
  Nota(2, core::Variant(78));
  // A second invoice of load list 77. It must not produce a second term: three ticked invoices on
  // two load lists give two copies.
  Nota(3, core::Variant(77));
  dialogs->ExpectPrinter("Laser");
  dialogs->Expect("Processo Concluído!", ui::TMsgDlgType::mtInformation, ui::mrOk, ".:: Aviso ::.");
  Termo({77, 78});

  Textos impressos, textos;
  for (const auto& c : Chamadas("lp")) impressos.push_back(std::filesystem::path(c.back()).filename().string());
  EXPECT_EQ(impressos, (Textos{"termo0.pdf", "termo1.pdf"}));
  // The filled copies are read back from the private folder, since the dialog that made them is no
  // longer at hand.
  const std::string pasta = office::PrivateTempFolder();
  for (const char* n : {"termo0.docx", "termo1.docx"}) textos.push_back(TextoDocx(pasta + n));
  EXPECT_EQ(textos, (Textos{"Romaneio 77", "Romaneio 78"}));
}

TEST_F(TermoCompromissoTest, NoTickedInvoiceMeansNoLoadListAndNothingHappens) {
  // The template is configured, so the missing-parameter warning cannot be what stops the run;
  // with no invoice ticked, no box or print dialog is announced either.
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET ID_DOCUMENTO_TERMO_COMPROMISSO = 5 WHERE CODIGO_EMPRESA = 1");
  Modelo(5, "W", "termo.docx", Docx(""));
  Nota(1, core::Variant(77));
  Termo({77}, false);
  EXPECT_TRUE(comandos->chamadas.empty());
}

}  // namespace
}  // namespace edoctest
