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
#include "platform/ui/DataAware.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"

namespace nfhost {

namespace {

// One button in its three forms: the bit that asks for it, the result it returns and the names a
// person may type for it.
struct Botao {
  ui::TMsgDlgBtn bit;
  int result;
  const char* nome;       // as the box lists it
  const char* portugues;  // the caption a Portuguese box shows
};

// The order here is the order in which a box lists its buttons, whatever order the caller combined
// the bits in.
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
  // Both sides of a comparison go through this, so "&Gravar" and " gravar " both become "GRAVAR"
  // and match. The marks go before the trim, so a blank that followed one is trimmed as well.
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

// A message's text as lines: a CR, an LF or both end a line.
std::string Linhas(const std::string& texto, const std::string& recuo) {
  // CR LF counts as one break, so "a\r\nb" gives two lines and not a blank one between them. The
  // indent goes after each break only; the first line follows whatever the caller has already
  // printed.
  std::string out;
  for (size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == '\r' || texto[i] == '\n') {
      if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
      out += "\n" + recuo;
    } else {
      out += texto[i];
    }
  }
  return out;
}

// A message's text on one line, each line break a blank: how an answer
// names a box whose text has line breaks, and how errors quote it.
std::string UmaLinha(const std::string& texto) {
  // Breaks are joined the same way as in Linhas, one blank each: "a\r\nb" becomes "a b". An answer
  // given on a single line can match a longer message only in this form.
  std::string out;
  for (size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == '\r' || texto[i] == '\n') {
      if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
      out += ' ';
    } else {
      out += texto[i];
    }
  }
  return out;
}

// The box's button that `resposta` names, or nullptr.
const Botao* BotaoDaCaixa(ui::TMsgDlgButtons botoes, const std::string& resposta) {
  // Both names are accepted whichever language the box shows, so "Yes" and "sim" choose the same
  // button. The bit test comes first, so a button the box lacks is never chosen.
  for (const auto& b : kBotoes)
    if ((botoes & b.bit) && (Chave(resposta) == Chave(b.nome) || Chave(resposta) == Chave(b.portugues)))
      return &b;
  return nullptr;
}

// Asks one question. False means there is no terminal or its input has ended; an empty line is
// still true, and callers decide what it means. The flush puts the question on screen before the
// read waits.
bool Le(std::istream* terminal, std::ostream& out, const std::string& pergunta, std::string& linha) {
  out << pergunta << std::flush;
  if (!terminal || !std::getline(*terminal, linha)) return false;
  linha = core::Trim(linha);
  return true;
}

// Writes the tree with two blanks for each level. A hidden control is skipped together with
// everything inside it.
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

// Without the component tree, what the window says: its memos' lines.
void ImprimeMensagens(std::ostream& out, const ui::TWinControl& parent) {
  // The indent does not grow with depth here, since only the memos are printed and not what holds
  // them. Memos without text are left out.
  for (int i = 0; i < parent.ControlCount(); ++i) {
    ui::TControl* c = parent.Controls(i);
    if (!c->Visible()) continue;
    if (auto* memo = dynamic_cast<ui::TMemo*>(c); memo && !memo->Lines.Text().empty()) {
      out << "  " << memo->Name << ":\n";
      for (int l = 0; l < memo->Lines.Count(); ++l) out << "    | " << memo->Lines[l] << "\n";
    }
    if (auto* w = dynamic_cast<ui::TWinControl*>(c)) ImprimeMensagens(out, *w);
  }
}

// What a person can click: buttons and check boxes, visible and enabled, on
// visible parents.
void Clicaveis(const ui::TWinControl& parent, std::vector<ui::TControl*>& out) {
  // The controls are gathered parent before child, in the order the parent lists them; the numbers
  // given to shared captions follow this order. A control without a caption is left out, as the
  // person would have nothing to type for it.
  for (int i = 0; i < parent.ControlCount(); ++i) {
    ui::TControl* c = parent.Controls(i);
    if (!c->Visible()) continue;
    bool botao = dynamic_cast<ui::TButton*>(c) || dynamic_cast<ui::TSpeedButton*>(c) ||
                 dynamic_cast<ui::TToolButton*>(c) || dynamic_cast<ui::TCheckBox*>(c);
    if (botao && c->Enabled() && !c->Caption().empty()) out.push_back(c);
    // The tabs of a page control are clicked to turn to their page.
    if (auto* paginas = dynamic_cast<ui::TPageControl*>(c); paginas && c->Enabled())
      for (int p = 0; p < paginas->PageCount(); ++p) {
        // The active page's tab is left out, since clicking it would turn to the page already
        // shown.
        ui::TTabSheet* aba = paginas->Pages(p);
        if (aba->TabVisible && aba->Enabled() && !aba->Caption().empty() && aba != paginas->ActivePage())
          out.push_back(aba);
      }
    if (auto* w = dynamic_cast<ui::TWinControl*>(c)) Clicaveis(*w, out);
  }
}

