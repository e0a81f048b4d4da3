// The certificate forms' own routines: "DIVERSOS", RemoveChar and the five
// footer blocks. Footers of one shape share a routine and differ only in
// their table of positions.
#include "certificates/RotinasFormulario.h"

#include "certificates/MolduraImpressao.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "runtime/Library.h"
#include "runtime/TextHelpers.h"

namespace nf::certificados {

namespace {

using host::TF_CertificadoInspecao;

// Prints the closing cells of transit permits and sanitary certificates as texts at fixed lines
// and columns of the form's RDprint1. The permit routines each hand a position table to one of two
// shared bodies, while the Verrasco certificate has a body of its own. These bodies wrap the form
// in a Rodape, which picks each value from the typed fields, the current item row or the form's
// totals and shifts it by the form's Col. VerificaDiversos has to run before a footer, because it
// sets the ImprimeDiversos flag that the consignee and destination cells read.
std::string RemoveCharTexto(const std::string& linha) {
  std::u32string s = core::ToU32(linha);
  // Trimmed as the original's Trim: blanks and control characters.
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= U' ') ++b;
  while (e > b && s[e - 1] <= U' ') --e;
  size_t n = e - b;
  for (size_t i = 0; i < n && i < s.size(); ++i)
    if (s[i] == U'\r' || s[i] == U'\n') s[i] = U' ';
  return core::FromU32(s);
}

// A date line: the place, "DD", the month's name and the year.
struct PosicoesData {
  // A position a table leaves out keeps its default and is no real place on the page. The
  // dataDados tables leave out lugar, so they may only go to the Data overload that takes no
  // place.
  Posicao lugar{}, dia{}, mes{}, ano{};
};

// Writes on RDprint1 at Col + the offset.
class Rodape {
public:
  // Holds a reference, not a copy: the form must outlive this object, and changes made through it
  // to Col or the totals are changes to the caller's form.
  explicit Rodape(TF_CertificadoInspecao& f) : f_(f) {}
  // The line is used as given and only the column is relative. With Col at 3, a cell listed at
  // column 25 is written at 28.
  void Put(Posicao p, const std::string& texto, print::TFontes fontes = print::comp17) {
    f_.RDprint1->ImpF(p.linha, f_.Col + p.coluna, texto, fontes);
  }
  // Reads the row the item dataset stands on at that moment. The footers never move that dataset,
  // so the caller decides which row supplies these cells.
  std::string Campo(const char* nome) const { return f_.Q_RelatorioFrig->FieldByName(nome).AsString(); }
  bool Transferencia() const { return f_.CheckBox2->Checked(); }
  // Under the transfer switch the typed text wins even when it is empty; there is no fallback to
  // the column, so a blank field gives a blank cell.
  std::string Troca(ui::TEdit* transferencia, const char* coluna) const {
    return Transferencia() ? transferencia->Text() : Campo(coluna);
  }
  // Here, unlike in Troca, an empty field does fall back to the dataset, and the transfer switch
  // plays no part.
  std::string Notas() const { return !f_.edit_notas->Text().empty() ? f_.edit_notas->Text() : Campo("NOTAS"); }
  std::string Temperatura() const { return f_.edGrau1->Text() + " " + f_.edGrau2->Text(); }
  // Typed text comes first, then "DIVERSOS", then the consignee stored on the form. That last
  // value is not read from the item row, so it must have been filled before the footer runs.
  std::string Consignatario() const {
    if (!f_.edit_consignatario->Text().empty()) return f_.edit_consignatario->Text();
    return f_.ImprimeDiversos ? "DIVERSOS" : f_.Consignatario_Ini;
  }
  // Same order as Consignatario, but the last resort is the current row's DESTINO and not
  // Destino_Ini.
  std::string Destino() const {
    if (!f_.edit_destino->Text().empty()) return f_.edit_destino->Text();
    return f_.ImprimeDiversos ? "DIVERSOS" : Campo("DESTINO");
  }
  std::string Vias() const { return FormataVias(static_cast<double>(f_.edVias->Value())); }
  core::TDateTime Hora() const { return f_.AdrockDateTimeEdit3->Time(); }
  // Q_SIF reopened; each SIF after its separator, 5 columns apart.
  void ListaSif(Posicao p, const std::string& separador) {
    f_.Q_SIF->Close();
    f_.Q_SIF->Open();
    const int col = f_.Col;
    // Set before the loop so that Col returns to its old value even when a read or a write throws.
    // Without it, each SIF printed would push all later cells 5 columns to the right.
    core::ScopeGuard restaura([&] { f_.Col = col; });
    for (f_.Q_SIF->First(); !f_.Q_SIF->Eof(); f_.Q_SIF->Next()) {
      Put(p, separador + f_.Q_SIF->FieldByName("SIF").AsString());
      // Moves the form's offset instead of the position. With Col at 0 and a list starting at
      // column 50, three SIFs start at 50, 55 and 60. The list stays on one line, and the step is
      // fixed whatever the length of the text.
      f_.Col += 5;
    }
  }
  // The two 82-character pieces of the item dataset's observation.
  void Observacao(Posicao p1, Posicao p2) {
    std::string obs = Campo("OBSERVACAO_CERTIFICADO");
    // An observation of blanks alone prints neither piece.
    if (core::Trim(obs).empty()) return;
    // Copy counts from 1. In a text of 200 characters, 1 to 82 go to the first cell and 83 to 164
    // to the second; the remaining 36 are not printed. RemoveChar turns line breaks into blanks so
    // that a piece stays on its line.
    Put(p1, RemoveChar(f_, core::Trim(core::Copy(obs, 1, 82))));
    // Cutting off the first 82 characters lets the second piece be taken from position 1 again.
    obs = core::Delete(obs, 1, 82);
    if (!core::Trim(obs).empty()) Put(p2, RemoveChar(f_, core::Trim(core::Copy(obs, 1, 82))));
  }
  // Overwrites the totals on the form itself, so it must run before the weight and quantity cells
  // are written. The new values remain after the footer ends; a second call changes nothing, as
  // the source totals are left alone.
  void TotaisMetodoC() {
    f_.Total_Quantidade = f_.Total_Formulario_Qtde;
    f_.Total_Peso = f_.Total_Formulario_Peso;
  }
  std::string Lugar() const { return AlinhaDireita(Campo("CIDADE"), 24); }
  // For 2024 the remainder is 4, and the "00" mask pads it to "04".
  static std::string DigitoAno(core::TDateTime d) {
    return core::FormatFloat("00", DecompoeDataHora(d).Ano % 10);
  }
  // The date line without its place; all `normal`.
  void Data(const PosicoesData& p, core::TDateTime d, const std::string& ano) {
    Put(p.dia, DiaData(d), print::normal);
    Put(p.mes, MesData(d), print::normal);
    Put(p.ano, ano, print::normal);
  }
  // Writes the place, then leaves the other three cells to the overload above.
  void Data(const PosicoesData& p, const std::string& lugar, core::TDateTime d, const std::string& ano) {
    Put(p.lugar, lugar, print::normal);
    Data(p, d, ano);
  }
  TF_CertificadoInspecao& f_;
};

// The Quelmar and Verrasco permit footers. Under METODO_C the cells ending in
// MetodoC and the observation print, in place of rotuloSif, sifs, vias and
// data; the origin prints under the transfer switch or METODO_C.
struct PosicoesGuia {
  Posicao notas{}, serie{}, peso{}, quantidade{}, temperatura{};
  Posicao pontoEmbarque{}, remetente{}, marca{}, consignatario{}, origem{};
  Posicao sifsMetodoC{};        // each SIF after ","
  Posicao rotuloSif{}, sifs{};  // "S.I.F.", then each SIF after a blank
  Posicao embarcador{}, meioTransporte{}, destino{}, lacre{}, horaLacre{};
  Posicao viasMetodoC{}, vias{};
  Posicao observacao1{}, observacao2{};
  PosicoesData dataMetodoC{}, data{};
};

// Designated initialisers must follow the order in which the struct declares its fields, so a new
// field has to be added at the same point in both. One forgotten here still compiles and takes the
// default position.
const PosicoesGuia kQuelmar{
    .notas = {.linha = 23, .coluna = 25},
    .serie = {.linha = 23, .coluna = 55},
    .peso = {.linha = 23, .coluna = 71},
    .quantidade = {.linha = 23, .coluna = 92},
    .temperatura = {.linha = 23, .coluna = 107},
    .pontoEmbarque = {.linha = 24, .coluna = 31},
    .remetente = {.linha = 24, .coluna = 95},
    .marca = {.linha = 25, .coluna = 28},
    .consignatario = {.linha = 25, .coluna = 98},
    .origem = {.linha = 26, .coluna = 39},
    .sifsMetodoC = {.linha = 26, .coluna = 52},
    .rotuloSif = {.linha = 26, .coluna = 45},
    .sifs = {.linha = 26, .coluna = 50},
    .embarcador = {.linha = 26, .coluna = 97},
    .meioTransporte = {.linha = 27, .coluna = 30},
    .destino = {.linha = 27, .coluna = 92},
    .lacre = {.linha = 28, .coluna = 96},
    .horaLacre = {.linha = 28, .coluna = 40},
    .viasMetodoC = {.linha = 29, .coluna = 80},
    .vias = {.linha = 29, .coluna = 75},
    .observacao1 = {.linha = 30, .coluna = 15},
    .observacao2 = {.linha = 31, .coluna = 15},
    .dataMetodoC = {.lugar = {.linha = 32, .coluna = 25},
                    .dia = {.linha = 32, .coluna = 77},
                    .mes = {.linha = 32, .coluna = 95},
                    .ano = {.linha = 32, .coluna = 126}},
    .data = {.lugar = {.linha = 33, .coluna = 45},
             .dia = {.linha = 33, .coluna = 86},
             .mes = {.linha = 33, .coluna = 96},
             .ano = {.linha = 34, .coluna = 125}},
};

const PosicoesGuia kVerrasco{
    .notas = {.linha = 23, .coluna = 25},
    .serie = {.linha = 23, .coluna = 49},
    .peso = {.linha = 23, .coluna = 71},
    .quantidade = {.linha = 23, .coluna = 92},
    .temperatura = {.linha = 23, .coluna = 107},
    .pontoEmbarque = {.linha = 26, .coluna = 31},
    .remetente = {.linha = 26, .coluna = 95},
    .marca = {.linha = 27, .coluna = 28},
    .consignatario = {.linha = 27, .coluna = 98},
    .origem = {.linha = 28, .coluna = 39},
    .sifsMetodoC = {.linha = 28, .coluna = 52},
    .rotuloSif = {.linha = 28, .coluna = 52},
    .sifs = {.linha = 28, .coluna = 58},
    .embarcador = {.linha = 28, .coluna = 97},
    .meioTransporte = {.linha = 29, .coluna = 30},
    .destino = {.linha = 29, .coluna = 92},
    .lacre = {.linha = 30, .coluna = 96},
    .horaLacre = {.linha = 31, .coluna = 40},
    .viasMetodoC = {.linha = 31, .coluna = 80},
    .vias = {.linha = 32, .coluna = 75},
    .observacao1 = {.linha = 32, .coluna = 15},
    .observacao2 = {.linha = 33, .coluna = 15},
    .dataMetodoC = {.lugar = {.linha = 34, .coluna = 45},
                    .dia = {.linha = 34, .coluna = 90},
                    .mes = {.linha = 34, .coluna = 100},
                    .ano = {.linha = 34, .coluna = 130}},
    .data = {.lugar = {.linha = 33, .coluna = 45},
             .dia = {.linha = 33, .coluna = 86},
             .mes = {.linha = 33, .coluna = 96},
             .ano = {.linha = 34, .coluna = 125}},
};

// Body of both permit footers that know METODO_C. The item dataset must be open on the row to
// print, and outside METODO_C the caller must already have stored the final totals on the form.
void TotaisGuia(TF_CertificadoInspecao& f, const PosicoesGuia& p) {
  Rodape r(f);
  // Asked once and kept, so that all cells of one footer follow the same answer.
  bool c = MetodoC();
  // Has to come before the weight and quantity below, which read the totals this replaces.
  if (c) r.TotaisMetodoC();
  r.Put(p.notas, r.Notas());
  r.Put(p.serie, f.edSerie->Text());
  r.Put(p.peso, FormataPeso(f.Total_Peso));
  r.Put(p.quantidade, FormataQuantidade(f.Total_Quantidade, 9));
  r.Put(p.temperatura, r.Temperatura());
  r.Put(p.pontoEmbarque, r.Troca(f.edtPontoEmbarque, "PONTO_EMBARQUE"));
  r.Put(p.remetente, r.Troca(f.edtRemetente, "REMETENTE"));
  r.Put(p.marca, r.Troca(f.edtMarca, "MARCA"));
  r.Put(p.consignatario, r.Consignatario());
  // The typed origin wins under the transfer switch, even when empty. Otherwise METODO_C prints
  // the dataset's origin or, when that is empty, brand and SIF: brand X with SIF 123 gives "X -
  // S.I.F 123". With neither, the cell is not written.
  if (r.Transferencia())
    r.Put(p.origem, f.edtEstabelecimentoOrigem->Text());
  else if (c)
    r.Put(p.origem, !r.Campo("ESTABELECIMENTO_ORIGEM").empty() ? r.Campo("ESTABELECIMENTO_ORIGEM")
                                                               : r.Campo("MARCA") + " - S.I.F " + r.Campo("SIF"));
  // The separator belongs to the choice of table cell: the "," list has no label in front of it,
  // while the blank-separated list follows a printed "S.I.F.".
  if (c) {
    r.ListaSif(p.sifsMetodoC, ",");
  } else {
    r.Put(p.rotuloSif, "S.I.F.");
    r.ListaSif(p.sifs, " ");
  }
  r.Put(p.embarcador, r.Troca(f.edtEmbarcador, "EMBARCADOR"));
  r.Put(p.meioTransporte, r.Campo("MEIO_TRANSPORTE"));
  r.Put(p.destino, r.Destino());
  r.Put(p.lacre, r.Campo("NUMERO_LACRE"));
  // A time of zero counts as not filled in. Midnight is also zero in a TDateTime, so it prints
  // nothing.
  if (r.Hora() != 0) r.Put(p.horaLacre, core::TimeToStr(r.Hora()));
  r.Put(c ? p.viasMetodoC : p.vias, r.Vias());
  if (c) r.Observacao(p.observacao1, p.observacao2);
  // The permit carries the day of printing, not the invoice's issue date. It is read once so that
  // day, month and year agree even when printing runs past midnight.
  core::TDateTime hoje = core::Date();
  r.Data(c ? p.dataMetodoC : p.data, r.Lugar(), hoje, AnoData(hoje));
}

// The certificate-data permit footer and the Palvera permit footer: no
// METODO_C variant, the totals as the caller stored them, no transfer
// override but for the brand, and the year as its last digit.
struct PosicoesGuiaDados {
  Posicao notas{}, serie{}, peso{}, quantidade{}, temperatura{};
  Posicao pontoEmbarque{}, remetente{}, marca{}, consignatario{};
  Posicao origem{}, embarcador{}, meioTransporte{}, destino{};
  Posicao horaLacreItem{};  // HORA_LACRE of the item dataset
  Posicao horaLacre{};      // the seal time typed, over the former where they meet
  Posicao lacre{};          // NUMERO_LACRE, " / S.I.F " and SIF
  Posicao vias{};
  PosicoesData data{};
  // The brand cell's fixed word; none: edtMarca under the transfer switch,
  // else MARCA.
  const char* marcaFixa = nullptr;
  // Before " - S.I.F " in the origin cell when ESTABELECIMENTO_ORIGEM is empty.
  const char* antesDoSif = "";
};

// With marcaFixa set, neither edtMarca nor MARCA reaches the brand cell, whatever the transfer
// switch says. An empty origin with SIF 123 prints "VERRASCO - S.I.F 123". The two seal times have
// lines of their own here, 30 and 31, so both can be read.
const PosicoesGuiaDados kDadosCertificado{
    .notas = {.linha = 22, .coluna = 25},
    .serie = {.linha = 22, .coluna = 49},
    .peso = {.linha = 22, .coluna = 71},
    .quantidade = {.linha = 22, .coluna = 92},
    .temperatura = {.linha = 22, .coluna = 107},
    .pontoEmbarque = {.linha = 25, .coluna = 31},
    .remetente = {.linha = 25, .coluna = 95},
    .marca = {.linha = 26, .coluna = 31},
    .consignatario = {.linha = 26, .coluna = 95},
    .origem = {.linha = 28, .coluna = 31},
    .embarcador = {.linha = 28, .coluna = 95},
    .meioTransporte = {.linha = 29, .coluna = 30},
    .destino = {.linha = 29, .coluna = 95},
    .horaLacreItem = {.linha = 30, .coluna = 40},
    .horaLacre = {.linha = 31, .coluna = 40},
    .lacre = {.linha = 31, .coluna = 96},
    .vias = {.linha = 33, .coluna = 71},
    .data = {.lugar = {.linha = 36, .coluna = 48},
             .dia = {.linha = 36, .coluna = 92},
             .mes = {.linha = 36, .coluna = 104},
             .ano = {.linha = 36, .coluna = 134}},
    .marcaFixa = "VERRASCO",
    .antesDoSif = "VERRASCO",
};

const PosicoesGuiaDados kPalvera{
    .notas = {.linha = 27, .coluna = 26},
    .serie = {.linha = 27, .coluna = 53},
    .peso = {.linha = 27, .coluna = 80},
    .quantidade = {.linha = 27, .coluna = 101},
    .temperatura = {.linha = 27, .coluna = 116},
    .pontoEmbarque = {.linha = 29, .coluna = 40},
    .remetente = {.linha = 29, .coluna = 104},
    .marca = {.linha = 30, .coluna = 40},
    .consignatario = {.linha = 30, .coluna = 104},
    .origem = {.linha = 31, .coluna = 40},
    .embarcador = {.linha = 31, .coluna = 104},
    .meioTransporte = {.linha = 32, .coluna = 39},
    .destino = {.linha = 32, .coluna = 104},
    .horaLacreItem = {.linha = 33, .coluna = 49},
    .horaLacre = {.linha = 33, .coluna = 49},
    .lacre = {.linha = 33, .coluna = 105},
    .vias = {.linha = 34, .coluna = 89},
    .data = {.lugar = {.linha = 40, .coluna = 49},
             .dia = {.linha = 40, .coluna = 99},
             .mes = {.linha = 40, .coluna = 113},
             .ano = {.linha = 40, .coluna = 143}},
};

// Never asks for METODO_C and does not touch the totals, so Total_Peso and Total_Quantidade must
// be final on the form before the call.
void TotaisGuiaDados(TF_CertificadoInspecao& f, const PosicoesGuiaDados& p) {
  Rodape r(f);
  r.Put(p.notas, r.Notas());
  r.Put(p.serie, f.edSerie->Text());
  r.Put(p.peso, FormataPeso(f.Total_Peso));
  r.Put(p.quantidade, FormataQuantidade(f.Total_Quantidade, 9));
  r.Put(p.temperatura, r.Temperatura());
  r.Put(p.pontoEmbarque, r.Campo("PONTO_EMBARQUE"));
  r.Put(p.remetente, r.Campo("REMETENTE"));
  r.Put(p.marca, p.marcaFixa ? std::string(p.marcaFixa) : r.Troca(f.edtMarca, "MARCA"));
  r.Put(p.consignatario, r.Consignatario());
  // The prefix is made a std::string first because two plain C strings cannot be joined with +.
  r.Put(p.origem, !r.Campo("ESTABELECIMENTO_ORIGEM").empty()
                      ? r.Campo("ESTABELECIMENTO_ORIGEM")
                      : std::string(p.antesDoSif) + " - S.I.F " + r.Campo("SIF"));
  r.Put(p.embarcador, r.Campo("EMBARCADOR"));
  r.Put(p.meioTransporte, r.Campo("MEIO_TRANSPORTE"));
  r.Put(p.destino, r.Destino());
  // Written before the typed time on purpose of order: where a table gives both the same cell, as
  // kPalvera does, the typed time is the later write. Swapping the two lines would reverse that.
  r.Put(p.horaLacreItem, r.Campo("HORA_LACRE"));
  if (r.Hora() != 0) r.Put(p.horaLacre, core::TimeToStr(r.Hora()));
  // The fixed text between the two values prints even when the seal number or the SIF is empty.
  r.Put(p.lacre, r.Campo("NUMERO_LACRE") + " / S.I.F " + r.Campo("SIF"));
  r.Put(p.vias, r.Vias());
  core::TDateTime hoje = core::Date();
  r.Data(p.data, r.Lugar(), hoje, Rodape::DigitoAno(hoje));
}

// The Verrasco certificate footer, a table per billing mode, as the two modes
// print different cells in a different order. "Dados": the company prints its
// certificate data (IMPRIME_DADOS_CERTIFICADO = 1).

// Under METODO_C. cidadeEmpresa, sifEmpresa and dataDados print only with
// Dados, data only without.
struct PosicoesCertificadoMetodoC {
  Posicao rotuloTotais{}, peso{}, quantidade{};
  // Width handed to FormataQuantidade: 12 in this mode and 10 in the other certificate table,
  // where the permits pass a fixed 9.
  int larguraQuantidade = 0;
  Posicao notas{}, serie{}, temperatura{};
  Posicao observacaoGeral{};  // `expandido`
  Posicao pontoEmbarque{}, remetente{};
  Posicao cidadeEmpresa{};
  Posicao consignatario{}, marca{};
  Posicao sifEmpresa{};         // "S.I.F. " and SIF
  Posicao rotuloSif{}, sifs{};  // "S.I.F.", then each SIF after a blank
  Posicao meioTransporte{}, destino{};
  Posicao observacao1{}, observacao2{};
  Posicao horaLacre{}, lacre{}, vias{};
  PosicoesData data{};       // the company's city, not aligned
  PosicoesData dataDados{};  // no place
};

// Outside METODO_C. The company's cells (cidadeEmpresa, nomeEmpresa,
// sifEmpresa, nomeEmpresaSif), meioTransporteDados and dataDados print only
// with Dados, meioTransporte and data only without.
struct PosicoesCertificado {
  Posicao peso{}, quantidade{};
  int larguraQuantidade = 0;
  Posicao notas{}, serie{}, temperatura{};
  Posicao observacaoGeral{};  // `expandido`
  Posicao cidadeEmpresa{}, nomeEmpresa{};
  Posicao marca{}, consignatario{}, origem{}, embarcador{};
  Posicao sifEmpresa{}, nomeEmpresaSif{};
  Posicao sifs{};  // each SIF after a blank
  Posicao meioTransporte{};
  Posicao meioTransporteDados{};  // "Rodoviário - " and MEIO_TRANSPORTE
  Posicao destino{}, horaLacre{}, lacre{}, vias{};
  PosicoesData data{};       // the company's city, not aligned
  PosicoesData dataDados{};  // no place
};

// The date without a place sits one line lower and 25 columns further left than the full one: day
// 84 against 109, month 96 against 121, year 125 against 150. The two are alternatives and never
// print together.
const PosicoesCertificadoMetodoC kCertificadoMetodoC{
    .rotuloTotais = {.linha = 22, .coluna = 80},
    .peso = {.linha = 22, .coluna = 88},
    .quantidade = {.linha = 22, .coluna = 107},
    .larguraQuantidade = 12,
    .notas = {.linha = 23, .coluna = 25},
    .serie = {.linha = 23, .coluna = 75},
    .temperatura = {.linha = 23, .coluna = 129},
    .observacaoGeral = {.linha = 24, .coluna = 5},
    .pontoEmbarque = {.linha = 25, .coluna = 28},
    .remetente = {.linha = 25, .coluna = 92},
    .cidadeEmpresa = {.linha = 26, .coluna = 37},
    .consignatario = {.linha = 27, .coluna = 103},
    .marca = {.linha = 27, .coluna = 33},
    .sifEmpresa = {.linha = 28, .coluna = 47},
    .rotuloSif = {.linha = 27, .coluna = 52},
    .sifs = {.linha = 27, .coluna = 58},
    .meioTransporte = {.linha = 28, .coluna = 27},
    .destino = {.linha = 28, .coluna = 88},
    .observacao1 = {.linha = 29, .coluna = 74},
    .observacao2 = {.linha = 30, .coluna = 74},
    .horaLacre = {.linha = 29, .coluna = 39},
    .lacre = {.linha = 30, .coluna = 20},
    .vias = {.linha = 31, .coluna = 93},
    .data = {.lugar = {.linha = 33, .coluna = 71},
             .dia = {.linha = 33, .coluna = 109},
             .mes = {.linha = 33, .coluna = 121},
             .ano = {.linha = 33, .coluna = 150}},
    .dataDados = {.dia = {.linha = 34, .coluna = 84},
                  .mes = {.linha = 34, .coluna = 96},
                  .ano = {.linha = 34, .coluna = 125}},
};

// Here both date lines use the same line and columns, and only the place differs. There are no
// cells for the sender, the boarding point or the item observation, as this mode does not print
// them.
const PosicoesCertificado kCertificado{
    .peso = {.linha = 23, .coluna = 77},
    .quantidade = {.linha = 23, .coluna = 97},
    .larguraQuantidade = 10,
    .notas = {.linha = 23, .coluna = 30},
    .serie = {.linha = 23, .coluna = 60},
    .temperatura = {.linha = 23, .coluna = 113},
    .observacaoGeral = {.linha = 25, .coluna = 15},
    .cidadeEmpresa = {.linha = 26, .coluna = 37},
    .nomeEmpresa = {.linha = 26, .coluna = 103},
    .marca = {.linha = 26, .coluna = 27},
    .consignatario = {.linha = 26, .coluna = 96},
    .origem = {.linha = 27, .coluna = 36},
    .embarcador = {.linha = 27, .coluna = 93},
    .sifEmpresa = {.linha = 28, .coluna = 47},
    .nomeEmpresaSif = {.linha = 28, .coluna = 103},
    .sifs = {.linha = 28, .coluna = 52},
    .meioTransporte = {.linha = 29, .coluna = 35},
    .meioTransporteDados = {.linha = 29, .coluna = 39},
    .destino = {.linha = 29, .coluna = 96},
    .horaLacre = {.linha = 30, .coluna = 47},
    .lacre = {.linha = 30, .coluna = 100},
    .vias = {.linha = 31, .coluna = 87},
    .data = {.lugar = {.linha = 34, .coluna = 55},
             .dia = {.linha = 34, .coluna = 94},
             .mes = {.linha = 34, .coluna = 106},
             .ano = {.linha = 34, .coluna = 135}},
    .dataDados = {.dia = {.linha = 34, .coluna = 94},
                  .mes = {.linha = 34, .coluna = 106},
                  .ano = {.linha = 34, .coluna = 135}},
};

}  // namespace

