// The record engine of the collection files and the code page of the files.
#include "boletos/BoletoKit/bkArquivoCNAB.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "boletos/BoletoKit/bkDigitos.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"

namespace nf::boletos::cnab {

namespace {

// For faults in the layout tables or in the code that fills them. Data that does not suit a field
// throws `core::Exception` instead, with the field's positions in the message.
[[noreturn]] void Bug(const std::string& o) { throw core::EInternalError("leiaute CNAB: " + o); }

std::string Posicoes(const TLeiaute& l, const TCampo& c) {
  return "O campo " + std::string(c.campo) + " (posições " + std::to_string(c.inicio) + " a " +
         std::to_string(c.fim) + " do registro " + l.registro + ")";
}

[[noreturn]] void NaoComporta(const TLeiaute& l, const TCampo& c, const std::string& valor) {
  throw core::Exception(Posicoes(l, c) + " não comporta o valor " + valor);
}

// A number text fits when its significant characters (leading blanks and
// zeros aside) are no more than the width.
bool Cabe(std::string_view texto, int largura) {
  // The loop leaves at least one character, so "000" counts as "0" with length 1, and "000123"
  // fits a width of 3.
  std::string t = core::Trim(texto);
  size_t i = 0;
  while (i + 1 < t.size() && t[i] == '0') ++i;
  return static_cast<int>(core::Length(std::string_view(t).substr(i))) <= largura;
}

// `largura` is a minimum, filled with zeros: 5 in width 2 gives "05". The buffer holds 7
// characters and the terminator, enough for the widths 2 and 4 used here.
std::string Digitos(int valor, int largura) {
  char b[8];
  std::snprintf(b, sizeof b, "%0*d", largura, valor);
  return b;
}

// Day comes first: 5 March 2024 gives "050324" as `DDMMAA` and "05032024" as the longer date.
// `HHMMSS` takes the time part of the same value.
std::string FormatarData(core::TDateTime data, TFormato f) {
  if (f == TFormato::HHMMSS) {
    core::TimeParts t = core::DecodeTime(data);
    return Digitos(t.hour, 2) + Digitos(t.minute, 2) + Digitos(t.second, 2);
  }
  int a, m, d;
  DecomporData(data, a, m, d);
  return Digitos(d, 2) + Digitos(m, 2) + (f == TFormato::DDMMAA ? Digitos(a % 100, 2) : Digitos(a, 4));
}

// "#,##0.00" of an amount, for messages.
std::string TextoValor(Currency v) { return core::FormatCurr("#,##0.00", v.ToDouble()); }

// Turns one value into the text of its field. `Zerar` gives blanks in text fields and zeros in
// numbers, amounts, dates and times. A value of the wrong kind is a `Bug`, while a number or
// amount that does not fit is reported as bad data.
std::string Formatar(const TLeiaute& l, const TCampo& c, const TValores::Valor& v) {
  const int w = c.Largura();
  const bool zerar = std::holds_alternative<TValores::Zerar>(v);
  // Returns a reference into `v`, not a copy. `Bug` does not return, so `std::get` is reached with
  // the right alternative.
  auto texto = [&]() -> const std::string& {
    if (!std::holds_alternative<std::string>(v)) Bug(std::string("o campo ") + c.campo + " espera um texto");
    return std::get<std::string>(v);
  };
  switch (c.formato) {
    case TFormato::Texto:
      return zerar ? std::string(w, ' ') : AjustarTamanho(texto(), w, true, ' ');
    case TFormato::TextoDireita:
      return zerar ? std::string(w, ' ') : AjustarTamanho(texto(), w, false, ' ');
    case TFormato::Numero:
    case TFormato::NumeroDireita: {
      if (zerar) return std::string(w, '0');
      std::string t = core::Trim(texto());
      // Punctuation goes before the digit check, which would refuse it: "12.345-6" becomes
      // "123456". The width is then measured on the digits alone.
      if (c.pontuado) std::erase_if(t, [](char ch) { return ch == '.' || ch == '-' || ch == '/'; });
      // A bank refuses a file whose number fields hold anything else.
      if (t.find_first_not_of("0123456789") != std::string::npos)
        throw core::Exception(Posicoes(l, c) + " aceita somente dígitos, não o valor " + t);
      // Checked before the adjustment to the width, so that a number too long is refused with a
      // message rather than written with digits missing.
      if (!Cabe(t, w)) NaoComporta(l, c, t);
      return AjustarTamanho(t, w, c.formato == TFormato::NumeroDireita, '0');
    }
    case TFormato::Valor: {
      if (zerar) return std::string(w, '0');
      if (!std::holds_alternative<Currency>(v)) Bug(std::string("o campo ") + c.campo + " espera um valor");
      Currency valor = std::get<Currency>(v);
      // The amount is written in whole cents without a separator: 1234.50 in a width of 13 gives
      // "0000000123450".
      int64_t centavos = valor.Centavos();
      std::string t = std::to_string(centavos);
      // This test must come before the padding below: with a text longer than `w`, the unsigned
      // subtraction `w - t.size()` would wrap to a huge count. Negative amounts are refused
      // because the field has no place for a sign.
      if (centavos < 0 || static_cast<int>(t.size()) > w) NaoComporta(l, c, TextoValor(valor));
      return std::string(w - t.size(), '0') + t;
    }
    case TFormato::DDMMAA:
    case TFormato::DDMMAAAA:
    case TFormato::HHMMSS:
      if (zerar) return std::string(w, '0');
      if (!std::holds_alternative<core::TDateTime>(v)) Bug(std::string("o campo ") + c.campo + " espera uma data");
      return FormatarData(std::get<core::TDateTime>(v), c.formato);
    // `Escrever` writes these three formats itself, without a value. Reaching them here ends in
    // the `Bug` after the switch.
    case TFormato::Brancos:
    case TFormato::Zeros:
    case TFormato::Constante:
      break;
  }
  Bug(std::string("formato sem valor no campo ") + c.campo);
}

}  // namespace

// ---------------------------------------------------------------- tables

const TCampo& TLeiaute::Campo(std::string_view nome) const {
  // An unknown name is a `Bug`, so callers get a valid reference or an exception and need no test
  // for absence.
  for (const TCampo& c : campos)
    if (nome == c.campo) return c;
  Bug("o registro " + std::string(registro) + " não tem o campo " + std::string(nome));
}

// Setting a field again replaces its value, so the last call wins and a name appears once in
// `itens_`. Names are compared by their characters, since equal literals may have different
// addresses. Returning `*this` lets calls be chained.
TValores& TValores::Por(const char* campo, Valor valor) {
  for (auto& [nome, v] : itens_)
    if (std::string_view(nome) == campo) {
      v = std::move(valor);
      return *this;
    }
  itens_.emplace_back(campo, std::move(valor));
  return *this;
}

TValores& TValores::Texto(const char* campo, std::string valor) { return Por(campo, std::move(valor)); }
// Kept as decimal text, so that integers and digit strings go through the same checks in
// `Formatar`.
TValores& TValores::Numero(const char* campo, int64_t valor) { return Por(campo, std::to_string(valor)); }
TValores& TValores::Dinheiro(const char* campo, Currency valor) { return Por(campo, valor); }
TValores& TValores::Data(const char* campo, core::TDateTime valor) {
  // The alternative is named outright, so storing a date does not depend on which conversion the
  // variant would choose.
  return Por(campo, Valor(std::in_place_type<core::TDateTime>, valor));
}
TValores& TValores::Zerado(const char* campo) { return Por(campo, Zerar{}); }

// Null means the field was not set, which differs from one set to `Zerar`. The pointer leads into
// `itens_`, so use it before another `Por`, which may move the items.
const TValores::Valor* TValores::Procurar(std::string_view campo) const {
  for (const auto& [nome, valor] : itens_)
    if (campo == nome) return &valor;
  return nullptr;
}

// ---------------------------------------------------------------- writing

std::string Escrever(const TLeiaute& l, const TValores& valores) {
  // The record starts as blanks and the fields are laid over it in table order. They must cover
  // the line without gaps or overlaps, and `proxima` is the 1-based position where the next one
  // has to start.
  std::string r(static_cast<size_t>(l.tamanho), ' ');
  int proxima = 1;
  for (const TCampo& c : l.campos) {
    // After a field at positions 1 to 3, the next must start at 4. A gap or overlap in the table
    // stops the writing here instead of producing a shifted record.
    if (c.inicio != proxima || c.fim < c.inicio || c.fim > l.tamanho)
      Bug(std::string("o campo ") + c.campo + " do registro " + l.registro + " não segue o anterior");
    proxima = c.fim + 1;
    const size_t w = static_cast<size_t>(c.Largura());
    std::string t;
    switch (c.formato) {
      // Nothing to write: the record was filled with blanks at the start. The `continue` leaves
      // the switch and goes on to the next field, with `proxima` already moved on.
      case TFormato::Brancos: continue;
      case TFormato::Zeros: t.assign(w, '0'); break;
      case TFormato::Constante:
        // A constant shorter than its field is filled with blanks on the right, so "AB" in a width
        // of 4 becomes "AB" and two blanks. A longer one is refused, as `resize` would cut it.
        if (!c.constante || std::string_view(c.constante).size() > w)
          Bug(std::string("a constante do campo ") + c.campo + " não cabe nele");
        t = c.constante;
        t.resize(w, ' ');
        break;
      default: {
        const TValores::Valor* v = valores.Procurar(c.campo);
        // A field with no value must be marked with `Zerado`; merely forgetting it is an error,
        // not a blank field.
        if (!v) Bug(std::string("o campo ") + c.campo + " do registro " + l.registro + " ficou sem valor");
        t = Formatar(l, c, *v);
      }
    }
    r.replace(static_cast<size_t>(c.inicio - 1), w, t);
  }
  // Catches a table that stops short: for a record of 400 positions, `proxima` must end at 401.
  if (proxima != l.tamanho + 1) Bug(std::string("o registro ") + l.registro + " não cobre a linha inteira");
  return r;
}

// ---------------------------------------------------------------- reading

TRegistro::TRegistro(const TLeiaute& leiaute, std::string_view linha, int numeroLinha)
    : leiaute_(leiaute), linha_(core::ToU32(linha)), numero_(numeroLinha) {}

// Returns the field with its blanks. `linha_` holds code points, so positions count characters and
// an accented letter earlier in the line does not shift the fields after it. `inicio` is 1-based,
// hence the subtraction.
std::string TRegistro::Texto(std::string_view campo) const {
  const TCampo& c = leiaute_.Campo(campo);
  // A field cut by the line's end would read as another value.
  if (static_cast<size_t>(c.fim) > linha_.size())
    throw core::Exception(Posicoes(leiaute_, c) + " passa do fim da linha " + std::to_string(numero_) +
                          " do retorno");
  return core::FromU32(std::u32string_view(linha_).substr(static_cast<size_t>(c.inicio - 1),
                                                          static_cast<size_t>(c.Largura())));
}

std::string TRegistro::Aparado(std::string_view campo) const { return core::Trim(Texto(campo)); }

int TRegistro::Inteiro(std::string_view campo) const { return core::StrToInt(Aparado(campo)); }

Currency TRegistro::Valor(std::string_view campo, bool aparar) const {
  // With `aparar` false the blanks stay, and a text holding one misses the digits-only path below
  // and goes to `StrToFloat`.
  std::string t = aparar ? Aparado(campo) : Texto(campo);
  // Whole cents exactly: through a double the larger amounts lose cents.
  if (!t.empty() && t.size() <= 16 && t.find_first_not_of("0123456789") == std::string::npos)
    return Currency::FromRaw(std::stoll(t) * 100);
  // Empty, longer or non-digit texts come here, where `StrToFloat` judges them.
  return Currency(core::StrToFloat(t) / 100.0);
}

core::TDateTime TRegistro::Data(std::string_view campo) const {
  const TCampo& c = leiaute_.Campo(campo);
  std::string t = Texto(campo);
  // A field of blanks and zeros means no date and returns 0, before the parts reach `StrToInt` and
  // `EncodeDate`.
  if (t.find_first_not_of(" 0") == std::string::npos) return 0;
  int dia = core::StrToInt(t.substr(0, 2));
  int mes = core::StrToInt(t.substr(2, 2));
  int ano;
  if (c.formato == TFormato::DDMMAA) {
    int aa = core::StrToInt(t.substr(4, 2));
    // Two-digit years turn at 70: 69 is read as 2069 and 70 as 1970.
    ano = aa > 69 ? 1900 + aa : 2000 + aa;
  } else {
    ano = core::StrToInt(t.substr(4, 4));
  }
  return core::EncodeDate(ano, mes, dia);
}

// ---------------------------------------------------------------- code page

namespace {

// Windows-1252 between 0x80 and 0x9F; the five holes map to the C1 controls.
constexpr char32_t kAnsi80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

// Gives one byte per character, so the character positions of a record become byte positions in
// the file. A character outside the code page becomes '?', which keeps the length.
std::string ParaAnsi(std::string_view utf8) {
  std::string r;
  r.reserve(utf8.size());
  for (char32_t c : core::ToU32(utf8)) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      r += static_cast<char>(c);
      continue;
    }
    char b = '?';
    // The place in the table gives the byte: U+20AC is at index 0 and becomes 0x80.
    for (int k = 0; k < 32; ++k)
      if (kAnsi80[k] == c) b = static_cast<char>(0x80 + k);
    r += b;
  }
  return r;
}

