// The Qt front end on small forms built in the tests: the widget tree
// mirrors the model, aligned and flowing layout, model changes reach the
// widgets, and clicks and keys given to the widgets reach the model, which
// keeps deciding.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "platform/core/DateTime.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataAware.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menus.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/RadioButton.h"
#include "platform/qt/FrontEnd.h"
#include "testkit/QtScreen.h"

using namespace ui;
using ui::qt::TQtFrontEnd;

namespace {

// Creates a control, names it and hangs it under the parent. The form passed to the constructor is
// the owner, and the name is what W_ and the tests later hand to FindComponent. The parent may be
// null, as for the tab sheets, which get their place from SetPageControl instead. An empty caption
// is not set at all, so the control keeps the one it was born with.
template <class T>
T* Put(TForm* f, TWinControl* parent, const std::string& name, const std::string& caption = "") {
  T* c = new T(f);
  c->Name = name;
  c->SetParent(parent);
  if (!caption.empty()) c->SetCaption(caption);
  return c;
}

// A window with one of each common control kind.
class TF_Amostra : public TForm {
public:
  // The order of creation is part of the fixture: a label comes right before the control it
  // describes, and the layout tests expect such a pair to share a row.
  explicit TF_Amostra(TComponent* owner) : TForm(owner) {
    Name = "F_Amostra";
    SetCaption("Amostra");
    Barra = Put<TPanel>(this, this, "Barra");
    Barra->Align = TAlign::alTop;
    Ferramentas = Put<TToolBar>(this, Barra, "Ferramentas");
    B_Novo = Put<TSpeedButton>(this, Ferramentas, "B_Novo", "&Novo");
    B_Novo->Hint = "Novo registro";
    B_Exclui = Put<TSpeedButton>(this, Ferramentas, "B_Exclui", "&Exclui");
    // Starts disabled so that one test can click it in vain and another can enable it while the
    // window is open.
    B_Exclui->SetEnabled(false);
    Rodape = Put<TLabel>(this, this, "Rodape", "Pronto");
    Rodape->Align = TAlign::alBottom;
    Paginas = Put<TPageControl>(this, this, "Paginas");
    Paginas->Align = TAlign::alClient;
    // Dados is attached before Outros, so it is tab 0 and the page that shows at first; tests that
    // need a control on Outros switch the page before they click it.
    Dados = Put<TTabSheet>(this, nullptr, "Dados", "&Dados");
    Dados->SetPageControl(Paginas);
    Outros = Put<TTabSheet>(this, nullptr, "Outros", "&Outros");
    Outros->SetPageControl(Paginas);
    LNome = Put<TLabel>(this, Dados, "LNome", "&Nome");
    Nome = Put<TEdit>(this, Dados, "Nome");
    LNome->FocusControl = Nome;
    LValor = Put<TLabel>(this, Dados, "LValor", "Valor");
    Valor = Put<TNumEdit>(this, Dados, "Valor");
    Ativo = Put<TCheckBox>(this, Dados, "Ativo", "&Ativo");
    Tipo = Put<TRadioGroup>(this, Dados, "Tipo", "Tipo");
    // The items go in before the index is set, so that index 0 has an entry, "Entrada", to point
    // at.
    Tipo->Items.Add("Entrada");
    Tipo->Items.Add("Saída");
    Tipo->SetItemIndex(0);
    Uf = Put<TComboBox>(this, Dados, "Uf");
    Uf->Style = TComboBoxStyle::csDropDownList;
    // No entry is chosen here, so the first pick a test makes is a real change of the index.
    for (auto s : {"MG", "SP", "RS"}) Uf->Items.Add(s);
    Obs = Put<TMemo>(this, Outros, "Obs");
    Grupo = Put<TGroupBox>(this, Outros, "Grupo", "Modo");
    // Both radio buttons have the group box as parent, which is what makes them exclude each
    // other.
    Rapido = Put<TRadioButton>(this, Grupo, "Rapido", "Rápido");
    Lento = Put<TRadioButton>(this, Grupo, "Lento", "Lento");
    Anexos = Put<TListView>(this, Outros, "Anexos");
    // An item is its caption followed by the texts of the further columns: row 1 shows "b.pdf" in
    // column 0 and "2 Kb" in column 1.
    Anexos->Items = {{"a.txt", {"3 bytes"}}, {"b.pdf", {"2 Kb"}}};
  }
  // Plain pointers to controls the form owns; a test that frees one of them must not go through
  // its field again.
  TPanel* Barra;
  TToolBar* Ferramentas;
  TSpeedButton *B_Novo, *B_Exclui;
  TLabel* Rodape;
  TPageControl* Paginas;
  TTabSheet *Dados, *Outros;
  TLabel *LNome, *LValor;
  TEdit* Nome;
  TNumEdit* Valor;
  TCheckBox* Ativo;
  TRadioGroup* Tipo;
  TComboBox* Uf;
  TMemo* Obs;
  TGroupBox* Grupo;
  TRadioButton *Rapido, *Lento;
  TListView* Anexos;
};

class FrontEndTest : public ::testing::Test {
protected:
  // Qt needs its application object before any widget is made, so that comes first. The front end
  // follows, and the form last, so that it comes to life with the front end already in place.
  void SetUp() override {
    testkit::OffscreenApp();
    fe = std::make_unique<TQtFrontEnd>();
    f = Create<TF_Amostra>(Application());
  }
  // The model is reset while the front end still exists, and the events this leaves in the queue
  // are run before the front end goes, so that nothing posted comes up after it.
  void TearDown() override {
    Application()->Reset();
    QApplication::processEvents();
    fe.reset();
  }
  template <class W>
  W* W_(const std::string& name) {
    // The name must belong to a component of the form, since the result of FindComponent is
    // dereferenced at once. A widget of another class than W gives null and a failure that names
    // the control.
    auto* w = qobject_cast<W*>(fe->Widget(*f->FindComponent(name)));
    EXPECT_TRUE(w) << name;
    return w;
  }
  // Shows the form, brings the widgets in line with the model and lets Qt settle, so that geometry
  // and visibility can be read afterwards. What a test sets before this call is checked as part of
  // the first build, what it sets later as a change to a live window.
  void Show() {
    f->Show();
    fe->Sync();
    QApplication::processEvents();
  }
  std::unique_ptr<TQtFrontEnd> fe;
  // Created through the application and not deleted here; a test that frees the form sets this to
  // null.
  TF_Amostra* f = nullptr;
};

}  // namespace

