// The manifest's (MDF-e) closing ("Encerra"): each selected authorised
// manifest is closed in the issuer's own state and municipality, on its
// stored closing date or today, then consulted and brought to E.
//
// A manifest on this road:
//   A --manager "encerra" (one transaction), consult-->
//        the manager reports E: closing date, protocol and user
//   Any failure: error box, rollback, the remaining manifests are left.
#include "edoc/Aviso.h"
#include "edoc/TiposDocumento.h"
#include "edoc/eDoc.h"
#include "platform/core/ScopeGuard.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

using consulta::Texto;

// Dates leave the database as finished text, so they go into the event's fields without further
// formatting. The driver inclusion reads this query by column name too, so renaming a column
// affects both events.
const char* const kSqlEncerramentoMDFe =
    "SELECT M.ID_MDFE, M.NUMERO_MDFE, M.SITUACAO_MDFE, M.CHAVE_ACESSO, M.NUMERO_PROTOCOLO,\n"
    "       TO_CHAR(SYSDATE, 'YYYY-MM-DD') || 'T' || TO_CHAR(SYSDATE, 'HH24:MI:SS') || SESSIONTIMEZONE\n"
    "         DATA_HORA_EVENTO,\n"
    "       TO_CHAR(NVL(M.DATA_ENCERRAMENTO, SYSDATE), 'YYYY-MM-DD') DATA_ENCERRAMENTO_MDFE,\n"
    "       M.EMITENTE_UF_CODIGO_IBGE, M.EMITENTE_MUNICIPIO_CODIGO\n"
    "  FROM KORVA_FIS.MDFE M\n"
    " WHERE M.ID_MDFE = :ID_MDFE";

}  // namespace

// The caller owns the query and gets it open. An unknown id is not an error here: it shows as an
// empty result, which encerrarMDFe tests for.
void TF_eDoc::abrirEncerramentoMDFe(db::TQuery& q, double id_mdfe) {
  consulta::Prepara(q, "Q_EncerramentoMDFe", kSqlEncerramentoMDFe);
  q.ParamByName("ID_MDFE").SetAsFloat(id_mdfe);
  q.Open();
}

void TF_eDoc::btnEncerraClick(ui::TObject*) { encerrarFacade(); }

// The question comes before anything changes, so a "no" leaves the log and the buttons as they
// were. After that the guard turns the buttons back on along every path.
void TF_eDoc::encerrarFacade() {
  if (!abaMDFeVisivel()) return;
  if (ui::MessageDlg("Deseja realmente Encerrar esta(s) MDFe(s)?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) !=
      ui::mrYes)
    return;
  RichProgresso->Clear();
  habilitarBotoes(false, false);
  core::ScopeGuard religa([this] { habilitarBotoes(true, false); });
  db::TQuery& selecao = selecionarMDFe();
  try {
    encerrarLoteMDFe(selecao);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // The exception skipped the reselection at the end of encerrarLoteMDFe, so it is done here;
    // manifests closed before the failure may have changed situation.
    reselecionarMDFe(selecao);
    exibirErroLog(e.what());
  }
}

// A manifest that is not in A only brings a warning and the loop goes on to the next, but an
// exception from encerrarMDFe ends the batch.
void TF_eDoc::encerrarLoteMDFe(db::TQuery& selecao) {
  validarStatusMDFe();
  for (selecao.First(); !selecao.Eof(); selecao.Next()) encerrarMDFe(selecao.FieldByName("ID_MDFE").AsFloat());
  reselecionarMDFe(selecao);
}

void TF_eDoc::encerrarMDFe(double id_mdfe) {
  db::TQuery c;
  abrirEncerramentoMDFe(c, id_mdfe);
  // Tested on a row read just now, not on the selection, whose situation may have changed while
  // earlier manifests were being closed.
  if (c.IsEmpty() || Texto(c, "SITUACAO_MDFE") != "A") {
    Aviso("Atenção! Somente é permitido encerrar uma MDFe na situação \"Autorizada\"!");
    return;
  }
  db::TDatabase& banco = db::DatabaseByName(kDataBase);
  try {
    exibirLog("Configurando Encerramento...", ui::clBlack);
    if (!banco.InTransaction()) banco.StartTransaction();
    const std::string chave = Texto(c, "CHAVE_ACESSO");
    // Named fields, each value encoded once.
    CamposManager campos = {{"ChaveNota", chave},
                            {"DHEvento", Texto(c, "DATA_HORA_EVENTO")},
                            {"NumProtocolo", Texto(c, "NUMERO_PROTOCOLO")},
                            {"SequenciaEvento", "1"},
                            {"DataEncerramento", Texto(c, "DATA_ENCERRAMENTO_MDFE")},
                            {"CodUfEncerramento", Texto(c, "EMITENTE_UF_CODIGO_IBGE")},
                            {"CodMunicipioEncerramento", Texto(c, "EMITENTE_MUNICIPIO_CODIGO")}};
    exibirLog("Carregando dados Encerramento...", ui::clBlack);
    exibirLog("Recebendo Retorno...", ui::clBlack);
    std::string resposta = Cliente.Post("mdfe", "encerra", campos);
    Cliente.validaException(resposta);
    exibirLog(resposta, ui::clRed);
    exibirLog("Processando retorno...", ui::clBlack);
    // The transaction ends before the consult, so a failure in the steps below finds nothing of it
    // left to roll back.
    banco.Commit();
    TRetornoManager retorno;
    // The closing reply itself does not set the situation. The consult fills retorno, and both the
    // update to E and the log output work from it, so it has to run first.
    consultarMDFe(chave, retorno, id_mdfe);
    setarSituacaoMDFeEncerrado(retorno);
    exibirRetornoMDFe(retorno);
  } catch (const core::EAbort&) {
    if (banco.InTransaction()) banco.Rollback();
    throw;
  } catch (const std::exception& e) {
    ui::MessageDlg("Ocorreu um erro durante o Encerramento da MDFe.\rVerifique a mensagem destacada em vermelho no "
                   "campo \"Progresso\" !",
                   ui::TMsgDlgType::mtError, ui::mbOK);
    if (banco.InTransaction()) banco.Rollback();
    // The box above is generic; the actual cause travels in this exception to encerrarFacade,
    // which writes it to the progress log after reselecting.
    throw core::Exception(e.what());
  }
}

}  // namespace nf::edoc
