// TF_eDoc, the electronic fiscal documents manager ("Gerenciador e-Doc"):
// its pages and their queries, the entry points that open it for one kind of
// document, the progress log, the row of operation buttons and their
// dispatch by active page, the selection of rows, the emission modes and the
// service status of the outside document manager.
//
// One instance lives in F_eDoc while its caller holds it: the caller creates
// it (ui::Application()->CreateForm(F_eDoc)), calls one entry point, which
// shows it modally, and releases it. The variable is cleared when the form
// is destroyed.
//
// Active page of an operation (the facades test in this order):
//   MDF-e   the MDF-e tab is active and the form is showing
//   CT-e    the CT-e tab is active, or the trip tab is active and showing
//   NFS-e   the NFS-e tab is active and the form is showing
//   NF-e    otherwise (NF-e, load list, purchase order and DFe pages)
//
// Status button (btnAtualizaStatus):
//   enabled --status query--> disabled --TimerAtualizaStatus (180 s)--> enabled
//   (a status reply in EPEC mode or with an expired certificate leaves it
//   disabled: the timer is not armed)
//
// Operations that belong to document kinds and Parts not built in this
// version (MDF-e, NFS-e issue, NF-e voiding, the MDF-e preview...) answer
// with core::ENotAvailable "O passo <name> do gerenciador eDoc não está
// disponível nesta versão do módulo."; the facades write it in red like any
// other failure.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "edoc/Averbacao.h"
#include "edoc/ClienteEDoc.h"
#include "edoc/Documentos.h"
#include "edoc/ServicosBoletos.h"
#include "edoc/ServicosIntegracoes.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataAware.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Timer.h"
#include "runtime/BaseForms.h"

namespace nf::edoc {

// An emission mode of the NF-e.
struct TFormaEmissao {
  int16_t codigo = 1;  // tpEmis: 1 normal, 4 EPEC, 5 FS-DA, 6 SVC-AN, 7 SVC-RS
  std::string descricao = "Normal";
  std::string MotivoContingencia;
};

class TF_eDoc;
struct TRelatoriosImpressao;
struct TRelatoriosViagem;
struct TTipoDocumento;
struct PassoSupplier;
struct CancelamentoCupom;
// The manager form while one exists (see the file comment).
extern TF_eDoc* F_eDoc;

// The caller's identifier that selects the imported-document (DFe) mode.
inline constexpr const char* kIdentificadorNotaEntrada = "Ex_F_Nota_Entrada_Novo";

class TF_eDoc : public TF_Single_Form5 {
public:
  explicit TF_eDoc(ui::TComponent* owner);
  ~TF_eDoc() override;
  std::string className() const override { return "TF_eDoc"; }

  // --- data (sources are declared after their queries) ---------------------------
  db::TQuery Q_NFe, Q_NotasDestinadas, Q_Romaneio, Q_OrdemCompra, Q_Cte, Q_Viagem, Q_ViagemCteNfe, Q_NFSe,
      Q_MDFe;
  db::TQuery Q_MDFeRomaneioViagem;
  db::TQuery Q_ParametrosVendas, Q_VerificaFat_NFe_CTe, Q_NFeSelecionada, Q_UsuarioPreferencias,
      Q_VerificaControle;
  // NF-e tag queries.
  db::TQuery Q_TagsNFe, Q_TagsNFeRefComplementoEntrada, Q_nfRef_Exportacao_indireta, Q_TagsNFeRefDevolucao,
      Q_TagsNFeRefEntradaDocumentos, Q_TagsNFeRefSaidaDocumentos, Q_TagsNFeRefECF, Q_TagsNFeRefCupom,
      Q_TagsNFeRefNotasProdutor, Q_TagsNFeRefDevolucaoExportIndireta, Q_TagsNFeFatura, Q_TagsNFeDuplicatas,
      Q_TagsNFeExportacao, Q_ObsCont, Q_TagsNFeAutorizaXML, Q_TagsNFeItem, Q_TagsNFeItemDI,
      Q_TagsNFeItemDIAdicoes, Q_TagsNFeItemExportacao, Q_DetExportIndireta, Q_buscaDrawBack,
      Q_TagsNFeItemIndicadorOrigemCombustivel, Q_TagsNFePagamentoCartao, Q_ParteNFe, Q_Parte_YB;
  db::TUpdateSQL UPD_UsuarioPreferencias;
  db::TDataSource DS_NFe, DS_NotasDestinadas, DS_Romaneio, DS_OrdemCompra, DS_Cte, DS_Viagem, DS_NFSe, DS_MDFe;
  // The manager client: IdHTTP1, ServerURL, delimitador.
  TClienteEDoc Cliente;
  // Q_Parametros: the manager parameters of the current document's company.
  TParametrosEDoc Parametros;
  bool ParametrosAbertos = false;

  // --- form state ----------------------------------------------------------------
  bool FSemControle = false;
  std::string vIdentificador;
  std::string vTipo;
  int vParametroDataFaturamento = 0;
  std::string vDataFaturamento;
  int vCodigoEmpresa = 0;
  bool utilizaSistemaMonitoramento = false;
  bool utilizaIntegracaoSafeTrace = false;
  bool V_ValidaSigSifApuracaoFechamentoAbate = false;
  bool V_ExistGuiaRecolhimento = false;
  bool vPermiteContigenciaFSDA = true;
  int v_id_viagem_romaneio = 0;
  int v_sequencial_romaneio_viagem = 0;
  int v_sequencial_romaneio_selecionado = 0;
  int V_QtdeReentradaSelecionado = 0;
  bool vContingenciaCTe = false;
  // The user's entity for the printer preference (0 until looked up).
  double IdEntidadeUsuario = 0;

  // --- pages ----------------------------------------------------------------------
  ui::TPageControl* PageControl1;
  ui::TTabSheet *TabSheetNFe, *TabSheetCTe, *TabSheetNFSe, *TabSheetRomaneio, *TabSheetOrdemCompra,
      *TabSheetViagem, *TabSheetMDFe, *TabSheetDFe;
  // NF-e page: the invoice as labelled data fields.
  ui::TDBText *DBTextIdNota, *DBTextTipo, *DBTextDocumento, *DBTextEntidade, *DBTextEmpresa, *DBTextEmissao,
      *DBTextValor, *DBTextChaveAcesso, *DBTextSituacao, *DBTextModo, *DBTextProtocolo, *DBTextCriacao;
  ui::TGroupBox* GroupCancelamento;
  ui::TDBText *DBTextProtocoloCancelamento, *DBTextUsuarioCancelamento;
  ui::TPopupMenu* PopupMenuChave;
  ui::TMenuItem* CopiarChaveAcesso1;
  // DFe page.
  ui::TDBText *DBTextDFeDocumento, *DBTextDFeEmitente, *DBTextDFeSituacao, *DBTextDFeModo, *DBTextDFeChave;
  // Grid pages.
  ui::TcxGrid *cxGridRomaneio, *cxGridOrdemCompra, *cxGridCte, *cxGridViagem, *cxGridNFSe, *cxGridMDFe;
  ui::TcxGridDBTableView *DBTVRomaneio, *DBTVOrdemCompra, *cxGridDBTCTeAvulso, *cxGridDBTViagem,
      *cxGridNFSeDBTb, *cxGridDBTVMDFe;
  ui::TcxGridColumn* DBTVOrdemCompraIdNotaFiscal;

