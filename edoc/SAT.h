// The CF-e SAT coupons: TSAT is the client of the eDoc manager installed at a
// point of sale (address and port from the PDV's SAT parameters), which
// drives the SAT device. For one coupon it checks the SAT parameters, builds
// the CF-e text, sends it, consults and cancels the coupon and prints it.
//
// The form TF_SAT holds the client's queries and its HTTP client. One
// instance is shared by every client: the first client creates it, the last
// one destroyed frees it (F_SAT is null in between). Two clients must not be
// used at the same time; everything runs on the caller's thread.
//
// The SAT manager's cookie carries the credentials of
// ConfiguracaoClienteSAT(), settings of the installation: none are built in.
// Files rendered by the SAT manager are fetched only from the client's own
// SAT manager, into the user's private temporary folder.
#pragma once
#include <string>

#include "edoc/Documentos.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/net/Http.h"
#include "platform/ui/Form.h"
#include "platform/ui/Controls.h"

namespace nf::edoc {

// The credentials the SAT manager's cookie carries: the settings
// NF_SAT_CNPJ, NF_SAT_GRUPO, NF_SAT_USUARIO, NF_SAT_SENHA (sat_cnpj ... in the
// settings file), read on first use; the host may replace them.
struct TConfiguracaoClienteSAT {
  std::string cnpj, grupo, usuario, senha;
};
TConfiguracaoClienteSAT& ConfiguracaoClienteSAT();

// The SAT does not know the coupon.
class TRegistroNaoEncontrado : public core::Exception {
public:
  using core::Exception::Exception;
  std::string ClassName() const override { return "TRegistroNaoEncontrado"; }
};

class TF_SAT : public ui::TForm {
public:
  explicit TF_SAT(ui::TComponent* owner);
  std::string className() const override { return "TF_SAT"; }

  // On the point-of-sale connection (Global_Library's DBXConnection).
  db::TQuery Q_TagsSAT, Q_TagsSatItem, Q_TagsSAT_Soma_Totais, Q_PDV_CUPOM, Q_TagsRecebCupom, Q_PARAMETRO_PDV;
  // On "Data_Base": Q_PDV_CUPOM's text.
  db::TQuery Q_PDV_CUPOM_DBE;
  net::THttpClient IdHTTP1;

  // The current row's columns as TX2 lines, up to the column FIM: null
  // columns skipped, each value with its accents replaced, its lines joined
  // and trimmed.
  void GerarTags(core::TStringList& arquivo, db::TDataSet& Q_Tags);
  std::string ReplaceCaracteres(const std::string& value);
  void FecharConsultas();
};
extern TF_SAT* F_SAT;

class TSAT : public ui::TObject {
public:
  // The client for a coupon: its PDV's SAT parameters read through the
  // connection `tipoConexao` names and checked; raises the first that is
  // missing.
  TSAT(double id_cupom, TTipoConexao tipoConexao);
  // The client for a PDV: only its SAT manager's address is checked.
  explicit TSAT(double sequencialPDV);
  ~TSAT() override;
  TSAT(const TSAT&) = delete;
  TSAT& operator=(const TSAT&) = delete;
  std::string className() const override { return "TSAT"; }

  TRetornoManager enviarCFESat(int vExisteCST900, TNFCe& rCFe, db::TDataSet& q_Parametros, ui::TRichEdit* mmFita);
  // Raises TRegistroNaoEncontrado when the SAT does not know the coupon.
  TRetornoManager ConsultarCFeSAT();
  TRetornoManager CancelarCFESAT(const std::string& Chave_Acesso, const std::string& justificativa);
  std::string ImprimirCFE(const std::string& chaveAcesso);
  // The CF-e text into rCFe.NFCe.
  void GerarTX2Sat(int vExisteCST900, TNFCe& rCFe, db::TDataSet& q_Parametros, ui::TRichEdit* mmFita);

  // Read-only: the setters take a value and keep the field.
  const std::string& chave() const { return FChave; }
  const std::string& descricao() const { return FDescricao; }
  const std::string& numeroCupom() const { return FNumeroCupom; }
  const std::string& protocolo() const { return FProtocolo; }
  const std::string& delimitador() const { return FDelimitador; }
  const std::string& Stat() const { return FStat; }
  const std::string& NomeImpressora() const { return FNomeImpressora; }
  const std::string& Serie() const { return FSerie; }
  void setChave(const std::string&) {}
  void setDescricao(const std::string&) {}
  void setNumeroCupom(const std::string&) {}
  void setProtocolo(const std::string&) {}
  void setDelimitador(const std::string&) {}
  void setStat(const std::string&) {}
  void setNomeImpressora(const std::string&) {}
  void setSerie(const std::string&) {}

  // The live clients (the shared form lives while there is one).
  static int Clientes();

private:
  // Holds the shared form for the client's life, also when a constructor
  // raises after taking it.
  struct TUsoFormSAT {
    TUsoFormSAT();
    ~TUsoFormSAT();
  } uso_;

  void atualizarCupomSAT(const std::string& situacao);
  void validarExcecaoSAT(const std::string& retorno) const;
  void lerRetornoEnvioSAT(const std::string& retorno);
  void lerRetornoConsultaSAT(const std::string& retorno);
  void lerRetornoCancelamentoSAT(const std::string& retorno);
  void verificarDelimitador(const std::string& retorno) const;
  std::string Endereco(const std::string& caminho) const;
  void PreparaRequisicao();
  // The address of a file the SAT manager rendered, accepted only on this
  // client's SAT manager.
  std::string EnderecoArquivoSAT(const std::string& retorno) const;

  std::string FPortaSat, FIpSat, FSerie;
  double FSequencialPDV = 0;
  double FIdCupomNumero = 0;
  std::string FIdCupom, FDelimitador, FDescricao, FChave, FNumeroCupom, FProtocolo, FStat, FNumeroCupomConsulta,
      FNomeImpressora, FFormaImpressao, FDataEmissao, FHoraEmissao;
};

}  // namespace nf::edoc
