// The host's point-of-sale connection holder.
#include "platform/host/GlobalLibrary.h"

#include "platform/core/Exceptions.h"

namespace host {

namespace {
TGlobal_Library* atual = nullptr;
}

TGlobal_Library::TGlobal_Library() { atual = this; }

TGlobal_Library::~TGlobal_Library() {
  if (atual == this) atual = nullptr;
}

TGlobal_Library* Global_Library() { return atual; }

db::TDatabase& ConexaoGlobalLibrary() {
  db::TDatabase* banco = db::FindDatabase(kNomeConexaoPDV);
  if (!banco || !banco->Connected())
    throw core::EDatabaseError(
        "A conexão DBXConnection do Global_Library não está disponível: o host não a criou ou não a abriu.");
  return *banco;
}

}  // namespace host
