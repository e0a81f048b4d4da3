// The demo on screen: the module's road through the Qt front end.
#include "host/GuiCommand.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QPixmap>
#include <QScreen>
#include <QTabBar>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>

#include "host/Demo.h"
#include "host/ModuleSession.h"
#include "host/PrintCommand.h"
#include "platform/core/Exceptions.h"
#include "platform/host/CertificadoInspecao.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Owned.h"
#include "platform/qt/FrontEnd.h"
#include "platform/ui/Grid.h"

namespace host {

namespace {

bool HasDisplay() {
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (const char* s = std::getenv(v); s && *s) return true;
  return false;
}

template <class T>
T* Put(ui::TForm* f, ui::TWinControl* parent, const std::string& name, const std::string& caption) {
  T* c = new T(f);
  c->Name = name;
  c->SetParent(parent);
  c->SetCaption(caption);
  return c;
}

// --- the road walked unattended (--shots) --------------------------------------
//
// Each window is driven through its widgets as a clerk would (clicks on the
// buttons, boxes, grid rows and page tabs that the clerk sees) and saved as
// DIR/<name>.png when a clerk would look at it: the browser with its boxes
// ticked and the list shown, the header editor and its items page, the
// manager before and after Envia, the history and events windows, the
// certificate window and the printed pages.
class Passeio {
public:
  Passeio(ui::qt::TQtFrontEnd& fe, std::string dir, std::ostream& out) : fe_(fe), dir_(std::move(dir)), out_(out) {}

  void Mostrada(ui::TForm& f) {
    mostradas_.push_back(f.Name);
    Exposta(f);
    if (f.Name == "F_NotasFiscais") Navegador(f);
    else if (f.Name == "F_NotasFiscaisDetalhe") Editor(f);
    else if (f.Name == "F_eDoc") Gerenciador(f);
    else if (f.Name == "F_CertificadoInspecao") Certificado(f);
    else if (f.Name == "F_Consultar_Eventos_NFe") Eventos(f);
    else if (f.Name == "F_CartaCorrecaoEletronica") CartaCorrecao(f);
    else if (f.Name == "F_CartaCorrecaoEletronicaDetalhe") TextoCarta(f);
    else Foto(f, f.Name);
    // Whatever the road leaves open closes, as the window's close box does.
    if (f.Visible() && f.ModalResult() == ui::mrNone) Fecha(f);
  }

  // A box the road meets is saved, then answered with its default button.
  void Caixa(QMessageBox& box) {
    const std::string nome = "Caixa" + std::to_string(++caixas_);
    Salva(box.grab().toImage(), nome);
    out_ << "   box: " << box.text().toStdString() << "\n";
    QAbstractButton* b = box.defaultButton();
    if (!b) b = box.buttons().value(0);
    if (b) b->click();
  }

  // What went wrong on the way: a window the road did not reach, a click
  // that changed nothing, a window that showed unpainted. Empty: all well.
  std::vector<std::string> Faltas() const {
    std::vector<std::string> faltas = faltas_;
    for (const char* f : {"F_NotasFiscais", "F_HistoricoAlteracaoNFSaida", "F_Consultar_Eventos_NFe",
                          "F_NotasFiscaisDetalhe", "F_eDoc", "F_CertificadoInspecao", "F_PaginasImpressas",
                          "F_CartaCorrecaoEletronica", "F_CartaCorrecaoEletronicaDetalhe"})
      if (std::find(mostradas_.begin(), mostradas_.end(), f) == mostradas_.end())
        faltas.push_back(std::string("the road did not reach ") + f);
    return faltas;
  }

private:
  template <class T = QWidget>
  T* W(ui::TForm& f, const std::string& name) {
    ui::TComponent* c = f.FindComponent(name);
    return c ? qobject_cast<T*>(fe_.Widget(*c)) : nullptr;
  }

