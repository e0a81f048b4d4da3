#include "invoices/CalculosDifalEntrada.h"

#include <algorithm>

#include "runtime/TextHelpers.h"

namespace nf::notas::calculo {

namespace {

// The ranking of a parameter row by the columns it sets.
struct LinhaPrioridade {
  bool natureza, enquadramento, classificacao;
  int prioridade;
};

const LinhaPrioridade kPrioridades[] = {
    {true, true, true, 0},    {true, true, false, 1},  {true, false, true, 2},  {false, true, true, 3},
    {true, false, false, 4},  {false, false, true, 5}, {false, true, false, 6}, {false, false, false, 7},
};

constexpr int kPrioridadeExcecaoClassificacao = 9;
constexpr int kPrioridadeFornecedor = 10;

double A2(long double v) { return Arredonda(2, static_cast<double>(v)); }

core::Variant Valor(double v) { return core::Variant(v); }

}  // namespace

int PrioridadeFormaDifal(const CandidatoFormaDifal& c) {
  switch (c.origem) {
    case OrigemFormaDifal::excecaoClassificacao: return kPrioridadeExcecaoClassificacao;
    case OrigemFormaDifal::fornecedor: return kPrioridadeFornecedor;
    case OrigemFormaDifal::parametro: break;
  }
  bool n = c.naturezaEstabelecimento != 0, e = c.enquadramentoEstabelecimento != 0, k = c.classificacaoFiscal != 0;
  for (const LinhaPrioridade& l : kPrioridades)
    if (l.natureza == n && l.enquadramento == e && l.classificacao == k) return l.prioridade;
  return kPrioridades[std::size(kPrioridades) - 1].prioridade;
}

std::string EscolheFormaDifal(const std::vector<CandidatoFormaDifal>& candidatos) {
  auto antes = [](const CandidatoFormaDifal& a, const CandidatoFormaDifal& b) {
    int pa = PrioridadeFormaDifal(a), pb = PrioridadeFormaDifal(b);
    return pa != pb ? pa < pb : a.chave < b.chave;
  };
  auto melhor = std::min_element(candidatos.begin(), candidatos.end(), antes);
  return melhor == candidatos.end() ? std::string("U") : melhor->forma;
}

namespace {

// The rates after the defaults of an empty share (100) and poverty rate (0).
struct Taxas {
  double ad, ai, r, p, fp;
};

Taxas Normaliza(const EntradaDifalEntrada& e) {
  auto positivo = [](const std::optional<double>& v) { return v && *v > 0; };
  return {e.aliquotaDestino.value_or(0), e.aliquotaInterestadual.value_or(0), e.reducaoDestino.value_or(0),
          positivo(e.partilha) ? *e.partilha : 100, positivo(e.pobreza) ? *e.pobreza : 0};
}

bool Recusa(const EntradaDifalEntrada& e, const Taxas& t) {
  return e.forma != "U" && (t.r > 0 || t.fp > 0) && t.ad >= 100;
}

}  // namespace

bool PrecisaPacoteDifal(const EntradaDifalEntrada& e) {
  Taxas t = Normaliza(e);
  return t.ad > 0 && t.ai > 0 && t.p > 0 && e.valorMercadoria > 0 && !Recusa(e, t);
}

ResultadoDifalEntrada CalculaDifalEntrada(const EntradaDifalEntrada& e, const PacoteDifalEntrada& pacote) {
  ResultadoDifalEntrada r;
  auto escreve = [&](const char* coluna, double v) { r.atribuicoes.push_back({coluna, Valor(v)}); };
  auto termina = [&] {
    r.atribuicoes.push_back({"FORMA_CALCULO_DIFAL", core::Variant(e.forma)});
    return r;
  };
  Taxas t = Normaliza(e);
  if (!(e.partilha && *e.partilha > 0)) escreve("DIFAL_PERCENTUAL_PARTILHA", 100);
  if (!(e.pobreza && *e.pobreza > 0)) escreve("DIFAL_PERCENTUAL_POBREZA", 0);

  if (t.ad <= 0 || t.ai <= 0 || t.p <= 0) {
    for (const char* c : {"DIFAL_VALOR_ICMS_INICIO", "DIFAL_VALOR_ICMS_DESTINO", "DIFAL_VALOR_COMBATE_POBREZA"})
      escreve(c, 0);
    return termina();
  }
  if (e.valorMercadoria <= 0) return termina();
  if (Recusa(e, t)) {
    r.recusa = kRecusaAliquotaDestinoDifal;
    return termina();
  }

  const long double b = e.baseIcms;
  long double v = pacote.valor;
  const double io = A2(b * t.ai / 100);  // the ICMS of the starting state
  if (e.forma == "U") {
    const double base = pacote.base;
    escreve("DIFAL_BASE_ICMS_DESTINO", base);
    if (t.r > 0) {
      double reduzida = A2(base - static_cast<long double>(base) * t.r / 100);
      v = A2(static_cast<long double>(reduzida) * t.ad / 100) - io;
    }
    escreve("DIFAL_VALOR_ICMS_DESTINO", A2(v * t.p / 100));
    escreve("DIFAL_VALOR_ICMS_INICIO", A2(v * (100 - t.p) / 100));
    escreve("DIFAL_VALOR_COMBATE_POBREZA", t.fp <= 0 ? 0 : A2(static_cast<long double>(base) * t.fp / 100));
    return termina();
  }

  if (t.r > 0 || t.fp > 0) {
    double reduzida = A2(b - io);
    if (t.r > 0) reduzida = A2(reduzida - static_cast<long double>(reduzida) * t.r / 100);
    long double k = (static_cast<long double>(t.ad) + t.fp) / 100;
    if (k >= 1 && t.ad < 100) k = static_cast<long double>(t.ad) / 100;
    double bd = A2(reduzida / (1 - k));
    escreve("DIFAL_BASE_ICMS_DESTINO", bd);
    v = A2(bd * k) - static_cast<long double>(io);
  } else {
    escreve("DIFAL_BASE_ICMS_DESTINO", pacote.base);
  }
  const double c = t.fp <= 0 ? 0 : A2(b * t.fp / 100);
  escreve("DIFAL_VALOR_COMBATE_POBREZA", c);
  const double destino = A2((v - c) * t.p / 100);
  escreve("DIFAL_VALOR_ICMS_DESTINO", destino);
  escreve("DIFAL_VALOR_ICMS_INICIO", A2(v - c - destino));
  return termina();
}

BasesLiminar CalculaBasesLiminar(const EntradaBasesLiminar& e) {
  auto base = [&](int deduzIcms, int deduzFecp) {
    double b = e.baseIcms - (deduzIcms == 1 ? e.icmsDestacado : 0) - (deduzFecp == 1 ? e.valorPobreza : 0);
    return b < 0 ? 0 : b;
  };
  BasesLiminar r;
  r.basePis = base(e.deduzIcmsPis, e.deduzFecpPis);
  r.baseCofins = base(e.deduzIcmsCofins, e.deduzFecpCofins);
  r.valorPis = ValorPisCofins(r.basePis, e.aliquotaPis, true);
  r.valorCofins = ValorPisCofins(r.baseCofins, e.aliquotaCofins, true);
  return r;
}

}  // namespace nf::notas::calculo