  // --- panels and buttons ----------------------------------------------------------------
  ui::TPanel* Panel1;  // operations
  ui::TLabel *lblOperacoes, *lblExtras, *lblImpressao;
  ui::TSpeedButton *btnEnvia, *btnResolve, *btnCancela, *btnImprime, *btnPreview, *btnReenvia, *btnExporta,
      *btnInutiliza, *btnEncerra, *btnObservacoes, *btnDocumentos, *btnTermoCompromisso,
      *btnObservacoesCompraGado, *btnComprovante, *BtnCertificados, *btnDesfazer, *BtnMonitoramento,
      *btnInserirCondutor, *btnExportaRomaneioExcel;
  ui::TPanel* Panel4;  // selection buttons
  ui::TSpeedButton *b_SelecionarTodos, *b_DesmarcarTodos, *b_InverterSelecao;
  ui::TPanel* pnlVerificaCertificado;
  ui::TLabel *lblInfoCertificado, *lblInfoDataCertificado;
  ui::TPanel* Pnl_Impressao;  // pre-printed forms (eDocImpressaoNota.cpp)
  ui::TLabel *lblOperacoesPy, *lblCancelamentoPy, *lblExtrasPy;
  ui::TSpeedButton *btnImprimeNota, *BtnCancelaIntegral, *BtnCancelaFormulario, *btnDocumentosPy, *btnComprovantePy;
  ui::TCheckBox* CheckUtilizaImpressaoEdoc;
  ui::TComboBox* ComboBoxImpressoras;
  ui::TPanel* pnlGerenciador;
  ui::TGroupBox* GroupBoxEdoc;  // "Gerenciador e-Doc"
  ui::TLabel *lblAmbiente, *lblScan, *lblSefaz;
  ui::TComboBox* comboModo;
  ui::TSpeedButton* btnAtualizaStatus;
  ui::TGroupBox* GroupBoxMotivoContingencia;
  ui::TComboBox* ComboBoxMotivoContingencia;
  ui::TPanel* pnlStatusComunicacaoManager;
  ui::TMemo* MemoMensagemFalhaComunicacao;
  ui::TGroupBox* GroupBoxProgresso;  // "Progresso"
  ui::TRichEdit* RichProgresso;
  ui::TPanel* pnlAlerta;
  ui::TSpeedButton* btnContingencia;
  ui::TLabel* lblTextoDocumentosPendentes;
  ui::TTimer *TimerAtualizaStatus, *TimerStandBy;

  // --- entry points ------------------------------------------------------------------
  void gerenciarNFe(int32_t id_nota_fiscal, TNFe& nfe);
  void gerenciarRomaneio();
  void gerenciarOrdemCompra(int32_t id_ordem_compra);
  void gerenciarCTe();
  void gerenciarViagem();
  void gerenciarMDFe();
  void gerenciarNFSe(int32_t id_nota_fiscal);

  // --- the frame ----------------------------------------------------------------------
  // The first page query with a current row (see Q_NFe ... Q_MDFe), else
  // Q_NotasDestinadas in the imported-document mode; nullptr when none.
  db::TQuery* documentoCorrente();
  core::Variant EmpresaDocumentoCorrente();
  // The same as a whole number, 0 without a current document.
  int EmpresaDocumentoCorrenteInteira();
  void registraResultadoViagem(const TResultadoViagem& r, const std::string& sucesso);
  // Q_Parametros for the current document's company, opened once.
  const TParametrosEDoc& ParametrosEmpresa();
  bool setarParametrosEDoc(const core::Variant& cnpj);
  void abrirParametrosVendas();
  void verificarViagemRomaneio(int sequencial_romaneio);
  void habilitaEdoc_Nfe_Cte(int sequencial_romaneio);
  // The load list's (or the trip's) closed manifests on the MDF-e page.
  void habilitaEdocViagem(int sequencial_romaneio);
  void verificarMDFeViagem(int sequencial_romaneio, int id_cte_viagem);
  // Whether the cattle purchase order has an ICMS payment guide (only when
  // the company's purchase-order parameters ask for guides).
  bool existeGuiaRecolhimento(const core::Variant& idOrdemCompra, const core::Variant& empresa);
  bool ImportadoDFe();
  void ajustarPaginaAtiva();
  // Page predicates of the facades.
  bool abaMDFeVisivel() const;
  bool abaCTeVisivel() const;
  bool abaNFSeVisivel() const;
  bool abaRomaneioVisivel() const { return TabSheetRomaneio->TabVisible; }
  bool abaOrdemCompraVisivel() const { return TabSheetOrdemCompra->TabVisible; }
  bool abaNFeVisivel() const { return TabSheetNFe->TabVisible; }

  // --- progress log, buttons, selection (the shared operations) ---------------------
  void exibirLog(const std::string& texto, ui::TColor cor);
  void exibirRetornoDocumento(const TRetornoManager& retorno, const std::string& rotulo);
  void exibirErroLog(const std::string& mensagem);
  void habilitarBotoes(bool habilitar, bool manterExtras);
  void exibirFalhaComunicacao(bool visivel, const std::string& texto);
  void marcarOrdemCompra(int valor);
  void marcarRomaneio(int valor);
  void marcarViagem(int valor);
  void marcarCTe(int valor);
  void inverterOrdemCompra();
  void inverterRomaneio();
  void inverterViagem();
  void inverterCTe();
  // Fill key list 1 from the visible tab and reopen Q_NFeSelecionada.
  db::TQuery& selecionarNFe();
  void verificaSelecaoAutorizada(db::TDataSet& selecao);
  void enviarFacade();
  void resolverFacade();
  void consultarFacade(const std::string& chave, TRetornoManager& retorno, double id);
  void atualizarStatusFacade();
  void cancelarFacade();
  void inutilizarFacade();
  void exportarXmlFacade();
  void reenviarEmailFacade();
  void dadosCancelamento(const std::string& justificativa, const std::string& motivo, int reimprime,
                         int id_recepcao_produto, int sequencial_pedido_destino, bool cancelamento_nota);

  // --- NF-e text -------------------------------------------------------------------
  // The whole TX2 of one NF-e into nfe.NFe (a new list) and nfe.chave_acesso;
  // stored in the invoice's row. Raises on the build's checks.
  void montarTX2NFe(TNFe& nfe);
  void montarReferenciasTX2NFe(core::TStringList& linhas, double id_nota);
  void montarCobrancaTX2NFe(core::TStringList& linhas, double id_nota);
  void montarExportacaoTX2NFe(core::TStringList& linhas, double id_nota);
  void montarObsContTX2NFe(core::TStringList& linhas, double id_nota);
  void montarAutXMLTX2NFe(core::TStringList& linhas, double id_nota);
  void montarItensTX2NFe(core::TStringList& linhas, double id_nota);
  void montarDITX2NFe(core::TStringList& linhas, double id_item_nota);
  void montarAdicoesTX2NFe(core::TStringList& linhas, double id_item_nota);
  void montarDetExportTX2NFe(core::TStringList& linhas, double id_item_nota);
  void montarOrigemCombustivelTX2NFe(core::TStringList& linhas, double id_item_nota);
  void montarPagamentoTX2NFe(core::TStringList& linhas, double id_nota);
  void validarCategoriaNotaEntrada(const std::string& tpNF, double id_nota);
  void validarSerieEmitentePessoaFisica(int serie, bool pessoaFisica);
  void gravarTX2NFe(const TNFe& nfe);
  // The environment letter of the tag queries ("P" when unknown).
  std::string letraAmbiente();

  // --- NF-e issue -------------------------------------------------------------------
  // The NF-e's steps of the shared road (kTipoNFe).
  void iniciarEnvioNFe(db::TQuery& selecao);
  void concluirLoteNFe(db::TQuery& selecao);
  void concluirEnvioNFe(db::TQuery& selecao);
  // Supplier Pay's billing and bank slips, then the card sales.
  void faturarSupplierPay();
  bool podeEnviarLoteNFe(db::TQuery& selecao);
  bool adicionarNFeAoLote(db::TQuery& selecao, core::TStringList& lote);
  void aplicarEExibirNFe(const TRetornoManager& retorno);
  void enviarNFe(const std::string& id_nota, const std::string& chave, TRetornoManager& retorno);
  void interpretarRetornoManager(double id, const std::string& chave, const std::string& linha,
                                 const std::string& formaEmissao, bool reconsultar, TRetornoManager& retorno);
  // One consult reply line to a record: its fields and the state mapping.
  TRetornoManager converterSituacaoManager(const std::string& linha, double idDocumento);
  void aplicarRetornoNFe(const TRetornoManager& retorno, bool permiteReenvio);
  void marcarNFeEmProcessamento(double id_nota);
  void marcarNFeEmDigitacao(double id_nota);
  void marcarNFeAutorizada(const TRetornoManager& retorno);
  void gravarXMLNFe(const TRetornoManager& retorno);
  void denegarNFe(double id_nota);
  void descartarNFe(const std::string& chave);
  void registrarFormaEmissaoNFe(TNFe& nfe);
  void validarRegraTransportadora(double id_nota);
  void atualizarNumeracaoNFe(db::TQuery& selecao);
  void validarDatasFaturamento();
  void validarDataFaturamento(const std::string& dataFaturamento, core::TDateTime dataSaida, int empresa);
  std::string descreverSituacao(const std::string& situacao);
  std::string extrairXMLRetorno(const std::string& xml);
  // A follow-up step after an issue whose Part is not built in this version:
  // says so in the progress log (red) and does nothing.
  void passoPosEmissao(const std::string& passo);

