// Shared pieces of the forms tests: a UI fixture with an embedded database
// ("Data_Base" attached to the host session, schema KORVA plus a small item
// table), the rights of the session, and a cached-updates query over the
// item table.
#pragma once
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host/Emulation.h"
#include "platform/db/HostObjects.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Translation.h"
#include "runtime/Library.h"
#include "testkit/DbFixture.h"
#include "testkit/ScriptedUi.h"
#include "testkit/UiDriver.h"

namespace formstest {

class FormsDbTest : public testkit::UiTest {
protected:
  virtual std::vector<std::string> Schemas() const { return {"KORVA"}; }

  void SetUp() override {
    testkit::UiTest::SetUp();
    testkit::DbFixtureOptions o;
    o.schemas = Schemas();
    o.useFile = true;
    fx = std::make_unique<testkit::DbFixture>(o);
    fx->Exec(
        "CREATE TABLE KORVA.ITEM_TESTE (ID NUMBER(9) NOT NULL PRIMARY KEY, NOME VARCHAR2(40), "
        "VALOR NUMBER(12,2), DATA DATE)");
    fx->ClearLog();
    ui::ModuleLangDispatcher().SetActiveLanguage(1);
  }
  void TearDown() override {
    ui::ModuleLangDispatcher().SetActiveLanguage(1);
    testkit::UiTest::TearDown();
    fx.reset();
  }

  void Direitos(int noInsert, int noUpdate, int noDelete) {
    auto& h = db::HostObjects::Instance();
    h.SetSessionVariable(fx->Session(), host::emulation::kNoInsert, noInsert);
    h.SetSessionVariable(fx->Session(), host::emulation::kNoUpdate, noUpdate);
    h.SetSessionVariable(fx->Session(), host::emulation::kNoDelete, noDelete);
  }

  void SemeiaItens() {
    fx->Seed("KORVA.ITEM_TESTE", {{{"ID", 1}, {"NOME", "Alcatra"}, {"VALOR", 10.5}},
                                  {{"ID", 2}, {"NOME", "Picanha"}, {"VALOR", 30}},
                                  {{"ID", 3}, {"NOME", "Cupim d'Oeste"}, {"VALOR", 20}}});
  }

  // The item rows as another session sees them (only what was committed).
  int64_t ItensComitados() {
    auto outra = fx->OpenSecondSession();
    auto r = outra->Execute("SELECT COUNT(*) FROM KORVA.ITEM_TESTE");
    return r.rows.at(0).at(0).AsInt64();
  }

  std::unique_ptr<testkit::DbFixture> fx;
};

// A query over the item table as the browse lists hand it to their editors.
struct ConsultaItens {
  db::TUpdateSQL upd;
  db::TQuery q;
  ConsultaItens() {
    q.Name = "Q_Itens";
    q.SetDatabaseName(nf::kDataBase);
    q.SQL.Add("SELECT ID, NOME, VALOR FROM KORVA.ITEM_TESTE");
    q.SQL.Add("/* Clausula WHERE */");
    q.CachedUpdates = true;
    upd.InsertSQL.Add("INSERT INTO KORVA.ITEM_TESTE (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)");
    upd.ModifySQL.Add("UPDATE KORVA.ITEM_TESTE SET NOME = :NOME, VALOR = :VALOR WHERE ID = :OLD_ID");
    upd.DeleteSQL.Add("DELETE FROM KORVA.ITEM_TESTE WHERE ID = :OLD_ID");
    q.SetUpdateObject(&upd);
  }
};

}  // namespace formstest