// Gathers the visible controls of class T below `parent`, at any depth, adding to whatever `out`
// already holds. The parent itself is not tested, and a hidden parent hides its children.
template <class T>
void Coleta(const ui::TWinControl& parent, std::vector<T*>& out) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    ui::TControl* c = parent.Controls(i);
    if (!c->Visible()) continue;
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    if (auto* w = dynamic_cast<ui::TWinControl*>(c)) Coleta(*w, out);
  }
}

// The limit is for printing only: a grid of 25 rows shows 20 and "... 5 more", yet \#23 can still
// be picked, because EscolheLinha checks against the full count.
constexpr int kLinhasGrade = 20;

// A grid as the person sees it: its columns and its rows, the current one
// marked.
std::string TextoGrade(ui::TDBGrid& grade) {
  // A grid without data counts as having no rows, and the early return below keeps the rest from
  // using a null pointer.
  ui::IGridData* dados = grade.Data();
  int linhas = dados ? dados->RecordCount() : 0;
  std::string out = "  " + grade.Name + " (" + std::to_string(linhas) + (linhas == 1 ? " row" : " rows") + ")";
  if (linhas == 0) return out + "\n";
  out += ":\n     ";
  for (int c = 0; c < grade.ColumnCount(); ++c) out += (c ? " | " : "") + grade.Column(c).Title.Caption;
  out += "\n";
  // Records count from 0 in the data and from 1 in the text, so the current record 2 is marked on
  // the line "#3".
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
  // A missing view or a view without data gives 0 rows and returns early, so what follows can use
  // both freely.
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
    // The view may order its rows differently from the data, so a row is turned into its record
    // before it is compared with the current one.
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
  // One panel serves one modal run and keeps a reference to the form, which therefore has to
  // outlive it.
  explicit Painel(ui::TForm& form) : form_(form) {}
  void Imprime(std::ostream& out) {
    // The first call prints every visible grid and all memo lines so far; later calls print a grid
    // again only if its text has changed, and only the new memo lines. The controls are gathered
    // anew each time, so one that has just become visible is included.
    std::vector<ui::TDBGrid*> grades;
    Coleta(form_, grades);
    for (auto* g : grades) Mostra(out, g, TextoGrade(*g));
    std::vector<ui::TcxGrid*> vistas;
    Coleta(form_, vistas);
    for (auto* g : vistas) Mostra(out, g, TextoGrade(*g));
    std::vector<ui::TRichEdit*> memos;
    Coleta(form_, memos);
    for (auto* m : memos) {
      Vistas& v = linhas_[m];
      if (v.limpezas != m->Clears()) v = {0, m->Clears()};  // cleared meanwhile
      for (; v.linhas < m->LineCount(); ++v.linhas)
        out << "  " << m->Name << ": " << m->Lines()[v.linhas].Text << "\n";
    }
  }
  // Looks at what is visible now, and decides whether the prompt mentions picking a row.
  bool TemGrade() const {
    std::vector<ui::TDBGrid*> grades;
    Coleta(form_, grades);
    std::vector<ui::TcxGrid*> vistas;
    Coleta(form_, vistas);
    return !grades.empty() || !vistas.empty();
  }

private:
  void Mostra(std::ostream& out, const ui::TControl* grade, const std::string& texto) {
    // A grid seen for the first time starts with an empty text here, and the text of a grid is
    // never empty, so it is printed once even when it has no rows.
    if (grades_[grade] != texto) out << texto;
    grades_[grade] = texto;
  }

  ui::TForm& form_;
  // The text last printed for each grid, so a moved row mark counts as a change just as new data
  // does.
  std::map<const ui::TControl*, std::string> grades_;
  struct Vistas {
    int linhas = 0;    // lines shown
    int limpezas = 0;  // of the memo's text after this many clears
  };
  std::map<ui::TRichEdit*, Vistas> linhas_;
};

// "#N": the row it names (from 1); 0 when the text is no row.
int Linha(const std::string& acao) {
  // "#12" gives 12, while "#", "#1a" and "# 3" give 0. "#0" gives 0 as well, which suits the
  // callers, since rows start at 1.
  std::string t = core::Trim(acao);
  if (t.size() < 2 || t[0] != '#') return 0;
  int n = 0;
  for (size_t i = 1; i < t.size(); ++i) {
    // The limit is tested before each multiplication, so the number cannot go beyond 1,000,009 and
    // an int cannot overflow, however many digits are typed.
    if (t[i] < '0' || t[i] > '9' || n > 100000) return 0;
    n = n * 10 + (t[i] - '0');
  }
  return n;
}

