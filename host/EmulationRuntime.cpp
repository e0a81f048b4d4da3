// Emulation of KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL,
// KORVA_VEN.PKG_PRODUTO_ORIGEM_COMBUSTIVEL,
// KORVA_VEN.PKG_NOTA_SAIDA.DATA_FATURAMENTO and
// KORVA_FRO.DESCRICAO_EQUIPAMENTO.
//
// The inconsistency rows are written by the accounting postings themselves
// (tests seed them); grava_inconsistencia only has to exist and be counted.
// zera_inconsistencia clears the table, as its name says.
#include "host/EmulationRuntime.h"

#include "platform/db/Backend.h"
#include "platform/db/HostObjects.h"

namespace host::emulation {

namespace {

void Count(db::HostCall& call, const char* variable) {
  auto& objects = db::HostObjects::Instance();
  core::Variant n = objects.SessionVariable(call.session, variable);
  objects.SetSessionVariable(call.session, variable, n.IsNull() ? 1 : n.AsInteger() + 1);
}

}  // namespace

void RegisterRuntimeObjects() {
  auto& h = db::HostObjects::Instance();
  h.RegisterProcedure("KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA",
                      [](db::HostCall& call) { Count(call, kGravaInconsistencia); });
  h.RegisterProcedure("KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", [](db::HostCall& call) {
    Count(call, kZeraInconsistencia);
    call.session.Execute("DELETE FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO");
  });
  // (product, type): the product's monophasic flag, 0 when unset; Null for
  // an unknown product.
  h.RegisterFunction("KORVA_VEN.PKG_PRODUTO_ORIGEM_COMBUSTIVEL.PRODUTO_TRIBUTACAO_MONOFASICA",
                     [](db::HostCall& call) {
                       std::vector<db::Bind> binds(1);
                       binds[0].name = "P";
                       binds[0].value = call.args.empty() ? core::Variant::Null() : call.args[0];
                       db::StatementResult r = call.session.Execute(
                           "SELECT NVL(TRIBUTACAO_MONOFASICA, 0) FROM KORVA_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = :P",
                           binds);
                       if (r.rows.empty()) return core::Variant::Null();
                       return r.rows[0][0];
                     });
  // (company): the company's billing date, DATA_FATURAMENTO of its sales
  // settings; Null when the company has none.
  h.RegisterFunction("KORVA_VEN.PKG_NOTA_SAIDA.DATA_FATURAMENTO", [](db::HostCall& call) {
    std::vector<db::Bind> binds(1);
    binds[0].name = "E";
    binds[0].value = call.args.empty() ? core::Variant::Null() : call.args[0];
    db::StatementResult r =
        call.session.Execute("SELECT DATA_FATURAMENTO FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :E", binds);
    if (r.rows.empty()) return core::Variant::Null();
    return r.rows[0][0];
  });
  // (equipment code): the equipment's description; Null for an unknown one.
  h.RegisterFunction("KORVA_FRO.DESCRICAO_EQUIPAMENTO", [](db::HostCall& call) {
    std::vector<db::Bind> binds(1);
    binds[0].name = "C";
    binds[0].value = call.args.empty() ? core::Variant::Null() : call.args[0];
    db::StatementResult r =
        call.session.Execute("SELECT DESCRICAO FROM KORVA_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = :C", binds);
    if (r.rows.empty()) return core::Variant::Null();
    return r.rows[0][0];
  });
}

}  // namespace host::emulation
