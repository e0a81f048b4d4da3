// The NF-e send road: the selection checks, the batch of TX2 texts posted to
// the document manager, the batch consult, each reply line read into a
// TRetornoManager with the manager's words mapped to state letters, and the
// invoice rows brought to the state the authority gave them.
//
// An NF-e row on this road:
//   D --send--> P (before its text is built)
//   P --reply--> A  authorised: date, protocol, then the XML
//             -> G  denied (the database's facade)
//             -> D  rejected: discarded in the manager, back to normal form
//             -> P  outcome still open (contingency, duplicate, batch in
//                   processing); an EPEC document that comes back in P is
//                   discarded and sent again alone, once
//             -> C  cancelled (the database cancellation, then C with its
//                   XML, protocol and date)
#include "edoc/Aviso.h"
#include "edoc/RotinasManager.h"
#include "edoc/TX2.h"
#include "edoc/TiposDocumento.h"
#include "edoc/eDoc.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

// The match is case-sensitive, so callers uppercase the text first wherever the manager's casing
// may vary.
bool Contem(const std::string& texto, const char* palavra) { return texto.find(palavra) != std::string::npos; }

}  // namespace

// Writes a red log line naming the step and returns normally, so the caller simply carries on with
// its next step.
void TF_eDoc::passoPosEmissao(const std::string& passo) {
  exibirLog("O passo " + passo + " do gerenciador eDoc não está disponível nesta versão do módulo.", ui::clRed);
}

// --- the send button and the road ---------------------------------------------------------------

void TF_eDoc::btnEnviaClick(ui::TObject*) {
  // This check comes before the buttons are disabled: a refused date ends in core::Abort, which
  // leaves the handler with the buttons as they were and nothing sent.
  if (vParametroDataFaturamento == 1) validarDatasFaturamento();
  if (FSemControle) {
    Aviso("Atenção! \"Não poder ser efetuado o Envio do Documento Fiscal\"! Processo sem Controle.");
    return;
  }
  // The guard enables the buttons again on every way out, including an exception from enviarFacade
  // or from the work after it.
  core::ScopeGuard fim([this] { habilitarBotoes(true, false); });
  habilitarBotoes(false, false);
  enviarFacade();
  if (abaRomaneioVisivel()) {
    // The selection read again: the send changed the invoices' states.
    db::TQuery& selecao = selecionarNFe();
    // The carrier e-mail takes only rows whose SITUACAO is A, so a selection still holding the
    // states from before the send would leave out the invoices just authorised.
    EnviarEmailTransportadora(selecao);
    enviarArquivosExpedicao(selecao);
  }
}

// The romaneio page's payments around the batch: Supplier Pay's
// pre-authorisations and the card payments before it, the billing, bank
// slips and card sales after it.
void TF_eDoc::iniciarEnvioNFe(db::TQuery&) {
  if (!abaRomaneioVisivel()) return;
  validarPreAutorizacoesSupplierPay();
  consultarPagamentosCartao();
}

void TF_eDoc::concluirLoteNFe(db::TQuery&) {
  if (abaRomaneioVisivel()) faturarSupplierPay();
}

void TF_eDoc::faturarSupplierPay() {
  enviarFaturamentoSupplierPay();
  solicitarBoletosSupplierPay();
  capturarVendasCartao();
}

// Closes the send in a fixed order: the bank slips get the selection before remarcarSelecao does,
// the two optional XML exports follow their own flags, and enviarMonitoramentoViagens is called
// whatever those flags say.
void TF_eDoc::concluirEnvioNFe(db::TQuery& selecao) {
  gerenciarBoletosNFe(selecao);
  remarcarSelecao(kTipoNFe, selecao);
  if (utilizaSistemaMonitoramento) enviarXMLViagem();
  if (utilizaIntegracaoSafeTrace) enviarXMLSafeTrace();
  enviarMonitoramentoViagens();
}