  // --- NF-e resolve, cancellation, e-mail and XML export --------------------------
  // Q_cancelamento: one invoice row for :ID_NOTA_FISCAL, its cancellation
  // date the server's now while it has none (DATA_CANCELAMENTO_NFE).
  db::TQuery Q_cancelamento, Q_MDFeDocumentos, Q_email;
  // The reprint indicator handed to the cancellation dialog ("1" when an
  // outgoing invoice is selected).
  std::string vReimpressaoCancelamento = "0";
  void resolverNFeSemChave(double id_nota);
  void concluirResolveNFe(db::TQuery& selecao);
  bool VerificaBO(double AID_NFe);
  void verificaSelecaoCancelamento(db::TDataSet& selecao);
  void gerenciaCancelamento(db::TQuery& selecao);
  // gerenciaCancelamento, then the trip's cancellation at the monitoring
  // service when the company uses it.
  void gerenciaCancelamentoComViagem(db::TQuery& selecao);
  void cancelarNFe(const std::string& chave, double id_nota);
  void executarCancelamentoNFe(double id_nota, const core::Variant& data_cancelamento);
  // State C with its XML, protocol and date. `cancelamentoExecutado`: the
  // caller already ran the database cancellation in this run (it is never
  // run twice for one cancellation).
  void setarSituacaoNFeCancelada(double id_nota_fiscal, const std::string& chave_acesso,
                                 const std::string& numero_protocolo_cancelamento,
                                 const std::string& data_cancelamento, bool cancelamentoExecutado = false);
  std::string obterXMLCancelamento(const std::string& chave);
  // GroupCancelamento shown after a cancellation on the NF-e page.
  void exibirGrupoCancelamento();
  // The bank slips' e-mail after the invoices', when the company sends them
  // and the user says so.
  void reenviarBoletosNFe(db::TQuery& selecao);
  // The NFS-e page's export of one invoice; false on the other pages.
  bool exportarXMLNFSe(const std::string& chave, const std::string& caminho, double id_nota);

  // --- after an issue: Supplier Pay, card sales, trips, traceability, webhook -----
  // (eDocPosEmissao.cpp). The neighbours are reached through
  // ServicosIntegracoes(); the per-row guards write the failures in red.
  db::TQuery Q_SupplierPayClientes, Q_SupplierPayPreAutorizacao, Q_SupplierPayFaturamento, Q_SupplierPayBoletos,
      Q_SupplierPayCancelamento, Q_SupplierNotaCancelamento, Q_VendasCartao, Q_HistoricoTransacaoCartao,
      Q_RomaneioEnvioXMLMonitoramento, Q_RomaneioEnvioMonitoramentoViagem, Q_RomaneioXMLSafeTrace;
  // The REST trip screens made by enviarMonitoramentoViagens; they live as
  // long as the manager.
  std::vector<std::unique_ptr<IMonitoramentoViagens>> MonitoramentosViagens;
  void validarPreAutorizacoesSupplierPay();
  void consultarPagamentosCartao();
  void enviarFaturamentoSupplierPay();
  void solicitarBoletosSupplierPay();
  void executaPassoSupplierPay(db::TQuery& bloco, const PassoSupplier& passo);
  void capturarVendasCartao();
  void cancelarFaturamentoSupplierPay(double id_nota_fiscal);
  void enviarXMLViagem();
  void cancelarXMLViagem();
  void enviarXMLSafeTrace();
  void enviarMonitoramentoViagens();
  // Raises "Erro ao comunicar com o WebHooks " CR message when the post
  // fails or is not answered "OK".
  void enviarReclassificacaoWebhook(const std::string& romaneio, const std::string& operacao);
  void BtnMonitoramentoClick(ui::TObject* Sender);
  // Whether the load list has an item that entered through a product account
  // (the reclassification's goods).
  bool romaneioPossuiItens(double sequencial_romaneio);
  // Aborts (after its warning) when the selection may not be un-billed.
  void verificaSelecaoFaturamento(db::TDataSet& selecao);
  // The retained ICMS-ST units the output note used go back to its entry
  // items; runs in the caller's transaction (the caller commits).
  void restaurarUnidadesICMSSTRetido(const std::string& nota_saida);
  // Whether the technical note is in force for the MDF-e's company, model
  // and the manager's environment.
  bool notaTecnicaVigente(const std::string& codigo, double versao, double id_mdfe);
  bool notaTecnica2021001Vigente(double id_mdfe);

  // --- bank slips after an issue (eDocBoletos.cpp) -------------------------------
  db::TQuery Q_Documentos_Financeiros, Q_ParametrosPlugBoleto, Q_NotasPlugBoleto, Q_NotaSaidaPlugBoleto,
      Q_SolicitaPlugBoleto, Q_Obs_Bancos;
  // The unswitched SQL of Q_ParametrosPlugBoleto; every run starts from it.
  std::string FSQLPlugBoleto;
  void gerenciarBoletosNFe(db::TQuery& selecao);
  void gerarBoletosNFe(db::TQuery& selecao, TOperacaoBoleto operacao);
  void registrarBoletosPlugBoleto();
  std::string retornarTipoRemessa();
  bool verificarHomologacaoBoletos();
  void solicitarBoletosPlugBoleto();
  void gerarNossoNumero(int32_t sequencial_titulo_receber);
  void reabrirNotasPlugBoleto();
  void restaurarSQLPlugBoleto();
  void fecharConsultasPlugBoleto();
  void Q_ParametrosPlugBoletoBeforeOpen(db::TDataSet& DataSet);
  void Q_NotasPlugBoletoBeforeOpen(db::TDataSet& DataSet);
  void Q_NotaSaidaPlugBoletoBeforeOpen(db::TDataSet& DataSet);
  void Q_Obs_BancosBeforeOpen(db::TDataSet& DataSet);
  void Q_SolicitaPlugBoletoBeforeOpen(db::TDataSet& DataSet);
  // The queries, handlers and SQL of this block and the one above; called by
  // the constructor.
  void PreparaConsultasPosEmissao();

  // --- expedition file and carrier e-mail (eDocExpedicao.cpp) ------------------------
  // After a send or an e-mail resend on the load-list page: the carriers'
  // notices listing the invoices of their load lists (key 15: the authorised
  // selected invoices), then each selected invoice's expedition file in its
  // client's layout (LayoutExpedicao.h), attached to one notice per client
  // address. Failures are red lines; only a query that fails raises.
  db::TQuery Q_ClienteExpedicao, Q_VerificaLayoutExp, Q_LayoutArquivoCampos, Q_LocalizaFormatoCampo,
      Q_FormatoLayout, Q_ColunasDadosExpedicao, Q_AutoTextoExpedicao, Q_PedidoNotaExpedicao,
      qryInserirNotificacoes, qryInserirAnexoNotificacao, Q_FormatarNumeroMascara, Q_FormatarDataMascara,
      Q_PreencherCampoTexto;
  db::TQuery Q_Transportadora, qryAutoTexto, Q_DadosEmailTransp, Q_InserirNotificacao;
  // 1 once the current invoice's shipped records were found, 0 after a red line.
  int FcontrolaExibicaoMSGExpedicao = 0;
  // The auto-text of the last notice exists.
  bool vExisteAutoTexto = false;
  // The field being rendered, "n - label", for the format line.
  std::string vCampoLayoutExpedicao;
  void PreparaConsultasExpedicao();
  void EnviarEmailTransportadora(db::TDataSet& selecao);
  void enviarArquivosExpedicao(db::TDataSet& selecao);
  void gerarArquivoExpedicao(db::TQuery& campos, const std::string& numeroDocumento, const core::Variant& empresa,
                             const std::string& nomeDestinatario, double idLayout, double idNota,
                             double idEntidade);
  // Formats T, P, F and I: one line per record of `dados` into `arquivo`.
  void formatarCampoLayout(db::TDataSet& dados, const std::string& formato, double idLayout,
                           const std::string& arquivo);
  std::string retornarFormatoLayout(double idLayout);
  std::string preencherCampoTexto(const std::string& mascara, const core::Variant& valor);
  std::string formatarNumeroMascara(const core::Variant& valor, const std::string& mascara);
  std::string formatarDataMascara(const std::string& valor, const std::string& mascara);
  void enviarArquivoExpedicaoEmail(const std::string& arquivo, const std::string& email,
                                   const core::Variant& empresa, const std::string& numeroDocumento,
                                   const std::string& idNota);

