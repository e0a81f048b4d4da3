// The CT-e cancellation: the selection rules, the dialog, and for each CT-e
// the database cancellation and the document manager's in one transaction,
// followed by the state C with the event XML and date.
//
// A CT-e on this road:
//   A --setarSituacaoCTeProcessamento (own commit)--> P
//   P --pkg_cte.cancelar_cte + manager "cancela" (one transaction)-->
//        answer 101 or 135: protocol, justification, user, C; commit;
//                           then C with its event XML and date (own commit)
//        any other answer or failure: rollback; stays P until a resolve
//   P --category issued outside the system--> the procedure's state, no
//        manager
#include "edoc/Aviso.h"
#include "edoc/TX2CTeSql.h"
#include "edoc/TiposDocumento.h"
#include "edoc/eDocCancelamento.h"
#include "edoc/eDoc.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

using consulta::Texto;

// Runs a one-value query keyed by ID_CTE and returns the number. A null result becomes 0, so
// callers can compare it without a null test of their own.
int64_t Contagem(const char* nome, const char* sql, double id_cte) {
  core::Variant v = consulta::Valor(nome, sql, [id_cte](db::TQuery& q) { q.ParamByName("ID_CTE").SetAsFloat(id_cte); });
  return v.IsNull() ? 0 : v.AsInteger();
}

}  // namespace

// Walks the whole selection before refusing anything, so one message can name every CT-e that is
// not authorized: rows 10 (A), 11 (P) and 12 (C) give "11,12". A normal return means the selection
// passed; a refusal leaves by exception.
void TF_eDoc::verificaSelecaoCancelamentoCTe(db::TDataSet& selecao) {
  vReimpressaoCancelamento = "0";
  std::string naoAutorizadas;
  bool algum = false, scan = false;
  for (selecao.First(); !selecao.Eof(); selecao.Next()) {
    algum = true;
    if (Texto(selecao, "SITUACAO") != "A") {
      if (!naoAutorizadas.empty()) naoAutorizadas += ",";
      naoAutorizadas += Texto(selecao, "NUMERO_DOCUMENTO");
    }
    // Only the value 3 counts as SCAN; a row with no emission form does not. One such row is
    // enough to require the SCAN mode below.
    const db::TField& forma = selecao.FieldByName("FORMA_EMISSAO");
    if (!forma.IsNull() && forma.AsInteger() == 3) scan = true;
  }
  // Abort raises EAbort after the warning, so a refusal never returns and each check below can
  // rely on the earlier ones having passed.
  auto recusa = [](const std::string& texto) {
    Aviso(texto);
    core::Abort();
  };
  if (!naoAutorizadas.empty())
    recusa("Não é permitido o cancelamento da(s) CTe(s) " + naoAutorizadas +
           " pois somente é permitido o cancelamento de CTe Autorizadas! ");
  // An empty selection leaves the list of refused numbers empty too, so it gets past the previous
  // check and is caught here.
  if (!algum) recusa("Atenção! Selecione uma CTe para prosseguir! ");
  TFormaEmissao forma;
  obterFormaEmissaoNFe(forma);
  if (scan && forma.codigo != 3)
    recusa("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe CTe selecionada transmitida em "
           "Contigência SCAN ");
}

// F_eDocCancelamento must already exist, as it is dereferenced at once. The answers are read
// through DadosCancelamento() after ShowModal returns. A CT-e refused by cancelarCTe with a
// warning lets the loop go on, but an exception ends it: the CT-es after it are not tried and the
// selection is not marked again.
void TF_eDoc::gerenciarCancelamentoCTe(db::TQuery& selecao) {
  TF_eDocCancelamento& dialogo = *F_eDocCancelamento;
  dialogo.MemoJustificativaCancelamento->Clear();
  dialogo.validaReimpressao(vReimpressaoCancelamento);
  dialogo.ShowModal();
  if (!DadosCancelamento().cancelamento_nota) return;
  atualizarStatusCTe();
  for (selecao.First(); !selecao.Eof(); selecao.Next()) cancelarCTe(selecao.FieldByName("ID_CTE").AsFloat());
  remarcarSelecao(kTipoCTe, selecao);
}

// True when the query finds at least one MDF-e row for the CT-e. The description comes from the
// first row and is left untouched when the answer is false.
bool TF_eDoc::existeMDFeAtivoCTe(double id_cte, double, std::string& descricaoSituacao) {
  db::TQuery q;
  consulta::Prepara(q, "Q_MDFeDocumentos", sqlcte::Q_MDFeDocumentosCTe);
  q.ParamByName("ID_CTE").SetAsFloat(id_cte);
  q.Open();
  if (q.IsEmpty()) return false;
  descricaoSituacao = Texto(q, "DESCRICAO_SITUACAO");
  return true;
}