TEST_F(FrontEndTest, TheWindowMirrorsTheModelAndRendersToPng) {
  Show();
  QWidget* win = fe->Window(*f);
  EXPECT_TRUE(win->isVisible());
  // Comparing with an empty list, rather than asking whether it is empty, makes a failure print
  // the differences themselves.
  EXPECT_EQ(std::vector<std::string>{}, testkit::MirrorDifferences(*fe, *f));

  struct Case {
    const char* control;
    const char* widgetClass;
  };
  // Several model kinds share a widget class: the plain and the numeric edit are both a QLineEdit,
  // the radio group and the group box both a QGroupBox.
  const Case cases[] = {{"Barra", "QFrame"},
                        {"B_Novo", "QToolButton"}, {"Nome", "QLineEdit"}, {"Valor", "QLineEdit"},
                        {"Ativo", "QCheckBox"},    {"Tipo", "QGroupBox"}, {"Uf", "QComboBox"},
                        {"Obs", "QPlainTextEdit"}, {"Grupo", "QGroupBox"}, {"Rapido", "QRadioButton"},
                        {"Anexos", "QTreeWidget"}, {"Rodape", "QLabel"}};
  for (const Case& c : cases) {
    QWidget* w = fe->Widget(*f->FindComponent(c.control));
    ASSERT_TRUE(w) << c.control;
    // inherits also accepts derived classes, so the front end is free to use subclasses of the Qt
    // widgets.
    EXPECT_TRUE(w->inherits(c.widgetClass)) << c.control << " is " << w->metaObject()->className();
    // The mapping has to work backwards too, from the widget to the very same control.
    EXPECT_EQ(f->FindComponent(c.control), fe->Control(w)) << c.control;
  }
  EXPECT_EQ("Novo registro", W_<QToolButton>("B_Novo")->toolTip().toStdString());
  EXPECT_FALSE(W_<QToolButton>("B_Exclui")->isEnabled());
  // The label of a focus control keeps its accelerator.
  EXPECT_EQ("&Nome", W_<QLabel>("LNome")->text().toStdString());
  // The buddy is what makes Alt+N on the label move the focus to the edit in Qt.
  EXPECT_EQ(W_<QLineEdit>("Nome"), W_<QLabel>("LNome")->buddy());
  // The radio group's items and the list view's rows.
  auto* tipo = W_<QGroupBox>("Tipo");
  // The group is one control in the model, so its buttons have no control of their own to look up
  // and are reached as Qt children, in the order of the items.
  auto radios = tipo->findChildren<QRadioButton*>();
  ASSERT_EQ(2, radios.size());
  EXPECT_EQ("Saída", radios[1]->text().toStdString());
  EXPECT_TRUE(radios[0]->isChecked());
  auto* anexos = W_<QTreeWidget>("Anexos");
  ASSERT_EQ(2, anexos->topLevelItemCount());
  EXPECT_EQ("2 Kb", anexos->topLevelItem(1)->text(1).toStdString());
  // Only the active page shows; its tab bar names both.
  EXPECT_FALSE(fe->Widget(*f->Outros)->isVisibleTo(win));
  auto* tabs = fe->Widget(*f->Paginas)->findChild<QTabBar*>();
  ASSERT_EQ(2, tabs->count());
  EXPECT_EQ("&Outros", tabs->tabText(1).toStdString());

  // The process id in the name keeps test runs going on at the same time from overwriting each
  // other's picture.
  const auto png = std::filesystem::temp_directory_path() / ("nf-amostra-" + std::to_string(::getpid()) + ".png");
  fe->SavePng(*f, png.string());
  // The image is read into memory here, so the file can be removed before the checks, and a failed
  // check leaves nothing behind.
  QImage back(QString::fromStdString(png.string()));
  std::filesystem::remove(png);
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(win->size(), back.size());
  try {
    // The directory does not exist, so the write must fail and come back as the platform's own
    // exception with the path in its message. FAIL leaves the test if no exception is thrown.
    fe->SavePng(*f, "/nonexistent/amostra.png");
    FAIL() << "no error";
  } catch (const core::Exception& e) {
    EXPECT_EQ("Não foi possível gravar o arquivo /nonexistent/amostra.png", e.Message());
  }
}

