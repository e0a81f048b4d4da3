// The demo on screen: the module's road through the Qt front end.
#include "host/GuiCommand.h"

#include <QApplication>

#include <cstdlib>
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
#include "platform/ui/qt/FrontEnd.h"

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
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::filesystem::create_directories(shots);
  }
  int argc = 1;
  char name[] = "nfhost";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Notas Fiscais");
  try {
    ui::qt::TQtFrontEnd fe;
    if (!shots.empty()) {
      fe.OnModalShown = [&fe, &shots, &out](ui::TForm& f) {
        const std::string png = (std::filesystem::path(shots) / (f.Name + ".png")).string();
        fe.SavePng(f, png);
        out << "   picture: " << png << "\n";
        if (auto* imprimir = dynamic_cast<ui::TButton*>(f.FindComponent("B_Imprimir"))) imprimir->Click();
        f.Close();
      };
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
    return 0;
  } catch (const std::exception& e) {
    err << "nfhost gui: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace host