// On the purchase-order page a selection may hold type 0 rows or type 1 rows but not both: 0,0 and
// 1,1 pass, 0,1 is refused with a message. The scan leaves the query at its end, so whoever reads
// it next must start with First.
bool TF_eDoc::podeEnviarLoteNFe(db::TQuery& selecao) {
  if (!abaOrdemCompraVisivel()) return true;
  bool entrada = false, saida = false;
  for (selecao.First(); !selecao.Eof(); selecao.Next()) {
    int tipo = static_cast<int>(selecao.FieldByName("TIPO_DOCUMENTO").AsInteger());
    entrada = entrada || tipo == 0;
    saida = saida || tipo == 1;
  }
  if (!(entrada && saida)) return true;
  ui::MessageDlg("Por favor, selecione e envie primeiro a Nota de Entrada e depois a Nota de Devolução!",
                 ui::TMsgDlgType::mtError, ui::mbOK);
  return false;
}

// Adds the selection's current row to the batch. The row is put in P before anything is built,
// then the carrier rule runs, and the number, series and key are read back afterwards so that the
// datasets show what the table holds by then. The TX2 text is built last and appended to whatever
// the batch already has.
bool TF_eDoc::adicionarNFeAoLote(db::TQuery& selecao, core::TStringList& lote) {
  TNFe nfe;
  nfe.id_nota = static_cast<int32_t>(selecao.FieldByName("ID_NOTA_FISCAL").AsInteger());
  const db::TField& formaNota = selecao.FieldByName("FORMA_EMISSAO");
  // Only a row stored with form 1 takes the emission form now in force. A null or any other form
  // is left alone, so an invoice already issued in another form keeps it.
  if (!formaNota.IsNull() && formaNota.AsInteger() == 1) registrarFormaEmissaoNFe(nfe);
  marcarNFeEmProcessamento(nfe.id_nota);
  validarRegraTransportadora(nfe.id_nota);
  atualizarNumeracaoNFe(selecao);
  montarTX2NFe(nfe);
  lote.AddStrings(nfe.NFe);
  return true;
}

// Passing true allows one resend of an EPEC document that comes back in P; enviarNFe applies its
// own reply with false, which is what ends the recursion.
void TF_eDoc::aplicarEExibirNFe(const TRetornoManager& retorno) {
  aplicarRetornoNFe(retorno, true);
  exibirRetornoDocumento(retorno, "NFe");
}

// Sends one invoice as a batch of its own and takes it through the whole road: state P, TX2 text,
// post, reply, row update and display. The caller gets the interpreted reply in retorno.
void TF_eDoc::enviarNFe(const std::string& id_nota, const std::string& chave, TRetornoManager& retorno) {
  exibirLog("Envio NFe...", ui::clBlack);
  core::TStringList lote;
  int64_t numeroLote = AbreLote(kTipoNFe, lote, "");
  TNFe nfe;
  nfe.id_nota = core::StrToInt(id_nota);
  marcarNFeEmProcessamento(nfe.id_nota);
  montarTX2NFe(nfe);
  lote.AddStrings(nfe.NFe);
  // Only this single-invoice batch adds the line; adicionarNFeAoLote does not write it.
  lote.Add("ignorarmodo=true");
  exibirLog("Enviando NFe...aguardando retorno da SEFAZ", ui::clBlack);
  std::vector<std::string> linhas = LinhasRetorno(enviarLoteAoManager(kTipoNFe, lote, numeroLote));
  TFormaEmissao forma;
  obterFormaEmissaoNFe(forma);
  // The batch holds one invoice, so only the first reply line counts. With no line at all, an
  // empty string is parsed into empty fields, no state letter results, and the row stays in the P
  // set above.
  interpretarRetornoManager(nfe.id_nota, chave, linhas.empty() ? std::string() : linhas.front(), forma.descricao,
                            false, retorno);
  aplicarRetornoNFe(retorno, false);
  exibirRetornoDocumento(retorno, "NFe");
}

// --- replies --------------------------------------------------------------------------------------

