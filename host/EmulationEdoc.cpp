// The host database's objects that the document manager's queries and
// blocks call, as the embedded database emulates them:
//   KORVA.SO_NUMERO                     the digits of a text
//   KORVA_NFE.DESCRICAO_SITUACAO        the description of a state letter
//   KORVA_NFE.PKG_NOTA_FISCAL.SETARFORMAEMISSAO
//                                       the emission mode and its reason on
//                                       the invoice
#include "host/EmulationEdoc.h"

#include "platform/db/Backend.h"
#include "platform/db/HostObjects.h"

namespace host::emulation {

namespace {

core::Variant Arg(db::HostCall& call, size_t i) {
  return i < call.args.size() ? call.args[i] : core::Variant::Null();
}

db::Bind Liga(const char* nome, core::Variant valor) {
  db::Bind b;
  b.name = nome;
  b.value = std::move(valor);
  return b;
}

}  // namespace

void RegisterEdocObjects() {
  auto& h = db::HostObjects::Instance();
  // Null for Null and for a text without digits (Oracle's empty string).
  h.RegisterFunction("KORVA.SO_NUMERO", [](db::HostCall& call) {
    if (call.args.empty() || call.args[0].IsNull()) return core::Variant::Null();
    std::string digits;
    for (char c : call.args[0].AsString())
      if (c >= '0' && c <= '9') digits += c;
    if (digits.empty()) return core::Variant::Null();
    return core::Variant(digits);
  });
  // The letters of the NF-e, CT-e and MDF-e rows; Null for any other value.
  h.RegisterFunction("KORVA_NFE.DESCRICAO_SITUACAO", [](db::HostCall& call) {
    core::Variant v = Arg(call, 0);
    if (v.IsNullOrEmpty()) return core::Variant::Null();
    static const std::pair<const char*, const char*> descricoes[] = {
        {"D", "Digitação"}, {"P", "Processamento"}, {"A", "Autorizada"}, {"C", "Cancelada"},
        {"G", "Denegada"},  {"E", "Encerrada"},     {"T", "Contingência"}};
    std::string letra = v.AsString();
    for (const auto& [l, d] : descricoes)
      if (letra == l) return core::Variant(d);
    return core::Variant::Null();
  });
  h.RegisterProcedure("KORVA_NFE.PKG_NOTA_FISCAL.SETARFORMAEMISSAO", [](db::HostCall& call) {
    std::vector<db::Bind> binds{Liga("F", Arg(call, 1)), Liga("J", Arg(call, 2)), Liga("I", Arg(call, 0))};
    call.session.Execute(
        "UPDATE KORVA_NFE.NOTA_FISCAL SET FORMA_EMISSAO = :F, JUSTIFICATIVA_CONTINGENCIA = :J WHERE ID_NOTA_FISCAL = :I",
        binds);
  });
}

}  // namespace host::emulation
