// The work that follows an NF-e send, resolve, cancellation or un-billing:
// Supplier Pay revalidation, billing, slips and cancellation (the database's
// package), the card pre-authorisation check and capture at the checkout,
// the trip sent to the monitoring services (SOAP per invoice load list,
// REST per load list of key 14) and its cancellation, the traceability
// file, and the reclassification notice to the webhook API when a load
// list's billing is undone; also the undo itself, its selection check and
// the retained ICMS-ST units it gives back.
//
// Each step writes its progress to the manager's log and keeps going row by
// row: a failed row is written in red (and, for the card and billing steps,
// its invoice is put back into processing) and the next row follows. Only
// the Supplier Pay revalidation, the Supplier Pay cancellation and the
// webhook notice raise to their caller.
#include "edoc/Aviso.h"
#include "edoc/ConsultasCupomNota.h"
#include "edoc/TiposDocumento.h"
#include "edoc/eDoc.h"
#include "edoc/eDocPosEmissaoSql.h"
#include "edoc/eDocSql.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"
#include "runtime/TextHelpers.h"

namespace nf::edoc {

namespace {

using consulta::Prepara;
using consulta::Reabre;
using consulta::Numero;
using consulta::Texto;

// A whole number as the module writes it in texts ("77", never "77.0").
std::string Inteiro(double v) { return core::FormatFloat("0", v); }

// Anything but an explicit Yes counts as a refusal, including a box closed without an answer.
bool Confirma(const std::string& texto) {
  return ui::MessageDlg(texto, ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) == ui::mrYes;
}

}  // namespace

// Gives the queries their SQL and connects the handlers; nothing is opened here. It has to run
// before the other steps, because they go straight to ParamByName or to a reopen and never set the
// SQL of these queries themselves.
void TF_eDoc::PreparaConsultasPosEmissao() {
  Prepara(Q_SupplierPayClientes, "Q_SupplierPayClientes", sql::Q_SupplierPayClientes);
  Prepara(Q_SupplierPayPreAutorizacao, "Q_SupplierPayPreAutorizacao", sql::Q_SupplierPayPreAutorizacao);
  Prepara(Q_SupplierPayFaturamento, "Q_SupplierPayFaturamento", sql::Q_SupplierPayFaturamento);
  Prepara(Q_SupplierPayBoletos, "Q_SupplierPayBoletos", sql::Q_SupplierPayBoletos);
  Prepara(Q_SupplierPayCancelamento, "Q_SupplierPayCancelamento", sql::Q_SupplierPayCancelamento);
  Prepara(Q_SupplierNotaCancelamento, "Q_SupplierNotaCancelamento", sql::Q_SupplierNotaCancelamento);
  Prepara(Q_VendasCartao, "Q_VendasCartao", sql::Q_VendasCartao);
  Prepara(Q_HistoricoTransacaoCartao, "Q_HistoricoTransacaoCartao", sql::Q_HistoricoTransacaoCartao);
  Prepara(Q_RomaneioEnvioXMLMonitoramento, "Q_RomaneioEnvioXMLMonitoramento", sql::Q_RomaneioEnvioXMLMonitoramento);
  Prepara(Q_RomaneioEnvioMonitoramentoViagem, "Q_RomaneioEnvioMonitoramentoViagem",
          sql::Q_RomaneioEnvioMonitoramentoViagem);
  Prepara(Q_RomaneioXMLSafeTrace, "Q_RomaneioXMLSafeTrace", sql::Q_RomaneioXMLSafeTrace);

  Prepara(Q_Documentos_Financeiros, "Q_Documentos_Financeiros", sql::Q_Documentos_Financeiros);
  Prepara(Q_ParametrosPlugBoleto, "Q_ParametrosPlugBoleto", sql::Q_ParametrosPlugBoleto);
  Prepara(Q_NotasPlugBoleto, "Q_NotasPlugBoleto", sql::Q_NotasPlugBoleto);
  Prepara(Q_NotaSaidaPlugBoleto, "Q_NotaSaidaPlugBoleto", sql::Q_NotaSaidaPlugBoleto);
  Prepara(Q_SolicitaPlugBoleto, "Q_SolicitaPlugBoleto", sql::Q_SolicitaPlugBoleto);
  Prepara(Q_Obs_Bancos, "Q_Obs_Bancos", sql::Q_Obs_Bancos);
  // Taken right after Prepara and before the BeforeOpen handler is connected, so it keeps the
  // query's text as first defined, whatever happens to the query's SQL later.
  FSQLPlugBoleto = Q_ParametrosPlugBoleto.SQL.Text();
  // These lambdas hold a bare pointer to the form, so the form must outlive any opening of these
  // queries and any click on the button.
  Q_ParametrosPlugBoleto.BeforeOpen = [this](db::TDataSet& d) { Q_ParametrosPlugBoletoBeforeOpen(d); };
  Q_NotasPlugBoleto.BeforeOpen = [this](db::TDataSet& d) { Q_NotasPlugBoletoBeforeOpen(d); };
  Q_NotaSaidaPlugBoleto.BeforeOpen = [this](db::TDataSet& d) { Q_NotaSaidaPlugBoletoBeforeOpen(d); };
  Q_Obs_Bancos.BeforeOpen = [this](db::TDataSet& d) { Q_Obs_BancosBeforeOpen(d); };
  Q_SolicitaPlugBoleto.BeforeOpen = [this](db::TDataSet& d) { Q_SolicitaPlugBoletoBeforeOpen(d); };
  BtnMonitoramento->OnClick = [this](ui::TObject* s) { BtnMonitoramentoClick(s); };
}

// --- Supplier Pay ---------------------------------------------------------------------------------

void TF_eDoc::validarPreAutorizacoesSupplierPay() {
  // The query is closed first so that the new parameter value takes part in the next Open. Here
  // the filter is 0, because this is the step that validates the authorisations;
  // executaPassoSupplierPay opens the same query with 1 and so gets only the authorised invoices.
  Q_SupplierPayClientes.Close();
  Q_SupplierPayClientes.ParamByName("filtrarAutorizada").SetAsInteger(0);
  Q_SupplierPayClientes.Open();
  for (Q_SupplierPayClientes.First(); !Q_SupplierPayClientes.Eof(); Q_SupplierPayClientes.Next()) {
    exibirLog("Supplier Pay - Validando Pré-Autorizações..." + Texto(Q_SupplierPayClientes, "DOCUMENTO"),
              ui::clBlack);
    try {
      Q_SupplierPayPreAutorizacao.ParamByName("p_id_nota_fiscal")
          .SetAsFloat(Numero(Q_SupplierPayClientes, "ID_NOTA_FISCAL"));
      Q_SupplierPayPreAutorizacao.ExecSQL();
    } catch (const core::EAbort&) {
      // An abort is a silent stop and must reach the caller unchanged. This handler has to stay
      // ahead of the general one, which would turn the abort into an ordinary error with a
      // message.
      throw;
    } catch (const std::exception& e) {
      // Raising here ends the loop: with three invoices and a failure on the second, the third is
      // not validated and the caller must not go on to billing.
      throw core::Exception(TraduzMensagemPacote(e.what()));
    }
    exibirLog("", ui::clGreen);
    exibirLog("Supplier Pay - Pré-Autorizações - Ok", ui::clGreen);
  }
}

// One billing block per Supplier Pay invoice (authorised ones only).
struct PassoSupplier {
  // Logged before the block runs, with the invoice's DOCUMENTO joined on directly, so any
  // separator has to be part of this text.
  const char* antes;
  // Logged in green once the block has run without an exception; no document number is added.
  const char* depois;
  // When true, a failure also puts the invoice back into processing; when false, the failure is
  // only logged and the invoice keeps its state.
  bool voltaProcessamento;
};

// A failed invoice is written in red and the next one follows.
void TF_eDoc::executaPassoSupplierPay(db::TQuery& bloco, const PassoSupplier& passo) {
  // Runs one database block for each authorised invoice. The block passed in must have a
  // p_id_nota_fiscal parameter. The selection is opened again on every call, so each step works on
  // the authorisations as they stand at that moment, not on the rows read by an earlier step.
  Q_SupplierPayClientes.Close();
  Q_SupplierPayClientes.ParamByName("filtrarAutorizada").SetAsInteger(1);
  Q_SupplierPayClientes.Open();
  for (Q_SupplierPayClientes.First(); !Q_SupplierPayClientes.Eof(); Q_SupplierPayClientes.Next()) {
    // Read outside the try so that the handler below still has the id when the block fails.
    double id = Numero(Q_SupplierPayClientes, "ID_NOTA_FISCAL");
    try {
      exibirLog(passo.antes + Texto(Q_SupplierPayClientes, "DOCUMENTO"), ui::clBlack);
      bloco.ParamByName("p_id_nota_fiscal").SetAsFloat(id);
      bloco.ExecSQL();
      exibirLog(passo.depois, ui::clGreen);
    } catch (const core::EAbort&) {
      throw;
    } catch (const std::exception& e) {
      if (passo.voltaProcessamento) marcarNFeEmProcessamento(id);
      exibirLog(TraduzMensagemPacote(e.what()), ui::clRed);
    }
  }
}

// A failed billing sends the invoice back to processing, so that it does not stand as finished
// without its Supplier Pay billing.
void TF_eDoc::enviarFaturamentoSupplierPay() {
  static const PassoSupplier passo{.antes = "Supplier Pay - Enviando Faturamento ...",
                                   .depois = "Supplier Pay - Faturamento OK",
                                   .voltaProcessamento = true};
  executaPassoSupplierPay(Q_SupplierPayFaturamento, passo);
}

// Differs from the billing step in its handling of failure: a slip that can't be requested leaves
// the invoice's state alone and shows only as a red line.
void TF_eDoc::solicitarBoletosSupplierPay() {
  static const PassoSupplier passo{.antes = "Supplier Pay - Solicitando Boletos ...",
                                   .depois = "Supplier Pay - Boletos Ok",
                                   .voltaProcessamento = false};
  executaPassoSupplierPay(Q_SupplierPayBoletos, passo);
}

// Handles one invoice, given by id, rather than the selection. If the query finds no row for it
// there is nothing to cancel, and the method returns without a log line or a transaction.
void TF_eDoc::cancelarFaturamentoSupplierPay(double id_nota_fiscal) {
  Q_SupplierNotaCancelamento.Close();
  Q_SupplierNotaCancelamento.ParamByName("ID_NOTA_FISCAL").SetAsFloat(id_nota_fiscal);
  Q_SupplierNotaCancelamento.Open();
  if (Q_SupplierNotaCancelamento.IsEmpty()) return;
  exibirLog("Supplier Pay - Solicitando Cancelamento ...", ui::clBlack);
  db::TDatabase& banco = db::DatabaseByName(kDataBase);
  try {
    // A transaction that is already open is joined instead of nested. The Commit or Rollback below
    // then ends that whole transaction, including work the caller did in it earlier.
    if (!banco.InTransaction()) banco.StartTransaction();
    Q_SupplierPayCancelamento.ParamByName("p_id_nota_fiscal")
        .SetAsFloat(Numero(Q_SupplierNotaCancelamento, "ID_NOTA_FISCAL"));
    Q_SupplierPayCancelamento.ExecSQL();
    banco.Commit();
    exibirLog("Supplier Pay - Cancelamento Ok", ui::clGreen);
  } catch (const core::EAbort&) {
    if (banco.InTransaction()) banco.Rollback();
    throw;
  } catch (const std::exception& e) {
    // The failed block's work goes before the invoice's own state block
    // commits the session.
    std::string mensagem = e.what();
    // The test is needed because the failure may come from StartTransaction itself, in which case
    // there is nothing to roll back.
    if (banco.InTransaction()) banco.Rollback();
    marcarNFeEmProcessamento(id_nota_fiscal);
    throw core::Exception(TraduzMensagemPacote(mensagem));
  }
}

// --- card sales -----------------------------------------------------------------------------------

void TF_eDoc::consultarPagamentosCartao() {
  // Checks each card sale in two stages: the checkout is asked about the order, then the order's
  // transaction history is read from the database and judged. Problems are logged and the invoice
  // goes back into processing; except for an abort inside the loop, the caller learns of them only
  // through that state and the log. A sale that passes adds no line of its own.
  Reabre(Q_VendasCartao);
  if (Q_VendasCartao.IsEmpty()) return;
  // Created only when there is at least one card sale, shared by all rows, and released by the
  // unique_ptr on every way out.
  std::unique_ptr<ICieloCheckout> checkout = ServicosIntegracoes().CriarCieloCheckout();
  for (Q_VendasCartao.First(); !Q_VendasCartao.Eof(); Q_VendasCartao.Next()) {
    double id = Numero(Q_VendasCartao, "ID_NOTA_FISCAL");
    std::string pedido = Inteiro(Numero(Q_VendasCartao, "SEQUENCIAL_PEDIDO"));
    try {
      exibirLog("Integração Vendas Cartão - Consultando Pagamento ..." + Texto(Q_VendasCartao, "DOCUMENTO"),
                ui::clBlack);
      std::string json;
      std::string resultado = checkout->ConsultarPagamentoCheckoutOrderNumber(pedido, json);
      // Any answer other than exactly OK is turned into an exception, so a refusal by the checkout
      // and a database error end in the same handler.
      if (resultado != "OK") throw core::Exception(resultado);
      // Opened after the call to the checkout, so the decision rests on the history as it stands
      // after that consultation. The returned json is not read here.
      Q_HistoricoTransacaoCartao.Close();
      Q_HistoricoTransacaoCartao.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(Numero(Q_VendasCartao, "SEQUENCIAL_PEDIDO"));
      Q_HistoricoTransacaoCartao.Open();
      Q_HistoricoTransacaoCartao.First();
      const db::TField& vigencia = Q_HistoricoTransacaoCartao.FieldByName("VIGENCIA_AUTORIZACAO");
      double status = Numero(Q_HistoricoTransacaoCartao, "STATUS");
      double autorizado = Numero(Q_HistoricoTransacaoCartao, "VALOR");
      double total = Numero(Q_VendasCartao, "VALOR_TOTAL");
      // The three checks run in the order validity, status, amount, and only the first that fails
      // is reported. A null validity counts as 0, which is earlier than any current server date,
      // so such a sale is treated as expired.
      if (RetornaDataServidor() > (vigencia.IsNull() ? 0 : vigencia.AsDateTime())) {
        marcarNFeEmProcessamento(id);
        exibirLog("A Pré Autorização do Cartão de Crédito do Pedido " + pedido + " expirou!", ui::clRed);
      } else if (status != 2 && status != 7) {
        // Statuses 2 and 7 are the two that let a sale through to the amount check; any other is
        // reported with its description from the history.
        marcarNFeEmProcessamento(id);
        exibirLog("A Pré Autorização do Cartão de Crédito do Pedido " + pedido + " está com status (" +
                      Texto(Q_HistoricoTransacaoCartao, "DESCRICAO_STATUS") + ")",
                  ui::clRed);
      } else if (total > autorizado) {
        // Reached only for a valid authorisation in an accepted status. An invoice of 1,050.00
        // against 1,000.00 authorised ends up here; an invoice of exactly 1,000.00 passes.
        marcarNFeEmProcessamento(id);
        exibirLog("O Valor da Nota Fiscal (" + core::FormatFloat("#,##0.00", total) +
                      ") ultrapassa o valor Pré Autorizado no Cartão de Crédito (" +
                      core::FormatFloat("#,##0.00", autorizado) + ")",
                  ui::clRed);
      }
    } catch (const core::EAbort&) {
      throw;
    } catch (const std::exception& e) {
      std::string mensagem = e.what();
      marcarNFeEmProcessamento(id);
      exibirLog(TraduzMensagemPacote(mensagem), ui::clRed);
    }
  }
}

void TF_eDoc::capturarVendasCartao() {
  // Asks for the capture of every row the reopened query returns. The checks of validity, status
  // and amount are not repeated here; they belong to consultarPagamentosCartao.
  Reabre(Q_VendasCartao);
  if (Q_VendasCartao.IsEmpty()) return;
  std::unique_ptr<ICieloCheckout> checkout = ServicosIntegracoes().CriarCieloCheckout();
  for (Q_VendasCartao.First(); !Q_VendasCartao.Eof(); Q_VendasCartao.Next()) {
    double id = Numero(Q_VendasCartao, "ID_NOTA_FISCAL");
    try {
      exibirLog("Integração Vendas Cartão - Atualizando valor da transação ..." + Texto(Q_VendasCartao, "DOCUMENTO"),
                ui::clBlack);
      std::string json;
      std::string resultado =
          checkout->CapturarTransacao(Inteiro(Numero(Q_VendasCartao, "SEQUENCIAL_PEDIDO")), json);
      // As in the consultation, an answer other than OK is raised so that the handler below puts
      // this invoice back into processing and the loop goes on to the next sale.
      if (resultado != "OK") throw core::Exception(resultado);
      exibirLog("Integração Vendas Cartão - Transação OK", ui::clGreen);
    } catch (const core::EAbort&) {
      throw;
    } catch (const std::exception& e) {
      std::string mensagem = e.what();
      marcarNFeEmProcessamento(id);
      exibirLog(TraduzMensagemPacote(mensagem), ui::clRed);
    }
  }
}

// --- trips and traceability -----------------------------------------------------------------------

void TF_eDoc::enviarXMLViagem() {
  IServicosIntegracoes& servicos = ServicosIntegracoes();
  int empresa = EmpresaDocumentoCorrenteInteira();
  db::TQuery& q = Q_RomaneioEnvioXMLMonitoramento;
  Reabre(q);
  for (q.First(); !q.Eof(); q.Next()) {
    // A load list is sent only if it uses the monitoring system, has no pending invoices and has
    // status P. With values 1, 0 and P it goes; with 1, 2 and P it is passed over, without a log
    // line, until a later run finds no pending invoices.
    if (Numero(q, "UTILIZA_SISTEMA_MONITORAMENTO") != 1 || Numero(q, "POSSUI_NOTA_PENDENTES") > 0 ||
        Texto(q, "STATUS_MONITORAMENTO") != "P")
      continue;
    double seq = Numero(q, "SEQUENCIAL_ROMANEIO");
    std::string romaneio = Inteiro(seq);
    try {
      servicos.ExibirLogMonitoramento(*RichProgresso, " ", ui::clBlack);
      servicos.ExibirLogMonitoramento(*RichProgresso, "Iniciando o envio do XML da Viagem... Romaneio: " + romaneio,
                                      ui::clBlack);
      // Failure can come back in two ways: as an answer with an error code, logged by
      // registraResultadoViagem, or as an exception, logged by the handler below. Neither stops
      // the remaining load lists.
      TResultadoViagem r = servicos.EnviarViagemMonitoramento(true, seq, empresa);
      registraResultadoViagem(r, "Envio do XML Concluído!");
    } catch (const core::EAbort&) {
      throw;
    } catch (const std::exception& e) {
      servicos.ExibirLogMonitoramento(
          *RichProgresso,
          "Falha ao enviar o XML da Viagem Monitoramento do Romaneio: " + romaneio + ". Erro: " + e.what(),
          ui::clRed);
    }
  }
}

// A trip service's answer: a code of 0 or less is its error.
void TF_eDoc::registraResultadoViagem(const TResultadoViagem& r, const std::string& sucesso) {
  IServicosIntegracoes& servicos = ServicosIntegracoes();
  // For example, code 0 writes one red line and returns, while code 15 goes on to the green lines
  // with the step's own text and the service's message.
  if (r.codigo <= 0) {
    servicos.ExibirLogMonitoramento(*RichProgresso, "Erro: " + r.mensagem, ui::clRed);
    return;
  }
  servicos.ExibirLogMonitoramento(*RichProgresso, sucesso, ui::clGreen);
  servicos.ExibirLogMonitoramento(*RichProgresso, r.mensagem, ui::clGreen);
}

// A missing company, null or empty, becomes 0 instead of failing in the conversion, so the
// services can be called with company 0.
int TF_eDoc::EmpresaDocumentoCorrenteInteira() {
  core::Variant empresa = EmpresaDocumentoCorrente();
  return static_cast<int>(empresa.IsNullOrEmpty() ? 0 : empresa.AsInteger());
}

void TF_eDoc::cancelarXMLViagem() {
  IServicosIntegracoes& servicos = ServicosIntegracoes();
  int empresa = EmpresaDocumentoCorrenteInteira();
  db::TQuery& q = Q_RomaneioEnvioXMLMonitoramento;
  // Reads the same query as enviarXMLViagem, but picks out other rows: sending takes status P,
  // cancelling takes A or M, so no row qualifies for both at the same status.
  Reabre(q);
  for (q.First(); !q.Eof(); q.Next()) {
    std::string status = Texto(q, "STATUS_MONITORAMENTO");
    // Besides the conditions shared with the sending, a load list must have no approved invoice
    // left. Status A with none pending and none approved is cancelled; a single approved invoice
    // keeps the trip alive.
    if (Numero(q, "UTILIZA_SISTEMA_MONITORAMENTO") != 1 || Numero(q, "POSSUI_NOTA_PENDENTES") > 0 ||
        (status != "A" && status != "M") || Numero(q, "POSSUI_NOTA_APROVADAS") > 0)
      continue;
    std::string romaneio = Inteiro(Numero(q, "SEQUENCIAL_ROMANEIO"));
    try {
      servicos.ExibirLogMonitoramento(*RichProgresso, "", ui::clBlack);
      servicos.ExibirLogMonitoramento(*RichProgresso, "Iniciando o cancelamento da Integração da Viagem...",
                                      ui::clBlack);
      // The trip is identified by the protocol stored for the load list, converted to int, so the
      // value must fit that type; the load list's number goes along as text.
      TResultadoViagem r = servicos.CancelarViagemMonitoramento(
          static_cast<int>(Numero(q, "PROTOCOLO_ENVIO_MONI")), romaneio, "", true, empresa);
      registraResultadoViagem(r, "Integração Viagem Cancelada! " + r.mensagem);
    } catch (const core::EAbort&) {
      throw;
    } catch (const std::exception& e) {
      servicos.ExibirLogMonitoramento(
          *RichProgresso,
          "Falha ao enviar o XML da Viagem Monitoramento do Romaneio: " + romaneio + ". Erro: " + e.what(),
          ui::clRed);
    }
  }
}

void TF_eDoc::enviarXMLSafeTrace() {
  IServicosIntegracoes& servicos = ServicosIntegracoes();
  int empresa = EmpresaDocumentoCorrenteInteira();
  // Unlike the trip steps, there is no test of flags or status in the loop: each row of the query
  // is sent, so the choice of load lists rests entirely on its SQL.
  Reabre(Q_RomaneioXMLSafeTrace);
  for (Q_RomaneioXMLSafeTrace.First(); !Q_RomaneioXMLSafeTrace.Eof(); Q_RomaneioXMLSafeTrace.Next()) {
    double seq = Numero(Q_RomaneioXMLSafeTrace, "SEQUENCIAL_ROMANEIO");
    try {
      servicos.ExibirLogSafeTrace(*RichProgresso, " ", ui::clBlack);
      servicos.ExibirLogSafeTrace(*RichProgresso, "Iniciando o envio do XML da Safe Trace... Romaneio: " + Inteiro(seq),
                                  ui::clBlack);
      // No result is read from this call. Returning without an exception is what counts as success
      // and leads to the green line.
      servicos.EnviarSafeTrace(true, seq, empresa);
      servicos.ExibirLogSafeTrace(*RichProgresso, "Envio do XML Concluído!", ui::clGreen);
    } catch (const core::EAbort&) {
      throw;
    } catch (const std::exception&) {
      // The traceability service queues its own failure notice.
    }
  }
}

void TF_eDoc::enviarMonitoramentoViagens() {
  int empresa = EmpresaDocumentoCorrenteInteira();
  db::TQuery& q = Q_RomaneioEnvioMonitoramentoViagem;
  Reabre(q);
  // The heading depends only on the query having rows, so it can appear even when the test in the
  // loop then skips all of them.
  if (!q.IsEmpty()) exibirLog("Iniciando Integração Trafegus", ui::clBlack);
  for (q.First(); !q.Eof(); q.Next()) {
    std::string status = Texto(q, "STATUS_MONITORAMENTO");
    // Status P or a status whose numeric value is 0 may be sent. The fallback of -1 keeps other
    // letters out: "0" gives 0 and goes on, "1" gives 1 and is skipped, and "A" is not a number,
    // gives -1 and is skipped too.
    if (Numero(q, "UTILIZA_MONITORAMENTO_VIAGEM") != 1 || Numero(q, "POSSUI_NOTA_PENDENTES") > 0 ||
        (status != "P" && TextoParaValor(status, -1) != 0))
      continue;
    double seq = Numero(q, "SEQUENCIAL_ROMANEIO");
    exibirLog(" ", ui::clBlack);
    try {
      // Each load list gets a screen object of its own, which stays in MonitoramentosViagens after
      // this pass, also when the sending fails. The list therefore grows by one for every load
      // list that reaches this point.
      MonitoramentosViagens.push_back(ServicosIntegracoes().CriarMonitoramentoViagens(this));
      IMonitoramentoViagens& tela = *MonitoramentosViagens.back();
      // The company and the load list are set before the screen is shown, and the send button's
      // handler is then called directly, with no user click. Keep this order: the answer read
      // below is that of the click just made.
      tela.SetCodigoEmpresa(empresa);
      tela.SetSequencialRomaneio(seq);
      tela.FormShow();
      tela.btn_EnviaClick();
      std::string retorno = tela.Retorno();
      // Success is decided by ViagemFaturada alone. The returned text is shown in both cases, in
      // green as information or in red as the error.
      if (tela.ViagemFaturada()) {
        exibirLog("Envio da Integração da Viagem Concluída!", ui::clGreen);
        exibirLog(retorno, ui::clGreen);
      } else {
        exibirLog("Erro: " + retorno, ui::clRed);
      }
    } catch (const core::EAbort&) {
      throw;
    } catch (const std::exception& e) {
      exibirLog("Falha ao enviar o integração da Viagem Monitoramento do Romaneio: " + Inteiro(seq) +
                    ". Erro: " + e.what(),
                ui::clRed);
    }
  }
}

void TF_eDoc::BtnMonitoramentoClick(ui::TObject*) {
  // Covers a direct call of the handler while the button is disabled. A refusal of the question
  // below also just returns, with nothing sent and no abort raised.
  if (!BtnMonitoramento->Enabled()) return;
  if (!Confirma("Confirma o envio do XML Viagem para Monitoramento?")) return;
  enviarXMLViagem();
}

// --- reclassification webhook and the undo of a billing ------------------------------------------

bool TF_eDoc::romaneioPossuiItens(double sequencial_romaneio) {
  db::TQuery q;
  Prepara(q, "Q_RomaneioPossuiItens", sql::Q_RomaneioPossuiItens);
  q.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(sequencial_romaneio);
  q.Open();
  return Numero(q, "QTDE") > 0;
}

void TF_eDoc::enviarReclassificacaoWebhook(const std::string& romaneio, const std::string& operacao) {
  // Both tests return quietly, so for the caller a notice that isn't needed looks the same as one
  // delivered, and the un-billing goes on to its commit. A load list number that can't be read as
  // a number is looked up as 0.
  if (!romaneioPossuiItens(TextoParaValor(romaneio, 0))) return;
  if (!ExisteRecursoIntegracao("TramontaWebhooks", "Reclassificacao")) return;
  try {
    std::string resultado = ServicosIntegracoes().Post_Reclassificacao(romaneio, operacao, "FAT", "N");
    // Raised so that a refusal by the API gets the same prefix as a failed connection and reaches
    // the caller, which has to undo its transaction.
    if (resultado != "OK") throw core::Exception(resultado);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw core::Exception("Erro ao comunicar com o WebHooks \r" + std::string(e.what()));
  }
}

// Returns normally only when every selected row may be undone; otherwise it shows a warning and
// aborts. It walks the whole selection and leaves the cursor at the end, so a caller that needs a
// given row must position it again.
void TF_eDoc::verificaSelecaoFaturamento(db::TDataSet& selecao) {
  int linhas = 0;
  bool bloqueia = false;
  // A field that is absent from the selection, or null, counts as not marked, so the same test
  // works on selections that lack these columns.
  auto marcado = [&selecao](const char* campo, const char* valor) {
    const db::TField* f = selecao.Fields().FindField(campo);
    return f && !f->IsNull() && f->AsString() == valor;
  };
  for (selecao.First(); !selecao.Eof(); selecao.Next()) {
    // Counted before the rows with status D are skipped. Otherwise a selection made up only of
    // such rows would be refused as empty.
    ++linhas;
    if (Texto(selecao, "SITUACAO") == "D") continue;
    bool pedidoFaturado = false;
    if (const db::TField* nota = selecao.Fields().FindField("SEQUENCIAL_NOTA")) {
      try {
        // Runs a lookup for each row not in status D, to see whether the outgoing note has a
        // billed order: a value such as 1234 does, while null or 0 does not.
        core::Variant v = RetornaValorCampo("KORVA_MAT.NOTA_SAIDA", "SEQUENCIAL_PEDIDO_FATURADO",
                                            "SEQUENCIAL_NOTA_SAIDA", "", nota->Value());
        pedidoFaturado = !v.IsNullOrEmpty() && v.AsFloat() > 0;
      } catch (const core::EAbort&) {
        throw;
      } catch (const std::exception&) {
        // A failed lookup counts as no billed order.
      }
    }
    // Any one of these three exempts a row that isn't in status D. A row with no billed order and
    // CTE_IMPORTADO_TERCEIRO at 0 still passes if REENTREGA is Sim.
    if (pedidoFaturado || marcado("CTE_IMPORTADO_TERCEIRO", "1") || marcado("REENTREGA", "Sim")) continue;
    bloqueia = true;
  }
  // The MDFe page is tested first, then CTe; a null pointer stands for the remaining case and
  // selects the wording for invoices.
  const char* documento = abaMDFeVisivel() ? "MDFe" : abaCTeVisivel() ? "CTe" : nullptr;
  if (linhas == 0) {
    Aviso(abaMDFeVisivel() ? "Selecione um MDFe para processeguir!"
          : abaCTeVisivel() ? "Selecione um CTe para prosseguir!"
                            : "Selecione uma nota para prosseguir!");
    core::Abort();
  }
  // One blocked row refuses the whole selection: with two rows in status D and a third that has no
  // exemption, none of the three is undone. The warning is shown first because the abort itself
  // carries no message to the user.
  if (bloqueia) {
    Aviso(documento ? std::string("Somente é permitido Desfazer o faturamento de ") + documento +
                          "´s em digitaçao!"
                    : std::string("Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!"));
    core::Abort();
  }
}

void TF_eDoc::restaurarUnidadesICMSSTRetido(const std::string& nota_saida) {
  db::TQuery controles;
  Prepara(controles, "Q_ControleICMSSTRetido", sql::Q_ControleICMSSTRetido);
  controles.ParamByName("SEQUENCIAL_NOTA_SAIDA").SetAsFloat(TextoParaValor(nota_saida, 0));
  controles.Open();
  // Only the first row is tested for an incoming note; without one, the whole restoration is
  // skipped. Freshly opened, the query already stands on that row, so the loop needs no First.
  if (controles.IsEmpty() || Numero(controles, "SEQUENCIAL_NOTA_ENTRADA") <= 0) return;
  for (; !controles.Eof(); controles.Next()) {
    db::TQuery outras;
    // Sums what the other outgoing notes used of the same incoming note and material, leaving out
    // the note being undone, and picks the lowest control id among them as the row to update.
    Prepara(outras, "Q_ControleOutrasNotas",
            "SELECT MIN(C.ID_CONTROLE_ICMSST_RETIDO) ID_CONTROLE_ICMSST_RETIDO,\n"
            "       NVL(SUM(C.UNIDADES_UTILIZADAS), 0) UNIDADES_UTILIZADAS\n"
            "  FROM KORVA_VEN.CONTROLE_ICMSST_RETIDO C\n"
            " WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
            "   AND C.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
            "   AND C.SEQUENCIAL_NOTA_SAIDA <> :SEQUENCIAL_NOTA_SAIDA");
    outras.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(Numero(controles, "SEQUENCIAL_NOTA_ENTRADA"));
    outras.ParamByName("CODIGO_MATERIAL").SetAsFloat(Numero(controles, "CODIGO_MATERIAL"));
    outras.ParamByName("SEQUENCIAL_NOTA_SAIDA").SetAsFloat(TextoParaValor(nota_saida, 0));
    outras.Open();
    // An aggregate without GROUP BY returns one row even when nothing matches, so a null MIN, not
    // an empty result, is the sign that no other note shares these units and there is no row to
    // update.
    if (outras.FieldByName("ID_CONTROLE_ICMSST_RETIDO").IsNull()) continue;
    // With a QUANTIDADE of 100 and 60 units used by other notes, 40 are written as available on
    // the chosen control. If the others used all 100, the result is 0 and that control is left as
    // it was.
    double disponiveis = Numero(controles, "QUANTIDADE") - Numero(outras, "UNIDADES_UTILIZADAS");
    if (disponiveis <= 0) continue;
    db::TQuery atualiza;
    Prepara(atualiza, "Q_RestauraICMSSTRetido",
            "UPDATE KORVA_VEN.CONTROLE_ICMSST_RETIDO\n"
            "   SET UNIDADES_DISPONIVEIS = :UNIDADES_DISPONIVEIS\n"
            " WHERE ID_CONTROLE_ICMSST_RETIDO = :ID_CONTROLE_ICMSST_RETIDO");
    atualiza.ParamByName("UNIDADES_DISPONIVEIS").SetAsFloat(disponiveis);
    atualiza.ParamByName("ID_CONTROLE_ICMSST_RETIDO").SetAsFloat(Numero(outras, "ID_CONTROLE_ICMSST_RETIDO"));
    atualiza.ExecSQL();
  }
}

// Un-billing (load-list page). Each selected row in a transaction of its
// own: the database's undo, the retained ICMS-ST units of the row's outgoing
// note, and then the reclassification notice, so that the webhook API hears
// of an un-billing only once the database has done it; a notice that fails
// rolls the row back.
void TF_eDoc::btnDesfazerClick(ui::TObject*) {
  // The selection check and the questions all come before the buttons are disabled and before any
  // transaction, so an abort here leaves both the form and the database as they were.
  db::TQuery& selecao = selecionarNFe();
  verificaSelecaoFaturamento(selecao);
  if (!Confirma("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?")) core::Abort();
  db::TQuery& romaneio = Q_Romaneio;
  if (romaneio.Active() && !romaneio.IsEmpty()) {
    double reentregas = Numero(romaneio, "QTDE_REENTREGA");
    // Asks only if the load list has redeliveries and their number differs from the number
    // selected: 3 against 1 asks, 3 against 3 or a total of 0 does not.
    if (reentregas > 0 && reentregas != V_QtdeReentradaSelecionado &&
        !Confirma("Atenção! Este Romaneio possui pedidos de Reentrega que não foram selecionados. Deseja continuar?"))
      core::Abort();
  }
  // Restores the buttons on any exit from here on, unless the failure path below dismisses it.
  core::ScopeGuard fim([this] { habilitarBotoes(true, false); });
  habilitarBotoes(false, false);
  db::TDatabase& banco = db::DatabaseByName(kDataBase);
  // The work runs over Q_Romaneio and its SEL mark, not over the selection checked above. Rows
  // without the mark are passed over before a transaction is started for them.
  for (romaneio.First(); !romaneio.Eof(); romaneio.Next()) {
    if (Numero(romaneio, "SEL") != 1) continue;
    try {
      // Since each row commits separately, a failure on the third selected row leaves the first
      // two undone for good and rolls back only the third.
      if (!banco.InTransaction()) banco.StartTransaction();
      db::TQuery desfaz;
      consulta::Prepara(desfaz, "Q_DesfazerFaturamento");
      desfaz.SQL.Add("BEGIN ");
      desfaz.SQL.Add(" KORVA_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO(:seq_romaneio, :sequencial_pedido); ");
      desfaz.SQL.Add("END;");
      desfaz.ParamByName("seq_romaneio").SetAsFloat(Numero(romaneio, "SEQUENCIAL_ROMANEIO"));
      desfaz.ParamByName("sequencial_pedido").SetAsFloat(Numero(romaneio, "SEQUENCIAL_PEDIDO"));
      desfaz.ExecSQL();
      // Each row's own outgoing note: its retained ICMS-ST controls.
      Q_VerificaControle.Close();
      Q_VerificaControle.ParamByName("P_NOTA_SAIDA").SetAsFloat(Numero(romaneio, "SEQUENCIAL_NOTA_SAIDA"));
      Q_VerificaControle.Open();
      // Redeliveries are left out, as are notes without controls; for those, the row's transaction
      // holds only the database's undo.
      if (Texto(romaneio, "REENTREGA") == "Não" && !Q_VerificaControle.IsEmpty()) {
        // Must come before the delete: the restoration reads this note's own control rows for the
        // incoming note, the material and the quantity, and would find nothing once they are gone.
        restaurarUnidadesICMSSTRetido(Inteiro(Numero(romaneio, "SEQUENCIAL_NOTA_SAIDA")));
        db::TQuery apaga;
        consulta::Prepara(apaga, "Q_ApagaControle",
                          " DELETE FROM KORVA_VEN.CONTROLE_ICMSST_RETIDO WHERE SEQUENCIAL_NOTA_SAIDA = :P_NOTA_SAIDA;");
        apaga.ParamByName("P_NOTA_SAIDA").SetAsFloat(Numero(romaneio, "SEQUENCIAL_NOTA_SAIDA"));
        apaga.ExecSQL();
      }
      // Sent while the transaction is still open, because after the commit a failed notice could
      // no longer take the row's changes back.
      enviarReclassificacaoWebhook(Inteiro(Numero(romaneio, "SEQUENCIAL_ROMANEIO")), "D");
      banco.Commit();
    } catch (...) {
      if (banco.InTransaction()) banco.Rollback();
      // Without this, the guard would run after the call below and replace the failure state of
      // the buttons, (true, true), with the normal one, (true, false).
      fim.dismiss();
      habilitarBotoes(true, true);
      remarcarSelecao(kTipoNFe, selecao);
      // The original exception goes on to the caller, an abort included, so the remaining rows are
      // not processed and the completion message is not shown.
      throw;
    }
  }
  ui::MessageDlg("Processamento Concluído!", ui::TMsgDlgType::mtInformation, ui::mbOK);
  remarcarSelecao(kTipoNFe, selecao);
}

// --- technical notes -----------------------------------------------------------------------------

bool TF_eDoc::notaTecnicaVigente(const std::string& codigo, double versao, double id_mdfe) {
  // The date on which the technical note takes effect depends on its code and version, on the
  // MDF-e and on the environment shown in lblAmbiente, so that caption must be set before this is
  // called. The comparison uses the server's date, not the workstation's clock.
  core::TDateTime vigencia = vigenciaNotaTecnicaMDFe(codigo, versao, id_mdfe, lblAmbiente->Caption());
  return notaTecnicaEmVigor(vigencia, RetornaDataServidor());
}

// Fixes the code and version for this technical note; the MDF-e is the only thing left for the
// caller to supply.
bool TF_eDoc::notaTecnica2021001Vigente(double id_mdfe) { return notaTecnicaVigente("2021.001", 1.01, id_mdfe); }

}  // namespace nf::edoc
