// The module's text, number and digest helpers.
#include "runtime/TextHelpers.h"

#include <dlfcn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>
#include <cmath>

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"

namespace nf {

namespace {

// Offers stateless helpers for text, numbers, dates and digests, each working only on its
// arguments, apart from TextoParaValor, which reads the module's format settings, and
// CaminhoModulo, which asks the loader. Routines that count or cut by character go through UTF-32,
// so accented letters count as one. CalculaSha1 and Radix64Codifica share Bytes, which narrows
// text to one byte per character first.
const char* const kMeses[12] = {"Janeiro", "Fevereiro", "Março",    "Abril",
                                "Maio",    "Junho",     "Julho",    "Agosto",
                                "Setembro", "Outubro",  "Novembro", "Dezembro"};

// One byte per character; the digest and radix-64 work on the original's
// 8-bit character codes.
std::string Bytes(std::string_view texto, const char* rotina) {
  std::u32string chars = core::ToU32(texto);
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) {
    // A larger code would lose its upper bits in the cast and give a wrong digest unnoticed. "ç"
    // (U+00E7) still fits and becomes the single byte E7.
    if (c > 0xFF)
      throw core::EConvertError(std::string(rotina) +
                                ": o texto tem um caractere com código acima de 255");
    out += static_cast<char>(c);
  }
  return out;
}

}  // namespace

std::string TrimEsquerda(std::string_view texto) {
  // Only the space character is removed; tabs and line breaks stay, here and in TrimDireita.
  size_t i = texto.find_first_not_of(' ');
  return i == std::string_view::npos ? std::string() : std::string(texto.substr(i));
}

std::string TrimDireita(std::string_view texto) {
  size_t i = texto.find_last_not_of(' ');
  return i == std::string_view::npos ? std::string() : std::string(texto.substr(0, i + 1));
}

std::string TrimAmbos(std::string_view texto) { return TrimEsquerda(TrimDireita(texto)); }

std::string AlinhaDireita(std::string_view texto, int largura) {
  std::string t = TrimAmbos(texto);
  // Computed signed, so a text longer than largura gives a negative number and is returned trimmed
  // but uncut. "12 " at width 5 becomes three spaces and "12".
  long falta = static_cast<long>(largura) - static_cast<long>(core::Length(t));
  return falta > 0 ? std::string(static_cast<size_t>(falta), ' ') + t : t;
}

std::string Replica(std::string_view caractere, int quantidade) {
  return core::StringOfChar(caractere, quantidade);
}

std::string ReplicaTexto(std::string_view texto, int quantidade) {
  std::string out;
  for (int i = 0; i < quantidade; ++i) out += texto;
  return out;
}

std::string NomeMes(int mes) {
  if (mes < 1 || mes > 12) throw core::EConvertError("Mês inválido: " + std::to_string(mes));
  return kMeses[mes - 1];
}

std::string RetornaNomeMes(int mes) { return NomeMes(mes); }

DataHoraDecomposta DecompoeDataHora(core::TDateTime dataHora) {
  core::DateParts d = core::DecodeDate(dataHora);
  core::TimeParts t = core::DecodeTime(dataHora);
  return {d.year, d.month, d.day, t.hour, t.minute, t.second, t.millisecond};
}

std::string SomenteNumeros15(std::string_view texto) {
  // The digits are kept as text: reading a long digit string as a number
  // would change its last places.
  std::string digitos;
  for (char c : texto)
    if (c >= '0' && c <= '9') digitos += c;
  // Leading zeros go first so that the padding alone sets the length: "12.345-6" gives
  // 000000000123456. Without any digit the result is fifteen zeros, and more than 15 significant
  // digits are kept uncut.
  size_t primeiro = digitos.find_first_not_of('0');
  digitos = primeiro == std::string::npos ? std::string() : digitos.substr(primeiro);
  if (digitos.size() < 15) digitos.insert(0, 15 - digitos.size(), '0');
  return digitos;
}

double TextoParaValor(const std::string& texto, double padrao) {
  const core::FormatSettings& fs = core::ModuleFormatSettings();
  // Dots are dropped below as thousands separators, which is right only while the comma is the
  // decimal mark; "1.234,56" is read as 1234.56.
  if (fs.DecimalSeparator != ',') return padrao;
  std::string semPontos;
  for (char c : texto)
    if (c != '.') semPontos += c;
  double valor;
  return core::TryStrToFloat(semPontos, valor, fs) ? valor : padrao;
}

std::string JustificaTexto(std::string_view texto, int largura) {
  std::u32string t = core::ToU32(texto);
  if (largura < 0) largura = 0;
  const size_t w = static_cast<size_t>(largura);
  // A text that already fills the width is cut to it, without looking at word boundaries.
  if (t.size() >= w) return core::FromU32(t.substr(0, w));
  if (t.find(U' ') == std::u32string::npos) return std::string(texto);
  size_t falta = w - t.size();
  size_t pos = 0;
  // One pass widens each blank by one space. What is still missing when the blanks run out goes in
  // at pos, just behind the last widened blank: "a b c" at width 8 becomes "a  b   c".
  while (falta > 0) {
    size_t branco = t.find(U' ', pos);
    if (branco == std::u32string::npos) {
      t.insert(pos, falta, U' ');
      break;
    }
    t.insert(branco + 1, 1, U' ');
    // Skips the blank and the space just added; otherwise the same gap would be found again and
    // take all the padding.
    pos = branco + 2;
    --falta;
  }
  return core::FromU32(t);
}