// Makes row `n` (from 1) of the form's first grid (or else table view) that
// has it the current one; false when there is no such row.
bool EscolheLinha(ui::TForm& form, int n) {
  // Grids with too few rows are passed over: with grids of 2 and 5 rows, row 4 goes to the second.
  // Table views are tried only when no such grid has the row.
  std::vector<ui::TDBGrid*> grades;
  Coleta(form, grades);
  for (auto* g : grades) {
    ui::IGridData* d = g->Data();
    if (!d || n < 1 || n > d->RecordCount()) continue;
    // The choice goes through Dispatch, as clicks and fills do in this file. The row is moved from
    // counting by 1 to counting by 0.
    ui::Application()->Dispatch(g, [d, n] { d->SetCurrentRecord(n - 1); });
    return true;
  }
  std::vector<ui::TcxGrid*> vistas;
  Coleta(form, vistas);
  for (auto* g : vistas) {
    ui::TcxGridDBTableView* v = g->ActiveView;
    if (!v || !v->Data() || n < 1 || n > v->ViewRowCount()) continue;
    // Here the number is a position in the view, the same one TextoGrade prints, and not a record
    // of the data.
    ui::Application()->Dispatch(g, [v, n] { v->SetFocusedRowIndex(n - 1); });
    return true;
  }
  return false;
}

// What the person sees of each clickable control: its caption without the
// accelerator mark, and " [N]" after it when several share that caption.
std::vector<std::pair<ui::TControl*, std::string>> Rotulados(ui::TForm& form) {
  std::vector<ui::TControl*> botoes;
  Clicaveis(form, botoes);
  std::vector<std::pair<ui::TControl*, std::string>> out;
  for (auto* b : botoes) {
    std::string legenda;
    for (char c : b->Caption())
      if (c != '&') legenda += c;
    out.push_back({b, legenda});
  }
  // Numbered in the order shown, counting each caption apart.
  for (size_t i = 0; i < out.size(); ++i) {
    // For each control, counts all that share its caption and notes its own place among them.
    // "OK", "Sair", "OK" become "OK [1]", "Sair", "OK [2]"; a caption used once gets no number.
    int iguais = 0, ordem = 0;
    for (size_t j = 0; j < out.size(); ++j) {
      if (Chave(out[j].first->Caption()) != Chave(out[i].first->Caption())) continue;
      ++iguais;
      if (j == i) ordem = iguais;
    }
    if (iguais > 1) out[i].second += " [" + std::to_string(ordem) + "]";
  }
  return out;
}

// The control `resposta` clicks: its caption (numbered when shared) or its
// component name.
ui::TControl* BotaoDoForm(ui::TForm& form, const std::string& resposta) {
  // Tried in order: the label as shown, then the bare caption of a control that has no number,
  // then the component name. A caption shared by two buttons therefore does not match without its
  // number, and a caption wins over another control's component name.
  auto rotulados = Rotulados(form);
  for (const auto& [b, rotulo] : rotulados)
    if (Chave(rotulo) == Chave(resposta)) return b;
  for (const auto& [b, rotulo] : rotulados)
    if (rotulo.find(" [") == std::string::npos && Chave(b->Caption()) == Chave(resposta)) return b;
  for (const auto& [b, rotulo] : rotulados)
    if (Chave(b->Name) == Chave(resposta)) return b;
  return nullptr;
}

// Radio items are picked by their caption, as a person clicks one: the
// item of a visible, enabled radio group of the form whose caption is
// `resposta`; false when none is.
bool EscolheItem(ui::TForm& form, const std::string& resposta) {
  // Hidden groups never get into the list. The first matching item wins, in the order of the
  // groups and then of their items.
  std::vector<ui::TRadioGroup*> grupos;
  Coleta(form, grupos);
  for (auto* g : grupos) {
    if (!g->Enabled()) continue;
    for (int i = 0; i < g->Items.Count(); ++i)
      if (Chave(g->Items[i]) == Chave(resposta)) {
        ui::Application()->Dispatch(g, [g, i] { g->SetItemIndex(i); });
        return true;
      }
  }
  return false;
}

std::vector<std::string> Legendas(ui::TForm& form) {
  std::vector<std::string> out;
  for (const auto& [b, rotulo] : Rotulados(form)) out.push_back(rotulo);
  return out;
}

// What a person can type into: edits, memos and combos, visible, enabled
// and not read-only.
bool Preenchivel(ui::TControl* c) {
  // Tells whether this one control can be filled; whether its parents are visible is settled by
  // the walk in Preenchiveis.
  if (!c->Visible() || !c->Enabled()) return false;
  if (auto* e = dynamic_cast<ui::TCustomEdit*>(c)) return !e->ReadOnly;
  if (auto* m = dynamic_cast<ui::TMemo*>(c)) return !m->ReadOnly;
  return dynamic_cast<ui::TComboBox*>(c) || dynamic_cast<ui::TLookupComboBox*>(c) ||
         dynamic_cast<ui::TDBLookupComboBox*>(c);
}

