// The 28 bank rules as one table. Each row names the bank and points at its
// own-number check digit, its barcode free field and its printed slip fields;
// banks that share a rule point at the same routine. Widths follow the
// notation "P[n]": the property widened to n characters with "0" on the left
// (a longer text keeps its last n characters).
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "boletos/BoletoKit/bkBancos.h"
#include "boletos/BoletoKit/bkDigitos.h"
#include "boletos/BoletoKit/bkLeiautesCNAB.h"
#include "platform/core/Exceptions.h"

namespace nf::boletos {

namespace {

using std::string;

// ------------------------------------------------------------ text pieces

size_t Tamanho(std::string_view s) {
  // Counts the bytes that do not have the UTF-8 continuation form 10xxxxxx, so "ção" counts as 3
  // although it takes 5 bytes. The rules that choose a variant by length therefore measure in the
  // same unit as the widths.
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Code points [inicio, inicio + n) of s, 1-based and clipped.
string Copia(std::string_view s, size_t inicio, size_t n) {
  // i is a byte offset and k the 1-based number of the code point it stands on. Both loops step
  // over a lead byte and then its continuation bytes, so a cut never splits a character.
  // Copia("12345678", 3, 6) gives "345678"; a start beyond the end gives an empty text.
  size_t i = 0, k = 1;
  while (i < s.size() && k < inicio) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++k;
  }
  size_t ini = i;
  for (size_t m = 0; i < s.size() && m < n; ++m) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return string(s.substr(ini, i - ini));
}

// Only cuts bytes up to the blank from both ends. Unlike the widening helpers it neither
// upper-cases nor folds, so a text that passes through it alone keeps its case and accents.
string Aparar(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return string(s.substr(a, b - a));
}

// The text is trimmed and folded before it is widened, so an empty or blank property becomes n
// zeros, and a longer one loses its first characters: Z("123456", 4) gives "3456".
inline string Z(std::string_view s, int n) { return Zeros(s, n); }
// Blanks instead of zeros on the left; a longer text keeps its last n characters. Esquerda is the
// mirror image: blanks on the right, first n characters kept.
inline string Direita(std::string_view s, int n) { return AjustarTamanho(s, n, false, ' '); }
inline string Esquerda(std::string_view s, int n) { return AjustarTamanho(s, n, true, ' '); }

// ------------------------------------------------------------ field builder

// A free field or check-digit input put together in place: z(P, n) appends
// P[n], s(P) appends P as it stands. Short fields stay on the stack, which
// keeps the barcode of a title to a handful of allocations.
class Campo {
public:
  Campo& z(std::string_view texto, int n) {
    // Espaco hands out raw bytes (b_ is never initialised), and AjustarTamanhoEm fills exactly n
    // of them. The two widths must stay equal, or v() would expose bytes nobody wrote. n must not
    // be negative, because the cast to size_t would turn it into a huge request.
    AjustarTamanhoEm(texto, n, false, '0', Espaco(static_cast<size_t>(n)));
    return *this;
  }
  // P made n characters with "0" on the right (its first n characters kept).
  Campo& zDireita(std::string_view texto, int n) {
    AjustarTamanhoEm(texto, n, true, '0', Espaco(static_cast<size_t>(n)));
    return *this;
  }
  // No trimming, folding or widening here: the field grows by the byte length of the text. A fixed
  // layout therefore holds only if the caller passes a piece of known length, such as a literal, a
  // check digit or an already widened text.
  Campo& s(std::string_view texto) {
    // An empty view may carry a null pointer, which memcpy does not accept even for zero bytes.
    if (!texto.empty()) std::memcpy(Espaco(texto.size()), texto.data(), texto.size());
    return *this;
  }
  // longo_ being empty is what marks the stack buffer as the one in use. The view points into this
  // object, so it holds only until the next append or the end of the Campo.
  std::string_view v() const { return longo_.empty() ? std::string_view(b_, n_) : std::string_view(longo_); }
  // The conversion copies the text, which is why a rule can return a chain built on a temporary
  // Campo.
  operator string() const { return string(v()); }  // NOLINT: a finished field is a text

private:
  // Reserves n bytes at the end and returns where they start. With 60 bytes on the stack and 10
  // more wanted, 70 exceeds the 64 available: the 60 move to longo_, it grows to 70 and the caller
  // writes from offset 60. From then on appends go to longo_. The pointer must be used before the
  // next call, since a resize may move the text.
  char* Espaco(size_t n) {
    if (longo_.empty() && n_ + n <= sizeof b_) {
      char* p = b_ + n_;
      n_ += n;
      return p;
    }
    if (longo_.empty()) longo_.assign(b_, n_);
    size_t em = longo_.size();
    longo_.resize(em + n);
    return longo_.data() + em;
  }
  char b_[64];
  size_t n_ = 0;
  string longo_;
};

// ------------------------------------------------------------ digit rules

string M10(std::string_view x) { return DigitoModulo10(x); }
string M11(std::string_view x) { return DigitoModulo11(x, 9, false); }
string M11A(std::string_view x) { return DigitoModulo11Alternativo(x, 9, false); }
// Works from the raw remainder with weights 2 to 7, because remainder 1 would give the
// two-character 10 and is written "P" instead. For "6" the sum is 12, the remainder 1 and the
// result "P"; for "1" the remainder is 2 and the result "9". The free fields of the banks whose
// own-number digit comes from here (094, 237, 329, 457) leave that digit out, as a barcode field
// takes digits only.
string M11P(std::string_view x) {
  int r = std::stoi(DigitoModulo11(x, 7, true));
  if (r == 0) return "0";
  if (r == 1) return "P";
  return std::to_string(11 - r);
}
// A Campo converts to string, and string to string_view, but the language does not chain two such
// conversions implicitly. These overloads let a chain be passed directly; the digit routines
// without one need .v().
string M10(const Campo& c) { return M10(c.v()); }
string M11(const Campo& c) { return M11(c.v()); }
string M11P(const Campo& c) { return M11P(c.v()); }

// The last two digits of the current year, so 2026 gives "26": 26 / 10 is 2 and 2026 % 10 is 6.
// The year comes from the clock and not from the title, so what is built on it depends on the day
// it is computed.
string AnoCorrente2() {
  int a, m, d;
  DecomporData(DataAtual(), a, m, d);
  char buf[4] = {static_cast<char>('0' + a % 100 / 10), static_cast<char>('0' + a % 10), 0, 0};
  return buf;
}

// Two digits each for year, month and day: 7 March 2025 gives "250307", the six positions that
// Cl409 counts on.
string AAMMDD(core::TDateTime data) {
  int a, m, d;
  DecomporData(data, a, m, d);
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", a % 100, m, d);
  return buf;
}

// ------------------------------------------------------------ title access

struct Dados {
  // References only, nothing is copied: a Dados is made for one call and must not outlive the
  // title it was built from.
  const TbkTitulo& t;
  const TbkCedente& ced;
  const TbkContaBancaria& conta;
  explicit Dados(const TbkTitulo& titulo)
      : t(titulo), ced(titulo.Cedente), conta(titulo.Cedente.ContaBancaria) {}
  // The check digit through the title, that is through its own bank's rule.
  string DV() const { return t.CalcularDigitoNossoNumero(); }
  const string& NN() const { return t.NossoNumero; }
  const string& Ag() const { return conta.CodigoAgencia; }
  const string& Cart() const { return t.Carteira; }
  const string& Ced() const { return ced.CodigoCedente; }
  const string& Conta() const { return conta.NumeroConta; }
  // CodigoCedente[7], or whole when longer.
  string Cw() const {
    // The width is the larger of 7 and the code's own length, so a short code is padded and a
    // longer one is not cut: 4 characters become 7, and 9 stay 9.
    size_t n = Tamanho(Ced());
    return Z(Ced(), n > 7 ? static_cast<int>(n) : 7);
  }
  // Empty unless ImprimirDigitoBoleto is exactly 1. Only the printed fields of 001 and 756 go
  // through here; the others that show the digit always print it.
  string TracoDV() const { return conta.ImprimirDigitoBoleto == 1 ? "-" + DV() : string(); }
};

// ------------------------------------------------------------ per-bank rules
// Digit: string(const Dados&); free field: string(const Dados&).

string Dv001(const Dados& d) {
  return Tamanho(d.ced.CodigoConvenio) == 7 ? M11(Campo().z(d.NN(), 17)) : M11(Campo().z(d.NN(), 11));
}
string Cl001(const Dados& d) {
  // A seven-character agreement code selects the 17-digit own number, the same test as in Dv001
  // and Fb001, which must change together. Both forms fill the 25 positions of a barcode free
  // field: 6 + 17 + 2 here and 11 + 4 + 8 + 2 below.
  if (Tamanho(d.ced.CodigoConvenio) == 7) return Campo().s("000000").z(d.NN(), 17).z(d.Cart(), 2);
  return Campo().z(d.NN(), 11).z(d.Ag(), 4).z(d.Ced(), 8).z(d.Cart(), 2);
}

string Dv004(const Dados& d) { return M11(Campo().z(d.NN(), 7)); }
string Cl004(const Dados& d) {
  return Campo().z(d.Ag(), 4).z(d.Conta(), 7).z(d.conta.DigitoConta, 1).z(d.NN(), 7).z(d.DV(), 1)
      .z(d.Cart(), 2).s("000");
}

string Dv021(const Dados& d) {
  // Two digits: the first over the eight positions, the second over those eight plus the first,
  // with weights up to 10 so that nine positions get distinct weights. For own number 1 the first
  // sum is 2, giving 9; the second is 9 * 2 + 1 * 3 = 21, remainder 10, giving 1. The result is
  // "91".
  string n = Z(d.NN(), 8);
  string d1 = M11(n);
  return d1 + DigitoModulo11(n + d1, 10, false);
}
string Cl021(const Dados& d);  // below, with its key digits

string Dv033(const Dados& d) {
  // The width only matters for what gets cut. Weights run from the right, so added zeros on the
  // left leave the sum unchanged.
  return Tamanho(d.NN()) > 7 ? M11(Campo().z(d.NN(), 12)) : M11(Campo().z(d.NN(), 7));
}
string Cl033(const Dados& d) {
  Campo c;
  c.s("9").z(d.Ced(), 7);
  // Either branch fills 12 positions, so the check digit that follows stays in the same place for
  // short and long own numbers.
  if (Tamanho(d.NN()) > 7) c.z(d.NN(), 12);
  else c.s("00000").z(d.NN(), 7);
  return c.s(d.DV()).s("0").z(d.Cart(), 3);
}

string Dv094(const Dados& d) { return M11P(Campo().z(d.Cart(), 2).z(d.NN(), 10)); }
string Cl094(const Dados& d) { return Campo().z(d.Ced(), 12).z(d.NN(), 10).z(d.Cart(), 2).s("3"); }

string Dv104(const Dados& d) { return M11(Campo().z(d.NN(), 17)); }
string Cl104(const Dados& d) {
  // Widening first guarantees 17 one-byte characters, which the fixed substr offsets below rely
  // on.
  string n = Z(d.NN(), 17);
  std::string_view v(n);
  Campo c;
  if (d.ced.Cedente7posicoes) c.z(d.Ced(), 7);
  else c.z(d.Ced(), 6).z(d.ced.DigitoCodigoCedente, 1);
  // Own number "14234567890123456" goes in as "234", "1", "567", "4", "890123456": its first two
  // digits are moved between the later groups. With the seven beneficiary positions that makes 24.
  c.s(v.substr(2, 3)).s(v.substr(0, 1)).s(v.substr(5, 3)).s(v.substr(1, 1)).s(v.substr(8, 9));
  // M11 reads the 24 digits built so far and returns a text of its own before s() reserves the
  // 25th position, so the field does not feed on itself.
  return c.s(M11(c));
}

// 212, 224, 246, 604, 643, 707.
string DvOriginal(const Dados& d) { return M10(Campo().z(d.Ag(), 4).z(d.Cart(), 3).z(d.NN(), 10)); }
string ClOriginal(const Dados& d) {
  return Campo().z(d.Ag(), 4).z(d.Cart(), 3).z(d.ced.CodigoConvenio, 7).z(d.NN(), 10).s(d.DV());
}

// Bradesco: the correspondent bank chooses the variant; 422 encodes the year.
string Nn237Correspondente422(const Dados& d) {
  // Year (2), own number (8) and its digit (1) make 11 characters, the width of the plain own
  // number they replace in Dv237 and Cl237. The digit covers the eight-digit number only, not the
  // year.
  string n = Z(d.NN(), 8);
  return AnoCorrente2() + n + M11A(n);
}
string Dv237(const Dados& d) {
  const string& corr = d.conta.BancoCorrespondente;
  // Two digits of the correspondent's agency and nine of the own number take the place of the
  // usual eleven, so each variant feeds 13 positions to the digit.
  if (corr == "320") return M11P(Campo().z(d.Cart(), 2).z(d.conta.CodigoAgenciaCorrespondente, 2).z(d.NN(), 9));
  if (corr == "422") return M11P(Campo().z(d.Cart(), 2).s(Nn237Correspondente422(d)));
  return M11P(Campo().z(d.Cart(), 2).z(d.NN(), 11));
}
string Cl237(const Dados& d) {
  const string& corr = d.conta.BancoCorrespondente;
  Campo c;
  c.z(d.Ag(), 4).z(d.Cart(), 2);
  if (corr == "422") c.s(Nn237Correspondente422(d));
  else c.z(d.NN(), 11);
  // For these two correspondents the beneficiary code takes the seven positions that otherwise
  // hold the account number.
  if (corr == "229" || corr == "707") c.z(d.Ced(), 7);
  else c.z(d.Conta(), 7);
  return c.s("0");
}

// 275 and 356.
string DvReal(const Dados& d) { return M10(Campo().z(d.NN(), 15).z(d.Ag(), 4).z(d.Conta(), 7)); }
string Cl275(const Dados& d) {
  return Campo().z(d.Ag(), 4).z(d.Conta(), 7).z(d.conta.DigitoConta, 1).z(d.NN(), 13);
}
string Cl356(const Dados& d) {
  // The inner digit is taken over a 13-position own number, the same width written after it, and
  // so is not DV(), which DvReal computes over 15 positions.
  return Campo().z(d.Ag(), 4).z(d.Conta(), 7).s(M10(Campo().z(d.NN(), 13).z(d.Ag(), 4).z(d.Conta(), 7)))
      .z(d.NN(), 13);
}

// 329 and 457.
string DvQi(const Dados& d) { return M11P(Campo().z(d.Cart(), 2).z(d.NN(), 11)); }
string ClQi(const Dados& d) { return Campo().z(d.Ag(), 4).z(d.Cart(), 2).z(d.NN(), 11).z(d.Conta(), 7).s("0"); }

string Dv341(const Dados& d) { return M10(Campo().z(d.Ag(), 4).z(d.Conta(), 5).z(d.Cart(), 3).z(d.NN(), 8)); }
string Cl341(const Dados& d) {
  // Agency and account are needed twice, as part of the field and as the input of their own digit,
  // so they are built once to keep the two in step.
  Campo agConta;
  agConta.z(d.Ag(), 4).z(d.Conta(), 5);
  return Campo().z(d.Cart(), 3).z(d.NN(), 8).s(d.DV()).s(agConta.v()).s(M10(agConta)).s("000");
}

string Dv347(const Dados& d) { return M11(Campo().z(d.Cart(), 2).z(d.NN(), 6)); }
string Cl347(const Dados& d) {
  return Campo().z(d.Ag(), 4).z(d.Ced(), 7).s(M10(Campo().z(d.NN(), 13).z(d.Ag(), 4).z(d.Ced(), 7)))
      .z(d.NN(), 13);
}

string Dv399(const Dados& d) {
  // Registered collection widens to 10 and uses weights 2 to 7. Otherwise the own number is taken
  // exactly as it stands with weights 2 to 9, so a blank or separator in it raises the conversion
  // error.
  if (d.t.CobrancaRegistrada != 0) return DigitoModulo11(Z(d.NN(), 10), 7, false);
  return M11(d.NN());
}
string Cl399(const Dados& d) {
  if (d.t.CobrancaRegistrada == 0) {
    size_t n = Tamanho(d.NN());
    // Unregistered collection drops the last three characters of the own number: "1234567890"
    // leaves "1234567", written as "0000001234567". With three characters or fewer nothing is left
    // and the 13 positions are zeros.
    string semUltimos = n > 3 ? Copia(d.NN(), 1, n - 3) : string();
    return Campo().z(d.Ced(), 7).z(semUltimos, 13).z(d.t.DataJuliana, 4).s("2");
  }
  const string& dig = d.conta.DigitoConta;
  string n = Z(d.NN(), 10);
  Campo c;
  c.s(n).s(DigitoModulo11(n, 7, false)).z(d.Ag(), 4);
  if (d.conta.BancoCorrespondente == "637") {
    // Account and digit share seven positions: a one-character digit leaves six for the account, a
    // two-character one leaves five. Fb399 makes the same choice for the printed account.
    if (Tamanho(dig) == 1) c.z(d.Conta(), 6).s(dig);
    else c.z(d.Conta(), 5).s(dig);
  } else {
    c.z(d.Conta(), 5).z(dig, 2);
  }
  return c.s("001");
}

string Dv409(const Dados& d) { return M11(Campo().z(d.NN(), 10)); }
string Cl409(const Dados& d) {
  // Ten digits and the check digit, followed in the field by a second digit over "1" plus these
  // eleven. That leading "1" is not written, yet it counts: it is twelfth from the right, where
  // the weight is 5, so it adds 5 to the sum.
  Campo n;
  n.z(d.NN(), 10).s(d.DV());
  return Campo().s("04").s(AAMMDD(d.t.DataVencimento)).z(d.Ag(), 4).z(d.conta.DigitoAgencia, 1).s(n.v())
      .s(M11(Campo().s("1").s(n.v())));
}

string Dv422(const Dados& d) { return M11A(Campo().z(d.NN(), 8).v()); }
string Cl422(const Dados& d) {
  return Campo().s("7").z(d.Ag(), 5).z(d.Conta(), 8).z(d.ced.DigitoCodigoCedente, 1).z(d.NN(), 8)
      .z(d.DV(), 1).s("2");
}

string Dv453(const Dados& d) {
  const auto& c = d.conta;
  // The widths 4 + 2 + 7 + 1 + 7 add up to 21, the most DigitoPesos1973 accepts; widening any
  // piece makes it raise. It returns the sum modulo 10, and the digit is the complement: 3 gives
  // 7, while 0 stays 0.
  int s = DigitoPesos1973(Campo().z(d.Ag(), 4).z(c.TipoContrato, 2).z(c.NumeroContrato, 7)
                              .z(c.DigitoContrato, 1).z(d.NN(), 7).v())[0] - '0';
  return std::to_string(s == 0 ? 0 : 10 - s);
}
string Cl453(const Dados& d) {
  const auto& c = d.conta;
  // Only the last three digits of the agency fit here, whereas the check digit is computed over
  // four.
  return Campo().s("0").z(d.Ag(), 3).z(c.TipoContrato, 2).z(c.NumeroContrato, 7).z(c.DigitoContrato, 1)
      .z(d.NN(), 7).z(d.DV(), 1).s("000");
}

string Dv479(const Dados& d) { return M11(Campo().z(d.NN(), 8)); }
string Cl479(const Dados& d) { return Campo().z(d.Ced(), 9).z(d.NN(), 14).s(d.DV()).s("8"); }

string Dv653(const Dados& d) { return M10(Campo().z(d.NN(), 8)); }
string Cl653(const Dados& d) { return Campo().s("30000").z(d.NN(), 8).z(d.ced.CodigoEmpresaBanco, 8).s("0000"); }

string Dv745(const Dados& d) { return DigitoModulo11Peso9(Campo().z(d.NN(), 11).v()); }
string Cl745(const Dados& d) {
  return Campo().s("3").z(d.Cart(), 3).z(Aparar(d.ced.CodigoConvenio), 9).z(d.NN(), 11).s(d.DV());
}

// Sicredi: an all-zero beneficiary code gives way to the account number.
string C5Sicredi(const Dados& d) {
  // Compared after widening, so an empty code or "0" counts as all zeros too. Dv748 and Cl748 both
  // use this choice, so the digit and the barcode agree on the code.
  string c5 = Z(d.Ced(), 5);
  return c5 == "00000" ? Z(d.Conta(), 5) : c5;
}
string Dv748(const Dados& d) {
  return M11(Campo().z(d.Ag(), 4).z(d.conta.PostoAgencia, 2).s(C5Sicredi(d)).z(d.NN(), 8));
}
string Cl748(const Dados& d) {
  Campo c;
  // Own number and check digit are joined first and then cut to the last nine characters, eight
  // plus one. The inner Campo lives until the end of the whole statement, so its view is still
  // valid while z() copies from it.
  c.s(d.t.CobrancaRegistrada == 1 ? "1" : "3").z(d.Cart(), 1).z(Campo().s(d.NN()).s(d.DV()).v(), 9)
      .z(d.Ag(), 4).z(d.conta.PostoAgencia, 2).s(C5Sicredi(d)).s("10");
  return c.s(M11(c));
}

// Sicoob: weights 3, 1, 9, 7 from the left over agency, beneficiary and own number.
string DigitoPesos3197(std::string_view agencia, std::string_view cedente, std::string_view nosso) {
  // The 21 positions are weighted from the left, so the widths decide which weight a digit gets.
  // With agency 1, a zero beneficiary and own number 1, the ones fall on indexes 3 and 20, weights
  // 7 and 3: sum 10, digit 1. Remainders 0 and 1 would give 11 and 10, and both become 0.
  Campo x;
  x.z(agencia, 4).z(cedente, 10).z(nosso, 7);
  static constexpr int kPesos[4] = {3, 1, 9, 7};
  int soma = 0;
  std::string_view v = x.v();
  for (size_t i = 0; i < v.size(); ++i) soma += ValorDigito(static_cast<unsigned char>(v[i])) * kPesos[i % 4];
  int dv = 11 - soma % 11;
  return std::to_string(dv > 9 ? 0 : dv);
}
string Dv756(const Dados& d) {
  return DigitoPesos3197(d.Ag(), Campo().z(d.Ced(), 9).z(d.ced.DigitoCodigoCedente, 1).v(), Z(d.NN(), 7));
}
string Cl756(const Dados& d) {
  Campo c;
  // Carteira goes in twice, as one position and again as two. Leading zeros are stripped from the
  // beneficiary code before it is widened to six.
  c.z(d.Cart(), 1).z(d.Ag(), 4).z(d.Cart(), 2).z(RemoverZerosEsquerda(d.Ced()), 6)
      .z(d.ced.DigitoCodigoCedente, 1).z(d.NN(), 7).z(d.DV(), 1);
  // The instalment is the one piece padded on the right: "1" becomes "100", while "001" stays as
  // it is.
  return c.zDireita(d.t.Parcela, 3);
}

}  // namespace

// ------------------------------------------------------------ Banestes key

// D1: modulo 10 with 9 taken off products above 9. D2: modulo 11 (weights
// 2..7) over B + D1; a remainder of 1 moves D1 up by one and tries again.
string DigitoAsbaceModulo10(std::string_view b) {
  // Taking 9 off a two-digit product equals adding its digits (16 gives 7), so "18" sums 7 + 1 = 8
  // and yields 2.
  int soma = 0;
  bool dois = true;
  for (size_t k = b.size(); k-- > 0;) {
    int p = ValorDigito(static_cast<unsigned char>(b[k])) * (dois ? 2 : 1);
    soma += p > 9 ? p - 9 : p;
    dois = !dois;
  }
  int d = 10 - soma % 10;
  return std::to_string(d == 10 ? 0 : d);
}

// The remainder of B + D1 (0..10).
string DigitoAsbaceModulo11(std::string_view b, std::string_view d1) {
  return DigitoModulo11(string(b) + string(d1), 7, true);
}

// D1 carries weight 2, so raising it adds 2 to the sum, or takes 18 off when 9 wraps to 0.
// Remainder 1 thus becomes 3 or 5, and the loop ends by its second pass. For "70", D1 is 3 and the
// sum 3 * 2 + 7 * 4 = 34 leaves 1; D1 becomes 4, the sum 36 leaves 3 and D2 is 8, giving "48".
string CalcularDigitosAsbace(std::string_view b) {
  int d1 = std::stoi(DigitoAsbaceModulo10(b));
  for (;;) {
    int r = std::stoi(DigitoAsbaceModulo11(b, std::to_string(d1)));
    if (r == 1) {
      d1 = (d1 + 1) % 10;
      continue;
    }
    return std::to_string(d1) + std::to_string(r == 0 ? 0 : 11 - r);
  }
}

namespace {

string Cl021(const Dados& d) {
  // Copia keeps the first 11 characters of account plus digit, where Z alone would keep the last
  // 11. The key input is 8 + 11 + 1 + 3 = 23 characters, and the two key digits complete 25.
  string b = Z(d.NN(), 8) + Z(Copia(d.Conta() + d.conta.DigitoConta, 1, 11), 11) + "4" + "021";
  return b + CalcularDigitosAsbace(b);
}

// ------------------------------------------------------------ printed fields

struct Impressos {
  // These refer to the caller's own strings. A rule that does not assign a member leaves the
  // caller's value there, which several rules rely on.
  string& agenciaCodigoCedente;
  string& nossoNumero;
  string& carteira;
  string& especie;
  string& usoBanco;
};

void UsoAparado(const Dados& d, Impressos& o) { o.usoBanco = Aparar(d.conta.UsoBanco); }
// A blank UsoBanco leaves the caller's value in place, whereas UsoAparado overwrites it even with
// an empty text.
void Uso7SeHouver(const Dados& d, Impressos& o) {
  if (!Aparar(d.conta.UsoBanco).empty()) o.usoBanco = Z(d.conta.UsoBanco, 7);
}

void Fb001(const Dados& d, Impressos& o) {
  const auto& c = d.conta;
  o.agenciaCodigoCedente = Z(d.Ag(), 4) + "-" + c.DigitoAgencia + "/" + Z(d.Ced(), 8) + "-" + d.ced.DigitoCodigoCedente;
  o.nossoNumero = (Tamanho(d.ced.CodigoConvenio) == 7 ? Z(d.NN(), 17) : Z(d.NN(), 11)) + d.TracoDV();
  o.carteira = Z(d.Cart(), 2);
  o.especie = "DM";
  UsoAparado(d, o);
}
void Fb004(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente =
      Z(d.Ag(), 4) + "-" + d.conta.DigitoAgencia + "/" + Z(d.Ced(), 7) + "-" + d.ced.DigitoCodigoCedente;
  o.nossoNumero = Z(d.NN(), 7) + "-" + d.DV();
  o.carteira = Z(d.Cart(), 2);
  o.especie = "DM";
  UsoAparado(d, o);
}
void Fb021(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente = Z(d.Ag(), 4) + "/" + Z(d.Ced(), 11) + "-" + d.ced.DigitoCodigoCedente;
  o.nossoNumero = Z(d.NN(), 8) + "-" + d.DV();
  o.carteira = Z(d.Cart(), 2);
  o.especie = "DM";
  UsoAparado(d, o);
}
void Fb033(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente = Z(d.Ag(), 4) + "/" + (Tamanho(d.Ced()) > 7 ? Z(d.Ced(), 9) : Z(d.Ced(), 7));
  o.nossoNumero = (Tamanho(d.NN()) > 7 ? Z(d.NN(), 12) : Z(d.NN(), 7)) + "-" + d.DV();
  o.carteira = Z(d.Cart(), 3);
  o.especie = "DM";
  UsoAparado(d, o);
}
void Fb094(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente = Z(d.Ag(), 4) + "-" + d.conta.DigitoAgencia + "/" + d.Cw() + "-" + d.ced.DigitoCodigoCedente;
  // Copia keeps the first ten characters of a longer own number; Z on its own would keep the last
  // ten.
  o.nossoNumero = Z(Copia(d.NN(), 1, 10), 10) + "-" + d.DV();
  o.carteira = Z(d.Cart(), 2);
  o.especie = "DM";
  Uso7SeHouver(d, o);
}

// A kind with no case gives an empty text, which Fb104 still assigns, so the caller's previous
// value is cleared.
const char* Especie104(TEspecieDocumento e) {
  switch (e) {
    case edApoliceSeguro: return "AP";
    case edCheque: return "CH";
    case edDuplicataMercantil: return "DM";
    case edDuplicataMercantialIndicacao: return "DMI";
    case edDuplicataRural: return "DR";
    case edDuplicataServico: return "DS";
    case edDuplicataServicoIndicacao: return "DSI";
    case edFatura: return "FAT";
    case edLetraCambio: return "LC";
    case edMensalidadeEscolar: return "ME";
    case edNotaCreditoComercial: return "NCC";
    case edNotaCreditoExportacao: return "NCE";
    case edNotaCreditoIndustrial: return "NCI";
    case edNotaCreditoRural: return "NCR";
    case edNotaDebito: return "ND";
    case edNotaPromissoria: return "NP";
    case edNotaPromissoriaRural: return "NPR";
    case edNotaSeguro: return "NS";
    case edParcelaConsorcio: return "PC";
    case edRecibo: return "RC";
    case edTriplicataMercantil: return "TM";
    case edTriplicataServico: return "TS";
    default: return "";
  }
}
const char* Especie347(TEspecieDocumento e) {
  switch (e) {
    case edDuplicataMercantil:
    case edDuplicataMercantialIndicacao: return "01";
    case edDuplicataServico:
    case edDuplicataServicoIndicacao: return "08";
    case edNotaSeguro: return "03";
    case edRecibo: return "05";
    default: return "";
  }
}

void Fb104(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente = Z(d.Ag(), 4) + "/" + (d.ced.Cedente7posicoes ? Z(d.Ced(), 7) : Z(d.Ced(), 6)) + "-" +
                           d.ced.DigitoCodigoCedente;
  o.nossoNumero = Z(d.NN(), 17) + "-" + d.DV();
  // Padded with blanks on the right, not with zeros, and the first two characters are kept.
  o.carteira = Esquerda(d.Cart(), 2);
  o.especie = Especie104(d.t.EspecieDocumento);
  UsoAparado(d, o);
}
// 212 and 246.
void FbOriginal(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente = Z(d.Ag(), 5) + "/" + Z(d.Ced(), 8) + d.ced.DigitoCodigoCedente;
  o.nossoNumero = Z(d.Ag(), 4) + Z(d.conta.DigitoAgencia, 1) + "/" + Z(d.Cart(), 3) + "/" + Z(d.NN(), 10) + "-" + d.DV();
  o.carteira = Z(d.Cart(), 3);
  o.especie = "DM";
  UsoAparado(d, o);
}
void Fb224(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente = Z(d.Ag(), 4) + "/" + Z(d.Ced(), 9) + d.ced.DigitoCodigoCedente;
  o.nossoNumero = Z(d.Ag(), 4) + "/" + Z(d.Cart(), 3) + "/" + Z(d.NN(), 10) + "-" + d.DV();
  o.carteira = Z(d.Cart(), 3);
  o.especie = "DM";
  o.usoBanco = d.conta.UsoBanco;
}
void Fb237(const Dados& d, Impressos& o) {
  const auto& c = d.conta;
  o.agenciaCodigoCedente = Z(d.Ag(), 4) + "-" + c.DigitoAgencia + "/" + d.Cw() + "-" + d.ced.DigitoCodigoCedente;
  o.especie = "DM";
  // Without a correspondent and with the standard rule on, an 11-digit own number is printed in
  // two groups: "12345678901" gives "1234" from the front and "5678901" from the back.
  if (c.BancoCorrespondente.empty() && c.NossoNumeroRegraPadrao == 1) {
    o.nossoNumero = Z(d.Cart(), 3) + "/" + Z(Copia(d.NN(), 1, 4), 4) + "/" + Z(d.NN(), 7) + "-" + d.DV();
    o.carteira = Z(d.Cart(), 3);
    Uso7SeHouver(d, o);
  } else if (c.BancoCorrespondente == "422") {
    // The last digit is taken over the own number as it stands.
    o.nossoNumero = Z(d.Cart(), 2) + "/" + AnoCorrente2() + Z(d.NN(), 8) +
                    DigitoModulo11Alternativo(d.NN(), 9, false) + "-" + d.DV();
    o.carteira = Z(d.Cart(), 2);
    // A blank UsoBanco falls back to "CIP130" for this correspondent only; the last branch prints
    // the property untouched.
    string uso = Aparar(c.UsoBanco);
    o.usoBanco = uso.empty() ? "CIP130" : uso;
  } else {
    o.nossoNumero = Z(d.Cart(), 2) + "/" + Z(d.NN(), 11) + "-" + d.DV();
    o.carteira = Z(d.Cart(), 2);
    o.usoBanco = c.UsoBanco;
  }
}
void Fb275(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente = Z(d.Ag(), 4) + "/" + Z(d.Conta(), 7) + "-" + d.conta.DigitoConta;
  o.nossoNumero = Z(d.NN(), 15) + "-" + d.DV();
  o.carteira = Z(d.Cart(), 1);
  o.especie.clear();
  UsoAparado(d, o);
}
void Fb329(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente = Z(d.Ag(), 4) + "/" + d.Cw() + "-" + d.ced.DigitoCodigoCedente;
  o.nossoNumero = Z(Copia(d.NN(), 1, 11), 11) + "-" + d.DV();
  o.carteira = Z(d.Cart(), 3);
  o.especie = "DM";
  Uso7SeHouver(d, o);
}
void Fb341(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente = Z(d.Ag(), 4) + "/" + Z(d.Ced(), 5) + "-" + d.ced.DigitoCodigoCedente;
  o.nossoNumero = Z(d.Cart(), 3) + "/" + Z(d.NN(), 8) + "-" + d.DV();
  o.carteira = Z(d.Cart(), 3);
  o.especie = "DM";
  UsoAparado(d, o);
}
void Fb347(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente = Z(d.Ag(), 4) + "." + Z(d.Ced(), 7) + "." +
                           M10(Z(d.NN(), 13) + Z(d.Ag(), 4) + Z(d.Ced(), 7));
  o.nossoNumero = Z(d.NN(), 13);
  o.carteira = Esquerda(d.Cart(), 2);
  o.especie = Especie347(d.t.EspecieDocumento);
  UsoAparado(d, o);
}
void Fb356(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente = Z(d.Ag(), 4) + "/" + Z(d.Conta(), 7) + "-" + M10(Z(d.NN(), 7) + Z(d.Ag(), 4) + Z(d.Conta(), 7));
  o.nossoNumero = Z(d.NN(), 7);
  o.carteira = Z(d.Cart(), 2);
  o.especie = "DM";
  UsoAparado(d, o);
}
void Fb399(const Dados& d, Impressos& o) {
  // Cleared before the early return, so an unregistered title ends with an empty kind while its
  // other four fields keep the caller's values.
  o.especie.clear();
  if (d.t.CobrancaRegistrada != 1) return;
  const auto& c = d.conta;
  if (c.BancoCorrespondente == "637" && Tamanho(c.DigitoConta) == 1)
    o.agenciaCodigoCedente = Z(d.Ag(), 4) + "/" + Z(d.Conta(), 6) + "-" + c.DigitoConta;
  else
    o.agenciaCodigoCedente = Z(d.Ag(), 4) + "/" + Z(d.Conta(), 5) + "-" + Z(c.DigitoConta, 2);
  o.nossoNumero = Z(d.NN(), 10) + "-" + d.DV();
  UsoAparado(d, o);
}
void Fb409(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente = Direita(d.Ag(), 4) + "-" + Z(d.conta.DigitoAgencia, 1) + "/" + Z(d.Ced(), 6) + "-" +
                           Z(d.ced.DigitoCodigoCedente, 1);
  string n = Z(d.NN(), 10) + d.DV();
  // The closing digit has the same input as the last position of Cl409, so slip and barcode show
  // the same one. Here the "1" is printed.
  o.nossoNumero = "1/" + n + "/" + M11("1" + n);
  o.carteira = Esquerda(d.Cart(), 3);
  o.especie = "DM";
  UsoAparado(d, o);
}
void Fb422(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente = Z(d.Ag(), 5) + "/" + Z(d.Ced(), 8) + "-" + Z(d.ced.DigitoCodigoCedente, 1);
  o.nossoNumero = Z(d.NN(), 8) + "-" + d.DV();
  o.carteira = Z(d.Cart(), 2);
  o.especie = "DM";
  UsoAparado(d, o);
}
void Fb453(const Dados& d, Impressos& o) {
  const auto& c = d.conta;
  o.agenciaCodigoCedente = Z(d.Ag(), 4) + " " + Z(c.TipoConta, 2) + "." + Z(d.Conta(), 7) + "-" + c.DigitoConta;
  o.nossoNumero = Z(d.NN(), 7) + "-" + d.DV();
  o.carteira = "CV";
  o.especie = "DM";
  // Widened without a test for blank, so an empty UsoBanco prints as ten zeros.
  o.usoBanco = Z(c.UsoBanco, 10);
}
void Fb457(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente = Z(d.Ag(), 4) + "-" + d.conta.DigitoAgencia + "/" + d.Cw() + "-" + d.ced.DigitoCodigoCedente;
  o.nossoNumero = Z(d.Cart(), 2) + "/" + Z(d.NN(), 11) + "-" + d.DV();
  o.carteira = Z(d.Cart(), 2);
  o.especie = "DM";
  o.usoBanco = d.conta.UsoBanco;
}
void Fb479(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente = d.Ag() + "/" + d.Ced();
  o.nossoNumero = Direita(d.NN(), 14) + "-" + d.DV();
  o.carteira = Esquerda(d.Cart(), 3);
  o.especie = "DM";
  UsoAparado(d, o);
}
void Fb604(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente =
      Z(d.Ag(), 4) + Z(d.conta.DigitoAgencia, 1) + "/" + Z(d.Ced(), 8) + Z(d.ced.DigitoCodigoCedente, 1);
  o.nossoNumero = Z(d.Ag(), 4) + Z(d.conta.DigitoAgencia, 1) + "/" + Z(d.Cart(), 3) + "/" + Z(d.NN(), 10) + "-" + d.DV();
  o.carteira = Z(d.Cart(), 3);
  o.especie = "DM";
  UsoAparado(d, o);
}
void Fb643(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente = Z(d.Ag(), 4) + "/" + Z(d.Ced(), 7);
  o.nossoNumero = Z(d.Ag(), 4) + "/" + Z(d.Cart(), 3) + "/" + Z(d.NN(), 10) + d.DV();
  o.carteira = Z(d.Cart(), 3);
  o.especie = "DM";
  o.usoBanco = d.conta.UsoBanco;
}
void Fb653(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente = Z(d.Ag(), 4) + "/" + Z(d.Ced(), 9) + "-" + d.ced.DigitoCodigoCedente;
  o.nossoNumero = Z(d.NN(), 8);
  o.carteira = Z(d.Cart(), 3);
  o.especie = "DM";
  UsoAparado(d, o);
}
void Fb707(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente =
      Z(d.Ag(), 4) + "-" + d.conta.DigitoAgencia + "/" + Z(d.Ced(), 7) + "-" + d.ced.DigitoCodigoCedente;
  o.nossoNumero = Z(d.Ag(), 4) + d.conta.DigitoAgencia + "/" + Z(d.Cart(), 3) + "/" + Z(d.NN(), 10) + "-" + d.DV();
  o.carteira = Z(d.Cart(), 3);
  o.especie = "DM";
  o.usoBanco = d.conta.UsoBanco;
}
void Fb745(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente = Z(d.Ag(), 4) + "/" + Z(Aparar(d.ced.CodigoConvenio), 9);
  o.nossoNumero = Z(d.NN(), 10) + "-" + d.DV();
  // Only these two kinds set the field; for the others the caller's text stays, as it does for
  // carteira, which this rule never assigns.
  if (d.t.EspecieDocumento == edDuplicataMercantil) o.especie = "DM";
  else if (d.t.EspecieDocumento == edDuplicataMercantialIndicacao) o.especie = "DMI";
  UsoAparado(d, o);
}
void Fb748(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente = Z(d.Ag(), 4) + "." + d.conta.PostoAgencia + "." + Z(d.Ced(), 5);
  // Splits eight digits after the second: "23200001" prints as "23/200001" before the hyphen and
  // digit.
  o.nossoNumero = Z(Copia(d.NN(), 1, 2), 2) + "/" + Z(Copia(d.NN(), 3, 6), 6) + "-" + d.DV();
  o.carteira = Z(d.Cart(), 3);
  o.especie = "DM";
  Uso7SeHouver(d, o);
}
void Fb756(const Dados& d, Impressos& o) {
  o.agenciaCodigoCedente = Z(d.Ag(), 4) + "/" + Z(RemoverZerosEsquerda(d.Ced()), 6) + d.ced.DigitoCodigoCedente;
  o.nossoNumero = Z(d.NN(), 7) + d.TracoDV();
  o.carteira = Z(d.Cart(), 1);
  o.especie = "DM";
  UsoAparado(d, o);
}

// ------------------------------------------------------------ the table

enum class Arquivos {
  Nenhum,        // answers false and touches nothing
  Indisponivel,  // raises "... não está disponível para o banco %s - %s"
  Proprios,      // the bank's own collection-file layouts (bkLeiautesCNAB.h)
};

using GeradorRemessa = bool (*)(const TBancoArquivo&, TbkCobranca&, core::TStringList&);
using LeitorRetorno = bool (*)(const TBancoArquivo&, TbkCobranca&, cnab::TLinhasRetorno&);

using RegraTexto = string (*)(const Dados&);
using RegraImpressos = void (*)(const Dados&, Impressos&);

// Rows are filled by position, so the member order is part of the table's format. The trailing
// defaults let a row stop after arquivos, but a Proprios row must give both gerar and ler: they
// are called without a null test.
struct Banco {
  const char* codigo;
  const char* nome;
  RegraTexto digito;
  RegraTexto campoLivre;
  RegraImpressos impressos;
  Arquivos arquivos;
  const char* codigoNasMensagens = nullptr;  // the file messages of 275 name 356
  bool retornoDizRemessa = false;           // 347 and 604 say "remessa" when reading a return
  GeradorRemessa gerar = nullptr;           // Proprios
  LeitorRetorno ler = nullptr;
};

// Codes must be three digits, because they are parsed into an index below 1000, and distinct,
// because a repeated one would replace the earlier rule in the register. The row order is the
// order CodigosBancosRegistrados returns.
const Banco kBancos[] = {
    {"001", "Banco do Brasil SA", Dv001, Cl001, Fb001, Arquivos::Indisponivel},
    {"004", "BANCO DO NORDESTE", Dv004, Cl004, Fb004, Arquivos::Indisponivel},
    {"021", "BANESTES", Dv021, Cl021, Fb021, Arquivos::Indisponivel},
    {"033", "Santander", Dv033, Cl033, Fb033, Arquivos::Indisponivel},
    {"094", "Banco FINAXIS", Dv094, Cl094, Fb094, Arquivos::Nenhum},
    {"104", "Caixa Econ. Federal", Dv104, Cl104, Fb104, Arquivos::Proprios, nullptr, false, GerarRemessaCaixa,
     LerRetornoCaixa},
    {"212", " Banco Original S/A", DvOriginal, ClOriginal, FbOriginal, Arquivos::Indisponivel},
    {"224", "BANCO FIBRA", DvOriginal, ClOriginal, Fb224, Arquivos::Nenhum},
    {"237", "BRADESCO S.A.", Dv237, Cl237, Fb237, Arquivos::Nenhum},
    {"246", "ABC do Brasil", DvOriginal, ClOriginal, FbOriginal, Arquivos::Indisponivel},
    {"275", "Banco Real S.A.", DvReal, Cl275, Fb275, Arquivos::Indisponivel, "356"},
    {"329", "QI SCD", DvQi, ClQi, Fb329, Arquivos::Nenhum},
    {"341", "Banco Itaú S.A.", Dv341, Cl341, Fb341, Arquivos::Proprios, nullptr, false, GerarRemessaItau, LerRetornoItau},
    {"347", "SUDAMERIS", Dv347, Cl347, Fb347, Arquivos::Indisponivel, nullptr, true},
    {"356", "Banco Real ABN AMRO", DvReal, Cl356, Fb356, Arquivos::Indisponivel},
    {"399", "HSBC", Dv399, Cl399, Fb399, Arquivos::Indisponivel},
    {"409", "UNIBANCO", Dv409, Cl409, Fb409, Arquivos::Indisponivel},
    {"422", "Banco Safra", Dv422, Cl422, Fb422, Arquivos::Indisponivel},
    {"453", "BANCO RURAL", Dv453, Cl453, Fb453, Arquivos::Indisponivel},
    {"457", "UY3", DvQi, ClQi, Fb457, Arquivos::Nenhum},
    {"479", "Bank Boston", Dv479, Cl479, Fb479, Arquivos::Indisponivel},
    {"604", "BANCO INDUSTRIAL DO BRASIL", DvOriginal, ClOriginal, Fb604, Arquivos::Indisponivel, nullptr, true},
    {"643", "Banco Pine S/A", DvOriginal, ClOriginal, Fb643, Arquivos::Indisponivel},
    {"653", "Banco Indusval S. A. - Voiter", Dv653, Cl653, Fb653, Arquivos::Proprios, nullptr, false,
     GerarRemessaItau, LerRetornoItau},
    {"707", "DAYCOVAL", DvOriginal, ClOriginal, Fb707, Arquivos::Nenhum},
    {"745", "CITIBANK", Dv745, Cl745, Fb745, Arquivos::Indisponivel},
    {"748", "SICREDI", Dv748, Cl748, Fb748, Arquivos::Nenhum},
    {"756", "SICOOB", Dv756, Cl756, Fb756, Arquivos::Nenhum},
};

// The model must hold two "%s"; with fewer, replace would get an invalid position and throw. The
// second search starts after the inserted text, so a "%s" inside the first value is not taken for
// the second slot.
string Preencher2(std::string_view modelo, const string& a, const string& b) {
  string r(modelo);
  size_t p = r.find("%s");
  r.replace(p, 2, a);
  p = r.find("%s", p + a.size());
  r.replace(p, 2, b);
  return r;
}

class RegraTabela final : public TbkRegraBanco {
public:
  // Keeps a reference to the row, not a copy; the rows of kBancos last as long as the program.
  explicit RegraTabela(const Banco& b) : b_(b) {}
  string ClassName() const override { return string("TbkBanco") + b_.codigo; }
  // True for every operation, including file operations that then answer false or raise for this
  // bank, so it does not tell whether a file can be produced.
  bool Oferece(TbkOperacaoBanco) const override { return true; }
  string GetNomeBanco() const override { return b_.nome; }
  string CalcularDigitoNossoNumero(const TbkTitulo& t) const override { return b_.digito(Dados(t)); }
  string GetCampoLivreCodigoBarra(const TbkTitulo& t) const override { return b_.campoLivre(Dados(t)); }
  void FormatarBoleto(const TbkTitulo& t, string& ag, string& nn, string& cart, string& esp,
                      string& uso) const override {
    // Bound by position, and the five are of one type: swapping two would still compile and print
    // values in the wrong boxes.
    Impressos o{ag, nn, cart, esp, uso};
    b_.impressos(Dados(t), o);
  }
  bool GerarRemessa(TbkCobranca& c, core::TStringList& remessa) const override {
    switch (b_.arquivos) {
      case Arquivos::Nenhum: return false;
      case Arquivos::Indisponivel:
        throw core::Exception(Preencher2("Geração de arquivo remessa não está disponível para o banco %s - %s",
                                         CodigoMensagens(), b_.nome));
      case Arquivos::Proprios: break;
    }
    // The row's own code and name go along, which lets 341 and 653 share one writer and still sign
    // their files differently.
    return b_.gerar(TBancoArquivo{b_.codigo, b_.nome}, c, remessa);
  }
  using TbkRegraBanco::LerRetorno;
  // Overriding this overload would hide the base class one that takes a string list, hence the
  // using declaration above.
  bool LerRetorno(TbkCobranca& c, cnab::TLinhasRetorno& retorno) const override {
    switch (b_.arquivos) {
      case Arquivos::Nenhum: return false;
      case Arquivos::Indisponivel:
        throw core::Exception(Preencher2(b_.retornoDizRemessa
                                             ? "Processamento de arquivo remessa não está disponível para o banco %s - %s"
                                             : "Processamento de arquivo retorno não está disponível para o banco %s - %s",
                                         CodigoMensagens(), b_.nome));
      case Arquivos::Proprios: break;
    }
    return b_.ler(TBancoArquivo{b_.codigo, b_.nome}, c, retorno);
  }

private:
  // Only the code is replaced: a message for 275 says "356" but still carries the name from its
  // own row.
  string CodigoMensagens() const { return b_.codigoNasMensagens ? b_.codigoNasMensagens : b_.codigo; }
  const Banco& b_;
};

}  // namespace

bool TbkRegraBanco::LerRetorno(TbkCobranca& ACobranca, const core::TStringList& Retorno) const {
  // Presents the list as a source of return lines and passes it to the virtual overload, so a rule
  // has one reader to implement. The wrapper lives only for this call.
  cnab::TLinhasDaLista linhas(Retorno);
  return LerRetorno(ACobranca, linhas);
}

namespace {

// Indexed by the numeric code; built once, on first use.
struct Registro {
  // One slot for each code from 000 to 999; a code without a row stays null, which is how the
  // lookup reports an unknown bank.
  std::array<std::unique_ptr<RegraTabela>, 1000> porCodigo;
  Registro() {
    for (const Banco& b : kBancos) porCodigo[std::stoi(b.codigo)] = std::make_unique<RegraTabela>(b);
  }
};

const Registro& ORegistro() {
  // A function-local static is built on the first call, and the language makes concurrent first
  // callers wait for it. The rules then stay in place until the program ends.
  static const Registro r;
  return r;
}

}  // namespace

const TbkRegraBanco* EncontrarRegraBanco(std::string_view codigo) {
  // Exactly three ASCII digits are accepted, so "1" and " 01" give null instead of finding bank
  // 001. "341" builds up as 3, 34, 341, and the largest value, 999, is still inside the array. The
  // register keeps ownership of the returned rule, so the caller must not delete it.
  if (codigo.size() != 3) return nullptr;
  int n = 0;
  for (char c : codigo) {
    if (c < '0' || c > '9') return nullptr;
    n = n * 10 + (c - '0');
  }
  return ORegistro().porCodigo[n].get();
}

std::vector<string> CodigosBancosRegistrados() {
  std::vector<string> r;
  for (const Banco& b : kBancos) r.emplace_back(b.codigo);
  return r;
}

}  // namespace nf::boletos
