// The manager form's tests: scripted dialogs and modal runs on a fixed
// clock (2026-03-02 10:00), an embedded database with every schema the form
// reads, one company set up for the local document manager running on
// 127.0.0.1, and helpers that seed invoices and open the form through its
// entry points as the invoice browser does.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edoc/eDoc.h"
#include "host/EmulationEdoc.h"
#include "platform/ui/Application.h"
#include "testkit/DbFixture.h"
#include "peers/DocumentManagerServer.h"
#include "testkit/ScriptedUi.h"
#include "testkit/UiDriver.h"

namespace edoctest {

inline const char* kCnpjEmpresa = "12345678000199";

// The schemas of the manager, views last.
inline std::vector<std::string> SchemasGerenciador() {
  return {"KORVA",    "KORVA_FIS",          "KORVA_FIN",   "KORVA_FRO", "KORVA_MAT",         "KORVA_NFE",
          "KORVA_NFE_SITUACAO", "KORVA_PCP", "KORVA_PDV",  "KORVA_PEC",         "KORVA_RH",
          "KORVA_VEN", "KORVA_VEN_ENTIDADE", "KORVA_VEN_PEDIDOS", "KORVA_VEN_ROMANEIO",
          "KORVA_VEN_SAIDAS", "KORVA_VEN_TRANSFERENCIA", "KORVA_VEN_TRANSFERENCIA_CANCELAMENTO", "KORVA_VEN_VIAS",
          "KORVA_VEN_VENDA_POS_EMISSAO", "KORVA_VEN_VENDA_BOLETOS", "KORVA_NFE_VISOES",
          // The documents button's and the CT-e documents dialog's.
          "KORVA_VEN_VIAS_DOCUMENTOS",
          // The expedition file and the carrier e-mail.
          "KORVA_NOTIFICACAO", "KORVA_VEN_VENDA_EXPEDICAO", "KORVA_VEN_VENDA_EXPEDICAO_VISOES",
          // The service invoices' columns (the NFS-e page).
          "KORVA_VEN_SERVICOS_NFSE",
          // The manifest (MDF-e) tab.
          "KORVA_FIS_MDFE_VISOES"};
}

class GerenciadorTest : public testkit::UiTest {
protected:
  // A database file, for a test whose code opens a second session on it.
  virtual bool BancoEmArquivo() const { return false; }
  // The schemas loaded (a test of a page that reads more adds them).
  virtual std::vector<std::string> Esquemas() const { return SchemasGerenciador(); }

  void SetUp() override {
    testkit::UiTest::SetUp();
    testkit::DbFixtureOptions o;
    o.schemas = Esquemas();
    o.useFile = BancoEmArquivo();
    fx = std::make_unique<testkit::DbFixture>(o);
    host::emulation::RegisterEdocObjects();
    manager = std::make_unique<peers::DocumentManagerServer>(
        peers::ManagerCredentials{kCnpjEmpresa, "GRUPO1", "admin", "s3nh@"}, "|");
    manager->SetEnvironment("Homologação");
    manager->Start();
    fx->Seed("KORVA.CONFIG_KORVA", {{{"CODIGO_PAIS_EMPRESA", 1058}}});
    fx->Seed("KORVA_FIS.EMPRESA", {{{"CODIGO_EMPRESA", 1},
                                    {"RAZAO_SOCIAL", "Frigorífico Modelo"},
                                    {"CGC", "12.345.678/0001-99"},
                                    {"UF", "SP"},
                                    {"CIDADE", "Campinas"},
                                    {"TIPO_PESSOA", "J"}}});
    fx->Seed("KORVA_VEN.PARAMETROS", {{{"CODIGO_EMPRESA", 1}, {"UTILIZA_NFE", 1}}});
    SeedParametros({});
  }

  void TearDown() override {
    if (nf::edoc::F_eDoc) nf::edoc::F_eDoc->Free();
    manager->Stop();
    testkit::UiTest::TearDown();
    manager.reset();
    fx.reset();
  }

