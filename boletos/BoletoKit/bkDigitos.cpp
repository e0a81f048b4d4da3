// Text and check-digit routines of the boleto component. Hot path of every
// barcode: ASCII input is handled byte by byte, without decoding.
#include "boletos/BoletoKit/bkDigitos.h"

#include <cmath>
#include <cstdio>

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"

namespace nf::boletos {

namespace {

// Decodes one UTF-8 code point at s[i], advancing i. A malformed byte stands
// for itself as an unknown character (it becomes a blank when folded).
char32_t Proximo(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) { ++i; return c; }
  int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (n == 0 || i + n >= s.size()) { ++i; return 0xFFFD; }
  char32_t cp = c & (0x3F >> n);
  for (int k = 1; k <= n; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) { ++i; return 0xFFFD; }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += n + 1;
  return cp;
}

std::string Utf8(char32_t cp) {
  std::string r;
  if (cp < 0x80) r += static_cast<char>(cp);
  else if (cp < 0x800) { r += static_cast<char>(0xC0 | (cp >> 6)); r += static_cast<char>(0x80 | (cp & 0x3F)); }
  else if (cp < 0x10000) {
    r += static_cast<char>(0xE0 | (cp >> 12));
    r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    r += static_cast<char>(0xF0 | (cp >> 18));
    r += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return r;
}

char32_t Maiuscula(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}

constexpr std::string_view kSinais = "`~'\"!@#$%^&*()_-+=|/\\{}[]:;,.<>";

// The slip's character set: what passes unchanged, what folds to a plain
// capital, and the blank for everything else. Applied after upper-casing.
char Dobrar(char32_t c) {
  if (c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
    return static_cast<char>(c);
  if (c < 0x80) return kSinais.find(static_cast<char>(c)) != std::string_view::npos ? static_cast<char>(c) : ' ';
  if (c >= 192 && c <= 196) return 'A';
  if (c == 199) return 'C';
  if (c >= 200 && c <= 203) return 'E';
  if (c >= 204 && c <= 207) return 'I';
  if (c == 209) return 'N';
  if (c >= 210 && c <= 214) return 'O';
  if (c >= 217 && c <= 220) return 'U';
  return ' ';
}

// Upper-case and fold of every ASCII byte, in one look-up.
struct TabelaAscii {
  char t[128];
  constexpr TabelaAscii() : t() {
    for (int c = 0; c < 128; ++c) {
      int u = (c >= 'a' && c <= 'z') ? c - 32 : c;
      bool passa = u == ' ' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z');
      for (char s : kSinais) passa = passa || s == u;
      t[c] = passa ? static_cast<char>(u) : ' ';
    }
  }
};
constexpr TabelaAscii kAscii;

[[noreturn]] void ErroConversao(char32_t c) {
  throw core::EConvertError("'" + Utf8(c) + "' is not a valid integer value");
}

// Digits of the text as numbers, each checked.
template <typename F>
void ParaCadaDigitoDaDireita(std::string_view s, F f) {
  for (size_t k = s.size(); k-- > 0;) {
    unsigned char c = static_cast<unsigned char>(s[k]);
    if (c < '0' || c > '9') {
      // Report the whole code point that the byte belongs to.
      size_t ini = k;
      while (ini > 0 && (static_cast<unsigned char>(s[ini]) & 0xC0) == 0x80) --ini;
      size_t i = ini;
      ErroConversao(Proximo(s, i));
    }
    f(c - '0');
  }
}

int Soma11(std::string_view digitos, int limitePeso) {
  int soma = 0, peso = 2;
  ParaCadaDigitoDaDireita(digitos, [&](int d) {
    soma += d * peso;
    peso = peso >= limitePeso ? 2 : peso + 1;
  });
  return soma;
}

constexpr core::TDateTime kBaseFator = 35710.0;  // 1997-10-07

}  // namespace

int ValorDigito(char32_t c) {
  if (c < '0' || c > '9') ErroConversao(c);
  return static_cast<int>(c - '0');
}

void AjustarTamanhoEm(std::string_view texto, int width, bool padRight, char fill, char* destino) {
  if (width <= 0) return;
  char f = ((fill >= '0' && fill <= '9') || (fill >= 'A' && fill <= 'Z') || (fill >= 'a' && fill <= 'z'))
               ? kAscii.t[static_cast<unsigned char>(fill)]
               : ' ';
  // Trim (blanks and control characters) works on code points, before folding:
  // a character folded to a blank at either end stays.
  size_t ini = 0, fim = texto.size();
  while (ini < fim && static_cast<unsigned char>(texto[ini]) <= ' ') ++ini;
  while (fim > ini && static_cast<unsigned char>(texto[fim - 1]) <= ' ') --fim;
  std::string_view aparado = texto.substr(ini, fim - ini);
  size_t w = static_cast<size_t>(width);
  bool ascii = true;
  for (unsigned char c : aparado)
    if (c >= 0x80) { ascii = false; break; }
  std::string dobrado;
  if (!ascii) {
    dobrado.reserve(aparado.size());
    for (size_t i = 0; i < aparado.size();) dobrado += Dobrar(Maiuscula(Proximo(aparado, i)));
    aparado = dobrado;
  }
  // Folding upper-cases, and the fill is upper-cased above: the routine's
  // closing upper-case has nothing left to do. Cut first, then fold what is kept.
  size_t n = aparado.size() < w ? aparado.size() : w;
  std::string_view kept = padRight ? aparado.substr(0, n) : aparado.substr(aparado.size() - n);
  char* out = destino + (padRight ? 0 : w - n);
  for (size_t k = 0; k < n; ++k) out[k] = kAscii.t[static_cast<unsigned char>(kept[k])];
  char* resto = padRight ? destino + n : destino;
  for (size_t k = 0; k < w - n; ++k) resto[k] = f;
}

std::string AjustarTamanho(std::string_view texto, int width, bool padRight, char fill) {
  std::string r(width > 0 ? static_cast<size_t>(width) : 0, ' ');
  AjustarTamanhoEm(texto, width, padRight, fill, r.data());
  return r;
}

std::string DigitoModulo10(std::string_view digitos) {
  int soma = 0;
  bool dois = true;
  ParaCadaDigitoDaDireita(digitos, [&](int d) {
    int p = dois ? d * 2 : d;
    soma += p >= 10 ? 1 + (p - 10) : p;
    dois = !dois;
  });
  int dv = 10 - soma % 10;
  return std::string(1, static_cast<char>('0' + (dv == 10 ? 0 : dv)));
}

std::string DigitoModulo11(std::string_view digitos, int limitePeso, bool resto) {
  int r = Soma11(digitos, limitePeso) % 11;
  if (resto) return std::to_string(r);
  int d = 11 - r;
  return std::string(1, static_cast<char>('0' + (d > 9 ? 0 : d)));
}

std::string DigitoModulo11Peso9(std::string_view digitos) { return DigitoModulo11(digitos, 9, false); }

std::string DigitoModulo11Alternativo(std::string_view digitos, int limitePeso, bool resto) {
  int r = Soma11(digitos, limitePeso) % 11;
  if (resto) return std::to_string(r);
  if (r == 0) return "1";
  if (r == 1) return "0";
  return std::string(1, static_cast<char>('0' + (11 - r)));
}

std::string DigitoPesos1973(std::string_view digitos) {
  static constexpr std::string_view kPesos = "019731973197319731973";
  if (digitos.size() > kPesos.size())
    throw core::Exception("DigitoPesos1973: a entrada tem mais de 21 dígitos (" + std::string(digitos) + ")");
  int soma = 0;
  for (size_t i = 0; i < digitos.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(digitos[i]);
    if (c < '0' || c > '9') {
      size_t k = i;
      ErroConversao(Proximo(digitos, k));
    }
    soma += (c - '0') * (kPesos[i] - '0');
  }
  return std::string(1, static_cast<char>('0' + soma % 10));
}

std::string RemoverZerosEsquerda(std::string_view texto) {
  for (size_t i = 0; i < texto.size(); ++i) {
    char c = texto[i];
    if (c == '-' || (c >= '1' && c <= '9')) return std::string(texto.substr(i));
  }
  return {};
}

namespace {
// Up to 31/12/9999, as every date of the module; beyond, the day count does
// not fit the conversion.
void ConfereData(core::TDateTime data) {
  if (!(data >= -693593.0 && data < 2958466.0))
    throw core::Exception("A data de vencimento do título não é uma data válida.");
}
}  // namespace

std::string FatorVencimento(core::TDateTime data) {
  ConfereData(data);
  return std::to_string(static_cast<long long>(std::trunc(data - kBaseFator)));
}

std::string FatorVencimentoCodigoBarra(core::TDateTime vencimento) {
  if (vencimento == 0)
    throw core::Exception("O título não tem data de vencimento: o código de barras não pode ser gerado.");
  ConfereData(vencimento);
  long long dias = static_cast<long long>(std::trunc(vencimento - kBaseFator));
  if (dias < 0)
    throw core::Exception("A data de vencimento " + DataTexto(vencimento) +
                          " é anterior a 07/10/1997 e não cabe no fator de vencimento do código de barras.");
  // The count reached 10000 on 2025-02-22; the factor then starts again at
  // 1000 and cycles through 1000..9999 (a new cycle every 9000 days).
  long long fator = dias < 10000 ? dias : 1000 + (dias - 10000) % 9000;
  std::string r(4, '0');
  for (int k = 3; k >= 0; --k, fator /= 10) r[k] = static_cast<char>('0' + fator % 10);
  return r;
}

// Civil-date conversions (proleptic Gregorian), days since 1899-12-30.
core::TDateTime DataDe(int ano, int mes, int dia) {
  int y = ano - (mes <= 2 ? 1 : 0);
  int era = (y >= 0 ? y : y - 399) / 400;
  int yoe = y - era * 400;
  int mp = mes > 2 ? mes - 3 : mes + 9;
  int doy = (153 * mp + 2) / 5 + dia - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  long dias1970 = static_cast<long>(era) * 146097 + doe - 719468;
  return static_cast<core::TDateTime>(dias1970 + 25569);
}

void DecomporData(core::TDateTime data, int& ano, int& mes, int& dia) {
  long z = static_cast<long>(std::floor(data)) - 25569 + 719468;
  long era = (z >= 0 ? z : z - 146096) / 146097;
  long doe = z - era * 146097;
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long mp = (5 * doy + 2) / 153;
  dia = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  ano = static_cast<int>(yoe + era * 400 + (mes <= 2 ? 1 : 0));
}

std::string DataTexto(core::TDateTime data) {
  int a, m, d;
  DecomporData(data, a, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, a);
  return buf;
}

core::TDateTime DataAtual() { return std::floor(core::Now()); }

std::string FormatarMascara(const std::string& mascara, const std::string& texto) {
  return core::FormatMaskText(mascara, texto);
}

}  // namespace nf::boletos
