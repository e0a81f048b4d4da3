// The CT-e documents dialog: its rows and boxes by kind, the run's
// refusals, the templates filled per CT-e (key 17) and printed by argument
// vector without a dialog, each template's copies printed once, the
// engine's CT-e variant (query names, master and detail, report layouts by
// description) and the manager's "Documentos" on the trip page.
#include <filesystem>

#include <gtest/gtest.h>

#include "edoc/eDocImpressaoDocumentos.h"
#include "edoc/tests/ConversoesGravadas.h"
#include "edoc/tests/CTeFixture.h"
#include "host/EmulationViagem.h"
#include "host/SchemaLoader.h"
#include "platform/office/Files.h"
#include "platform/office/Shell.h"
#include "platform/office/Templates.h"
#include "platform/report/tests/PdfProbe.h"
#include "platform/ui/Owned.h"
#include "runtime/Library.h"

namespace edoctest {
namespace {

using nf::edoc::TF_eDoc;
using nf::edoc::TF_eDocImpressaoDocumentos;
using testkit::UiDriver;
using Textos = std::vector<std::string>;


// The queue: every job has left it; it records whose jobs were asked for.
class Fila : public nf::edoc::IFilaImpressao {
public:
  // Answering 0 ends a wait at its first question, so `perguntas` holds one "printer|title" entry
  // per wait, which the printing test compares with the jobs sent.
  int TrabalhosPendentes(const std::string& impressora, const std::string& titulo) override {
    perguntas.push_back(impressora + "|" + titulo);
    return 0;
  }
  void Esperar(int) override {}
  std::vector<std::string> perguntas;
};

// Builds the smallest document the tests need, a zip with two entries, and returns its bytes for
// the MODELO column. `corpo` goes into the XML as it is, so callers write the `<<` and `>>` of a
// mark as entities.
std::string Docx(const std::string& corpo) {
  probe::Scratch s;
  const std::string p = s.Dir() + "/m.docx";
  office::WriteZip(p, {{"[Content_Types].xml", "<Types/>"},
                       {"word/document.xml", "<w:document><w:body><w:p><w:r><w:t>" + corpo +
                                                 "</w:t></w:r></w:p></w:body></w:document>"}});
  return office::ReadFile(p);
}

// Returns a row for every CT-e on key 17, so a filled text shows what the engine had put on that
// key: with only CT-e 1 there, NUMERO is 2001.
constexpr const char* kCTeDaChave17 =
    "SELECT C.NUMERO_DOCUMENTO NUMERO FROM KORVA_FIS.CTE C\n"
    " WHERE C.ID_CTE IN (SELECT K.NUMERO FROM KORVA.CLAUSULA_IN K WHERE K.CHAVE = 17)";

class DocumentosCTeTest : public CTeTest {
protected:
  // Installs several process-wide hooks (temporary folder, command runner, print queue, suite
  // program, preview handler) before it seeds the data. Whatever is set here has to be reset in
  // TearDown, or it would reach the tests that run next.
  void SetUp() override {
    CTeTest::SetUp();
    host::LoadSchemas(fx->Session(), {"KORVA_VEN_VIAGEM", "KORVA_MODELO_DOCUMENTO"});
    host::emulation::RegisterViagemObjects();
    office::SetTempBase(scratch.Dir());
    comandos = std::make_shared<ConversoesGravadas>();
    office::SetCommandRunner(comandos);
    fila = std::make_shared<Fila>();
    nf::edoc::SetFilaImpressao(fila);
    office::SetOfficeSuiteProgram(std::string("/usr/bin/soffice"));
    report::SetPreviewHandler([this](report::TReport& r) {
      std::string t;
      for (const auto& p : r.Prepare().Pages) t += p.Text();
      previstos.push_back(r.Name + ": " + t);
    });
    // Folder 10 belongs to a group of user KORVA and folder 20 to a group of OUTRO. Moving a
    // template to folder 20 is how the tests take it out of the user's reach.
    fx->Seed("KORVA.GRUPO_DOCUMENTO", {{{"ID_GRUPO_DOCUMENTO", 1}, {"DESCRICAO", "Transporte"}},
                                       {{"ID_GRUPO_DOCUMENTO", 2}, {"DESCRICAO", "Outros"}}});
    fx->Seed("KORVA.GRUPO_DOCUMENTO_PASTA", {{{"ID_GRUPO_DOCUMENTO_PASTA", 10}, {"ID_GRUPO_DOCUMENTO", 1}},
                                             {{"ID_GRUPO_DOCUMENTO_PASTA", 20}, {"ID_GRUPO_DOCUMENTO", 2}}});
    fx->Seed("KORVA.GRUPO_DOCUMENTO_USUARIO", {{{"ID_GRUPO_DOCUMENTO", 1}, {"USUARIO", "KORVA"}},
                                               {{"ID_GRUPO_DOCUMENTO", 2}, {"USUARIO", "OUTRO"}}});
    // Entity 700 is the outside carrier of CT-e 1. It differs from the trip's ID_EMITENTE, 500,
    // and the contract depends on that: a case below sets the carrier to 500 and the contract row
    // goes away.
    fx->Seed("KORVA_VEN.ENTIDADE", {{{"ID_ENTIDADE", 700}, {"NOME", "Transportes Terceiro Ltda"},
                                     {"CPF_CNPJ", "33.444.555/0001-66"}}});
    fx->Seed("KORVA_FIS.CTE_VIAGEM", {{{"ID_CTE_VIAGEM", 7}, {"CODIGO_EMPRESA", 1}, {"ID_EMITENTE", 500},
                                       {"SUBCONTRATACAO", 1}}});
    // CT-e 1 travels on trip 7, subcontracted, with its freight letter; CT-e
    // 2 has no trip. Both are paid by their recipient 300.
    SeedCTe(1, "A", {{"ID_CTE_VIAGEM_PEDIDO", 1}, {"SUBCONTRATADO_ID_ENTIDADE", 700}});
    SeedCTe(2, "A");
    fx->Seed("KORVA_FIS.CTE_VIAGEM_PEDIDO", {{{"ID_CTE_VIAGEM_PEDIDO", 1}, {"ID_CTE_VIAGEM", 7}, {"ID_CTE", 1}}});
    fx->Seed("KORVA_FIS.CTE_CARTA_FRETE", {{{"SEQUENCIAL_CARTA_FRETE", 81}, {"ID_CTE", 1}}});
    Modelo(1, "W", "contrato.docx", Docx("Contrato do CT-e &lt;&lt;NUMERO&gt;&gt;"));
    Modelo(2, "W", "declaracao.docx", Docx("Declaro o CT-e &lt;&lt;NUMERO&gt;&gt;"));
    Consulta(1, 1, "CTE", kCTeDaChave17);
    Consulta(2, 2, "CTE", kCTeDaChave17);
    // The two templates are chosen by different routes. The contract (CO) comes from this single
    // parameter, while the declaration (DE) comes from the row below, tied to entity 300, so it
    // appears just for CT-es that entity pays.
    fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET ID_MODELO_DOCUMENTO_CONTRATO = 1");
    fx->Seed("KORVA_VEN.DOCUMENTOS_TRANSPORTADORA", {{{"ID_DOCUMENTOS_TRANSPORTADORA", 1}, {"CODIGO_EMPRESA", 1},
                                                      {"ID_ENTIDADE", 300}, {"ID_MODELO_DOCUMENTO", 2}}});
  }
  void TearDown() override {
    // The dialog goes first, while the hooks and the database it was created with are still in
    // place; the base TearDown runs last for the same reason.
    if (dialogo) dialogo->Free();
    // The handler captured `this`, so it must not outlive the fixture.
    report::SetPreviewHandler(nullptr);
    // nullopt drops the override, unlike an empty string, which stands for a machine with no
    // suite.
    office::SetOfficeSuiteProgram(std::nullopt);
    office::SetCommandRunner(nullptr);
    nf::edoc::SetFilaImpressao(nullptr);
    office::SetTempBase("");
    CTeTest::TearDown();
  }
  // Type "W" is a text document and "R" a report layout. The defaults put the template in the
  // user's own folder and describe it by its id, so a test passes a description just when the
  // lookup by description matters.
  void Modelo(int id, const std::string& tipo, const std::string& arquivo, const std::string& conteudo,
              int pasta = 10, const std::string& descricao = "") {
    fx->Seed("KORVA.MODELO_DOCUMENTO",
             {{{"ID_MODELO_DOCUMENTO", id},
               {"DESCRICAO", descricao.empty() ? "Modelo " + std::to_string(id) : descricao},
               {"TIPO", tipo}, {"NOME_ARQUIVO", arquivo}, {"MODELO", core::Variant::FromBytes(conteudo)},
               {"ID_GRUPO_DOCUMENTO_PASTA", pasta}}});
  }
  // `master` is the id of another query row, not of a template; Null makes the query independent.
  // In the detail test, query 4 names query 3 this way.
  void Consulta(int id, int modelo, const std::string& nome, const std::string& sql,
                core::Variant master = core::Variant::Null()) {
    fx->Seed("KORVA.MODELO_DOCUMENTO_QUERY", {{{"ID_MODELO_DOCUMENTO_QUERY", id}, {"ID_MODELO_DOCUMENTO", modelo},
                                               {"NOME", nome}, {"COMANDO_SQL", sql}, {"PESQUISA", 0},
                                               {"ID_QUERY_MASTER", master}}});
  }
  // The dialog over the CT-es `ctes` (key 16), shown.
  TF_eDocImpressaoDocumentos& Dialogo(const std::vector<int>& ctes) {
    // Key 16 is emptied first, so a second dialog in the same test does not inherit the CT-es of
    // the previous one. `dialogo` is overwritten here, so a test that opens another dialog calls
    // Liberar before.
    nf::LimpaClausulaIn(16);
    for (int c : ctes) nf::InsereClausulaIn(16, core::Variant(c));
    dialogo = ui::Create<TF_eDocImpressaoDocumentos>(ui::Application());
    // The show event is called directly: it fills the rows and sets the boxes without a window on
    // screen.
    dialogo->FormShow(dialogo);
    return *dialogo;
  }
  // The rows as "cte:kind" and the boxes enabled and ticked, by kind.
  static std::string Linhas(TF_eDocImpressaoDocumentos& d) {
    // Rows come out in the query's order and boxes in the order of kTiposDocumentoCTe, so the same
    // kinds can read "CA CO DE" on the left and "CO DE CA" on the right. The walk leaves
    // ppQ_Reports at its end.
    std::string out;
    for (d.ppQ_Reports.First(); !d.ppQ_Reports.Eof(); d.ppQ_Reports.Next())
      out += d.ppQ_Reports.FieldByName("ID_CTE").AsString() + ":" + d.ppQ_Reports.FieldByName("TIPO").AsString() + " ";
    out += "|";
    for (const auto& t : nf::edoc::kTiposDocumentoCTe) {
      ui::TCheckBox* c = d.Caixa(t.tipo);
      // Holds for a dialog just opened, where each available kind starts ticked; after a test
      // unticks a box this check would fail.
      EXPECT_EQ(c->Enabled(), c->Checked()) << t.tipo;
      if (c->Enabled()) out += std::string(" ") + t.tipo;
    }
    return out;
  }
  // Matches the program name exactly as it was started: the suite by its full path, the printing
  // command as plain "lp".
  std::vector<std::vector<std::string>> Chamadas(const std::string& programa) const {
    std::vector<std::vector<std::string>> out;
    for (const auto& c : comandos->chamadas)
      if (!c.empty() && c[0] == programa) out.push_back(c);
    return out;
  }
  // Clearing the pointer keeps TearDown from freeing the dialog a second time.
  void Liberar() {
    if (dialogo) dialogo->Free();
    dialogo = nullptr;
  }

