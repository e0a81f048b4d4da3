// The invoice browser's tests: scripted dialogs and modal runs on a fixed
// clock (2026-03-02 10:00), the embedded database with the schemas it reads, two
// companies the user may work for (the session's is 1), a customer, a
// supplier and a financial index, and helpers that seed invoices and open
// the browser as Ex_F_NotasFiscais does.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/Emulation.h"
#include "invoices/NotasFiscais.h"
#include "platform/db/HostObjects.h"
#include "platform/ui/Application.h"
#include "testkit/DbFixture.h"
#include "testkit/GridReader.h"
#include "testkit/ScriptedUi.h"
#include "testkit/UiDriver.h"

namespace notastest {

inline core::Variant Dia(int dia, double hora = 0) { return core::Variant::FromDate(core::EncodeDate(2026, 3, dia) + hora); }

// `base` with the columns of `extra` replaced or added.
inline testkit::Row Com(testkit::Row base, const testkit::Row& extra) {
  for (const auto& [nome, valor] : extra) {
    bool achou = false;
    for (auto& col : base)
      if (col.first == nome) {
        col.second = valor;
        achou = true;
      }
    if (!achou) base.emplace_back(nome, valor);
  }
  return base;
}

// The schemas the browser reads, views last.
inline std::vector<std::string> SchemasNotas() {
  return {"KORVA",     "KORVA_FIN",          "KORVA_FIS",         "KORVA_MAT",          "KORVA_NFE",
          "KORVA_NFE_EVENTOS", "KORVA_NFE_SITUACAO", "KORVA_RH",   "KORVA_VEN",          "KORVA_VEN_ENTIDADE",
          "KORVA_VEN_PEDIDOS", "KORVA_VEN_ROMANEIO", "KORVA_VEN_SAIDAS", "KORVA_VEN_TRANSFERENCIA",
          "KORVA_NFE_VISOES"};
}

class NotasTest : public testkit::UiTest {
protected:
  virtual std::vector<std::string> Schemas() const { return SchemasNotas(); }

  void SetUp() override {
    testkit::UiTest::SetUp();
    testkit::DbFixtureOptions o;
    o.schemas = Schemas();
    fx = std::make_unique<testkit::DbFixture>(o);
    fx->Exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
    fx->Seed("KORVA_FIS.EMPRESA", {{{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "Frigorífico Modelo"}, {"UF", "SP"},
                                    {"CIDADE", "Campinas"}, {"CGC", "12.345.678/0001-99"}},
                                   {{"CODIGO_EMPRESA", 2}, {"RAZAO_SOCIAL", "Abatedouro Norte"}, {"UF", "PA"},
                                    {"CIDADE", "Belém"}},
                                   {{"CODIGO_EMPRESA", 3}, {"RAZAO_SOCIAL", "Outra Empresa"}, {"UF", "SP"}}});
    fx->Seed("KORVA.EMPRESAS_PERMITIDAS", {{{"CODIGO_EMPRESA", 1}}, {{"CODIGO_EMPRESA", 2}}});
    fx->Seed("KORVA_FIN.INDICE", {{{"CODIGO_INDICE", 1}, {"DESCRICAO", "Real"}}});
    fx->Seed("KORVA_FIN.CLIENTE", {{{"CODIGO_CLIENTE", 3001}, {"NOME", "Supermercado Bom Preço Ltda"}, {"UF", "SP"},
                                    {"CIDADE", "São Paulo"}, {"ENDERECO", "Av. Paulista"}, {"NUMERO", "1000"}}});
    fx->Seed("KORVA_MAT.FORNECEDOR", {{{"CODIGO_FORNECEDOR", 7001}, {"NOME", "Pecuária Boa Vista"},
                                       {"CGC", "98.765.432/0001-10"}, {"UF", "MT"}}});
    fx->ClearLog();
  }

  void TearDown() override {
    testkit::UiTest::TearDown();
    fx.reset();
  }

  // An outgoing invoice of company 1 issued on 2026-03-02, in issue (G),
  // of customer 3001; `extra` replaces or adds columns.
  void SeedNota(int sequencial, const testkit::Row& extra = {}) {
    fx->Seed("KORVA_MAT.NOTA_SAIDA",
             {Com({{"SEQUENCIAL_NOTA_SAIDA", sequencial},
                   {"CODIGO_EMPRESA", 1},
                   {"NOTA_SAIDA", sequencial},
                   {"SERIE", "1"},
                   {"ESPECIE", "NFE"},
                   {"DATA_EMISSAO", Dia(2)},
                   {"DATA_SAIDA", Dia(2)},
                   {"SITUACAO", "G"},
                   {"CODIGO_CLIENTE", 3001},
                   {"CODIGO_INDICE", 1},
                   {"VALOR_TOTAL", 1500.5}},
                  extra)});
  }

  // A return of invoice `sequencial` to supplier 7001 with `entradas`
  // entry records (entry invoices 900 + i).
  void SeedDevolucao(int idDevolucao, int sequencial, int entradas) {
    fx->Seed("KORVA_MAT.NOTA_DEVOLUCAO", {{{"ID_NOTA_DEVOLUCAO", idDevolucao},
                                           {"SEQUENCIAL_NOTA_SAIDA", sequencial},
                                           {"CODIGO_FORNECEDOR", 7001}}});
    for (int i = 0; i < entradas; ++i) {
      int entrada = idDevolucao * 10 + i;
      fx->Seed("KORVA_MAT.NOTA_ENTRADA", {{{"SEQUENCIAL_NOTA_ENTRADA", entrada}, {"CODIGO_EMPRESA", 1},
                                           {"DATA_ENTRADA", Dia(1 + i)}}});
      fx->Seed("KORVA_MAT.ENTRADA_NOTA_DEVOLUCAO", {{{"ID_ENTRADA_NOTA_DEVOLUCAO", entrada},
                                                     {"ID_NOTA_DEVOLUCAO", idDevolucao},
                                                     {"SEQUENCIAL_NOTA_ENTRADA", entrada}}});
    }
  }

  // The browser shown (modeless), as Ex_F_NotasFiscais creates it.
  nf::notas::TF_NotasFiscais& Abre() {
    nf::notas::TF_NotasFiscais* f = nullptr;
    ui::Application()->CreateForm(f);
    browser = f;
    f->Show();
    return *f;
  }

  // Ticks the boxes of the letters given ("GICR" order irrelevant) and
  // runs the list as the user does.
  void Lista(nf::notas::TF_NotasFiscais& f, const std::string& letras) {
    const std::pair<char, ui::TCheckBox*> caixas[] = {
        {'G', f.CkbEmEmissao}, {'I', f.CkbEmitidas}, {'C', f.CkbCanceladas}, {'R', f.CkbDenegadas}};
    for (const auto& [letra, caixa] : caixas) {
      bool marcar = letras.find(letra) != std::string::npos;
      if (caixa->Checked() != marcar) testkit::UiDriver::Click(*caixa);
    }
    ASSERT_TRUE(testkit::UiDriver::Click(*f.B_Localiza));
  }

  // One column of the grid as it shows it.
  std::vector<std::string> Coluna(nf::notas::TF_NotasFiscais& f, const std::string& titulo) {
    return testkit::GridReader(*f.DBGrid1).Column(titulo);
  }

  std::unique_ptr<testkit::DbFixture> fx;
  nf::notas::TF_NotasFiscais* browser = nullptr;
};

}  // namespace notastest
