// The module's shared text, number and digest helpers: padding and trimming
// for fixed-column printing, month names, date decomposition, digit
// extraction, decimal parsing and rounding, replacement and splitting, a
// Variant conditional, and a SHA-1 digest with its renderings.
//
// Lengths and positions count characters (code points), not bytes. "Blank"
// is the space character alone; tabs and other white space are kept by the
// Trim* routines here.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/Variant.h"

namespace nf {

// The trimmed text preceded by blanks up to `largura`; a text as long as the
// width or longer is returned trimmed, never cut.
std::string AlinhaDireita(std::string_view texto, int largura);
std::string TrimAmbos(std::string_view texto);
std::string TrimEsquerda(std::string_view texto);
std::string TrimDireita(std::string_view texto);

// `caractere` is one character (its first one is used); counts of 0 or less
// give "".
std::string Replica(std::string_view caractere, int quantidade);
std::string ReplicaTexto(std::string_view texto, int quantidade);

// "Janeiro".."Dezembro"; raises core::EConvertError outside 1 to 12.
std::string NomeMes(int mes);
std::string RetornaNomeMes(int mes);

struct DataHoraDecomposta {
  uint16_t Ano = 0, Mes = 0, Dia = 0, Hora = 0, Minuto = 0, Segundo = 0, Milissegundo = 0;
};
DataHoraDecomposta DecompoeDataHora(core::TDateTime dataHora);

// The digits of the text, at least 15 of them (leading zeros added, extra
// leading zeros dropped); "000000000000000" when the text has none.
std::string SomenteNumeros15(std::string_view texto);

// "1.234,56" -> 1234.56 under the module's "," decimal separator; any other
// separator, or a text that is not a number, gives `padrao`. Never raises.
double TextoParaValor(const std::string& texto, double padrao);

// Widens a text to `largura` by adding blanks in its gaps, left to right,
// the remainder into the last gap; a longer text is cut, a text without a
// blank is returned as it is.
std::string JustificaTexto(std::string_view texto, int largura);

// Rounds to `casas` decimals (0 to 255), ties to even: Arredonda(2, 0.125)
// is 0.12. When the scaled value leaves the 64-bit integer range (too many
// decimals for the value), the value is returned unchanged.
double Arredonda(int casas, double valor);

// Every occurrence of `antigo` replaced, case-sensitively; an empty
// `antigo` leaves the text as it is.
std::string SubstituiTexto(std::string_view texto, std::string_view antigo,
                           std::string_view novo);
// The lines of the text, each trimmed, joined by one blank.
std::string JuntaLinhas(std::string_view texto);
// Line breaks removed, then split at each of the separator characters; an
// empty text gives no items.
std::vector<std::string> DivideTexto(std::string_view texto, std::string_view separadores);
// Deletes `quantidade` characters from `posicao` (1 is the first).
std::string RemoveTrecho(std::string_view texto, int posicao, int quantidade);

// The condition converted to Boolean chooses; Null or a non-numeric text
// raises core::EVariantTypeCastError.
core::Variant IifVariant(const core::Variant& condicao, const core::Variant& seVerdadeiro,
                         const core::Variant& seFalso);
// `valor` unless it is Null.
core::Variant Nvl(const core::Variant& valor, const core::Variant& substituto);

using DigestSha1 = std::array<uint8_t, 20>;
// SHA-1 of the text taken one byte per character. A character above code 255
// raises core::EConvertError.
DigestSha1 CalculaSha1(std::string_view texto);
std::string Sha1Hex(const DigestSha1& digest);  // 40 lower-case hex digits
// Radix-64 with the digits-first alphabet and no padding: 1 character gives
// 2, 2 give 3, 3 give 4. A character above code 255 raises
// core::EConvertError.
std::string Radix64Codifica(std::string_view texto);

// The full path of libnotasfiscais.so as loaded (not the host program's).
// Raises core::Exception when the system cannot say.
std::string CaminhoModulo();

}  // namespace nf