double Arredonda(int casas, double valor) {
  if (casas < 0) casas = 0;
  if (casas > 255) casas = 255;
  // The power of ten is a single-precision value, as the original keeps it;
  // the product and the quotient are taken in extended precision, so a value
  // whose binary form sits just below a tie rounds down (0.35 at 1 place gives
  // 0.3) and one just above rounds up (0.005 at 2 places gives 0.01).
  const float potencia = static_cast<float>(std::pow(10.0, casas));
  const long double escalado = static_cast<long double>(valor) * static_cast<long double>(potencia);
  // When the scaled value is not finite or too large, rounding is skipped and the input returned
  // unchanged.
  if (!std::isfinite(escalado) || std::fabs(escalado) >= 9.2e18L) return valor;
  // With the tie rule, 2.5 at 0 places gives 2 and 3.5 gives 4.
  const long double inteiro = std::nearbyint(escalado);  // ties to even
  return static_cast<double>(inteiro / static_cast<long double>(potencia));
}

std::string SubstituiTexto(std::string_view texto, std::string_view antigo,
                           std::string_view novo) {
  if (antigo.empty()) return std::string(texto);
  return core::StringReplace(texto, antigo, novo, true, false);
}

std::string JuntaLinhas(std::string_view texto) {
  std::string out;
  size_t i = 0, inicio = 0;
  auto linha = [&](size_t fim) {
    out += core::Trim(texto.substr(inicio, fim - inicio));
    out += ' ';
  };
  while (i < texto.size()) {
    if (texto[i] == '\r' || texto[i] == '\n') {
      linha(i);
      // A CR LF pair counts as one break. An empty line still adds its own space, so "a\n\nb"
      // becomes "a  b" with two.
      if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
      inicio = ++i;
    } else {
      ++i;
    }
  }
  if (inicio < texto.size()) linha(texto.size());
  return core::Trim(out);
}

std::vector<std::string> DivideTexto(std::string_view texto, std::string_view separadores) {
  std::vector<std::string> partes;
  std::u32string t;
  for (char32_t c : core::ToU32(texto))
    if (c != U'\r' && c != U'\n') t += c;
  // A text holding nothing but line breaks also gives an empty list, not one empty part.
  if (t.empty()) return partes;
  std::u32string seps = core::ToU32(separadores);
  std::u32string atual;
  for (char32_t c : t) {
    if (seps.find(c) != std::u32string::npos) {
      partes.push_back(core::FromU32(atual));
      atual.clear();
    } else {
      atual += c;
    }
  }
  // The last part is added even when empty, so "a;b;" split at ";" gives "a", "b" and "".
  partes.push_back(core::FromU32(atual));
  return partes;
}

std::string RemoveTrecho(std::string_view texto, int posicao, int quantidade) {
  return core::Delete(texto, posicao, quantidade);
}

core::Variant IifVariant(const core::Variant& condicao, const core::Variant& seVerdadeiro,
                         const core::Variant& seFalso) {
  return condicao.AsBoolean() ? seVerdadeiro : seFalso;
}

core::Variant Nvl(const core::Variant& valor, const core::Variant& substituto) {
  return valor.IsNull() ? substituto : valor;
}

DigestSha1 CalculaSha1(std::string_view texto) {
  std::string bytes = Bytes(texto, "CalculaSha1");
  DigestSha1 digest{};
  unsigned int tamanho = 0;
  int ok = EVP_Digest(bytes.data(), bytes.size(), digest.data(), &tamanho, EVP_sha1(), nullptr);
  // Wipes the working copy before the result is checked, so it is cleared on failure too.
  OPENSSL_cleanse(bytes.data(), bytes.size());
  if (ok != 1 || tamanho != digest.size())
    throw core::Exception("CalculaSha1: a biblioteca de criptografia não calculou o resumo SHA-1");
  return digest;
}

std::string Sha1Hex(const DigestSha1& digest) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(40);
  for (uint8_t b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
  }
  return out;
}

// Digits come first in the alphabet, so the output is not interchangeable with standard Base64,
// and no "=" padding is added. "A" (0x41) gives 010000, index 16, "G"; its last two bits 01 are
// filled up to 010000, again "G", so the result is "GG".
std::string Radix64Codifica(std::string_view texto) {
  static const char kAlfabeto[] =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";
  std::string bytes = Bytes(texto, "Radix64Codifica");
  std::string out;
  unsigned acumulador = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    acumulador = (acumulador << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += kAlfabeto[(acumulador >> bits) & 0x3F];
    }
    // Keeps only the bits not yet written, at most four, so the accumulator cannot overflow on
    // long texts.
    acumulador &= (1u << bits) - 1;
  }
  if (bits > 0) out += kAlfabeto[(acumulador << (6 - bits)) & 0x3F];
  return out;
}

std::string CaminhoModulo() {
  Dl_info info{};
  // Looks up this function's own address, which yields the file that contains this code, not
  // necessarily the host program.
  if (dladdr(reinterpret_cast<const void*>(&CaminhoModulo), &info) == 0 || !info.dli_fname ||
      !*info.dli_fname)
    throw core::Exception("Não foi possível obter o caminho do módulo");
  char resolvido[PATH_MAX];
  // Resolves links and relative parts; if that fails, the loader's own name for the file is
  // returned as it is.
  if (realpath(info.dli_fname, resolvido)) return resolvido;
  return info.dli_fname;
}

}  // namespace nf