std::string DeAnsi(std::string_view ansi) {
  std::u32string u;
  u.reserve(ansi.size());
  // The loop variable must be `unsigned char`: with a signed `char`, bytes from 0x80 up would be
  // negative and miss the table. Bytes outside 0x80 to 0x9F equal their code points.
  for (unsigned char c : ansi) u += c >= 0x80 && c < 0xA0 ? kAnsi80[c - 0x80] : static_cast<char32_t>(c);
  return core::FromU32(u);
}

namespace {

// A file's bytes as lines: the byte-order mark read first chooses how.
class Decodificador {
public:
  // Keeps a reference to the stream's buffer, so the stream must outlive this object. Nothing is
  // read yet, which lets `TLinhasDoArquivo` build the decoder before it opens the file.
  explicit Decodificador(std::istream& in) : in_(*in.rdbuf()) {}

  // The next line without its end; false at the end of the bytes.
  bool Linha(std::string& linha) {
    if (!iniciado_) Iniciar();
    linha.clear();
    if (modo_ == Modo::Utf16LE || modo_ == Modo::Utf16BE) return Linha16(linha);
    // Tells an empty line from the end of the data. A last line without a line end is still
    // returned, and a file that ends in a line end gives no extra empty line.
    bool algo = false;
    for (;;) {
      int c = in_.sbumpc();
      if (c == EOF) break;
      algo = true;
      if (c == '\r' || c == '\n') {
        // CR, LF and CR LF each count as one line end. Without this look ahead, CR LF would give
        // an extra empty line.
        if (c == '\r' && in_.sgetc() == '\n') in_.sbumpc();
        break;
      }
      linha += static_cast<char>(c);
    }
    // Bytes are converted once the line is whole. In `Utf8` mode they are passed on as they are.
    if (modo_ == Modo::Ansi) linha = DeAnsi(linha);
    return algo;
  }

private:
  enum class Modo { Ansi, Utf8, Utf16LE, Utf16BE };