  // --- CT-e road (CT-e and trip pages) -----------------------------------------
  // A CT-e row on this road:
  //   D --send--> P (before its text is built) --reply--> A | G | C | stays P
  //   P --resolve--> the manager's state; rejected or lost: discarded, D
  //   A --cancel--> P (own commit) --manager 101/135--> C
  // Q_CTeSelecionado: the CT-es of key list 1 (selecionarCTe).
  db::TQuery Q_CTeSelecionado;
  // The CT-e emitter the voiding window starts with (0: the company's own).
  double Emitente_CTe = 0;
  bool paginaCTeAtiva() { return abaCTeVisivel(); }
  db::TQuery& selecionarCTe();
  // The CT-e's steps of the shared road (kTipoCTe).
  bool verificaNFeViagemCTe(db::TQuery& selecao, const std::string& operacao);
  bool enviarCTeUmAUm(db::TQuery& selecao, TRetornoManager& retorno);
  bool adicionarCTeAoLote(db::TQuery& selecao, core::TStringList& lote);
  void aplicarEnvioCTe(const TRetornoManager& retorno);
  void aplicarResolveCTe(const TRetornoManager& retorno);
  void falhaAplicacaoCTe(double id_cte, const std::exception& erro);
  void obterFormaEmissaoCTe(TFormaEmissao& forma);
  void setarFormaEmissaoCTe(TCTe& cte);
  // Mode, state P and text of one CT-e about to be sent.
  void prepararEnvioCTe(TCTe& cte);
  void aplicarRetornoCTe(const TRetornoManager& retorno, bool descartar);
  void gravarXMLCTe(const TRetornoManager& retorno);
  void exibirRetornoCTe(const TRetornoManager& retorno);
  // The insurance steps after a send or resolve and after a cancellation.
  void averbarCTe(db::TQuery& selecao);
  void cancelarAverbacaoCTe();
  void descartarCTe(const std::string& chave);
  void setarSituacaoCTeProcessamento(double id_cte);
  void setarSituacaoCTeAutorizado(const TRetornoManager& retorno);
  void setarSituacaoCTeDenegado(double id_cte);
  void setarSituacaoCTeDigitacao(double id_cte);
  void setarSituacaoCTeCancelado(const std::string& chave, const std::string& origem, double id_cte);
  // The CT-e's text: true admits it to a send (findings in the log).
  bool validarTagsCTe(const std::string& rotulo, int32_t id_cte);
  void montarTX2CTe(TCTe& cte);
  void gravarTX2CTe(const TCTe& cte);
  // Cancellation.
  void verificaSelecaoCancelamentoCTe(db::TDataSet& selecao);
  void gerenciarCancelamentoCTe(db::TQuery& selecao);
  void cancelarCTe(double id_cte);
  bool existeMDFeAtivoCTe(double id_cte, double id_nota, std::string& descricaoSituacao);
  bool existeTituloRecebidoCTe(double id_cte);
  int documentoEmitidoForaSistema(double id_cte);
  void cancelarCTeBanco(double id_cte, const core::Variant& dataCancelamento, const std::string& justificativa);
  std::string validaRetornoCancelamentoCTe(const std::string& resposta, double id_cte,
                                           const std::string& justificativa);
  std::string consultarXMLCancelamentoCTe(const std::string& chave);
  std::string ultimoRetornoCancelamentoCTe;
  // Modes and status.
  void carregarModosCTe();
  void alterarModoCTe(const std::string& modo);
  void atualizarStatusCTe();
  void validarStatusCTe(const std::string& retorno);
  std::string retornaModoCTe();
  // A check of the CT-e or trip grid: the action buttons follow the species
  // of the last selected CT-e.
  void marcacaoCTeAlterada(ui::TObject* Sender);
  // --- cargo-insurance registration of the CT-e (eDocAverbacao.cpp) ----------------
  // The CT-e page's btnAverbarSeguroManual and the trip page's
  // btnAverbarSeguro, both "Averbar Seguro".
  ui::TSpeedButton *btnAverbarSeguroManual = nullptr, *btnAverbarSeguro = nullptr;
  db::TQuery Q_CtePendenteAverbacaoSeguro;
  void CriaBotoesAverbacao();
  void btnAverbarSeguroClick(ui::TObject* Sender);
  // After a send, resolve or cancellation, and on demand: the selection's
  // CT-es and the pending cancellations; failures re-mark and go to the log.
  void gerenciaAverbacaoSeguro(db::TQuery& selecao);
  // Key list 1 and Q_CTeSelecionado hold the cancelled CT-es whose
  // registration's cancellation is still to be retried.
  db::TQuery& selecionarCTeAverbacaoPendente();
  void averbarSeguroCTes(db::TDataSet& ctes);
  TXMLAverbacao averbarCTe(bool cancelamento, double id_cte);
  TEnvioAverbacao carregarDadosAverbacao(double id_cte);
  static TXMLAverbacao interpretarRetornoAverbacao(const std::string& retorno);
  void gravarRetornoAverbacao(const TXMLAverbacao& retorno, bool cancelamento, double id_cte);

  // --- observations ------------------------------------------------------------------
  // The observation of the first selected document of one kind: a union of
  // one select per kind ("ne", "ns", "ct", "mdf" as TIPO, OBSERVACOES, ID),
  // each filtered by its own key parameter (ID_NOTA_FISCAL, ID_CTE, ID_MDFE;
  // one left unset gives no row). Cached, never written through: the
  // observation dialog's save writes the documents.
  db::TQuery Q_Observacoes;
  db::TUpdateSQL UPD_Observacoes;
  db::TDataSource DS_Observacoes;
  void PreparaObservacoes();
  void observacoes();
  // Aborts with a warning when the invoice selection's observations may not
  // be changed: none selected, or some not in typing and none cancelled.
  void verificaSelecaoObservacoes(db::TDataSet& selecao);
  void btnObservacoesRomaneioClick(ui::TObject* Sender);

  // --- trips and freight letters (eDocViagem.cpp, eDocCartaFrete.cpp) --------------
  // The trip page's own buttons, on pnlBotoesViagem (other trip actions sit
  // beside them). A freight letter:
  //   new --first print (register row committed once the report returned)--> printed
  //   printed --reprint, draft ("Sem Valor")--> printed, no register row
  //   printed --reprint by a second-copy user, draft cleared--> one more register row
  ui::TPanel* pnlBotoesViagem = nullptr;
  ui::TSpeedButton *btnDesfazerFaturamentoCTe = nullptr, *btnObservacoesViagem = nullptr;
  // The trip whose MDF-es the MDF-e page shows (the trip page's scroll).
  int v_id_cte_viagem_atual = 0;
  // Q_CartaFrete: the new letters (key 6); Q_CartaFreteImpressa: the printed
  // ones (key 5); qryImpressaocartaFrete: one letter's register rows;
  // Q_CTE_Viagem_Abastecimento: the fuelling orders of the CT-es of key 5.
  db::TQuery Q_CartaFrete, Q_CartaFreteImpressa, qryImpressaocartaFrete, Q_CTE_Viagem_Abastecimento;
  db::TUpdateSQL UPD_ImpressaoCartaFrete;
  void CriaComponentesViagem();
  void PreparaCartaFrete();
  void Q_ViagemAfterOpen(db::TDataSet& DataSet);
  void Q_ViagemAfterScroll(db::TDataSet& DataSet);
  void btnDesfazerFaturamentoCTeClick(ui::TObject* Sender);
  void desfaturarCTe(const core::Variant& id_cte_viagem, const core::Variant& id_cte);
  void btnObservacoesViagemClick(ui::TObject* Sender);
  // Aborts after its warning: none selected, or one not in typing.
  void verificaSelecaoObservacoesCTe(db::TDataSet& selecao);
  // `imprime`: on the printer without its dialog; false previews.
  void imprimeCartaFrete(bool imprime);
  void registrarImpressaoCartaFrete(const core::Variant& sequencial_carta_frete);
  void reimprimirCartaFrete(bool imprime);
  void geraNotaEntradaCartaFrete();
  void previewAbastecimentoViagem(bool imprime);
  // Whether the user may register second copies (KORVA_FIS.PARAMETROS_USUARIO_2VIA).
  bool permiteSegundaViaCartaFrete();
  // The letter and fuelling reports (built on first use, freed with the form).
  TRelatoriosViagem& RelatoriosViagem();
  std::unique_ptr<TRelatoriosViagem, void (*)(TRelatoriosViagem*)> relatoriosViagem_{nullptr, nullptr};
  // Whether the new letters of the last print were printed (their inbound
  // notes are generated only then).
  bool cartasNovasImpressas_ = false;
  // The load-list page's "Exportar para Excel" and its number formats.
  void btnExportaRomaneioExcelClick(ui::TObject* Sender);
  void Q_RomaneioAfterOpen(db::TDataSet& DataSet);

