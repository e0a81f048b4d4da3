// The amounts in words and the receipt titles (contract:
// host/EmulationFormulario.h).
#include "host/EmulationFormulario.h"

#include <cmath>
#include <cstdio>

#include "host/EmulationApoio.h"
#include "platform/core/Text.h"
#include "platform/db/HostObjects.h"

namespace host::emulation {

namespace {

// Indexed by the number itself, 0 to 29, because Spanish writes these as single words. Entry 0 is
// empty so that a round hundred adds nothing after its hundreds word.
const char* const kUnidadesEs[] = {"",           "UNO",        "DOS",       "TRES",      "CUATRO",
                                   "CINCO",      "SEIS",       "SIETE",     "OCHO",      "NUEVE",
                                   "DIEZ",       "ONCE",       "DOCE",      "TRECE",     "CATORCE",
                                   "QUINCE",     "DIECISEIS",  "DIECISIETE", "DIECIOCHO", "DIECINUEVE",
                                   "VEINTE",     "VEINTIUNO",  "VEINTIDOS", "VEINTITRES", "VEINTICUATRO",
                                   "VEINTICINCO", "VEINTISEIS", "VEINTISIETE", "VEINTIOCHO", "VEINTINUEVE"};
// Indexed by the tens digit. The first three entries stay empty because CentenaEs takes remainders
// below 30 from kUnidadesEs.
const char* const kDecenasEs[] = {"", "", "", "TREINTA", "CUARENTA", "CINCUENTA", "SESENTA", "SETENTA", "OCHENTA",
                                  "NOVENTA"};
// "CIENTO" serves 101 to 199 only; CentenaEs answers an exact 100 before it reads this table.
const char* const kCentenasEs[] = {"",           "CIENTO",     "DOSCIENTOS", "TRESCIENTOS", "CUATROCIENTOS",
                                   "QUINIENTOS", "SEISCIENTOS", "SETECIENTOS", "OCHOCIENTOS", "NOVECIENTOS"};

// An empty side drops out together with the separator, so callers can chain optional parts without
// stray blanks or commas.
std::string Junta(const std::string& a, const std::string& b, const char* sep = " ") {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + sep + b;
}

// 0..999; `apocope`: "UN" for a trailing one before a noun (mil, millones).
std::string CentenaEs(int n, bool apocope) {
  if (n == 100) return "CIEN";
  std::string c = kCentenasEs[n / 100];
  int r = n % 100;
  std::string d;
  if (r < 30) {
    d = kUnidadesEs[r];
    if (apocope && r == 1) d = "UN";
    if (apocope && r == 21) d = "VEINTIUN";
  } else {
    d = kDecenasEs[r / 10];
    // From 30 up, the tens and units are separate words: 31 gives "TREINTA Y UNO", or "TREINTA Y
    // UN" with apocope, and 40 gives just "CUARENTA".
    if (r % 10) d += std::string(" Y ") + (apocope && r % 10 == 1 ? "UN" : kUnidadesEs[r % 10]);
  }
  return Junta(c, d);
}

// Expects n of 0 or more. The count of millions goes through this same function, so 2,500,000,000
// becomes 2500 millions: "DOS MIL QUINIENTOS MILLONES".
std::string InteiroEs(long long n) {
  if (n == 0) return "CERO";
  std::string s;
  long long millones = n / 1000000, resto = n % 1000000;
  if (millones) s = millones == 1 ? "UN MILLON" : InteiroEs(millones) + " MILLONES";
  int miles = static_cast<int>(resto / 1000), unidades = static_cast<int>(resto % 1000);
  // One thousand is plain "MIL", without "UN"; 21,000 takes the short form, "VEINTIUN MIL".
  if (miles) s = Junta(s, miles == 1 ? "MIL" : CentenaEs(miles, true) + " MIL");
  if (unidades) s = Junta(s, CentenaEs(unidades, false));
  return s;
}

const char* const kUnidadesEn[] = {"",        "ONE",     "TWO",       "THREE",    "FOUR",     "FIVE",    "SIX",
                                   "SEVEN",   "EIGHT",   "NINE",      "TEN",      "ELEVEN",   "TWELVE",  "THIRTEEN",
                                   "FOURTEEN", "FIFTEEN", "SIXTEEN",  "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
const char* const kDezenasEn[] = {"", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY",
                                  "NINETY"};

// 0 to 999, with "" for 0. 342 gives "THREE HUNDRED FORTY-TWO"; for 40 the empty unit makes Junta
// leave out the hyphen.
std::string CentenaEn(int n) {
  std::string c = n / 100 ? std::string(kUnidadesEn[n / 100]) + " HUNDRED" : "";
  int r = n % 100;
  std::string d = r < 20 ? kUnidadesEn[r] : Junta(kDezenasEn[r / 10], kUnidadesEn[r % 10], "-");
  return Junta(c, d);
}

std::string InteiroEn(long long n) {
  if (n == 0) return "ZERO";
  static const char* const kEscalas[] = {"", " THOUSAND", " MILLION", " BILLION"};
  std::string s;
  // Walks the three-digit groups from billions down to units and skips the zero ones: 1,000,005
  // gives "ONE MILLION FIVE".
  for (int e = 3; e >= 0; --e) {
    long long p = 1;
    for (int i = 0; i < e; ++i) p *= 1000;
    int grupo = static_cast<int>((n / p) % 1000);
    if (grupo) s = Junta(s, CentenaEn(grupo) + kEscalas[e]);
  }
  return s;
}

// Expects 0 to 99, which the callers ensure with % 100; the two-digit padding turns 5 into
// "05/100".
std::string Centavos(long long c) {
  char b[8];
  std::snprintf(b, sizeof b, "%02lld/100", c);
  return b;
}

// Shared body of both languages, with palavras supplying the words. Argument 1 is optional: when
// it is null, has no row in INDICE or has a blank description, the text comes back without a
// currency name.
core::Variant Extenso(db::HostCall& call, std::string (*palavras)(double)) {
  core::Variant valor = Arg(call, 0);
  if (valor.IsNull()) return core::Variant::Null();
  std::string texto = palavras(valor.AsFloat());
  core::Variant indice = Arg(call, 1);
  if (!indice.IsNull()) {
    core::Variant moeda = Um(call.session, "SELECT DESCRICAO FROM KORVA_FIN.INDICE WHERE CODIGO_INDICE = :I",
                             {db::Bind{"I", indice}});
    if (!moeda.IsNull() && !core::Trim(moeda.AsString()).empty())
      texto += " " + core::UpperCase(core::Trim(moeda.AsString()));
  }
  return core::Variant(texto);
}

}  // namespace

std::string ExtensoEspanhol(double valor) {
  // Rounding to whole cents before splitting lets the carry reach the integer part: 1.999 becomes
  // 200 cents and reads "DOS". The sign is dropped, so InteiroEs never gets a negative number.
  long long c = std::llround(std::fabs(valor) * 100);
  std::string s = InteiroEs(c / 100);
  if (c % 100) s += " CON " + Centavos(c % 100);
  return s;
}

std::string ExtensoIngles(double valor) {
  long long c = std::llround(std::fabs(valor) * 100);
  std::string s = InteiroEn(c / 100);
  // The cents part appears only when it is not zero: 12.5 gives "TWELVE AND 50/100", 12 just
  // "TWELVE".
  if (c % 100) s += " AND " + Centavos(c % 100);
  return s;
}

void RegisterFormularioObjects() {
  auto& h = db::HostObjects::Instance();
  h.RegisterFunction("KORVA.EXTENSO_ESPANHOL", [](db::HostCall& call) { return Extenso(call, ExtensoEspanhol); });
  h.RegisterFunction("KORVA.EXTENSO_INGLES", [](db::HostCall& call) { return Extenso(call, ExtensoIngles); });
  h.RegisterFunction("KORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.RETORNA_TITULOS_COMPROVANTE", [](db::HostCall& call) {
    std::vector<db::Bind> b{db::Bind{"I", Arg(call, 0)}};
    db::StatementResult r = call.session.Execute(
        "SELECT NUMERO_TITULO FROM KORVA_FIS.TITULO_COMPROVANTE_RETENCAO WHERE ID_COMPROVANTE_RETENCAO_IVA = :I "
        "ORDER BY NUMERO_TITULO",
        b);
    std::string s;
    for (const auto& row : r.rows)
      if (!row.empty() && !row[0].IsNull()) s = Junta(s, row[0].AsString(), ", ");
    // A receipt with no titles, or only null ones, answers Null rather than an empty text, as
    // Oracle treats the two alike.
    return s.empty() ? core::Variant::Null() : core::Variant(s);
  });
}

}  // namespace host::emulation
