// Client of the routing service (document/literal, in the WCF default
// service namespace): the routes computed for a batch of orders and the
// removal of a batch's orders. Every parameter and result is a text.
#pragma once
#include <memory>
#include <string>

#include "tms/soap/HttpTransport.h"
#include "tms/soap/InvokeRegistry.h"
#include "tms/soap/TypeRegistry.h"

namespace nf::tms {

class VisiLog_Rotas_PRO_WSSoap {
public:
  virtual ~VisiLog_Rotas_PRO_WSSoap() = default;
  virtual std::string getRotas(const std::string& SeacAut, const std::string& Lote, const std::string& status,
                               const std::string& codRota, const std::string& date) = 0;
  virtual std::string deletePedidosLote(const std::string& SeacAut, const std::string& Lote,
                                        const std::string& Justificativa) = 0;
  virtual std::string getRotasPer(const std::string& SeacAut, const std::string& Lote, const std::string& status,
                                  const std::string& codRota, const std::string& dateI,
                                  const std::string& dateF) = 0;
};

const soap::InterfaceDecl& VisiLog_Rotas_PRO_WSSoapDecl();
std::unique_ptr<VisiLog_Rotas_PRO_WSSoap> GetVisiLog_Rotas_PRO_WSSoap(
    const std::string& address, std::shared_ptr<soap::HttpTransport> transport = nullptr);
void RegisterVisiLog_Rotas_PRO_WSSoap(soap::TInvokableClassRegistry& invokables = soap::InvRegistry(),
                                      soap::TRemotableTypeRegistry& types = soap::RemClassRegistry());

}  // namespace nf::tms
