// TReclassificacao: tells the outside stock system of a reclassification
// (goods moved from one product into another) through the webhook API
// "TramontaWebhooks", resource "Reclassificacao".
#pragma once
#include <string>

namespace db {
class TDataSet;
}

namespace nf::integracoes {

inline constexpr const char* kApiWebhooks = "TramontaWebhooks";
inline constexpr const char* kRecursoReclassificacao = "Reclassificacao";

class TReclassificacao {
public:
  // Posts the reclassification `idReclassificacao` of the type
  // `tipoReclassificacao` ("OP" a production order of reclassification,
  // "NF" an entry note of reclassified products, "EP" a production order
  // with product composition, "FAT" the products shipped under a load list;
  // any other type finds nothing) with the operation letter `operacao` (the
  // log's operation; the document always goes by POST). `jsonRetorno` = "N"
  // asks for "OK" from the reply's status.
  // Result: "OK" when the document was accepted or there was nothing to
  // send (the API or resource not configured, no such document of that
  // type); otherwise the failure text. A failure to open the console's
  // connection or to look the resource up is raised instead.
  std::string Post_Reclassificacao(const std::string& idReclassificacao, const std::string& operacao,
                                   const std::string& tipoReclassificacao, const std::string& jsonRetorno);
};

}  // namespace nf::integracoes