// Only the exact text "METODO_C" counts; any other setting gives false. The configuration is asked
// on every call, which is why the footers keep the answer in a local variable.
bool MetodoC() { return core::VarToStr(RetornaConfiguracao("calculo_faturamento")) == "METODO_C"; }

// Decides whether the consignee and destination cells read "DIVERSOS". Outside METODO_C the caller
// must have filled Consignatario_Ini and Destino_Ini beforehand, since they are compared here but
// not set.
void VerificaDiversos(host::TF_CertificadoInspecao& form) {
  if (MetodoC()) {
    form.Consignatario_Ini = form.ConsignatarioImpresso;
    form.Destino_Ini = form.DestinoImpresso;
  }
  // Refreshed from the current row on every call, even after the decision below has been made.
  form.Consignatario_Fim = form.Q_RelatorioFrig->FieldByName("CONSIGNATARIO").AsString();
  form.Destino_Fim = form.Q_RelatorioFrig->FieldByName("DESTINO").AsString();
  // The first call decides and later ones keep its answer. Whoever uses the form again for another
  // document must clear ChecouDiversos, or the old answer stays.
  if (form.ChecouDiversos) return;
  // All three conditions must hold. Two items with different consignees but the same destination
  // do not count as mixed, and neither does a document with a single item.
  form.ImprimeDiversos = form.Consignatario_Ini != form.Consignatario_Fim && form.Destino_Ini != form.Destino_Fim &&
                         form.QuantidadeItens > 1;
  form.ChecouDiversos = true;
}

