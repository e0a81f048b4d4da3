// The NF-e cancellation: the selection check, the dialog, and for each
// invoice the database cancellation and the document manager's, in one
// transaction, followed by the state C with its XML, protocol and date.
//
// An invoice on this road:
//   A --marcarNFeEmProcessamento (own commit)--> P
//   P --database cancellation + manager "cancela" (one transaction)-->
//        manager reports C: commit; C with XML, protocol, date (own commit)
//        otherwise:         rollback; stays P until a resolve
//   Any failure rolls the transaction back (the invoice stays P).
// The database cancellation runs once per cancelled invoice.
#include "edoc/Aviso.h"
#include "edoc/TiposDocumento.h"
#include "edoc/eDocCancelamento.h"
#include "edoc/eDoc.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/db/Database.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

using consulta::Numero;
using consulta::Texto;

}  // namespace

// The link goes from the invoice through its outgoing note to the order, so an occurrence blocks
// by order: two invoices of the same order are both reported. COUNT yields a row even when nothing
// matches, so QTDE can be read without an IsEmpty test.
bool TF_eDoc::VerificaBO(double AID_NFe) {
  db::TQuery q;
  consulta::Prepara(q, "Q_VerificaBO",
      "SELECT COUNT(*) QTDE\n"
      "  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_MAT.NOTA_SAIDA NS, KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM B\n"
      " WHERE NS.SEQUENCIAL_NOTA_SAIDA = NF.SEQUENCIAL_NOTA\n"
      "   AND B.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO\n"
      "   AND NF.ID_NOTA_FISCAL = :AID_NFE");
  q.ParamByName("AID_NFE").SetAsFloat(AID_NFe);
  q.Open();
  return q.FieldByName("QTDE").AsInteger() > 0;
}

// Collects over the rows first and refuses afterwards, so one message can list every unauthorized
// number. With one row having an occurrence, one in A and number 57 in P, contadas is 2 and the
// refusal names 57.
void TF_eDoc::verificaSelecaoCancelamento(db::TDataSet& selecao) {
  std::string naoAutorizadas;
  int contadas = 0, scan = 0;
  vReimpressaoCancelamento = "0";
  for (; !selecao.Eof(); selecao.Next()) {
    // Such a row is announced and left out of the checks. If the selection holds no other kind,
    // contadas stays 0 and the request to select an invoice follows. The number is padded to eight
    // digits: 1234 shows as 00001234.
    if (VerificaBO(Numero(selecao, "ID_NOTA_FISCAL"))) {
      ui::MessageDlg("Nota fiscal [" + core::FormatFloat("00000000", Numero(selecao, "NUMERO_DOCUMENTO")) + "] \r" +
                         "contem Ocorrencia de Devolução não podendo ser cancelada!",
                     ui::TMsgDlgType::mtInformation, ui::mbOK);
      continue;
    }
    ++contadas;
    if (Texto(selecao, "SITUACAO") != "A") {
      if (!naoAutorizadas.empty()) naoAutorizadas += ",";
      naoAutorizadas += Texto(selecao, "NUMERO_DOCUMENTO");
    }
    // One row of type "1" is enough. The value is handed to the dialog through validaReimpressao,
    // and the reset above keeps an earlier selection from influencing it.
    if (Texto(selecao, "TIPO_DOCUMENTO") == "1") vReimpressaoCancelamento = "1";
    if (Numero(selecao, "FORMA_EMISSAO") == 3) ++scan;
  }
  auto recusa = [](const std::string& texto) {
    Aviso(texto);
    core::Abort();
  };
  // The refusals are tested in order and each one aborts, so the user sees only the first that
  // applies.
  if (!naoAutorizadas.empty())
    recusa("Não é permitido o cancelamento da(s) nota(s) " + naoAutorizadas +
           " pois somente é permitido o cancelamento de notas fiscais Autorizadas! ");
  if (contadas == 0) recusa("Atenção! Selecione uma nota para prosseguir! ");
  TFormaEmissao forma;
  obterFormaEmissaoNFe(forma);
  if (forma.codigo != 3 && scan > 0)
    recusa("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe NFe selecionada transmitida em "
           "Contigência SCAN ");
  // This flag and the next are only read here; they must be up to date before the method is
  // called.
  if (V_ValidaSigSifApuracaoFechamentoAbate)
    recusa("Atenção! Operação não permitida, Data de Abate está fechada na Apuração do Mapa de Abate SIGSIF. Caso "
           "seja necessário reabra a apuração.!");
  if (V_ExistGuiaRecolhimento)
    recusa("Atenção! Operação não permitida, Nota(s) de Entrada de Acerto selecionada(s) possui(em) Guia(s) de "
           "Recolhimento de ICMS vinculada(s). Deverá excluir todas as Guia Recolhimento ICMS Antes de prosseguir "
           "com o cancelamento.");
}