  void Iniciar() {
    iniciado_ = true;
    char b[3];
    // `n` is below 3 for a very short file, and `inicio` covers just the bytes that were read.
    std::streamsize n = in_.sgetn(b, 3);
    std::string_view inicio(b, static_cast<size_t>(n));
    size_t volta = 0;  // bytes read past the mark, given back
    if (inicio.substr(0, 3) == "\xEF\xBB\xBF") modo_ = Modo::Utf8;
    else if (inicio.substr(0, 2) == "\xFF\xFE") modo_ = Modo::Utf16LE, volta = inicio.size() - 2;
    else if (inicio.substr(0, 2) == "\xFE\xFF") modo_ = Modo::Utf16BE, volta = inicio.size() - 2;
    else volta = inicio.size();
    // A two-byte mark gives back the third byte: after FF FE 41, the 41 is read again as the first
    // byte of text. With no mark, what was read goes back and `modo_` stays `Ansi`.
    for (size_t i = 0; i < volta; ++i) in_.sungetc();
  }

  // One UTF-16 unit, -1 at the end (an odd last byte included).
  long Unidade() {
    int b0 = in_.sbumpc();
    if (b0 == EOF) return -1;
    int b1 = in_.sbumpc();
    if (b1 == EOF) return -1;
    return modo_ == Modo::Utf16BE ? (b0 << 8 | b1) : (b1 << 8 | b0);
  }