  // A press and release of the left button on the widget: with
  // NF_GUI_XDOTOOL set on an X server, through the X server (xdotool), as a
  // clerk's mouse; otherwise delivered to the widget as the window system's
  // events are.
  static bool PeloServidorX() {
    static const bool sim = std::getenv("NF_GUI_XDOTOOL") && QGuiApplication::platformName() == "xcb";
    return sim;
  }
  static void Clique(QWidget* w, QPoint em = {}) {
    if (!w) return;
    if (em.isNull()) em = w->rect().center();
    if (PeloServidorX()) {
      const QPoint g = w->mapToGlobal(em);
      const std::string comando =
          "xdotool mousemove --sync " + std::to_string(g.x()) + " " + std::to_string(g.y()) + " click 1";
      if (std::system(comando.c_str()) != 0) throw core::Exception("xdotool falhou: " + comando);
      Espera();
      return;
    }
    const QPointF local(em), global(w->mapToGlobal(em));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    Espera();
  }
  void Clica(ui::TForm& f, const std::string& name) {
    if (auto* b = W<QAbstractButton>(f, name); b && b->isVisible() && b->isEnabled()) Clique(b);
  }
  // Row `row` (from 0) of the form's grid.
  void Linha(ui::TForm& f, const std::string& grid, int row) {
    auto* t = W<QTableView>(f, grid);
    if (!t || row >= t->model()->rowCount()) return;
    const QModelIndex ix = t->model()->index(row, 0);
    t->scrollTo(ix);
    Clique(t->viewport(), t->visualRect(ix).center());
  }
  // The tab of the visible page whose caption holds `caption`.
  void Aba(ui::TForm& f, const std::string& pages, const std::string& caption) {
    auto* pc = dynamic_cast<ui::TPageControl*>(f.FindComponent(pages));
    QWidget* w = pc ? fe_.Widget(*pc) : nullptr;
    auto* bar = w ? w->findChild<QTabBar*>() : nullptr;
    if (!bar) return;
    for (int i = 0; i < bar->count(); ++i)
      if (bar->isTabVisible(i) && bar->tabText(i).remove('&').contains(QString::fromStdString(caption))) {
        Clique(bar, bar->tabRect(i).center());
        return;
      }
  }
  static void Espera() {
    for (int i = 0; i < (PeloServidorX() ? 20 : 5); ++i) {
      QApplication::processEvents();
      QThread::msleep(10);
    }
  }
  // A clerk acts on a window once it is on the screen: under a window
  // manager it is mapped, framed and placed a while after Qt shows it, and a
  // click sent before then lands on whatever lay there.
  void Exposta(ui::TForm& f) {
    QWidget* w = fe_.Window(f);
    for (int i = 0; i < 500 && !(w->windowHandle() && w->windowHandle()->isExposed()); ++i) {
      QApplication::processEvents();
      QThread::msleep(10);
    }
    if (!w->windowHandle() || !w->windowHandle()->isExposed()) faltas_.push_back(f.Name + " never came on the screen");
    Espera();
  }
  void Fecha(ui::TForm& f) {
    if (QWidget* w = fe_.Window(f)) w->close();
    Espera();
  }

  void Foto(ui::TForm& f, const std::string& nome) {
    Espera();
    QWidget* w = fe_.Window(f);
    // On a display, what the screen shows where the window is, as a clerk
    // sees it (through the compositor, when one runs; a window that never
    // painted shows as such); offscreen, the window's own rendering.
    QImage img;
    if (QGuiApplication::platformName() != "offscreen" && w->windowHandle() && w->screen()) {
      const QPoint at = w->mapToGlobal(QPoint(0, 0));
      img = w->screen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
    }
    if (img.isNull() || img.size() != w->size()) img = fe_.Grab(f);
    if (Cores(img) <= 2) faltas_.push_back(nome + " showed no painted controls");
    Salva(img, nome);
  }
  // How many colours a sample of the picture holds (one: nothing painted).
  static int Cores(const QImage& img) {
    std::set<QRgb> vistas;
    for (int y = 0; y < img.height(); y += 3)
      for (int x = 0; x < img.width(); x += 3) vistas.insert(img.pixel(x, y));
    return static_cast<int>(vistas.size());
  }
  void Salva(const QImage& img, const std::string& nome) {
    const std::string png = (std::filesystem::path(dir_) / (nome + ".png")).string();
    if (!img.save(QString::fromStdString(png), "PNG"))
      throw core::Exception("Não foi possível gravar o arquivo " + png);
    out_ << "   picture: " << png << "\n";
  }