void TF_eDoc::interpretarRetornoManager(double id, const std::string& chave, const std::string& linha,
                                        const std::string& formaEmissao, bool reconsultar,
                                        TRetornoManager& retorno) {
  // Builds the answer in a local object and assigns it to retorno as the last step, so a failure
  // on the way leaves the caller's object untouched.
  try {
    const std::string u = core::UpperCase(linha);
    const std::string& f = formaEmissao;
    // Each contingency form has its own words of acceptance, looked for in the uppercased line.
    // For any other form registrada stays false and the state read from the reply stands.
    bool registrada = false;
    if (f == "FS-DA")
      registrada = Contem(u, "REGISTRADA") && Contem(u, "999");
    else if (f == "CONTINGENCIA")
      registrada = Contem(u, "REGISTRADA");
    else if (f == "DPEC")
      registrada = Contem(u, "DPEC") && Contem(u, "124") && Contem(u, "RECEBIDO");
    else if (f == "EPEC")
      registrada = Contem(u, "EPEC") && Contem(u, "124") && (Contem(u, "RECEBIDO") || Contem(u, "ENVIAD"));

    TRetornoManager lido;
    // With reconsultar the state is asked again by access key instead of being parsed from the
    // line; the contingency test above still relies on the line itself.
    if (reconsultar)
      consultarFacade(chave, lido, id);
    else
      lido = converterSituacaoManager(linha, id);
    TRetornoManager r;
    r.id_documento = id;
    r.protocolo = lido.protocolo;
    r.chaveAcesso = lido.chaveAcesso;
    r.digitoChaveAcesso = lido.digitoChaveAcesso;
    r.codigoRetorno = lido.codigoRetorno;
    r.descricaoRetorno = lido.descricaoRetorno;
    r.situacao = lido.situacao;
    r.descricaoSituacao = lido.descricaoSituacao;
    r.eMailEnviado = lido.eMailEnviado;
    r.destinatariosEmail = lido.destinatariosEmail;
    r.descricaoFormaEmissao = lido.descricaoFormaEmissao;
    r.dataCancelamento = lido.dataCancelamento;
    r.dataAutorizacao = lido.dataAutorizacao;
    r.serie_documento = lido.serie_documento;
    r.numero_documento = lido.numero_documento;
    r.xmlDestinatario = lido.xmlDestinatario;
    r.EPEC = lido.EPEC;
    // This only lengthens the text shown to the user; the code and the state stay as they were
    // read.
    if (r.EPEC && r.codigoRetorno == "468")
      r.descricaoRetorno += "\rPor Favor Aguarde o Compartilhamento do Evento EPEC pela Sefaz Nacional e Realize a "
                            "Trasmissão da NFe Novamente.";
    // Runs after the copy because it overrides what was read. For form DPEC, a line containing
    // DPEC, 124 and RECEBIDO ends as code 124, state P and "NFe emitida em Contingência DPEC",
    // whatever state word the line carried.
    if (registrada) {
      r.codigoRetorno = f == "FS-DA" || f == "CONTINGENCIA" ? "999" : "124";
      r.situacao = "P";
      r.descricaoSituacao = "Processamento";
      r.descricaoRetorno = f == "CONTINGENCIA" ? "MDFe emitido em Contingência" : "NFe emitida em Contingência " + f;
      r.descricaoFormaEmissao = f;
    }
    retorno = r;
  } catch (const core::EAbort&) {
    // An abort passes through unchanged, so a deliberate stop is not dressed up as a manager
    // error.
    throw;
  } catch (const std::exception& e) {
    throw core::Exception("Atenção! O Manager eDoc encontrou problemas com esta NFe! Verifique! \r" +
                          std::string(e.what()));
  }
}

