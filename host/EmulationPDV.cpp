// The host database's point-of-sale functions, as the embedded database
// emulates them:
//   KORVA_PDV.SO_NUMERO                the digits of a text (Null when none)
//   KORVA_PDV.DESCRICAO_SITUACAO       the description of a coupon's state
//                                      letter
//   KORVA_PDV.FORMAT_VALOR_NFCE        a number as the NFC-e writes it: "."
//                                      decimal, no thousands, `casas`
//                                      decimals (2 when not given)
//   KORVA_PDV.FORMAT_DATE_NFCE         a date as "YYYY-MM-DDTHH:MI:SS-03:00"
//   KORVA_PDV.FORMAT_DATE_PDV          a date-time text written with the
//                                      default format ("dd/mm/yyyy hh:nn:ss")
//                                      back to a date
//   KORVA_PDV.RETORNA_FORMA_PGTO_NFCE  the NFC-e code (tPag) of a payment
//                                      form; "99" (others) when it has none
//   KORVA_PDV.SQ_NUMERO_LOTE_NFE       a function read as a value: the next
//                                      number of KORVA_PDV.SQ_LOTE_NFE_PDV
//   KORVA_PDV.SQ_PDV_LOG_TIPO_EMISSAO  the same for the emission-type log's
//                                      ids (KORVA_PDV.SQ_LOG_TIPO_EMISSAO_PDV)
#include "host/EmulationPDV.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "host/EmulationApoio.h"
#include "platform/core/Format.h"
#include "platform/db/HostObjects.h"

namespace host::emulation {

void RegisterPDVObjects() {
  auto& h = db::HostObjects::Instance();
  h.RegisterFunction("KORVA_PDV.SO_NUMERO", [](db::HostCall& call) {
    if (Arg(call, 0).IsNull()) return core::Variant::Null();
    std::string digitos;
    for (char c : Arg(call, 0).AsString())
      if (c >= '0' && c <= '9') digitos += c;
    return digitos.empty() ? core::Variant::Null() : core::Variant(digitos);
  });
  h.RegisterFunction("KORVA_PDV.DESCRICAO_SITUACAO", [](db::HostCall& call) {
    static const std::pair<const char*, const char*> kDescricoes[] = {
        {"D", "Em Digitação"}, {"P", "Em Processamento"}, {"A", "Autorizada"},     {"C", "Cancelada"},
        {"G", "Denegada"},     {"I", "Inutilizada"},      {"B", "Não Transmitido"}, {"R", "Registrada"}};
    std::string letra = Arg(call, 0).IsNull() ? "" : Arg(call, 0).AsString();
    for (const auto& [l, d] : kDescricoes)
      if (letra == l) return core::Variant(d);
    return core::Variant::Null();
  });
  h.RegisterFunction("KORVA_PDV.FORMAT_VALOR_NFCE", [](db::HostCall& call) {
    if (Arg(call, 0).IsNull()) return core::Variant::Null();
    int casas = Arg(call, 1).IsNull() ? 2 : static_cast<int>(Arg(call, 1).AsInteger());
    if (casas < 0 || casas > 10) casas = 2;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", casas, Arg(call, 0).AsFloat());
    return core::Variant(std::string(buf));
  });
  h.RegisterFunction("KORVA_PDV.FORMAT_DATE_NFCE", [](db::HostCall& call) {
    if (Arg(call, 0).IsNull()) return core::Variant::Null();
    return core::Variant(core::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", Arg(call, 0).AsDateTime()) + "-03:00");
  });
  h.RegisterFunction("KORVA_PDV.FORMAT_DATE_PDV", [](db::HostCall& call) {
    if (Arg(call, 0).IsNullOrEmpty()) return core::Variant::Null();
    return core::Variant::FromDate(core::StrToDateTime(Arg(call, 0).AsString()));
  });
  h.RegisterFunction("KORVA_PDV.RETORNA_FORMA_PGTO_NFCE", [](db::HostCall& call) {
    core::Variant codigo = Um(call.session,
                              "SELECT CODIGO_NFCE FROM KORVA_PDV.FORMA_PAGAMENTO WHERE ID_FORMA_PAGAMENTO = :F",
                              {db::Bind{"F", Arg(call, 0)}});
    return codigo.IsNullOrEmpty() ? core::Variant("99") : codigo;
  });
  h.RegisterFunction("KORVA_PDV.SQ_NUMERO_LOTE_NFE", [](db::HostCall& call) {
    return Um(call.session, "SELECT KORVA_PDV.SQ_LOTE_NFE_PDV.NEXTVAL FROM DUAL", {});
  });
  h.RegisterFunction("KORVA_PDV.SQ_PDV_LOG_TIPO_EMISSAO", [](db::HostCall& call) {
    return Um(call.session, "SELECT KORVA_PDV.SQ_LOG_TIPO_EMISSAO_PDV.NEXTVAL FROM DUAL", {});
  });
}

}  // namespace host::emulation