// The guard runs habilitarBotoes on every way out, including the EAbort raised by a refused
// selection.
void TF_eDoc::cancelarFacade() {
  core::ScopeGuard fim([this] { habilitarBotoes(true, false); });
  cancelarDocumentos(tipoDaAba("verificaSelecaoCancelamentoMDFe", nullptr));
}

// Only ever shows the group, and only after a confirmed dialog with the NF-e tab active. It never
// hides it.
void TF_eDoc::exibirGrupoCancelamento() {
  if (DadosCancelamento().cancelamento_nota && PageControl1->ActivePage() == TabSheetNFe)
    GroupCancelamento->SetVisible(true);
}

void TF_eDoc::gerenciaCancelamentoComViagem(db::TQuery& selecao) {
  gerenciaCancelamento(selecao);
  // Reached only when gerenciaCancelamento returns normally; an exception from one invoice skips
  // it.
  if (utilizaSistemaMonitoramento) cancelarXMLViagem();
}

// The dialog must already exist. Its answers are read after ShowModal, and without confirmation
// the method leaves before any invoice is touched. An exception from one invoice ends the loop, so
// the remaining ones are not tried.
void TF_eDoc::gerenciaCancelamento(db::TQuery& selecao) {
  abrirParametrosVendas();
  TF_eDocCancelamento& dialogo = *F_eDocCancelamento;
  dialogo.MemoJustificativaCancelamento->Clear();
  dialogo.validaReimpressao(vReimpressaoCancelamento);
  dialogo.ShowModal();
  if (!DadosCancelamento().cancelamento_nota) return;
  // A missing parameter row counts as not using NF-e, which sends the invoices to
  // cancelarNotaImpressa instead of the manager.
  const bool utilizaNFe = !Q_ParametrosVendas.IsEmpty() && Numero(Q_ParametrosVendas, "UTILIZA_NFE") != 0;
  for (selecao.First(); !selecao.Eof(); selecao.Next()) {
    if (utilizaNFe)
      cancelarNFe(Texto(selecao, "CHAVE_ACESSO"), Numero(selecao, "ID_NOTA_FISCAL"));
    else
      cancelarNotaImpressa(Numero(selecao, "ID_NOTA_FISCAL"));
  }
  remarcarSelecao(kTipoNFe, selecao);
}

// Loads one invoice into the shared Q_cancelamento. cancelarNFe, executarCancelamentoNFe and
// setarSituacaoNFeCancelada all read the row left open here, so it must not be moved to another
// invoice between their steps.
void TF_eDoc::abreCancelamento(double id_nota) {
  Q_cancelamento.Close();
  Q_cancelamento.ParamByName("ID_NOTA_FISCAL").SetAsFloat(id_nota);
  Q_cancelamento.Open();
}