// Cuts one reply line into fields by the client's delimiter and maps the manager's state word to a
// letter. The fields are known only by their position, and the visible page decides how the tail
// of the line is read.
TRetornoManager TF_eDoc::converterSituacaoManager(const std::string& linha, double idDocumento) {
  try {
    TRetornoManager r;
    r.id_documento = idDocumento;
    const std::string& d = Cliente.delimitador;
    // Tested on the raw line before it is cut, with a blank on each side, so that EPEC inside a
    // longer word does not count.
    const bool epecNaLinha = Contem(linha, " EPEC ");
    size_t pos = 0;
    bool fim = false;
    // The next field; the last one runs to the end of the line.
    auto campo = [&]() -> std::string {
      // Once the last field is taken, further calls return an empty string, so a short line leaves
      // its trailing fields blank instead of failing. With the delimiter "|", the line "1|2" gives
      // "1", "2", "" and so on. An empty delimiter makes the whole line the first field.
      if (fim) return "";
      size_t p = d.empty() ? std::string::npos : linha.find(d, pos);
      std::string valor = linha.substr(pos, p == std::string::npos ? std::string::npos : p - pos);
      if (p == std::string::npos) {
        fim = true;
        pos = linha.size();
      } else {
        pos = p + d.size();
      }
      return valor;
    };
    // The order of these calls is the record's layout: adding, dropping or moving one shifts every
    // field after it.
    r.protocolo = campo();
    r.chaveAcesso = campo();
    if (!r.chaveAcesso.empty()) r.digitoChaveAcesso = r.chaveAcesso.substr(r.chaveAcesso.size() - 1);
    // In the 44-digit access key, zero-based position 34 is the emission type and positions 20 and
    // 21 are the document model. The size tests leave both blank when the key is too short to hold
    // them.
    if (r.chaveAcesso.size() >= 35) r.formaEmissao = r.chaveAcesso.substr(34, 1);
    if (r.chaveAcesso.size() >= 22) r.modeloDocumento = r.chaveAcesso.substr(20, 2);
    // Only model 55, the NF-e, can be marked EPEC, either by the word in the line or by emission
    // type 4 in the key.
    r.EPEC = r.modeloDocumento == "55" && (epecNaLinha || r.formaEmissao == "4");
    r.codigoRetorno = campo();
    r.descricaoRetorno = campo();
    r.situacao = campo();
    r.eMailEnviado = campo();
    r.destinatariosEmail = campo();
    r.dataCancelamento = campo();
    r.dataAutorizacao = campo();
    r.numero_documento = campo();
    r.serie_documento = campo();
    r.protocoloCancelamento = campo();
    // On the MDF-e page two closing fields come next; on the other pages what remains is the
    // document's XML.
    if (abaMDFeVisivel()) {
      r.dataEncerramento = campo();
      r.protocoloEncerramento = campo();
    } else if (!fim) {
      // The remainder is taken whole rather than through campo(), so a delimiter occurring inside
      // the XML does not cut it short.
      std::string resto = linha.substr(pos);
      if (!core::Trim(resto).empty()) r.xmlDestinatario = extrairXMLRetorno(resto);
    }

    // The chain compares this copy because it overwrites r.situacao as it goes. A word it does not
    // map stays as received: RECEBIDA without an authorised reason is no letter, and
    // aplicarRetornoNFe then changes nothing.
    const std::string s = core::UpperCase(r.situacao);
    const std::string motivo = core::UpperCase(r.descricaoRetorno);
    // A rejection whose reason mentions an authorised document must not become D, since D discards
    // the document in the manager. REJEITADA with a reason containing DUPLICIDADE is first mapped
    // to D here and then turned into P by the reason test below.
    const bool autorizado = Contem(motivo, "AUTORIZADO");
    if (s == "ENCERRADA") r.situacao = "E";
    else if (s == "AUTORIZADA") r.situacao = "A";
    else if (s == "CANCELADA") r.situacao = "C";
    else if (s == "DENEGADA") r.situacao = "G";
    else if ((s == "REJEITADA" || s == "INUTILIZADA") && !autorizado && !r.EPEC) r.situacao = "D";
    else if (s == "REJEITADA" && (autorizado || r.EPEC)) r.situacao = "P";
    else if (s == "RECEBIDA" && (autorizado || r.EPEC)) r.situacao = "P";
    // The reason decides over the word.
    if (Contem(motivo, "INDEVIDO") || Contem(motivo, "EXISTE CT-E JA AUTORIZADO") ||
        Contem(motivo, "LOTE EM PROCESSAMENTO") || Contem(motivo, "DUPLICIDADE"))
      r.situacao = "P";
    else if (Contem(motivo, "POSTERIOR A DATA/HORA") && abaMDFeVisivel())
      r.situacao = "P";
    // The NFS-e page shows the state as it is; the others ask the database for its description,
    // and an empty state is not looked up.
    if (!r.situacao.empty()) r.descricaoSituacao = abaNFSeVisivel() ? r.situacao : descreverSituacao(r.situacao);
    return r;
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw core::Exception("Atenção! O Manager eDoc encontrou problemas com este documento! Verifique! \r" +
                          std::string(e.what()));
  }
}