TEST_F(FrontEndTest, AlignedControlsDockAndTheOthersFlow) {
  f->Width = 600;
  f->Height = 400;
  f->Barra->Height = 40;
  // Added after the page control, yet it still gets its strip on the left: the client-aligned
  // control takes what the others leave, whatever the order of creation.
  auto* lado = Put<TPanel>(f, f, "Lado");
  lado->Align = TAlign::alLeft;
  lado->Width = 90;
  auto* fixo = Put<TButton>(f, f->Dados, "Fixo", "Fixo");
  // Unlike the other controls on this page, this one has a position and size of its own, so the
  // flow must not move it.
  fixo->Left = 300;
  fixo->Top = 20;
  fixo->Width = 80;
  fixo->Height = 30;
  Show();
  // The form's controls are measured against this inner widget, found by its object name, and not
  // against the window.
  QWidget* client = fe->Window(*f)->findChild<QWidget*>("client");
  const QRect all = client->rect();
  const QRect barra = fe->Widget(*f->Barra)->geometry();
  const QRect rodape = fe->Widget(*f->Rodape)->geometry();
  const QRect lado_ = fe->Widget(*lado)->geometry();
  const QRect paginas = fe->Widget(*f->Paginas)->geometry();
  EXPECT_EQ(QRect(0, 0, all.width(), 40), barra);
  // The test gives the footer no height, so it is checked by its lower edge, and its top then
  // serves as the limit for the panels above it.
  EXPECT_EQ(all.bottom(), rodape.bottom());
  EXPECT_EQ(all.width(), rodape.width());
  // The left panel fits between the bar and the footer. With a footer starting at y = 380, for
  // example, it would be 340 high, and the pages would start at x = 90 with the same height.
  EXPECT_EQ(QRect(0, 40, 90, rodape.top() - 40), lado_);
  EXPECT_EQ(QRect(90, 40, all.width() - 90, rodape.top() - 40), paginas);
  // Tool bar buttons flow left to right.
  const QRect novo = fe->Widget(*f->B_Novo)->geometry();
  const QRect exclui = fe->Widget(*f->B_Exclui)->geometry();
  EXPECT_EQ(novo.top(), exclui.top());
  EXPECT_GT(exclui.left(), novo.right());
  // A label and the control after it share a row; the next row is below.
  const QRect lnome = fe->Widget(*f->LNome)->geometry();
  const QRect nome = fe->Widget(*f->Nome)->geometry();
  const QRect valor = fe->Widget(*f->Valor)->geometry();
  EXPECT_LT(lnome.right(), nome.left());
  // The label's middle has to lie within the height of the edit; the two may differ in height, so
  // their tops are not compared.
  EXPECT_LE(nome.top(), lnome.center().y());
  EXPECT_GE(nome.bottom(), lnome.center().y());
  // The edits start at the same x although their labels differ in text, so the labels form a
  // column.
  EXPECT_EQ(nome.left(), valor.left());
  EXPECT_GT(valor.top(), nome.bottom());
  // A designed position and size are kept.
  const QRect sheet = fe->Widget(*f->Dados)->geometry();
  EXPECT_EQ(QRect(300, 20, 80, 30), fe->Widget(*fixo)->geometry());
  EXPECT_EQ(600, fe->Window(*f)->width());
  (void)sheet;
}

