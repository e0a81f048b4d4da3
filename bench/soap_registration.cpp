// The start-up registration of every SOAP client (RegisterSoapClients) into
// fresh registries, against a plain pair doing the same work by hand: the
// same records, copied from a registration made once, pushed into a
// std::vector and indexed in a std::unordered_multimap by namespace and
// name. And the module's load time: the library loaded as the host loads it
// (dlopen, RTLD_NOW | RTLD_LOCAL), each time in a new process
// (bench_load_module), so that every load is a first one.
//
// Counters (ratios, not absolute goals):
//   ms_registro  milliseconds of one whole registration into fresh registries
//   ms_par       milliseconds of the plain pair
//   razao        ms_registro / ms_par, both measured in the same run
//   registros    records of one registration (types, item names, interface calls)
//   ms_carga     median milliseconds of loading the module (min: ms_carga_min)
//
// NF_BENCH_MODULES, a list of library paths split by ':', names the modules
// whose load is measured (default: this tree's); a module of another tree,
// built there, loads that tree's platform library beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "tms/Registrations.h"

namespace {

using Relogio = std::chrono::steady_clock;
using namespace nf;

// One record as the plain pair keeps it: what a registry keeps of a type,
// an item name or an interface call, under its namespace and name.
struct Registro {
  const void* alvo = nullptr;  // the class, type or interface declaration
  std::string ns;
  std::string nome;
  std::string info;
  uint64_t seq = 0;
};

// The records of one registration, made once and copied by the plain pair.
const std::vector<Registro>& Registros() {
  static const std::vector<Registro> registros = [] {
    soap::TInvokableClassRegistry inv;
    soap::TRemotableTypeRegistry types;
    std::ostringstream erros;
    tms::RegisterSoapClients(inv, types, erros);
    std::vector<Registro> r;
    for (const auto& e : types.Entries())
      r.push_back({e.cls ? static_cast<const void*>(e.cls) : e.type, e.ns, e.XmlName(), e.externalName, e.seq});
    for (const auto& e : types.ExternalPropNames()) r.push_back({e.cls, "", e.prop, e.info, e.seq});
    for (const auto& e : inv.Log())
      r.push_back({inv.Find(e.intf), inv.Get(e.intf).ns, e.intf + "." + e.method + "." + e.param, e.call, e.seq});
    return r;
  }();
  return registros;
}

size_t ParSimples() {
  std::vector<Registro> registros;
  std::unordered_multimap<std::string, size_t> porNome;
  for (const Registro& r : Registros()) {
    porNome.emplace(r.ns + '\n' + r.nome, registros.size());
    registros.push_back(r);
  }
  benchmark::DoNotOptimize(porNome);
  return registros.size();
}

size_t RegistroCompleto() {
  soap::TInvokableClassRegistry inv;
  soap::TRemotableTypeRegistry types;
  std::ostringstream erros;
  tms::RegisterSoapClients(inv, types, erros);
  if (!erros.str().empty()) std::fprintf(stderr, "%s", erros.str().c_str());
  return types.Entries().size() + types.ExternalPropNames().size() + inv.Log().size();
}

void BM_SoapRegistration(benchmark::State& state) {
  Registros();
  double registro = 0, par = 0;
  size_t registros = 0, copiados = 0;
  for (auto _ : state) {
    auto t0 = Relogio::now();
    registros = RegistroCompleto();
    auto t1 = Relogio::now();
    copiados = ParSimples();
    auto t2 = Relogio::now();
    registro += std::chrono::duration<double>(t1 - t0).count();
    par += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms_registro"] = benchmark::Counter(registro * 1000 / n);
  state.counters["ms_par"] = benchmark::Counter(par * 1000 / n);
  state.counters["razao"] = benchmark::Counter(par > 0 ? registro / par : 0);
  state.counters["registros"] = benchmark::Counter(static_cast<double>(registros));
  if (registros != copiados) state.SkipWithError("the plain pair copied another number of records");
}
BENCHMARK(BM_SoapRegistration)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Milliseconds of one load of `modulo` in a new process; < 0 when it failed.
double Carga(const std::string& modulo) {
  const std::string comando = std::string("'") + NF_LOAD_MODULE + "' '" + modulo + "'";
  FILE* p = ::popen(comando.c_str(), "r");
  if (!p) return -1;
  long long micros = -1;
  if (std::fscanf(p, "%lld", &micros) != 1) micros = -1;
  return ::pclose(p) == 0 && micros >= 0 ? micros / 1000.0 : -1;
}

void BM_ModuleLoad(benchmark::State& state, const std::string& modulo) {
  std::vector<double> vezes;
  for (auto _ : state) {
    const double ms = Carga(modulo);
    if (ms < 0) {
      state.SkipWithError(("could not load " + modulo).c_str());
      return;
    }
    vezes.push_back(ms);
  }
  std::sort(vezes.begin(), vezes.end());
  state.counters["ms_carga"] = benchmark::Counter(vezes[vezes.size() / 2]);
  state.counters["ms_carga_min"] = benchmark::Counter(vezes.front());
  state.SetLabel(modulo);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> modulos;
  const char* lista = std::getenv("NF_BENCH_MODULES");
  std::string resto = lista && *lista ? lista : NF_MODULE_PATH;
  for (size_t at = 0, end; at <= resto.size(); at = end + 1) {
    end = std::min(resto.find(':', at), resto.size());
    if (end > at) modulos.push_back(resto.substr(at, end - at));
  }
  for (size_t i = 0; i < modulos.size(); ++i)
    benchmark::RegisterBenchmark(("BM_ModuleLoad/" + std::to_string(i)).c_str(), BM_ModuleLoad, modulos[i])
        ->Iterations(15)
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