// Checks state and MDF-e before changing anything, then marks the invoice, cancels it in the
// database and asks the manager. The manager's answer decides between commit and rollback.
void TF_eDoc::cancelarNFe(const std::string& chave, double id_nota) {
  abreCancelamento(id_nota);
  if (Q_cancelamento.IsEmpty() || Texto(Q_cancelamento, "SITUACAO") != "A") {
    Aviso("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Autorizada\"!");
    return;
  }
  Q_MDFeDocumentos.Close();
  Q_MDFeDocumentos.ParamByName("ID_NOTA_FISCAL").SetAsFloat(id_nota);
  Q_MDFeDocumentos.Open();
  if (!Q_MDFeDocumentos.IsEmpty()) {
    // Read before Close, because closing the query discards the row.
    std::string situacao = Texto(Q_MDFeDocumentos, "SITUACAO_MDFE");
    Q_MDFeDocumentos.Close();
    Aviso("Atenção! A Nota Fiscal não poderá ser cancelada pois está ligada a um MDFe que está com a situação \"" +
          descreverSituacao(situacao) + "\"!");
    return;
  }
  Q_MDFeDocumentos.Close();
  // Placed before StartTransaction so that a later rollback does not take the processing state
  // back.
  marcarNFeEmProcessamento(id_nota);
  Cliente.ultimoRetornoCancelamento.clear();
  const TDadosCancelamento& pedido = DadosCancelamento();
  if (!pedido.cancelamento_nota) return;

  db::TDatabase& banco = db::DatabaseByName(kDataBase);
  exibirLog("Configurando Cancelamento...", ui::clBlack);
  if (!banco.InTransaction()) banco.StartTransaction();
  // Tells executarCancelamentoNFe that the dialog's answers belong to this invoice. The guard
  // clears the flag on every exit; otherwise a later call outside the dialog would reuse old
  // answers.
  cancelamentoEmCurso_ = true;
  core::ScopeGuard fimPedido([this] { cancelamentoEmCurso_ = false; });
  try {
    const core::Variant dataCancelamento = Q_cancelamento.FieldByName("DATA_CANCELAMENTO_NFE").Value();
    const std::string chaveLinha = Texto(Q_cancelamento, "CHAVE_ACESSO");
    // Read once, so that the request's fields, its address and the handling of the reply all
    // follow the same choice.
    const bool servico = abaNFSeVisivel();
    // Comes before the request because the database work can still be rolled back, while a request
    // already carried out by the manager cannot.
    executarCancelamentoNFe(id_nota, dataCancelamento);
    TRetornoManager retorno;
    // Named fields: typed text travels as one value and adds no field.
    CamposManager campos;
    if (!servico) {
      campos = {{"ChaveNota", chave},
                {"Justificativa", pedido.justificativa},
                {"CNPJ", Cliente.Parametros.cnpj},
                {"Grupo", core::VarToStr(Cliente.Parametros.edoc_grupo)}};
    } else {
      // A service invoice is identified by city, series, number and the invoice id, the last
      // written without decimals. Neither access key nor justification is sent.
      campos = {{"NomeCidade", Cliente.Parametros.cidade},
                {"SerieRPS", Texto(Q_cancelamento, "SERIE")},
                {"NumRPS", Texto(Q_cancelamento, "NUMERO_DOCUMENTO")},
                {"IDIntegracao", core::FormatFloat("0", id_nota)},
                {"CNPJ", Cliente.Parametros.cnpj},
                {"Grupo", core::VarToStr(Cliente.Parametros.edoc_grupo)}};
    }
    exibirLog("Carregando dados Cancelamento...", ui::clBlack);
    exibirLog("Recebendo Retorno...", ui::clBlack);
    std::string resposta = Cliente.Post(servico ? "nfse" : "nfe", "cancela", campos);
    Cliente.validaException(resposta);
    retorno = Cliente.validaRetornoCancelamento(resposta, id_nota, chave);
    std::string sucesso = Cliente.ultimoRetornoCancelamento;
    // A service invoice counts as cancelled once the reply has passed the checks above without an
    // exception. The cast drops the time of day: a server date of 45000.75 becomes 45000, the date
    // alone.
    if (servico) {
      retorno.situacao = "C";
      retorno.protocoloCancelamento.clear();
      retorno.dataCancelamento = core::FormatDateTime("dd/mm/yyyy", static_cast<double>(static_cast<long long>(RetornaDataServidor())));
      sucesso = "Cancelamento de NFSe feito com sucesso!";
    }
    // Any state but C undoes the database cancellation. The processing mark was committed earlier
    // and remains.
    if (retorno.situacao != "C") {
      banco.Rollback();
    } else {
      banco.Commit();
      // Both calls run after the commit, so a failure in them cannot undo the cancellation. The
      // final true says that the procedure has already run, which keeps it to one run per invoice.
      if (!servico) {
        setarSituacaoNFeCancelada(id_nota, chaveLinha, retorno.protocoloCancelamento, retorno.dataCancelamento, true);
        cancelarFaturamentoSupplierPay(id_nota);
      }
    }
    exibirLog("", ui::clGreen);
    exibirLog(sucesso, ui::clGreen);
    Cliente.ultimoRetornoCancelamento.clear();
  } catch (const core::EAbort&) {
    if (banco.InTransaction()) banco.Rollback();
    throw;
  } catch (const std::exception& e) {
    // The parameters may be closed at this point, and they decide the wording: with NF-e in use
    // the message points to the progress field, otherwise it carries the error text itself.
    if (!Q_ParametrosVendas.Active()) abrirParametrosVendas();
    const bool utilizaNFe = !Q_ParametrosVendas.IsEmpty() && Numero(Q_ParametrosVendas, "UTILIZA_NFE") != 0;
    if (utilizaNFe)
      ui::MessageDlg("Ocorreu um erro durante o cancelamento da NFe.\rVerifique a mensagem destacada em vermelho no "
                     "campo \"Progresso\" !",
                     ui::TMsgDlgType::mtError, ui::mbOK);
    else
      ui::MessageDlg("Ocorreu um erro durante o cancelamento da NFe.\rSegue abaixo o erro retornado.\r" +
                         std::string(e.what()),
                     ui::TMsgDlgType::mtError, ui::mbOK);
    // A failure after the commit finds no open transaction, hence the test.
    if (banco.InTransaction()) banco.Rollback();
    // Passed on so that the loop in gerenciaCancelamento stops at this invoice.
    throw core::Exception(e.what());
  }
}