// The same walk as for clicks: a hidden control ends its branch, so the fields of a hidden panel
// are neither listed nor filled.
void Preenchiveis(const ui::TWinControl& parent, std::vector<ui::TControl*>& out) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    ui::TControl* c = parent.Controls(i);
    if (!c->Visible()) continue;
    if (Preenchivel(c)) out.push_back(c);
    if (auto* w = dynamic_cast<ui::TWinControl*>(c)) Preenchiveis(*w, out);
  }
}

// Unlike the other walks, this one keeps hidden labels, which can still name a field. Whether the
// field itself may be filled is checked by CampoDoForm.
void Rotulos(const ui::TWinControl& parent, std::vector<ui::TLabel*>& out) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    ui::TControl* c = parent.Controls(i);
    if (auto* l = dynamic_cast<ui::TLabel*>(c)) out.push_back(l);
    if (auto* w = dynamic_cast<ui::TWinControl*>(c)) Rotulos(*w, out);
  }
}

// The field `nome` names: its component name, the caption of the label that
// leads to it, or the caption of a box holding it alone.
ui::TControl* CampoDoForm(ui::TForm& form, const std::string& nome) {
  // Only fillable fields are candidates. The three ways are tried in turn over the whole form, so
  // a component name always wins over a label or a box that reads the same.
  std::vector<ui::TControl*> campos;
  Preenchiveis(form, campos);
  for (auto* c : campos)
    if (Chave(c->Name) == Chave(nome)) return c;
  std::vector<ui::TLabel*> rotulos;
  Rotulos(form, rotulos);
  for (auto* l : rotulos) {
    // A label "&Nome:" is compared as "NOME": the mark goes with Chave and the colon in the line
    // below.
    std::string legenda = Chave(l->Caption());
    while (!legenda.empty() && legenda.back() == ':') legenda.pop_back();
    if (legenda != Chave(nome) || !l->FocusControl) continue;
    // The label may lead to a control that is read-only, disabled or hidden; then the search goes
    // on with the next label.
    for (auto* c : campos)
      if (c == l->FocusControl) return c;
  }
  for (auto* c : campos) {
    auto* pai = dynamic_cast<ui::TWinControl*>(c->Parent());
    if (!pai || Chave(pai->Caption()) != Chave(nome)) continue;
    std::vector<ui::TControl*> dentro;
    Preenchiveis(*pai, dentro);
    // The caption of a box names a field only when the box holds exactly one, counted at any
    // depth. With two inside, the name would not say which is meant.
    if (dentro.size() == 1) return c;
  }
  return nullptr;
}

// Types `texto` into the field as the person would; false (with `erro`)
// when a combo has no such item.
bool Preenche(ui::TControl& campo, const std::string& texto, std::string& erro) {
  // The flag and the error text are set inside the dispatched function and read after it, so this
  // depends on Dispatch having run the function by the time it returns.
  bool ok = true;
  ui::Application()->Dispatch(&campo, [&] {
    if (auto* e = dynamic_cast<ui::TCustomEdit*>(&campo)) {
      // Focus, text and exit come in the order a person causes them, so that what the form does on
      // leaving the field sees the new text.
      e->SetFocus();
      e->SetText(texto);
      e->DoExit();
    } else if (auto* m = dynamic_cast<ui::TMemo*>(&campo)) {
      // An answer is a single line, so a line break is written as a backslash and an n, and is
      // turned into a real one here.
      m->SetText(core::StringReplace(texto, "\\n", "\r\n", true));
    } else if (auto* k = dynamic_cast<ui::TComboBox*>(&campo)) {
      int i = -1;
      for (int j = 0; j < k->Items.Count(); ++j)
        if (Chave(k->Items[j]) == Chave(texto)) i = j;
      // A listed item is picked by its index even when the letter case differs. Other text is
      // taken only if the combo lets one type freely; a pure drop-down list refuses it and the
      // error names its items.
      if (i >= 0) k->Select(i);
      else if (k->Style != ui::TComboBoxStyle::csDropDownList) k->SetText(texto);
      else ok = false;
      if (!ok) {
        std::vector<std::string> itens;
        for (int j = 0; j < k->Items.Count(); ++j) itens.push_back(k->Items[j]);
        erro = "\"" + texto + "\" is none of the items of " + campo.Name + ": " + Lista(itens);
      }
    } else if (auto* l = dynamic_cast<ui::TLookupComboBox*>(&campo)) {
      // This control is filled only from its list, so a text that matches no item is always an
      // error.
      int i = -1;
      std::vector<std::string> itens;
      for (int j = 0; j < l->ItemCount(); ++j) {
        itens.push_back(l->ItemText(j));
        if (Chave(l->ItemText(j)) == Chave(texto)) i = j;
      }
      if (i >= 0) l->SetItemIndex(i);
      else {
        ok = false;
        erro = "\"" + texto + "\" is none of the items of " + campo.Name + ": " + Lista(itens);
      }
    } else if (auto* d = dynamic_cast<ui::TDBLookupComboBox*>(&campo)) {
      // The list's rows by their shown text; the choice goes through the
      // key, as a pick in the drop-down does.
      db::TDataSet* lista = d->ListSource ? d->ListSource->DataSet() : nullptr;
      // The rows are walked to the end even after a match, which moves the list dataset's
      // position. Of several rows with the same text, the first gives the key. A missing or closed
      // list offers no items, so any text is refused.
      std::vector<std::string> itens;
      core::Variant chave;
      bool achou = false;
      if (lista && lista->Active())
        for (lista->First(); !lista->Eof(); lista->Next()) {
          itens.push_back(lista->FieldByName(d->ListField).AsString());
          if (!achou && Chave(itens.back()) == Chave(texto)) {
            chave = lista->FieldByName(d->KeyField).Value();
            achou = true;
          }
        }
      if (achou) d->SetKeyValue(chave);
      else {
        ok = false;
        erro = "\"" + texto + "\" is none of the items of " + campo.Name + ": " + Lista(itens);
      }
    }
  });
  return ok;
}

