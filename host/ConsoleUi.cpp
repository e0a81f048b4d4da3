// Console dialog service and modal host of nfhost.
#include "host/ConsoleUi.h"

#include <fstream>
#include <map>
#include <istream>
#include <ostream>

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"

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
    if (auto* caixa = dynamic_cast<ui::TCheckBox*>(c); caixa && caixa->Checked()) out << " [x]";
    if (!c->Enabled()) out << " [disabled]";
    out << "\n";
    // A memo's text is what the window says (the error window's message).
    if (auto* memo = dynamic_cast<ui::TMemo*>(c))
      for (int l = 0; l < memo->Lines.Count(); ++l) out << std::string(2 * depth + 2, ' ') << "| " << memo->Lines[l] << "\n";
    if (auto* w = dynamic_cast<ui::TWinControl*>(c)) ImprimeControles(out, *w, depth + 1);
  }
}

// What a person can click: buttons and check boxes, visible and enabled, on
// visible parents.
void Clicaveis(const ui::TWinControl& parent, std::vector<ui::TControl*>& out) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    ui::TControl* c = parent.Controls(i);
    if (!c->Visible()) continue;
    bool botao = dynamic_cast<ui::TButton*>(c) || dynamic_cast<ui::TSpeedButton*>(c) ||
                 dynamic_cast<ui::TToolButton*>(c) || dynamic_cast<ui::TCheckBox*>(c);
    if (botao && c->Enabled() && !c->Caption().empty()) out.push_back(c);
    if (auto* w = dynamic_cast<ui::TWinControl*>(c)) Clicaveis(*w, out);
  }
}

template <class T>
void Coleta(const ui::TWinControl& parent, std::vector<T*>& out) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    ui::TControl* c = parent.Controls(i);
    if (!c->Visible()) continue;
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    if (auto* w = dynamic_cast<ui::TWinControl*>(c)) Coleta(*w, out);
  }
}

constexpr int kLinhasGrade = 20;

// A grid as the person sees it: its columns and its rows, the current one
// marked.
std::string TextoGrade(ui::TDBGrid& grade) {
  ui::IGridData* dados = grade.Data();
  int linhas = dados ? dados->RecordCount() : 0;
  std::string out = "  " + grade.Name + " (" + std::to_string(linhas) + (linhas == 1 ? " row" : " rows") + ")";
  if (linhas == 0) return out + "\n";
  out += ":\n     ";
  for (int c = 0; c < grade.ColumnCount(); ++c) out += (c ? " | " : "") + grade.Column(c).Title.Caption;
  out += "\n";
  int atual = dados->CurrentRecord();
  for (int r = 0; r < linhas && r < kLinhasGrade; ++r) {
    std::string numero = "#" + std::to_string(r + 1);
    out += std::string(r == atual ? "  > " : "    ") + numero + " ";
    for (int c = 0; c < grade.ColumnCount(); ++c) out += (c ? " | " : "") + grade.CellText(r, c);
    out += "\n";
  }
  if (linhas > kLinhasGrade) out += "    ... " + std::to_string(linhas - kLinhasGrade) + " more\n";
  return out;
}

// A table view's grid the same way, in the view's order; the row of the
// data's current record is marked.
std::string TextoGrade(ui::TcxGrid& grade) {
  ui::TcxGridDBTableView* vista = grade.ActiveView;
  int linhas = vista && vista->Data() ? vista->ViewRowCount() : 0;
  std::string out = "  " + grade.Name + " (" + std::to_string(linhas) + (linhas == 1 ? " row" : " rows") + ")";
  if (linhas == 0) return out + "\n";
  std::vector<ui::TcxGridColumn*> colunas = vista->VisibleColumns();
  out += ":\n     ";
  for (size_t c = 0; c < colunas.size(); ++c) out += (c ? " | " : "") + colunas[c]->Caption;
  out += "\n";
  int atual = vista->Data()->CurrentRecord();
  for (int r = 0; r < linhas && r < kLinhasGrade; ++r) {
    out += std::string(vista->RecordOfRow(r) == atual ? "  > " : "    ") + "#" + std::to_string(r + 1) + " ";
    for (size_t c = 0; c < colunas.size(); ++c) out += (c ? " | " : "") + vista->DisplayText(r, *colunas[c]);
    out += "\n";
  }
  if (linhas > kLinhasGrade) out += "    ... " + std::to_string(linhas - kLinhasGrade) + " more\n";
  return out;
}