// Serves two callers: cancelarNFe, with the dialog's answers, and setarSituacaoNFeCancelada, when
// the procedure has not run yet. Outside cancelarNFe the flag is off and a default-constructed
// request stands in for the answers. The block issues no COMMIT; that is left to the caller.
void TF_eDoc::executarCancelamentoNFe(double id_nota, const core::Variant& data_cancelamento) {
  const TDadosCancelamento vazio;
  const TDadosCancelamento& pedido = cancelamentoEmCurso_ ? DadosCancelamento() : vazio;
  std::string justificativa = pedido.justificativa;
  // Blank text counts as missing at both steps: the dialog's justification, then the one stored on
  // the invoice, then the fixed text. A dialog text of three spaces with nothing stored therefore
  // sends the fixed text.
  if (core::Trim(justificativa).empty()) {
    if (Q_cancelamento.Active() && !Q_cancelamento.IsEmpty())
      justificativa = Texto(Q_cancelamento, "JUSTIFICATIVA_CANCELAMENTO");
    if (core::Trim(justificativa).empty()) justificativa = "Erro na Digitação da Nota Fiscal";
  }
  // The reception and the destination: the selection row's own in the
  // several-documents mode of the dialog, else the dialog's; none when both
  // are below 1.
  auto valor = [&](int doPedido, const char* campo) -> core::Variant {
    if (!cancelamentoEmCurso_) return core::Variant::Null();
    double daLinha = 0;
    db::TQuery& selecao = Q_NFeSelecionada;
    // Reads the selection's current row, so its cursor must still be on the invoice being
    // cancelled. A selection without this column counts as 0.
    if (selecao.Active() && !selecao.IsEmpty() && selecao.FindField(campo)) daLinha = Numero(selecao, campo);
    // With 0 in the dialog and 0 in the row the parameter is null. In several-documents mode a row
    // value of 512 is sent as 512; in single mode a dialog value of 88 is sent as 88, whatever the
    // row holds.
    if (doPedido < 1 && daLinha < 1) return core::Variant::Null();
    const bool varios = F_eDocCancelamento && F_eDocCancelamento->vVariosDocumentosComLeitor;
    return core::Variant(varios ? daLinha : static_cast<double>(doPedido));
  };
  try {
    db::TQuery q;
    consulta::Prepara(q, "Q_CancelarNFe",
        "BEGIN\n"
        "  KORVA.PKG_KORVA.SET_USUARIO(USER);\n"
        "  KORVA_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE(:ID_NOTA_FISCAL, :REIMPRIME_NOTA, :JUSTIFICATIVA,\n"
        "                                         :DATA_CANCELAMENTO, :MOTIVO_CANCELAMENTO,\n"
        "                                         :ID_RECEPCAO_FISICA, :SEQUENCIA_PEDIDO_DESTINO);\n"
        "END;");
    q.ParamByName("ID_NOTA_FISCAL").SetAsFloat(id_nota);
    q.ParamByName("REIMPRIME_NOTA").SetAsInteger(pedido.reimprime);
    q.ParamByName("JUSTIFICATIVA").SetAsString(justificativa);
    // A null date is sent as SQL NULL rather than converted to a date value.
    if (data_cancelamento.IsNull())
      q.ParamByName("DATA_CANCELAMENTO").Clear();
    else
      q.ParamByName("DATA_CANCELAMENTO").SetAsDateTime(data_cancelamento.AsDateTime());
    q.ParamByName("MOTIVO_CANCELAMENTO").SetAsString(pedido.motivo);
    q.ParamByName("ID_RECEPCAO_FISICA").SetValue(valor(pedido.id_recepcao_produto, "ID_RECEPCAO_PRODUTO"));
    q.ParamByName("SEQUENCIA_PEDIDO_DESTINO")
        .SetValue(valor(pedido.sequencial_pedido_destino, "SEQUENCIAL_PEDIDO_DESTINO"));
    q.ExecSQL();
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw core::Exception(TraduzMensagemPacote(e.what()));
  }
}