  bool Linha16(std::string& linha) {
    std::u32string u;
    bool algo = false;
    for (;;) {
      // A unit put aside by the line-end or surrogate check below is used before more bytes are
      // read, and cleared at once so that it is not used twice.
      long w = pendente_ >= 0 ? pendente_ : Unidade();
      pendente_ = -1;
      if (w < 0) break;
      algo = true;
      if (w == '\r' || w == '\n') {
        if (w == '\r') {
          long p = Unidade();
          // The unit after a lone CR belongs to the next line. At the end of the bytes `p` is -1,
          // which is also the mark for nothing pending.
          if (p != '\n') pendente_ = p;
        }
        break;
      }
      if (w >= 0xD800 && w < 0xDC00) {
        long lo = Unidade();
        // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. If the second half is missing, the unit just read is put aside and handled in
        // the next round.
        if (lo >= 0xDC00 && lo < 0xE000) w = 0x10000 + ((w - 0xD800) << 10) + (lo - 0xDC00);
        else pendente_ = lo;
      }
      u += static_cast<char32_t>(w);
    }
    linha = core::FromU32(u);
    return algo;
  }

  std::streambuf& in_;
  Modo modo_ = Modo::Ansi;
  bool iniciado_ = false;
  long pendente_ = -1;  // a unit read ahead, -1 for none
};

}  // namespace