  // --- emission modes and service status ------------------------------------------
  void carregarModosNFe();
  void desabilitarItemModo(int indice);
  void obterFormaEmissaoNFe(TFormaEmissao& forma);
  std::string obterMotivoContingencia();
  void carregarMotivosContingencia(const std::string& texto);
  void setarFormaEmissaoNFe(double id_nota, int16_t codigo);
  void lerModoManager();
  void alterarModoNFe(const std::string& modo);
  void validarModo(const std::string& retorno);
  void atualizarStatusNFe();
  std::string validarStatus(const std::string& retorno);
  bool verificarCertificadoVencido(const std::string& retorno);
  bool verificarServicoParalisado(const std::string& retorno);
  void VerificaVencimentoCertificado(const std::string& tipo);
  void HabilitarControleContingenciaEPEC(bool habilitar);
  void TrataIndicadoresContingencia(const TFormaEmissao& forma);

  // --- printer preference -------------------------------------------------------------
  void carregarPreferenciasImpressao();
  void carregarImpressorasEdoc(const std::string& impressoras, const std::string& salva);
  void gravarPreferenciasImpressao();

  // --- printing, previews and receipts (eDocImpressao.cpp, eDocComprovantes.cpp) ---
  // Paths of the PDFs downloaded by one NF-e preview.
  std::vector<std::string> sDanfes;
  // The conference, receipt and stub-list reports with their queries
  // (created on first use).
  TRelatoriosImpressao& Relatorios();
  void imprimeFacade();
  void previewFacade();
  void previewNFe();
  void previewNFSe();
  void previewCTe();
  void processarDFeImportado();
  std::string impressoraEdocSelecionada();
  void configurarImpressaoUnidadeTributada();
  void btnComprovanteClick(ui::TObject* Sender);
  void imprimeComprovante(int linhas, bool Visualiza);
  void imprimeRelacaoCanhotos(bool Visualiza);

  // --- pre-printed invoices (eDocImpressaoNota.cpp, eDocImpressaoNota.h) ------------
  // The invoice and its items as the paper layouts read them; the data
  // sources and pipelines of the invoice being printed; the layout row; the
  // report printed now (owned by the form, replaced for each invoice).
  db::TQuery Q_NotaFiscal, Q_ItemNota, ppQ_Reports;
  db::TDataSource DS_NotaFiscal, DS_ItemNota;
  std::unique_ptr<report::TDataSetReportData> RBpp_NotaFiscal, RBpp_ItemNota;
  report::TReport* CurrentReport = nullptr;
  void CriaPainelImpressao();
  void btnImprimeNotaClick(ui::TObject* Sender);
  void BtnCancelaIntegralClick(ui::TObject* Sender);
  void BtnCancelaFormularioClick(ui::TObject* Sender);
  void Q_NotaFiscalAfterScroll(db::TDataSet& DataSet);
  void habilitaControlesImpressao(bool habilitar, int habilitarCasoException);
  bool validarSelecaoImpressao(db::TDataSet& selecao);
  void AtribuiPropriedadesImpressora();
  void imprimirNotaFormulario(db::TQuery& selecao);
  void CriaNovoReport();
  void removerFontesDadosNota();
  void criarFontesDadosNota(double id_nota);
  // Raises "Problemas ao setar a situação da Nota para Impressa! " CR message.
  void marcarNotaImpressa(double id_nota);
  void cancelarImpressao(int pImprime);
  void cancelarNotaImpressa(double id_nota);

  // --- NFS-e issue (eDocNFSe.cpp, eDocTX2NFSe.cpp; the kind's row kTipoNFSe) -------
  // Key list 1 from the ticked rows of the NFS-e grid; Q_NFeSelecionada.
  db::TQuery& selecionarNFSe();
  // The NFS-e service's fixed status: no request.
  void validarStatusNFSe();
  void enviarNFSeFacade();
  // The kind's own batch road: the RPS of each row, the send, and each reply
  // line (a duplicate RPS consulted, else the key dialog, the resolve and the
  // consult by handle) applied. Always true.
  bool enviarLoteNFSe(db::TQuery& selecao, TRetornoManager& retorno);
  // One RPS into rNFe.NFe (a new list), stored in the invoice's row.
  void gerarNFSe(TNFe& rNFe);
  void adicionarImpressoraTX2NFSe(core::TStringList& linhas);
  // `id`: the invoice of a reply without an integration id (0 on the send).
  void interpretarRetornoNFSe(const std::string& linha, TRetornoManager& retorno, double id = 0);
  void aplicarRetornoNFSe(const TRetornoManager& retorno);
  void resolverNFSeFacade();
  void resolverLoteNFSe(db::TQuery& selecao);
  void descartarNFSe(double id_nota);
  std::string buscarHandleNFSe(double id_nota);
  std::string consultarNFSePorHandle(const std::string& handle);
  std::string consultarNFSePorIntegracao(double id_nota);
  std::string consultarNFSePorRps(const std::string& cnpj, const std::string& numero, const std::string& serie);
  std::string consultarNFSeDuplicada(const std::string& mensagem);
  void gerenciaReenvioemailsNFSe();
  void verificaSelecaoReenviarEmailNFSe(db::TDataSet& selecao);
  void gerenciaEnvioemailsNFSe(db::TQuery& selecao);
  void enviarEmailNFSe(double id_nota, const std::string& nome, const std::string& numero, double id_entidade);
  void camposEmailNFSe(double id_nota, CamposManager& campos);
  void concluirEnvioNFSe(db::TQuery& selecao);
  void atualizarSelecaoNFSe(db::TQuery& selecao);
  void concluirEmailNFSe(db::TQuery& selecao);
  void Q_NFSeAfterOpen(db::TDataSet& DataSet);

  // --- routines the NF-e and CT-e roads share (TiposDocumento.h) ---------------------
  // The kind of the page shown; the NFS-e page refuses the step as not
  // available when `passoNFSe` is given. `passoMDFe` only names the step: the
  // MDF-e page answers its own row.
  const TTipoDocumento& tipoDaAba(const char* passoMDFe, const char* passoNFSe);
  // The selection checked, sent or resolved one document at a time, with the
  // kind's own steps around (TTipoDocumento::Passos).
  void enviarDocumentos(const TTipoDocumento& tipo, db::TQuery& selecao);
  void resolverDocumentos(const TTipoDocumento& tipo, db::TQuery& selecao);
  void passoDoTipo(void (TF_eDoc::*passo)(db::TQuery&), db::TQuery& selecao);
  void statusDoTipo(const TTipoDocumento& tipo, db::TQuery& selecao);
  // The page's list read again and the selection ticked in it again.
  void remarcarSelecao(const TTipoDocumento& tipo, db::TQuery& selecao);
  void falhaDoTipo(const TTipoDocumento& tipo, db::TQuery& selecao, const std::exception& e);
  // Every document of the selection's XML into `pasta`.
  void exportarXMLSelecao(const TTipoDocumento& tipo, db::TQuery& selecao, const std::string& pasta);
  // The selection checked, confirmed and each document's e-mail sent again.
  void reenviarEmails(const TTipoDocumento& tipo);
  // The checks before a send ("E") or a resolve ("R"); each failure warns.
  // False when one failed.
  bool verificaSelecao(const TTipoDocumento& tipo, db::TQuery& selecao, const std::string& operacao);
  // The selection sent as one batch (or by the kind's own road) and each
  // reply applied to its row.
  void enviarLote(const TTipoDocumento& tipo, db::TQuery& selecao, TRetornoManager& retorno);
  std::string versaoDoLote(const TTipoDocumento& tipo);
  // The batch posted, the reply checked, then the batch consult's reply.
  std::string enviarLoteAoManager(const TTipoDocumento& tipo, const core::TStringList& lote, int64_t numeroLote);
  void consultarDocumento(const TTipoDocumento& tipo, const std::string& chave, double id, TRetornoManager& retorno);
  // One document: consult, resolve when still pending, apply. Failures are
  // written in red and not passed on; the row's rules say what a failed
  // resolve does to the document.
  // `numero` names the document in the kind's audit row.
  void resolverDocumento(const TTipoDocumento& tipo, double id, const std::string& chave, TRetornoManager& retorno,
                         const std::string& numero = "");
  // The send's reply, audited, checked, and each of its keys consulted alone.
  std::string consultarEnvioPorChave(const TTipoDocumento& tipo, db::TQuery& selecao, const core::TStringList& lote);
  // The kind's selection checked, confirmed, and cancelled with the dialog
  // alive; an error refreshes the page and is written in red; then the
  // kind's step after a cancellation. False when the user said No.
  bool cancelarDocumentos(const TTipoDocumento& tipo);
  // Aborts, after a warning, unless every selected document is authorised or
  // cancelled and there is one at least.
  void verificaAutorizadasOuCanceladas(const TTipoDocumento& tipo, db::TDataSet& selecao, const char* recusaAntes,
                                       const char* recusaDepois);
  // The document's XML from the manager into `pasta`, named after its key. A
  // failure shows an error box, re-enables the buttons and is raised again.
  void exportarXMLDocumento(const TTipoDocumento& tipo, const std::string& chave, const std::string& pasta);
  [[noreturn]] void falhaExportacaoXML(const std::exception& e);
  // One e-mail request per registered invoicing address of `id_entidade`.
  // Failures re-enable the buttons and are written in red, not passed on.
  void enviarEmailDocumento(const TTipoDocumento& tipo, const std::string& chave, const std::string& nome,
                            const std::string& numero, double id_entidade, double id = 0);