  // The company's manager parameters, `overrides` replacing or adding columns.
  void SeedParametros(const testkit::Row& overrides) {
    testkit::Row row = {{"CODIGO_EMPRESA", 1},
                        {"EDOC_USUARIO", "admin"},
                        {"EDOC_HOST", manager->Host()},
                        {"EDOC_PORTA", std::to_string(manager->Port())},
                        {"EDOC_GRUPO", "GRUPO1"},
                        {"EDOC_SENHA", "s3nh@"},
                        {"EDOC_DELIMITADOR", "|"},
                        {"EDOC_MOTIVOS_CONTINGENCIA", "Falha na SEFAZ;Queda de energia"}};
    for (const auto& [name, value] : overrides) {
      bool achou = false;
      for (auto& col : row)
        if (col.first == name) {
          col.second = value;
          achou = true;
        }
      if (!achou) row.emplace_back(name, value);
    }
    fx->Exec("DELETE FROM KORVA_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1");
    fx->Seed("KORVA_NFE.PARAMETROS", {row});
  }

  // One NF-e row of company 1; `extra` replaces or adds columns.
  void SeedNota(int id, const std::string& situacao, const testkit::Row& extra = {}) {
    testkit::Row row = {{"ID_NOTA_FISCAL", id},
                        {"CODIGO_EMPRESA", 1},
                        {"NUMERO_DOCUMENTO", 1000 + id},
                        {"NUMERO_NOTA", 1000 + id},
                        {"SERIE", "1"},
                        {"ESPECIE", "NFE"},
                        {"TIPO_DOCUMENTO", 1},
                        {"SITUACAO", situacao},
                        {"FORMA_EMISSAO", 1},
                        {"ORIGEM", "F"},
                        {"VALOR_TOTAL", 1500.5}};
    for (const auto& [name, value] : extra) {
      bool achou = false;
      for (auto& col : row)
        if (col.first == name) {
          col.second = value;
          achou = true;
        }
      if (!achou) row.emplace_back(name, value);
    }
    fx->Seed("KORVA_NFE.NOTA_FISCAL", {row});
  }

  nf::edoc::TF_eDoc& CriaGerenciador() {
    ui::Application()->CreateForm(nf::edoc::F_eDoc);
    return *nf::edoc::F_eDoc;
  }

  // Opens the manager for the invoice as the invoice browser does; `acao`
  // acts on the showing form (nullptr: just close it). The form is released
  // afterwards.
  nf::edoc::TNFe AbreNFe(int id, std::function<void(nf::edoc::TF_eDoc&)> acao = nullptr) {
    host->Expect("F_eDoc", [acao](ui::TForm& f) {
      if (acao) acao(static_cast<nf::edoc::TF_eDoc&>(f));
      return ui::mrCancel;
    });
    nf::edoc::TNFe nfe;
    CriaGerenciador().gerenciarNFe(id, nfe);
    Libera();
    return nfe;
  }

  void Libera() {
    if (nf::edoc::F_eDoc) {
      nf::edoc::F_eDoc->Release();
      ui::Application()->ProcessMessages();
    }
  }

  // The lines of the progress log as "texto|cor|negrito" (cor: preto, verde,
  // vermelho).
  static std::vector<std::string> Log(nf::edoc::TF_eDoc& f) {
    std::vector<std::string> out;
    for (const auto& l : f.RichProgresso->Lines()) {
      std::string cor = l.Color == ui::clBlack ? "preto" : l.Color == ui::clGreen ? "verde"
                                                     : l.Color == ui::clRed     ? "vermelho"
                                                                                : "outra";
      out.push_back(l.Text + "|" + cor + (l.Bold ? "|negrito" : ""));
    }
    return out;
  }

  void Avanca(double segundos) {
    clock->Advance(segundos / 86400.0);
    ui::Application()->FireDueTimers();
  }

  std::unique_ptr<testkit::DbFixture> fx;
  std::unique_ptr<peers::DocumentManagerServer> manager;
};

}  // namespace edoctest
