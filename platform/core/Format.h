// Number and date formatting and parsing, compatible with the original
// runtime's FormatFloat, FormatDateTime, FormatMaskText and StrTo* routines.
//
// The module has one FormatSettings (pt-BR): short date "dd/mm/yyyy",
// decimal ",", thousands ".", time separator ":". Routines without a settings
// argument use it.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <cstdint>
#include <string>

#include "platform/core/DateTime.h"

namespace core {

struct FormatSettings {
  char DecimalSeparator = ',';
  char ThousandSeparator = '.';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "dd/mm/yyyy";
  std::string LongDateFormat = "dddd, d' de 'mmmm' de 'yyyy";
  std::string ShortTimeFormat = "hh:nn";
  std::string LongTimeFormat = "hh:nn:ss";
  std::string CurrencyString = "R$";
  int CurrencyDecimals = 2;
  std::string ShortMonthNames[12] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                     "jul", "ago", "set", "out", "nov", "dez"};
  std::string LongMonthNames[12] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho",
                                    "julho", "agosto", "setembro", "outubro", "novembro",
                                    "dezembro"};
  std::string ShortDayNames[7] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
  std::string LongDayNames[7] = {"domingo", "segunda-feira", "terça-feira", "quarta-feira",
                                 "quinta-feira", "sexta-feira", "sábado"};
};

// The module's settings (mutable: the start block sets the short date format).
FormatSettings& ModuleFormatSettings();
// "." decimal, "," thousands; for texts exchanged with peers.
const FormatSettings& DotFormatSettings();

// FormatFloat(mask, value): sections ";"-separated (positive;negative;zero),
// "0" and "#" digit places, "." decimal point, "," thousands, "E+00"
// exponents, quoted literals. Rounding is half away from zero on the decimal
// text of 15 significant digits, as the original. A value that rounds to zero
// takes the zero section (or the first one) and never shows as "-0".
// NaN and infinities give "NAN", "INF", "-INF".
std::string FormatFloat(const std::string& mask, double value,
                        const FormatSettings& fs = ModuleFormatSettings());
// FormatCurr: FormatFloat of the value held as a currency (four decimals).
std::string FormatCurr(const std::string& mask, double value,
                       const FormatSettings& fs = ModuleFormatSettings());
// FloatToStr: general format, 15 significant digits.
std::string FloatToStr(double value, const FormatSettings& fs = ModuleFormatSettings());
// FormatCurr / FloatToStrF(ffFixed / ffNumber) helpers.
std::string FloatToStrFixed(double value, int decimals,
                            const FormatSettings& fs = ModuleFormatSettings());
std::string FloatToStrNumber(double value, int decimals,
                             const FormatSettings& fs = ModuleFormatSettings());

// FormatDateTime(mask, value): d dd ddd dddd ddddd dddddd, m mm mmm mmmm,
// yy yyyy, h hh, n nn, s ss, z zzz, am/pm, c, t tt, "/" and ":" separators,
// quoted literals; case-insensitive specifiers ("DD", "YY").
std::string FormatDateTime(const std::string& mask, TDateTime value,
                           const FormatSettings& fs = ModuleFormatSettings());
std::string DateToStr(TDateTime d, const FormatSettings& fs = ModuleFormatSettings());
std::string TimeToStr(TDateTime d, const FormatSettings& fs = ModuleFormatSettings());
std::string DateTimeToStr(TDateTime d, const FormatSettings& fs = ModuleFormatSettings());

// FormatMaskText(editMask, value): the edit-mask formatting of the original
// ("00.000.000/0000-00;0;_" style masks). With ";0" the value holds only the
// characters typed and the mask's literals are inserted; otherwise the value
// already holds them and missing ones are put back. Places the value does not
// fill are blanks; "!" right-aligns the value (blanks at the left). Extra
// characters of the value are kept at the end (the start with "!").
// Uses the module's date and time separators for "/" and ":".
std::string FormatMaskText(const std::string& editMask, const std::string& value);

// Parsing. Try* never throw; the others raise EConvertError with the
// original's message ("'abc' is not a valid floating point value").
bool TryStrToFloat(const std::string& s, double& out,
                   const FormatSettings& fs = ModuleFormatSettings());
double StrToFloat(const std::string& s, const FormatSettings& fs = ModuleFormatSettings());
double StrToFloatDef(const std::string& s, double def,
                     const FormatSettings& fs = ModuleFormatSettings());
// Integers: leading blanks, a sign, decimal or "$"/"0x" hexadecimal digits.
bool TryStrToInt(const std::string& s, int& out);
bool TryStrToInt64(const std::string& s, int64_t& out);
int StrToInt(const std::string& s);
int StrToIntDef(const std::string& s, int def);
int64_t StrToInt64(const std::string& s);
std::string IntToStr(int64_t v);
// Dates in the order of the short date format ("dd/mm/yyyy"); two numbers
// are day and month of the current year (read from the injected clock);
// two-digit years fall within 50 years of it. Date and time texts add
// "hh:nn[:ss[.zzz]]" and an optional AM/PM; a time alone has date 0.
// StrToDateTime raises "'x' is not a valid date and time".
bool TryStrToDate(const std::string& s, TDateTime& out,
                  const FormatSettings& fs = ModuleFormatSettings());
bool TryStrToDateTime(const std::string& s, TDateTime& out,
                      const FormatSettings& fs = ModuleFormatSettings());
TDateTime StrToDate(const std::string& s, const FormatSettings& fs = ModuleFormatSettings());
TDateTime StrToDateTime(const std::string& s, const FormatSettings& fs = ModuleFormatSettings());

}  // namespace core
#pragma GCC visibility pop