// Gives a field's text as it can be printed on one line. A password shows eight asterisks for any
// length, so the output does not tell how long it is.
std::string TextoDoCampo(ui::TControl& c) {
  // A password edit shows its mask, never its text.
  if (auto* e = dynamic_cast<ui::TCustomEdit*>(&c))
    return e->PasswordChar.empty() ? e->Text() : std::string(core::Length(e->Text()) ? 8 : 0, '*');
  if (auto* m = dynamic_cast<ui::TMemo*>(&c)) {
    std::string t = m->Text();
    // The break that ends a memo's text is dropped and the others are written as a backslash and
    // an n, the form Preenche reads. Two lines "a" and "b" therefore show as a\nb.
    if (t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0) t.resize(t.size() - 2);
    return core::StringReplace(t, "\r\n", "\\n", true);
  }
  if (auto* k = dynamic_cast<ui::TComboBox*>(&c)) return k->Text();
  if (auto* l = dynamic_cast<ui::TLookupComboBox*>(&c)) return l->Text();
  if (auto* d = dynamic_cast<ui::TDBLookupComboBox*>(&c)) return d->Text();
  return "";
}

// The fields of the form, one line: what Name=text fills.
std::string ListaDeCampos(ui::TForm& form) {
  // Uses the same list of fields that CampoDoForm searches, so each name printed here can be used
  // in a fill.
  std::vector<ui::TControl*> campos;
  Preenchiveis(form, campos);
  std::string out;
  for (auto* c : campos) out += (out.empty() ? "" : ", ") + c->Name + "=\"" + TextoDoCampo(*c) + "\"";
  return out;
}

void Clica(ui::TControl& botao) {
  // A tab is turned by its page control, so a page takes its own path; everything else gets its
  // Click.
  if (auto* aba = dynamic_cast<ui::TTabSheet*>(&botao)) {
    ui::Application()->Dispatch(aba, [aba] { aba->PageControl()->SetActivePage(aba); });
    return;
  }
  ui::Application()->Dispatch(&botao, [&botao] { botao.Click(); });
}

}  // namespace

// Names only the buttons whose bits are set, in the table's order. Both the box's printed list and
// its error texts are built from this.
std::vector<std::string> NomesBotoes(ui::TMsgDlgButtons buttons, bool portugues) {
  std::vector<std::string> out;
  for (const auto& b : kBotoes)
    if (buttons & b.bit) out.push_back(portugues ? b.portugues : b.nome);
  return out;
}

// --- answers --------------------------------------------------------------------

void ConsoleAnswers::Add(const std::string& textAndButton) {
  // The last "=" divides the two, since a message may hold one and a button's name does not:
  // "a=b=Sim" answers the text "a=b" with "Sim". The same text given again replaces its answer.
  // The whole string is kept too, for the second search in Find.
  size_t eq = textAndButton.rfind('=');
  if (eq == std::string::npos)
    throw core::Exception("An answer is written TEXT=BUTTON: \"" + textAndButton + "\"");
  answers_[textAndButton.substr(0, eq)] = textAndButton.substr(eq + 1);
  raw_.push_back(textAndButton);
}

void ConsoleAnswers::Fail(const std::string& what) const {
  // The first failure is kept; later ones usually only follow from it, and a non-empty failure is
  // what tells boxes and windows that the command is stopping.
  if (failure_.empty()) failure_ = what;
}

void ConsoleAnswers::AddFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw core::Exception("Cannot read the answers file " + path);
  std::string line;
  while (std::getline(in, line)) {
    // Files written with CR LF keep the CR after getline, and it would otherwise become part of
    // the button's name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines and lines that start with "#" are skipped. The mark counts only in the first
    // column.
    if (core::Trim(line).empty() || line[0] == '#') continue;
    Add(line);
  }
}

