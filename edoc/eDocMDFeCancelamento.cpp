// The manifest's (MDF-e) cancellation, reached through the kind table's one
// cancel road (cancelarDocumentos with kTipoMDFe): the selection check, the
// dialog, and for each manifest the document manager's "cancela".
//
// A manifest on this road:
//   A --setarSituacaoMDFeProcessamento (own commit)--> P
//   P --manager "cancela" (one transaction)-->
//        answer 135: protocol, justification, user, C; commit
//        any other answer or failure: rollback; stays P until a resolve,
//                                     and the remaining manifests are left
#include "edoc/Aviso.h"
#include "edoc/TiposDocumento.h"
#include "edoc/eDocCancelamento.h"
#include "edoc/eDoc.h"
#include "platform/core/Text.h"
#include "platform/db/Database.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

using consulta::Texto;

// One manifest with the event's date-time as the authority wants it.
const char* const kSqlCancelamentoMDFe =
    "SELECT M.ID_MDFE, M.NUMERO_MDFE, M.SITUACAO_MDFE, M.CHAVE_ACESSO,\n"
    "       TO_CHAR(SYSDATE, 'YYYY-MM-DD') || 'T' || TO_CHAR(SYSDATE, 'HH24:MI:SS') || SESSIONTIMEZONE\n"
    "         DATA_HORA_EVENTO\n"
    "  FROM KORVA_FIS.MDFE M\n"
    " WHERE M.ID_MDFE = :ID_MDFE";

}  // namespace

void TF_eDoc::validarSelecaoCancelamentoMDFe(db::TDataSet& selecao) {
  vReimpressaoCancelamento = "0";
  std::string recusadas;
  bool algum = false;
  for (selecao.First(); !selecao.Eof(); selecao.Next()) {
    algum = true;
    const std::string s = Texto(selecao, "SITUACAO_MDFE");
    if (s.empty() || (s[0] != 'A' && s[0] != 'E')) {
      if (!recusadas.empty()) recusadas += ",";
      recusadas += Texto(selecao, "NUMERO_MDFE");
    }
  }
  if (!recusadas.empty()) {
    Aviso("Não é permitido o cancelamento da(s) MDFe(s) " + recusadas +
          " pois somente é permitido o cancelamento de MDFe Autorizadas! ");
    core::Abort();
  }
  if (!algum) {
    Aviso("Atenção! Selecione uma MDFe para prosseguir! ");
    core::Abort();
  }
}

void TF_eDoc::cancelarLoteMDFe(db::TQuery& selecao) {
  TF_eDocCancelamento& dialogo = *F_eDocCancelamento;
  dialogo.MemoJustificativaCancelamento->Clear();
  dialogo.validaReimpressao(vReimpressaoCancelamento);
  dialogo.ShowModal();
  if (!DadosCancelamento().cancelamento_nota) return;
  validarStatusMDFe();
  for (selecao.First(); !selecao.Eof(); selecao.Next()) cancelarMDFe(selecao.FieldByName("ID_MDFE").AsFloat());
  reselecionarMDFe(selecao);
}

void TF_eDoc::cancelarMDFe(double id_mdfe) {
  db::TQuery c;
  consulta::Prepara(c, "Q_CancelamentoMDFe", kSqlCancelamentoMDFe);
  c.ParamByName("ID_MDFE").SetAsFloat(id_mdfe);
  c.Open();
  if (c.IsEmpty() || Texto(c, "SITUACAO_MDFE") != "A") {
    Aviso("Atenção! Somente é permitido cancelar uma MDFe na situação \"Autorizada\"!");
    return;
  }
  // Committed before the request: a refused or lost answer leaves P for the resolve.
  setarSituacaoMDFeProcessamento(id_mdfe);
  db::TDatabase& banco = db::DatabaseByName(kDataBase);
  try {
    exibirLog("Configurando Cancelamento...", ui::clBlack);
    if (!banco.InTransaction()) banco.StartTransaction();
    const std::string justificativa = DadosCancelamento().justificativa;
    // Named fields, each value encoded once: a justification cannot add a field.
    CamposManager campos = {{"ChaveNota", Texto(c, "CHAVE_ACESSO")},
                            {"Justificativa", justificativa},
                            {"DHEvento", Texto(c, "DATA_HORA_EVENTO")}};
    exibirLog("Carregando dados Cancelamento...", ui::clBlack);
    exibirLog("Recebendo Retorno...", ui::clBlack);
    std::string resposta = Cliente.Post("mdfe", "cancela", campos);
    Cliente.validaException(resposta);
    validaRetornoCancelamentoMDFe(resposta, id_mdfe, justificativa);
    banco.Commit();
  } catch (const core::EAbort&) {
    if (banco.InTransaction()) banco.Rollback();
    throw;
  } catch (const std::exception& e) {
    if (banco.InTransaction()) banco.Rollback();
    throw core::Exception(e.what());
  }
}

void TF_eDoc::validaRetornoCancelamentoMDFe(const std::string& resposta, double id_mdfe,
                                            const std::string& justificativa) {
  // Protocol, code, then the message (which may hold the delimiter itself).
  const std::string& d = Cliente.delimitador;
  size_t p1 = d.empty() ? std::string::npos : resposta.find(d);
  size_t p2 = p1 == std::string::npos ? std::string::npos : resposta.find(d, p1 + d.size());
  const std::string protocolo = p1 == std::string::npos ? resposta : resposta.substr(0, p1);
  const std::string codigo =
      p1 == std::string::npos ? std::string()
                              : core::Trim(resposta.substr(p1 + d.size(), p2 == std::string::npos
                                                                              ? std::string::npos
                                                                              : p2 - p1 - d.size()));
  const std::string mensagem = p2 == std::string::npos ? std::string() : resposta.substr(p2 + d.size());
  if (codigo != "135") throw core::Exception(mensagem);
  // No commit of its own: the caller's transaction holds it.
  BlocoSituacao(
      kTipoMDFe,
      "BEGIN\n"
      "  UPDATE KORVA_FIS.MDFE\n"
      "     SET NUMERO_PROTOCOLO_CANCELAMENTO = :NUMERO_PROTOCOLO_CANCELAMENTO,\n"
      "         JUSTIFICATIVA_CANCELAMENTO = :JUSTIFICATIVA_CANCELAMENTO,\n"
      "         USUARIO_CANCELAMENTO = TRIM(USER),\n"
      "         SITUACAO_MDFE = 'C'\n"
      "   WHERE ID_MDFE = :ID_MDFE;\n"
      "END;",
      [&](db::TQuery& q) {
        q.ParamByName("NUMERO_PROTOCOLO_CANCELAMENTO").SetAsString(protocolo);
        q.ParamByName("JUSTIFICATIVA_CANCELAMENTO").SetAsString(justificativa);
        q.ParamByName("ID_MDFE").SetAsFloat(id_mdfe);
      },
      "");
  exibirLog("", ui::clGreen);
  exibirLog(mensagem, ui::clGreen);
}

}  // namespace nf::edoc
