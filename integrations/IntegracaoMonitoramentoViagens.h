// TF_IntegracaoMonitoramentoViagens ("Integração Monitoramento de Viagens"):
// one load list of one company against the company's trip-monitoring
// service over REST, chosen by KORVA_VEN.PARAMETROS.LAYOUT_INTEGRACAO: "P"
// Pathfind, "T" Trafegus, "X" Ravex. Addresses, users, passwords and tokens
// come from the integration console (KORVA_MAT.INTEGRACAO_API and
// _RECURSO); every call is logged in KORVA_MAT.INTEGRACAO_LOG by the form's
// own writer (GravaLogIntegracao), on the shared session, without a
// transaction of its own.
//
// The electronic-documents manager creates one per eligible load list, sets
// vCodigoEmpresa and vSequencialRomaneio, calls FormShow and btn_EnviaClick
// without showing it and reads vViagemFaturada and memoRetorno. Everything
// runs without a display. The buttons never let an exception out.
//
// Progress lines go to EscreveGerenciador when it is set and takes them (the
// manager is visible), otherwise to memoRetorno.
//
// The order-routing screen of the host supplies three values that this
// module cannot read: vCodigoEquipamento, vFretePadrao and
// vDescricaoTipoCliente. Unset, the vehicle send refuses with a red line, the
// routing return takes freight mode "0" and the reference group takes the
// customer type's own description (KORVA_FIN.TIPO_CLIENTE.DESCRICAO).
//
// Safety: the API's password and token go only into the Authorization
// header or the login body; log rows, progress lines and the memo never
// carry them (the login object's "uuid" and the replies' tokens are
// masked); the stored token is bound, never written into a statement.
// Address values are percent-encoded.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "integrations/RequisicaoMonitoramento.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

namespace nf::integracoes {

class TF_IntegracaoMonitoramentoViagens;
extern TF_IntegracaoMonitoramentoViagens* F_IntegracaoMonitoramentoViagens;

class TF_IntegracaoMonitoramentoViagens : public ui::TForm {
public:
  explicit TF_IntegracaoMonitoramentoViagens(ui::TComponent* owner);
  ~TF_IntegracaoMonitoramentoViagens() override;
  std::string className() const override { return "TF_IntegracaoMonitoramentoViagens"; }

  // --- components ---
  ui::TPanel* PanelTopo;
  ui::TLabel* LabelPlaca;
  ui::TLabel* LabelTransportador;
  ui::TLabel* LabelRomaneio;
  ui::TGroupBox* GroupProgresso;
  ui::TRichEdit* memoRetorno;
  ui::TPanel* PanelOperacoes;
  ui::TLabel* LabelOperacoes;
  ui::TButton* btn_Envia;
  ui::TButton* btnCorrige;
  ui::TButton* btnCancela;
  ui::TButton* btnEnviaCarga;
  ui::TButton* btnProcessaRetorno;
  ui::TButton* btnCancelaRota;
  ui::TButton* btnEnviaPedidos;

  db::TQuery Q_Parametros, Q_ParametrosIntegracao, Q_ValidaToken, Q_Romaneio, Q_ValidaRotaIdRomaneio,
      Q_ValidaStatusRomaneio, Q_ValidaRotaMonitoramentoPOI, Q_BuscaAjudanteRomaneio, Q_ValidaClienteRavex, Q_Pedido,
      Q_ItemPedido, Q_ViagemFaturada, Q_Entregas, Q_NotasFiscais, Q_ItensNotasFiscais, Q_TipoVeiculo, Q_Veiculo,
      Q_InserirViagemTrafegus;
  // The Trafegus trip document's queries.
  db::TQuery Q_VeiculoTrafegus, Q_MotoristaTrafegus, Q_OrigemEmpresaTrafegus, Q_LocalEntregaTrafegus,
      Q_ConhecimentosTrafegus, Q_NFeConhecimentosTrafegus, Q_ClienteUltimaEntregaTrafegus,
      Q_ConhecimentoUltimaEntregaTrafegus;

  // --- public fields ---
  int vCodigoEmpresa = 0;
  double vSequencialRomaneio = 0;
  std::string vForm;
  double vidRetornoRoteirizador = 0;
  int vIdApi = 0;
  bool vViagemFaturada = false;
  bool vErro = false;
  bool vExisteTransportadora = false;
  std::string actionButton;
  int vStatusCode = 0;
  std::string vRecurso, vJsonEnvio, vJsonRetorno, vIdentificador, vMsgRetorno;
  double vCodigoCliente = 0, vSequencialTipoCliente = 0;
  double vSequencialPedido = 0, vSequencialProduto = 0, vSequencialItemPedido = 0, vSequencialNota = 0,
         vSequencialItemNota = 0;
  std::string vIdRota;
  std::string accessToken;

  // The order-routing screen's values (equipment CODIGO, FRETE_PADRAO,
  // DESCRICAO_TIPO_CLIENTE), set by the caller that shows the form.
  std::optional<double> vCodigoEquipamento;
  std::optional<std::string> vFretePadrao;
  std::optional<std::string> vDescricaoTipoCliente;

