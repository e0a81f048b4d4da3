// CT-e documents for the CT-e road's tests: the carrier that issues them
// (the company itself), the parties, a CT-e row with the issue view's row
// and a vehicle, and the manager opened on the CT-e page for the CT-es of
// key list 15.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "edoc/tests/GerenciadorFixture.h"
#include "host/EmulationCTe.h"
#include "host/SchemaLoader.h"
#include "runtime/Library.h"

namespace edoctest {

// A 44-digit CT-e key (model 57) of company 12345678000199 with its check
// digit.
inline std::string ChaveCTe(int numero) {
  // The layout gives 43 digits: 6 fixed, 14 of the company, 5 fixed, 9 of the number, 1, and 8 of
  // the number again. `numero` must be from 0 to 99999999; a longer one widens the last field and
  // the loop below, which starts at index 42, would miss its end.
  char base[64];
  std::snprintf(base, sizeof base, "352603%s57001%09d1%08d", kCnpjEmpresa, numero, numero);
  std::string chave = base;
  // Modulo 11: weights 2 to 9 run from the last digit to the left and start again at 2. For number
  // 2001 the sum is 546, the remainder 7 and the check digit 11 - 7 = 4.
  int soma = 0, peso = 2;
  for (int i = 42; i >= 0; --i) {
    soma += (chave[i] - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  int dv = 11 - soma % 11;
  // Remainders 0 and 1 give 11 and 10, which do not fit in one digit and become 0.
  return chave + static_cast<char>('0' + (dv >= 10 ? 0 : dv));
}

// Lays `extra` over a copy of `row`: a column with the same name gets the new value in its place,
// any other is appended. This keeps a column from appearing twice in the seeded row. Names are
// compared exactly, so case matters.
inline testkit::Row Com(testkit::Row row, const testkit::Row& extra) {
  for (const auto& [nome, valor] : extra) {
    bool achou = false;
    for (auto& col : row)
      if (col.first == nome) {
        col.second = valor;
        achou = true;
      }
    if (!achou) row.emplace_back(nome, valor);
  }
  return row;
}

class CTeTest : public GerenciadorTest {
protected:
  // The base fixture creates the session, and the schemas must be loaded before the rows below can
  // be seeded into their tables.
  void SetUp() override {
    GerenciadorTest::SetUp();
    host::LoadSchemas(fx->Session(), {"KORVA_FIS_CTE", "KORVA_FIS_CTE_SEGURO", "KORVA_FIS_CTE_VISOES"});
    host::emulation::RegisterCTeObjects();
    // Matches the VERSAO_MODAL that SeedCTe gives its CT-es.
    fx->Exec("UPDATE KORVA_NFE.PARAMETROS SET VERSAO_CTE_MODAL = '3.00'");
    // Entity 500 is the company itself and acts as issuer and sender; 300 is the recipient and
    // lies in the same state, 310 is in another.
    fx->Seed("KORVA_VEN.ENTIDADE",
             {{{"ID_ENTIDADE", 500}, {"CODIGO_ENTIDADE", 5001}, {"NOME", "Frigorífico Modelo Transportes"},
               {"CPF_CNPJ", kCnpjEmpresa}, {"MUNICIPIO", "Campinas"}, {"UF", "SP"}},
              {{"ID_ENTIDADE", 300}, {"CODIGO_ENTIDADE", 3001}, {"NOME", "Supermercado Bom Preço Ltda"},
               {"CPF_CNPJ", "11.222.333/0001-44"}, {"UF", "SP"}},
              {{"ID_ENTIDADE", 310}, {"CODIGO_ENTIDADE", 3101}, {"NOME", "Atacado Central SA"},
               {"CPF_CNPJ", "22.333.444/0001-55"}, {"UF", "MG"}}});
    // Entity 300 has two addresses of one type and 310 has one of another type, so tests can tell
    // a choice by type from a choice by party.
    fx->Seed("KORVA_VEN.ENTIDADE_EMAIL", {{{"ID_ENTIDADE_EMAIL", 1}, {"ID_ENTIDADE", 300}, {"TIPO_MAIL", "FA"},
                                           {"EMAIL", "fiscal@bompreco.com.br"}},
                                          {{"ID_ENTIDADE_EMAIL", 2}, {"ID_ENTIDADE", 300}, {"TIPO_MAIL", "FA"},
                                           {"EMAIL", "frete@bompreco.com.br"}},
                                          {{"ID_ENTIDADE_EMAIL", 3}, {"ID_ENTIDADE", 310}, {"TIPO_MAIL", "CO"},
                                           {"EMAIL", "compras@central.com.br"}}});
    fx->Seed("KORVA_VEN.TRANSPORTADORA", {{{"ID_TRANSPORTADORA", 50}, {"ID_ENTIDADE", 500},
                                           {"GERAR_CONHECIMENTO_TRANSPORTE", 1}}});
    // SeedCTe uses category 1. Category 2, for documents issued outside the system, is chosen by
    // passing ID_CATEGORIA_CTE in `extra`.
    fx->Seed("KORVA_FIS.CATEGORIA_CTE", {{{"ID_CATEGORIA_CTE", 1}, {"DESCRICAO", "Frete"}},
                                         {{"ID_CATEGORIA_CTE", 2}, {"DESCRICAO", "Emitido fora"},
                                          {"DOCUMENTO_EMITIDO_FORA_SISTEMA", 1}}});
  }

  // CT-e `id` (number 2000 + id) of company 1 in `situacao`, recipient 300
  // as taker, with its view row (ICMS 00) and one vehicle; `extra` and
  // `view` replace or add columns of the CT-e row and the view row.
  void SeedCTe(int id, const std::string& situacao, const testkit::Row& extra = {}, const testkit::Row& view = {}) {
    // The table row and the view row are seeded separately and nothing keeps them in step: a
    // column present in both, such as TIPO_CTE, must be passed in both `extra` and `view` to
    // agree.
    fx->Seed("KORVA_FIS.CTE",
             {Com({{"ID_CTE", id},
                   {"CODIGO_EMPRESA", 1},
                   {"NUMERO_DOCUMENTO", 2000 + id},
                   {"SERIE", "1"},
                   {"ESPECIE", "CTe"},
                   {"SITUACAO", situacao},
                   {"FORMA_EMISSAO", 1},
                   {"FECHADO", 1},
                   {"CNPJ_EMITENTE", kCnpjEmpresa},
                   {"CHAVE_ACESSO", ChaveCTe(2000 + id)},
                   {"ID_CATEGORIA_CTE", 1},
                   {"EMITENTE_ID_ENTIDADE", 500},
                   {"REMETENTE_ID_ENTIDADE", 500},
                   {"DESTINATARIO_ID_ENTIDADE", 300},
                   {"TOMADOR_PAPEL", 3},
                   {"TIPO_CTE", 0},
                   {"TIPO_SERVICO", 0},
                   {"VERSAO_MODAL", "3.00"}},
                  extra)});
    // The view's issue date is 02/03/2026 09:30, independent of any DATA_EMISSAO given to the
    // table row.
    fx->Seed("KORVA_FIS.V_CTE", {Com({{"ID_CTE", id},
                                      {"CODIGO_EMPRESA", 1},
                                      {"TIPO_CTE", 0},
                                      {"TIPO_SERVICO", 0},
                                      {"TOMADOR_PAPEL", 3},
                                      {"TIPO_AMBIENTE", 2},
                                      {"DATA_EMISSAO", core::Variant::FromDate(core::EncodeDate(2026, 3, 2) +
                                                                               core::EncodeTime(9, 30, 0, 0))},
                                      {"REMETENTE_RAZAO_SOCIAL", "Frigorífico Modelo"},
                                      {"ICMS_CST", "00"},
                                      {"ICMS_BASE_CALCULO", 1000},
                                      {"ICMS_ALIQUOTA", 12},
                                      {"ICMS_VALOR", 120},
                                      {"UF_INICIO", "SP"},
                                      {"UF_EMITENTE", "SP"},
                                      {"CUF_5", "35"},
                                      {"NCT_12", std::to_string(2000 + id)},
                                      {"SERIE_11", "1"},
                                      {"MOD_10", "57"},
                                      {"XNOME_97", "Frigorífico Modelo"},
                                      {"XNOME_202", "Supermercado Bom Preço Ltda"},
                                      {"VCARGA_671", "1500.00"},
                                      {"PROPRED_271", "CARNE BOVINA"}},
                                     view)});
    fx->Seed("KORVA_FIS.CTE_VEICULO", {{{"ID_CTE_VEICULO", id * 10}, {"ID_CTE", id}, {"TRACAO", 1},
                                        {"PLACA", "ABC-1D23"}, {"CAPACIDADE_KG", 27000}, {"UF", "SP"},
                                        {"PROPRIETARIO_UF", "SP"}}});
    // Adds the CT-e to the list the manager opens with. Seeding several CT-es in one test
    // therefore puts all of them on the page.
    nf::InsereClausulaIn(15, core::Variant(id));
  }

  // Opens the manager on the CT-e page, ticks every row and runs `acao` on it.
  void AbreCTe(std::function<void(nf::edoc::TF_eDoc&)> acao) {
    // The form must be announced before the manager opens it, because gerenciarCTe shows it and
    // runs the action. The reference given to `acao` should not be kept: the form is closed when
    // the action returns, so results have to be copied out.
    host->Expect("F_eDoc", [acao](ui::TForm& f) {
      auto& e = static_cast<nf::edoc::TF_eDoc&>(f);
      testkit::UiDriver::Click(*e.b_SelecionarTodos);
      acao(e);
      return ui::mrCancel;
    });
    CriaGerenciador().gerenciarCTe();
    Libera();
  }

  // `colunas` is any single SQL expression over the CT-e row; NULL comes back as "<null>".
  std::string CTe(int id, const std::string& colunas) {
    core::Variant v =
        fx->Scalar("SELECT " + colunas + " FROM KORVA_FIS.CTE WHERE ID_CTE = " + std::to_string(id));
    return v.IsNull() ? "<null>" : v.AsString();
  }

  // The lines of the n-th text posted to the manager's CT-e envia.
  std::vector<std::string> LinhasEnviadas(size_t envio = 0) {
    auto envios = manager->Requests("cte/envia");
    // An `envio` beyond the posts received gives an empty list, so a missing post shows as a
    // failed comparison and not as an access out of range.
    if (envio >= envios.size()) return {};
    std::vector<std::string> linhas;
    std::string texto = envios[envio].Field("arquivo"), atual;
    // A line is recorded only when its CR LF pair is met: "a\r\nb\r\nc" gives "a" and "b", and the
    // unterminated "c" is dropped. A lone CR or LF stays inside its line.
    for (size_t i = 0; i < texto.size(); ++i) {
      if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') {
        linhas.push_back(atual);
        atual.clear();
        // Skips the LF of the pair, which would otherwise begin the next line.
        ++i;
      } else {
        atual += texto[i];
      }
    }
    return linhas;
  }
};

}  // namespace edoctest
