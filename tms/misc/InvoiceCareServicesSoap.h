// Client of the NF-e data service (document/literal, in the WCF default
// service namespace): one invoice's data by access key, or the listing of a
// month. Both results are texts under their own XML type names.
#pragma once
#include <memory>
#include <string>

#include "tms/soap/HttpTransport.h"
#include "tms/soap/InvokeRegistry.h"
#include "tms/soap/Remotable.h"
#include "tms/soap/TypeRegistry.h"

namespace nf::tms {

struct ObterDadosNFeResultTag {};
struct ObterListagemNFeResultTag {};
using ObterDadosNFeResult = soap::TNamedText<ObterDadosNFeResultTag>;
using ObterListagemNFeResult = soap::TNamedText<ObterListagemNFeResultTag>;

class InvoiceCareServicesSoap {
public:
  virtual ~InvoiceCareServicesSoap() = default;
  virtual ObterDadosNFeResult ObterDadosNFe(const std::string& userName, const std::string& Password,
                                            const std::string& chaveNFe) = 0;
  virtual ObterListagemNFeResult ObterListagemNFe(const std::string& userName, const std::string& Password,
                                                  int32_t tipoNfe, const std::string& PeriodoMesAno) = 0;
};

const soap::InterfaceDecl& InvoiceCareServicesSoapDecl();
std::unique_ptr<InvoiceCareServicesSoap> GetInvoiceCareServicesSoap(
    const std::string& address, std::shared_ptr<soap::HttpTransport> transport = nullptr);
void RegisterInvoiceCareServicesSoap(soap::TInvokableClassRegistry& invokables = soap::InvRegistry(),
                                     soap::TRemotableTypeRegistry& types = soap::RemClassRegistry());

}  // namespace nf::tms
