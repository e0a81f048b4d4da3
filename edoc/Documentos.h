// The records the manager fills while it builds, sends and reads back fiscal
// documents: the document being issued (TNFe, TCTe, TMDFe, each with its TX2
// lines) and one document's parsed answer from the document manager
// (TRetornoManager). Plain values; whoever declares one owns it.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/StringList.h"

namespace nf::edoc {

struct TNFe {
  int32_t id_nota = 0;
  core::TStringList NFe;  // TX2 lines
  std::string chave_acesso;
  std::string descricaoFormaEmissao;
  std::string situacao;
  std::string descricao_situacao;
};

struct TCTe {
  int32_t id_cte = 0;
  core::TStringList CTe;
  std::string chave_acesso;
  std::string descricaoFormaEmissao;
  std::string situacao;
  std::string descricao_situacao;
};

struct TMDFe {
  int32_t id_mdfe = 0;
  core::TStringList MDFe;
  std::string chave_acesso;
  std::string descricaoFormaEmissao;
  std::string situacao;
  std::string descricao_situacao;
  std::string retorno_completo;
};

// One document's answer. Dates are kept as the manager writes them.
struct TRetornoManager {
  double id_documento = 0;
  std::string protocolo;
  std::string chaveAcesso;
  std::string digitoChaveAcesso;
  std::string formaEmissao;
  std::string modeloDocumento;
  std::string codigoRetorno;
  std::string descricaoRetorno;
  std::string situacao;
  std::string descricaoSituacao;
  std::string eMailEnviado;
  std::string destinatariosEmail;
  std::string descricaoFormaEmissao;
  std::string dataCancelamento;
  std::string dataAutorizacao;
  std::string numero_documento;
  std::string serie_documento;
  std::string protocoloCancelamento;
  std::string xmlDestinatario;
  std::string dataEncerramento;
  std::string protocoloEncerramento;
  std::string retorno_completo;
  bool EPEC = false;
};

}  // namespace nf::edoc
