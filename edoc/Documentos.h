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

// --- the point of sale (NFC-e, NF-e issued at the point of sale, SAT) --------
// Which database access layer the point-of-sale parameter queries use.
enum TTipoConexao { tcBDE = 0, tcDBE = 1 };
// The document kind sent from the point of sale.
enum TTipoEnvioNFCe { teNFCE = 0, TeNFE = 1, TeCFE = 2 };
// Who drives the send; decides how the send log is stored.
enum TOrigemEnvio_Log { oePDV = 0, oeGerenciadoreDOC = 1, oeThreadEnvio = 2 };

// The coupon being issued.
struct TNFCe {
  double id_NFCe = 0;
  core::TStringList NFCe;  // TX2 body
  std::string chave_acesso;
  std::string situacao;
  std::string descricao_situacao;
  TTipoEnvioNFCe TipoEnvio = teNFCE;
};

// A parsed service status. Modo: 0 Normal, 1 FSDA or FS, 2 DPEC, 3 SCAN,
// 4 SVCAN or EPEC, 5 SVCRS (4 and 5 only from the NF-e parser).
struct TStatusNFCe {
  std::string Ambiente;
  std::string SitScan;
  std::string SitSefaz;
  int Modo = 0;
};

}  // namespace nf::edoc