const std::string* ConsoleAnswers::Find(const std::string& text) const {
  // Add splits "F_X=Nome=Ana;OK" into "F_X=Nome" and "Ana;OK", so looking up "F_X" fails here and
  // the search below returns "Nome=Ana;OK". An exact match always comes first; among the others,
  // the one added last wins.
  auto it = answers_.find(text);
  if (it != answers_.end()) return &it->second;
  // A window's answer that fills a field holds "=" of its own: the window's
  // name is what comes before the first one.
  for (auto r = raw_.rbegin(); r != raw_.rend(); ++r)
    if (r->size() > text.size() && r->compare(0, text.size(), text) == 0 && (*r)[text.size()] == '=') {
      // The remainder is a new string, so it is stored to give the returned pointer something
      // lasting to refer to.
      tails_.push_back(r->substr(text.size() + 1));
      return &tails_.back();
    }
  return nullptr;
}

// --- message boxes ---------------------------------------------------------------

int ConsoleDialogService::MessageBox(const ui::MessageRequest& r) {
  // The text is printed before any decision, so the output shows the box even when it ends in an
  // error. A given answer is tried first, then the terminal; with neither, the command fails.
  const std::string botoes = Lista(NomesBotoes(r.Buttons, portugues_));
  out_ << "[" << ui::MsgDlgTypeName(r.Kind) << "]";
  if (!r.Caption.empty()) out_ << " " << r.Caption << ":";
  out_ << " " << Linhas(r.Text, "  ") << " (" << botoes << ")";
  const Botao* escolhido = nullptr;
  // Once one box went unanswered the command is stopping: no later box is
  // answered for it.
  if (!answers_.Failure().empty()) {
    // The box has been printed without an answer, so its line is closed before the first failure
    // is raised again.
    out_ << "\n";
    throw core::Exception(answers_.Failure());
  }
  const std::string texto = UmaLinha(r.Text);
  // The message is looked up exactly as written first, and then with its line breaks as blanks.
  const std::string* dada = answers_.Find(r.Text);
  if (!dada) dada = answers_.Find(texto);
  if (dada) {
    escolhido = BotaoDaCaixa(r.Buttons, *dada);
    if (!escolhido) {
      out_ << "\n";
      std::string erro = "The answer \"" + *dada + "\" to the message box \"" + texto +
                         "\" is none of its buttons: " + botoes;
      // The failure is recorded before the throw. Should the calling code catch the exception and
      // go on, the next box still throws and the next window is still cancelled.
      answers_.Fail(erro);
      throw core::Exception(erro);
    }
  } else if (terminal_) {
    out_ << "\n";
    std::string linha;
    // A wrong name is reported and asked for again; only the end of the input gives up, because
    // there will be no more answers.
    while (!escolhido) {
      if (!Le(terminal_, out_, "Button (" + botoes + "): ", linha)) {
        std::string erro = "No answer to the message box \"" + texto + "\": the input ended";
        answers_.Fail(erro);
        throw core::Exception(erro);
      }
      escolhido = BotaoDaCaixa(r.Buttons, linha);
      if (!escolhido) out_ << "\"" << linha << "\" is not a button of this box.\n";
    }
  } else {
    out_ << "\n";
    // The hint quotes the text on one line, in the form that Find is asked for on its second try.
    std::string erro = "No answer to the message box \"" + texto + "\" (buttons: " + botoes +
                       "): answer it at a terminal or give --answer \"" + texto + "=BUTTON\"";
    answers_.Fail(erro);
    throw core::Exception(erro);
  }
  out_ << " -> " << (portugues_ ? escolhido->portugues : escolhido->nome) << "\n";
  return escolhido->result;
}

namespace {

// A check box's answer: 1 ticked, 0 cleared, -1 not an answer.
int MarcaDada(const std::string& texto) {
  // Case and surrounding blanks do not matter. Any other text gives -1, so that callers can refuse
  // it instead of taking it for a cleared box.
  const std::string t = core::LowerCase(core::Trim(texto));
  for (const char* sim : {"1", "sim", "s", "yes", "y", "x"})
    if (t == sim) return 1;
  for (const char* nao : {"0", "não", "nao", "n", "no"})
    if (t == nao) return 0;
  return -1;
}

}  // namespace