// Drops the first 9 characters and cuts right after the closing tag for the visible page. Without
// that tag the rest is returned whole; text of 9 characters or fewer gives an empty result, and
// gravarXMLNFe then asks the manager for the XML.
std::string TF_eDoc::extrairXMLRetorno(const std::string& xml) {
  std::string texto = xml.size() > 9 ? xml.substr(9) : std::string();
  const std::string fecho = abaCTeVisivel() ? "</cteProc>" : "</nfeProc>";
  size_t p = texto.find(fecho);
  return p == std::string::npos ? texto : texto.substr(0, p + fecho.size());
}

// A select from DUAL returns exactly one row, which is why the field is read without an IsEmpty
// test.
std::string TF_eDoc::descreverSituacao(const std::string& situacao) {
  db::TQuery q;
  consulta::Prepara(q, "Q_DescricaoSituacao", "SELECT KORVA_NFE.DESCRICAO_SITUACAO(:SITUACAO) DESCRICAO FROM DUAL");
  q.ParamByName("SITUACAO").SetAsString(situacao);
  q.Open();
  return q.FieldByName("DESCRICAO").AsString();
}

// --- applying a reply to the row --------------------------------------------------------------------

void TF_eDoc::aplicarRetornoNFe(const TRetornoManager& r, bool permiteReenvio) {
  // Each state letter has its own branch; an empty or unmapped state matches none and leaves the
  // row alone.
  const std::string& s = r.situacao;
  if (s == "A") {
    // The state is written before the XML, so a failure to fetch the XML is raised with the row
    // already marked authorised.
    marcarNFeAutorizada(r);
    gravarXMLNFe(r);
  } else if (s == "G") {
    denegarNFe(r.id_documento);
  } else if (s == "C") {
    setarSituacaoNFeCancelada(r.id_documento, r.chaveAcesso, r.protocoloCancelamento, r.dataCancelamento);
  } else if (s == "P") {
    marcarNFeEmProcessamento(r.id_documento);
    validarRegraTransportadora(r.id_documento);
    // The discard comes first because the manager still holds the earlier document under this key.
    // The resend's reply goes to a local object, so the caller keeps the first reply.
    if (r.EPEC && permiteReenvio) {
      descartarNFe(r.chaveAcesso);
      TRetornoManager reenvio;
      // The cast makes the id whole digits: std::to_string on the double 77 would give
      // "77.000000", which enviarNFe could not read with StrToInt.
      enviarNFe(std::to_string(static_cast<long long>(r.id_documento)), r.chaveAcesso, reenvio);
    }
  } else if (s == "D") {
    // If the discard fails it throws, and the row is not reopened for editing. Form 1 at the end
    // matters for the next send, where adicionarNFeAoLote assigns the current form only to rows in
    // form 1.
    descartarNFe(r.chaveAcesso);
    marcarNFeEmDigitacao(r.id_documento);
    setarFormaEmissaoNFe(r.id_documento, 1);
  }
}

void TF_eDoc::marcarNFeEmProcessamento(double id_nota) {
  GravaSituacao(kTipoNFe, kTipoNFe.situacoes.processamento, id_nota);
}

void TF_eDoc::marcarNFeEmDigitacao(double id_nota) {
  GravaSituacao(kTipoNFe, kTipoNFe.situacoes.digitacao, id_nota);
}

