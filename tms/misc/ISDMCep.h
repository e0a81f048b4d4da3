// Client of the postal-code (CEP) lookup service, an RPC-encoded service
// named by a URN: the seven data-provider operations, then the lookups by
// code and by address. A returned CepStructArray owns its records.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tms/misc/AppServerOperations.h"
#include "tms/soap/InvokeRegistry.h"
#include "tms/soap/Remotable.h"
#include "tms/soap/TypeRegistry.h"

namespace nf::tms {

// One postal-code record. Every property is required, so every one is
// written, empty or not.
class CepStruct : public soap::TRemotable {
  NF_REMOTABLE(CepStruct)
public:
  std::string cod_munic;
  std::string cep;
  std::string endereco;
  std::string uf;
  std::string nome_munic;
  std::string bairro;
};

using CepStructArray = std::vector<std::unique_ptr<CepStruct>>;

class ISDMCep : public IAppServerOperations {
public:
  virtual CepStructArray ConsultaCep(const std::string& pHashAut, const std::string& cep,
                                     const std::string& pInfo) = 0;
  virtual CepStructArray ConsultaEndereco(const std::string& pHashAut, const std::string& endereco,
                                          const std::string& bairro, const std::string& nome_munic,
                                          const std::string& uf, int32_t limit, const std::string& pInfo) = 0;
};

const soap::InterfaceDecl& ISDMCepDecl();
// A client bound to address (required). transport nullptr: libcurl.
std::unique_ptr<ISDMCep> GetISDMCep(const std::string& address,
                                    std::shared_ptr<soap::HttpTransport> transport = nullptr);
void RegisterISDMCep(soap::TInvokableClassRegistry& invokables = soap::InvRegistry(),
                     soap::TRemotableTypeRegistry& types = soap::RemClassRegistry());

}  // namespace nf::tms