  // --- hand-over of the cancellation dialog -----------------------------------------
  struct TDadosCancelamento {
    std::string justificativa, motivo;
    int reimprime = 0, id_recepcao_produto = 0, sequencial_pedido_destino = 0;
    bool cancelamento_nota = false;
  };
  static TDadosCancelamento& DadosCancelamento();

  // --- handlers ------------------------------------------------------------------------
  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action);
  void PageControl1Change(ui::TObject* Sender);
  void Q_NFeAfterOpen(db::TDataSet& DataSet);
  void Q_CteAfterOpen(db::TDataSet& DataSet);
  void Q_RomaneioAfterScroll(db::TDataSet& DataSet);
  void CopiarChaveAcesso1Click(ui::TObject* Sender);
  void b_SelecionarTodosClick(ui::TObject* Sender);
  void b_DesmarcarTodosClick(ui::TObject* Sender);
  void b_InverterSelecaoClick(ui::TObject* Sender);
  void btnEnviaClick(ui::TObject* Sender);
  void btnResolveClick(ui::TObject* Sender);
  void btnCancelaClick(ui::TObject* Sender);
  void btnExportaClick(ui::TObject* Sender);
  void btnReenviaClick(ui::TObject* Sender);
  void btnInutilizaClick(ui::TObject* Sender);
  void btnImprimeClick(ui::TObject* Sender);
  void btnPreviewClick(ui::TObject* Sender);
  void btnAtualizaStatusClick(ui::TObject* Sender);
  void btnObservacoesCompraGadoClick(ui::TObject* Sender);
  void BtnCertificadosClick(ui::TObject* Sender);
  void btnDesfazerClick(ui::TObject* Sender);
  void comboModoCloseUp(ui::TObject* Sender);
  void comboModoChange(ui::TObject* Sender);
  void TimerAtualizaStatusTimer(ui::TObject* Sender);
  void TimerStandByTimer(ui::TObject* Sender);
  void btnContingenciaClick(ui::TObject* Sender);
  void CheckUtilizaImpressaoEdocClick(ui::TObject* Sender);
  void ComboBoxImpressorasCloseUp(ui::TObject* Sender);
  void Q_UsuarioPreferenciasAfterInsert(db::TDataSet& DataSet);
  void Q_UsuarioPreferenciasAfterPost(db::TDataSet& DataSet);

  // --- the manifest's (MDF-e) tab and its issue (eDocMDFe.cpp, eDocTX2MDFe.cpp) -------
  db::TQuery Q_MDFeSelecionado;
  db::TQuery& selecionarMDFe();
  void marcarTodosMDFe(int valor);
  void inverterSelecaoMDFe();
  // The grid read again, the selection ticked in it again.
  void reselecionarMDFe(db::TQuery& selecao);
  void retornarFormaEmissaoMDFe(TFormaEmissao& forma);
  // The page change's mode list: "Normal" and "Contingência".
  void montarListaModoMDFe();
  void alterarModoMDFe(const std::string& modo);
  void validarStatusMDFe();
  void tratarStatusMDFe(const std::string& retorno);
  // The load-list check of the first manifest, then the shared send.
  void enviarMDFeFacade(db::TQuery& selecao);
  bool validarSelecaoMDFe(const std::string& operacao);
  void resolverLoteMDFe(db::TQuery& selecao);
  void consultarMDFe(const std::string& chave, TRetornoManager& retorno, double id);
  // The emission form and contingency motive of the manifest; the record's
  // description.
  void setarFormaEmissaoMDFe(double id_mdfe, TMDFe& mdfe);
  bool adicionarMDFeAoLote(db::TQuery& selecao, core::TStringList& lote);
  void aplicarRetornoMDFe(const TRetornoManager& retorno, bool resolve);
  void aplicarEnvioMDFe(const TRetornoManager& retorno);
  void aplicarResolveMDFe(const TRetornoManager& retorno);
  void falhaAplicacaoMDFe(double id, const std::exception& erro);
  void exibirRetornoMDFe(const TRetornoManager& retorno);
  void gravarXMLMDFe(const TRetornoManager& retorno);
  std::string recuperarXMLCancelamentoMDFe(const std::string& chave);
  void descartarMDFe(const std::string& chave);
  void setarSituacaoMDFeProcessamento(double id_mdfe);
  void setarSituacaoMDFeDigitacao(double id_mdfe);
  void setarSituacaoMDFeAutorizado(const TRetornoManager& retorno);
  void setarSituacaoMDFeEncerrado(const TRetornoManager& retorno);
  void setarSituacaoMDFeCancelado(const TRetornoManager& retorno, const std::string& chave);
  void setarSituacaoMDFeDenegado(const TRetornoManager& retorno);
  void Q_MDFeAfterOpen(db::TDataSet& DataSet);
  void reselecionarMDFePasso(db::TQuery& selecao) { reselecionarMDFe(selecao); }
  // The manifest's TX2 into mdfe.MDFe (and its key), stored in ARQUIVO_TX2.
  void montarTX2MDFe(TMDFe& mdfe, int64_t numeroLote);
  void gravarTX2MDFe(const TMDFe& mdfe);
  int64_t numeroLoteAtual_ = 0;  // the batch being built (a kind whose documents carry its number)