TEST_F(FrontEndTest, ModelChangesReachTheWidgets) {
  Show();
  f->B_Exclui->SetEnabled(true);
  f->B_Novo->SetCaption("&Incluir");
  f->Rodape->SetVisible(false);
  f->Nome->SetText("Picanha");
  f->Ativo->SetChecked(true);
  f->Uf->SetItemIndex(2);
  f->Tipo->SetItemIndex(1);
  // Only Lento is touched; that Rapido ends up unchecked in Qt as well is checked below.
  f->Lento->SetChecked(true);
  // The model is given CR LF line ends, while the Qt editor reports a bare LF, hence the different
  // text expected below.
  f->Obs->SetText("linha 1\r\nlinha 2");
  f->Paginas->SetActivePage(f->Outros);
  // This button joins after the window was built and on a page that is no longer the active one.
  // Put sets its caption after the parent, so the caption has to arrive as well as the widget.
  auto* nova = Put<TButton>(f, f->Dados, "Nova", "No&va");
  QApplication::processEvents();  // the notices are handled from the event loop

  QWidget* win = fe->Window(*f);
  EXPECT_TRUE(W_<QToolButton>("B_Exclui")->isEnabled());
  EXPECT_EQ("&Incluir", W_<QToolButton>("B_Novo")->text().toStdString());
  EXPECT_FALSE(W_<QLabel>("Rodape")->isVisibleTo(win));
  EXPECT_EQ("Picanha", W_<QLineEdit>("Nome")->text().toStdString());
  EXPECT_TRUE(W_<QCheckBox>("Ativo")->isChecked());
  EXPECT_EQ("RS", W_<QComboBox>("Uf")->currentText().toStdString());
  EXPECT_TRUE(W_<QGroupBox>("Tipo")->findChildren<QRadioButton*>()[1]->isChecked());
  EXPECT_TRUE(W_<QRadioButton>("Lento")->isChecked());
  EXPECT_FALSE(W_<QRadioButton>("Rapido")->isChecked());
  EXPECT_EQ("linha 1\nlinha 2", W_<QPlainTextEdit>("Obs")->toPlainText().toStdString());
  EXPECT_TRUE(fe->Widget(*f->Outros)->isVisibleTo(win));
  EXPECT_FALSE(fe->Widget(*f->Dados)->isVisibleTo(win));
  ASSERT_TRUE(fe->Widget(*nova));
  EXPECT_EQ("No&va", W_<QPushButton>("Nova")->text().toStdString());
  EXPECT_EQ(std::vector<std::string>{}, testkit::MirrorDifferences(*fe, *f));

  // A freed control takes its widget along; a freed form its window.
  QPointer<QWidget> gone = fe->Widget(*f->Obs);
  f->Obs->Free();
  // Widgets given to deleteLater are not deleted by processEvents in this place, so the deferred
  // deletions are sent by hand; the null receiver means those of all objects.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
  QPointer<QWidget> window = win;
  f->Free();
  f = nullptr;
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

TEST_F(FrontEndTest, ClicksGoToTheModel) {
  int novos = 0, ativos = 0, ufs = 0;
  f->B_Novo->OnClick = [&](TObject*) { ++novos; };
  f->B_Exclui->OnClick = [&](TObject*) { ADD_FAILURE() << "a disabled button was clicked"; };
  f->Ativo->OnClick = [&](TObject*) { ++ativos; };
  f->Uf->OnChange = [&](TObject*) { ++ufs; };
  Show();

  QTest::mouseClick(W_<QToolButton>("B_Novo"), Qt::LeftButton);
  // A click on the disabled button must end in the widget; its handler reports a failure if it
  // ever runs.
  QTest::mouseClick(W_<QToolButton>("B_Exclui"), Qt::LeftButton);
  EXPECT_EQ(1, novos);

  QTest::mouseClick(W_<QCheckBox>("Ativo"), Qt::LeftButton);
  // One click must toggle the state once. Were Qt and the model both to flip it, it would be back
  // to unchecked, and the count below shows that the handler ran a single time.
  EXPECT_TRUE(f->Ativo->Checked());
  EXPECT_EQ(1, ativos);
  EXPECT_EQ(f->Ativo, f->ActiveControl());  // the click focused it first
  EXPECT_TRUE(W_<QCheckBox>("Ativo")->isChecked());

  auto radios = W_<QGroupBox>("Tipo")->findChildren<QRadioButton*>();
  QTest::mouseClick(radios[1], Qt::LeftButton);
  EXPECT_EQ(1, f->Tipo->ItemIndex());
  EXPECT_FALSE(radios[0]->isChecked());

  // Qt emits activated for a choice by the user and not for setCurrentIndex, so the signal stands
  // in for the open list and cannot be mistaken for an update from the model.
  W_<QComboBox>("Uf")->activated(1);  // what picking "SP" in the list emits
  EXPECT_EQ(1, f->Uf->ItemIndex());
  EXPECT_EQ(1, ufs);
  EXPECT_EQ(f->Uf, f->ActiveControl());

  // A page tab: the model may refuse the change, and the bar follows it.
  auto* tabs = fe->Widget(*f->Paginas)->findChild<QTabBar*>();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  EXPECT_EQ(f->Outros, f->Paginas->ActivePage());
  EXPECT_TRUE(fe->Widget(*f->Outros)->isVisible());
  // From here on the model refuses to leave the page. Qt's tab bar moves by itself on a click, so
  // it has to be set back to tab 1.
  f->Paginas->OnChanging = [](TObject*, bool& allow) { allow = false; };
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
  EXPECT_EQ(f->Outros, f->Paginas->ActivePage());
  EXPECT_EQ(1, tabs->currentIndex());

  // Lento and the list are on Outros, which the refused change above has left showing.
  QTest::mouseClick(W_<QRadioButton>("Lento"), Qt::LeftButton);
  EXPECT_TRUE(f->Lento->Checked());
  auto* anexos = W_<QTreeWidget>("Anexos");
  // An item view takes its mouse input on the viewport, and visualItemRect is in the viewport's
  // coordinates.
  QTest::mouseClick(anexos->viewport(), Qt::LeftButton, {},
                    anexos->visualItemRect(anexos->topLevelItem(1)).center());
  EXPECT_EQ(1, f->Anexos->ItemIndex);
}

TEST_F(FrontEndTest, KeysGoToTheModelWhichKeepsDeciding) {
  f->Nome->OnKeyPress = [](TObject*, char32_t& k) {
    // Setting the key to 0 swallows it. Typing "a1b2" therefore leaves "ab" in the model and in
    // the widget alike.
    if (k >= U'0' && k <= U'9') k = 0;  // the form refuses digits here
  };
  auto* menu = new TPopupMenu(f);
  int gravou = 0;
  // The item sits in the form's popup menu, which stays closed throughout; its short-cut has to
  // work all the same.
  menu->AddItem("Grava1", "&Grava", "Ctrl+S")->OnClick = [&](TObject*) { ++gravou; };
  f->PopupMenu = menu;
  Show();
  QWidget* win = fe->Window(*f);

  auto* nome = W_<QLineEdit>("Nome");
  QTest::mouseClick(nome, Qt::LeftButton);
  // The keys that follow belong to this edit, so the test stops if the click did not focus it.
  ASSERT_EQ(f->Nome, f->ActiveControl());
  QTest::keyClicks(nome, "a1b2");
  EXPECT_EQ("ab", f->Nome->Text());
  EXPECT_EQ("ab", nome->text().toStdString());
  QTest::keyClick(nome, Qt::Key_Backspace);
  EXPECT_EQ("a", f->Nome->Text());

  // The numeric edit filters keys itself; a refused key beeps.
  auto* valor = W_<QLineEdit>("Valor");
  QTest::keyClick(nome, Qt::Key_Tab);
  EXPECT_EQ(f->Valor, f->ActiveControl());
  const int beeps = Application()->BeepCount();
  // Five keys: "1", "2", "," and "5" are taken, with the comma as decimal mark, and "x" is
  // refused, which makes one beep more. The text stays "12,5" until Tab leaves the field and turns
  // it into "12,50".
  QTest::keyClicks(valor, "12,5x");
  EXPECT_EQ(Application()->BeepCount(), beeps + 1);
  EXPECT_DOUBLE_EQ(12.5, static_cast<double>(f->Valor->Value()));
  EXPECT_EQ(f->Valor->Text(), valor->text().toStdString());
  QTest::keyClick(valor, Qt::Key_Tab);
  EXPECT_EQ("12,50", valor->text().toStdString());  // formatted when it leaves

  // Menu short-cuts and accelerators.
  QTest::keyClick(win, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(1, gravou);
  // Alt+A comes while Dados, the page of the check box, is showing; Alt+O then switches to the
  // other page.
  QTest::keyClick(win, Qt::Key_A, Qt::AltModifier);
  EXPECT_TRUE(f->Ativo->Checked());
  QTest::keyClick(win, Qt::Key_O, Qt::AltModifier);
  EXPECT_EQ(f->Outros, f->Paginas->ActivePage());
}

TEST_F(FrontEndTest, AFocusTheModelRefusesStaysAndTheErrorIsAQtBox) {
  auto* data = Put<TDateEdit>(f, f->Dados, "Data");
  Show();
  QTest::mouseClick(W_<QLineEdit>("Data"), Qt::LeftButton);
  QTest::keyClicks(W_<QLineEdit>("Data"), "31/02/2026");
  std::string texto, titulo;
  // The handler is set before the click because the click does not return until the box is closed.
  // Texts are copied out here, as the box is at hand only while it is open.
  testkit::WhenDialogOpens([&](QWidget& box) {
    // This is the object name QMessageBox gives to its text label.
    texto = box.findChild<QLabel*>("qt_msgbox_label")->text().toStdString();
    titulo = box.windowTitle().toStdString();
    testkit::ButtonOf(box, "OK")->click();
  });
  QTest::mouseClick(W_<QLineEdit>("Nome"), Qt::LeftButton);
  EXPECT_EQ("'31/02/2026' is not a valid date", texto);
  EXPECT_EQ("Notas Fiscais", titulo);  // the application's title, as the model asks
  // The edit that was clicked does not get the focus; the date field with the bad entry keeps it.
  EXPECT_EQ(data, f->ActiveControl());
}

TEST_F(FrontEndTest, MessageAndFileDialogsGoThroughQt) {
  std::string titulo;
  testkit::WhenDialogOpens([&](QWidget& box) {
    titulo = box.windowTitle().toStdString();
    testkit::ButtonOf(box, "No")->click();
  });
  // MessageDlg blocks until the handler above has pressed a button. With no title passed, the box
  // is named after its type.
  EXPECT_EQ(mrNo, MessageDlg("Excluir o registro?", TMsgDlgType::mtConfirmation, mbYesNo));
  EXPECT_EQ("Confirmation", titulo);

  // A box with a check box: the button and the box's final state come back.
  bool marcadoNaCaixa = false;
  testkit::WhenDialogOpens([&](QWidget& box) {
    titulo = box.windowTitle().toStdString();
    auto* check = box.findChild<QCheckBox*>("CheckBox");
    ASSERT_TRUE(check);
    EXPECT_EQ(check->text().toStdString(), "Modo Rascunho.");
    // The variable starts as false, so true here shows that the caller's initial state reached the
    // box. The handler then clears the check, and marcado must come back as false together with
    // mrYes.
    marcadoNaCaixa = check->isChecked();
    check->setChecked(false);
    testkit::ButtonOf(box, "Yes")->click();
  });
  bool marcado = true;
  EXPECT_EQ(mrYes, MessageDlgCheck("Carta Frete  Nº [12021] já impressa.\rDeseja reimprimir?",
                                   "Reimpressão de Carta frete", TMsgDlgType::mtConfirmation, mbYesNo,
                                   "Modo Rascunho.", marcado));
  EXPECT_TRUE(marcadoNaCaixa);
  EXPECT_FALSE(marcado);
  EXPECT_EQ("Reimpressão de Carta frete", titulo);

  const auto arquivo = std::filesystem::temp_directory_path() / ("nf-planilha-" + std::to_string(::getpid()) + ".xlsx");
  { std::ofstream(arquivo) << "x"; }
  QStringList filtros;
  testkit::WhenDialogOpens([&](QWidget& d) {
    auto* fd = qobject_cast<QFileDialog*>(&d);
    ASSERT_TRUE(fd);
    filtros = fd->nameFilters();
    fd->selectFile(QString::fromStdString(arquivo.string()));
    // accept is a protected slot of QFileDialog, so it is called by name.
    QMetaObject::invokeMethod(fd, "accept");
  });
  TOpenDialog abre(nullptr);
  // The filter is made of pairs, a text and a pattern, split by bars. The pattern from the second
  // half ends up in the brackets: "Excel XLSX (*.xlsx)|*.XLSX" becomes "Excel XLSX (*.XLSX)", and
  // "*.*" becomes "*", since Qt would take the dot literally and miss names without one.
  abre.Filter = "Excel XLSX (*.xlsx)|*.XLSX|Todos os arquivos (*.*)|*.*";
  abre.InitialDir = arquivo.parent_path().string();
  EXPECT_TRUE(abre.Execute());
  std::filesystem::remove(arquivo);
  EXPECT_EQ(arquivo.string(), abre.FileName);
  EXPECT_EQ((QStringList{"Excel XLSX (*.XLSX)", "Todos os arquivos (*)"}), filtros);
}

namespace {
// A dialog whose OK button ends the run with mrOk.
class TF_Dialogo : public TForm {
public:
  explicit TF_Dialogo(TComponent* owner) : TForm(owner) {
    Name = "F_Dialogo";
    SetCaption("Confirma");
    OK = Put<TButton>(this, this, "OK", "&OK");
    // The result on the button is enough to end a modal run; no OnClick handler is needed.
    OK->ModalResult = mrOk;
  }
  TButton* OK;
};
}  // namespace

TEST_F(FrontEndTest, AModalRunIsAQtEventLoopThatEndsWithTheModalResult) {
  auto* d = Create<TF_Dialogo>(Application());
  int perguntas = 0, mostrado = 0;
  // The counter goes up before the comparison: 1 > 1 refuses the first close, 2 > 1 allows the
  // second, and later ones pass too.
  d->OnCloseQuery = [&](TObject*, bool& pode) { pode = ++perguntas > 1; };  // the first close is refused
  // Called from inside the modal run, which is why it can press OK while ShowModal below has not
  // yet returned.
  fe->OnModalShown = [&](TForm& m) {
    ++mostrado;
    EXPECT_EQ(d, &m);
    EXPECT_TRUE(fe->Window(m)->isVisible());
    EXPECT_EQ(Qt::ApplicationModal, fe->Window(m)->windowModality());
    QTest::mouseClick(static_cast<QPushButton*>(fe->Widget(*d->OK)), Qt::LeftButton);
  };
  // The run goes: shown, OK, refused, shown again, OK, allowed. That makes two questions and two
  // calls of OnModalShown before mrOk comes back.
  EXPECT_EQ(mrOk, d->ShowModal());
  EXPECT_EQ(2, perguntas);
  EXPECT_EQ(2, mostrado);  // shown again after the refusal
  QApplication::processEvents();
  // The form is hidden, not freed, so it can be run a second time below.
  EXPECT_FALSE(fe->Window(*d)->isVisible());
  EXPECT_EQ(0, fe->ModalDepth());

  // Closing the window ends the run as Cancel.
  fe->OnModalShown = [&](TForm& m) { fe->Window(m)->close(); };
  EXPECT_EQ(mrCancel, d->ShowModal());
}

namespace {
// A click as the window system delivers it: through the window, where Qt
// drops input to windows a modal one blocks (QTest on a widget skips that).
void ClickThroughWindow(QWidget* w, QPoint at = {}) {
  // A null point, which is also (0, 0), stands for the middle of the widget, so the top left
  // corner itself cannot be asked for.
  if (at.isNull()) at = w->rect().center();
  QWidget* top = w->window();
  // The window handle exists once the native window was created, so the widget's window must have
  // been shown before. The point is turned from the widget's coordinates into the window's.
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, at));
  QApplication::processEvents();
}

// How many colours a picture holds (1: a flat colour, nothing painted).
int Colours(const QImage& image) {
  std::set<QRgb> seen;
  // Looks at every second pixel in both directions, so the count may be lower than the true number
  // of colours but never higher. An empty image gives 0.
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) seen.insert(image.pixel(x, y));
  return static_cast<int>(seen.size());
}
}  // namespace

