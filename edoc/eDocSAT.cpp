// The point of sale's CF-e SAT operations on the manager form: the send, the
// resend that first asks the SAT what it holds, and the cancellation inside
// the point-of-sale connection's transaction. The client (TSAT) is made and
// freed by each operation.
#include "edoc/Aviso.h"
#include "edoc/RotinasManager.h"
#include "edoc/SAT.h"
#include "edoc/TX2NFCeSql.h"
#include "edoc/eDoc.h"
#include "edoc/eDocNFCe.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "runtime/ConsultasLocais.h"

namespace nf::edoc {

namespace {

// Reads the status from the coupon's row at each call, so ReenviarCFe sees what a send has just
// changed, not the row Q_NFCe loaded earlier.
std::string SituacaoCupom(double idCupom) {
  return consulta::Texto(consulta::ValorEm(ConexaoPDV().DatabaseName(), "Q_SituacaoCupom",
                                           "SELECT SITUACAO FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = :ID_CUPOM",
                                           [&](db::TQuery& q) { q.ParamByName("ID_CUPOM").SetAsFloat(idCupom); }));
}

}  // namespace

// Sends one coupon and logs each stage. The client is made outside the try, so its exceptions
// reach the caller; from marcarProcessamentoNFCe on, ordinary errors come back as text in
// descricaoRetorno. A normal return is therefore no proof of authorisation.
TRetornoManager TF_eDoc::EnviarCFeSAT(double id_Cupom, ui::TRichEdit* mmFita,
                                      TFormaEmissao& FormaEmissaoSelecionada, TTipoEnvioNFCe TipoEnvio) {
  (void)TipoEnvio;
  // 1. The client's checks reach the caller before anything is logged.
  TSAT sat(id_Cupom, FtipoConexao);
  TRetornoManager r;
  // Kept only if an exception comes before the send's result, which replaces the whole of r.
  r.id_documento = id_Cupom;
  // 2.
  Registra(*this, mmFita, id_Cupom, "");
  Registra(*this, mmFita, id_Cupom, kSeparador);
  Registra(*this, mmFita, id_Cupom, "Início do Envio da CFe ao SAT");
  Registra(*this, mmFita, id_Cupom, " ");
  try {
    // 3. and 4.
    marcarProcessamentoNFCe(id_Cupom);
    Q_existeCST900_NFCe.Close();
    PreparaPDV(Q_existeCST900_NFCe, "Q_existeCST900_NFCe", sqlnfce::Q_existeCST900_NFCe);
    Q_existeCST900_NFCe.ParamByName("P_ID_CUPOM").SetAsFloat(id_Cupom);
    Q_existeCST900_NFCe.Open();
    // The test is for null, not for the value: null gives 0 and anything else, even a stored 0,
    // gives 1.
    const int cst900 = Q_existeCST900_NFCe.FieldByName("EXISTE").IsNull() ? 0 : 1;
    Q_existeCST900_NFCe.Close();
    // 5.
    Registra(*this, mmFita, id_Cupom, "   Enviando arquivo...");
    TNFCe cfe;
    cfe.id_NFCe = id_Cupom;
    cfe.TipoEnvio = TeCFE;
    r = sat.enviarCFESat(cst900, cfe, Q_Parametros_NFCe_DBE, mmFita);
    Registra(*this, mmFita, id_Cupom, "   Aguardando retorno do SAT...");
    Registra(*this, mmFita, id_Cupom, "   Processando retorno do SAT...");
    // 6.
    const std::string& s = r.situacao;
    // Emission code 1 logs every status but "A" as a failure; other codes also accept "R" and "C".
    // So "R" is a failure under code 1 and a success under code 2.
    if (s == "A")
      Registra(*this, mmFita, id_Cupom, "   Autorizado o uso da CFe", Tom::sucesso);
    else if (FormaEmissaoSelecionada.codigo == 1 || (s != "R" && s != "C"))
      Registra(*this, mmFita, id_Cupom, "   " + r.descricaoRetorno, Tom::falha);
    else
      Registra(*this, mmFita, id_Cupom, "   " + r.descricaoRetorno, Tom::sucesso);
  } catch (const core::EAbort&) {
    // Has to stand before the std::exception handler, or an abort could be logged as a failed send
    // and swallowed. It also skips the closing lines of the log.
    throw;
  } catch (const std::exception& e) {
    // 7. Reported on the control, not raised.
    r.descricaoRetorno = e.what();
    Registra(*this, mmFita, id_Cupom, "   " + r.descricaoRetorno, Tom::falha);
  }
  // 8.
  Registra(*this, mmFita, id_Cupom, " ");
  Registra(*this, mmFita, id_Cupom, "Término do Envio da CFe ao SAT");
  Registra(*this, mmFita, id_Cupom, kSeparador);
  return r;
}

// Returns true when the SAT already holds the coupon as "A" or "C", or when its row reads "A"
// after a new send.
bool TF_eDoc::ReenviarCFe(double idCupom, ui::TRichEdit* mmFita, TFormaEmissao& FormaEmissaoSelecionada,
                          const std::string& UserName, TTipoEnvioNFCe TipoEnvio) {
  (void)UserName;
  (void)TipoEnvio;
  // 1.
  auto abrirCupom = [&] {
    Q_NFCe.Close();
    PreparaPDV(Q_NFCe, "Q_NFCe", sqlnfce::Q_NFCe);
    Q_NFCe.ParamByName("ID_CUPOM").SetAsFloat(idCupom);
    Q_NFCe.Open();
  };
  abrirCupom();
  TRetornoManager r;
  try {
    TSAT sat(idCupom, FtipoConexao);
    r = sat.ConsultarCFeSAT();
  } catch (const TRegistroNaoEncontrado&) {
    // The SAT does not know it: sent below.
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // Any other consult error stops before the send: without an answer, the SAT may already hold
    // this coupon.
    throw core::Exception(e.what());
  }
  // 2.
  if (r.situacao == "A" || r.situacao == "C") {
    Registra(*this, mmFita, idCupom, "Atualização realizada!");
    Registra(*this, mmFita, idCupom, r.descricaoRetorno);
    if (consulta::Texto(Q_NFCe, "SITUACAO") != r.situacao) abrirCupom();
    return true;
  }
  // 3.
  if (SituacaoCupom(idCupom) == "P") voltarDigitacaoNFCe(idCupom);
  // The result is dropped because ordinary errors don't raise here; the row's status decides
  // instead.
  EnviarCFeSAT(idCupom, mmFita, FormaEmissaoSelecionada, TeCFE);
  return SituacaoCupom(idCupom) == "A";
}

void TF_eDoc::CancelarCFe(double id_Cupom, const std::string& chave_Acesso, const std::string& Justificativa,
                          ui::TRichEdit* mmFita, const std::string& UserName, TTipoEnvioNFCe TipoEnvio) {
  (void)TipoEnvio;
  // cancelarCupomPDV drives the cancellation, while this method supplies the wording and the SAT
  // call. The lambda captures by reference, so forma must not outlive this method.
  CancelamentoCupom forma;
  forma.palavra = "CFe";
  forma.aviso = "Atenção! Somente é permitido cancelar um CFe-SAT na situação \"Autorizada\"!";
  // The SAT takes the key alone; no consult and no protocol follow.
  forma.cancelar = [&] {
    TSAT sat(id_Cupom, FtipoConexao);
    return sat.CancelarCFESAT(chave_Acesso, "Cancelamento da CFe.");
  };
  forma.confirmaAntesDoRegistro = true;
  db::TQuery cancelamento;
  cancelarCupomPDV(forma, cancelamento, id_Cupom, Justificativa, mmFita, UserName);
}

}  // namespace nf::edoc