// Blank lines are kept here; `TLinhasRetorno` is what skips them.
core::TStringList LinhasDoArquivo(std::string_view bytes) {
  std::istringstream in{std::string(bytes)};
  Decodificador d(in);
  core::TStringList linhas;
  std::string linha;
  while (d.Linha(linha)) linhas.Add(linha);
  return linhas;
}

// ---------------------------------------------------------------- return files

bool TLinhasRetorno::Adiante() {
  // Reads ahead into `proxima_` and leaves the current line untouched. Blank lines are skipped but
  // counted in `lidas_`, so the number in a message matches the line in the file.
  std::string l;
  while (Ler(l)) {
    ++lidas_;
    if (core::Trim(l).empty()) continue;
    proxima_ = std::move(l);
    numeroProxima_ = lidas_;
    return true;
  }
  return false;
}

bool TLinhasRetorno::Proxima() {
  // If `Ultima` has already looked ahead, its line is handed out instead of reading another, which
  // would lose it.
  if (!olhou_) temProxima_ = Adiante();
  olhou_ = false;
  // At the end `linha_` and `numero_` keep the last line that was read.
  if (!temProxima_) return false;
  linha_ = std::move(proxima_);
  numero_ = numeroProxima_;
  temProxima_ = false;
  return true;
}

bool TLinhasRetorno::Ultima() {
  if (!olhou_) {
    temProxima_ = Adiante();
    olhou_ = true;
  }
  return !temProxima_;
}

bool TLinhasDaLista::Ler(std::string& linha) {
  if (i_ >= linhas_.Count()) return false;
  linha = linhas_[i_++];
  return true;
}

// The order of the members matters: `decodificador` takes the buffer of `arquivo` when it is
// built, so the file must be declared first. Opening the file later keeps the same buffer object.
struct TLinhasDoArquivo::Fonte {
  std::ifstream arquivo;
  Decodificador decodificador{arquivo};
};

TLinhasDoArquivo::TLinhasDoArquivo(const std::string& nome) : fonte_(std::make_unique<Fonte>()) {
  // Binary mode keeps the bytes as they are. Text mode may translate line ends on some platforms,
  // which would break UTF-16.
  fonte_->arquivo.open(nome, std::ios::binary);
  if (!fonte_->arquivo) throw core::EInOutError("Não foi possível ler o arquivo " + nome);
}

// Defined here because `std::unique_ptr` needs the complete `Fonte` to delete it.
TLinhasDoArquivo::~TLinhasDoArquivo() = default;

bool TLinhasDoArquivo::Ler(std::string& linha) { return fonte_->decodificador.Linha(linha); }