  // The visible manager's log: true when it took the line.
  std::function<bool(const std::string& texto, ui::TColor cor)> EscreveGerenciador;
  // "Atenção! Confirma o cancelamento?!": true for Yes (a Yes/No box when unset).
  std::function<bool(const std::string& pergunta)> Confirma;

  // --- entry, queries ---
  void FormShow(ui::TObject* Sender);
  void CarregaDadosRomaneio(double CodigoEmpresa, double SequencialRomaneio);
  void openQuerys(const std::string& vProcesso);

  // --- buttons ---
  void btn_EnviaClick(ui::TObject* Sender);
  void btnCorrigeClick(ui::TObject* Sender);
  void btnCancelaClick(ui::TObject* Sender);
  void btnEnviaCargaClick(ui::TObject* Sender);
  void btnProcessaRetornoClick(ui::TObject* Sender);
  void btnCancelaRotaClick(ui::TObject* Sender);
  void btnEnviaPedidosClick(ui::TObject* Sender);

  // --- dispatchers (the result is always empty) ---
  std::string OperacaoEnvia(double AIdAPI, const std::string& AIntegracao);
  std::string OperacaoResolve(double AIdAPI, const std::string& AIntegracao);
  std::string OperacaoCancela(double AIdAPI, const std::string& AIntegracao);
  std::string OperacaoEnviaCarga(double AIdAPI, const std::string& AIntegracao);
  std::string OperacaoEnviaPedido(double AIdAPI, const std::string& AIntegracao);
  std::string OperacaoRoteirizadorRetorno(double AIdAPI, const std::string& AIntegracao);
  std::string OperacaoRoteirizadorCancelaRotas(double AIdAPI, const std::string& AIntegracao);
  std::string OperacaoRoteirizadorCancelaPedidos(double AIdAPI, const std::string& AIntegracao);

  // --- shared steps ---
  double Sequence(const std::string& ANome_Sequence);
  static void VerificaStatusHttp(int status) { monitoramento::VerificaStatusHttp(status); }
  bool ValidaParametrizacao(double AIdAPI, const std::string& AIntegracao);
  bool Autenticacao(double AIdAPI, const std::string& ARecurso);
  void exibirLog(const std::string& texto, ui::TColor cor);
  static std::string getCamposJsonString(const std::string& json, const std::string& value) {
    return monitoramento::getCamposJsonString(json, value);
  }
  void GravaLogIntegracao(const std::string& recurso, double idApi, int operacao, const std::string& descricao,
                          const std::string& chave, const std::string& jsonEnvio, const std::string& jsonRetorno,
                          int statusCode);
  void memoRetornoPropertiesChange(ui::TObject*) {}

