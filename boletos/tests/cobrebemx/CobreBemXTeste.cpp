// A stand-in for the outside boleto engine, built by the tests as the
// installation's libcobrebemx.so: it answers every call of the engine's
// table and records each one, in order, as one line of text, which the
// tests read through CobreBemXTeste_Chamadas. Lines:
//   Criar CobreBemX.ContaCorrente
//   [<objeto>.]<propriedade> = <valor>        of the account (or its object)
//   Documento[n].[<objeto>.]<propriedade> = <valor>
//   DocumentosCobranca.Clear / DocumentosCobranca.Add -> n
//   Documento[n].EnderecosEmailSacado.Add(<nome>, <endereco>)
//   MascaraNossoNumero / Documento[n].NossoNumero? / ImprimeBoletosSemPreview / Liberar
// Values: "text", i:<integer>, r:<real>, b:<0|1>, vazio.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "boletos/CobreBemXApi.h"

namespace {

std::vector<std::string> chamadas;
std::string todas, mascara = "99999999999", falhaEm, nossoNumeroLido, erro, texto;
bool temNossoNumeroLido = false;
std::map<int, std::string> nossoNumero;
int documentos = 0;
int conta = 0;  // the one account object's address

void Registra(const std::string& s) { chamadas.push_back(s); }

std::string Valor(const TCobreBemXValor* v) {
  char buf[64];
  switch (v->tipo) {
    case 1: return std::string("\"") + (v->texto ? v->texto : "") + "\"";
    case 2: std::snprintf(buf, sizeof buf, "i:%lld", v->inteiro); return buf;
    case 3: std::snprintf(buf, sizeof buf, "r:%.15g", v->real); return buf;
    case 4: std::snprintf(buf, sizeof buf, "b:%lld", v->inteiro); return buf;
    default: return "vazio";
  }
}

void* Criar(const char* programa) {
  Registra(std::string("Criar ") + programa);
  if (std::string(programa) != "CobreBemX.ContaCorrente") return nullptr;
  documentos = 0;
  nossoNumero.clear();
  return &conta;
}
void Liberar(void*) { Registra("Liberar"); }
const char* UltimoErro(void*) { return erro.c_str(); }

int EscreverPropriedade(void*, int documento, const char* objeto, const char* propriedade,
                        const TCobreBemXValor* valor) {
  std::string nome = *objeto ? std::string(objeto) + "." + propriedade : std::string(propriedade);
  if (documento >= 0) nome = "Documento[" + std::to_string(documento) + "]." + nome;
  Registra(nome + " = " + Valor(valor));
  if (!falhaEm.empty() && falhaEm == propriedade) {
    erro = std::string("Nome desconhecido: ") + propriedade;
    return 1;
  }
  if (documento >= 0 && std::string(objeto).empty() && std::string(propriedade) == "NossoNumero")
    nossoNumero[documento] = valor->tipo == 1 && valor->texto ? valor->texto : "";
  return 0;
}
const char* MascaraNossoNumero(void*) {
  Registra("MascaraNossoNumero");
  return mascara.c_str();
}
int DocumentosCobrancaClear(void*) {
  Registra("DocumentosCobranca.Clear");
  documentos = 0;
  return 0;
}
int DocumentosCobrancaAdd(void*, int* documento) {
  *documento = documentos++;
  Registra("DocumentosCobranca.Add -> " + std::to_string(*documento));
  return 0;
}
int EnderecosEmailSacadoAdd(void*, int documento, const char* nome, const char* endereco) {
  Registra("Documento[" + std::to_string(documento) + "].EnderecosEmailSacado.Add(" + nome + ", " + endereco + ")");
  return 0;
}
const char* NossoNumeroDocumento(void*, int documento) {
  Registra("Documento[" + std::to_string(documento) + "].NossoNumero?");
  texto = temNossoNumeroLido ? nossoNumeroLido : nossoNumero[documento];
  return texto.c_str();
}
int ImprimeBoletosSemPreview(void*) {
  Registra("ImprimeBoletosSemPreview");
  return 0;
}

const TCobreBemXApi kApi = {COBREBEMX_VERSAO_API, Criar,
                            Liberar,              UltimoErro,
                            EscreverPropriedade,  MascaraNossoNumero,
                            DocumentosCobrancaClear, DocumentosCobrancaAdd,
                            EnderecosEmailSacadoAdd, NossoNumeroDocumento,
                            ImprimeBoletosSemPreview};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) const TCobreBemXApi* CobreBemX_Api(void) { return &kApi; }

// The tests' side.
__attribute__((visibility("default"))) const char* CobreBemXTeste_Chamadas(void) {
  todas.clear();
  for (const std::string& c : chamadas) todas += c + "\n";
  return todas.c_str();
}
__attribute__((visibility("default"))) void CobreBemXTeste_Limpar(void) {
  chamadas.clear();
  mascara = "99999999999";
  falhaEm.clear();
  temNossoNumeroLido = false;
}
__attribute__((visibility("default"))) void CobreBemXTeste_Mascara(const char* m) { mascara = m; }
// The property whose write fails with the engine's error.
__attribute__((visibility("default"))) void CobreBemXTeste_FalhaEm(const char* propriedade) { falhaEm = propriedade; }
// What the document's own number reads back as, whatever was written.
__attribute__((visibility("default"))) void CobreBemXTeste_NossoNumeroLido(const char* n) {
  nossoNumeroLido = n;
  temNossoNumeroLido = true;
}
}