// The road a clerk takes: the window is shown modally, a button opens a
// child window that closes, and the parent takes the mouse and keys again,
// whether the child was freed after its run or kept.
TEST_F(FrontEndTest, AClosedChildGivesTheMouseBackToItsParent) {
  // Both passes use the same form, so what the first pass leaves in it has to be reset or allowed
  // for in the second.
  for (bool freed : {true, false}) {
    SCOPED_TRACE(freed ? "child freed" : "child kept");
    TF_Dialogo* kept = freed ? nullptr : Create<TF_Dialogo>(Application());
    int filhos = 0;
    f->B_Novo->OnClick = [&](TObject*) {
      ++filhos;
      if (kept) {
        kept->ShowModal();
        return;
      }
      auto* d = Create<TF_Dialogo>(Application());
      d->ShowModal();
      d->Free();
    };
    bool ativo = false;
    std::string nome;
    // Called for the parent's run and, nested in it, for the child's. The click on B_Novo below
    // opens the child from within its handler, so this function is entered again for the child and
    // presses its OK before that click returns.
    fe->OnModalShown = [&](TForm& m) {
      if (&m != f) {
        QImage child = fe->Grab(m);
        EXPECT_GT(Colours(child), 2) << "the child window is not painted";
        ClickThroughWindow(fe->Widget(*static_cast<TF_Dialogo&>(m).OK));
        return;
      }
      ClickThroughWindow(W_<QToolButton>("B_Novo"));
      ASSERT_EQ(1, filhos);
      // One run is left, the parent's own; a 2 here would mean the child is still holding the
      // input.
      ASSERT_EQ(1, fe->ModalDepth()) << "the child's run did not end";
      // Back on the parent: a click changes the model, and so do keys.
      const bool antes = f->Ativo->Checked();
      ClickThroughWindow(W_<QCheckBox>("Ativo"));
      ativo = f->Ativo->Checked() != antes;
      ClickThroughWindow(W_<QLineEdit>("Nome"));
      // The keys go to the window, and Qt passes them on to whatever has the focus, so they arrive
      // in Nome only if the click before really focused it.
      for (char k : std::string("Alcatra")) QTest::keyClick(fe->Window(*f)->windowHandle(), k);
      QApplication::processEvents();
      nome = f->Nome->Text();
      // Ends the parent's run; ShowModal below returns because of this.
      f->Close();
    };
    // Emptied for each pass, or the second would type behind the text of the first.
    f->Nome->SetText("");
    f->ShowModal();
    EXPECT_TRUE(ativo) << "the parent ignored the click after the child closed";
    EXPECT_EQ("Alcatra", nome);
    if (kept) kept->Free();
    // The callback refers to locals of this pass, so it is taken off before they go out of scope.
    fe->OnModalShown = nullptr;
  }
}