  // --- the point of sale (eDocNFCe.cpp, eDocNFCeTX2.cpp, eDocNFCeModos.cpp) ---------
  // Nothing in the module calls these: the host's point-of-sale screens do,
  // setarParametrosEDocNFCe first. Their statements run on the host's
  // point-of-sale connection (Global_Library's DBXConnection), the BDE ones
  // on "Data_Base". `mmFita` is the caller's progress control (may be null).
  db::TQuery Q_NFCe, Q_TagsNFCe, Q_TagsNFCe_Soma_Totais, Q_existeCST900_NFCe, Q_TagsNFCeItem, Q_ParteNFCe,
      Q_TagsNFCeExtra, Q_Parametros_NFCe_DBE;
  TTipoConexao FtipoConexao = tcBDE;
  TOrigemEnvio_Log fOrigemEnvioNota = oePDV;
  void setarParametrosEDocNFCe(int empresa, TTipoConexao tipoConexao, double Sequencial_PDV,
                               TOrigemEnvio_Log Origem_Envio_log);
  double GerarNFCeNumeroLote(TTipoEnvioNFCe TipoEnvio);
  // Raises the kind's text when the manager numbers the documents itself.
  void verificarNumeracaoAutomaticaNFCe(TTipoEnvioNFCe TipoEnvio);
  void RegistrarLogNFCe(const std::string& Ocorrencia, ui::TRichEdit* mmFita, double idCupom);
  // The coupon's TX2 body into nfce.NFCe (a new list) and its key.
  void montarTX2NFCe(TNFCe& nfce, ui::TRichEdit* mmFita);
  void montarItensTX2NFCe(core::TStringList& linhas, ui::TRichEdit* mmFita, double idCupom);
  void montarPagamentosTX2NFCe(core::TStringList& linhas, double idCupom);
  void montarEmailTX2NFCe(core::TStringList& linhas, ui::TRichEdit* mmFita, TTipoEnvioNFCe tipo, double idCupom);
  TStatusNFCe ConsultarStatusNFCe(ui::TRichEdit* mmFita);
  TStatusNFCe ConsultarStatusNFe(ui::TRichEdit* mmFita);
  TStatusNFCe ValidarStatusNFCe(const std::string& retorno);
  TStatusNFCe ValidarStatusNFeParametros(const std::string& retorno);
  std::string ConsultarStatusNFeParametros();
  bool verificarManagerAtivoNFCe();
  std::string ConsultaFormaEmissaoNFCE();
  std::string ConsultaFormaEmissaoNFE();
  void SetarModoManagerNFCe(const std::string& modo);
  void AlterarModoNFeParametros(const std::string& modo);
  void CarregarMotivosContingenciaNFCe(ui::TComboBox* Combo);
  void AtualizarTipoEmissaoPDVs(const std::string& TipoEmissao, TTipoConexao TipoConexao, double Codigo_Empresa,
                                const std::string& Motivo_Contingencia, core::TDateTime Data_Contingencia);
  void InserirLogTipoEmissao(double SequencialPDV, double TipoEmissao, double IdUsuario, double CodigoEmpresa,
                             const std::string& Motivo, const std::string& Usuario,
                             const std::string& ContingenciaForma, TTipoConexao TipoConexao);
  // The environment the TX2 body being built found (its first step).
  std::string ambienteNFCe_;
  // The parameters the point-of-sale row was last opened with.
  int empresaNFCe_ = 0;
  double pdvNFCe_ = 0;
  // --- the point of sale's send, replies, resolve, resend and print
  // (eDocNFCeEnvio.cpp, eDocNFCeImpressao.cpp) ------------------------------
  // The last send or resolve failed with the manager's stand-by exception.
  bool exceptionStandBy = false;
  // True: authorised or denied, or accepted in contingency; false whenever
  // the send caught a failure or the coupon was refused.
  bool EnviarNFCe(double idCupom, ui::TRichEdit* mmFita, TFormaEmissao& FormaEmissaoSelecionada,
                  TTipoEnvioNFCe TipoEnvio);
  bool ReenviarNFCe(double idCupom, ui::TRichEdit* mmFita, TFormaEmissao& FormaEmissaoSelecionada,
                    const std::string& UserName, TTipoEnvioNFCe TipoEnvio, int docPendente);
  // Never raises: a failure is logged; the coupon goes back to "D" only when
  // the manager does not hold the key.
  std::string ResolverNFCe(double id_cupom, const std::string& chave_Acesso, ui::TRichEdit* mmFita,
                           TTipoEnvioNFCe TipoEnvio);
  TRetornoManager ConsultarNFCe(double id_Cupom, const std::string& chave_Acesso, ui::TRichEdit* mmFita,
                                TTipoEnvioNFCe TipoEnvio);
  void DescartarNFCe(double id_cupom, const std::string& chave_Acesso, ui::TRichEdit* mmFita,
                     TTipoEnvioNFCe TipoEnvio);
  void TratarRejeicaoManagerNFCe(const std::string& retorno, double idCupom);
  void GravarXMLRetornoSefaz(const std::string& XMLEnvio_RetornadoSEFAZ, const std::string& RetornoSEFAZ,
                             double id_cupom);
  // The manager's reply for the "E" and "P" reprints, else "".
  std::string ImprimirNFe_NFCeManagerEdoc(const std::string& ID_CUPOM, const std::string& chave_acesso,
                                          TTipoEnvioNFCe TipoEnvio, const std::string& TipoImpressao);
  TRetornoManager consultarNFCeManager(const std::string& chave, double idCupom, TTipoEnvioNFCe TipoEnvio);
  TRetornoManager enviarNFCeManager(double idCupom, const std::string& chaveGravada, ui::TRichEdit* mmFita,
                                    const TFormaEmissao& forma);
  TRetornoManager enviarNFePDVManager(double idCupom, const std::string& chaveGravada, ui::TRichEdit* mmFita,
                                      const TFormaEmissao& forma, TTipoEnvioNFCe TipoEnvio);
  // The road both sends share; the kind decides what differs.
  TRetornoManager enviarCupomManager(double idCupom, const std::string& chaveGravada, ui::TRichEdit* mmFita,
                                     const TFormaEmissao& forma, TTipoEnvioNFCe TipoEnvio);
  TRetornoManager interpretarEnvioNFCe(const std::string& retorno, const std::string& modo, TTipoEnvioNFCe TipoEnvio,
                                       double idCupom);
  TRetornoManager interpretarRetornoNFCe(const std::string& retorno, double idCupom);
  void aplicarRetornoNFCe(const TRetornoManager& retorno, ui::TRichEdit* mmFita, TTipoEnvioNFCe TipoEnvio);
  void gravarAutorizacaoNFCe(const TRetornoManager& retorno);
  void gravarDenegacaoNFCe(double idCupom);
  void voltarDigitacaoNFCe(double idCupom);
  void marcarProcessamentoNFCe(double idCupom);
  bool validarSituacaoNFCe(double idCupom, const std::string& operacao, const TFormaEmissao& forma);
  void atualizarDataEmissaoCupom(double idCupom);
  void gravarTX2Cupom(double idCupom, const std::string& texto);
  std::string lerDescricaoSituacaoCupom(const std::string& situacao);
  // The cancellation's columns of the coupon, without a commit.
  void gravarCancelamentoCupom(const std::string& data, const std::string& motivo, const std::string& usuario,
                               double idCupom);
  // The last send: it caught a failure; its reply was accepted in contingency.
  bool falhaEnvioNFCe_ = false;
  bool contingenciaAceitaNFCe_ = false;
  // --- the point of sale after the issue: cancellation, voiding, reprint,
  // preview, e-mail and the authorised XML (eDocNFCePosEmissao.cpp) ----------
  // The coupon being cancelled (point-of-sale connection).
  db::TQuery Q_Cancelamento_NFCe;
  // Only an authorised coupon is cancelled (a warning otherwise). "C" at the
  // manager commits the coupon's "C" with its protocol, any other state rolls
  // it back; a failure shows the error box, rolls back and aborts silently
  // (core::EAbort).
  void CancelarNFCe(double id_Cupom, const std::string& chave_Acesso, const std::string& Justificativa,
                    ui::TRichEdit* mmFita, const std::string& UserName, TTipoEnvioNFCe TipoEnvio);
  // The manager's reply read as protocol, code and text. With MostrarExcecao
  // a reply that is not an accepted voiding (code 102) raises its text.
  TRetornoManager InutilizarNFCe(const std::string& Serie, const std::string& NotaIni, const std::string& NotaFin,
                                 const std::string& motivo, bool MostrarExcecao, TTipoEnvioNFCe TipoEnvio);
  void ImprimirNFCe(const std::string& chave_acesso, ui::TRichEdit* mmFita);
  void PreviewNFCe(const std::string& chave_acesso, ui::TRichEdit* mmFita);
  void EnviarEmailNFCe(double idCupom, const std::string& Emails, const std::string& Chave_Acesso,
                       ui::TRichEdit* mmFita, TTipoEnvioNFCe TipoEnvio);
  void RecuperarXMLNFCe(const std::string& chave_acesso, ui::TRichEdit* mmFita, double id_Cupom,
                        TTipoEnvioNFCe TipoEnvio);
  // Raises "Fechamento de caixa já realizado." when the coupon's PDV closed
  // its cash after the coupon was created.
  void existeFechamentoCaixa(double idCupom);
  // The cancellation both coupon kinds share, on the coupon read into
  // `cupom` (abrirCancelamentoCupom): the log's heading, the warning for a
  // coupon that is not "A", the transaction, the cash-closing check, the
  // coupon's own cancellation, `forma`'s request, then commit or rollback,
  // the error box and the silent abort on a failure, and the closing line.
  void cancelarCupomPDV(const CancelamentoCupom& forma, db::TQuery& cupom, double id_Cupom,
                        const std::string& Justificativa, ui::TRichEdit* mmFita, const std::string& UserName);
  TRetornoManager cancelarNFCeManager(const std::string& chave, const std::string& justificativa, double idCupom,
                                      TTipoEnvioNFCe TipoEnvio);
  TRetornoManager interpretarCancelamentoNFCe(const std::string& retorno, double idCupom);
  // Commits, and with it the cancellation written before.
  void gravarProtocoloCancelamentoNFCe(const std::string& protocolo, double idCupom);
  std::string inutilizarNFCeManager(const std::string& Serie, const std::string& NotaIni, const std::string& NotaFin,
                                    const std::string& motivo, TTipoEnvioNFCe TipoEnvio);
  TRetornoManager interpretarInutilizacaoNFCe(const std::string& retorno);
  void validarRetornoInutilizacao(const std::string& retorno);
  // The manager's reply, not yet tested for an error.
  std::string enviarEmailNFCeManager(const std::string& emails, const std::string& chave, TTipoEnvioNFCe TipoEnvio);
  // The authorised XML of the key, cleaned of its marks ("" when none).
  std::string recuperarXMLNFCeManager(const std::string& chave, TTipoEnvioNFCe TipoEnvio);
  // The PDV's NF-e PDF downloaded into the private temporary folder; its path.
  std::string baixarPDFNFePDV(const std::string& chave);
  // --- the manifest's actions after the issue (eDocMDFeCancelamento.cpp,
  // eDocMDFeEncerramento.cpp, eDocMDFeCondutor.cpp, eDocMDFeDocumentos.cpp) ------
  void validarSelecaoCancelamentoMDFe(db::TDataSet& selecao);
  void cancelarLoteMDFe(db::TQuery& selecao);
  void cancelarMDFe(double id_mdfe);
  void validaRetornoCancelamentoMDFe(const std::string& resposta, double id_mdfe, const std::string& justificativa);
  void btnEncerraClick(ui::TObject* Sender);
  void encerrarFacade();
  void encerrarLoteMDFe(db::TQuery& selecao);
  void encerrarMDFe(double id_mdfe);
  // Q_EncerramentoMDFe opened for one manifest (the event's date-time, the
  // authorisation protocol, the closing date and place).
  void abrirEncerramentoMDFe(db::TQuery& q, double id_mdfe);
  void btnInserirCondutorClick(ui::TObject* Sender);
  // The chosen employee's code; Null when nothing was chosen.
  core::Variant pesquisarCondutor();
  void inserirCondutorMDFe(const core::Variant& codigo);
  void gravarCondutorMDFe(double id_mdfe, db::TDataSet& condutor);
  // "Inserir Condutor" is offered while the manifest page lists an authorised manifest.
  void mostrarInserirCondutor();
  void previewMDFe();
  ui::TPanel* pnlBotoesMDFe = nullptr;
  ui::TSpeedButton* btnObservacaoMDFe = nullptr;
  void CriaBotoesMDFe();
  void btnObservacaoMDFeClick(ui::TObject* Sender);
  void validarSelecaoObservacaoMDFe(db::TDataSet& selecao);