// Counts only titles with an amount already received, so open titles do not block the
// cancellation. Two titles with 0 and 150 received give a count of 1, hence true.
bool TF_eDoc::existeTituloRecebidoCTe(double id_cte) {
  return Contagem("Q_TituloRecebidoCTe",
                  "SELECT COUNT(*) QTDE\n"
                  "  FROM KORVA_FIS.CTE_TITULO_RECEBER T\n"
                  " WHERE T.ID_CTE = :ID_CTE\n"
                  "   AND KORVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS(T.SEQUENCIAL_TITULO_RECEBER) > 0",
                  id_cte) > 0;
}

// Returns the flag of the CT-e's category, with a null flag read as 0. In cancelarCTe, 0 leads to
// the document manager, while other values end the cancellation after the database step.
int TF_eDoc::documentoEmitidoForaSistema(double id_cte) {
  return static_cast<int>(Contagem("Q_DocumentoForaSistema",
                                   "SELECT NVL(K.DOCUMENTO_EMITIDO_FORA_SISTEMA, 0) FORA\n"
                                   "  FROM KORVA_FIS.CTE C, KORVA_FIS.CATEGORIA_CTE K\n"
                                   " WHERE C.ID_CTE = :ID_CTE\n"
                                   "   AND K.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE",
                                   id_cte));
}

// Runs the package procedure inside the transaction opened by cancelarCTe. The block issues no
// COMMIT, because the caller must still be able to roll back if the manager refuses.
void TF_eDoc::cancelarCTeBanco(double id_cte, const core::Variant& dataCancelamento,
                               const std::string&) {
  try {
    db::TQuery q;
    consulta::Prepara(q, "Q_CancelarCTe",
        "BEGIN\n"
        "  KORVA.PKG_KORVA.SET_USUARIO(USER);\n"
        "  korva_fis.pkg_cte.cancelar_cte(:id_cte, :data_cancelamento, 'C');\n"
        "END;");
    q.ParamByName("id_cte").SetAsFloat(id_cte);
    // A date travels as a date: a text would depend on the session's format.
    if (dataCancelamento.IsNull())
      q.ParamByName("data_cancelamento").Clear();
    else
      q.ParamByName("data_cancelamento").SetAsDateTime(dataCancelamento.AsDateTime());
    q.ExecSQL();
  } catch (const core::EAbort&) {
    // EAbort is passed on as it is. Wrapped in core::Exception it would lose its type, and
    // cancelarCTe would show its error dialog for a silent abort.
    throw;
  } catch (const std::exception& e) {
    throw core::Exception(e.what());
  }
}

// Takes the reply apart as protocol, code and message. With "," as delimiter, "123,135,Evento
// registrado, ok" gives protocol 123, code 135 and the message "Evento registrado, ok": the
// message is everything after the second delimiter, so delimiters inside it survive.
std::string TF_eDoc::validaRetornoCancelamentoCTe(const std::string& resposta, double id_cte,
                                                  const std::string& justificativa) {
  std::vector<std::string> campos = CamposRetorno(resposta, Cliente.delimitador);
  const std::string protocolo = campos.empty() ? std::string() : campos[0];
  const std::string codigo = campos.size() > 1 ? core::Trim(campos[1]) : std::string();
  std::string mensagem;
  // Searching for an empty string would match at position 0, so an empty delimiter is treated as
  // not found and the message stays empty.
  size_t p1 = Cliente.delimitador.empty() ? std::string::npos : resposta.find(Cliente.delimitador);
  size_t p2 = p1 == std::string::npos ? std::string::npos : resposta.find(Cliente.delimitador, p1 + 1);
  if (p2 != std::string::npos) mensagem = resposta.substr(p2 + Cliente.delimitador.size());
  // Stored before the code is tested, so the manager's text is kept for a refusal as well.
  ultimoRetornoCancelamentoCTe = mensagem;
  // The exception makes cancelarCTe roll back, which also undoes the database cancellation made
  // before the request.
  if (codigo != "101" && codigo != "135") throw core::Exception(mensagem);
  // This update belongs to the caller's transaction: protocol, justification, user and state
  // become permanent only with the Commit in cancelarCTe.
  db::TQuery q;
  consulta::Prepara(q, "Q_ProtocoloCancelamentoCTe",
      "BEGIN\n"
      "  UPDATE KORVA_FIS.CTE\n"
      "     SET NUMERO_PROTOCOLO_CANCELAMENTO = :NUMERO_PROTOCOLO_CANCELAMENTO,\n"
      "         JUSTIFICATIVA_CANCELAMENTO = :JUSTIFICATIVA_CANCELAMENTO,\n"
      "         USUARIO_CANCELAMENTO = TRIM(USER),\n"
      "         SITUACAO = 'C'\n"
      "   WHERE ID_CTE = :ID_CTE;\n"
      "END;");
  q.ParamByName("NUMERO_PROTOCOLO_CANCELAMENTO").SetAsString(protocolo);
  q.ParamByName("JUSTIFICATIVA_CANCELAMENTO").SetAsString(justificativa);
  q.ParamByName("ID_CTE").SetAsFloat(id_cte);
  q.ExecSQL();
  exibirLog("", ui::clGreen);
  exibirLog(mensagem, ui::clGreen);
  return codigo;
}

