// The record engine of the collection files and the code page of the files.
#include "boletos/BoletoKit/bkArquivoCNAB.h"

#include <cmath>
#include <cstdio>

#include "boletos/BoletoKit/bkDigitos.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"

namespace nf::boletos::cnab {

namespace {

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
  std::string t = core::Trim(texto);
  size_t i = 0;
  while (i + 1 < t.size() && t[i] == '0') ++i;
  return static_cast<int>(core::Length(std::string_view(t).substr(i))) <= largura;
}

std::string Digitos(int valor, int largura) {
  char b[8];
  std::snprintf(b, sizeof b, "%0*d", largura, valor);
  return b;
}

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

std::string Formatar(const TLeiaute& l, const TCampo& c, const TValores::Valor& v) {
  const int w = c.Largura();
  const bool zerar = std::holds_alternative<TValores::Zerar>(v);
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
      const std::string& t = texto();
      if (!Cabe(t, w)) NaoComporta(l, c, core::Trim(t));
      return AjustarTamanho(t, w, c.formato == TFormato::NumeroDireita, '0');
    }
    case TFormato::Valor: {
      if (zerar) return std::string(w, '0');
      if (!std::holds_alternative<Currency>(v)) Bug(std::string("o campo ") + c.campo + " espera um valor");
      Currency valor = std::get<Currency>(v);
      int64_t centavos = valor.Centavos();
      std::string t = std::to_string(centavos);
      if (centavos < 0 || static_cast<int>(t.size()) > w) NaoComporta(l, c, TextoValor(valor));
      return std::string(w - t.size(), '0') + t;
    }
    case TFormato::DDMMAA:
    case TFormato::DDMMAAAA:
    case TFormato::HHMMSS:
      if (zerar) return std::string(w, '0');
      if (!std::holds_alternative<core::TDateTime>(v)) Bug(std::string("o campo ") + c.campo + " espera uma data");
      return FormatarData(std::get<core::TDateTime>(v), c.formato);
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
  for (const TCampo& c : campos)
    if (nome == c.campo) return c;
  Bug("o registro " + std::string(registro) + " não tem o campo " + std::string(nome));
}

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
TValores& TValores::Numero(const char* campo, int64_t valor) { return Por(campo, std::to_string(valor)); }
TValores& TValores::Dinheiro(const char* campo, Currency valor) { return Por(campo, valor); }
TValores& TValores::Data(const char* campo, core::TDateTime valor) {
  return Por(campo, Valor(std::in_place_type<core::TDateTime>, valor));
}
TValores& TValores::Zerado(const char* campo) { return Por(campo, Zerar{}); }

const TValores::Valor* TValores::Procurar(std::string_view campo) const {
  for (const auto& [nome, valor] : itens_)
    if (campo == nome) return &valor;
  return nullptr;
}

// ---------------------------------------------------------------- writing

std::string Escrever(const TLeiaute& l, const TValores& valores) {
  std::string r(static_cast<size_t>(l.tamanho), ' ');
  int proxima = 1;
  for (const TCampo& c : l.campos) {
    if (c.inicio != proxima || c.fim < c.inicio || c.fim > l.tamanho)
      Bug(std::string("o campo ") + c.campo + " do registro " + l.registro + " não segue o anterior");
    proxima = c.fim + 1;
    const size_t w = static_cast<size_t>(c.Largura());
    std::string t;
    switch (c.formato) {
      case TFormato::Brancos: continue;
      case TFormato::Zeros: t.assign(w, '0'); break;
      case TFormato::Constante:
        if (!c.constante || std::string_view(c.constante).size() > w)
          Bug(std::string("a constante do campo ") + c.campo + " não cabe nele");
        t = c.constante;
        t.resize(w, ' ');
        break;
      default: {
        const TValores::Valor* v = valores.Procurar(c.campo);
        if (!v) Bug(std::string("o campo ") + c.campo + " do registro " + l.registro + " ficou sem valor");
        t = Formatar(l, c, *v);
      }
    }
    r.replace(static_cast<size_t>(c.inicio - 1), w, t);
  }
  if (proxima != l.tamanho + 1) Bug(std::string("o registro ") + l.registro + " não cobre a linha inteira");
  return r;
}

// ---------------------------------------------------------------- reading

TRegistro::TRegistro(const TLeiaute& leiaute, std::string_view linha)
    : leiaute_(leiaute), linha_(core::ToU32(linha)) {}

std::string TRegistro::Texto(std::string_view campo) const {
  const TCampo& c = leiaute_.Campo(campo);
  size_t ini = static_cast<size_t>(c.inicio - 1);
  if (ini >= linha_.size()) return std::string();
  return core::FromU32(std::u32string_view(linha_).substr(ini, static_cast<size_t>(c.Largura())));
}