  // --- operations run by the cycle ---
  bool ObterEstado(double AIdAPI, const std::string& ARecurso);
  bool ObterCidade(double AIdAPI, const std::string& ARecurso);
  // Trafegus master data, searches and trip (IntegracaoMonitoramentoTrafegus.cpp).
  bool EnviarMotorista(double AIdAPI, const std::string& ARecurso);
  bool EnviarAjudante(double AIdAPI, const std::string& ARecurso);
  bool EnviarVeiculoTrafegus(double AIdAPI, const std::string& ARecurso);
  bool EnviarTransportador(double AIdAPI, const std::string& ARecurso);
  bool BuscarTransportador(double AIdAPI, const std::string& ARecurso);
  bool AtualizarMotorista(double AIdAPI, const std::string& ARecurso);
  bool AtualizarAjudante(double AIdAPI, const std::string& ARecurso);
  bool AtualizarVeiculo(double AIdAPI, const std::string& ARecurso);
  bool BuscarVeiculoTrafegus(double AIdAPI, const std::string& ARecurso);
  bool BuscarMotorista(double AIdAPI, const std::string& ARecurso);
  bool BuscarAjudante(double AIdAPI, const std::string& ARecurso);
  bool InserirViagem(double AIdAPI, const std::string& ARecurso);
  // The trip document of the load list (the queries opened as InserirViagem does).
  std::string DocumentoViagem();
  // Trip status (IntegracaoMonitoramentoStatus.cpp).
  bool ConfirmarCarregamento(double AIdAPI, const std::string& ARecurso);
  bool LiberarViagem(double AIdAPI, const std::string& ARecurso);
  bool ConsultarLiberacaoViagem(double AIdAPI, const std::string& ARecurso);
  bool AtualizarViagem(double AIdAPI, const std::string& ARecurso);
  bool localizarViagemFaturadaIdentificador(double AIdAPI, const std::string& ARecurso);
  bool enviarViagemFaturada(double AIdAPI, const std::string& ARecurso);
  // Ravex fleet (IntegracaoMonitoramentoStatus.cpp).
  bool enviarTipoVeiculo(double AIdAPI, const std::string& ARecurso);
  bool localizarTransportadora(double AIdAPI, const std::string& ARecurso);
  bool enviarVeiculoRavex(double AIdAPI, const std::string& ARecurso);
  bool alterarVeiculoRavex(double AIdAPI, const std::string& ARecurso);
  // Ravex documents: deliveries, invoices and their items, the order's
  // reference group and point, products, the order and its items
  // (IntegracaoMonitoramentoRavexDocumentos.cpp).
  struct DocumentoRavex;  // one document: a row of the Ravex documents' table
  bool localizarEntrega(double AIdAPI, const std::string& ARecurso);
  bool enviarEntrega(double AIdAPI, const std::string& ARecurso);
  bool enviarNotasFiscais(double AIdAPI, const std::string& ARecurso);
  bool enviarItensNotasFiscais(double AIdAPI, const std::string& ARecurso);
  bool enviarGrupoReferencia(double AIdAPI, const std::string& ARecurso);
  bool enviarPontoReferencia(double AIdAPI, const std::string& ARecurso);
  bool alterarPontoReferencia(double AIdAPI, const std::string& ARecurso);
  bool enviarProdutos(double AIdAPI, const std::string& ARecurso);
  bool enviarPedido(double AIdAPI, const std::string& ARecurso);
  bool enviarItensPedido(double AIdAPI, const std::string& ARecurso);
  // Routing results (IntegracaoMonitoramentoRoteirizador.cpp).
  bool obterRotas(double AIdAPI, const std::string& ARecurso);
  bool obterItensRota(double AIdAPI, const std::string& ARecurso, const std::string& APlaca,
                      double idRetornoRoterizador);
  int ObterCodigoVeiculo(const std::string& APlaca, int ACodigoEmpresa, double ASequencialRomaneio);
  bool VerificaPedidoEmpresa(const std::string& APlaca, int ACodigoEmpresa, double APedido, double ARomaneio);
  bool VerificaPedidoRomaneio(const std::string& APlaca, int ACodigoEmpresa, double APedido, double ARomaneio);
  bool VerificaPedidoCancelado(const std::string& APlaca, int ACodigoEmpresa, double APedido, double ARomaneio);
  // Cancellations (IntegracaoMonitoramentoCancelamentos.cpp).
  bool ReverterLiberacaoViagem(double AIdAPI, const std::string& ARecurso);
  bool CancelarViagem(double AIdAPI, const std::string& ARecurso);
  bool cancelarViagemFaturada(double AIdAPI, const std::string& ARecurso);
  bool cancelarRota(double AIdAPI, const std::string& ARecurso);
  bool cancelarPedido(double AIdAPI, const std::string& ARecurso);
  // One operation described by `d` (the request cycle).
  bool ExecutaOperacao(const monitoramento::DescricaoOperacao& d, double AIdAPI, const std::string& ARecurso);

  // The HTTP status of the last reply received (0 before any).
  int UltimoStatus() const { return ultimoStatus_; }

  // One exchange of the current action: the authenticator installed by
  // Autenticacao, the Trafegus application header, `corpo` as
  // "application/json" when given. Every HTTP status is a reply; a failure
  // before any reply raises.
  struct Resposta {
    int status = 0;
    std::string texto;
  };
  Resposta Troca(const std::string& metodo, const std::string& url, const std::string* corpo);

private:
  struct Estado;
  void PreparaConsultasOperacoes();
  void AbreConsultaRomaneio(db::TQuery& q);
  struct Registro;
  struct Busca;
  struct PassoViagem;
  bool Registra(const Registro& r, double AIdAPI, const std::string& ARecurso);
  bool Busca_(const Busca& b, double AIdAPI, const std::string& ARecurso);
  bool Passo(const PassoViagem& p, double AIdAPI, const std::string& ARecurso);
  // Ravex documents, routing and cancellations.
  struct Rota;
  bool Documento(const DocumentoRavex& d, double AIdAPI, const std::string& ARecurso);
  void PreparaConsultasRavex();
  void AbreItensNotasFiscais();
  void EnviaDocumentosRavex(double AIdAPI);
  bool ProcessaRota(const Rota& rota, double AIdAPI);
  void GravaPendentes();
  db::TQuery& Consulta(const std::string& nome);
  // Runs the operation `operacao` with its console resource; one that this
  // version does not carry writes so in red and gives false.
  bool Opera(const char* operacao, double AIdAPI, const std::string& ARecurso);
  bool Indisponivel(const std::string& operacao);
  std::string Letra() const;
  void PreencheFalha(int status, const std::string& recurso, const std::string& json, const std::string& ident);
  void Recusa(const std::string& recurso, const std::string& ident, const std::string& texto);
  // The console checks of the request cycle; false when one failed.
  bool ConsoleValido(double AIdAPI, const std::string& ARecurso, const std::string& nomeFalha);
  void AbreConsole(double AIdAPI, const std::string& ARecurso);
  void BotaoFalhou(const std::string& mensagem, bool statusTextos, bool sem404, bool vermelho, bool recursoDaFalha);
  template <class F>
  void Botao(const char* acao, bool statusTextos, bool sem404, bool vermelho, bool recursoDaFalha, F dispatcher);
  std::unique_ptr<Estado> estado_;
  int ultimoStatus_ = 0;
};

}  // namespace nf::integracoes