  // --- commitment term (eDocTermoCompromisso.cpp) ----------------------------------------
  // Prints the company's commitment-term template for the load lists of the
  // invoices ticked on the load-list page, without showing the dialog.
  void btnTermoCompromissoClick(ui::TObject* Sender);

  // --- the documents button (eDocDocumentos.cpp) -----------------------------------------
  // "Documentos" and the paper panel's btnDocumentosPy. On the CT-e, trip
  // and MDF-e pages: the CT-e documents dialog over the selected CT-es (key
  // 16), then the inbound notes of the new freight letters. Otherwise, for
  // the selected invoices (key 7): the duplicatas of the notes charged by
  // duplicata (key 8) and the slips of the others (key 9), the return
  // voucher of the current invoice and the clients' pending stubs. The
  // duplicata query chosen for the run (one of the four) leaves its text in
  // sql_impressao_duplicata for the per-customer duplicata layouts.
  db::TQuery Q_Impressao_Duplicata, Q_Impressao_Duplicata_MetodoC, Q_DuplicataSemTitulo, Q_Duplicata_Marchant,
      Q_VerificaMarchant, QVoucher, Q_Relatorio;
  std::string sql_impressao_duplicata;
  report::TReport *ppVoucher = nullptr, *ppRelatorio = nullptr;
  void btnDocumentosClick(ui::TObject* Sender);
  // Whether no receivable of the outgoing notes of key 9 is still open.
  bool semTitulosEmAberto();
  // The queries and reports above, made on first use.
  void PreparaDocumentos();
  void escolherSqlDuplicata();
  // False when the configured layout is not one the manager prints (after
  // its warning): the run stops.
  bool imprimirDuplicatas(IImpressaoBoleto& tela);
  void documentosCTe();
  void documentosNotas();
  // A per-customer duplicata layout: an entry point of the module taking the
  // address of the manager-form variable. The lookup finds one by its name
  // among the module's own exports; none is installed while the export
  // table holds no duplicata layout, so every name is unknown.
  using TExportacaoDuplicata = void (*)(TF_eDoc** form);
  using TProcuraExportacaoDuplicata = std::function<TExportacaoDuplicata(const std::string&)>;
  static void SetProcuraExportacaoDuplicata(TProcuraExportacaoDuplicata procura);

  // --- the point of sale's CF-e SAT coupons (eDocSAT.cpp; the client in SAT.h) ----------
  // The client's parameter checks raise before anything is logged; a failure
  // of the send is logged and returned in descricaoRetorno.
  TRetornoManager EnviarCFeSAT(double id_Cupom, ui::TRichEdit* mmFita, TFormaEmissao& FormaEmissaoSelecionada,
                               TTipoEnvioNFCe TipoEnvio);
  // Adopts the state the SAT holds ("A", "C"); a coupon the SAT does not
  // know is sent again. True when the coupon ends authorised (or the SAT held
  // it authorised or cancelled).
  bool ReenviarCFe(double idCupom, ui::TRichEdit* mmFita, TFormaEmissao& FormaEmissaoSelecionada,
                   const std::string& UserName, TTipoEnvioNFCe TipoEnvio);
  // Only an authorised coupon is cancelled (a warning otherwise); the SAT's
  // "07000" commits the coupon's "C", anything else rolls it back; a failure
  // shows the error box, rolls back and aborts silently (core::EAbort).
  void CancelarCFe(double id_Cupom, const std::string& chave_Acesso, const std::string& Justificativa,
                   ui::TRichEdit* mmFita, const std::string& UserName, TTipoEnvioNFCe TipoEnvio);

  // The operations of Parts not built in this version raise this.
  [[noreturn]] static void PassoIndisponivel(const std::string& passo);

private:
  void CriaComponentes();
  void CriaGrade(ui::TTabSheet* pagina, db::TDataSource& fonte, const std::string& grade, const std::string& visao,
                 ui::TcxGrid*& g, ui::TcxGridDBTableView*& v, const std::string& colunaNumero);
  void MostraSomente(ui::TTabSheet* pagina);
  void MostraObservacoesDaPagina(ui::TTabSheet* pagina);
  void MostraPaginaDACTE(ui::TTabSheet* pagina);
  void AtivaPagina(ui::TTabSheet* pagina);
  void PaginaSemDocumentos(const std::string& mensagem);
  void PreparaPaginaComManager(const std::string& tipo, const core::Variant& cnpj);
  void MarcaVisao(db::TQuery& q, ui::TcxGridDBTableView& visao, const std::string& campoChave,
                  const std::string& colunaChave, int valor, bool reabre);
  void InverteVisao(db::TQuery& q, ui::TcxGridDBTableView& visao, const std::string& campoChave,
                    const std::string& colunaChave);
  void abreCancelamento(double id_nota);
  bool cancelamentoEmCurso_ = false;  // cancelarNFe runs: the request's values apply
  bool modoRevertido_ = false;  // the change handler undid the user's pick
  bool guardaPagina_ = false;  // programmatic page changes run no handler
  // Freed by its own deleter (eDocImpressao.cpp), where the type is complete.
  std::unique_ptr<TRelatoriosImpressao, void (*)(TRelatoriosImpressao*)> relatorios_{nullptr, nullptr};
};

}  // namespace nf::edoc
