// The four slip layouts as forms: bands, rules, captions, value labels,
// memos, the barcode and the banks' logos, with the names the fill routines
// write. Sections share one field grid (the compensation slip's positions;
// the payer's receipt lies a pixel higher, the registration slip five).
#include <algorithm>
#include <cstring>

#include "boletos/BoletoKit/bkBoleto.h"
#include "platform/core/Exceptions.h"

namespace nf::boletos {

using report::TBand;
using report::TRElement;
using report::TRLabel;
using ui::TAlignment;

// ---------------------------------------------------------------- logos

namespace {

// A bank's mark: its name in the bank's colours, on a filled box or plain.
struct TMarca {
  const char* banco;
  const char* texto;
  // Read the hex digits from the right: 0xAA5B00 is blue AA, green 5B, red 00, so a colour copied
  // from a web palette must have its first and last pairs swapped.
  ui::TColor cor;    // 0x00BBGGRR
  // Without cheio, a non-zero value still prints, as a thin bar under the name (bank 104 uses
  // this). Zero stands for no bar, so a plain mark cannot have a black one.
  ui::TColor fundo;  // box fill, when cheio
  bool cheio;
  // Also sets the height of the text, 1.5 times this in pixels, and the text does not shrink to
  // its box. Long names therefore carry smaller sizes: "Banco Industrial" has 10 where "Pine" has
  // 15.
  double pontos;
};

// Each bank that a layout shows a logo for needs a row here. The default layout builds the marks
// of its whole logo list whatever bank the title belongs to, so one missing row stops that form
// from being created for all its banks.
constexpr TMarca kMarcas[] = {
    {.banco = "104", .texto = "CAIXA", .cor = 0xAA5B00, .fundo = 0x1E94F7, .cheio = false, .pontos = 17},
    {.banco = "341", .texto = "Itaú", .cor = 0x00CCFF, .fundo = 0x7A3D00, .cheio = true, .pontos = 15},
    {.banco = "033", .texto = "Santander", .cor = 0xFFFFFF, .fundo = 0x0000EC, .cheio = true, .pontos = 12},
    {.banco = "399", .texto = "HSBC", .cor = 0xFFFFFF, .fundo = 0x1100DB, .cheio = true, .pontos = 14},
    {.banco = "356", .texto = "Real", .cor = 0x006A00, .fundo = 0x00C8FF, .cheio = true, .pontos = 14},
    {.banco = "748", .texto = "Sicredi", .cor = 0x36A13F, .fundo = 0, .cheio = false, .pontos = 15},
    {.banco = "756", .texto = "Sicoob", .cor = 0x31B67D, .fundo = 0x413600, .cheio = true, .pontos = 14},
    {.banco = "246", .texto = "ABC Brasil", .cor = 0x8B4700, .fundo = 0, .cheio = false, .pontos = 13},
    {.banco = "212", .texto = "original", .cor = 0x4AB800, .fundo = 0, .cheio = false, .pontos = 15},
    {.banco = "707", .texto = "Daycoval", .cor = 0x7F3A00, .fundo = 0, .cheio = false, .pontos = 14},
    {.banco = "224", .texto = "Banco Fibra", .cor = 0x2D9A00, .fundo = 0, .cheio = false, .pontos = 12},
    {.banco = "643", .texto = "Pine", .cor = 0xFFFFFF, .fundo = 0x4B2A00, .cheio = true, .pontos = 15},
    {.banco = "653", .texto = "voiter", .cor = 0x5A2D1E, .fundo = 0, .cheio = false, .pontos = 15},
    {.banco = "604", .texto = "Banco Industrial", .cor = 0x6E3200, .fundo = 0, .cheio = false, .pontos = 10},
    {.banco = "329", .texto = "QI Tech", .cor = 0x1E1E1E, .fundo = 0, .cheio = false, .pontos = 14},
    {.banco = "457", .texto = "UY3", .cor = 0xFFFFFF, .fundo = 0x552200, .cheio = true, .pontos = 15},
    {.banco = "094", .texto = "Finaxis", .cor = 0x7A3D00, .fundo = 0, .cheio = false, .pontos = 14},
    {.banco = "021", .texto = "BANESTES", .cor = 0xFFFFFF, .fundo = 0x8A4A00, .cheio = true, .pontos = 13},
};

// Compares the code as text, so "033" is found and "33" is not. A miss raises an internal error,
// since the codes come from the tables and calls in this file and not from a title.
const TMarca& MarcaDe(std::string_view banco) {
  for (const TMarca& m : kMarcas)
    if (banco == m.banco) return m;
  throw core::EInternalError(std::string("sem marca para o banco ") + std::string(banco));
}

}  // namespace

// A logo counts as empty when none of its parts is visible, which includes a logo that was given
// no parts.
bool TLogoBanco::Vazio() const {
  return std::none_of(Partes.begin(), Partes.end(), [](const TRElement* e) { return e->Visible; });
}

// Hides the parts instead of removing them: the elements stay in their band, and the pointers in
// Partes remain usable for Vazio and LogosDe.
void TLogoBanco::Esvaziar() {
  for (TRElement* e : Partes) e->Visible = false;
}

// ---------------------------------------------------------------- form

TBoletoForm::TBoletoForm(ui::TComponent* owner, TTipoLayoutBoleto tipo) : ui::TComponent(owner), tipo_(tipo) {
  // Created with the form as owner, so the report is not freed by hand here. The band pointers
  // kept below come from the report and are of use only while it exists.
  report_ = ui::Create<report::TReport>(this);
  report_->Name = "Report";
  report::TPageSetup& p = report_->Page;
  p.TopMargin = report::Mm(5);
  p.LeftMargin = report::Mm(10);
  p.RightMargin = report::Mm(10);
  p.BottomMargin = 0;
  // Heights are in pixels. When all four bands print they take 187 + 367 + 339 + 378 = 1271, more
  // than the roughly 1104 that an A4 page leaves below its top margin. CriarLayout changes the
  // heights of the receipt and the compensation slip for some layouts.
  entrega_ = report_->AddBand(report::TBandType::btTitle, "QRBandComprovanteEntrega", 187);
  recibo_ = report_->AddBand(report::TBandType::btSubDetail, "QRSubDetail1", 367);
  ficha_ = report_->AddBand(report::TBandType::btSubDetail, "QRFichaRegistro", 339);
  detalhe_ = report_->AddBand(report::TBandType::btSummary, "bandDetalhe", 378);
}

// The name follows the layout, not the C++ type, as one class serves all four. CriarLayout also
// uses it as the form's Name.
std::string TBoletoForm::className() const {
  switch (tipo_) {
    case TTipoLayoutBoleto::Caixa: return "TBoleto104";
    case TTipoLayoutBoleto::Banestes: return "TBoleto021";
    case TTipoLayoutBoleto::SemRegistro: return "TBoletoSemRegistro";
    default: return "TBoleto";
  }
}

// Makes an element findable by name. Fixed captions have an empty name and pass through
// unregistered, so any number of them may exist. The four bands share one map, so a name used in
// two sections raises here while the form is being built.
TRElement* TBoletoForm::Registrar(TRElement* e) {
  if (!e->Name.empty() && !elementos_.emplace(e->Name, e).second)
    throw core::EInternalError("elemento repetido no leiaute: " + e->Name);
  return e;
}

// Logos live in a map apart from the elements, so a logo and an element may bear the same name
// without an error. The map holds each logo by pointer, and the returned reference stays good
// while later logos are added.
TLogoBanco& TBoletoForm::RegistrarLogo(std::string nome, std::string banco) {
  auto logo = std::make_unique<TLogoBanco>();
  // Copied here because the same string is moved into the map as the key a few lines down.
  logo->Nome = nome;
  logo->Banco = std::move(banco);
  auto [it, novo] = logos_.emplace(std::move(nome), std::move(logo));
  if (!novo) throw core::EInternalError("logo repetido no leiaute: " + it->first);
  return *it->second;
}

namespace {
// A name that is missing and a name that belongs to another kind of element end in the same error:
// asking for a label under the barcode's name fails just like a misspelt name.
template <class T>
T& Achar(const std::map<std::string, TRElement*, std::less<>>& m, std::string_view nome) {
  auto it = m.find(nome);
  T* e = it == m.end() ? nullptr : dynamic_cast<T*>(it->second);
  if (!e) throw core::EInternalError("o leiaute não tem o elemento " + std::string(nome));
  return *e;
}
}  // namespace

report::TRLabel& TBoletoForm::Label(std::string_view nome) const { return Achar<report::TRLabel>(elementos_, nome); }
report::TRMemo& TBoletoForm::Memo(std::string_view nome) const { return Achar<report::TRMemo>(elementos_, nome); }
report::TRBarcode& TBoletoForm::Barras(std::string_view nome) const {
  return Achar<report::TRBarcode>(elementos_, nome);
}
TLogoBanco& TBoletoForm::Logo(std::string_view nome) const {
  auto it = logos_.find(nome);
  if (it == logos_.end()) throw core::EInternalError("o leiaute não tem o logo " + std::string(nome));
  return *it->second;
}
// Looks at elements and logos alike and does not check the kind, so true does not promise that
// Label succeeds. For "imgCodigoBarras3" this is true, yet only Barras returns it.
bool TBoletoForm::Tem(std::string_view nome) const {
  return elementos_.count(nome) > 0 || logos_.count(nome) > 0;
}

std::vector<TLogoBanco*> TBoletoForm::LogosDe(const TBand& band) const {
  std::vector<TLogoBanco*> r;
  for (const auto& [nome, logo] : logos_)
    if (!logo->Partes.empty() && logo->Partes.front()->Band() == &band) r.push_back(logo.get());
  return r;
}

// Leaving the band and joining it again puts the element after the others in the band's list,
// which makes it the last one drawn.
void TBoletoForm::TrazerParaFrente(TRElement& e) {
  TBand* b = e.Band();
  e.SetBand(nullptr);
  e.SetBand(b);
}

// Moves every other element to the front in turn, which leaves this one first and keeps the order
// of the rest: a, e, b, c becomes e, a, b, c. An element without a band is left alone.
void TBoletoForm::EnviarParaTras(TRElement& e) {
  TBand* b = e.Band();
  if (!b) return;
  // The others are gathered before any is moved, because each move reorders the very list that the
  // loop walks by index.
  std::vector<TRElement*> outros;
  for (int i = 0; i < b->ElementCount(); ++i)
    if (b->Elements(i) != &e) outros.push_back(b->Elements(i));
  for (TRElement* o : outros) TrazerParaFrente(*o);
}

// ---------------------------------------------------------------- building

namespace {

// The printable width in pixels: an A4 page of 210 mm less two margins of 10 mm is 190 mm, and 190
// / 25.4 * 96 is about 718. Changing the side margins means changing this and the columns laid out
// against it.
constexpr double kLargura = 718;

struct Variante {
  TTipoLayoutBoleto tipo;
  bool Caixa() const { return tipo == TTipoLayoutBoleto::Caixa; }
  bool Padrao() const { return tipo == TTipoLayoutBoleto::Padrao; }
  bool Banestes() const { return tipo == TTipoLayoutBoleto::Banestes; }
  bool SemRegistro() const { return tipo == TTipoLayoutBoleto::SemRegistro; }
  // True for the two layouts whose bank-use row has the extra CIP box. It also selects the long
  // wording of the place-of-payment caption.
  bool Cip() const { return Padrao() || Banestes(); }
};

enum class Secao { Recibo, Ficha, Compensacao };

// Places the elements of one band; every position is relative to the band,
// rows shifted by `dy`.
struct Construtor {
  // The band must belong to this form: elements are added to the band but registered by name in
  // the form.
  TBoletoForm& f;
  TBand& b;
  double dy = 0;
  int anonimos = 0;

