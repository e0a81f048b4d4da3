// Console dialog service and modal host of nfhost.
#include "host/ConsoleUi.h"

#include <fstream>
#include <istream>
#include <ostream>

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

namespace nfhost {

namespace {

struct Botao {
  ui::TMsgDlgBtn bit;
  int result;
  const char* nome;       // as the box lists it
  const char* portugues;  // the caption a Portuguese box shows
};

const Botao kBotoes[] = {
    {ui::mbYes, ui::mrYes, "Yes", "Sim"},          {ui::mbNo, ui::mrNo, "No", "Não"},
    {ui::mbOK, ui::mrOk, "OK", "OK"},              {ui::mbCancel, ui::mrCancel, "Cancel", "Cancelar"},
    {ui::mbAbort, ui::mrAbort, "Abort", "Anular"}, {ui::mbRetry, ui::mrRetry, "Retry", "Repetir"},
    {ui::mbIgnore, ui::mrIgnore, "Ignore", "Ignorar"}, {ui::mbAll, ui::mrAll, "All", "Todos"},
    {ui::mbNoToAll, ui::mrNoToAll, "NoToAll", "Não para todos"},
    {ui::mbYesToAll, ui::mrYesToAll, "YesToAll", "Sim para todos"},
    {ui::mbHelp, ui::mrNone, "Help", "Ajuda"},
};

// A caption as the person types it: no accelerator mark, any letter case.
std::string Chave(const std::string& caption) {
  std::string s;
  for (char c : caption)
    if (c != '&') s += c;
  return core::UpperCase(core::Trim(s));
}

std::string Lista(const std::vector<std::string>& nomes) {
  std::string out;
  for (const auto& n : nomes) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// The box's button that `resposta` names, or nullptr.
const Botao* BotaoDaCaixa(ui::TMsgDlgButtons botoes, const std::string& resposta) {
  for (const auto& b : kBotoes)
    if ((botoes & b.bit) && (Chave(resposta) == Chave(b.nome) || Chave(resposta) == Chave(b.portugues)))
      return &b;
  return nullptr;
}

bool Le(std::istream* terminal, std::ostream& out, const std::string& pergunta, std::string& linha) {
  out << pergunta << std::flush;
  if (!terminal || !std::getline(*terminal, linha)) return false;
  linha = core::Trim(linha);
  return true;
}

void ImprimeControles(std::ostream& out, const ui::TWinControl& parent, int depth) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    ui::TControl* c = parent.Controls(i);
    if (!c->Visible()) continue;
    out << std::string(2 * depth, ' ') << c->Name << " (" << c->className() << ")";
    if (!c->Caption().empty()) out << " \"" << c->Caption() << "\"";
    if (!c->Enabled()) out << " [disabled]";
    out << "\n";
    if (auto* w = dynamic_cast<ui::TWinControl*>(c)) ImprimeControles(out, *w, depth + 1);
  }
}

// The buttons a person can click: visible and enabled, on visible parents.
void Clicaveis(const ui::TWinControl& parent, std::vector<ui::TControl*>& out) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    ui::TControl* c = parent.Controls(i);
    if (!c->Visible()) continue;
    bool botao = dynamic_cast<ui::TButton*>(c) || dynamic_cast<ui::TSpeedButton*>(c) ||
                 dynamic_cast<ui::TToolButton*>(c);
    if (botao && c->Enabled() && !c->Caption().empty()) out.push_back(c);
    if (auto* w = dynamic_cast<ui::TWinControl*>(c)) Clicaveis(*w, out);
  }
}

ui::TControl* BotaoDoForm(ui::TForm& form, const std::string& resposta) {
  std::vector<ui::TControl*> botoes;
  Clicaveis(form, botoes);
  for (auto* b : botoes)
    if (Chave(b->Caption()) == Chave(resposta)) return b;
  return nullptr;
}

std::vector<std::string> Legendas(ui::TForm& form) {
  std::vector<ui::TControl*> botoes;
  Clicaveis(form, botoes);
  std::vector<std::string> out;
  for (auto* b : botoes) {
    std::string legenda;
    for (char c : b->Caption())
      if (c != '&') legenda += c;
    out.push_back(legenda);
  }
  return out;
}

void Clica(ui::TControl& botao) {
  ui::Application()->Dispatch(&botao, [&botao] { botao.Click(); });
}

}  // namespace