// The checks come before any change, so a CT-e refused by them keeps its state and the method
// simply returns. Once it is marked as processing, a failure ends in an exception. The query c
// stays open throughout, since it supplies the date, key, time zone and CNPJ.
void TF_eDoc::cancelarCTe(double id_cte) {
  db::TQuery c;
  consulta::Prepara(c, "Q_cancelamentoCTe", sqlcte::Q_cancelamentoCTe);
  c.ParamByName("ID_CTE").SetAsFloat(id_cte);
  c.Open();
  // The state is read again by id, because it may have changed since the selection was checked.
  if (c.IsEmpty() || Texto(c, "SITUACAO") != "A") {
    Aviso("Atenção! Somente é permitido cancelar uma CTe na situação \"Autorizada\"!");
    return;
  }
  std::string descricaoMDFe;
  if (existeMDFeAtivoCTe(id_cte, 0, descricaoMDFe)) {
    Aviso("Atenção! O CTe não poderá ser cancelado pois está ligado a um MDFe que está com a situação \"" +
          descricaoMDFe + "\"!");
    return;
  }
  if (existeTituloRecebidoCTe(id_cte)) {
    Aviso("Atenção! O CTe não poderá ser cancelado pois existe titulo receber baixado. Por favor cancele a baixa do "
          "Titulo se quiser continuar o Cancelamento!");
    return;
  }
  // Must run before StartTransaction: committed on its own, the processing state is not taken back
  // by the rollbacks below.
  setarSituacaoCTeProcessamento(id_cte);
  ultimoRetornoCancelamentoCTe.clear();

  db::TDatabase& banco = db::DatabaseByName(kDataBase);
  try {
    exibirLog("Configurando Cancelamento...", ui::clBlack);
    if (!banco.InTransaction()) banco.StartTransaction();
    std::string justificativa = DadosCancelamento().justificativa;
    // The dialog's text wins. If it is blank, the justification stored on the CT-e is used, and
    // the fixed text applies only when that column is null.
    if (core::Trim(justificativa).empty()) {
      justificativa = Texto(c, "JUSTIFICATIVA_CANCELAMENTO");
      if (c.FieldByName("JUSTIFICATIVA_CANCELAMENTO").IsNull()) justificativa = "Erro na Digitação da Nota Fiscal";
    }
    // The database goes first because it can be rolled back. If the procedure refuses, no request
    // has reached the manager yet.
    cancelarCTeBanco(id_cte, c.FieldByName("DATA_CANCELAMENTO_CTE").Value(), justificativa);
    // For these categories the commit keeps just the procedure's work; no request is sent, and no
    // protocol or event XML is recorded.
    if (documentoEmitidoForaSistema(id_cte) != 0) {
      banco.Commit();
      return;
    }
    CamposManager campos = {{"ChaveNota", Texto(c, "CHAVE_ACESSO")},
                            {"Justificativa", justificativa},
                            {"fuso", Texto(c, "FUSO")},
                            {"CNPJ", Texto(c, "CNPJ")},
                            {"Grupo", core::VarToStr(Cliente.Parametros.edoc_grupo)}};
    exibirLog("Carregando dados Cancelamento...", ui::clBlack);
    exibirLog("Recebendo Retorno...", ui::clBlack);
    // From here on a rollback undoes only the database side, not what the manager has already done
    // with the request.
    std::string resposta = Cliente.Post("cte", "cancela", campos);
    Cliente.validaException(resposta);
    validaRetornoCancelamentoCTe(resposta, id_cte, justificativa);
    banco.Commit();
    // Runs after the commit, so a failure here leaves the CT-e cancelled with its protocol, only
    // without XML and date. The origin "N" keeps the procedure from running a second time.
    setarSituacaoCTeCancelado(Texto(c, "CHAVE_ACESSO"), "N", id_cte);
  } catch (const core::EAbort&) {
    if (banco.InTransaction()) banco.Rollback();
    throw;
  } catch (const std::exception& e) {
    ui::MessageDlg("Ocorreu um erro durante o cancelamento da CTe.\rVerifique a mensagem destacada em vermelho no "
                   "campo \"Progresso\" !",
                   ui::TMsgDlgType::mtError, ui::mbOK);
    // The failure may have come after the commit, when no transaction is open any more.
    if (banco.InTransaction()) banco.Rollback();
    throw core::Exception(e.what());
  }
}