  void Navegador(ui::TForm& f) {
    for (const char* caixa : {"CkbEmEmissao", "CkbEmitidas", "CkbCanceladas"}) {
      auto* c = dynamic_cast<ui::TCheckBox*>(f.FindComponent(caixa));
      const bool antes = c && c->Checked();
      Clique(W(f, caixa));
      if (!c || c->Checked() == antes) faltas_.push_back(std::string("a click on ") + caixa + " changed nothing");
    }
    Clica(f, "B_Localiza");
    if (auto* t = W<QTableView>(f, "DBGrid1"); !t || t->model()->rowCount() == 0)
      faltas_.push_back("the browser's list is empty after Localiza");
    Foto(f, f.Name);
    // The list is newest first: 1003, 1002 (with its history), 1001 (in issue).
    Linha(f, "DBGrid1", 1);
    Clica(f, "btnHistorico");
    Clica(f, "btnEventos");
    Linha(f, "DBGrid1", 2);
    Clica(f, "B_Altera");
    Linha(f, "DBGrid1", 2);
    Clica(f, "Btn_Edoc");
    Foto(f, "F_NotasFiscais_Enviada");
    // 1001, now authorised: a correction letter, then its events.
    Linha(f, "DBGrid1", 2);
    Clica(f, "btnCartaCorrecao");
    Clica(f, "btnEventos");
    Clica(f, "B_Sair");
  }
  void CartaCorrecao(ui::TForm& f) {
    Foto(f, f.Name);
    Clica(f, "B_Novo");
    Foto(f, "F_CartaCorrecaoEletronica_Enviada");
    Fecha(f);
  }
  // The letter's text typed into its memo, key by key, then "&OK".
  void TextoCarta(ui::TForm& f) {
    QWidget* memo = W(f, "cxMemoTextoCorrecao");
    Clique(memo);
    for (QChar c : QString::fromUtf8("Peso bruto correto: 262,00 kg")) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(memo, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(memo, &release);
    }
    Espera();
    Foto(f, f.Name);
    Clica(f, "B_Grava");
  }
  void Editor(ui::TForm& f) {
    Foto(f, f.Name);
    Aba(f, "PageControl1", "Itens");
    Foto(f, "F_NotasFiscaisDetalhe_Itens");
    Fecha(f);
  }
  void Gerenciador(ui::TForm& f) {
    Foto(f, f.Name);
    Clica(f, "btnEnvia");
    Foto(f, "F_eDoc_Envio");
    Fecha(f);
  }
  void Eventos(ui::TForm& f) {
    Clica(f, "B_Imprime");  // "Localizar": the events of the NF-e
    Foto(f, f.Name);
    Fecha(f);
  }
  void Certificado(ui::TForm& f) {
    Foto(f, f.Name);
    Clica(f, "B_Imprimir");
    Fecha(f);
  }

