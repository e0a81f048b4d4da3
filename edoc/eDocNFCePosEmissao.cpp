// The point of sale after the issue: a coupon's cancellation, the voiding of
// a number range, the reprint and preview, the e-mail of the document and
// the recovery of its authorised XML (NFC-e, or NF-e of the PDV).
//
// A coupon on the cancellation road, inside one transaction of the
// point-of-sale connection (started here unless the host holds one):
//   A --gravarCancelamentoCupom--> C (not committed) --manager "cancela", consult-->
//        manager reports C: protocol stored, its block's COMMIT keeps the C
//        any other state:   rollback, the coupon stays A
//   A failure after the checks (cash already closed included) rolls back.
//
// Files go to the user's private temporary folder under the key's name made
// safe; PDFs come only from the manager's own address.
#include <array>

#include "edoc/ArquivosExportados.h"
#include "edoc/Aviso.h"
#include "edoc/RotinasManager.h"
#include "edoc/TiposDocumento.h"
#include "edoc/eDoc.h"
#include "edoc/eDocNFCe.h"
#include "forms/ImpressaoArquivos.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/net/Http.h"
#include "platform/office/Shell.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/TextHelpers.h"

namespace nf::edoc {

namespace {

// Every kind other than teNFCE reads as "NFe"; in this unit the word only fills log lines.
std::string Palavra(TTipoEnvioNFCe tipo) { return tipo == teNFCE ? "NFCe" : "NFe"; }

// The first field, the second and the rest of a reply; a missing one is "".
std::array<std::string, 3> TresCampos(const std::string& texto, const std::string& d) {
  std::array<std::string, 3> c;
  // find locates an empty delimiter at position 0, which would split off an empty first field.
  // Treating it as absent keeps the whole reply in c[0].
  size_t p1 = d.empty() ? std::string::npos : texto.find(d);
  if (p1 == std::string::npos) {
    c[0] = texto;
    return c;
  }
  c[0] = texto.substr(0, p1);
  size_t p2 = texto.find(d, p1 + d.size());
  if (p2 == std::string::npos) {
    c[1] = texto.substr(p1 + d.size());
    return c;
  }
  c[1] = texto.substr(p1 + d.size(), p2 - p1 - d.size());
  // The third field keeps any further delimiters. With "|", the reply "135|101|Cancelado|x" gives
  // p1 = 3 and p2 = 7, so the fields are "135", "101" and "Cancelado|x".
  c[2] = texto.substr(p2 + d.size());
  return c;
}

}  // namespace

// --- cancellation ---------------------------------------------------------------------------

void abrirCancelamentoCupom(db::TQuery& q, double idCupom) {
  // Leaves the query open on the coupon's row, or at Eof when the id is not found.
  // cancelarCupomPDV reads the state from this row, the lambda in CancelarNFCe takes the access
  // key from it, and gravarProtocoloCancelamentoNFCe reuses it while it is still open.
  q.Close();
  PreparaPDV(q, "Q_Cancelamento_NFCe",
             "SELECT CANCELAMENTO_DATA, SITUACAO, CANCELAMENTO_MOTIVO, NUMERO_CUPOM, DATA_EMISSAO, CHAVE_ACESSO,\n"
             "       ID_CUPOM\n"
             "  FROM KORVA_PDV.CUPOM\n"
             " WHERE ID_CUPOM = :P_ID_CUPOM");
  q.ParamByName("P_ID_CUPOM").SetAsFloat(idCupom);
  q.Open();
}

// Throws when the coupon's own point of sale has a closing dated at or after the coupon's
// creation. A coupon created at 10:00 is refused once its point of sale closed at 18:00, but a
// closing at 09:00 or one of another SEQUENCIAL_PDV does not count.
void TF_eDoc::existeFechamentoCaixa(double idCupom) {
  const core::Variant n = consulta::ValorEm(ConexaoPDV().DatabaseName(), "Q_FechamentoCaixa",
                                            "SELECT COUNT(1) FECHAMENTO\n"
                                            "  FROM KORVA_PDV.FECHAMENTO F, KORVA_PDV.CUPOM C\n"
                                            " WHERE F.DATA_FECHAMENTO >= C.CRIACAO_DATA\n"
                                            "   AND F.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV\n"
                                            "   AND C.ID_CUPOM = :ID_CUPOM",
                                            [&](db::TQuery& q) { q.ParamByName("ID_CUPOM").SetAsFloat(idCupom); });
  if (consulta::Numero(n) > 0) throw core::Exception("Fechamento de caixa já realizado.");
}

// Reads the reply as protocol, code and description, in that order. It fills in no situacao, so a
// caller that needs the document's state has to get it from a consult.
TRetornoManager TF_eDoc::interpretarCancelamentoNFCe(const std::string& retorno, double idCupom) {
  const auto c = TresCampos(retorno, Cliente.delimitador);
  TRetornoManager r;
  r.id_documento = idCupom;
  r.protocoloCancelamento = c[0];
  r.codigoRetorno = c[1];
  r.descricaoRetorno = c[2];
  r.retorno_completo = retorno;
  return r;
}

TRetornoManager TF_eDoc::cancelarNFCeManager(const std::string& chave, const std::string& justificativa,
                                             double idCupom, TTipoEnvioNFCe TipoEnvio) {
  // Each value its own encoded field: a typed justification cannot add one.
  const std::string resposta = Cliente.Post(tipoEnvioPDV(TipoEnvio).servico, "cancela",
                                            {{"ChaveNota", chave},
                                             {"Justificativa", justificativa},
                                             {"CNPJ", Cliente.Parametros.cnpj},
                                             {"Grupo", core::VarToStr(Cliente.Parametros.edoc_grupo)}});
  // Checked before the split: the text of an error reply would otherwise land in the protocol
  // field and look like an answer.
  Cliente.validaException(resposta);
  return interpretarCancelamentoNFCe(resposta, idCupom);
}

// Call this only once the manager has confirmed the cancellation. The block runs on the
// point-of-sale connection and ends in COMMIT, so it also makes permanent the coupon changes
// cancelarCupomPDV wrote earlier in the same transaction, and a later rollback cannot undo them.
void TF_eDoc::gravarProtocoloCancelamentoNFCe(const std::string& protocolo, double idCupom) {
  db::TQuery& c = Q_Cancelamento_NFCe;
  try {
    // Normally the query is still open from cancelarCupomPDV. It is opened again only when closed
    // or without a row, and if the coupon is still not found the caller's id is used for the
    // update.
    if (!c.Active() || c.Eof()) abrirCancelamentoCupom(c, idCupom);
    const double id = c.Eof() ? idCupom : consulta::Numero(c, "ID_CUPOM");
    db::TQuery q;
    PreparaPDV(q, "Q_ProtocoloCancelamentoCupom",
               "BEGIN\n"
               "  UPDATE KORVA_PDV.CUPOM\n"
               "     SET CANCELAMENTO_PROTOCOLO = :CANCELAMENTO_PROTOCOLO\n"
               "   WHERE ID_CUPOM = :ID_CUPOM;\n"
               "  COMMIT;\n"
               "END;");
    q.ParamByName("CANCELAMENTO_PROTOCOLO").SetAsString(protocolo);
    q.ParamByName("ID_CUPOM").SetAsFloat(id);
    q.ExecSQL();
  } catch (const core::EAbort&) {
    // An abort passes through unchanged, so callers can still tell it from an error; other
    // exceptions are reworded with the step that failed.
    throw;
  } catch (const std::exception& e) {
    throw core::Exception("Ocorreu o seguinte erro ao atualizar no banco de dados o XML de cancelamento: " +
                          std::string(e.what()));
  }
}

// The common course of a cancellation, with the variable parts supplied by forma: the wording, the
// call to the manager, what to do once it is confirmed, and whether the commit precedes the
// success line. The state check, the transaction and the log stay here, so each cancellation that
// uses it keeps the same order.
void TF_eDoc::cancelarCupomPDV(const CancelamentoCupom& forma, db::TQuery& cupom, double id_Cupom,
                               const std::string& Justificativa, ui::TRichEdit* mmFita,
                               const std::string& UserName) {
  db::TDatabase& conexao = ConexaoPDV();
  const TTransactionDesc descritor;
  bool abortar = false;
  // 1. and 2.
  Registra(*this, mmFita, id_Cupom, kSeparador);
  Registra(*this, mmFita, id_Cupom, "Cancelando " + forma.palavra + "...");
  abrirCancelamentoCupom(cupom, id_Cupom);
  // The state comes from the database row just read, not from the caller. For any state but "A" no
  // transaction is started and the manager is not called; only the notice and the closing
  // separator follow.
  if (consulta::Texto(cupom, "SITUACAO") != "A") {
    Aviso(forma.aviso);
  } else {
    // 3.
    if (!conexao.InTransaction()) IniciaTransacao(conexao, descritor);
    try {
      // 4. and 5.
      existeFechamentoCaixa(id_Cupom);
      // The cancellation is stamped with the database server's time, so a wrong clock on the
      // workstation does not reach the coupon.
      const core::TDateTime agora = fDataServidor(conexao);
      // The text the block reads back with 'DD/MM/YYYY HH24:MI:ss'.
      gravarCancelamentoCupom(core::FormatDateTime("dd/mm/yyyy hh:nn:ss", agora), Justificativa, UserName,
                              id_Cupom);
      // 6. and 7.
      const TRetornoManager r = forma.cancelar();
      // Only the state decides here, not the return code: a reply with a plausible code but
      // another state goes to the rollback below.
      if (r.situacao == "C") {
        // 8.
        if (forma.aoCancelar) forma.aoCancelar(r);
        // Exactly one of the two confirmations runs; the flag only chooses whether the commit
        // comes before or after the success line.
        if (forma.confirmaAntesDoRegistro) ConfirmaTransacao(conexao, descritor);
        Registra(*this, mmFita, id_Cupom, "   Evento Registrado e Vinculado a " + forma.palavra + "!",
                 Tom::sucesso);
        if (!forma.confirmaAntesDoRegistro) ConfirmaTransacao(conexao, descritor);
      } else {
        // 9.
        Registra(*this, mmFita, id_Cupom, "   " + r.descricaoRetorno, Tom::falha);
        DesfazTransacao(conexao, descritor);
      }
    } catch (const core::EAbort&) {
      // The transaction may already be over, for example when the success line fails after the
      // commit, so it is tested before rolling back. An abort leaves at once, without the error
      // dialog or the closing separator.
      if (conexao.InTransaction()) DesfazTransacao(conexao, descritor);
      throw;
    } catch (const std::exception& e) {
      // 10.
      const std::string mensagem = e.what();
      ui::MessageDlg("Ocorreu um erro durante o cancelamento do Cupom! " + mensagem, ui::TMsgDlgType::mtError,
                     ui::mbOK);
      if (conexao.InTransaction()) DesfazTransacao(conexao, descritor);
      Registra(*this, mmFita, id_Cupom, "   " + mensagem, Tom::falha);
      // The abort is put off so that the text style is reset and the separator closes the log
      // block first. The user has already seen the message, so Abort then only tells the caller
      // that the cancellation failed.
      abortar = true;
    }
  }
  // 11.
  if (mmFita) {
    // Coloured success and failure lines may have changed the control's current style; without the
    // reset, later text would inherit it. mmFita may be null.
    mmFita->SelColor = ui::clBlack;
    mmFita->SelBold = false;
  }
  Registra(*this, mmFita, id_Cupom, kSeparador);
  if (abortar) core::Abort();
}

void TF_eDoc::CancelarNFCe(double id_Cupom, const std::string& chave_Acesso, const std::string& Justificativa,
                           ui::TRichEdit* mmFita, const std::string& UserName, TTipoEnvioNFCe TipoEnvio) {
  // The coupon is cancelled by the key it holds, not by the caller's copy.
  (void)chave_Acesso;
  // The lambdas capture by reference, which holds because cancelarCupomPDV runs them before this
  // method returns. They must not be stored for later use.
  CancelamentoCupom forma;
  forma.palavra = Palavra(TipoEnvio);
  forma.aviso =
      "Atenção! Somente é permitido cancelar uma nota fiscal de consumidor eletrônica na situação "
      "\"Autorizada\"!";
  forma.cancelar = [&] {
    // Relies on cancelarCupomPDV having opened Q_Cancelamento_NFCe before it calls this lambda;
    // the key comes from that row.
    const std::string chave = consulta::Texto(Q_Cancelamento_NFCe, "CHAVE_ACESSO");
    TRetornoManager r = cancelarNFCeManager(chave, Justificativa, id_Cupom, TipoEnvio);
    if (TipoEnvio == teNFCE || TipoEnvio == TeNFE) {
      // The consult's state decides; the log keeps the cancellation's own text.
      const std::string texto = r.descricaoRetorno;
      // The consult's result replaces the whole record, so the protocol that aoCancelar stores is
      // the one the consult returned, not the one in the cancellation reply. Only the description
      // is carried over.
      r = consultarNFCeManager(chave, id_Cupom, TipoEnvio);
      r.descricaoRetorno = texto;
    }
    return r;
  };
  forma.aoCancelar = [&](const TRetornoManager& r) { gravarProtocoloCancelamentoNFCe(r.protocoloCancelamento, id_Cupom); };
  cancelarCupomPDV(forma, Q_Cancelamento_NFCe, id_Cupom, Justificativa, mmFita, UserName);
}

// --- voiding --------------------------------------------------------------------------------------

std::string TF_eDoc::inutilizarNFCeManager(const std::string& Serie, const std::string& NotaIni,
                                           const std::string& NotaFin, const std::string& motivo,
                                           TTipoEnvioNFCe TipoEnvio) {
  // The request carries a two-digit year, taken from the database server's date: 2031 is sent as
  // "31".
  const std::string ano = core::FormatDateTime("yy", ServerDate(ConexaoPDV()));
  return Cliente.Post(tipoEnvioPDV(TipoEnvio).servico, "inutiliza",
                      {{"Ano", ano},
                       {"Serie", Serie},
                       {"NFIni", NotaIni},
                       {"NFFin", NotaFin},
                       {"CNPJ", Cliente.Parametros.cnpj},
                       {"Justificativa", motivo}});
}

// Same three-field layout as the cancellation reply, but the first field goes to protocolo instead
// of protocoloCancelamento.
TRetornoManager TF_eDoc::interpretarInutilizacaoNFCe(const std::string& retorno) {
  const auto c = TresCampos(retorno, Cliente.delimitador);
  TRetornoManager r;
  r.protocolo = c[0];
  r.codigoRetorno = c[1];
  r.descricaoRetorno = c[2];
  r.retorno_completo = retorno;
  return r;
}

void TF_eDoc::validarRetornoInutilizacao(const std::string& retorno) {
  // Accepted only with code 102 and neither an exception nor a rejection
  // (any letter case): the accepted voiding goes back to the caller.
  const std::string maiusculo = core::UpperCase(retorno);
  // The code must stand between two bars, so "135|102|Homologada" is accepted while a 102 inside a
  // longer number is not. The accented word goes through the same UpperCase as the reply, so both
  // sides are converted alike.
  const bool aceita = !Contem(maiusculo, "EXCEPTION") && !Contem(maiusculo, "REJEICAO") &&
                      !Contem(maiusculo, core::UpperCase("Rejeição")) && Contem(retorno, "|102|");
  if (aceita) return;
  const auto c = TresCampos(retorno, Cliente.delimitador);
  // The user sees the description when the reply has one. A reply with fewer than three fields is
  // shown whole, so the message is never blank unless the reply itself is.
  throw core::Exception(c[2].empty() ? retorno : c[2]);
}

TRetornoManager TF_eDoc::InutilizarNFCe(const std::string& Serie, const std::string& NotaIni,
                                        const std::string& NotaFin, const std::string& motivo, bool MostrarExcecao,
                                        TTipoEnvioNFCe TipoEnvio) {
  const std::string resposta = inutilizarNFCeManager(Serie, NotaIni, NotaFin, motivo, TipoEnvio);
  TRetornoManager r = interpretarInutilizacaoNFCe(resposta);
  // With MostrarExcecao false a rejection comes back as an ordinary result, and the caller must
  // look at codigoRetorno itself. With true, r is returned only for an accepted voiding.
  if (MostrarExcecao) validarRetornoInutilizacao(resposta);
  return r;
}

// --- reprint and preview ----------------------------------------------------------------------------

void TF_eDoc::ImprimirNFCe(const std::string& chave_acesso, ui::TRichEdit*) {
  ImprimirNFe_NFCeManagerEdoc("", chave_acesso, teNFCE, "R");
}

void TF_eDoc::PreviewNFCe(const std::string& chave_acesso, ui::TRichEdit* mmFita) {
  // The preview has no coupon id at hand, so its log lines are registered under 0. With a blank
  // key nothing is downloaded or opened, yet the log block is still closed.
  Registra(*this, mmFita, 0, kSeparador);
  Registra(*this, mmFita, 0, "  Gerando PDF...");
  const std::string chave = core::Trim(chave_acesso);
  // The file is opened once: this desktop has no hidden window to fetch it in.
  if (!chave.empty()) office::ShellOpen(baixarPDFNFePDV(chave));
  Registra(*this, mmFita, 0, kSeparador);
}

// --- e-mail ---------------------------------------------------------------------------------------

std::string TF_eDoc::enviarEmailNFCeManager(const std::string& emails, const std::string& chave,
                                            TTipoEnvioNFCe TipoEnvio) {
  // The manager reads one encoded line holding the name=value lines.
  const std::string linhas = "EmailDestinatario=" + emails + "\r\n" + "ChaveNota=" + chave;
  // Encoding the whole text turns "=" and the line break into %3D and %0D%0A, so the body is a
  // single value. That is why it does not use the field list of Cliente.Post, which encodes each
  // value separately. The addresses must already be on one line, as EnviarEmailNFCe makes them.
  return Cliente.IdHTTP1.Post(Cliente.Endereco(tipoEnvioPDV(TipoEnvio).servico, "email"), net::UrlEncode(linhas),
                              "application/x-www-form-urlencoded");
}

void TF_eDoc::EnviarEmailNFCe(double idCupom, const std::string& Emails, const std::string& Chave_Acesso,
                              ui::TRichEdit* mmFita, TTipoEnvioNFCe TipoEnvio) {
  // The addresses on one line: typed line breaks cannot add lines to the request.
  const std::string enderecos = core::Trim(JuntaLinhas(Emails));
  // Checked before any logging, so a coupon without an address leaves no trace in the log.
  if (enderecos.empty()) return;
  Registra(*this, mmFita, idCupom, kSeparador);
  Registra(*this, mmFita, idCupom, "Enviando e-mail...");
  try {
    const std::string resposta = enviarEmailNFCeManager(enderecos, Chave_Acesso, TipoEnvio);
    // The raw reply is logged before it is checked, so the manager's own words are kept even when
    // validaException throws and the "enviado" line is skipped.
    Registra(*this, mmFita, idCupom, "   " + resposta);
    // An error reply is logged but never as sent.
    Cliente.validaException(resposta);
    Registra(*this, mmFita, idCupom, "   E-mail enviado para: " + enderecos);
  } catch (const std::exception&) {
    // Closes the log block before the error goes on to the caller, who is the one to report it.
    Registra(*this, mmFita, idCupom, kSeparador);
    throw;
  }
  Registra(*this, mmFita, idCupom, kSeparador);
}

// --- authorised XML ---------------------------------------------------------------------------------

std::string TF_eDoc::recuperarXMLNFCeManager(const std::string& chave, TTipoEnvioNFCe TipoEnvio) {
  const TTipoDocumento& tipo = tipoEnvioPDV(TipoEnvio);
  // Only an authorised document matches the filter; for a key in another state the reply holds no
  // XML and the result is "". The descending handle puts the newest record first.
  const std::string resposta = Cliente.Get(tipo.servico, "consulta",
                                           {{"Campos", "xmldestinatario"},
                                            {"Visao", tipo.visao},
                                            {"Filtro", "chave=" + chave + " and situacao=AUTORIZADA"},
                                            {"Limite", "100"},
                                            {"Inicio", "0"},
                                            {"Ordem", "handle desc"}});
  Cliente.validaException(resposta);
  // The test below, rfind('<', 0) == 0, means "starts with": leading blanks are ignored for the
  // test, but the text is returned untrimmed.
  const std::string xml = limparXMLRetorno(resposta);
  // "Nenhum registro encontrado" and the like are not the document.
  return core::Trim(xml).rfind('<', 0) == 0 ? xml : "";
}

void TF_eDoc::RecuperarXMLNFCe(const std::string& chave_acesso, ui::TRichEdit* mmFita, double id_Cupom,
                               TTipoEnvioNFCe TipoEnvio) {
  const std::string chave = core::Trim(chave_acesso);
  if (chave.empty()) return;
  Registra(*this, mmFita, id_Cupom, kSeparador);
  Registra(*this, mmFita, id_Cupom, "Recuperando o xml...");
  try {
    const std::string xml = recuperarXMLNFCeManager(chave, TipoEnvio);
    if (!core::Trim(xml).empty()) {
      // The file is named after the trimmed key, so recovering the same coupon again targets the
      // same path.
      const std::string caminho = ArquivoNaPasta(RetornaPastaTemporaria(), chave + ".xml");
      GravaTexto(caminho, xml);
      Registra(*this, mmFita, id_Cupom, "   Arquivo xml gerado em: " + caminho);
      if (ui::MessageDlg("Deseja visualizar o arquivo XML referente ao cupom nº " + core::FloatToStr(id_Cupom) + "?",
                         ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) == ui::mrYes)
        office::ShellOpen(caminho);
    } else {
      // An empty result is a normal outcome here and only gets a log line; request errors take the
      // catch below and reach the caller.
      Registra(*this, mmFita, id_Cupom, "  Não foi possível recuperar o xml.");
    }
  } catch (const std::exception&) {
    Registra(*this, mmFita, id_Cupom, kSeparador);
    throw;
  }
  Registra(*this, mmFita, id_Cupom, kSeparador);
}

}  // namespace nf::edoc
