// The expedition file's format, kind and rule tables and the rendering of
// one field (see LayoutExpedicao.h).
#include "edoc/LayoutExpedicao.h"

#include <cstdio>
#include <cstring>

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"

namespace nf::edoc {

using K = TTipoCampoExpedicao;
using R = TRenderizacao;

// The letter selects both a row here and the rules in kRegrasExpedicao. 'J' has no row there, so
// RegraExpedicao throws for it.
const std::array<TFormatoExpedicao, 6> kFormatosExpedicao = {{
    {'T', "Texto delimitado por vírgula", ".txt", ",", TEscritaExpedicao::Linhas},
    {'P', "Texto delimitado por ponto e vírgula", ".txt", ";", TEscritaExpedicao::Linhas},
    {'F', "Texto Fixo", ".txt", "", TEscritaExpedicao::Linhas},
    {'J', "JSON", ".json", "", TEscritaExpedicao::Json},
    {'E', "Excel", ".csv", ";", TEscritaExpedicao::Planilha},
    {'I', "Texto delimitado por Pipe (|)", ".txt", "|", TEscritaExpedicao::Linhas},
}};

// Per format and column: number, fixed text, the other kinds in their test
// order, text; then D, trimming, "," to ".", separator, the last trim.
const std::array<TRegraExpedicao, 6> kRegrasExpedicao = {{
    {"F", TColunasRegra::Todas, R::N, R::X, {{{K::Data, R::S}, {K::Hora, R::H}, {K::Zeros, R::R}}}, R::R,
     TConversaoData::Completa, false, false, TSeparacao::Nenhuma, false},
    {"E", TColunasRegra::Todas, R::N, R::X, {{{K::Data, R::S}, {K::Hora, R::H}, {K::Zeros, R::R}}}, R::R,
     TConversaoData::Completa, true, false, TSeparacao::DepoisMenosUltimo, false},
    {"PI", TColunasRegra::Primeira, R::N, R::X, {{{K::Data, R::S}, {K::Hora, R::H}, {K::Zeros, R::R}}}, R::R,
     TConversaoData::Completa, true, false, TSeparacao::Nenhuma, true},
    {"PI", TColunasRegra::Seguintes, R::N, R::XS, {{{K::Hora, R::H}, {K::Zeros, R::X}, {K::Data, R::SP}}}, R::SP,
     TConversaoData::Completa, true, false, TSeparacao::Antes, true},
    {"T", TColunasRegra::Primeira, R::N, R::X, {{{K::Zeros, R::X}, {K::Hora, R::H}, {K::Data, R::SP}}}, R::SP,
     TConversaoData::SoData, false, false, TSeparacao::Nenhuma, true},
    {"T", TColunasRegra::Seguintes, R::N, R::X, {{{K::Zeros, R::X}, {K::Hora, R::H}, {K::Data, R::SP}}}, R::SP,
     TConversaoData::SoData, false, true, TSeparacao::Antes, true},
}};

// Matches exactly one character, case-sensitively: "T" finds a row, while "", "t" and "TX" give
// nullptr. The pointer refers to the static table, so the caller never frees it.
const TFormatoExpedicao* FormatoExpedicao(const std::string& letra) {
  if (letra.size() != 1) return nullptr;
  for (const auto& f : kFormatosExpedicao)
    if (f.letra == letra[0]) return &f;
  return nullptr;
}

// Columns count from 1, and the first matching row wins. For 'P' and column 3, the "F" and "E"
// rows fail on the letter and the Primeira row of "PI" on the column, so its Seguintes row is
// returned.
const TRegraExpedicao& RegraExpedicao(char formato, int coluna) {
  for (const auto& r : kRegrasExpedicao) {
    if (!std::strchr(r.formatos, formato)) continue;
    if (r.colunas == TColunasRegra::Todas || (r.colunas == TColunasRegra::Primeira) == (coluna == 1)) return r;
  }
  throw core::Exception(std::string("Formato de arquivo de expedição sem regra de campos: ") + formato);
}

// Integer fields are not numeric here; their kind comes from the label, like that of a text field.
bool ColunaNumerica(db::TFieldType tipo) {
  return tipo == db::TFieldType::ftFloat || tipo == db::TFieldType::ftCurrency;
}

// A case-sensitive prefix test, so "Texto Fixo 2" also counts.
bool RotuloTextoFixo(const std::string& rotulo) { return core::Copy(rotulo, 1, 10) == "Texto Fixo"; }

namespace {

// "Zeros" and "Data" must open the label in that exact case, but "hora" may stand anywhere in any
// case. One label can therefore fit two kinds, and the order of the rule's list decides.
bool DoTipo(K tipo, const std::string& rotulo) {
  switch (tipo) {
    case K::Zeros: return core::Copy(rotulo, 1, 5) == "Zeros";
    case K::Data: return core::Copy(rotulo, 1, 4) == "Data";
    case K::Hora: return core::UpperCase(rotulo).find("HORA") != std::string::npos;
    default: return false;
  }
}

}  // namespace

// The field type outranks the label: a float column labelled "Data" is still a number. With format
// 'P', "Data Hora" is Data in column 1, whose rule tests Data first, and Hora in later columns,
// where Hora comes first.
TTipoCampoExpedicao TipoCampoExpedicao(const TRegraExpedicao& regra, const std::string& rotulo, db::TFieldType tipo) {
  if (ColunaNumerica(tipo)) return K::Numero;
  if (RotuloTextoFixo(rotulo)) return K::TextoFixo;
  for (const auto& [k, r] : regra.demais)
    if (DoTipo(k, rotulo)) return k;
  return K::Texto;
}

// The date attempt comes first for every kind passed in, with the mask serving as the date format.
// Text that is no date is returned unchanged unless the complete conversion applies and the mask
// contains a '9'.
std::string ConverterDataExpedicao(const std::string& texto, const std::string& mascara, bool completa,
                                   TTipoCampoExpedicao tipo) {
  core::TDateTime data;
  if (core::TryStrToDate(texto, data)) return core::FormatDateTime(mascara, data);
  if (completa && mascara.find('9') != std::string::npos && tipo != K::TextoFixo) {
    // A mask of its own sections keeps them; a plain one takes the value's
    // characters alone with blanks for what it leaves unfilled.
    std::string edicao = mascara.find(';') == std::string::npos ? mascara + ";0; " : mascara;
    return core::FormatMaskText(edicao, texto);
  }
  return texto;
}

std::string RenderizarCampoExpedicao(const TRegraExpedicao& regra, const TFormatoExpedicao& formato,
                                     const db::TField& campo, const std::string& mascara, bool ultimo,
                                     IConversoesExpedicao& conversoes) {
  TTipoCampoExpedicao tipo = TipoCampoExpedicao(regra, campo.FieldName(), campo.DataType());
  // K::Texto appears in no rule's list, so plain text keeps this default.
  R renderizacao = regra.texto;
  if (tipo == K::Numero) renderizacao = regra.numero;
  else if (tipo == K::TextoFixo) renderizacao = regra.textoFixo;
  else
    for (const auto& [k, r] : regra.demais)
      if (k == tipo) renderizacao = r;

  bool mascaraNumerica = !mascara.empty() && (mascara[0] == '0' || mascara[0] == '9');
  std::string texto;
  switch (renderizacao) {
    case R::N:
      // A null number under a mask starting with '9' becomes one blank instead of reaching the
      // formatter; under other masks the null value is passed on.
      texto = campo.IsNull() && !mascara.empty() && mascara[0] == '9'
                  ? " "
                  : conversoes.formatarNumeroMascara(campo.Value(), mascara);
      break;
    case R::X: texto = mascara; break;
    case R::XS:
      texto = mascara;
      // Blanks out the separator so that fixed text cannot split into extra columns: with ';',
      // "A;B" becomes "A B".
      for (const char* s = formato.separador; *s; ++s) texto = core::StringReplace(texto, std::string(1, *s), " ");
      break;
    case R::H: texto = conversoes.formatarDataMascara(campo.AsString(), mascara); break;
    case R::R:
      // Only a mask starting with '0' or '9' formats the value as a number, and there null counts
      // as 0.
      if (!mascaraNumerica) texto = conversoes.preencherCampoTexto(mascara, campo.Value());
      else texto = conversoes.formatarNumeroMascara(campo.IsNull() ? core::Variant(0) : campo.Value(), mascara);
      break;
    case R::S: texto = campo.AsString(); break;
    case R::SP: texto = core::StringReplace(campo.AsString(), ",", "."); break;
  }
  // Numbers skip this step, so their formatted text is never reread as a date.
  if (tipo != K::Numero) {
    texto = ConverterDataExpedicao(texto, mascara, regra.conversaoData == TConversaoData::Completa, tipo);
    if (regra.aparaNaoNumeros) texto = core::Trim(texto);
  }
  // Must precede the separator: in a later column of 'T', "1,5" becomes "1.5" and then ",1.5". The
  // reverse order would turn the separator itself into a period.
  if (regra.virgulaParaPonto) texto = core::StringReplace(texto, ",", ".");
  if (regra.separacao == TSeparacao::Antes) texto = formato.separador + texto;
  else if (regra.separacao == TSeparacao::DepoisMenosUltimo && !ultimo) texto += formato.separador;
  // With the separator already in front, only trailing blanks go: " x " in a later column of 'T'
  // ends as ", x".
  if (regra.aparaAoEscrever) texto = core::Trim(texto);
  return texto;
}

// --- text encodings -----------------------------------------------------------------------------

std::string ParaWindows1252(std::string_view utf8) {
  // Code page 1252 differs from Latin-1 only in 0x80-0x9F.
  static const char32_t kAltos[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  out.reserve(utf8.size());
  // Works per code point, so each character yields one byte, and the output never outgrows the
  // reserved size.
  for (char32_t c : core::ToU32(utf8)) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
      continue;
    }
    // Stays '?' when the code page has no such character.
    char byte = '?';
    // The index gives the byte: 0x201C sits at 19, hence 0x93. Zero entries are unassigned bytes
    // and never match.
    for (int i = 0; i < 32; ++i)
      if (kAltos[i] != 0 && kAltos[i] == c) byte = static_cast<char>(0x80 + i);
    out += byte;
  }
  return out;
}

// Returns the literal with its quotes, so empty text gives a pair of quotes. Bytes from 0x20 up,
// other than the quote and backslash, are copied as they are, which keeps UTF-8 sequences whole.
std::string TextoJson(std::string_view texto) {
  std::string out = "\"";
  for (char c : texto) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Without the cast, a signed char would make the bytes of accented letters negative and
        // escape them as control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

}  // namespace nf::edoc