int ConsoleDialogService::CheckMessageBox(ui::CheckMessageRequest& r) {
  // The box itself is answered first; if that throws, the check box is never asked about and keeps
  // its state.
  int resposta = MessageBox(r.Message);
  out_ << "[Check box] " << r.CheckCaption << " [" << (r.Checked ? "x" : " ") << "]";
  if (const std::string* dada = answers_.Find(r.CheckCaption)) {
    int m = MarcaDada(*dada);
    if (m < 0) {
      out_ << "\n";
      std::string erro = "The answer \"" + *dada + "\" to the check box \"" + r.CheckCaption + "\" is neither 1 nor 0";
      answers_.Fail(erro);
      throw core::Exception(erro);
    }
    // A given answer overrides the state the caller passed in. When there is neither an answer nor
    // a terminal, that state stays and is printed as it is.
    r.Checked = m == 1;
  } else if (terminal_) {
    out_ << "\n";
    std::string linha;
    for (;;) {
      // The end of the input keeps the current state, just as Enter does; unlike an unanswered
      // box, it is no failure.
      if (!Le(terminal_, out_, r.CheckCaption + " (1 ticked, 0 cleared, Enter keeps it): ", linha) || linha.empty())
        break;
      int m = MarcaDada(linha);
      if (m >= 0) {
        r.Checked = m == 1;
        break;
      }
      out_ << "\"" << linha << "\" is neither 1 nor 0.\n";
    }
  }
  out_ << " -> [" << (r.Checked ? "x" : " ") << "]\n";
  return resposta;
}

// The common part of the file, folder and printer dialogs. The title is the key of the answer.
// `valor` comes in as the suggestion and is changed only when the result is true.
bool ConsoleDialogService::Caminho(const std::string& tipo, const std::string& titulo, std::string& valor,
                                   const std::string& pergunta) {
  out_ << "[" << tipo << "] " << titulo;
  if (!valor.empty()) out_ << " (" << valor << ")";
  if (const std::string* dado = answers_.Find(titulo)) {
    out_ << " -> " << *dado << "\n";
    // An answer with nothing after the "=" cancels the dialog on purpose.
    if (dado->empty()) return false;
    valor = *dado;
    return true;
  }
  if (terminal_) {
    out_ << "\n";
    std::string linha;
    if (!Le(terminal_, out_, pergunta + " (Enter cancels): ", linha) || linha.empty()) {
      out_ << " -> cancelled\n";
      return false;
    }
    valor = linha;
    return true;
  }
  // No answer here means cancelled, not failed: the command goes on, and the line tells how to
  // answer next time.
  out_ << " -> cancelled (answer it at a terminal or give --answer \"" << titulo << "=" << core::UpperCase(pergunta)
       << "\")\n";
  return false;
}

bool ConsoleDialogService::FileDialog(const ui::FileDialogRequest& r, std::string& path) {
  // Works on a copy, so a cancelled dialog leaves the caller's path as it was. A path already
  // given is suggested ahead of the request's file name.
  std::string valor = path.empty() ? r.FileName : path;
  if (!Caminho("File dialog", r.Title, valor, "Path")) return false;
  path = valor;
  return true;
}

bool ConsoleDialogService::FolderDialog(const std::string& title, std::string& folder) {
  return Caminho("Folder dialog", title, folder, "Folder");
}

bool ConsoleDialogService::PrinterDialog(ui::PrinterDialogRequest& r) {
  std::string valor = r.PrinterName;
  // The key is fixed, so a single "Impressora=NAME" answers every printer dialog of the command.
  if (!Caminho("Printer dialog", "Impressora", valor, "Printer")) return false;
  r.PrinterName = valor;
  return true;
}

// --- modal forms -----------------------------------------------------------------

namespace {

// "Name=text": the field and the text, or false when the action is no fill.
bool Preenchimento(const std::string& acao, std::string& nome, std::string& texto) {
  // The first "=" divides here, unlike in Add, so a field's text may hold more of them. The name
  // is trimmed, but the text is kept as given, blanks included.
  size_t eq = acao.find('=');
  if (eq == std::string::npos) return false;
  nome = core::Trim(acao.substr(0, eq));
  texto = acao.substr(eq + 1);
  return true;
}

}  // namespace

const std::string* ConsoleModalHost::AnswerForRun(const std::string& name) {
  // Counts the runs of each form apart, from 1. An answer for "F_X#2" serves only the second run
  // of F_X; the plain "F_X" serves every run that has none of its own.
  const int run = ++runs_[name];
  if (const std::string* k = answers_.Find(name + "#" + std::to_string(run))) return k;
  return answers_.Find(name);
}

