// Emulation of the KORVA schema's packages: PKG_KORVA (session company,
// user and rights), PKG_ERRO (message wording), PKG_RPL (replication mode)
// and SET_NLS_PARAMETERS.
#include "host/Emulation.h"
#include "host/EmulationBoletos.h"
#include "host/EmulationCTe.h"
#include "host/EmulationMDFe.h"
#include "host/EmulationDifalEntrada.h"
#include "host/EmulationViagem.h"
#include "host/EmulationCancelamento.h"
#include "host/EmulationCheckout.h"
#include "host/EmulationEdoc.h"
#include "host/EmulationFormulario.h"
#include "host/EmulationNotas.h"
#include "host/EmulationPosEmissao.h"
#include "host/EmulationPDV.h"
#include "host/EmulationRuntime.h"

#include "host/SchemaLoader.h"
#include "platform/db/Backend.h"
#include "host/EmulationApoio.h"
#include "platform/db/HostObjects.h"

namespace host {

namespace emulation {

namespace {

// The user-facing part of a database message: an application error
// ("ORA-20001: texto\nORA-06512: at ...") gives its text; anything else is
// returned as it came.
std::string MessageWording(const std::string& message) {
  std::string first = message.substr(0, message.find('\n'));
  if (first.size() > 11 && first.rfind("ORA-20", 0) == 0 && first[9] == ':') {
    std::string text = first.substr(10);
    size_t b = text.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : text.substr(b);
  }
  return message;
}

}  // namespace

void RegisterKorva() {
  auto& h = db::HostObjects::Instance();
  h.RegisterProcedure("KORVA.SET_NLS_PARAMETERS", [](db::HostCall& call) {
    // The session's language and number formats (the values and why:
    // platform/db/sqlite/EmbeddedDatabase.h); the call is also counted, so
    // that a session set-up can be checked.
    call.session.Execute(kNlsSettings);
    auto& objects = db::HostObjects::Instance();
    core::Variant n = objects.SessionVariable(call.session, kNlsCalls);
    objects.SetSessionVariable(call.session, kNlsCalls, n.IsNull() ? 1 : n.AsInteger() + 1);
  });
  h.RegisterProcedure("KORVA.PKG_KORVA.SET_EMPRESA", [](db::HostCall& call) {
    core::Variant v = Arg(call, 0);
    db::HostObjects::Instance().SetSessionVariable(call.session, kEmpresa,
                                                   v.IsNullOrEmpty() ? core::Variant::Null() : core::Variant(v.AsInteger()));
  });
  h.RegisterFunction("KORVA.PKG_KORVA.GET_EMPRESA", [](db::HostCall& call) {
    return db::HostObjects::Instance().SessionVariable(call.session, kEmpresa);
  });
  h.RegisterProcedure("KORVA.PKG_KORVA.SET_USUARIO", [](db::HostCall& call) {
    db::HostObjects::Instance().SetSessionVariable(call.session, kUsuario, Arg(call, 0));
  });
  h.RegisterFunction("KORVA.PKG_KORVA.GET_USUARIO", [](db::HostCall& call) {
    core::Variant v = db::HostObjects::Instance().SessionVariable(call.session, kUsuario);
    return v.IsNull() ? core::Variant(call.session.UserName()) : v;
  });
  for (const char* right : {kNoInsert, kNoUpdate, kNoDelete}) {
    std::string name = std::string("KORVA.PKG_KORVA.GET_") + (right + std::string(right).rfind('.') + 1);
    h.RegisterFunction(name, [right](db::HostCall& call) {
      return db::HostObjects::Instance().SessionVariable(call.session, right);
    });
  }
  for (const char* fn : {"KORVA.PKG_ERRO.MENSAGEM_ERRO", "KORVA.PKG_ERRO.MENSAGEM_PKG"}) {
    h.RegisterFunction(fn, [](db::HostCall& call) {
      core::Variant v = Arg(call, 0);
      if (v.IsNullOrEmpty()) return core::Variant::Null();
      return core::Variant(MessageWording(v.AsString()));
    });
  }
  h.RegisterProcedure("KORVA.PKG_RPL.ENABLE_REPLICATION_MODE", [](db::HostCall& call) {
    db::HostObjects::Instance().SetSessionVariable(call.session, kReplicationMode, 1);
  });
  h.RegisterProcedure("KORVA.PKG_RPL.DISABLE_REPLICATION_MODE", [](db::HostCall& call) {
    db::HostObjects::Instance().SetSessionVariable(call.session, kReplicationMode, 0);
  });
}

}  // namespace emulation

// Every emulation file registers its own objects; this is the one entry
// that sessions and tests call.
void RegisterHostObjects() {
  emulation::RegisterKorva();
  emulation::RegisterRuntimeObjects();
  emulation::RegisterEdocObjects();
  emulation::RegisterNotasObjects();
  emulation::RegisterCancelamentoObjects();
  emulation::RegisterPosEmissaoObjects();
  emulation::RegisterCheckoutObjects();
  emulation::RegisterCTeObjects();
  // The trip page's and the freight letters' procedures (host/EmulationViagem.cpp).
  emulation::RegisterViagemObjects();
  // The bank-slip form's functions (host/EmulationBoletos.cpp).
  emulation::RegisterBoletosObjects();
  // The pre-printed invoice's words and receipt titles (host/EmulationFormulario.cpp).
  emulation::RegisterFormularioObjects();
  // The manifest's (MDF-e) descriptions and the invoices' contingency data (host/EmulationMDFe.cpp).
  emulation::RegisterMDFeObjects();
  // The item-entry package's DIFAL functions (host/EmulationDifalEntrada.cpp).
  emulation::RegisterDifalEntradaObjects();
  // The point of sale's NFC-e functions (host/EmulationPDV.cpp).
  emulation::RegisterPDVObjects();
}

}  // namespace host