// What a modal run has shown of the form's grids and progress memos, to
// print only what changed after each action.
class Painel {
public:
  explicit Painel(ui::TForm& form) : form_(form) {}
  void Imprime(std::ostream& out) {
    std::vector<ui::TDBGrid*> grades;
    Coleta(form_, grades);
    for (auto* g : grades) Mostra(out, g, TextoGrade(*g));
    std::vector<ui::TcxGrid*> vistas;
    Coleta(form_, vistas);
    for (auto* g : vistas) Mostra(out, g, TextoGrade(*g));
    std::vector<ui::TRichEdit*> memos;
    Coleta(form_, memos);
    for (auto* m : memos) {
      int& vistas = linhas_[m];
      if (vistas > m->LineCount()) vistas = 0;  // cleared meanwhile
      for (; vistas < m->LineCount(); ++vistas) out << "  " << m->Name << ": " << m->Lines()[vistas].Text << "\n";
    }
  }
  bool TemGrade() const {
    std::vector<ui::TDBGrid*> grades;
    Coleta(form_, grades);
    std::vector<ui::TcxGrid*> vistas;
    Coleta(form_, vistas);
    return !grades.empty() || !vistas.empty();
  }

private:
  void Mostra(std::ostream& out, const ui::TControl* grade, const std::string& texto) {
    if (grades_[grade] != texto) out << texto;
    grades_[grade] = texto;
  }

  ui::TForm& form_;
  std::map<const ui::TControl*, std::string> grades_;
  std::map<ui::TRichEdit*, int> linhas_;
};

// "#N": the row it names (from 1); 0 when the text is no row.
int Linha(const std::string& acao) {
  std::string t = core::Trim(acao);
  if (t.size() < 2 || t[0] != '#') return 0;
  int n = 0;
  for (size_t i = 1; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9' || n > 100000) return 0;
    n = n * 10 + (t[i] - '0');
  }
  return n;
}

// Makes row `n` (from 1) of the form's first grid (or else table view) that
// has it the current one; false when there is no such row.
bool EscolheLinha(ui::TForm& form, int n) {
  std::vector<ui::TDBGrid*> grades;
  Coleta(form, grades);
  for (auto* g : grades) {
    ui::IGridData* d = g->Data();
    if (!d || n < 1 || n > d->RecordCount()) continue;
    ui::Application()->Dispatch(g, [d, n] { d->SetCurrentRecord(n - 1); });
    return true;
  }
  std::vector<ui::TcxGrid*> vistas;
  Coleta(form, vistas);
  for (auto* g : vistas) {
    ui::TcxGridDBTableView* v = g->ActiveView;
    if (!v || !v->Data() || n < 1 || n > v->ViewRowCount()) continue;
    ui::Application()->Dispatch(g, [v, n] { v->SetFocusedRowIndex(n - 1); });
    return true;
  }
  return false;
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
  Painel painel(form);
  painel.Imprime(out_);
  if (const std::string* dada = answers_.Find(form.Name)) {
    // One action or several, separated by ";", until the run ends.
    for (const std::string& acao : core::SplitString(*dada, ";")) {
      if (form.ModalResult() != ui::mrNone) break;
      if (int n = Linha(acao)) {
        if (!EscolheLinha(form, n))
          throw core::Exception("The answer \"" + acao + "\" to the form " + form.Name + " names no row of its grid");
        out_ << "  -> row #" << n << "\n";
      } else {
        ui::TControl* botao = BotaoDoForm(form, acao);
        if (!botao)
          throw core::Exception("The answer \"" + acao + "\" to the form " + form.Name +
                                " is none of its buttons: " + Lista(Legendas(form)));
        out_ << "  -> click \"" << botao->Caption() << "\"\n";
        Clica(*botao);
      }
      painel.Imprime(out_);
    }
  } else if (terminal_) {
    std::string linha;
    const std::string linhas = painel.TemGrade() ? "; #N picks a row" : "";
    while (form.ModalResult() == ui::mrNone) {
      if (!Le(terminal_, out_, "Click (" + Lista(Legendas(form)) + linhas + "; Enter closes): ", linha) ||
          linha.empty())
        break;
      if (int n = Linha(linha)) {
        if (!EscolheLinha(form, n)) out_ << "\"" << linha << "\" is not a row of this form.\n";
        painel.Imprime(out_);
        continue;
      }
      ui::TControl* botao = BotaoDoForm(form, linha);
      if (!botao) {
        out_ << "\"" << linha << "\" is not a button of this form.\n";
        continue;
      }
      Clica(*botao);
      painel.Imprime(out_);
    }
  }
  if (form.ModalResult() == ui::mrNone) form.SetModalResult(ui::mrCancel);
  out_ << "  -> modal result " << form.ModalResult() << "\n";
}

}  // namespace nfhost
