// Manifests (MDF-e) for the manifest tab's tests: the issue view's row and
// the manifest row of company 1 (the carrier itself), two unloading towns,
// and the manager opened on the MDF-e tab for the manifests of key list 16.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "edoc/tests/CTeFixture.h"
#include "host/EmulationMDFe.h"

namespace edoctest {

// A 44-digit MDF-e key (model 58) of company 12345678000199 with its check digit.
inline std::string ChaveMDFe(int numero) {
  char base[64];
  // Gives the first 43 digits: 6 + 14 for the company + 5 + 9 + 1 + 8. The number fills two
  // zero-padded fields, so it must have at most eight digits, or the key grows and the check digit
  // is taken over the wrong positions.
  std::snprintf(base, sizeof base, "352603%s58001%09d1%08d", kCnpjEmpresa, numero, numero);
  std::string chave = base;
  int soma = 0, peso = 2;
  // Modulo 11 from right to left, with weights 2 to 9 and then 2 again.
  for (int i = 42; i >= 0; --i) {
    soma += (chave[i] - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0. For
  // number 3001 the sum is 564, the remainder 3 and the digit 8.
  int dv = 11 - soma % 11;
  return chave + static_cast<char>('0' + (dv >= 10 ? 0 : dv));
}

// Gives manifest tests their data and their way into the page. A test first calls SeedMDFe, which
// writes the rows and registers the id, then AbreMDFe, which opens the page on the registered ids,
// and finally reads the outcome with MDFe, Auditado or LinhasEnviadasMDFe.
class MDFeTest : public CTeTest {
protected:
  void SetUp() override {
    // Must run first, since fx and manager, used below, come from the base fixture.
    CTeTest::SetUp();
    host::LoadSchemas(fx->Session(), {"KORVA_VEN_VALORES_NOTA"});
    host::emulation::RegisterMDFeObjects();
    manager->SetMode("mdfe", "NORMAL");
    // Town codes 1 and 2 are what the unloading documents refer to in
    // MUNICIPIO_DESCARREGAMENTO_ID.
    fx->Seed("KORVA_FIN.CIDADE", {{{"CODIGO_CIDADE", 1}, {"NOME", "Campinas"}, {"UF", "SP"},
                                   {"CODIGO_MUNICIPIO_IBGE", "3509502"}, {"DESCRICAO", "CAMPINAS"}},
                                  {{"CODIGO_CIDADE", 2}, {"NOME", "Belo Horizonte"}, {"UF", "MG"},
                                   {"CODIGO_MUNICIPIO_IBGE", "3106200"}, {"DESCRICAO", "BELO HORIZONTE"}}});
  }

  // Manifest `id` (number 3000 + id) in `situacao`, closed for issue, in key
  // list 16; `extra` and `view` replace or add columns of the manifest row
  // and of the issue view's row.
  void SeedMDFe(int id, const std::string& situacao, const testkit::Row& extra = {}, const testkit::Row& view = {}) {
    const int numero = 3000 + id;
    const std::string chave = ChaveMDFe(numero);
    // This row and the view's row below are seeded separately. A value changed through one
    // argument does not show in the other, so a test that needs it on both sides has to pass it
    // twice.
    fx->Seed("KORVA_FIS.MDFE", {Com({{"ID_MDFE", id},
                                     {"CODIGO_EMPRESA", 1},
                                     {"NUMERO_MDFE", numero},
                                     {"SERIE", "1"},
                                     {"SITUACAO_MDFE", situacao},
                                     {"SITUACAO_FECHAMENTO", "F"},
                                     {"FORMA_EMISSAO", 1},
                                     {"EMITENTE_CNPJ", kCnpjEmpresa},
                                     {"CHAVE_ACESSO", chave},
                                     {"MODELO_CODIGO_DOCUMENTO", "58"},
                                     {"TIPO_EMITENTE", 1},
                                     {"VEICULO1_PLACA", "ABC1D23"},
                                     {"TOTAL_VALOR_MERCADORIA_TRANSP", 15000.5},
                                     {"TOTAL_QUANTIDADE_NFE", 2}},
                                    extra)});
    // The view is filled like a table instead of being derived from the manifest, which lets a
    // test give it values the manifest row does not have, such as a missing key.
    fx->Seed("KORVA_FIS.V_MDFE", {Com({{"ID_MDFE", id},
                                       {"CODIGO_EMPRESA", 1},
                                       {"CHAVE_ACESSO", chave},
                                       {"CHAVE_ACESSO_DIGITO", chave.substr(43)},
                                       {"EMITENTE_UF_CODIGO_IBGE", "35"},
                                       {"TIPO_AMBIENTE", 2},
                                       {"TIPO_EMITENTE", 1},
                                       {"TIPO_TRANSPORTADOR", "ETC"},
                                       {"MODELO_CODIGO_DOCUMENTO", "58"},
                                       {"SERIE", "1"},
                                       {"NUMERO_MDFE", numero},
                                       {"MODALIDADE_TRANSPORTE", 1},
                                       {"DATA_EMISSAO", core::Variant::FromDate(core::EncodeDate(2026, 3, 2) +
                                                                                core::EncodeTime(9, 30, 0, 0))},
                                       {"FORMA_EMISSAO", 1},
                                       {"PROCESSO_EMISSAO", 0},
                                       {"PROCESSO_EMISSAO_VERSAO", "3.00"},
                                       {"UF_CARREGAMENTO_INICIAL", "SP"},
                                       {"UF_DESCARREGAMENTO_FINAL", "MG"},
                                       {"EMITENTE_CNPJ", kCnpjEmpresa},
                                       {"EMITENTE_NOME", "Frigorífico Modelo"},
                                       {"EMITENTE_MUNICIPIO_CODIGO", "3509502"},
                                       {"EMITENTE_MUNICIPIO_NOME", "Campinas"},
                                       {"EMITENTE_UF", "SP"},
                                       {"TOTAL_QUANTIDADE_NFE", 2},
                                       {"TOTAL_VALOR_MERCADORIA_TRANSP", 15000.5},
                                       {"TOTAL_UNIDADE_MEDIDA_CARGA", "01"},
                                       {"TOTAL_PESO_BRUTO_CARGA", 1500},
                                       {"RNTRC", "1234567"},
                                       {"VEICULO1_CODIGO", "V1"},
                                       {"VEICULO1_PLACA", "ABC1D23"},
                                       {"VEICULO1_TARA", 8000},
                                       {"VEICULO1_TIPO_RODADO", "03"},
                                       {"VEICULO1_TIPO_CARROCERIA", "02"},
                                       {"VEICULO1_UF", "SP"}},
                                      view)});
    // Without this entry the page would not list the manifest. Each call adds one id, so all
    // manifests have to be seeded before the page is opened.
    nf::InsereClausulaIn(16, core::Variant(id));
  }

  // Opens the manager on the MDF-e tab, ticks every row and runs `acao` on it.
  void AbreMDFe(std::function<void(nf::edoc::TF_eDoc&)> acao) {
    // The script is only stored here and runs when the page is shown, so it keeps its own copy of
    // the action.
    host->Expect("F_eDoc", [acao](ui::TForm& f) {
      auto& e = static_cast<nf::edoc::TF_eDoc&>(f);
      // Ticked before the action runs, so a test about an empty selection has to untick the rows
      // itself.
      testkit::UiDriver::Click(*e.b_SelecionarTodos);
      acao(e);
      return ui::mrCancel;
    });
    // The action runs during this call, which is why callers may capture their locals by reference
    // and read the results afterwards.
    CriaGerenciador().gerenciarMDFe();
    Libera();
  }

  std::string MDFe(int id, const std::string& colunas) {
    // The text goes into the statement as it stands, so any SQL expression that gives one value
    // will do, for instance columns joined with "||". A null result comes back as "<null>", which
    // keeps it apart from an empty text.
    core::Variant v =
        fx->Scalar("SELECT " + colunas + " FROM KORVA_FIS.MDFE WHERE ID_MDFE = " + std::to_string(id));
    return v.IsNull() ? "<null>" : v.AsString();
  }

  // How many audit rows start with `inicio`.
  int64_t Auditado(const std::string& inicio) {
    // Compares only as many characters as the given text has, so no wildcard needs escaping. The
    // parameter is bound once and used twice.
    return fx->Scalar("SELECT COUNT(*) FROM KORVA.LOG_KORVA WHERE SUBSTR(OBSERVACAO, 1, LENGTH(:P)) = :P",
                      {db::Bind{"P", core::Variant(inicio)}})
        .AsInteger();
  }

  // The lines of the n-th text posted to the manager's MDF-e envia.
  std::vector<std::string> LinhasEnviadasMDFe(size_t envio = 0) {
    auto envios = manager->Requests("mdfe/envia");
    // The index starts at 0; one beyond the last request gives an empty list, so a missing request
    // shows up as a difference and not as a crash.
    if (envio >= envios.size()) return {};
    return Linhas(envios[envio].Field("arquivo"));
  }

  static std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> linhas;
    std::string atual;
    for (size_t i = 0; i < texto.size(); ++i) {
      // Only the pair CR LF ends a line; a CR or LF on its own stays in the text. What follows the
      // last pair is dropped: "a\r\nb\r\nc" gives "a" and "b".
      if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') {
        linhas.push_back(atual);
        atual.clear();
        // Steps over the LF of the pair just handled.
        ++i;
      } else {
        atual += texto[i];
      }
    }
    return linhas;
  }
};

}  // namespace edoctest