// Judges the current line, so call it when `Ultima` is true. The length is counted in characters,
// and both it and the type character at the 1-based `posicao` must match; a file cut in the middle
// of its last record fails on the length.
void ExigirTrailer(const TLinhasRetorno& retorno, int tamanho, int posicao, char tipo) {
  const std::string& l = retorno.Linha();
  if (static_cast<int>(core::Length(l)) == tamanho && core::Copy(l, posicao, 1) == std::string(1, tipo)) return;
  throw core::Exception("O retorno está incompleto: a linha " + std::to_string(retorno.Numero()) +
                        ", a última, não é o registro trailer do arquivo");
}

void PercorreDetalhes400(TLinhasRetorno& retorno, const std::function<void()>& detalhe) {
  // Expects the caller to have read the header with `Proxima`. If nothing follows, the header
  // itself is tested as a trailer, so a file cut after it is reported instead of passing as one
  // without details.
  if (retorno.Ultima()) ExigirTrailer(retorno, 400, 1, '9');  // the header alone
  while (retorno.Proxima()) {
    // `Ultima` reads ahead without changing the current line, so `detalhe` still sees its own
    // record. The last line is checked as the trailer and not handed to `detalhe`; other lines
    // that do not start with '1' are skipped.
    if (retorno.Ultima()) {
      ExigirTrailer(retorno, 400, 1, '9');
      return;
    }
    if (core::Copy(retorno.Linha(), 1, 1) == "1") detalhe();
  }
}

const char* Inscricao400(TTipoInscricao t) {
  switch (t) {
    case tiPessoaFisica: return "01";
    case tiPessoaJuridica: return "02";
    default: return "03";
  }
}

// The reverse of `Inscricao400`, except that unknown codes, blanks included, give `tiOutro`
// instead of an error.
TTipoInscricao InscricaoLida400(std::string_view codigo) {
  if (codigo == "01") return tiPessoaFisica;
  if (codigo == "02") return tiPessoaJuridica;
  return tiOutro;
}

// Replaces each "%s" with the next argument, in order. When they run out the mark stays as text:
// "a %s b %s" with "x" gives "a x b %s". Surplus arguments are ignored, and inserted text is not
// searched for marks.
std::string Preencher(std::string_view modelo, std::initializer_list<std::string_view> argumentos) {
  std::string r;
  auto a = argumentos.begin();
  for (size_t i = 0; i < modelo.size(); ++i) {
    if (modelo[i] == '%' && i + 1 < modelo.size() && modelo[i + 1] == 's' && a != argumentos.end()) {
      r += *a++;
      ++i;
    } else {
      r += modelo[i];
    }
  }
  return r;
}

// The first entry for the type wins. A type missing from the table stops with an exception naming
// the title, as there is no code to write for it.
int CodigoOcorrencia(std::span<const TCodigoOcorrencia> tabela, const TbkTitulo& t) {
  for (const auto& o : tabela)
    if (o.tipo == t.TipoOcorrencia) return o.codigo;
  throw core::Exception(
      Preencher("Ocorrência inválida em remessa - Nosso número: %s / Seu número: %s", {t.NossoNumero, t.SeuNumero}));
}

// Both ends of a range belong to it, and the first match wins, so the table's order decides where
// ranges overlap. An unlisted code gives the general type instead of failing.
TTipoOcorrencia OcorrenciaLida(std::span<const TFaixaOcorrencia> tabela, int codigo) {
  for (const auto& f : tabela)
    if (codigo >= f.de && codigo <= f.ate) return f.tipo;
  return toRetornoOutrasOcorrencias;
}

// Unlike `CodigoOcorrencia`, a kind missing from the table does not throw but gives 99.
int CodigoEspecie(std::span<const TCodigoEspecie> tabela, TEspecieDocumento especie) {
  for (const auto& c : tabela)
    if (c.especie == especie) return c.codigo;
  return 99;
}

// The separating blanks are added even around empty parts, so an empty complement leaves a blank
// at the end.
std::string Logradouro(const TbkEndereco& e) { return e.Rua + " " + e.Numero + " " + e.Complemento; }

}  // namespace nf::boletos::cnab