// Ignores any reply that is not an authorisation, and hands the whole reply to GravaSituacao along
// with the state.
void TF_eDoc::marcarNFeAutorizada(const TRetornoManager& r) {
  if (r.situacao != "A") return;
  GravaSituacao(kTipoNFe, kTipoNFe.situacoes.autorizada, r.id_documento, &r);
}

// Uses the XML that came with the reply and asks the manager for it by access key only when the
// reply had none.
void TF_eDoc::gravarXMLNFe(const TRetornoManager& r) {
  std::string xml = r.xmlDestinatario;
  if (xml.empty()) {
    try {
      xml = Cliente.Get("nfe", "xml", {{"ChaveNota", r.chaveAcesso}});
    } catch (const core::EAbort&) {
      throw;
    } catch (const std::exception& e) {
      throw core::Exception(" Falha ao obter o XML da NFe!\r" + std::string(e.what()));
    }
    // An answer flagged by this check is replaced by two blanks, so its text is not stored as the
    // invoice's XML.
    if (validaExceptionSemRetornarExcecao(xml)) xml = "  ";
  }
  db::TQuery q;
  // The COMMIT inside the block ends the session's whole transaction, so anything pending on the
  // same connection is committed with the XML.
  consulta::Prepara(q, "Q_GravaXMLNFe",
      "BEGIN\n"
      "  UPDATE KORVA_NFE.NOTA_FISCAL\n"
      "     SET ARQUIVO_NFE = :ARQUIVO_NFE\n"
      "   WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL;\n"
      "  COMMIT;\n"
      "END;");
  q.ParamByName("ARQUIVO_NFE").SetAsMemo(xml);
  q.ParamByName("ID_NOTA_FISCAL").SetAsFloat(r.id_documento);
  q.ExecSQL();
}

void TF_eDoc::denegarNFe(double id_nota) {
  GravaSituacao(kTipoNFe, kTipoNFe.situacoes.denegada, id_nota);
}

// The reply is checked inside the same try as the post, so a refusal raised there and a failed
// post reach the caller with the same message, before it goes on to change the row.
void TF_eDoc::descartarNFe(const std::string& chave) {
  try {
    std::string resposta = Cliente.Post("nfe", "descarta", {{"chaveNota", chave}});
    Cliente.validaException(resposta);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw core::Exception("Problemas ao descartar NFe do Manager e-Doc!" + std::string(e.what()));
  }
}

// The form's description travels with the invoice for its text, while its code is written to the
// row.
void TF_eDoc::registrarFormaEmissaoNFe(TNFe& nfe) {
  TFormaEmissao forma;
  obterFormaEmissaoNFe(forma);
  nfe.descricaoFormaEmissao = forma.descricao;
  setarFormaEmissaoNFe(nfe.id_nota, forma.codigo);
}

void TF_eDoc::validarRegraTransportadora(double id_nota) {
  BlocoSituacao(kTipoNFe,
                "BEGIN\n"
                "  KORVA_NFE.PKG_NOTA_FISCAL.VALIDAREGRATRANSPORTADORA(:id_nota);\n"
                "END;",
                [&](db::TQuery& q) { q.ParamByName("id_nota").SetAsFloat(id_nota); }, "Problemas na Validação\r");
}

// Reads the number, series and key back from the table and copies them into the selection and,
// when it is a different dataset, into the list shown on the page.
void TF_eDoc::atualizarNumeracaoNFe(db::TQuery& selecao) {
  double id = selecao.FieldByName("ID_NOTA_FISCAL").AsFloat();
  db::TQuery q;
  consulta::Prepara(q, "Q_NumeracaoNFe",
      "SELECT NUMERO_DOCUMENTO, SERIE, CHAVE_ACESSO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL");
  q.ParamByName("ID_NOTA_FISCAL").SetAsFloat(id);
  q.Open();
  if (!q.IsEmpty()) {
    // FindField lets the copy skip a column that the target dataset does not have.
    auto copia = [&q](db::TDataSet& destino) {
      destino.Edit();
      for (const char* campo : {"NUMERO_DOCUMENTO", "SERIE", "CHAVE_ACESSO"})
        if (db::TField* f = destino.FindField(campo)) f->SetValue(q.FieldByName(campo).Value());
      destino.Post();
    };
    db::TQuery* lista = documentoCorrente();
    if (lista && lista != &selecao) {
      // Locate moves the list's cursor, so the user's row is remembered and restored, provided the
      // bookmark still holds after the edit.
      db::TBookmark marca = lista->GetBookmark();
      if (lista->Locate("ID_NOTA_FISCAL", core::Variant(id))) copia(*lista);
      if (lista->BookmarkValid(marca)) lista->GotoBookmark(marca);
    }
    copia(selecao);
  }
  // Lets pending window messages run between invoices, so the log and grids repaint during a long
  // batch; user input is dispatched here too.
  ui::Application()->ProcessMessages();
}