  template <class T>
  T* Novo(const std::string& nome) {
    // The element joins the band before its name is checked, so drawing order is the order of
    // these calls. Rules and logo parts are added to the band directly and cannot be found by name
    // as elements.
    T* e = b.Add<T>(nome);
    f.Registrar(e);
    return e;
  }

  TRLabel* Rotulo(const std::string& nome, const std::string& texto, double x, double y, double w, double pt = 6,
                  TAlignment a = TAlignment::taLeftJustify, bool negrito = false) {
    auto* l = Novo<TRLabel>(nome);
    l->Caption = texto;
    l->AutoSize = false;
    l->Left = x;
    l->Top = y + dy;
    l->Width = w;
    // Room for one line of text: a point is 96 / 72 = 1.33 pixels, so 1.6 per point is about 1.2
    // times the type size. A size of 8 gives 13.8 pixels, a size of 6 gives 10.6. The value rows
    // rely on this to stay clear of the rule below them.
    l->Height = pt * 1.6 + 1;
    l->Font.Size = pt;
    l->Font.Style = negrito ? ui::fsBold : 0;
    l->Alignment = a;
    return l;
  }
  // A fixed caption, transparent so that it never hides a rule.
  TRLabel* Legenda(const std::string& texto, double x, double y, double w = 0, double pt = 6,
                   TAlignment a = TAlignment::taLeftJustify, bool negrito = false) {
    // A width of 0 means 200 pixels. As the label does not size itself, longer captions must pass
    // their own width.
    return Rotulo("", texto, x, y, w > 0 ? w : 200, pt, a, negrito);
  }
  // A value: an opaque white label, as the original's labels are.
  TRLabel* Valor(const std::string& nome, double x, double y, double w, double pt = 8,
                 TAlignment a = TAlignment::taLeftJustify, bool negrito = false) {
    TRLabel* l = Rotulo(nome, "", x, y, w, pt, a, negrito);
    // Being opaque, a value can cover what was added to the band before it, so where boxes overlap
    // the order of the calls matters.
    l->Transparent = false;
    return l;
  }
  void Linha(double x1, double y1, double x2, double y2, bool pontilhada = false) {
    auto* s = b.Add<report::TRShape>("");
    // Only straight rules are possible: equal y values give a horizontal rule of height 0,
    // anything else is treated as vertical. Pass the smaller coordinate first, since width and
    // height are plain differences.
    s->Shape = y1 == y2 ? report::TShapeType::stHorLine : report::TShapeType::stVertLine;
    s->Left = x1;
    s->Top = y1 + dy;
    s->Width = x2 - x1;
    s->Height = y2 - y1;
    s->Dotted = pontilhada;
  }
  void H(double y, double x1 = 0, double x2 = kLargura) { Linha(x1, y, x2, y); }
  void V(double x, double y1, double y2) { Linha(x, y1, x, y2); }
  report::TRMemo* Memo(const std::string& nome, double x, double y, double w, double h, double pt) {
    auto* m = Novo<report::TRMemo>(nome);
    m->Left = x;
    m->Top = y + dy;
    m->Width = w;
    m->Height = h;
    m->Font.Size = pt;
    return m;
  }
  // The bank's mark in a bank box.
  void Logo(const std::string& nome, std::string_view banco, double x, double y, double w, double h) {
    // The mark is looked up before the logo is registered, so an unknown bank raises without
    // leaving an empty logo behind.
    const TMarca& m = MarcaDe(banco);
    TLogoBanco& logo = f.RegistrarLogo(nome, std::string(banco));
    if (m.cheio) {
      auto* r = b.Add<report::TRShape>("");
      r->Shape = report::TShapeType::stRoundRect;
      r->Filled = true;
      r->Color = m.fundo;
      r->PenColor = m.fundo;
      r->Left = x;
      r->Top = y + dy;
      r->Width = w;
      r->Height = h;
      logo.Partes.push_back(r);
    } else if (m.fundo) {
      auto* r = b.Add<report::TRShape>("");
      r->Shape = report::TShapeType::stRectangle;
      r->Filled = true;
      r->Color = m.fundo;
      r->PenColor = m.fundo;
      r->Left = x + 2;
      // The bar is 3 pixels high and ends 1 pixel above the foot of the box: in a box at y 2 with
      // height 32 it runs from 30 to 33.
      r->Top = y + h - 4 + dy;
      r->Width = w - 4;
      r->Height = 3;
      logo.Partes.push_back(r);
    }
    // Added last so that the name is drawn over its filled box.
    auto* t = b.Add<TRLabel>("");
    t->Caption = m.texto;
    t->AutoSize = false;
    t->Left = x;
    // Centres the text in the height of the box. For bank 104 (size 17, box at y 2, height 32) the
    // text is 25.5 high and starts at 2 + (32 - 25.5) / 2 = 5.25.
    t->Top = y + (h - m.pontos * 1.5) / 2 + dy;
    t->Width = w;
    t->Height = m.pontos * 1.5;
    t->Font.Size = m.pontos;
    t->Font.Style = ui::fsBold;
    t->Font.Color = m.cor;
    t->Alignment = TAlignment::taCenter;
    logo.Partes.push_back(t);
  }
};

struct LogoPadrao {
  const char* banco;
  const char* entrega;
  const char* recibo;
  const char* ficha;
  const char* compensacao;
};

// The logos the default layout holds in each section.
constexpr LogoPadrao kLogosPadrao[] = {
    {"399", "imgNomeBancoEntrega", "imgNomeBanco", "imgNomeBanco2", "imgNomeBanco03"},
    {"356", "imgNomeBancoEntregaReal", "imgNomeBancoReal", "imgNomeBancoReal2", "imgNomeBancoReal3"},
    {"341", "imgNomeBancoEntregaItau", "imgNomeBancoItau", "imgNomeBancoItau2", "imgNomeBancoItau3"},
    {"033", "imgNomeBancoEntregaSantander", "imgNomeBancoSantander", "imgNomeBancoSantander2",
     "imgNomeBancoSantander3"},
    {"748", "imgNomeBancoEntregaSicredi", "imgNomeBancoSicredi", "imgNomeBancoSicredi2", "imgNomeBancoSicredi3"},
    {"756", "imgNomeBancoEntregaSicoob", "imgNomeBancoSicoob", "imgNomeBancoSicoob2", "imgNomeBancoSicoob3"},
    {"246", "imgNomeBancoEntregaABC", "imgNomeBancoABC", "imgNomeBancoABC2", "imgNomeBancoABC3"},
    {"212", "imgNomeBancoEntregaOriginal", "imgNomeBancoOriginal", "imgNomeBancoOriginal2", "imgNomeBancoOriginal3"},
    {"707", nullptr, "imgNomeBancoDaycoval1", "imgNomeBancoDaycoval2", "imgNomeBancoDaycoval3"},
    {"224", nullptr, "imgNomeBancoFibra1", "imgNomebancoFibra2", "imgNomeBancoFibra3"},
    {"643", "imgNomeBancoEntregaPine", "imgNomeBancoPine1", "imgNomeBancoPine2", "imgNomeBancoPine3"},
    {"653", "imgNomeBancoEntregaVoiter", "imgNomeBancoVoiter", "imgNomeBancoVoiter2", "imgNomeBancoVoiter3"},
    {"604", "imgNomeBancoEntregaIndustrial", "imgNomeBancoIndustrial", "imgNomeBancoIndustrial2",
     "imgNomeBancoIndustrial3"},
    {"329", "imgNomeBancoEntregaQI", "imgNomeBancoQI", "imgNomeBancoQI2", "imgNomeBancoQI3"},
    {"457", "imgNomeBancoEntregaUY3", "imgNomeBancoUY3", "imgNomeBancoUY32", "imgNomeBancoUY33"},
    {"094", "imgNomeBancoEntregaFinaxis", "imgNomeBancoFinaxis", "imgNomeBancoFinaxis2", "imgNomeBancoFinaxis3"},
};

// Bank-name label, logos and code box of a header.
void BancoDoCabecalho(Construtor& c, const Variante& v, int secao /* 0 entrega, 1..3 */, double codigoX,
                      double codigoPt) {
  static const char* kSufixo[] = {"Entrega", "", "2", "3"};
  const std::string sfx = kSufixo[secao];
  // The Banestes header has no bank-name label, so asking that form for one raises. On the other
  // layouts each branch gives the same name, "txtNomeBanco" plus the section's suffix, and only
  // position, width and size differ.
  if (!v.Banestes()) {
    if (secao == 0) c.Valor("txtNomeBancoEntrega", 3, 15, 137, 9, TAlignment::taCenter, true);
    else if (v.Padrao() && secao == 1) c.Valor("txtNomeBanco", 5, 8, 128, 10, TAlignment::taCenter, true);
    else if (v.Padrao() && secao == 3) c.Valor("txtNomeBanco3", -1, 6, 136, 10, TAlignment::taCenter, true);
    else c.Valor("txtNomeBanco" + sfx, 0, 4, 136, 10, TAlignment::taCenter, true);
  }
  switch (v.tipo) {
    case TTipoLayoutBoleto::Caixa:
      c.Logo(secao == 0 ? "imgNomeBancoEntrega" : "imgNomeBanco" + sfx, "104", 2, 2, 132, 32);
      break;
    case TTipoLayoutBoleto::Banestes:
      c.Logo(secao == 0 ? "imgNomeBancoEntregaBanestes" : "imgNomeBancoBanestes" + std::to_string(secao), "021", 2,
             2, 132, 32);
      break;
    case TTipoLayoutBoleto::SemRegistro:
      // Both marks of this layout are placed over the same bank box, so both print until the fill
      // empties one. The names follow no single pattern: the compensation slip has
      // "imgNomeBanco03" but "imgNomeBancoReal3".
      c.Logo(secao == 0 ? "imgNomeBancoEntrega" : secao == 3 ? "imgNomeBanco03" : "imgNomeBanco" + sfx, "399", 17,
             4, 108, 27);
      c.Logo(secao == 0 ? "imgNomeBancoEntregaReal" : "imgNomeBancoReal" + sfx, "356", 2, 2, 132, 32);
      break;
    case TTipoLayoutBoleto::Padrao:
      // All the banks' marks are stacked in one box and start out visible, so the fill has to
      // empty every logo except the title's. A null name means that the section has no mark for
      // that bank, as for 707 and 224 on the delivery receipt.
      for (const LogoPadrao& l : kLogosPadrao) {
        const char* nome = secao == 0 ? l.entrega : secao == 1 ? l.recibo : secao == 2 ? l.ficha : l.compensacao;
        if (nome) c.Logo(nome, l.banco, 2, 2, 132, 32);
      }
      break;
  }
  // The two rules enclose the code box, with 2 pixels free on each side of the 84-pixel label.
  // With codigoX 136 they stand at 134, where the logo box ends, and at 222.
  c.V(codigoX - 2, 0, 34);
  c.V(codigoX + 86, 0, 34);
  c.Valor(secao == 0 ? "txtCodigoBancoEntrega" : "txtCodigoBanco" + sfx, codigoX, 3, 84, codigoPt,
          TAlignment::taCenter, true);
}

void MontarEntrega(TBoletoForm& f, const Variante& v) {
  Construtor c{f, f.QRBandComprovanteEntrega()};
  BancoDoCabecalho(c, v, 0, 141, 16);
  c.Legenda("Comprovante de Entrega", 226, 12, 481, 11, TAlignment::taRightJustify);
  c.H(36);
  const bool antiga = v.SemRegistro();
  c.V(441, 36, 110);
  c.V(302, 36, 110);
  // This rule and the next stop at 441 so that the box with the reasons for non-delivery, to the
  // right, stays undivided.
  c.H(61, 0, 441);
  c.H(85, 0, 441);
  c.Legenda(antiga ? "Cedente" : "Beneficiário", 2, 37);
  c.Valor("txtNomeCedenteEntrega", 2, 46, 298, 7);
  c.Legenda(antiga ? "Agência/Código Cedente" : "Agência/Código Beneficiário", 304, 37);
  c.Valor("txtAgenciaCodigoCedenteEntrega", 304, 46, 135, 7);
  c.Legenda(antiga ? "Sacado" : "Pagador", 2, 61);
  c.Valor("txtSacadoNomeEntrega", 2, 70, 298, 7);
  c.Legenda("Nosso Número", 304, 61);
  c.Valor("txtNossoNumeroEntrega", 304, 70, 135, 7);
  c.Legenda("Vencimento", 2, 85);
  c.Valor("txtDataVencimentoEntrega", 2, 94, 82, 7);
  c.V(85, 85, 110);
  c.Legenda("N. do Documento", 87, 85);
  c.Valor("txtNumeroDocumentoEntrega", 87, 94, 115, 7);
  c.V(204, 85, 110);
  c.Legenda("Espécie Moeda", 206, 85);
  c.Valor("txtEspecieMoedaEntrega", 206, 94, 94, 7);
  c.Legenda("Valor do Documento", 304, 85);
  c.Valor("txtValorDocumentoEntrega", 304, 94, 135, 7, TAlignment::taRightJustify);
  c.Legenda("Motivos de não entrega(para uso da empresa entregadora)", 445, 37, 270);
  const char* motivos[] = {"(  ) Mudou-se",         "(  ) Ausente",    "(  ) Não existe n. indicado",
                           "(  ) Recusado",         "(  ) Não Procurado", "(  ) Falecido",
                           "(  ) Desconhecido",     "(  ) Endereço insuficiente", "(  ) Outros(anotar no verso)"};
  const double colunas[] = {445, 521, 616};
  // The reasons fill the columns from top to bottom: i / 3 picks the column and i % 3 the row.
  // "Não Procurado" is i = 4, so it goes to x 521 and y 50 + 18 = 68. Reordering the list moves
  // the texts on the slip.
  for (int i = 0; i < 9; ++i) c.Legenda(motivos[i], colunas[i / 3], 50 + (i % 3) * 18, 100);
  c.H(110);
  c.Legenda("Recebi(emos) o bloqueto", 2, 111);
  c.Legenda("Data", 180, 111);
  c.Legenda("Assinatura", 300, 111);
  c.Legenda("Data", 520, 111);
  c.Legenda("Entregador", 600, 111);
  c.H(134);
  c.Rotulo("lblLocalPagamentoEntrega", "Local de Pagamento", 2, 135, 600);
  c.Valor("txtLocalPagamentoEntrega", 3, 145, 613, 7);
  c.V(617, 134, 160);
  c.Legenda("Data Processamento", 619, 135);
  c.Valor("txtDataProcessamentoEntrega", 619, 145, 95, 7);
  c.H(160);
  c.Linha(0, 173, kLargura, 173, true);
}

// One slip section: header, grid, instruction block, payer and foot.
void MontarSecao(TBoletoForm& f, const Variante& v, Secao s) {
  TBand& band = s == Secao::Recibo ? f.QRSubDetail1() : s == Secao::Ficha ? f.QRFichaRegistro() : f.bandDetalhe();
  // The suffix keeps the names of the three sections apart in the form's single map. The digitable
  // line does not follow it throughout: the Caixa receipt uses "txtLinhaDigitavel4", and the
  // unregistered receipt has none.
  const std::string sfx = s == Secao::Recibo ? "" : s == Secao::Ficha ? "2" : "3";
  const int numero = s == Secao::Recibo ? 1 : s == Secao::Ficha ? 2 : 3;
  const bool antiga = v.SemRegistro();
  Construtor c{f, band};
  // Header.
  BancoDoCabecalho(c, v, numero, 136, 18);
  if (s == Secao::Compensacao) {
    c.Valor("txtLinhaDigitavel3", v.Caixa() ? 224 : 225, 16, 481, 12, TAlignment::taCenter);
  } else if (s == Secao::Ficha) {
    c.Rotulo(v.Caixa() ? "lblFichaCaixa" : "lblFichaRegistro", "Ficha de Registro", 224, 12, 481, 12,
             TAlignment::taRightJustify);
  } else if (v.Caixa()) {
    c.Legenda("Recibo do Pagador", 581, 1, 124, 9, TAlignment::taRightJustify);
    c.Valor("txtLinhaDigitavel4", 224, 16, 481, 12, TAlignment::taCenter);
  } else if (antiga) {
    c.Legenda("CNR - COBRANÇA NÃO REGISTRADA", 225, 14, 285, 12, TAlignment::taRightJustify);
    c.Legenda("Recibo do Sacado", 406, 14, 296, 12, TAlignment::taRightJustify);
  } else {
    c.Valor("lblReciboPagador", 224, 0, 481, 10, TAlignment::taRightJustify)->Caption = "Recibo do Pagador";
    c.Valor("lblReciboSacado", 225, 12, 481, 11, TAlignment::taRightJustify)->Caption = "Recibo do Pagador";
    c.Valor("txtLinhaDigitavel", 224, 17, 481, 11, TAlignment::taRightJustify);
  }
  // Set only after the header, which stays at the top of the band in each section. From here on,
  // the same grid numbers serve all three: the rule at 309 lands at 308 on the receipt, 304 on the
  // registration slip and 309 on the compensation slip.
  c.dy = s == Secao::Recibo ? -1 : s == Secao::Ficha ? -5 : 0;
  c.H(36);
  const double col = 512;
  // Place of payment and due date.
  // The design caption; the fill replaces it except on the 021 layout.
  c.Rotulo("lblLocalPagamento" + sfx,
           v.Cip() ? "Local de Pagamento (Pagável preferencialmente em qualquer agência até o vencimento)"
                   : "Local de Pagamento",
           2, 37, 505);
  c.Valor("txtLocalPagamento" + sfx, 4, 47, 505, 8);
  c.V(col, 36, 252);
  if (antiga) {
    c.Legenda("Parcela", 516, 37);
    c.Valor("txtParcela" + sfx, 519, 46, 78, 9, TAlignment::taCenter, true);
    c.V(603, 36, 59);
    c.Legenda("Vencimento", 608, 37);
    c.Valor("txtDataVencimento" + sfx, 615, 46, 98, 9, TAlignment::taCenter, true);
  } else {
    c.Legenda("Vencimento", 515, 37);
    c.Valor("txtDataVencimento" + sfx, 515, 46, 198, 9, TAlignment::taRightJustify, true);
  }
  c.H(59);
  // Beneficiary.
  if (antiga) {
    c.Rotulo("lblNomeCedente" + sfx, "Cedente", 2, 60, 510);
    c.Valor("txtNomeCedente" + sfx, 8, 71, 502, 8);
  } else {
    c.Rotulo("lblNomeCedente" + sfx, "Beneficiário", 2, 61, 44);
    // Only the layouts with the newer captions have an address label under this name. The
    // unregistered layout raises when asked for it and has two address labels of its own, on the
    // receipt alone.
    c.Valor("txtEnderecoCedente" + sfx, 2, 76, 505, 5);
    c.Valor("txtNomeCedente" + sfx, 48, 63, 460, 8);
  }
  c.Legenda(antiga ? "Agência/Código Cedente"
            : s == Secao::Recibo ? "Agência/Código Beneficiario"
                                 : "Agência/Código Beneficiário",
            515, 60);
  c.Valor("txtAgenciaCodigoCedente" + sfx, 515, 70, 198, 8, TAlignment::taRightJustify);
  c.H(84);
  if (antiga && s == Secao::Recibo) {
    // The beneficiary's address lines, in a row of their own.
    c.Valor("txtCedenteRuaNumeroComplementoBairro", 8, 86, 500, 7)->Caption = "RUA / NÚMERO / COMPLEMENTO / BAIRRO";
    c.Valor("txtCedenteCEPEstado", 8, 100, 500, 7)->Caption = "CEP    CIDADE    ESTADO";
    c.Legenda("Para Uso do Banco", 515, 85);
    c.V(col, 84, 114);
    c.H(114);
    // Moves the remaining rows down by the height of the extra row, 114 - 84 = 30. The offset goes
    // from -1 to 29, so the document row starts at 84 + 29 = 113, exactly on the rule just drawn
    // at 114 - 1.
    c.dy += 30;
  }
  // Document row.
  const bool largo = v.Cip() || antiga;
  c.Legenda(antiga ? "Data de Emissão" : "Data do Documento", 2, 85);
  c.Valor("txtDataDocumento" + sfx, largo ? 8 : 2, 95, largo ? 117 : 105, 8);
  c.V(largo ? 126 : 111, 84, 108);
  c.Legenda("Número do Documento", largo ? 132 : 113, 85);
  c.Valor("txtNumeroDocumento" + sfx, largo ? 128 : 113, 95, 100, 8);
  c.V(228, 84, 108);
  c.Legenda("Espécie Doc.", 230, 85);
  c.Valor("txtEspecieDocumento" + sfx, 230, 95, 76, 8);
  c.V(308, 84, 108);
  c.Legenda("Aceite", 310, 85);
  c.Valor("txtAceite" + sfx, 310, 95, 68, 8);
  c.V(379, 84, 108);
  c.Legenda("Data do Processamento", 381, 85);
  c.Valor("txtDataProcessamento" + sfx, 381, 95, 128, 8);
  c.Legenda("Nosso Número", 515, 85);
  c.Valor("txtNossoNumero" + sfx, 515, 95, 198, 8, TAlignment::taRightJustify);
  c.H(108);
  // Bank-use row.
  c.Legenda("Uso do Banco", 2, 109);
  // Each width ends just short of the next rule: 8 + 86 = 94 before the CIP box at 96, 8 + 117 =
  // 125 before 126, and 8 + 102 = 110 before 111 on Caixa.
  c.Valor("txtUsoBanco" + sfx, 8, 119, v.Cip() ? 86 : largo ? 117 : 102, 8);
  if (v.Cip()) {
    c.V(96, 108, 132);
    c.Legenda("CIP", 99, 109, 25);
    // Lookups are case-sensitive, so the fill must ask for "txtCip2" on the registration slip,
    // spelled unlike its two neighbours.
    c.Valor(s == Secao::Recibo ? "txtCIP" : s == Secao::Ficha ? "txtCip2" : "txtCIP3", 99, 119, 25, 8,
            TAlignment::taCenter);
  }
  c.V(largo ? 126 : 111, 108, 132);
  c.Legenda("Carteira", largo ? 132 : 113, 109);
  c.Valor("txtCarteira" + sfx, largo ? 128 : 113, 119, 48, 8);
  c.V(largo ? 177 : 170, 108, 132);
  c.Legenda(v.Caixa() ? "Espécie Moeda" : "Espécie", largo ? 184 : 172, 109);
  c.Valor("txtEspecieMoeda" + sfx, largo ? 179 : 172, 119, 52, 8);
  c.V(228, 108, 132);
  c.Legenda(v.Caixa() ? "Quantidade Moeda " : "Quantidade", 230, 109);
  c.Valor("txtQuantidadeMoeda" + sfx, 230, 119, 140, 8);
  c.V(379, 108, 132);
  c.Legenda(v.Caixa() ? "xValor" : "Valor", 381, 109);
  c.Valor("txtValorMoeda" + sfx, 381, 119, 128, 8);
  c.Legenda("(=) Valor do Documento", 515, 109);
  c.Valor("txtValorDocumento" + sfx, 515, 118, 198, 9, TAlignment::taRightJustify, true);
  c.H(132);
  // Instructions and the value boxes.
  c.Rotulo("lblInstrucoes" + sfx, "Instruções", 2, 133, 508);
  const double pt = v.Caixa() ? 6 : 7;
  double memoX = 8, memoY = 145, memoH = 105;
  if (v.Padrao() && s == Secao::Recibo) memoX = 7, memoY = 144;
  if (v.Padrao() && s == Secao::Ficha) memoY = 141;
  // Shortens the memo to leave its foot to the key line placed below. The usual 145 + 105 = 250
  // would fill the block down to the rule at 252; with 95 it ends at 240.
  if (v.Banestes()) memoH = 95;
  report::TRMemo* memo = c.Memo("txtInstrucoes" + sfx, memoX, memoY, v.Caixa() ? 500 : 502, memoH, pt);
  memo->Justify = v.Padrao() && s != Secao::Ficha;
  if (v.Banestes())
    c.Valor("txtChaveASBACE" + std::to_string(numero), 5, s == Secao::Recibo ? 240 : s == Secao::Ficha ? 236 : 239,
            504, 6, TAlignment::taLeftJustify, true);
  const char* caixas[] = {v.Caixa() ? "(-) Desconto" : "(-) Desconto/Abatimento",
                          v.Caixa() ? "(-) Outras Deduções/Abatimentos" : "(-) Outras Deduções",
                          v.Caixa() ? "(+) Mora/Multa/Juros" : "(+) Mora/Multa", "(+) Outros Acréscimos",
                          "(=) Valor Cobrado"};
  // Runs parallel to the captions above: the same index gives a box its caption and its value
  // label, so the two lists must be reordered together.
  const char* valores[] = {"txtValorDescontoAbatimento", "txtValorDescontoAbatimentoB", "txtValorMoraMulta",
                           "txtValorMoraMultaB", "txtValorCobrado"};
  for (int i = 0; i < 5; ++i) {
    // Five boxes of 24 pixels fill the column from 132 to 252. For i = 3 the box starts at 204,
    // its caption at 205 and its value at 214, which ends at 227.8, just above the rule at 228.
    double y = 132 + 24 * i;
    // Only the default layout gives these two captions names, so only there can they be found and
    // changed after building. Elsewhere they are anonymous and fixed.
    if (v.Padrao() && (i == 1 || i == 3))
      c.Rotulo(std::string(i == 1 ? "lblOutrasDeducoes" : "lblOutrosAcrescimos") + sfx, caixas[i], 515, y + 1, 190);
    else
      c.Legenda(caixas[i], 515, y + 1, 190);
    c.Valor(valores[i] + sfx, 515, y + 10, 198, 8, TAlignment::taRightJustify);
    // The first box needs no rule of its own, as the full-width rule at 132 already closes it at
    // the top.
    if (i > 0) c.H(y, col, kLargura);
  }
  c.H(252);
  // Payer.
  c.Legenda(antiga ? "Sacado" : "Pagador", 2, 253);
  c.Valor("txtSacadoNome" + sfx, 32, 254, 478, 8);
  c.Valor("txtSacadoRuaNumeroComplemento" + sfx, 32, 266, 478, 8);
  c.Valor("txtSacadoCEPBairroCidadeEstado" + sfx, 32, 278, 478, 8);
  // The registration slip has no guarantor line, so names such as "txtSacadoAvalistaNome2" do not
  // exist and asking for them raises.
  if (s != Secao::Ficha) {
    c.Rotulo("lblSacadoAvalista" + sfx, "Sacador / Avalista ", 2, 298, 66, 6, TAlignment::taLeftJustify, true);
    c.Valor("txtSacadoAvalistaNome" + sfx, 70, 298, 309, 6, TAlignment::taLeftJustify, true);
    c.Valor("txtSacadoAvalistaCPFCGC" + sfx, 381, 298, 128, 6, TAlignment::taLeftJustify, true);
  }
  c.V(col, 252, 309);
  c.Legenda(antiga ? "CPF/CNPJ do Sacado" : "CPF/CNPJ do Pagador", 515, 253);
  c.Valor("txtSacadoCPFCGC" + sfx, 515, 262, 198, 8, TAlignment::taRightJustify);
  c.H(280, col, kLargura);
  c.Legenda("Código de Baixa", 515, 281);
  c.Valor("txtCodigoBaixa" + sfx, 515, 291, 198, 8, TAlignment::taRightJustify);
  c.H(309);
  // Foot.
  if (s == Secao::Compensacao) {
    c.Legenda("Autenticação mecânica - Ficha de Compensação", 516, 311);
    // The only barcode on the form. It is registered under this name here, and its content is left
    // for the fill.
    auto* barras = c.Novo<report::TRBarcode>("imgCodigoBarras3");
    barras->Symbology = report::TBarcodeType::bcBars;
    barras->Left = v.Caixa() ? 21 : 0;
    barras->Top = 316;
    barras->Width = v.Caixa() ? 413 : v.SemRegistro() ? 389 : 415;
    barras->Height = v.Caixa() ? 50 : 49;
  } else if (s == Secao::Recibo) {
    c.Legenda("Recebimento através do cheque núm.                             do banco", 8, 311, 500);
    c.Legenda("Esta quitação só terá validade após o pagamento do cheque pelo", 8, 321, 500);
    c.Legenda(antiga ? "banco sacado." : "banco pagador.", 8, 331, 500);
    c.Legenda("Autenticação mecânica", 516, 311);
    if (v.Caixa()) {
      // Begins at 342 after the receipt's offset of -1 and ends at 378, just above the cut line at
      // 380. This notice is why the Caixa receipt needs a taller band.
      report::TRMemo* aviso = c.Memo("QRMemo1", 43, 343, 633, 36, 7);
      aviso->Alignment = TAlignment::taCenter;
      aviso->Lines.Add("SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios)");
      aviso->Lines.Add("Para pessoas com deficiência auditiva ou de fala: 0800 726 2492");
      aviso->Lines.Add("Ouvidoria: 0800 725 7474    caixa.gov.br");
    }
  } else {
    c.Legenda("Autenticação mecânica", 516, 311);
  }
  // Drops the section's offset so that the cut line is placed by the band itself. Each position
  // leaves a little room below it within the band's height: 380 of 390, 383 of 388, 343 of 367 and
  // 333 of 339. The compensation slip comes last and has no cut line.
  c.dy = 0;
  if (s == Secao::Recibo)
    c.Linha(0, v.Caixa() ? 380 : antiga ? 383 : 343, kLargura, v.Caixa() ? 380 : antiga ? 383 : 343, true);
  else if (s == Secao::Ficha)
    c.Linha(0, 333, kLargura, 333, true);
}

}  // namespace

ui::Owned<TBoletoForm> CriarLayout(TTipoLayoutBoleto tipo) {
  // Created without an owner component, so the handle alone keeps the form alive, and it also
  // frees a half-built form when a repeated name or a missing mark raises below.
  ui::Owned<TBoletoForm> f(ui::Create<TBoletoForm>(nullptr, tipo));
  Variante v{tipo};
  f->Name = f->className();
  // Replaces the constructor's height, because the receipt grows by the service notice on Caixa
  // and by the address row on the unregistered layout. A change to either block or to the cut line
  // must be matched here.
  f->QRSubDetail1().Height = v.Caixa() ? 390 : v.SemRegistro() ? 388 : 367;
  f->bandDetalhe().Height = v.Caixa() ? 380 : 378;
  MontarEntrega(*f, v);
  MontarSecao(*f, v, Secao::Recibo);
  MontarSecao(*f, v, Secao::Ficha);
  MontarSecao(*f, v, Secao::Compensacao);
  if (!v.SemRegistro())
    // Repaints the barcode; the band always prints.
    f->bandDetalhe().BeforePrint = [](report::TBand&, bool&) {};
  return f;
}

}  // namespace nf::boletos