  ui::qt::TQtFrontEnd& fe_;
  std::string dir_;
  std::ostream& out_;
  int caixas_ = 0;
  std::vector<std::string> mostradas_, faltas_;
};

// The printed pages as text, in a window of their own.
class TF_PaginasImpressas : public ui::TForm {
public:
  explicit TF_PaginasImpressas(ui::TComponent* owner) : ui::TForm(owner) {
    Name = "F_PaginasImpressas";
    SetCaption("Páginas impressas");
    Width = 900;
    Height = 600;
    auto* barra = Put<ui::TPanel>(this, this, "Panel_Botoes", "");
    barra->Align = ui::TAlign::alBottom;
    barra->Height = 40;
    auto* fechar = Put<ui::TButton>(this, barra, "B_Fechar", "&Fechar");
    fechar->Left = 8;
    fechar->Top = 8;
    fechar->ModalResult = ui::mrOk;
    Paginas = Put<ui::TMemo>(this, this, "Paginas", "");
    Paginas->Align = ui::TAlign::alClient;
    Paginas->ReadOnly = true;
    Paginas->WordWrap = false;
    Paginas->Font.Name = "Courier New";
  }
  ui::TMemo* Paginas;
};

// The host's certificate window: the form the module prints from, filled
// from the demo's orders, with the host's own print and close buttons.
void JanelaCertificado(ModuleSession& module, std::ostream& out) {
  PreparaBanco(module.Session());
  TF_CertificadoInspecao* form = nullptr;
  ui::Application()->CreateForm(form);
  ui::Owned<TF_CertificadoInspecao> dono(form);
  OpcoesCertificado opcoes;
  opcoes.numeroDocumento = 501;
  PreencheCertificado(module.Session(), *form, opcoes);
  auto* barra = Put<ui::TPanel>(form, form, "Panel_Host", "");
  barra->Align = ui::TAlign::alBottom;
  barra->Height = 40;
  auto* imprimir = Put<ui::TButton>(form, barra, "B_Imprimir", "&Imprimir");
  imprimir->Left = 8;
  imprimir->Top = 8;
  auto* fechar = Put<ui::TButton>(form, barra, "B_Fechar", "&Fechar");
  fechar->Left = 96;
  fechar->Top = 8;
  fechar->ModalResult = ui::mrCancel;
  imprimir->OnClick = [&module, &out, form](ui::TObject*) {
    // The document type chosen on the form picks the export.
    ImpressaoHost job;
    job.exportacao = form->AdrockRadioGroup1->ItemIndex() == 0 ? "ex_impressao_guia_transito_nebrasco"
                                                               : "ex_impressao_certificado_sanitario_nebrasco";
    std::ostringstream texto;
    ImprimeFormulario(module, *form, job, texto);
    out << texto.str();
    TF_PaginasImpressas* paginas = nullptr;
    ui::Application()->CreateForm(paginas);
    ui::Owned<TF_PaginasImpressas> libera(paginas);
    paginas->Paginas->SetText(texto.str());
    paginas->ShowModal();
  };
  out << "-> the host's certificate window\n";
  form->ShowModal();
}

}  // namespace

int GuiCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const std::string& modulePath) {
  std::vector<std::string> demoArgs;
  std::string shots;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--shots" && i + 1 < args.size()) {
      shots = args[++i];
    } else if (args[i] == "--data" && i + 1 < args.size()) {
      demoArgs.push_back(args[i]);
      demoArgs.push_back(args[++i]);
    } else {
      err << "usage: nfhost gui [--data DIR] [--shots DIR]\n";
      return 2;
    }
  }
  if (shots.empty() && !HasDisplay()) {
    out << "No display: the demo runs on the console.\n";
    return DemoCommand(demoArgs, out, err, modulePath);
  }
  if (!shots.empty()) {
    // Unattended: on the display when there is one (the pictures are then
    // what the screen shows), else on Qt's offscreen platform.
    if (!HasDisplay()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::filesystem::create_directories(shots);
  }
  int argc = 1;
  char name[] = "nfhost";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Notas Fiscais");
  try {
    ui::qt::TQtFrontEnd fe;
    std::unique_ptr<Passeio> passeio;
    QTimer caixas;
    if (!shots.empty()) {
      passeio = std::make_unique<Passeio>(fe, shots, out);
      fe.OnModalShown = [p = passeio.get()](ui::TForm& f) { p->Mostrada(f); };
      QObject::connect(&caixas, &QTimer::timeout, [p = passeio.get()] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) p->Caixa(*box);
      });
      caixas.start(100);
    }
    std::string dataDir;
    for (size_t i = 0; i + 1 < demoArgs.size(); i += 2) dataDir = demoArgs[i + 1];
    if (dataDir.empty()) dataDir = DefaultDataDirectory();
    DemoReport report = OpenDemoDatabase(dataDir);
    PrintDemoReport(report, out);
    DemoDocumentManager manager(report.path);
    out << "Document manager: " << manager.BaseUrl() << " (local, for the demo's road)\n\n";
    ModuleRoadOptions road{report.path, modulePath};
    road.afterBrowser = [](ModuleSession& module, std::ostream& o) {
      module.Step("the host's certificate window", [&] { JanelaCertificado(module, o); });
    };
    RunModuleRoad(road, out);
    if (passeio)
      if (std::vector<std::string> faltas = passeio->Faltas(); !faltas.empty()) {
        for (const auto& f : faltas) err << "nfhost gui: " << f << "\n";
        return 1;
      }
    return 0;
  } catch (const std::exception& e) {
    err << "nfhost gui: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace host