  probe::Scratch scratch;
  // Shared with the engine's hook, so the tests can read what was recorded while the engine still
  // uses the same object.
  std::shared_ptr<ConversoesGravadas> comandos;
  std::shared_ptr<Fila> fila;
  TF_eDocImpressaoDocumentos* dialogo = nullptr;
  Textos previstos;
};

TEST_F(DocumentosCTeTest, TheBoxesFollowTheKindsFoundForTheCTes) {
  struct Caso {
    const char* nome;
    std::function<void()> prepara;
    std::vector<int> ctes;
    const char* esperado;
  };
  // In the first case CT-e 1 has a letter, an outside carrier and payer 300, hence CA, CO and DE;
  // CT-e 2 has no trip and gets DE alone. Losing the subcontract removes the letter row as well as
  // the contract, although the letter is still in its table. The folder case keeps CA because that
  // kind needs no template of the user.
  const Caso casos[] = {
      {"subcontracted trip with a letter, and a plain CT-e", [] {}, {1, 2}, "1:CA 1:CO 1:DE 2:DE | CO DE CA"},
      {"the trip's fuelling orders",
       [this] {
         // The order is tied to trip 7, not to a CT-e; CT-e 1 gets its AB row through the trip.
         fx->Seed("KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO",
                  {{{"ID_CTE_VIAGEM_ABASTECIMENTO", 1}, {"ID_CTE_VIAGEM", 7}, {"CODIGO_ORDEM_ABASTECIMENTO", 9}}});
       },
       {1}, "1:AB 1:CA 1:CO 1:DE | CO DE CA AB"},
      {"the group's own fleet carries it",
       [this] { fx->Exec("UPDATE KORVA_FIS.CTE SET SUBCONTRATADO_ID_ENTIDADE = 500"); }, {1}, "1:DE | DE"},
      {"a trip that is not subcontracted",
       [this] { fx->Exec("UPDATE KORVA_FIS.CTE_VIAGEM SET SUBCONTRATACAO = 0"); }, {1}, "1:DE | DE"},
      {"a CT-e another one replaces",
       [this] { SeedCTe(3, "A", {{"TIPO_CTE", 3}, {"ID_CTE_SUBSTITUIDO", 2}}); }, {2, 3}, "3:DE | DE"},
      {"a complement CT-e", [this] { fx->Exec("UPDATE KORVA_FIS.CTE SET TIPO_CTE = 1 WHERE ID_CTE = 2"); }, {2},
       "|"},
      {"templates of another user's folder",
       [this] { fx->Exec("UPDATE KORVA.MODELO_DOCUMENTO SET ID_GRUPO_DOCUMENTO_PASTA = 20"); }, {1, 2}, "1:CA | CA"},
      {"another payer", [this] { fx->Exec("UPDATE KORVA_FIS.CTE SET TOMADOR_PAPEL = 0 WHERE ID_CTE = 2"); }, {2},
       "|"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // All cases share one database, so everything an earlier `prepara` may have changed is put
    // back before the next one runs. A new case that touches another column or table needs its own
    // reset here.
    fx->Exec("DELETE FROM KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO");
    fx->Exec("DELETE FROM KORVA_FIS.CTE WHERE ID_CTE = 3");
    fx->Exec("UPDATE KORVA_FIS.CTE SET SUBCONTRATADO_ID_ENTIDADE = 700 WHERE ID_CTE = 1");
    fx->Exec("UPDATE KORVA_FIS.CTE SET TIPO_CTE = 0, TOMADOR_PAPEL = 3");
    fx->Exec("UPDATE KORVA_FIS.CTE_VIAGEM SET SUBCONTRATACAO = 1");
    fx->Exec("UPDATE KORVA.MODELO_DOCUMENTO SET ID_GRUPO_DOCUMENTO_PASTA = 10");
    c.prepara();
    auto& d = Dialogo(c.ctes);
    EXPECT_EQ(Linhas(d), c.esperado);
    Liberar();
  }
}

TEST_F(DocumentosCTeTest, NoBoxOrAnUnauthorisedNormalCTeRefusesTheRunAndContingencyPasses) {
  auto& d = Dialogo({1, 2});
  for (const auto& t : nf::edoc::kTiposDocumentoCTe) d.Caixa(t.tipo)->SetChecked(false);
  dialogs->Expect("É Necessário Informar um Tipo de Documento!");
  // One handler serves both buttons and tells them apart by the sender: B_Imprime prints,
  // B_Visualiza opens the documents.
  d.B_VisualizaClick(d.B_Imprime);
  dialogs->VerifyDone();
  Liberar();

  // CT-e 2 in typing, issued normally, blocks even a run of the letter alone
  // (a letter print would need the manager: none is there).
  fx->Exec("UPDATE KORVA_FIS.CTE SET SITUACAO = 'D' WHERE ID_CTE = 2");
  auto& e = Dialogo({1, 2});
  e.chkContrato->SetChecked(false);
  e.chkDeclaracao->SetChecked(false);
  // The message shows the document number, 2002, not the id 2.
  dialogs->Expect("O CT-e 2002 Não esta com situação Autorizada! Por favor Verifique.");
  e.B_VisualizaClick(e.B_Imprime);
  EXPECT_TRUE(comandos->chamadas.empty());
  dialogs->VerifyDone();
  Liberar();

  // In FS-DA it passes.
  fx->Exec("UPDATE KORVA_FIS.CTE SET FORMA_EMISSAO = 5 WHERE ID_CTE = 2");
  auto& g = Dialogo({2});
  // Two identical boxes: one for the declaration, the one row CT-e 2 has, and one for the end of
  // the run.
  dialogs->Expect("Processo Concluído!", ui::TMsgDlgType::mtInformation, ui::mrOk, ".:: Aviso ::.");
  dialogs->Expect("Processo Concluído!", ui::TMsgDlgType::mtInformation, ui::mrOk, ".:: Aviso ::.");
  g.B_VisualizaClick(g.B_Visualiza);
  // Viewing keeps the filled copy listed in DocOpenOffice, whereas the printing test finds the
  // list empty after its run.
  ASSERT_EQ(g.DocOpenOffice.size(), 1u);
  EXPECT_EQ(TextoDocx(g.DocOpenOffice[0]), "Declaro o CT-e 2002");
  dialogs->VerifyDone();
}

TEST_F(DocumentosCTeTest, EachTemplateIsFilledWithItsCTeAloneAndOnlyItsOwnCopiesArePrinted) {
  auto& d = Dialogo({1, 2});
  // Of the four rows 1:CA, 1:CO, 1:DE and 2:DE this drops the first, leaving three templates to
  // print and so four boxes with the run's own.
  d.chkCartaFrete->SetChecked(false);
  // One box per template printed, and the run's own.
  for (int i = 0; i < 4; ++i)
    dialogs->Expect("Processo Concluído!", ui::TMsgDlgType::mtInformation, ui::mrOk, ".:: Aviso ::.");
  d.B_VisualizaClick(d.B_Imprime);
  dialogs->VerifyDone();
  EXPECT_EQ(d.cont, 3);
  // Rows 1:CO, 1:DE, 2:DE: the file is the template's name + "-" + CT-e, in
  // the private folder; the run closed the suite, so the engine holds none.
  EXPECT_TRUE(d.DocOpenOffice.empty());
  Textos textos, arquivos, impressos;
  // In a headless conversion the last argument is the source document, so back() is the filled
  // copy and its text can be read after the run.
  for (const auto& c : Chamadas("/usr/bin/soffice")) {
    textos.push_back(TextoDocx(c.back()));
    arquivos.push_back(std::filesystem::path(c.back()).filename().string());
    // DiretorioTemp ends with a slash and parent_path() does not, hence the one added.
    EXPECT_EQ(std::filesystem::path(c.back()).parent_path().string() + "/", d.DiretorioTemp);
  }
  // One number per text shows that key 17 was refilled for each row; with both CT-es left on it
  // the query would return two rows.
  EXPECT_EQ(textos, (Textos{"Contrato do CT-e 2001", "Declaro o CT-e 2001", "Declaro o CT-e 2002"}));
  // The CT-e id at the end keeps the two declarations apart, since both come from the same
  // template file.
  EXPECT_EQ(arquivos, (Textos{"contrato0.docx-1", "declaracao0.docx-1", "declaracao0.docx-2"}));
  // Each copy converted and printed once, on the current printer, one copy,
  // without the print dialog (none was expected).
  const auto lps = Chamadas("lp");
  ASSERT_EQ(lps.size(), 3u);
  Textos esperas;
  for (const auto& lp : lps) {
    EXPECT_EQ(std::find(lp.begin(), lp.end(), "-d"), lp.end());
    EXPECT_EQ(std::find(lp.begin(), lp.end(), "-n"), lp.end());
    impressos.push_back(std::filesystem::path(lp.back()).filename().string());
    // The wait is for this job alone (its own title).
    auto t = std::find(lp.begin(), lp.end(), "-t");
    ASSERT_NE(t, lp.end());
    // The part before the bar is the printer, empty because the job goes to the current one; the
    // title is the argument that follows "-t".
    esperas.push_back("|" + *(t + 1));
  }
  EXPECT_EQ(fila->perguntas, esperas);
  // The suffix is lost in the conversion: the extension of "declaracao0.docx-2" is ".docx-2", so
  // its stem gives "declaracao0.pdf", the same name CT-e 1 gets.
  EXPECT_EQ(impressos, (Textos{"contrato0.pdf", "declaracao0.pdf", "declaracao0.pdf"}));
  // Nothing is left on the key of the template being filled but the last CT-e.
  db::TQuery q;
  q.SetDatabaseName(nf::kDataBase);
  q.SQL.SetText("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 17");
  q.Open();
  EXPECT_EQ(q.Fields()[0].AsInteger(), 2);
}

TEST_F(DocumentosCTeTest, WithoutTheSuiteEachTemplateSaysSoAndNothingIsRun) {
  // An empty path means no suite was found, whatever is installed on the machine running the test.
  office::SetOfficeSuiteProgram(std::string());
  auto& d = Dialogo({1});
  d.chkCartaFrete->SetChecked(false);
  const char* sem = "Não existe nenhum Software necessário para visualizar o documento!\r"
                    "Verifique a instalação do Microsoft Office ou OpenOffice";
  // With the letter off, CT-e 1 has two rows, CO and DE. Each one reports the missing suite and
  // the run goes on, so its closing message still comes.
  dialogs->Expect(sem, ui::TMsgDlgType::mtError);
  dialogs->Expect(sem, ui::TMsgDlgType::mtError);
  dialogs->Expect("Processo Concluído!", ui::TMsgDlgType::mtInformation, ui::mrOk, ".:: Aviso ::.");
  d.B_VisualizaClick(d.B_Visualiza);
  EXPECT_TRUE(comandos->chamadas.empty());
  dialogs->VerifyDone();
}

TEST_F(DocumentosCTeTest, TheCTeVariantNamesItsQueriesLinksDetailsToMastersAndLeavesParametersUnset) {
  Consulta(3, 1, "CTES", "SELECT C.ID_CTE, C.NUMERO_DOCUMENTO FROM KORVA_FIS.CTE C WHERE C.ID_CTE IN (1, 2) "
                         "ORDER BY C.ID_CTE");
  // Detail of query 3: `:ID_CTE` takes its value from the master's current row.
  Consulta(4, 1, "DOBRO", "SELECT C.NUMERO_DOCUMENTO * 2 DOBRO FROM KORVA_FIS.CTE C WHERE C.ID_CTE = :ID_CTE",
           core::Variant(3));
  // The default 2 is there to be ignored. If it were applied, the detail would start with CT-e 2
  // and give 4004 instead of 4002.
  fx->Seed("KORVA.MODELO_DOCUMENTO_PARAMETRO", {{{"ID_MODELO_DOCUMENTO", 1}, {"NOME", "ID_CTE"}, {"TIPO", "Numérico"},
                                                 {"VALOR_DEFAULT", "2"}, {"ORDEM", 1}}});
  auto& d = Dialogo({1});
  // The template comes from the row the dialog stands on, so the cursor has to reach the contract,
  // template 1, before the queries are built; the rows of CT-e 1 begin with CA.
  d.ppQ_Reports.First();
  while (d.ppQ_Reports.FieldByName("TIPO").AsString() != "CO") d.ppQ_Reports.Next();
  d.criarConsultasModelo(false);
  d.aplicarParametros();
  // This variant prefixes its queries with "RBspd_", so a lookup with "RBqry_" must find nothing.
  EXPECT_EQ(d.ConsultaModelo("RBqry_CTES"), nullptr);
  db::TQuery* mestre = d.ConsultaModelo("RBspd_CTES");
  db::TQuery* detalhe = d.ConsultaModelo("RBspd_DOBRO");
  ASSERT_NE(mestre, nullptr);
  ASSERT_NE(detalhe, nullptr);
  ASSERT_NE(detalhe->DataSource(), nullptr);
  EXPECT_EQ(detalhe->DataSource()->Name, "RBds_CTES");
  // The template's parameter of the same name gives it neither type nor
  // default: it follows the master's row.
  mestre->Open();
  // Called with the master's bare name, without a prefix, once the master is open.
  d.atualizarConsultasDetalhe("CTES");
  // Master row 1 is number 2001, doubled 4002. After Next it is 2002, giving 4004 with no second
  // call to refresh: the data source link does it.
  EXPECT_EQ(detalhe->FieldByName("DOBRO").AsInteger(), 4002);
  mestre->Next();
  EXPECT_EQ(detalhe->FieldByName("DOBRO").AsInteger(), 4004);
  // Destroys the queries, so `mestre` and `detalhe` must not be used past this point.
  d.destruirConsultasModelo();
  EXPECT_EQ(d.ConsultaModelo("RBspd_CTES"), nullptr);
}

TEST_F(DocumentosCTeTest, AReportTemplateIsLoadedByItsDescriptionAmongTheUsersTemplates) {
  // The label proves that this layout was loaded and the NUMERO field that the data reached it.
  // The pipeline name "CTE" matches the name of the query seeded below.
  const std::string layout = R"({"format": "nf-report-layout", "version": 1, "report": {
    "name": "Declaracao", "pipeline": "CTE", "bands": [
      {"name": "Detalhe", "type": "detail", "height": 20, "elements": [
        {"kind": "label", "name": "Titulo", "caption": "DECLARAÇÃO DE TRANSPORTE", "width": 300, "height": 16},
        {"kind": "dbText", "name": "Numero", "field": "NUMERO", "left": 320, "width": 100, "height": 16}]}]}})";
  // The payer's template 5 holds no layout; template 3 of the same
  // description does, and template 4 (another user's) would come first.
  Modelo(4, "R", "", "não é um layout", 20, "Declaração de Transporte");
  Modelo(3, "R", "", layout, 10, "Declaração de Transporte");
  Modelo(5, "R", "", "", 10, "Declaração de Transporte");
  // The query hangs on template 5, the one the payer's row names, although the layout comes from
  // template 3: the description decides just the layout.
  Consulta(5, 5, "CTE", kCTeDaChave17);
  fx->Exec("UPDATE KORVA_VEN.DOCUMENTOS_TRANSPORTADORA SET ID_MODELO_DOCUMENTO = 5");
  auto& d = Dialogo({2});
  // The pages are read while the preview is open, from the report the dialog currently holds.
  host->Expect("F_Preview", [&](ui::TForm&) {
    std::string t;
    for (const auto& p : d.CurrentReport->Prepare().Pages) t += p.Text();
    previstos.push_back(t);
    return ui::mrCancel;
  });
  dialogs->Expect("Processo Concluído!", ui::TMsgDlgType::mtInformation, ui::mrOk, ".:: Aviso ::.");
  d.B_VisualizaClick(d.B_Visualiza);
  // The fixture's own preview handler also writes to `previstos`, so a single entry shows that the
  // report was previewed once, through the form.
  ASSERT_EQ(previstos.size(), 1u);
  EXPECT_NE(previstos[0].find("DECLARAÇÃO DE TRANSPORTE"), std::string::npos) << previstos[0];
  EXPECT_NE(previstos[0].find("2002"), std::string::npos) << previstos[0];
  dialogs->VerifyDone();
}