void ConsoleModalHost::RunModal(ui::TForm& form) {
  // Stands in for the person at the window: shows it, acts on it from the given answer or from the
  // terminal, and leaves it with a modal result in every path that does not throw.
  out_ << "[Form] " << form.Name << " \"" << form.Caption() << "\"\n";
  if (verbose_) ImprimeControles(out_, form, 1);
  else ImprimeMensagens(out_, form);
  Painel painel(form);
  painel.Imprime(out_);
  // Taken as the window opens; errors in the given answer quote this list.
  const std::string campos = ListaDeCampos(form);
  if (!verbose_ && !campos.empty()) out_ << "  Fields: " << campos << "\n";
  // A command that is stopping closes every window it meets.
  if (!answers_.Failure().empty()) {
    form.SetModalResult(ui::mrCancel);
  } else if (const std::string* dada = AnswerForRun(form.Name)) {
    // One action or several, separated by ";", until the run ends.
    for (const std::string& acao : core::SplitString(*dada, ";")) {
      // An action that ends the run leaves the rest of the answer unused, so nothing acts on a
      // window that is already closing. As ";" separates the actions, a text to fill in cannot
      // contain one.
      if (form.ModalResult() != ui::mrNone) break;
      std::string nome, texto, erro;
      // The order of the tests decides what an action means: a row number first, then anything
      // with "=", then a button, and a radio item only when no button has that name.
      if (int n = Linha(acao)) {
        if (!EscolheLinha(form, n)) {
          erro = "The answer \"" + acao + "\" to the form " + form.Name + " names no row of its grid";
          answers_.Fail(erro);
          throw core::Exception(erro);
        }
        out_ << "  -> row #" << n << "\n";
      } else if (Preenchimento(acao, nome, texto)) {
        ui::TControl* campo = CampoDoForm(form, nome);
        if (!campo) erro = "The answer \"" + acao + "\" to the form " + form.Name + " names none of its fields: " + campos;
        else if (!Preenche(*campo, texto, erro)) erro = "The answer \"" + acao + "\" to the form " + form.Name + ": " + erro;
        if (!erro.empty()) {
          // As with boxes, a given answer that does not fit stops the command: nobody is there to
          // correct it, and skipping it would run the remaining actions on the wrong state.
          answers_.Fail(erro);
          throw core::Exception(erro);
        }
        // Shows what the field now holds, which may differ from the given text when the control
        // has changed it.
        out_ << "  -> " << campo->Name << " = \"" << TextoDoCampo(*campo) << "\"\n";
      } else if (!BotaoDoForm(form, acao) && EscolheItem(form, acao)) {
        out_ << "  -> pick \"" << acao << "\"\n";
      } else {
        ui::TControl* botao = BotaoDoForm(form, acao);
        if (!botao) {
          erro = "The answer \"" + acao + "\" to the form " + form.Name + " is none of its buttons: " +
                 Lista(Legendas(form));
          answers_.Fail(erro);
          throw core::Exception(erro);
        }
        out_ << "  -> click \"" << botao->Caption() << "\"\n";
        Clica(*botao);
      }
      // Printed after every action, so a changed grid or new progress lines appear right below
      // what caused them.
      painel.Imprime(out_);
    }
  } else if (terminal_) {
    std::string linha;
    const std::string linhas = painel.TemGrade() ? "; #N picks a row" : "";
    // A click can open a box that goes unanswered; the recorded failure then ends this loop as
    // well.
    while (form.ModalResult() == ui::mrNone && answers_.Failure().empty()) {
      // Asked anew in each round, like the button list, because a click may have shown, hidden or
      // disabled controls.
      const std::string preenche = ListaDeCampos(form).empty() ? "" : "; Name=text fills a field";
      if (!Le(terminal_, out_, "Click (" + Lista(Legendas(form)) + linhas + preenche + "; Enter closes): ", linha) ||
          linha.empty())
        break;
      if (int n = Linha(linha)) {
        if (!EscolheLinha(form, n)) out_ << "\"" << linha << "\" is not a row of this form.\n";
        painel.Imprime(out_);
        continue;
      }
      std::string nome, texto, erro;
      // At the terminal a button is looked for before the "=", so one whose caption holds that
      // sign can still be clicked.
      ui::TControl* botao = BotaoDoForm(form, linha);
      if (!botao && Preenchimento(linha, nome, texto)) {
        ui::TControl* campo = CampoDoForm(form, nome);
        if (!campo)
          out_ << "\"" << nome << "\" is not a field of this form: " << ListaDeCampos(form) << "\n";
        else if (!Preenche(*campo, texto, erro))
          out_ << erro << "\n";
        else
          out_ << "  -> " << campo->Name << " = \"" << TextoDoCampo(*campo) << "\"\n";
        painel.Imprime(out_);
        continue;
      }
      // Reached only when the line is neither a row, a button nor a fill, so a radio item never
      // hides a button of the same name.
      if (!botao && EscolheItem(form, linha)) {
        painel.Imprime(out_);
        continue;
      }
      if (!botao) {
        // A mistake at the terminal is only reported and the question comes again; the window
        // stays as it was.
        out_ << "\"" << linha << "\" is not a button of this form.\n";
        continue;
      }
      Clica(*botao);
      painel.Imprime(out_);
    }
  }
  // A run must not end without a result. If no action closed the form, or the person pressed
  // Enter, it counts as cancelled.
  if (form.ModalResult() == ui::mrNone) form.SetModalResult(ui::mrCancel);
  out_ << "  -> modal result " << form.ModalResult() << "\n";
}

}  // namespace nfhost