std::string TRegistro::Aparado(std::string_view campo) const { return core::Trim(Texto(campo)); }

int TRegistro::Inteiro(std::string_view campo) const { return core::StrToInt(Aparado(campo)); }

Currency TRegistro::Valor(std::string_view campo, bool aparar) const {
  std::string t = aparar ? Aparado(campo) : Texto(campo);
  return Currency(core::StrToFloat(t) / 100.0);
}

core::TDateTime TRegistro::Data(std::string_view campo) const {
  const TCampo& c = leiaute_.Campo(campo);
  std::string t = Texto(campo);
  if (t.find_first_not_of(" 0") == std::string::npos) return 0;
  int dia = core::StrToInt(t.substr(0, 2));
  int mes = core::StrToInt(t.substr(2, 2));
  int ano;
  if (c.formato == TFormato::DDMMAA) {
    int aa = core::StrToInt(t.substr(4, 2));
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

std::string ParaAnsi(std::string_view utf8) {
  std::string r;
  r.reserve(utf8.size());
  for (char32_t c : core::ToU32(utf8)) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      r += static_cast<char>(c);
      continue;
    }
    char b = '?';
    for (int k = 0; k < 32; ++k)
      if (kAnsi80[k] == c) b = static_cast<char>(0x80 + k);
    r += b;
  }
  return r;
}

std::string DeAnsi(std::string_view ansi) {
  std::u32string u;
  u.reserve(ansi.size());
  for (unsigned char c : ansi) u += c >= 0x80 && c < 0xA0 ? kAnsi80[c - 0x80] : static_cast<char32_t>(c);
  return core::FromU32(u);
}

core::TStringList LinhasDoArquivo(std::string_view bytes) {
  std::string texto;
  auto utf16 = [&](bool bigEndian) {
    std::u32string u;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]);
      char32_t w = bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
      if (w >= 0xD800 && w < 0xDC00 && i + 3 < bytes.size()) {
        auto c0 = static_cast<unsigned char>(bytes[i + 2]), c1 = static_cast<unsigned char>(bytes[i + 3]);
        char32_t lo = bigEndian ? (c0 << 8 | c1) : (c1 << 8 | c0);
        if (lo >= 0xDC00 && lo < 0xE000) {
          w = 0x10000 + ((w - 0xD800) << 10) + (lo - 0xDC00);
          i += 2;
        }
      }
      u += w;
    }
    return core::FromU32(u);
  };
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") texto = bytes.substr(3);
  else if (bytes.substr(0, 2) == "\xFF\xFE") texto = utf16(false);
  else if (bytes.substr(0, 2) == "\xFE\xFF") texto = utf16(true);
  else texto = DeAnsi(bytes);
  core::TStringList linhas;
  size_t ini = 0;
  for (size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] != '\r' && texto[i] != '\n') continue;
    linhas.Add(texto.substr(ini, i - ini));
    if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
    ini = i + 1;
  }
  if (ini < texto.size()) linhas.Add(texto.substr(ini));
  return linhas;
}

const char* Inscricao400(TTipoInscricao t) {
  switch (t) {
    case tiPessoaFisica: return "01";
    case tiPessoaJuridica: return "02";
    default: return "03";
  }
}

TTipoInscricao InscricaoLida400(std::string_view codigo) {
  if (codigo == "01") return tiPessoaFisica;
  if (codigo == "02") return tiPessoaJuridica;
  return tiOutro;
}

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

int CodigoOcorrencia(std::span<const TCodigoOcorrencia> tabela, const TbkTitulo& t) {
  for (const auto& o : tabela)
    if (o.tipo == t.TipoOcorrencia) return o.codigo;
  throw core::Exception(
      Preencher("Ocorrência inválida em remessa - Nosso número: %s / Seu número: %s", {t.NossoNumero, t.SeuNumero}));
}

TTipoOcorrencia OcorrenciaLida(std::span<const TFaixaOcorrencia> tabela, int codigo) {
  for (const auto& f : tabela)
    if (codigo >= f.de && codigo <= f.ate) return f.tipo;
  return toRetornoOutrasOcorrencias;
}

int CodigoEspecie(std::span<const TCodigoEspecie> tabela, TEspecieDocumento especie) {
  for (const auto& c : tabela)
    if (c.especie == especie) return c.codigo;
  return 99;
}

std::string Logradouro(const TbkEndereco& e) { return e.Rua + " " + e.Numero + " " + e.Complemento; }

}  // namespace nf::boletos::cnab