TEST_F(DocumentosCTeTest, DocumentsOnTheTripPageOpenTheDialogOverTheTickedCTes) {
  // Key 14 carries the trip that the manager opens.
  nf::InsereClausulaIn(14, core::Variant(7));
  std::string chave16, linhas;
  host->Expect("F_eDoc", [&](ui::TForm& f) {
    auto& e = static_cast<TF_eDoc&>(f);
    UiDriver::Click(*e.b_SelecionarTodos);
    // Registered from inside the manager's callback, before the click that opens the dialog,
    // because that click does not return until the dialog closes.
    host->Expect("F_eDocImpressaoDocumentos", [&](ui::TForm& dialogo) {
      auto& d = static_cast<TF_eDocImpressaoDocumentos&>(dialogo);
      linhas = Linhas(d);
      db::TQuery q;
      q.SetDatabaseName(nf::kDataBase);
      q.SQL.SetText("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 16 ORDER BY NUMERO");
      q.Open();
      for (; !q.Eof(); q.Next()) chave16 += q.Fields()[0].AsString() + " ";
      // The dialog must point back to the manager that opened it.
      EXPECT_EQ(d.Gerenciador, &e);
      return ui::mrCancel;
    });
    UiDriver::Click(*e.btnDocumentos);
    // Checked after the dialog has closed: the button has to be usable again.
    EXPECT_TRUE(e.btnDocumentos->Enabled());
    return ui::mrCancel;
  });
  CriaGerenciador().gerenciarViagem();
  Libera();
  // Makes sure both forms were really opened, since the checks inside the callbacks would
  // otherwise be skipped silently.
  host->VerifyDone();
  EXPECT_EQ(linhas, "1:CA 1:CO 1:DE | CO DE CA");
  // Select-all still yields one id, because CT-e 1 is the only one on trip 7.
  EXPECT_EQ(chave16, "1 ");
}

}  // namespace
}  // namespace edoctest