// Skips the first 9 characters of the reply and cuts just behind the closing tag. That tag has 14
// characters, so one found at position 200 keeps 214. Failures other than EAbort also give an
// empty string, so the state can still be written without the XML.
std::string TF_eDoc::obterXMLCancelamento(const std::string& chave) {
  try {
    std::string resposta = Cliente.Get("nfe", "consulta",
                                       {{"limite", "1"},
                                        {"Campos", "xmlcancdestinatario"},
                                        {"Visao", "TspdNFe"},
                                        {"Filtro", "chave=" + chave}});
    Cliente.validaException(resposta);
    const std::string fecho = "</procCancNFe>";
    std::string texto = resposta.size() > 9 ? resposta.substr(9) : std::string();
    size_t p = texto.find(fecho);
    // A reply without the closing tag carries no cancellation XML.
    return p == std::string::npos ? std::string() : texto.substr(0, p + fecho.size());
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception&) {
    return "";
  }
}

// Writes the final state with XML, protocol and date. Pass cancelamentoExecutado as true only when
// the database procedure has already run for this invoice; with false it is run here first.
void TF_eDoc::setarSituacaoNFeCancelada(double id_nota_fiscal, const std::string& chave_acesso,
                                        const std::string& numero_protocolo_cancelamento,
                                        const std::string& data_cancelamento, bool cancelamentoExecutado) {
  try {
    // Reuses the open row when it belongs to this invoice. Any other row would give the procedure
    // the wrong id and date, so the query is then opened again.
    if (!Q_cancelamento.Active() || Q_cancelamento.IsEmpty() || Numero(Q_cancelamento, "ID_NOTA_FISCAL") != id_nota_fiscal)
      abreCancelamento(id_nota_fiscal);
    std::string xml = obterXMLCancelamento(chave_acesso);
    if (!cancelamentoExecutado)
      executarCancelamentoNFe(Numero(Q_cancelamento, "ID_NOTA_FISCAL"),
                              Q_cancelamento.FieldByName("DATA_CANCELAMENTO_NFE").Value());
    // Replication mode is switched off after the update and also in the handler, so an error does
    // not leave it on. The COMMIT follows the inner block and is reached only when the update
    // succeeded.
    db::TQuery q;
    consulta::Prepara(q, "Q_SituacaoNFeCancelada",
        "BEGIN\n"
        "  BEGIN\n"
        "    KORVA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
        "    UPDATE KORVA_NFE.NOTA_FISCAL\n"
        "       SET XML_CANCELAMENTO = :XML_CANCELAMENTO,\n"
        "           NUMERO_PROTOCOLO_CANCELAMENTO = :NUMERO_PROTOCOLO_CANCELAMENTO,\n"
        "           SITUACAO = 'C',\n"
        "           DATA_CANCELAMENTO = TO_DATE(:DATA_CANCELAMENTO, 'dd/MM/YYYY HH24:MI:ss')\n"
        "     WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL;\n"
        "    KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
        "  EXCEPTION\n"
        "    WHEN OTHERS THEN\n"
        "      KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
        "      RAISE;\n"
        "  END;\n"
        "  COMMIT;\n"
        "END;");
    q.ParamByName("XML_CANCELAMENTO").SetAsMemo(xml);
    q.ParamByName("NUMERO_PROTOCOLO_CANCELAMENTO").SetAsString(numero_protocolo_cancelamento);
    // Bound as text and converted by the explicit mask in the statement, so the session's date
    // format plays no part.
    q.ParamByName("DATA_CANCELAMENTO").SetAsString(data_cancelamento);
    q.ParamByName("ID_NOTA_FISCAL").SetAsFloat(id_nota_fiscal);
    q.ExecSQL();
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw core::Exception(e.what());
  }
}

}  // namespace nf::edoc