std::vector<std::string> NomesBotoes(ui::TMsgDlgButtons buttons) {
  std::vector<std::string> out;
  for (const auto& b : kBotoes)
    if (buttons & b.bit) out.push_back(b.nome);
  return out;
}

// --- answers --------------------------------------------------------------------

void ConsoleAnswers::Add(const std::string& textAndButton) {
  size_t eq = textAndButton.rfind('=');
  if (eq == std::string::npos)
    throw core::Exception("An answer is written TEXT=BUTTON: \"" + textAndButton + "\"");
  answers_[textAndButton.substr(0, eq)] = textAndButton.substr(eq + 1);
}

void ConsoleAnswers::AddFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw core::Exception("Cannot read the answers file " + path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (core::Trim(line).empty() || line[0] == '#') continue;
    Add(line);
  }
}

const std::string* ConsoleAnswers::Find(const std::string& text) const {
  auto it = answers_.find(text);
  return it == answers_.end() ? nullptr : &it->second;
}

// --- message boxes ---------------------------------------------------------------

int ConsoleDialogService::MessageBox(const ui::MessageRequest& r) {
  const std::string botoes = Lista(NomesBotoes(r.Buttons));
  out_ << "[" << ui::MsgDlgTypeName(r.Kind) << "]";
  if (!r.Caption.empty()) out_ << " " << r.Caption << ":";
  out_ << " " << r.Text << " (" << botoes << ")";
  const Botao* escolhido = nullptr;
  if (const std::string* dada = answers_.Find(r.Text)) {
    escolhido = BotaoDaCaixa(r.Buttons, *dada);
    if (!escolhido) {
      out_ << "\n";
      throw core::Exception("The answer \"" + *dada + "\" to the message box \"" + r.Text +
                            "\" is none of its buttons: " + botoes);
    }
  } else if (terminal_) {
    out_ << "\n";
    std::string linha;
    while (!escolhido) {
      if (!Le(terminal_, out_, "Button (" + botoes + "): ", linha))
        throw core::Exception("No answer to the message box \"" + r.Text + "\": the input ended");
      escolhido = BotaoDaCaixa(r.Buttons, linha);
      if (!escolhido) out_ << "\"" << linha << "\" is not a button of this box.\n";
    }
  } else {
    out_ << "\n";
    throw core::Exception("No answer to the message box \"" + r.Text + "\" (buttons: " + botoes +
                          "): answer it at a terminal or give --answer \"" + r.Text + "=BUTTON\"");
  }
  out_ << " -> " << escolhido->nome << "\n";
  return escolhido->result;
}

bool ConsoleDialogService::FileDialog(const ui::FileDialogRequest& r, std::string&) {
  out_ << "[File dialog] " << r.Title << " -> cancelled\n";
  return false;
}

bool ConsoleDialogService::FolderDialog(const std::string& title, std::string&) {
  out_ << "[Folder dialog] " << title << " -> cancelled\n";
  return false;
}

bool ConsoleDialogService::PrinterDialog(ui::PrinterDialogRequest& r) {
  out_ << "[Printer dialog] " << r.PrinterName << " -> cancelled\n";
  return false;
}

// --- modal forms -----------------------------------------------------------------

void ConsoleModalHost::RunModal(ui::TForm& form) {
  out_ << "[Form] " << form.Name << " \"" << form.Caption() << "\"\n";
  ImprimeControles(out_, form, 1);
  if (const std::string* dada = answers_.Find(form.Name)) {
    ui::TControl* botao = BotaoDoForm(form, *dada);
    if (!botao)
      throw core::Exception("The answer \"" + *dada + "\" to the form " + form.Name +
                            " is none of its buttons: " + Lista(Legendas(form)));
    out_ << "  -> click \"" << botao->Caption() << "\"\n";
    Clica(*botao);
  } else if (terminal_) {
    std::string linha;
    while (form.ModalResult() == ui::mrNone) {
      if (!Le(terminal_, out_, "Click (" + Lista(Legendas(form)) + "; Enter closes): ", linha) || linha.empty())
        break;
      ui::TControl* botao = BotaoDoForm(form, linha);
      if (!botao) {
        out_ << "\"" << linha << "\" is not a button of this form.\n";
        continue;
      }
      Clica(*botao);
    }
  }
  if (form.ModalResult() == ui::mrNone) form.SetModalResult(ui::mrCancel);
  out_ << "  -> modal result " << form.ModalResult() << "\n";
}

}  // namespace nfhost
