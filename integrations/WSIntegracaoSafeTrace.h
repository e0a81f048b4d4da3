// The data of a meat-traceability document (SafeTrace): a load list's
// orders, each with the carcass entries its boxes came from and the boxes
// themselves, and the service interface LeitorCarnesWS, registered at start
// and never called (the documents travel through the outside library).
//
// Every class lists its members once, in declaration order, which is the
// element order of the document (Membros). Ownership: a romaneio owns its
// orders and every loteDesossa object its boxes point at; an order owns its
// entries and boxes. A box does not own its loteDesossa: the romaneio that
// made it frees it, after the boxes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nf::integracoes::safetrace {

class loteDesossa {
public:
  std::string inter;

  template <class V>
  void Membros(V&& v) const {
    v("inter", inter);
  }
};

class entrada {
public:
  int codigoArquivo = 1;
  std::string numeroPedido, dataAbate, loteAbate, sequencialAbateLote, sexo, idBanda;
  int qtdeDentes = 0;
  std::string acabamento, pesoCarcacaQuente, dataDesossa, loteDesossa, nomeQuarto, sifFrigorifico,
      razaosocialFrigorifico;
  int64_t cnpjFrigorifico = 0;
  std::string ufFrigorifico, municipioFrigorifico, nomePropriedade, razaoSocialPropriedade;
  int64_t cnpjPropriedade = 0;
  std::string ufPropriedade, nirfPropriedade, municipioPropriedade, latitudePropriedade, longitudePropriedade, CAR,
      codPropriedade, nfPropriedade, GTA, sifDesossa;

  template <class V>
  void Membros(V&& v) const {
    v("codigoArquivo", codigoArquivo);
    v("numeroPedido", numeroPedido);
    v("dataAbate", dataAbate);
    v("loteAbate", loteAbate);
    v("sequencialAbateLote", sequencialAbateLote);
    v("sexo", sexo);
    v("idBanda", idBanda);
    v("qtdeDentes", qtdeDentes);
    v("acabamento", acabamento);
    v("pesoCarcacaQuente", pesoCarcacaQuente);
    v("dataDesossa", dataDesossa);
    v("loteDesossa", loteDesossa);
    v("nomeQuarto", nomeQuarto);
    v("sifFrigorifico", sifFrigorifico);
    v("razaosocialFrigorifico", razaosocialFrigorifico);
    v("cnpjFrigorifico", cnpjFrigorifico);
    v("ufFrigorifico", ufFrigorifico);
    v("municipioFrigorifico", municipioFrigorifico);
    v("nomePropriedade", nomePropriedade);
    v("razaoSocialPropriedade", razaoSocialPropriedade);
    v("cnpjPropriedade", cnpjPropriedade);
    v("ufPropriedade", ufPropriedade);
    v("nirfPropriedade", nirfPropriedade);
    v("municipioPropriedade", municipioPropriedade);
    v("latitudePropriedade", latitudePropriedade);
    v("longitudePropriedade", longitudePropriedade);
    v("CAR", CAR);
    v("codPropriedade", codPropriedade);
    v("nfPropriedade", nfPropriedade);
    v("GTA", GTA);
    v("sifDesossa", sifDesossa);
  }
};

class caixa {
public:
  int codigoArquivo = 2;
  std::string numeroPedido;
  int64_t codigoProduto = 0;
  std::string nomeProduto, pesoLiquidoProduto, idCaixa, dataDesossa;
  // Not owned: the romaneio that built the box keeps it.
  const class loteDesossa* loteDesossa = nullptr;
  std::string sifFrigorifico, numeroNota, palete;
  int64_t cnpjDestino = 0;

  template <class V>
  void Membros(V&& v) const {
    v("codigoArquivo", codigoArquivo);
    v("numeroPedido", numeroPedido);
    v("codigoProduto", codigoProduto);
    v("nomeProduto", nomeProduto);
    v("pesoLiquidoProduto", pesoLiquidoProduto);
    v("idCaixa", idCaixa);
    v("dataDesossa", dataDesossa);
    v("loteDesossa", loteDesossa);
    v("sifFrigorifico", sifFrigorifico);
    v("numeroNota", numeroNota);
    v("palete", palete);
    v("cnpjDestino", cnpjDestino);
  }
};

using ArrayOfEntrada = std::vector<std::unique_ptr<entrada>>;
using ArrayOfCaixa = std::vector<std::unique_ptr<caixa>>;

// An array member and whether it was set (an unset array is not written).
template <class A>
struct Lista {
  const A* itens = nullptr;
};

class pedido {
public:
  std::string tipoProteina, numeroPedido, emailRetorno, sifFrigorifico, siglaWebService;

  const ArrayOfEntrada& entradas() const { return entradas_; }
  const ArrayOfCaixa& caixas() const { return caixas_; }
  void setEntradas(ArrayOfEntrada v) {
    entradas_ = std::move(v);
    entradas_Specified = true;
  }
  void setCaixas(ArrayOfCaixa v) {
    caixas_ = std::move(v);
    caixas_Specified = true;
  }
  bool entradas_Specified = false, caixas_Specified = false;

  template <class V>
  void Membros(V&& v) const {
    v("tipoProteina", tipoProteina);
    v("numeroPedido", numeroPedido);
    v("emailRetorno", emailRetorno);
    v("sifFrigorifico", sifFrigorifico);
    v("siglaWebService", siglaWebService);
    v("entradas", Lista<ArrayOfEntrada>{entradas_Specified ? &entradas_ : nullptr});
    v("caixas", Lista<ArrayOfCaixa>{caixas_Specified ? &caixas_ : nullptr});
  }

private:
  ArrayOfEntrada entradas_;
  ArrayOfCaixa caixas_;
};

using ArrayOfPedido = std::vector<std::unique_ptr<pedido>>;

class romaneio {
public:
  romaneio() = default;
  romaneio(const romaneio&) = delete;
  romaneio& operator=(const romaneio&) = delete;
  // The orders go first: their boxes point at the lots below.
  ~romaneio() { pedidos_.clear(); }

  const ArrayOfPedido& pedidos() const { return pedidos_; }
  void setPedidos(ArrayOfPedido v) {
    pedidos_ = std::move(v);
    pedidos_Specified = true;
  }
  bool pedidos_Specified = false;

  // A new loteDesossa for a box of this romaneio, which keeps it.
  loteDesossa& NovoLoteDesossa() { return *lotes_.emplace_back(std::make_unique<loteDesossa>()); }

  template <class V>
  void Membros(V&& v) const {
    v("pedidos", Lista<ArrayOfPedido>{pedidos_Specified ? &pedidos_ : nullptr});
  }

private:
  ArrayOfPedido pedidos_;
  std::vector<std::unique_ptr<loteDesossa>> lotes_;
};

// The service's namespace URI: a setting (NF_SAFETRACE_NAMESPACE, file key
// safetrace_namespace), with the service's published one as default.
std::string NamespaceLeitorCarnesWS();

// Registers LeitorCarnesWS (one operation, xml(xml, codigoEmpresa, senha)
// returning text; "UTF-8"; document style). Idempotent.
void RegistraLeitorCarnesWS();

}  // namespace nf::integracoes::safetrace
