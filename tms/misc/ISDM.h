// Client of the received NF-e documents service (documents addressed to a
// company as recipient), an RPC-encoded service named by a URN: the seven
// data-provider operations, then the stored XML of one document and the
// listing of received documents. A returned NFeStructArray owns its records.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tms/misc/AppServerOperations.h"
#include "tms/soap/InvokeRegistry.h"
#include "tms/soap/Remotable.h"
#include "tms/soap/TypeRegistry.h"

namespace nf::tms {

// One received NF-e; every property is required and always written.
class NFeStruct : public soap::TRemotable {
  NF_REMOTABLE(NFeStruct)
public:
  std::string chave;
  std::string situacao;
  std::string serie;
  std::string dtautorizacao;
  std::string dtemissao;
  std::string dtcancelamento;
  std::string docdestinatario;
  std::string nomedestinatario;
  std::string cnpj;
  int32_t nnf = 0;
  int32_t codnf = 0;
  std::string xmldestinatario;
  int32_t eventos = 0;
  std::string email;
};

using NFeStructArray = std::vector<std::unique_ptr<NFeStruct>>;

class ISDM : public IAppServerOperations {
public:
  // A single byte value, as the service declares it.
  virtual uint8_t XmlArmazenado(const std::string& grupo, const std::string& chave) = 0;
  virtual NFeStructArray ConsultaNotasDestinadas(const std::string& grupo, const std::string& cnpj,
                                                 const std::string& datainicial, const std::string& datafinal,
                                                 int32_t limit, const std::string& customwhere) = 0;
};

const soap::InterfaceDecl& ISDMDecl();
std::unique_ptr<ISDM> GetISDM(const std::string& address, std::shared_ptr<soap::HttpTransport> transport = nullptr);
void RegisterISDM(soap::TInvokableClassRegistry& invokables = soap::InvRegistry(),
                  soap::TRemotableTypeRegistry& types = soap::RemClassRegistry());

}  // namespace nf::tms