// The form is not read; its type only selects the overload, so both kinds of form share the same
// text clean-up.
std::string RemoveChar(const host::TF_CertificadoInspecao&, const std::string& linha) {
  return RemoveCharTexto(linha);
}

std::string RemoveChar(const host::TF_CertificadoInspecaoAvulsa&, const std::string& linha) {
  return RemoveCharTexto(linha);
}

void ImprimeTotaisGuiaTransitoQuelmar(host::TF_CertificadoInspecao& form) { TotaisGuia(form, kQuelmar); }

void ImprimeTotaisGuiaTransitoVerrasco(host::TF_CertificadoInspecao& form) { TotaisGuia(form, kVerrasco); }

// Unlike the two routines above, this one prints the same cells whatever the billing mode.
void ImprimeTotaisGuiaTransitoDadosCertificado(host::TF_CertificadoInspecao& form) {
  TotaisGuiaDados(form, kDadosCertificado);
}

void ImprimeTotaisGuiaTransitoPalvera(host::TF_CertificadoInspecao& form) { TotaisGuiaDados(form, kPalvera); }

// Prints one of two separate footers. The billing mode selects the table and the sequence of
// writes, and the company's certificate flag switches cells within each. Q_Verifica_Imprime_Dados,
// Q_Empresa and Q_RelatorioFrig must all be open on the row to read.
void ImprimeTotaisCertificadoSanitarioVerrasco(host::TF_CertificadoInspecao& f) {
  Rodape r(f);
  bool c = MetodoC();
  bool dados = f.Q_Verifica_Imprime_Dados->FieldByName("IMPRIME_DADOS_CERTIFICADO").AsFloat() == 1;
  // A typed date wins; zero means none was entered, and the row's DATA_EMISSAO is used. The
  // permits print the current day instead.
  core::TDateTime data = f.edit_data_emissao->Date() > 0 ? f.edit_data_emissao->Date()
                                                         : f.Q_RelatorioFrig->FieldByName("DATA_EMISSAO").AsDateTime();
  std::string cidadeEmpresa = f.Q_Empresa->FieldByName("CIDADE").AsString();
  if (c) {
    const PosicoesCertificadoMetodoC& p = kCertificadoMetodoC;
    // Must precede the weight and quantity, as in the permits.
    r.TotaisMetodoC();
    r.Put(p.rotuloTotais, "Totais");
    r.Put(p.peso, FormataPeso(f.Total_Peso));
    r.Put(p.quantidade, FormataQuantidade(f.Total_Quantidade, p.larguraQuantidade));
    r.Put(p.notas, r.Notas());
    r.Put(p.serie, f.edSerie->Text());
    r.Put(p.temperatura, r.Temperatura());
    r.Put(p.observacaoGeral, f.edObsGeral->Text(), print::expandido);
    r.Put(p.pontoEmbarque, r.Troca(f.edtPontoEmbarque, "PONTO_EMBARQUE"));
    // Three sources in order: the transfer field, taken even when empty; then edit_remetente if
    // filled; then the REMETENTE column. Troca cannot be used because it has no middle step.
    std::string remetente = r.Transferencia()                   ? f.edtRemetente->Text()
                            : !f.edit_remetente->Text().empty() ? f.edit_remetente->Text()
                                                                : r.Campo("REMETENTE");
    r.Put(p.remetente, remetente);
    if (dados) r.Put(p.cidadeEmpresa, cidadeEmpresa);
    r.Put(p.consignatario, r.Consignatario());
    r.Put(p.marca, r.Troca(f.edtMarca, "MARCA"));
    if (dados) r.Put(p.sifEmpresa, "S.I.F. " + r.Campo("SIF"));
    r.Put(p.rotuloSif, "S.I.F.");
    r.ListaSif(p.sifs, " ");
    r.Put(p.meioTransporte, r.Campo("MEIO_TRANSPORTE"));
    r.Put(p.destino, r.Destino());
    r.Observacao(p.observacao1, p.observacao2);
    if (r.Hora() != 0) r.Put(p.horaLacre, core::TimeToStr(r.Hora()));
    r.Put(p.lacre, r.Campo("NUMERO_LACRE"));
    // Zero copies leaves the cell unwritten, whereas the permits write it for any value.
    if (f.edVias->Value() > 0) r.Put(p.vias, r.Vias());
    // The two branches call different overloads: with Dados no place is passed, as the company's
    // city has already been printed in its own cell.
    if (dados)
      r.Data(p.dataDados, data, AnoData(data));
    else
      r.Data(p.data, cidadeEmpresa, data, AnoData(data));
    // Ends the METODO_C footer; the cells below belong to the other mode and must not be added to
    // it.
    return;
  }
  const PosicoesCertificado& p = kCertificado;
  // Uses the totals as the caller left them, since TotaisMetodoC runs only in the branch above.
  r.Put(p.peso, FormataPeso(f.Total_Peso));
  r.Put(p.quantidade, FormataQuantidade(f.Total_Quantidade, p.larguraQuantidade));
  r.Put(p.notas, r.Notas());
  r.Put(p.serie, f.edSerie->Text());
  r.Put(p.temperatura, r.Temperatura());
  r.Put(p.observacaoGeral, f.edObsGeral->Text(), print::expandido);
  if (dados) {
    r.Put(p.cidadeEmpresa, cidadeEmpresa);
    r.Put(p.nomeEmpresa, f.Q_Empresa->FieldByName("NOME_EMPRESA").AsString());
  }
  // The MARCA column is not consulted in this mode: the brand is either the typed transfer text or
  // the fixed word.
  r.Put(p.marca, r.Transferencia() ? f.edtMarca->Text() : std::string("VERRASCO"));
  r.Put(p.consignatario, r.Consignatario());
  // An empty origin stays empty here; there is no fallback to brand and SIF as in the permits.
  r.Put(p.origem, r.Troca(f.edtEstabelecimentoOrigem, "ESTABELECIMENTO_ORIGEM"));
  r.Put(p.embarcador, r.Troca(f.edtEmbarcador, "EMBARCADOR"));
  if (dados) {
    r.Put(p.sifEmpresa, "S.I.F. " + r.Campo("SIF"));
    r.Put(p.nomeEmpresaSif, f.Q_Empresa->FieldByName("NOME_EMPRESA").AsString());
  }
  r.ListaSif(p.sifs, " ");
  // The prefixed text has its own cell, four columns to the right of the plain one (39 against
  // 35).
  if (dados)
    r.Put(p.meioTransporteDados, "Rodoviário - " + r.Campo("MEIO_TRANSPORTE"));
  else
    r.Put(p.meioTransporte, r.Campo("MEIO_TRANSPORTE"));
  r.Put(p.destino, r.Destino());
  if (r.Hora() != 0) r.Put(p.horaLacre, core::TimeToStr(r.Hora()));
  r.Put(p.lacre, r.Campo("NUMERO_LACRE"));
  if (f.edVias->Value() > 0) r.Put(p.vias, r.Vias());
  if (dados)
    r.Data(p.dataDados, data, AnoData(data));
  else
    r.Data(p.data, cidadeEmpresa, data, AnoData(data));
}

}  // namespace nf::certificados
