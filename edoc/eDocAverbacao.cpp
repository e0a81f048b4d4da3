// The CT-e's cargo-insurance registration at the AT&M service: after every
// CT-e send, resolve and cancellation, and on demand from the "Averbar
// Seguro" buttons. Each CT-e of the selection whose carrier insures the cargo
// itself (responsavel_seguro 4) and whose insurer registers through the
// service is registered, or its registration cancelled when the CT-e is; the
// reply's number goes to the CT-e's insurance rows, the trip order's and the
// MDF-e's registration list.
//
// Insurance row: P (or null) --AVERBADO/TESTE--> A --cancel AVERBADO--> C;
// an ERRO reply leaves or puts it in P. A cancelled CT-e whose row is back
// in P after a registration is retried at every step while its insurer
// allows it and the CT-e is recent enough.
//
// The account's password goes into the call alone: every text that leaves
// here (log lines, errors, the stored reply) has it masked.
#include "edoc/Aviso.h"
#include "edoc/TX2CTeSql.h"
#include "edoc/TiposDocumento.h"
#include "edoc/eDoc.h"
#include "edoc/eDocAverbacaoSql.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/db/Database.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"
#include "tms/misc/ATMWebSvrPortType.h"

namespace nf::edoc {

namespace {

using consulta::Texto;

// Sends CT-e XML to the insurance web service and turns the XML replies into database states. The
// buttons, averbarCTe for a selection and cancelarAverbacaoCTe all lead to
// gerenciaAverbacaoSeguro, which runs averbarSeguroCTes over the given selection and then over the
// pending cancellations. For a row whose insurer uses the service, the account and XML are loaded,
// the call is made, and the reply is parsed into a TXMLAverbacao that gravarRetornoAverbacao
// writes. Key list 1 and Q_CTeSelecionado are refilled between the two passes, so the given
// selection has to be handled first.
const char kMascara[] = "********";

// Replaces every occurrence of the password: with password abc, "login abc refused" becomes "login
// ******** refused". The mask has a fixed length, so it does not tell how long the password is.
std::string Mascara(const std::string& texto, const std::string& senha) {
  if (senha.empty()) return texto;
  return core::StringReplace(texto, senha, kMascara);
}

// The text of the child element `nome`; raises when it is missing.
std::string Elemento(pugi::xml_node no, const char* nome, const std::string& caminho) {
  pugi::xml_node filho = no.child(nome);
  // pugixml gives a null node for a missing child, and its text would quietly read as an empty
  // string, so absence is raised here. An element that is present but empty still passes and
  // yields an empty string.
  if (!filho)
    throw core::Exception("Retorno da Averbação inválido: elemento " + caminho + nome + " não encontrado.");
  return filho.text().get();
}

// Same check as Elemento, but it hands back the node for nested lookups. The node is only a handle
// into the document and must not outlive it.
pugi::xml_node No(pugi::xml_node no, const char* nome, const std::string& caminho) {
  pugi::xml_node filho = no.child(nome);
  if (!filho)
    throw core::Exception("Retorno da Averbação inválido: elemento " + caminho + nome + " não encontrado.");
  return filho;
}

// A success reply holds this block directly under its type's element, the already-registered error
// holds it under ERRODETALHE, hence the parent parameter. The path serves only the error text:
// with "AVERBADO/" a missing DATA is reported as AVERBADO/PROTOCOLO/DATA.
void Protocolo(pugi::xml_node pai, const std::string& caminho, TXMLAverbacao& r) {
  pugi::xml_node p = No(pai, "PROTOCOLO", caminho);
  const std::string c = caminho + "PROTOCOLO/";
  r.DataAverbacao = Elemento(p, "DATA", c);
  r.HoraAverbacao = Elemento(p, "HORA", c);
  r.ProtocoloAverbacao = Elemento(p, "PROTOCOLONUMERO", c);
}

// The callback sets the parameters, so it has to run after the SQL is prepared and before it
// executes. Nothing is committed or caught here; gravarRetornoAverbacao holds the transaction and
// rolls back on an exception.
void Executa(const char* nome, const char* sql, const std::function<void(db::TQuery&)>& liga) {
  db::TQuery q;
  consulta::Prepara(q, nome, sql);
  liga(q);
  q.ExecSQL();
}

}  // namespace

// --- buttons -----------------------------------------------------------------------------

void TF_eDoc::CriaBotoesAverbacao() {
  // One builder for both buttons keeps their caption and click handler the same.
  auto botao = [this](ui::TWinControl* pagina, const char* nome) {
    auto* b = ui::Place<ui::TSpeedButton>(*this, pagina, nome);
    b->SetCaption("Averbar Seguro");
    b->OnClick = [this](ui::TObject* s) { btnAverbarSeguroClick(s); };
    return b;
  };
  btnAverbarSeguroManual = botao(TabSheetCTe, "btnAverbarSeguroManual");
  // On the trip page's button bar, after "Desfazer Manifestação" and "Observações".
  btnAverbarSeguro = botao(pnlBotoesViagem, "btnAverbarSeguro");
  btnAverbarSeguro->Left = 292;
  btnAverbarSeguro->Width = 140;
}

void TF_eDoc::btnAverbarSeguroClick(ui::TObject*) {
  if (FSemControle) {
    Aviso("Atenção! \"Não poder ser efetuada a Averbação do Documento Fiscal\"! Processo sem Controle.");
    return;
  }
  try {
    RichProgresso->Clear();
    exibirLog("Iniciando processo de Averbação Seguro CTe...", ui::clBlack);
    gerenciaAverbacaoSeguro(selecionarCTe());
  } catch (const std::exception&) {
    // The registration step logged it already.
  }
}

// --- the step --------------------------------------------------------------------------------

void TF_eDoc::averbarCTe(db::TQuery& selecao) { gerenciaAverbacaoSeguro(selecao); }

void TF_eDoc::cancelarAverbacaoCTe() {
  // The selection as the cancellation left it: its rows' states decide
  // between registering and cancelling the registration.
  try {
    consulta::Reabre(Q_CTeSelecionado);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // Stale row states could pick the wrong operation, so a failed reopen ends the step instead of
    // going on with the old rows.
    exibirLog(e.what(), ui::clRed);
    return;
  }
  gerenciaAverbacaoSeguro(Q_CTeSelecionado);
}

void TF_eDoc::gerenciaAverbacaoSeguro(db::TQuery& selecao) {
  try {
    if (!selecao.IsEmpty()) atualizarStatusCTe();
    averbarSeguroCTes(selecao);
    // This pass has to come last: it reopens Q_CTeSelecionado, which is the very object
    // cancelarAverbacaoCTe passes as the selection, so running it first would replace the rows
    // still to be handled. An exception in the first pass skips this one.
    averbarSeguroCTes(selecionarCTeAverbacaoPendente());
    remarcarSelecao(kTipoCTe, selecao);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // Called on the failure path too, because the exception may have come after key list 1 was
    // refilled. Errors other than EAbort end here in the log, so the caller carries on.
    remarcarSelecao(kTipoCTe, selecao);
    exibirLog(e.what(), ui::clRed);
  }
}

db::TQuery& TF_eDoc::selecionarCTeAverbacaoPendente() {
  // The SQL text is loaded on first use and kept; later calls only reopen the query.
  if (Q_CtePendenteAverbacaoSeguro.SQL.Count() == 0)
    consulta::Prepara(Q_CtePendenteAverbacaoSeguro, "Q_CtePendenteAverbacaoSeguro",
                      sqlaverbacao::Q_CtePendenteAverbacaoSeguro);
  // List 1 must be emptied of the previous selection and completely refilled before
  // Q_CTeSelecionado is reopened, since the reopened rows are what the caller walks. With nothing
  // pending the list stays empty.
  LimpaClausulaIn(1);
  consulta::Reabre(Q_CtePendenteAverbacaoSeguro);
  for (Q_CtePendenteAverbacaoSeguro.First(); !Q_CtePendenteAverbacaoSeguro.Eof(); Q_CtePendenteAverbacaoSeguro.Next())
    InsereClausulaIn(1, core::Variant(Q_CtePendenteAverbacaoSeguro.FieldByName("ID_CTE").AsFloat()));
  Q_CtePendenteAverbacaoSeguro.Close();
  if (Q_CTeSelecionado.SQL.Count() == 0)
    consulta::Prepara(Q_CTeSelecionado, "Q_CTeSelecionado", sqlcte::Q_CTeSelecionado);
  consulta::Reabre(Q_CTeSelecionado);
  return Q_CTeSelecionado;
}

// Each row is sent and recorded before the next one. An exception ends the loop at its row, and
// the rows after it are not sent in this pass.
void TF_eDoc::averbarSeguroCTes(db::TDataSet& ctes) {
  for (ctes.First(); !ctes.Eof(); ctes.Next()) {
    // The row's own state picks the operation: C sends the cancellation XML, any other state the
    // registration XML. One selection may therefore mix both.
    const bool cancelamento = Texto(ctes, "SITUACAO") == "C";
    const std::string rotulo = cancelamento ? "Cancelamento Averbação" : "Averbado";
    const double id_cte = ctes.FieldByName("ID_CTE").AsFloat();
    TXMLAverbacao r = averbarCTe(cancelamento, id_cte);
    switch (r.tipoRetorno) {
      case TTipoRetorno::trAverbado:
        exibirLog("", ui::clGreen);
        gravarRetornoAverbacao(r, cancelamento, id_cte);
        exibirLog("Averbação Seguro. CTe " + r.NumDoc + " " + rotulo + " com Sucesso! Protocolo Averbação: " +
                      r.ProtocoloAverbacao,
                  ui::clGreen);
        break;
      case TTipoRetorno::trErroAverbacao:
        exibirLog("", ui::clRed);
        gravarRetornoAverbacao(r, cancelamento, id_cte);
        exibirLog("Averbação Seguro. CTe " + Texto(ctes, "NUMERO_DOCUMENTO") + ". Erro: " + r.CodigoErro + " | " +
                      r.DescCompletaErro,
                  ui::clRed);
        break;
      case TTipoRetorno::trTeste:
        exibirLog("", ui::clGreen);
        gravarRetornoAverbacao(r, cancelamento, id_cte);
        exibirLog("Averbação Seguro. CTe " + r.NumDoc + " Averbado com Sucesso! Protocolo Averbação: " +
                      r.ProtocoloAverbacao,
                  ui::clGreen);
        break;
      // No call was made for these two results, so nothing is logged and the insurance row keeps
      // its state.
      case TTipoRetorno::trNaoUtilizaWebService:
      case TTipoRetorno::trNaoPossuiSeguradora:
        break;
    }
  }
}

// --- one call --------------------------------------------------------------------------------

TEnvioAverbacao TF_eDoc::carregarDadosAverbacao(double id_cte) {
  db::TQuery q;
  consulta::Prepara(q, "Q_DadosAverbacao", sqlaverbacao::Q_DadosAverbacao);
  q.ParamByName("id_cte").SetAsFloat(id_cte);
  q.Open();
  TEnvioAverbacao envio;
  // Returning before retorno is set lets averbarCTe tell the cases apart: it reads -1 as no
  // insurer, while a row that was found always sets 1 or 0.
  if (q.IsEmpty()) return envio;
  envio.utilizaWebService = consulta::Numero(q, "UTILIZA_WEB_SERVICE") == 1;
  envio.usuario = Texto(q, "USUARIO_WEB_SERVICE");
  envio.senha = Texto(q, "SENHA_WEB_SERVICE");
  envio.codAtm = Texto(q, "CODIGO_ATM");
  envio.xmlCte = Texto(q, "ARQUIVO_CTE");
  envio.xmlCteCancel = Texto(q, "XML_CANCELAMENTO");
  envio.retorno = envio.utilizaWebService ? 1 : 0;
  return envio;
}

TXMLAverbacao TF_eDoc::averbarCTe(bool cancelamento, double id_cte) {
  TEnvioAverbacao envio = carregarDadosAverbacao(id_cte);
  TXMLAverbacao r;
  if (!envio.utilizaWebService) {
    r.tipoRetorno =
        envio.retorno == -1 ? TTipoRetorno::trNaoPossuiSeguradora : TTipoRetorno::trNaoUtilizaWebService;
    return r;
  }
  std::string resposta;
  try {
    auto porta = tms::GetATMWebSvrPortType(false, "");
    resposta = porta->averbaCTe20(envio.usuario, envio.senha, envio.codAtm,
                                  cancelamento ? envio.xmlCteCancel : envio.xmlCte);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // A new exception carries the masked text in place of the original, as an error message may
    // quote what was sent.
    throw core::Exception(Mascara(e.what(), envio.senha));
  }
  // Masking comes before parsing because the result keeps the whole reply in XML, which is later
  // stored, and its other fields are cut from the same text.
  return interpretarRetornoAverbacao(Mascara(resposta, envio.senha));
}

TXMLAverbacao TF_eDoc::interpretarRetornoAverbacao(const std::string& retorno) {
  TXMLAverbacao r;
  r.XML = retorno;
  // The upper-cased copy serves only to find the reply's type; the parser gets the text as
  // received. AVERBADO is tested before TESTE, and a reply with neither is taken as ERRO, which
  // then raises below unless it really has an ERRO element.
  const std::string maiusculo = core::UpperCase(retorno);
  const char* tipo = "ERRO";
  if (maiusculo.find("<AVERBADO>") != std::string::npos) {
    r.tipoRetorno = TTipoRetorno::trAverbado;
    tipo = "AVERBADO";
  } else if (maiusculo.find("<TESTE>") != std::string::npos) {
    r.tipoRetorno = TTipoRetorno::trTeste;
    tipo = "TESTE";
  } else {
    r.tipoRetorno = TTipoRetorno::trErroAverbacao;
  }
  pugi::xml_document doc;
  try {
    tms::LoadATMWebSvrReply(doc, retorno);
  } catch (const std::exception& e) {
    throw core::Exception("Retorno da Averbação inválido: " + std::string(e.what()));
  }
  const std::string caminho = std::string(tipo) + "/";
  pugi::xml_node no = No(doc.document_element(), tipo, "");
  r.NumDoc = Elemento(no, "NUMDOC", caminho);
  r.SerieDoc = Elemento(no, "SERIEDOC", caminho);
  r.FilialDoc = Elemento(no, "FILIALDOC", caminho);
  r.CNPJEmissor = Elemento(no, "CNPJEMISSOR", caminho);
  if (r.tipoRetorno != TTipoRetorno::trErroAverbacao) {
    Protocolo(no, caminho, r);
    return r;
  }
  pugi::xml_node detalhe = No(no, "ERRODETALHE", caminho);
  const std::string c = caminho + "ERRODETALHE/";
  r.CodigoErro = Elemento(detalhe, "CODIGO", c);
  r.ValorEnviado = Elemento(detalhe, "VALORENVIADO", c);
  r.ValorEsperado = Elemento(detalhe, "VALORESPERADO", c);
  r.Limite = Elemento(detalhe, "LIMITE", c);
  r.DescCompletaErro = Elemento(detalhe, "DESCCOMPLETA", c);
  // The type becomes trAverbado while CodigoErro stays "001", so callers must judge by tipoRetorno
  // and not by an empty error code. The comparison is on text, and a reply with this code but no
  // PROTOCOLO raises.
  if (r.CodigoErro == "001") {
    // Registered before: the registration it already holds counts.
    Protocolo(detalhe, c, r);
    r.tipoRetorno = TTipoRetorno::trAverbado;
  }
  return r;
}

// --- recording ---------------------------------------------------------------------------------

void TF_eDoc::gravarRetornoAverbacao(const TXMLAverbacao& r, bool cancelamento, double id_cte) {
  const bool sucesso = r.tipoRetorno == TTipoRetorno::trAverbado || r.tipoRetorno == TTipoRetorno::trTeste;
  // Failure outranks the kind of call: a refused cancellation gives P, not C. A successful
  // cancellation gives C and a successful registration A, with TESTE counting as success.
  const char situacao = !sucesso ? 'P' : cancelamento ? 'C' : 'A';
  // The text must fit the DD/MM/YYYY HH24:MI:SS mask of the updates' TO_DATE. Here nn stands for
  // minutes, since mm is the month. Without a date in the reply, the server's clock is used.
  const std::string data = core::Trim(r.DataAverbacao).empty()
                               ? core::FormatDateTime("dd/mm/yyyy hh:nn:ss", RetornaDataServidor())
                               : r.DataAverbacao + " " + r.HoraAverbacao;
  const std::string& numero = r.ProtocoloAverbacao;
  auto registro = [&](db::TQuery& q) {
    q.ParamByName("xml_retorno").SetAsMemo(r.XML);
    q.ParamByName("numero").SetAsString(numero);
    q.ParamByName("data").SetAsString(data);
    q.ParamByName("id_cte").SetAsFloat(id_cte);
  };
  db::TDatabase& banco = db::DatabaseByName(kDataBase);
  // A transaction already open belongs to the caller: the statements join it, and committing or
  // rolling back is left to its owner. Otherwise each CT-e gets its own, so its rows change
  // together or not at all.
  const bool propria = !banco.InTransaction();
  if (propria) banco.StartTransaction();
  try {
    if (situacao == 'C') {
      // The number before the update too: the MDF-e lists the registration
      // under it when the cancellation's protocol is another.
      db::TQuery atual;
      consulta::Prepara(atual, "Q_NumeroAverbacaoAtual", sqlaverbacao::Q_NumeroAverbacaoAtual);
      atual.ParamByName("id_cte").SetAsFloat(id_cte);
      // Must be read before UPD_SeguroCancelado overwrites the column. With registration 100 and
      // cancellation protocol 200, the MDF-e's row is still listed under 100.
      const std::string anterior = Texto(consulta::Valor(atual, "NUMERO_AVERBACAO"));
      Executa("UPD_SeguroCancelado", sqlaverbacao::UPD_SeguroCancelado, registro);
      db::TQuery mdfe;
      consulta::Prepara(mdfe, "Q_MDFeAverbacaoCTe", sqlaverbacao::Q_MDFeAverbacaoCTe);
      mdfe.ParamByName("id_cte").SetAsFloat(id_cte);
      mdfe.ParamByName("numero").SetAsString(numero);
      mdfe.ParamByName("numero_anterior").SetAsString(anterior);
      core::Variant id = consulta::Valor(mdfe, "ID_MDFE_SEGURO_AVERBACAO");
      // Null means that no MDF-e listing the CT-e holds either number, and then there is nothing
      // to delete.
      if (!id.IsNull())
        Executa("DEL_MDFeAverbacao", sqlaverbacao::DEL_MDFeAverbacao,
                [&](db::TQuery& q) { q.ParamByName("id_mdfe_seguro_averbacao").SetValue(id); });
    } else if (situacao == 'A') {
      Executa("UPD_SeguroAverbado", sqlaverbacao::UPD_SeguroAverbado, registro);
      Executa("UPD_ViagemPedidoSeguro", sqlaverbacao::UPD_ViagemPedidoSeguro, [&](db::TQuery& q) {
        q.ParamByName("numero").SetAsString(numero);
        q.ParamByName("id_cte").SetAsFloat(id_cte);
      });
      db::TQuery mdfe;
      consulta::Prepara(mdfe, "Q_MDFeSeguroSemAverbacao", sqlaverbacao::Q_MDFeSeguroSemAverbacao);
      mdfe.ParamByName("id_cte").SetAsFloat(id_cte);
      mdfe.ParamByName("numero").SetAsString(numero);
      core::Variant seguro = consulta::Valor(mdfe, "ID_MDFE_SEGURO");
      // Null when no MDF-e insurance row qualifies, including when the number is already listed,
      // so recording the same registration again adds no second row.
      if (!seguro.IsNull())
        Executa("INS_MDFeAverbacao", sqlaverbacao::INS_MDFeAverbacao, [&](db::TQuery& q) {
          q.ParamByName("id_mdfe_seguro").SetValue(seguro);
          q.ParamByName("numero").SetAsString(numero);
        });
    } else {
      // An error reply changes the state alone; neither its XML nor any number is written.
      Executa("UPD_SeguroPendente", sqlaverbacao::UPD_SeguroPendente,
              [&](db::TQuery& q) { q.ParamByName("id_cte").SetAsFloat(id_cte); });
    }
    if (propria) banco.Commit();
  } catch (...) {
    // The state is tested again because a failed commit may already have ended the transaction,
    // and an error from the rollback would hide the first one.
    if (propria && banco.InTransaction()) banco.Rollback();
    throw;
  }
}

}  // namespace nf::edoc