// Each window's picture shows its controls painted, not one flat colour.
TEST_F(FrontEndTest, AGrabShowsTheControlsPainted) {
  Show();
  EXPECT_GT(Colours(fe->Grab(*f)), 4);
  auto* d = Create<TF_Dialogo>(Application());
  d->Show();
  QApplication::processEvents();
  EXPECT_GT(Colours(fe->Grab(*d)), 2);
}

// A panel designed too low for its buttons grows to hold them, in rows
// that wrap at the window's width; a caption and the data text after it
// share a row.
TEST_F(FrontEndTest, EveryButtonOfAPanelIsReachableAndDataTextsHaveTheirCaptions) {
  f->Width = 500;
  auto* painel = Put<TPanel>(f, f->Dados, "Operacoes");
  painel->Height = 30;
  Put<TLabel>(f, painel, "lblOperacoes", "Operações");
  std::vector<TSpeedButton*> botoes;
  int clicado = -1;
  for (int i = 0; i < 16; ++i) {
    auto* b = Put<TSpeedButton>(f, painel, "Botao" + std::to_string(i), "Operação " + std::to_string(i));
    // The index is captured by value, so each button reports its own number, while the result
    // variable is shared by reference.
    b->OnClick = [&clicado, i](TObject*) { clicado = i; };
    botoes.push_back(b);
  }
  auto* rotulo = Put<TLabel>(f, f->Dados, "LabelChave", "Chave de acesso");
  // Created right after its caption, which is what pairs the two in the flow.
  auto* chave = Put<TDBText>(f, f->Dados, "DBTextChave");
  Show();
  QWidget* win = fe->Window(*f);
  QWidget* panel = fe->Widget(*painel);
  for (TSpeedButton* b : botoes) {
    QWidget* w = fe->Widget(*b);
    SCOPED_TRACE(b->Name);
    // A widget's geometry is relative to its parent, so it can be held against the panel's own
    // rectangle directly.
    EXPECT_TRUE(panel->rect().contains(w->geometry())) << "cut by its panel";
    // The point at x = width lies one pixel past the button's right edge, so it may equal the
    // window's width but not exceed it.
    EXPECT_LE(w->mapTo(win, QPoint(w->width(), 0)).x(), win->width()) << "off the window";
  }
  EXPECT_GT(fe->Widget(*botoes.back())->y(), fe->Widget(*botoes.front())->y());  // wrapped
  QTest::mouseClick(static_cast<QToolButton*>(fe->Widget(*botoes.back())), Qt::LeftButton);
  // The last of 16 buttons has index 15; the starting value of -1 would mean that no click
  // arrived.
  EXPECT_EQ(15, clicado);
  const QRect r = fe->Widget(*rotulo)->geometry(), c = fe->Widget(*chave)->geometry();
  EXPECT_LT(r.right(), c.left());
  EXPECT_EQ(r.center().y(), c.center().y());
}
