// The module's windows on the Qt front end (offscreen): every form built so
// far opens, its window mirrors the model and renders to PNG, the browse
// list's grid shows the dataset's rows, and clicks and keys given to the
// widgets drive the forms as the headless tests drive them.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <functional>
#include <memory>

#include "forms/DetailGrid5.h"
#include "forms/EntryGrid5.h"
#include "forms/FiltroGlobal2.h"
#include "forms/Notify.h"
#include "forms/PesquisaGlobal.h"
#include "forms/Preview.h"
#include "forms/tests/FormsTestSupport.h"
#include "platform/host/CertificadoInspecao.h"
#include "platform/ui/DataAware.h"
#include "platform/qt/FrontEnd.h"
#include "runtime/Erro.h"
#include "testkit/QtScreen.h"

using namespace ui;
using ui::qt::TQtFrontEnd;

namespace {

// A small browse list over the test table. The base form brings the query, its data source and the
// buttons; this class adds only the SQL and the grid.
class TF_ListaItens : public nf::TF_EntryGrid5 {
public:
  explicit TF_ListaItens(TComponent* owner) : nf::TF_EntryGrid5(owner) {
    Name = "F_ListaItens";
    SetCaption("Itens");
    // The default order is by ID, which is the order in which the browse test expects the names.
    MainTable.SQL.SetText(
        "SELECT * FROM (SELECT ID, NOME, VALOR FROM KORVA.ITEM_TESTE) X\n"
        "/* Clausula WHERE */\n/* Clausula ORDER BY */\nORDER BY \"ID\"");
    DBGrid1 = new TDBGrid(this);
    // The tests find the grid's widget through this component name.
    DBGrid1->Name = "DBGrid1";
    DBGrid1->SetParent(this);
    DBGrid1->Align = TAlign::alClient;
    DBGrid1->SetDataSource(&DS_MainTable);
    Grid = DBGrid1;
  }
  TDBGrid* DBGrid1;
};

// A two-field editor for the same table. The fields are built here but stay without data until
// Liga is called.
class TF_EditorItem : public nf::TF_DetailGrid5 {
public:
  explicit TF_EditorItem(TComponent* owner) : nf::TF_DetailGrid5(owner) {
    Name = "F_EditorItem";
    SetCaption("Item");
    // Each tuple holds the address of a member pointer, so the loop creates the edit and stores it
    // in E_Id or E_Nome through it. The label's name is the edit's name with an L in front, as in
    // LE_Id.
    for (auto [e, name, field, label] : {std::tuple{&E_Id, "E_Id", "ID", "Código"},
                                         std::tuple{&E_Nome, "E_Nome", "NOME", "Nome"}}) {
      auto* l = new TLabel(this);
      l->Name = std::string("L") + name;
      l->SetCaption(label);
      l->SetParent(this);
      *e = new TDBEdit(this);
      (*e)->Name = name;
      (*e)->SetParent(this);
      (*e)->SetDataField(field);
      l->FocusControl = *e;
    }
  }
  // Call this before showing the editor. The query is not owned and has to stay alive as long as
  // the editor uses it.
  void Liga(db::TQuery& q) {
    DS.SetDataSet(&q);
    E_Id->SetDataSource(&DS);
    E_Nome->SetDataSource(&DS);
  }
  // DS is a member and is destroyed before the base class frees the edits it owns. Unhooking them
  // here keeps them from reaching a data source that no longer exists.
  ~TF_EditorItem() override {
    E_Id->SetDataSource(nullptr);
    E_Nome->SetDataSource(nullptr);
  }
  db::TDataSource DS;
  TDBEdit* E_Id = nullptr;
  TDBEdit* E_Nome = nullptr;
};

class Screens : public formstest::FormsDbTest {
protected:
  void SetUp() override {
    FormsDbTest::SetUp();
    testkit::OffscreenApp();
    fe = std::make_unique<TQtFrontEnd>();
    // The process number keeps test runs that go on at the same time out of each other's pictures.
    pasta = std::filesystem::temp_directory_path() / ("nf-telas-" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
  }
  void TearDown() override {
    // The order matters: the forms go first, then their pending Qt events, then the front end that
    // mirrored them, and the database fixture last, as forms may still hold queries on it.
    Application()->Reset();
    QApplication::processEvents();
    fe.reset();
    std::filesystem::remove_all(pasta);
    FormsDbTest::TearDown();
  }
  // The window mirrors the form and its picture is a PNG of the window's size.
  void Confere(TForm& f) {
    // The widgets are brought up to date first; otherwise a change just made to the model would be
    // reported as a difference.
    fe->Sync();
    EXPECT_EQ(std::vector<std::string>{}, testkit::MirrorDifferences(*fe, f)) << f.Name;
    const std::string png = (pasta / (f.Name + ".png")).string();
    fe->SavePng(f, png);
    // The file is loaded again, so the check covers the written PNG and not only the picture in
    // memory.
    QImage back(QString::fromStdString(png));
    EXPECT_FALSE(back.isNull()) << f.Name;
    EXPECT_EQ(fe->Window(f)->size(), back.size()) << f.Name;
    EXPECT_EQ(f.Caption(), fe->Window(f)->windowTitle().toStdString());
  }
  template <class W>
  W* Widget(TForm& f, const std::string& name) {
    // `name` has to be a component of the form and W the class of its widget; with another class
    // the check fails and the result is nullptr.
    auto* w = qobject_cast<W*>(fe->Widget(*f.FindComponent(name)));
    EXPECT_TRUE(w) << name;
    return w;
  }
  std::vector<std::string> Coluna(QTableView& t, int column) {
    // Reads the texts from the widget's own model, in the order shown, so it tests what reached
    // the screen and not the dataset.
    std::vector<std::string> out;
    for (int r = 0; r < t.model()->rowCount(); ++r)
      out.push_back(t.model()->index(r, column).data().toString().toStdString());
    return out;
  }
  std::unique_ptr<TQtFrontEnd> fe;
  std::filesystem::path pasta;
  testkit::UnansweredDialogs vigia;
};

}  // namespace

TEST_F(Screens, TheModulesWindowsOpenAndMirrorTheirModel) {
  struct Caso {
    const char* nome;
    std::function<TForm*()> cria;
  };
  // The forms have different classes, so each case carries a function that creates its own.
  const Caso casos[] = {
      {"F_Erro", [] { return Create<nf::TF_Erro>(Application()); }},
      {"F_FiltroGlobal2", [] { return Create<nf::TF_FiltroGlobal2>(Application()); }},
      {"F_Notify", [] { return Create<nf::TF_Notify>(Application()); }},
      {"F_CertificadoInspecao", [] { return Create<host::TF_CertificadoInspecao>(Application()); }},
      {"F_CertificadoInspecaoAvulsa", [] { return Create<host::TF_CertificadoInspecaoAvulsa>(Application()); }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    TForm* f = c.cria();
    ASSERT_EQ(c.nome, f->Name);
    f->Show();
    QApplication::processEvents();
    EXPECT_TRUE(fe->Window(*f)->isVisible());
    Confere(*f);
    f->Close();
    // Qt handles showing and hiding through events, so they are processed before the visibility is
    // checked.
    QApplication::processEvents();
    EXPECT_FALSE(fe->Window(*f)->isVisible());
  }
}

TEST_F(Screens, TheBrowseListShowsItsRowsAndDrivesItsDialogs) {
  SemeiaItens();
  // Only the third right is set to 1, and it is the delete button that goes off while B_Novo stays
  // on.
  Direitos(0, 0, 1);
  auto* lista = Create<TF_ListaItens>(Application());
  lista->Show();
  QApplication::processEvents();
  Confere(*lista);
  auto* grade = Widget<QTableView>(*lista, "DBGrid1");
  // Column 0 is ID, so column 1 holds the names.
  EXPECT_EQ((std::vector<std::string>{"Alcatra", "Picanha", "Cupim d'Oeste"}), Coluna(*grade, 1));
  // The rights: no delete button.
  EXPECT_TRUE(Widget<QToolButton>(*lista, "B_Novo")->isEnabled());
  EXPECT_FALSE(Widget<QToolButton>(*lista, "B_Exclui")->isEnabled());

  // Rows count from 0 in the Qt model and from 1 in the dataset: the click on row 2 makes record 3
  // current. The rectangle is in the viewport's coordinates, so the click goes there.
  QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(grade->model()->index(2, 1)).center());
  EXPECT_EQ(3, lista->MainTable.RecNo());

  // The filter dialog runs modally on screen; its Cancela ends the run.
  std::string dialogo;
  // Set before the click below, which does not return until the dialog has closed; the hook is the
  // only chance to act on it.
  fe->OnModalShown = [&](TForm& d) {
    dialogo = d.Name;
    Confere(d);
    QTest::mouseClick(Widget<QToolButton>(d, "B_Cancela"), Qt::LeftButton);
  };
  QTest::mouseClick(Widget<QToolButton>(*lista, "B_Filtro"), Qt::LeftButton);
  EXPECT_EQ("F_FiltroGlobal2", dialogo);
  EXPECT_EQ(0, fe->ModalDepth());
  // Cancelling the filter must leave the list with all its three rows.
  EXPECT_EQ(3, lista->MainTable.RecordCount());
}

TEST_F(Screens, TheEditorTakesTypedKeysAndSavesWithItsButton) {
  SemeiaItens();
  Direitos(0, 0, 0);
  formstest::ConsultaItens itens;
  itens.q.Open();
  auto* editor = Create<TF_EditorItem>(Application());
  editor->Liga(itens.q);
  // Plays the person's part while NovoRegistro is running the editor: it fills both fields and
  // saves.
  fe->OnModalShown = [&](TForm& f) {
    Confere(f);
    auto* id = Widget<QLineEdit>(f, "E_Id");
    QTest::mouseClick(id, Qt::LeftButton);
    QTest::keyClicks(id, "10");
    QTest::keyClick(id, Qt::Key_Return);  // Enter moves to the next box
    EXPECT_EQ(editor->E_Nome, f.ActiveControl());
    QTest::keyClicks(Widget<QLineEdit>(f, "E_Nome"), "Fraldinha");
    // Read back from the widget, to show that the typed text survived the trip through the
    // data-aware edit.
    EXPECT_EQ("Fraldinha", Widget<QLineEdit>(f, "E_Nome")->text().toStdString());
    QTest::mouseClick(Widget<QToolButton>(f, "B_Grava"), Qt::LeftButton);
  };
  editor->NovoRegistro(itens.q);
  EXPECT_EQ("Fraldinha", core::VarToStr(fx->Scalar("SELECT NOME FROM KORVA.ITEM_TESTE WHERE ID = 10")));
  // The three seeded rows plus the new one; counting committed rows shows that the save was not
  // left pending.
  EXPECT_EQ(4, ItensComitados());
}

TEST_F(Screens, TheSearchDialogAndThePreviewOpenModally) {
  SemeiaItens();
  // The search has to be installed before it is used below.
  nf::InstalaPesquisas();
  std::vector<std::string> nomes;
  fe->OnModalShown = [&](TForm& d) {
    Confere(d);
    nomes = Coluna(*Widget<QTableView>(d, "DBGrid1"), 1);
    QTest::mouseClick(Widget<QToolButton>(d, "B_OK"), Qt::LeftButton);
  };
  core::Variant escolhido = nf::PesquisaGlobal5().Open("SELECT ID, NOME FROM KORVA.ITEM_TESTE", 2, 2, 1, nf::pgSingle, "NOME");
  // The search is sorted by NOME, so the order differs from the browse list's. OK is clicked
  // without moving, which chooses the first row, Alcatra.
  EXPECT_EQ((std::vector<std::string>{"Alcatra", "Cupim d'Oeste", "Picanha"}), nomes);
  EXPECT_EQ("Alcatra", core::VarToStr(escolhido));

  auto* rel = Create<report::TReport>(Application());
  rel->Title = "Relação";
  // With a title band and no data, the report makes a single page.
  rel->AddBand(report::TBandType::btTitle, "Titulo", 40)->Add<report::TRLabel>("L")->Caption = "Relação de itens";
  auto* preview = Create<nf::TF_Preview>(Application());
  std::string status;
  // Replaces the search dialog's hook, whose grid and OK button the preview does not have. The
  // cast holds because only the preview is opened from here on.
  fe->OnModalShown = [&](TForm& d) {
    Confere(d);
    status = static_cast<nf::TF_Preview&>(d).L_Status->Caption();
    QTest::mouseClick(Widget<QToolButton>(d, "B_Sair"), Qt::LeftButton);
  };
  preview->Execute(*rel);
  EXPECT_EQ("Página 1 de 1", status);
}
