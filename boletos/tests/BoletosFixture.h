// Shared by the bank-slip tests: a dataset held in memory with typed columns
// (the caller's queries, as the routines receive them), an environment
// variable set for one test, and the module fixture with the bank, account
// and receivable rows the checks read.
#pragma once
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/DataSet.h"
#include "runtime/tests/ModuleFixture.h"

namespace boletostest {

struct Coluna {
  std::string nome;
  db::TFieldType tipo = db::TFieldType::ftString;
};

// Fixed columns and rows; opened by its constructor, on its first row.
class TabelaTeste : public db::TDataSet {
public:
  TabelaTeste(std::vector<Coluna> colunas, std::vector<std::vector<core::Variant>> linhas)
      : colunas_(std::move(colunas)), linhas_(std::move(linhas)) {
    Name = "Q_Teste";
    Open();
  }
  // One row of name/type/value triples.
  static std::vector<Coluna> Colunas(const std::vector<std::pair<Coluna, core::Variant>>& linha) {
    std::vector<Coluna> c;
    for (const auto& [coluna, valor] : linha) c.push_back(coluna);
    return c;
  }

protected:
  db::StatementResult InternalOpen() override {
    db::StatementResult r;
    for (const Coluna& c : colunas_) r.columns.push_back(db::ColumnInfo{.name = c.nome, .type = c.tipo, .size = 200});
    r.rows = linhas_;
    return r;
  }

private:
  std::vector<Coluna> colunas_;
  std::vector<std::vector<core::Variant>> linhas_;
};

// One row built from (column, value) pairs.
inline TabelaTeste* NovaLinha(const std::vector<std::pair<Coluna, core::Variant>>& campos) {
  std::vector<core::Variant> valores;
  for (const auto& [coluna, valor] : campos) valores.push_back(valor);
  return new TabelaTeste(TabelaTeste::Colunas(campos), {valores});
}

class Ambiente {
public:
  Ambiente(const char* nome, const std::string& valor) : nome_(nome) {
    if (const char* v = std::getenv(nome)) antigo_ = v, tinha_ = true;
    setenv(nome, valor.c_str(), 1);
  }
  ~Ambiente() {
    if (tinha_)
      setenv(nome_, antigo_.c_str(), 1);
    else
      unsetenv(nome_);
  }
  Ambiente(const Ambiente&) = delete;
  Ambiente& operator=(const Ambiente&) = delete;

private:
  const char* nome_;
  std::string antigo_;
  bool tinha_ = false;
};

// The module loaded and synchronised, with bank 1 ("Banco do Brasil"), its
// agency 10 and account 12 ("12345-6", "Conta Movimento"), charge species 7
// and receivable 501 of company 1.
class BoletosTest : public nftest::ModuleTest {
protected:
  void SetUp() override {
    nftest::ModuleTest::SetUp();
    using testkit::Row;
    fx->Seed("KORVA_FIS.EMPRESA", {Row{{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "Frigorífico Um"}}});
    fx->Seed("KORVA_FIN.BANCO", {Row{{"CODIGO_BANCO", 1}, {"NOME", "Banco do Brasil"}}});
    fx->Seed("KORVA_FIN.AGENCIA", {Row{{"SEQUENCIAL_AGENCIA", 10}, {"CODIGO_BANCO", 1}, {"CODIGO_AGENCIA", "1234"},
                                       {"DIGITO_AGENCIA", "5"}, {"NOME", "Centro"}}});
    fx->Seed("KORVA_FIN.CONTA_CORRENTE",
             {Row{{"SEQUENCIAL_CONTA_CORRENTE", 12}, {"SEQUENCIAL_AGENCIA", 10}, {"NUMERO_CONTA", "12345"},
                  {"DIGITO_CONTA", "6"}, {"NOME", "Conta Movimento"}}});
    fx->Seed("KORVA_FIN.ESPECIE_COBRANCA", {Row{{"ID_ESPECIE_COBRANCA", 7}, {"DESCRICAO", "Boleto Bancário"}}});
    fx->Seed("KORVA_FIN.TITULO_RECEBER", {Row{{"SEQUENCIAL_TITULO_RECEBER", 501}, {"CODIGO_EMPRESA", 1}}});
    fx->ClearLog();
  }

  // The key cipher's installation part.
  Ambiente chave_{"NF_CHAVE_CODIFICACAO", "chave-de-teste"};
};

}  // namespace boletostest
