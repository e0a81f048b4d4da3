// The host database's functions behind the bank-slip selection and the
// duplicata report, as the embedded database emulates them:
//   KORVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(bank, code and digit)
//                           the code's digits, its last digit after a hyphen
//                           ("1234567-8"); null for a code without digits
//   KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(receivable, date)
//                           its open value (VALOR_ABERTO; its value when
//                           that is null)
//   KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(receivable, date)
//                           the open value and, for a date after the due
//                           date, the fine (MULTA % of it) and the daily
//                           interest (MORA_DIARIA per day late), to cents
//   KORVA.FORMATA_CNPJ(text)
//                           14 digits as "99.999.999/9999-99", 11 as
//                           "999.999.999-99", anything else as it came
//   KORVA.EXTENSO(value)    the value in words (ValorPorExtenso)
#include "host/EmulationBoletos.h"

#include <cmath>
#include <cstdint>

#include "host/EmulationApoio.h"

namespace host::emulation {

namespace {

std::string Digitos(const std::string& texto) {
  std::string d;
  for (char c : texto)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

const char* const kUnidades[] = {"",       "um",       "dois",      "três",      "quatro",
                                 "cinco",  "seis",     "sete",      "oito",      "nove",
                                 "dez",    "onze",     "doze",      "treze",     "catorze",
                                 "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
const char* const kDezenas[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta",
                                "noventa"};
const char* const kCentenas[] = {"",           "cento",      "duzentos",  "trezentos",  "quatrocentos",
                                 "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

// 1 to 999 in words.
std::string Grupo(int n) {
  if (n == 100) return "cem";
  std::string s;
  auto junta = [&](const std::string& parte) {
    if (parte.empty()) return;
    s += s.empty() ? parte : " e " + parte;
  };
  junta(kCentenas[n / 100]);
  int resto = n % 100;
  if (resto < 20) {
    junta(kUnidades[resto]);
  } else {
    junta(kDezenas[resto / 10]);
    junta(kUnidades[resto % 10]);
  }
  return s;
}

// A whole number in words; "" for 0.
std::string Inteiro(int64_t n) {
  struct Escala { int64_t valor; const char* singular; const char* plural; };
  const Escala escalas[] = {{1000000000000LL, "trilhão", "trilhões"}, {1000000000LL, "bilhão", "bilhões"},
                            {1000000LL, "milhão", "milhões"},         {1000LL, "mil", "mil"},
                            {1LL, "", ""}};
  std::string s;
  for (const Escala& e : escalas) {
    int grupo = static_cast<int>(n / e.valor);
    n %= e.valor;
    if (grupo == 0) continue;
    std::string parte = e.valor == 1000 && grupo == 1 ? "mil"
                        : e.valor == 1                ? Grupo(grupo)
                                                      : Grupo(grupo) + " " + (grupo == 1 ? e.singular : e.plural);
    // "mil e quinhentos", "mil duzentos e trinta": the last group takes "e"
    // when it is below a hundred or whole hundreds.
    if (!s.empty()) s += e.valor == 1 && (grupo < 100 || grupo % 100 == 0) ? " e " : " ";
    s += parte;
  }
  return s;
}

}  // namespace

std::string ValorPorExtenso(double valor) {
  if (!(valor > 0)) return "";
  const int64_t centavos = static_cast<int64_t>(std::llround(valor * 100));
  const int64_t reais = centavos / 100;
  const int cents = static_cast<int>(centavos % 100);
  std::string s;
  if (reais > 0) {
    s = Inteiro(reais);
    // "um milhão de reais", "dois mil reais".
    const bool de = reais % 1000000 == 0;
    s += reais == 1 ? " real" : de ? " de reais" : " reais";
  }
  if (cents > 0) {
    if (!s.empty()) s += " e ";
    s += Grupo(cents) + (cents == 1 ? " centavo" : " centavos");
  }
  return s;
}

void RegisterBoletosObjects() {
  auto& h = db::HostObjects::Instance();
  h.RegisterFunction("KORVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE", [](db::HostCall& call) {
    core::Variant codigo = Arg(call, 1);
    std::string d = codigo.IsNull() ? std::string() : Digitos(codigo.AsString());
    if (d.empty()) return core::Variant::Null();
    if (d.size() == 1) return core::Variant(d);
    return core::Variant(d.substr(0, d.size() - 1) + "-" + d.substr(d.size() - 1));
  });
  h.RegisterFunction("KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO", [](db::HostCall& call) {
    return Um(call.session,
              "SELECT ROUND(NVL(VALOR_ABERTO, NVL(VALOR, 0)), 2) FROM KORVA_FIN.TITULO_RECEBER\n"
              " WHERE SEQUENCIAL_TITULO_RECEBER = :T",
              {db::Bind{"T", Arg(call, 0)}});
  });
  h.RegisterFunction("KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO", [](db::HostCall& call) {
    std::vector<db::Bind> binds{db::Bind{"T", Arg(call, 0)}};
    db::StatementResult r = call.session.Execute(
        "SELECT NVL(VALOR_ABERTO, NVL(VALOR, 0)), NVL(MULTA, 0), NVL(MORA_DIARIA, 0), TRUNC(DATA_VENCIMENTO)\n"
        "  FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T",
        binds);
    if (r.rows.empty()) return core::Variant::Null();
    const auto& l = r.rows[0];
    double valor = l[0].AsFloat();
    core::Variant data = Arg(call, 1);
    if (!data.IsNull() && !l[3].IsNull()) {
      const double atraso = std::floor(data.AsDateTime()) - l[3].AsDateTime();
      if (atraso > 0) valor += valor * l[1].AsFloat() / 100 + l[2].AsFloat() * atraso;
    }
    return core::Variant(std::round(valor * 100) / 100);
  });
  h.RegisterFunction("KORVA.FORMATA_CNPJ", [](db::HostCall& call) {
    core::Variant v = Arg(call, 0);
    if (v.IsNull()) return core::Variant::Null();
    std::string d = Digitos(v.AsString());
    if (d.size() == 14)
      return core::Variant(d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" +
                           d.substr(12, 2));
    if (d.size() == 11)
      return core::Variant(d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9, 2));
    return v;
  });
  h.RegisterFunction("KORVA.EXTENSO", [](db::HostCall& call) {
    core::Variant v = Arg(call, 0);
    if (v.IsNull()) return core::Variant::Null();
    std::string s = ValorPorExtenso(v.AsFloat());
    return s.empty() ? core::Variant::Null() : core::Variant(s);
  });
}

}  // namespace host::emulation
