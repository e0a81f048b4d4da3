// Text and check-digit routines shared by the boleto component and every bank
// rule: field widening, the FEBRABAN modulo-10 and modulo-11 digits and their
// variants, and the due-date factor.
//
// The digit routines take texts of digits; any other character raises
// core::EConvertError ("'X' is not a valid integer value") and nothing is
// produced. Widths and lengths count code points.
#pragma once
#include <string>
#include <string_view>

#include "platform/core/DateTime.h"

namespace nf::boletos {

// The text upper-cased, trimmed, folded to the slip's character set (accented
// capitals lose their accents, anything else outside the set becomes a blank)
// and made exactly `width` characters: padded on the right (the first width
// characters kept) or on the left (the last width characters kept) with
// `fill`, which is a blank unless it is a digit or an ASCII letter.
std::string AjustarTamanho(std::string_view texto, int width, bool padRight = true,
                           char fill = ' ');

// The same, written as exactly `width` characters at `destino` (the result is
// always ASCII, one byte per character).
void AjustarTamanhoEm(std::string_view texto, int width, bool padRight, char fill, char* destino);

// Widened to n characters with "0" on the left: the form every free field uses.
inline std::string Zeros(std::string_view texto, int n) { return AjustarTamanho(texto, n, false, '0'); }

std::string DigitoModulo10(std::string_view digitos);
// Weights 2..limit from the right, cycling. With `resto` the remainder itself
// (0..10, so possibly "10"); otherwise 11 - remainder, 0 for remainders 0 and 1.
std::string DigitoModulo11(std::string_view digitos, int limitePeso = 9, bool resto = false);
std::string DigitoModulo11Peso9(std::string_view digitos);
// As DigitoModulo11, but remainder 0 gives 1 and remainder 1 gives 0.
std::string DigitoModulo11Alternativo(std::string_view digitos, int limitePeso = 9,
                                      bool resto = false);
// Weights "019731973197319731973" from the left, sum mod 10. At most 21
// digits; a longer text raises core::Exception.
std::string DigitoPesos1973(std::string_view digitos);

// The text from its first hyphen or digit 1-9; empty when it has none.
std::string RemoverZerosEsquerda(std::string_view texto);

// The edit-mask formatting of the platform.
std::string FormatarMascara(const std::string& mascara, const std::string& texto);

// Whole days from 1997-10-07 to the date, truncated toward zero, as plain
// decimal text (negative before the base date).
std::string FatorVencimento(core::TDateTime data);

// The four-digit due-date factor of the barcode. Day counts up to 9999 are
// written as they are (zero-padded); from 2025-02-22 on (count 10000) the
// factor starts again at 1000 and keeps counting, cycling through
// 1000..9999. Raises core::Exception for an unset due date (0) and for a
// date before 1997-10-07, which no factor can represent.
std::string FatorVencimentoCodigoBarra(core::TDateTime vencimento);

// Local date helpers (days since 1899-12-30), so that the component needs no
// more of the platform than the clock.
core::TDateTime DataDe(int ano, int mes, int dia);
void DecomporData(core::TDateTime data, int& ano, int& mes, int& dia);
std::string DataTexto(core::TDateTime data);  // "dd/mm/yyyy"

// The current date of the injected clock.
core::TDateTime DataAtual();

// Character value of one digit, raising the platform's conversion error.
int ValorDigito(char32_t c);

}  // namespace nf::boletos