// --- billing date ---------------------------------------------------------------------------------------

void TF_eDoc::validarDatasFaturamento() {
  // Works on the load-list query and only on rows in form 1. The first refused row aborts the
  // whole send and leaves the cursor on it.
  if (vParametroDataFaturamento != 1 || !Q_Romaneio.Active()) return;
  for (Q_Romaneio.First(); !Q_Romaneio.Eof(); Q_Romaneio.Next()) {
    const db::TField& forma = Q_Romaneio.FieldByName("FORMA_EMISSAO");
    if (forma.IsNull() || forma.AsInteger() != 1) continue;
    validarDataFaturamento(vDataFaturamento, Q_Romaneio.FieldByName("DATA_SAIDA_ENTRADA").AsDateTime(),
                           vCodigoEmpresa);
  }
}

// Refuses by message and abort, and returns normally only when the billing date is open for the
// company and equals the invoice's exit date. dataFaturamento must be text in DD/MM/YYYY, the mask
// the query applies to it.
void TF_eDoc::validarDataFaturamento(const std::string& dataFaturamento, core::TDateTime dataSaida, int empresa) {
  // core::Abort raises, so recusa never returns and each check below can count on the earlier ones
  // having passed.
  auto recusa = [](const std::string& texto) {
    ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK);
    core::Abort();
  };
  db::TQuery q;
  consulta::Prepara(q, "Q_ControleDataFaturamento",
      "SELECT SITUACAO\n"
      "  FROM KORVA_FIS.CONTROLE_DATA_FATURAMENTO\n"
      " WHERE DATA_FATURAMENTO = TO_DATE(:DATA_FATURAMENTO, 'DD/MM/YYYY')\n"
      "   AND CODIGO_EMPRESA = :CODIGO_EMPRESA");
  q.ParamByName("DATA_FATURAMENTO").SetAsString(dataFaturamento);
  q.ParamByName("CODIGO_EMPRESA").SetAsInteger(empresa);
  q.Open();
  // No row, an empty state and P all mean the date was not opened, F means closed, and any other
  // state goes on to the date comparison.
  std::string situacao = q.IsEmpty() ? std::string() : q.FieldByName("SITUACAO").AsString();
  if (situacao.empty() || situacao == "P")
    recusa("Operação não permitida! A Data de Faturamento escolhida não foi aberta! ");
  if (situacao == "F") recusa("Operação não permitida! A Data de Faturamento escolhida está Fechada! ");
  core::TDateTime faturamento = core::StrToDate(dataFaturamento);
  // The whole part of a TDateTime is the day and the fraction the time. Cutting 45000.75 to 45000
  // lets an exit at 18:00 match its billing day; with the fraction kept it would count as later
  // and be refused.
  core::TDateTime saida = static_cast<double>(static_cast<long long>(dataSaida));
  std::string textoSaida = core::FormatDateTime("dd/mm/yyyy", saida);
  if (saida < faturamento)
    recusa("Operação não permitida! A nota selecionada não pertence a mesma data de faturamento escolhida na tela "
           "principal! (Data Saída Nota: " + textoSaida + " Data de Faturamento: " + dataFaturamento + ")");
  if (saida > faturamento)
    recusa("A Data Movimento " + textoSaida + " maior que a Data do Faturamento " + dataFaturamento);
}

}  // namespace nf::edoc
