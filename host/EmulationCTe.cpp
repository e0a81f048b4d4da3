// The host database's objects of the CT-e road, as the embedded database
// emulates them:
//   KORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO (letter)
//       the description of a CT-e state letter; Null for any other value
//   KORVA_FIS.PKG_CTE.DESCRICAO_FORMA_EMISSAO (code)
//       "Normal", "FS-DA", "SVC-RS", "SVC-SP" for 1, 5, 7, 8; Null otherwise
//   KORVA_FIS.PKG_CTE.CANCELAR_CTE (id, date, letter)
//       the database side of a cancellation or denial: the CT-e gets the
//       letter and, for 'C', the cancellation date; ORA-20001 for a CT-e
//       that does not exist
//   KORVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS (title)
//       what was received on the title (0 when nothing)
#include "host/EmulationCTe.h"

#include "platform/db/Backend.h"
#include "platform/db/HostObjects.h"

namespace host::emulation {

namespace {

core::Variant Argumento(const db::HostCall& call, size_t i) {
  return i < call.args.size() ? call.args[i] : core::Variant::Null();
}

std::vector<db::Bind> Binds(std::initializer_list<std::pair<const char*, core::Variant>> valores) {
  std::vector<db::Bind> binds;
  for (const auto& [nome, valor] : valores) {
    db::Bind b;
    b.name = nome;
    b.value = valor;
    binds.push_back(b);
  }
  return binds;
}

}  // namespace

void RegisterCTeObjects() {
  auto& h = db::HostObjects::Instance();
  h.RegisterFunction("KORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO", [](db::HostCall& call) {
    static const std::pair<const char*, const char*> descricoes[] = {
        {"D", "Digitação"}, {"P", "Processamento"}, {"A", "Autorizada"}, {"C", "Cancelada"}, {"G", "Denegada"}};
    core::Variant v = Argumento(call, 0);
    if (v.IsNullOrEmpty()) return core::Variant::Null();
    for (const auto& [letra, descricao] : descricoes)
      if (v.AsString() == letra) return core::Variant(descricao);
    return core::Variant::Null();
  });
  h.RegisterFunction("KORVA_FIS.PKG_CTE.DESCRICAO_FORMA_EMISSAO", [](db::HostCall& call) {
    static const std::pair<int, const char*> formas[] = {{1, "Normal"}, {5, "FS-DA"}, {7, "SVC-RS"}, {8, "SVC-SP"}};
    core::Variant v = Argumento(call, 0);
    if (v.IsNullOrEmpty()) return core::Variant::Null();
    for (const auto& [codigo, descricao] : formas)
      if (v.AsInteger() == codigo) return core::Variant(descricao);
    return core::Variant::Null();
  });
  h.RegisterProcedure("KORVA_FIS.PKG_CTE.CANCELAR_CTE", [](db::HostCall& call) {
    core::Variant id = Argumento(call, 0);
    std::vector<db::Bind> b = Binds({{"I", id}});
    db::StatementResult r = call.session.Execute("SELECT COUNT(*) FROM KORVA_FIS.CTE WHERE ID_CTE = :I", b);
    if (r.rows.empty() || r.rows[0][0].IsNull() || r.rows[0][0].AsInteger() == 0)
      throw db::EOracleError(20001, "ORA-20001: CTe " + core::VarToStr(id) + " não encontrado");
    core::Variant letra = Argumento(call, 2);
    if (!letra.IsNull() && letra.AsString() == "C") {
      std::vector<db::Bind> c = Binds({{"D", Argumento(call, 1)}, {"I", id}});
      call.session.Execute("UPDATE KORVA_FIS.CTE SET SITUACAO = 'C', DATA_CANCELAMENTO = :D WHERE ID_CTE = :I", c);
    } else {
      std::vector<db::Bind> s = Binds({{"S", letra}, {"I", id}});
      call.session.Execute("UPDATE KORVA_FIS.CTE SET SITUACAO = :S WHERE ID_CTE = :I", s);
    }
  });
  h.RegisterFunction("KORVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS", [](db::HostCall& call) {
    std::vector<db::Bind> b = Binds({{"T", Argumento(call, 0)}});
    db::StatementResult r = call.session.Execute(
        "SELECT NVL(VALOR_RECEBIDO, 0) FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T", b);
    if (r.rows.empty()) return core::Variant(0);
    return r.rows[0][0];
  });
}

}  // namespace host::emulation