// Fetches the event XML by access key. Failures other than EAbort give an empty string, so a
// missing XML does not stop setarSituacaoCTeCancelado from writing the state.
std::string TF_eDoc::consultarXMLCancelamentoCTe(const std::string& chave) {
  try {
    std::string resposta = Cliente.Get("cte", "consulta",
                                       {{"limite", "1"},
                                        {"Campos", "xmlctecancelamento"},
                                        {"Visao", "TspdCTe"},
                                        {"Filtro", "chave=" + chave}});
    Cliente.validaException(resposta);
    const std::string fecho = "</procEventoCTe>";
    // The first 9 characters of the reply are skipped. The size test is needed because substr
    // throws when the start lies beyond the end.
    std::string texto = resposta.size() > 9 ? resposta.substr(9) : std::string();
    size_t p = texto.find(fecho);
    // Cuts just behind the closing tag, dropping whatever follows: the tag has 16 characters, so
    // one found at position 100 keeps 116.
    return p == std::string::npos ? texto : texto.substr(0, p + fecho.size());
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception&) {
    return "";
  }
}

// Asks the manager for the cancellation date and the XML first, then writes both with the state in
// one PL/SQL block that commits by itself.
void TF_eDoc::setarSituacaoCTeCancelado(const std::string& chave, const std::string& origem, double id_cte) {
  try {
    TRetornoManager consulta;
    consultarDocumento(kTipoCTe, chave, id_cte, consulta);
    std::string xml = consultarXMLCancelamentoCTe(chave);
    db::TQuery q;
    consulta::Prepara(q, "Q_SituacaoCTeCancelado");
    q.SQL.Add("BEGIN");
    q.SQL.Add("  BEGIN");
    // Replication mode is switched off on the normal path and in the exception handler, so a
    // failed update does not leave it on. RAISE then passes the error to the catch below.
    q.SQL.Add("    korva.pkg_rpl.enable_replication_mode;");
    q.SQL.Add("    UPDATE KORVA_FIS.CTE");
    q.SQL.Add("       SET SITUACAO = 'C',");
    q.SQL.Add("           XML_CANCELAMENTO = :XML_CANCELAMENTO,");
    // The date arrives as text, and the explicit mask keeps its reading independent of the
    // session's date format.
    q.SQL.Add("           DATA_CANCELAMENTO = TO_DATE(:data_cancelamento,'dd/MM/YYYY HH24:MI:ss')");
    q.SQL.Add("     WHERE ID_CTE = :ID_CTE;");
    q.SQL.Add("    korva.pkg_rpl.disable_replication_mode;");
    q.SQL.Add("  EXCEPTION");
    q.SQL.Add("    WHEN OTHERS THEN");
    q.SQL.Add("      korva.pkg_rpl.disable_replication_mode;");
    q.SQL.Add("      RAISE;");
    q.SQL.Add("  END;");
    q.SQL.Add("  COMMIT;");
    // With origin "R" the procedure has not been run by cancelarCTeBanco on this path, so it is
    // called here with the server's date, after the update is committed.
    if (origem == "R") {
      q.SQL.Add("  korva_fis.pkg_cte.cancelar_cte(:id_cte,sysdate,'C');");
      q.SQL.Add("  COMMIT;");
    }
    q.SQL.Add("END;");
    q.ParamByName("XML_CANCELAMENTO").SetAsMemo(xml);
    q.ParamByName("data_cancelamento").SetAsString(consulta.dataCancelamento);
    q.ParamByName("ID_CTE").SetAsFloat(id_cte);
    q.ExecSQL();
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw core::Exception("Problemas ao setar a CTe Cancelado\r" + std::string(e.what()));
  }
}

}  // namespace nf::edoc
