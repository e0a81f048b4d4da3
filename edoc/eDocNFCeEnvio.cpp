// The coupon's issue at the point of sale: the send (NFC-e, or NF-e of the
// PDV), the reading of the manager's consult, the state writes, resolve,
// consult, discard, the resend's reconciliation and the authority's XML.
#include <algorithm>
#include <initializer_list>

#include "edoc/Aviso.h"
#include "edoc/RotinasManager.h"
#include "edoc/TX2.h"
#include "edoc/TX2NFCeSql.h"
#include "edoc/TiposDocumento.h"
#include "edoc/eDoc.h"
#include "edoc/eDocNFCe.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/net/Http.h"
#include "runtime/ConsultasLocais.h"

namespace nf::edoc {

namespace {

// What the NFC-e send and the PDV's NF-e send do differently.
struct TEnvioPDV {
  // The opening and closing lines of the log and its success line, indented where they stand
  // inside the operation.
  const char* inicio;
  const char* termino;
  const char* autorizado;
  bool ignorarModo;         // a key issued offline ("9") may be sent in another mode
  bool marcaStandBy;        // the failure sets exceptionStandBy
  bool limpaProgresso;      // the manager form's own progress control is cleared first
  bool testaComDescricao;   // the raising test reads descricaoRetorno + the envia reply
};

// The NFC-e knows offline issue and stand-by, so it alone may ask the manager to ignore the mode
// and touches exceptionStandBy.
const TEnvioPDV kEnvioNFCe = {.inicio = "Início do Envio da NFCe a SEFAZ",
                              .termino = "Término do Envio da NFCe a SEFAZ",
                              .autorizado = "   Autorizado o uso da NFCe",
                              .ignorarModo = true,
                              .marcaStandBy = true,
                              .limpaProgresso = false,
                              .testaComDescricao = false};
// The NF-e's failure test puts the reason from the consult before the send's reply, so an error
// named in either one raises.
const TEnvioPDV kEnvioNFePDV = {.inicio = "Início do Envio da NFe a SEFAZ",
                                .termino = "Término do Envio da NFe a SEFAZ",
                                .autorizado = "   Autorizado o uso da NFe",
                                .ignorarModo = false,
                                .marcaStandBy = false,
                                .limpaProgresso = true,
                                .testaComDescricao = true};

// The replies' reasons that leave the coupon in processing.
const char* const kMotivosProcessamento[] = {"INDEVIDO",
                                             "EXISTE NFe JA AUTORIZADO",
                                             "LOTE EM PROCESSAMENTO",
                                             "DUPLICIDADE",
                                             "INVALIDCONTENTTYPE",
                                             "OPERATION TIMED OUT",
                                             "NAO CONSTA NA BASE DE DADOS DA SEFAZ",
                                             "NÃO CONSTA NA BASE DE DADOS DA SEFAZ",
                                             "ENVIADA",
                                             "ENVIADO"};

// Exact, case-sensitive comparison with a short list; an empty string matches only when the list
// contains "".
bool Uma(const std::string& s, std::initializer_list<const char*> valores) {
  return std::any_of(valores.begin(), valores.end(), [&](const char* v) { return s == v; });
}

// Anything other than teNFCE counts as NF-e. The word also goes into the exception name built
// below, so its spelling matters.
std::string Palavra(TTipoEnvioNFCe tipo) { return tipo == teNFCE ? "NFCe" : "NFe"; }

// The manager's answer that it does not hold the key.
std::string NaoEncontrada(TTipoEnvioNFCe tipo) { return "EspdMan" + Palavra(tipo) + "HandleNotFoundException"; }

// Reads the state from the table each time, because the send, the resolve and the discard change
// it after Q_NFCe was opened.
std::string SituacaoCupom(double idCupom) {
  return consulta::Texto(consulta::ValorEm(ConexaoPDV().DatabaseName(), "Q_SituacaoCupom",
                                           "SELECT SITUACAO FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = :ID_CUPOM",
                                           [&](db::TQuery& q) { q.ParamByName("ID_CUPOM").SetAsFloat(idCupom); }));
}

// One statement on the point-of-sale connection, the coupon bound.
void ExecutaCupom(const char* nome, const std::string& sql, double idCupom,
                  const std::function<void(db::TQuery&)>& liga = nullptr) {
  db::TQuery q;
  PreparaPDV(q, nome, sql);
  q.ParamByName("ID_CUPOM").SetAsFloat(idCupom);
  // Further parameters are bound after the coupon's id and before execution; statements that need
  // none leave the function empty.
  if (liga) liga(q);
  q.ExecSQL();
}

// Q_NFCe opened for the coupon.
void abrirCupom(db::TQuery& q, double idCupom) {
  // Callers pass the form's own Q_NFCe, which may still be open on another coupon.
  q.Close();
  PreparaPDV(q, "Q_NFCe", sqlnfce::Q_NFCe);
  q.ParamByName("ID_CUPOM").SetAsFloat(idCupom);
  q.Open();
}

}  // namespace

// --- texts ------------------------------------------------------------------------------

std::string limparXMLRetorno(const std::string& xml) {
  std::string t = xml;
  std::string maiusculo = t;
  // Upper-cases ASCII letters alone, byte by byte, so the copy keeps its length and a position
  // found in it is valid in t.
  for (char& c : maiusculo)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // Only the opening marker goes, wherever it stands: nothing before it is lost.
  const std::string marca = "<![CDATA[";
  // The marker is recognised only when a tag follows directly. "x<![CDATA[<a/>]]>" becomes
  // "x<a/>", whereas "<![CDATA[abc" keeps its opening.
  size_t p = maiusculo.find(marca + "<");
  if (p != std::string::npos) t.erase(p, marca.size());
  // The longer ending goes first: removing "]]>" beforehand would break it and leave its
  // "linedelimiter" text in the XML. Just the first occurrence of each is erased.
  for (const char* fim : {"\\\\linedelimiter]]>", "]]>"}) {
    size_t f = t.find(fim);
    if (f != std::string::npos) t.erase(f, std::string(fim).size());
  }
  return t;
}

std::string ReplaceCaracteres(const std::string& value) {
  // The two tables are read in parallel and must keep the same length, 42 characters each. An
  // addition to one needs its partner at the same position in the other.
  static const std::u32string de = core::ToU32("áçéíóúàèìòùâêîôûãõËÜÁÇÉÍÓÚÀÈÌÒÙÂÊÎÔÛÃÕËÜºª");
  static const std::u32string para = core::ToU32("aceiouaeiouaeiouaoeuACEIOUAEIOUAEIOUAOEU..");
  // Works on whole code points, since an accented letter takes more than one byte in UTF-8 and
  // could not be swapped byte by byte.
  std::u32string t = core::ToU32(value);
  for (char32_t& c : t) {
    // The first match decides. "Ë" and "Ü" stand in the lower-case part as well, so they come out
    // as "e" and "u"; characters not in the table stay as they are.
    size_t p = de.find(c);
    if (p != std::u32string::npos) c = para[p];
  }
  return core::FromU32(t);
}

// --- the coupon's state writes ----------------------------------------------------------------

void TF_eDoc::gravarAutorizacaoNFCe(const TRetornoManager& retorno) {
  // Writes state, protocol, date and key in one block that commits itself, so an authorisation is
  // not left half stored. aplicarRetornoNFCe also uses it for a denial, to store the same data
  // before the state changes.
  BlocoSituacao(
      kTipoNFCe,
      "BEGIN\n"
      "  UPDATE KORVA_PDV.CUPOM\n"
      "     SET SITUACAO = 'A',\n"
      "         NUMERO_PROTOCOLO = :NUMERO_PROTOCOLO,\n"
      "         DATA_AUTORIZACAO = :DATA_AUTORIZACAO,\n"
      "         CHAVE_ACESSO = :CHAVE_ACESSO\n"
      "   WHERE ID_CUPOM = :ID_CUPOM;\n"
      "  COMMIT;\n"
      "END;",
      [&](db::TQuery& q) {
        q.ParamByName("NUMERO_PROTOCOLO").SetAsString(retorno.protocolo);
        const std::string data = core::Trim(retorno.dataAutorizacao);
        // A reply without a date takes the current time; a date that cannot be converted raises
        // and nothing is written.
        q.ParamByName("DATA_AUTORIZACAO").SetAsDateTime(data.empty() ? core::Now() : core::StrToDateTime(data));
        // The stored key is replaced by the one in the reply.
        q.ParamByName("CHAVE_ACESSO").SetAsString(retorno.chaveAcesso);
        q.ParamByName("ID_CUPOM").SetAsFloat(retorno.id_documento);
      },
      kTipoNFCe.situacoes.autorizada.erro);
}

// Meant to follow gravarAutorizacaoNFCe, which writes 'A' together with the protocol and key of
// the reply.
void TF_eDoc::gravarDenegacaoNFCe(double idCupom) {
  GravaSituacao(kTipoNFCe, kTipoNFCe.situacoes.denegada, idCupom);
}

// Typing is the state from which validarSituacaoNFCe allows a send, so a coupon has to return here
// before it can be sent again.
void TF_eDoc::voltarDigitacaoNFCe(double idCupom) {
  GravaSituacao(kTipoNFCe, kTipoNFCe.situacoes.digitacao, idCupom);
}

// Processing bars a new send and leaves the coupon to the resolve.
void TF_eDoc::marcarProcessamentoNFCe(double idCupom) {
  GravaSituacao(kTipoNFCe, kTipoNFCe.situacoes.processamento, idCupom);
}

void TF_eDoc::atualizarDataEmissaoCupom(double idCupom) {
  // The date moves to today only within the month of issue and before any authorisation. A coupon
  // of 3 May sent on 20 May is redated; the same coupon sent on 1 June keeps its date.
  ExecutaCupom("Q_DataEmissaoCupom",
               "BEGIN\n"
               "  UPDATE KORVA_PDV.CUPOM\n"
               "     SET DATA_EMISSAO = CURRENT_DATE\n"
               "   WHERE ID_CUPOM = :ID_CUPOM\n"
               "     AND TO_CHAR(DATA_EMISSAO, 'MM/YYYY') = TO_CHAR(SYSDATE, 'MM/YYYY')\n"
               "     AND DATA_AUTORIZACAO IS NULL;\n"
               "  COMMIT;\n"
               "END;",
               idCupom);
}

// Called just before the transmission, so the coupon holds the text as it was about to go out.
void TF_eDoc::gravarTX2Cupom(double idCupom, const std::string& texto) {
  try {
    ExecutaCupom("Q_TX2Cupom", "UPDATE KORVA_PDV.CUPOM SET TXT2 = :TXT2 WHERE ID_CUPOM = :ID_CUPOM", idCupom,
                 [&](db::TQuery& q) { q.ParamByName("TXT2").SetAsMemo(texto); });
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception&) {
    // The copy of the text is a record only: the send goes on without it.
  }
}

void TF_eDoc::GravarXMLRetornoSefaz(const std::string& XMLEnvio_RetornadoSEFAZ, const std::string& RetornoSEFAZ,
                                    double id_cupom) {
  try {
    ExecutaCupom("Q_XMLRetornoCupom",
                 "UPDATE KORVA_PDV.CUPOM\n"
                 "   SET XML_SEFAZ = :XML_SEFAZ,\n"
                 "       RETORNO_SEFAZ = :RETORNO_SEFAZ\n"
                 " WHERE ID_CUPOM = :ID_CUPOM",
                 id_cupom, [&](db::TQuery& q) {
                   // The XML loses its CDATA wrapping, while the reply is stored exactly as it
                   // came.
                   q.ParamByName("XML_SEFAZ").SetAsMemo(limparXMLRetorno(XMLEnvio_RetornadoSEFAZ));
                   q.ParamByName("RETORNO_SEFAZ").SetAsMemo(RetornoSEFAZ);
                 });
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // A failure here does stop the send, unlike that of gravarTX2Cupom. It happens before
    // aplicarRetornoNFCe, so the coupon stays in processing and can be resolved.
    throw core::Exception("Ocorreu o seguinte erro ao gravar o XML de retorno: " + std::string(e.what()));
  }
}

void TF_eDoc::gravarCancelamentoCupom(const std::string& data, const std::string& motivo, const std::string& usuario,
                                      double idCupom) {
  // Both updates travel in one block, which carries no COMMIT of its own, unlike the
  // authorisation's.
  ExecutaCupom("Q_CancelamentoCupom",
               "BEGIN\n"
               "  UPDATE KORVA_PDV.CUPOM\n"
               "     SET SITUACAO = 'C',\n"
               "         CANCELAMENTO_DATA = TO_DATE(:CANCELAMENTO_DATA, 'DD/MM/YYYY HH24:MI:ss'),\n"
               "         CANCELAMENTO_MOTIVO = :CANCELAMENTO_MOTIVO,\n"
               "         CANCELAMENTO_USER = :CANCELAMENTO_USER,\n"
               "         SITUACAO_WS_OFFLINE = 'P'\n"
               "   WHERE ID_CUPOM = :ID_CUPOM;\n"
               "  UPDATE KORVA_PDV.CUPOM_RECEBIMENTO\n"
               "     SET RECEBIMENTO_ENVIADO = 0\n"
               "   WHERE ID_CUPOM = :ID_CUPOM\n"
               "     AND EXISTS (SELECT 1\n"
               "                   FROM KORVA_PDV.FORMA_PAGAMENTO FP\n"
               "                  WHERE FP.ATIVO = 1\n"
               "                    AND FP.CODIGO_FORMA_PGTO_SEFAZ = '05');\n"
               "END;",
               idCupom, [&](db::TQuery& q) {
                 // Has to match the mask DD/MM/YYYY HH24:MI:SS in the statement; other layouts
                 // make the database raise.
                 q.ParamByName("CANCELAMENTO_DATA").SetAsString(data);
                 q.ParamByName("CANCELAMENTO_MOTIVO").SetAsString(motivo);
                 q.ParamByName("CANCELAMENTO_USER").SetAsString(usuario);
               });
}

std::string TF_eDoc::lerDescricaoSituacaoCupom(const std::string& situacao) {
  try {
    // The text comes from a database function, so it follows the point of sale's own wording of
    // the states.
    return consulta::Texto(consulta::ValorEm(
        ConexaoPDV().DatabaseName(), "Q_DescricaoSituacaoCupom",
        "SELECT SUBSTR(KORVA_PDV.DESCRICAO_SITUACAO(:SITUACAO),1,100) DESCRICAO FROM DUAL",
        [&](db::TQuery& q) { q.ParamByName("SITUACAO").SetAsString(situacao); }));
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // A missing description is not worth losing a reply for: the user is warned and the
    // interpretation goes on with an empty text.
    Aviso("Ocorreu o seguinte erro ao buscar a situação da NFCe:" + std::string(e.what()));
    return "";
  }
}

bool TF_eDoc::validarSituacaoNFCe(double idCupom, const std::string& operacao, const TFormaEmissao& forma) {
  // Read anew from the table, as earlier steps may have changed it. The checks are independent, so
  // one call can show two warnings, for example a coupon not in typing and a missing contingency
  // reason.
  const std::string situacao = SituacaoCupom(idCupom);
  bool ok = true;
  // "E" is the send, which starts from typing, and "R" the resolve, which starts from processing.
  // Any other operation passes unchecked.
  if (operacao == "E" && situacao != "D") {
    Aviso("Atenção! Somente é permitido enviar NFCe em Digitação!\rUtilize o botão resolver caso tenha NFCe em "
          "Processamento.");
    ok = false;
  }
  if (operacao == "R" && situacao != "P") {
    Aviso("Atenção! Somente é permitido resolver NFCe em Processamento!\rUtilize o botão enviar caso tenha NFCe em "
          "Digitação.");
    ok = false;
  }
  // Code 1 is normal emission. In every other form a reason is required, and one made of blanks
  // counts as missing.
  if (operacao == "E" && forma.codigo != 1 && core::Trim(forma.MotivoContingencia).empty()) {
    Aviso("Atenção! Informe o motivo da Contingência para prosseguir! ");
    ok = false;
  }
  return ok;
}

// --- replies ---------------------------------------------------------------------------------

TRetornoManager TF_eDoc::interpretarRetornoNFCe(const std::string& retorno, double idCupom) {
  // Turns one row of the manager's consult into the structure the other steps use, then reduces
  // its state to the one-letter codes of the coupon table. An empty reply gives empty fields and
  // an empty state.
  TRetornoManager r;
  r.id_documento = idCupom;
  r.retorno_completo = retorno;
  // The newest row of the key comes first; its last field, the XML, runs to
  // the end of the line.
  const std::vector<std::string> linhas = LinhasRetorno(retorno);
  const std::string linha = linhas.empty() ? std::string() : linhas.front();
  const std::string& d = Cliente.delimitador;
  std::vector<std::string> campos;
  size_t inicio = 0;
  // At most twelve fields are split off. The delimiter may occur inside the XML, so everything
  // after the twelfth is kept in one piece.
  while (campos.size() < 12) {
    size_t p = d.empty() ? std::string::npos : linha.find(d, inicio);
    campos.push_back(linha.substr(inicio, p == std::string::npos ? std::string::npos : p - inicio));
    if (p == std::string::npos) {
      // The row ended before the twelfth delimiter: moving inicio to the end leaves no remainder
      // to be taken for XML.
      inicio = linha.size();
      break;
    }
    inicio = p + d.size();
  }
  // Pads a short row with empty strings, so the fixed positions below exist for any reply.
  campos.resize(12);
  const std::string resto = inicio < linha.size() ? linha.substr(inicio) : std::string();
  r.protocolo = campos[0];
  r.chaveAcesso = campos[1];
  // The last character of an access key is its check digit; the test avoids taking it from an
  // empty key.
  r.digitoChaveAcesso = r.chaveAcesso.empty() ? "" : r.chaveAcesso.substr(r.chaveAcesso.size() - 1);
  r.codigoRetorno = campos[2];
  r.descricaoRetorno = campos[3];
  r.situacao = campos[4];
  r.eMailEnviado = campos[5];
  r.destinatariosEmail = campos[6];
  r.dataCancelamento = campos[7];
  r.dataAutorizacao = campos[8];
  r.numero_documento = campos[9];
  r.serie_documento = campos[10];
  r.protocoloCancelamento = campos[11];
  if (!core::Trim(resto).empty()) r.xmlDestinatario = resto;

  // Words without a letter of their own, such as "ENVIADA" or "REGISTRADA", pass through unchanged
  // and are handled by name in aplicarRetornoNFCe.
  const std::string palavra = core::UpperCase(r.situacao);
  if (palavra == "AUTORIZADA") r.situacao = "A";
  else if (palavra == "CANCELADA") r.situacao = "C";
  else if (palavra == "DENEGADA") r.situacao = "G";
  else if (palavra == "REJEITADA" || palavra == "INUTILIZADA") r.situacao = "D";
  const std::string motivo = core::UpperCase(r.descricaoRetorno);
  // The reason outranks the state: a row marked "REJEITADA" whose reason contains "DUPLICIDADE"
  // first becomes "D" and then "P". It is therefore resolved later and not discarded. Both sides
  // are upper-cased because the list has mixed case.
  for (const char* m : kMotivosProcessamento)
    if (Contem(motivo, core::UpperCase(m))) {
      r.situacao = "P";
      break;
    }
  // A "NULL" in the reason means the outcome is unclear, but it does not undo an authorisation, a
  // cancellation or a denial.
  if (Contem(motivo, "NULL") && !Uma(r.situacao, {"A", "C", "G"})) r.situacao = "P";
  if (!r.situacao.empty()) r.descricaoSituacao = lerDescricaoSituacaoCupom(r.situacao);
  return r;
}

TRetornoManager TF_eDoc::interpretarEnvioNFCe(const std::string& retorno, const std::string& modo,
                                              TTipoEnvioNFCe TipoEnvio, double idCupom) {
  // Decides whether a contingency reply counts as accepted, and then reads the same reply with
  // interpretarRetornoNFCe, adjusting the state for the mode.
  const std::string u = core::UpperCase(retorno);
  bool aceito = false;
  // Each word and number is searched on its own in the whole reply, so their order and distance do
  // not matter.
  if (modo == "FS-DA") aceito = Contem(u, "REGISTRADA") && Contem(u, "999");
  if (modo == "DPEC") aceito = Contem(u, "DPEC") && Contem(u, "124") && Contem(u, "RECEBIDO");
  if (modo == "OFFLINE") aceito = Contem(u, "REGISTRADA");
  // These two modes count as accepted whatever the reply says.
  if (modo == "FSDA") aceito = true;
  if (modo == "Contingencia Offline") aceito = true;
  // Kept on the form because EnviarNFCe needs it after the send; the result structure does not
  // carry it.
  contingenciaAceitaNFCe_ = aceito;
  try {
    TRetornoManager r = interpretarRetornoNFCe(retorno, idCupom);
    // The row may bring this field, but the result of a send is not to carry a cancellation.
    r.protocoloCancelamento.clear();
    if (aceito) {
      if (modo == "FS-DA") r.codigoRetorno = "999";
      if (modo == "DPEC") r.codigoRetorno = "124";
      // Offline, a registered coupon gets "R": aplicarRetornoNFCe returns it to typing and the
      // send still prints it.
      if (modo == "OFFLINE") {
        r.situacao = "R";
        r.descricaoSituacao = "Em Digitação";
      } else if (r.situacao != "REGISTRADA") {
        r.situacao = "P";
        r.descricaoSituacao = "Processamento";
      }
      r.descricaoRetorno = (TipoEnvio == TeNFE ? "NFe emitida em Contingência " : "NFCe emitida em Contingência ") + modo;
      r.descricaoFormaEmissao = modo;
    }
    return r;
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // The reading failed, not the transmission; the caller's handler logs this text and marks the
    // send as failed.
    throw core::Exception("Atenção! O Manager eDoc encontrou problemas com esta NFCe! Verifique! \r" +
                          std::string(e.what()));
  }
}

TRetornoManager TF_eDoc::consultarNFCeManager(const std::string& chave, double idCupom, TTipoEnvioNFCe TipoEnvio) {
  // Service, view and field list come from the type, so one method serves both documents. The
  // fields must arrive in the order interpretarRetornoNFCe expects.
  const TTipoDocumento& tipo = tipoEnvioPDV(TipoEnvio);
  // The key goes as one encoded value: it cannot add a condition of its own.
  TRetornoManager r = interpretarRetornoNFCe(
      Cliente.Get(tipo.servico, "consulta",
                  {{"limite", "1"}, {"Campos", tipo.consulta.campos}, {"Visao", tipo.visao}, {"Filtro", "chave=" + chave}}),
      idCupom);
  // 100 is authorised and 150 authorised out of time. The reason is replaced by a fixed text, and
  // the state remains as interpreted.
  if (r.descricaoRetorno == "100" || r.codigoRetorno == "100" || r.codigoRetorno == "150") {
    if (TipoEnvio != teNFCE)
      r.descricaoRetorno = "Autorizado o uso da NFe";
    else
      r.descricaoRetorno = r.codigoRetorno != "150" ? "Autorizado o uso da NFCe"
                                                    : "Autorizado o uso da NFCe, Autorização Fora Do Prazo";
  }
  return r;
}

void TF_eDoc::aplicarRetornoNFCe(const TRetornoManager& retorno, ui::TRichEdit* mmFita, TTipoEnvioNFCe TipoEnvio) {
  // Carries the interpreted state over to the coupon. A state without a branch, such as "C",
  // writes nothing here; cancellations have their own path.
  const std::string& s = retorno.situacao;
  const double id = retorno.id_documento;
  if (s == "A") {
    gravarAutorizacaoNFCe(retorno);
  } else if (s == "G") {
    // The order matters: this writes 'A' with the protocol and key, and the denial then sets its
    // own state. Reversed, the coupon would end as authorised.
    gravarAutorizacaoNFCe(retorno);
    gravarDenegacaoNFCe(id);
  } else if (s == "P") {
    marcarProcessamentoNFCe(id);
  } else if (s == "D") {
    // The manager must let go of the rejected document before the coupon becomes editable. If the
    // discard fails it raises, and the state is not changed.
    DescartarNFCe(id, retorno.chaveAcesso, mmFita, TipoEnvio);
    voltarDigitacaoNFCe(id);
  } else if (Uma(s, {"R", "ENVIADA", "RECEBIDA", "REGISTRADA", ""})) {
    // Not accepted for good, or unknown to the manager: the coupon returns to typing so that it
    // can be sent again.
    voltarDigitacaoNFCe(id);
  }
}

// --- the send ------------------------------------------------------------------------------------

TRetornoManager TF_eDoc::enviarNFCeManager(double idCupom, const std::string& chaveGravada, ui::TRichEdit* mmFita,
                                           const TFormaEmissao& forma) {
  return enviarCupomManager(idCupom, chaveGravada, mmFita, forma, teNFCE);
}

TRetornoManager TF_eDoc::enviarNFePDVManager(double idCupom, const std::string& chaveGravada, ui::TRichEdit* mmFita,
                                             const TFormaEmissao& forma, TTipoEnvioNFCe TipoEnvio) {
  // An NF-e call must not end up with the NFC-e's texts and service, so teNFCE is turned into
  // TeNFE here.
  return enviarCupomManager(idCupom, chaveGravada, mmFita, forma, TipoEnvio == teNFCE ? TeNFE : TipoEnvio);
}

// Sends the coupon and takes the outcome from a consult of its key, not from the reply to the
// send. Failures inside the steps are caught, logged and returned as descricaoRetorno with
// falhaEnvioNFCe_ set, so the caller has to look at that flag and not expect an exception.
TRetornoManager TF_eDoc::enviarCupomManager(double idCupom, const std::string& chaveGravada, ui::TRichEdit* mmFita,
                                            const TFormaEmissao& forma, TTipoEnvioNFCe TipoEnvio) {
  const TEnvioPDV& v = TipoEnvio == teNFCE ? kEnvioNFCe : kEnvioNFePDV;
  const TTipoDocumento& tipo = tipoEnvioPDV(TipoEnvio);
  if (v.limpaProgresso) RichProgresso->Clear();
  // Both flags describe the current send alone, so they are cleared before the first step that can
  // fail.
  falhaEnvioNFCe_ = false;
  contingenciaAceitaNFCe_ = false;
  if (v.marcaStandBy) exceptionStandBy = false;
  TRetornoManager r;
  r.id_documento = idCupom;
  try {
    // 1. and 2.
    verificarNumeracaoAutomaticaNFCe(TipoEnvio);
    TNFCe nfce;
    nfce.id_NFCe = idCupom;
    nfce.TipoEnvio = TipoEnvio;
    core::TStringList texto;
    texto.Add("Formato=tx2");
    // The header lines must precede the body, and the number is drawn only after the numbering
    // check has passed.
    texto.Add("NumLote=" + core::FloatToStr(GerarNFCeNumeroLote(TipoEnvio)));
    // 3. and 4.
    Registra(*this, mmFita, idCupom, "");
    Registra(*this, mmFita, idCupom, kSeparador);
    Registra(*this, mmFita, idCupom, v.inicio);
    Registra(*this, mmFita, idCupom, " ");
    // Set before anything is transmitted: if the program stops or the answer is lost, the coupon
    // is found in processing and goes through the resolve, not through a second send.
    marcarProcessamentoNFCe(idCupom);
    // 5. and 6.
    montarTX2NFCe(nfce, mmFita);
    for (const std::string& l : nfce.NFCe) texto.Add(l);
    if (v.ignorarModo && !chaveGravada.empty()) {
      // Character 35 of the key, index 34, is the emission type, after 34 characters of state,
      // date, CNPJ, model, series and number. A shorter key gives '0' and adds nothing.
      const char tpEmis = chaveGravada.size() >= 35 ? chaveGravada[34] : '0';
      // Example: a key issued offline has '9' here; sent now in normal mode, code 1, the line is
      // added. Sent in mode 9 it is not needed.
      if (tpEmis == '9' && std::to_string(forma.codigo) != "9") texto.Add("ignorarmodo=true");
    }
    // 7. and 8.
    const std::string arquivo = TextoTX2(texto);
    // Stored before the transmission, and a failure to store it does not stop the send.
    gravarTX2Cupom(idCupom, arquivo);
    Registra(*this, mmFita, idCupom, "   Enviando arquivo...");
    Registra(*this, mmFita, idCupom, "   Aguardando retorno da SEFAZ...");
    // This reply serves just the error test of step 13; what happened to the coupon is read from
    // the consult below.
    const std::string envia = Cliente.EnviarArquivo(tipo.servico, arquivo);
    // 9. The consult of the stored key, newest row first.
    const std::string consulta = Cliente.Get(tipo.servico, "consulta",
                                             {{"Campos", tipo.consulta.campos},
                                              {"Visao", tipo.visao},
                                              {"Filtro", "chave=" + chaveGravada},
                                              {"Ordem", "handle desc"}});
    const std::vector<std::string> linhas = LinhasRetorno(consulta);
    const std::vector<std::string> campos = CamposRetorno(linhas.empty() ? "" : linhas.front(), Cliente.delimitador);
    // The second field is the key as the manager holds it, and it is the one used for printing. It
    // stays empty when the consult finds no row.
    nfce.chave_acesso = campos.size() > 1 ? campos[1] : "";
    // 10. to 12.
    Registra(*this, mmFita, idCupom, "   Processando retorno da SEFAZ...");
    // The description of the emission form serves as the mode, so its spelling has to match the
    // names tested there.
    r = interpretarEnvioNFCe(consulta, forma.descricao, TipoEnvio, idCupom);
    GravarXMLRetornoSefaz(r.xmlDestinatario, consulta, idCupom);
    // Comes before the error test on purpose: the state is already written when a rejection
    // raises.
    aplicarRetornoNFCe(r, mmFita, TipoEnvio);
    // 13.
    if (r.situacao != "A")
      Cliente.validaException(v.testaComDescricao ? r.descricaoRetorno + envia : envia);
    // 14.
    if (r.situacao == "A") {
      Registra(*this, mmFita, idCupom, v.autorizado, Tom::sucesso);
      // The authorisation is already stored, so if printing fails the handler logs it and
      // EnviarNFCe still finds the coupon authorised.
      ImprimirNFe_NFCeManagerEdoc("", nfce.chave_acesso, TipoEnvio, "I");
    } else if (forma.codigo == 1) {
      // In normal emission anything short of an authorisation is logged as a failure, and nothing
      // is printed.
      Registra(*this, mmFita, idCupom, "   " + r.descricaoRetorno, Tom::falha);
    } else if (Uma(r.situacao, {"R", "ENVIADA", "REGISTRADA"})) {
      Registra(*this, mmFita, idCupom, "   " + r.descricaoRetorno, Tom::sucesso);
      // An accepted contingency coupon is printed without the authority's authorisation.
      ImprimirNFe_NFCeManagerEdoc("", nfce.chave_acesso, TipoEnvio, "I");
    } else {
      Registra(*this, mmFita, idCupom, "   " + r.descricaoRetorno, Tom::falha);
    }
  } catch (const std::exception& e) {
    // 15. The payment-code abort of the body included: the coupon keeps the
    // state it reached.
    falhaEnvioNFCe_ = true;
    const std::string mensagem = e.what();
    r.descricaoRetorno = mensagem;
    // Stand-by is recognised by the exception's name inside the message, so the manager's text
    // must not be altered before this test.
    if (v.marcaStandBy) exceptionStandBy = core::ContainsText(mensagem, "EspdManNFCeStandByException");
    Registra(*this, mmFita, idCupom, "   " + mensagem, Tom::falha);
  }
  // 16.
  Registra(*this, mmFita, idCupom, " ");
  // The closing lines stand after the handler, so the log block is ended for failed sends too.
  Registra(*this, mmFita, idCupom, v.termino);
  Registra(*this, mmFita, idCupom, kSeparador);
  return r;
}

bool TF_eDoc::EnviarNFCe(double idCupom, ui::TRichEdit* mmFita, TFormaEmissao& FormaEmissaoSelecionada,
                         TTipoEnvioNFCe TipoEnvio) {
  // Also cleared here, because a refusal by validarSituacaoNFCe returns before enviarCupomManager
  // does it.
  falhaEnvioNFCe_ = false;
  contingenciaAceitaNFCe_ = false;
  // 1.
  abrirCupom(Q_NFCe, idCupom);
  // The key stored before this send; it selects the row in the consult and shows whether the
  // coupon was issued offline.
  const std::string chave = consulta::Texto(Q_NFCe, "CHAVE_ACESSO");
  // 2.
  const db::TField& tipoEmissao = Q_NFCe.FieldByName("TIPO_EMISSAO_NFCE");
  // Written only when it differs or is null, and the statement itself skips coupons that already
  // have a transmission id.
  if (tipoEmissao.IsNull() || tipoEmissao.AsInteger() != FormaEmissaoSelecionada.codigo)
    ExecutaCupom("Q_TipoEmissaoCupom",
                 "UPDATE KORVA_PDV.CUPOM\n"
                 "   SET TIPO_EMISSAO_NFCE = :TIPO_EMISSAO_NFCE\n"
                 " WHERE ID_CUPOM = :ID_CUPOM\n"
                 "   AND NVL(ID_TRANSMITIDO,0) = 0",
                 idCupom, [&](db::TQuery& q) { q.ParamByName("TIPO_EMISSAO_NFCE").SetAsInteger(FormaEmissaoSelecionada.codigo); });
  // 3. and 4.
  atualizarDataEmissaoCupom(idCupom);
  // A refused coupon has been explained on screen by the check, and nothing has gone to the
  // manager.
  if (!validarSituacaoNFCe(idCupom, "E", FormaEmissaoSelecionada)) return false;
  // 5.
  TRetornoManager r;
  if (TipoEnvio == TeNFE)
    r = enviarNFePDVManager(idCupom, chave, mmFita, FormaEmissaoSelecionada, TipoEnvio);
  else if (TipoEnvio == teNFCE)
    r = enviarNFCeManager(idCupom, chave, mmFita, FormaEmissaoSelecionada);
  // 6. A coupon the authority answered for stays a success even when a later
  // step (its print) failed; otherwise a caught failure is never reported as
  // success, and in contingency only an accepted reply is.
  const std::string situacao = SituacaoCupom(idCupom);
  // The table decides, not the returned structure. A denied coupon counts too, because the
  // authority has given its final answer.
  if (situacao == "A" || situacao == "G") return true;
  if (falhaEnvioNFCe_ || validaExceptionSemRetornarExcecao(r.descricaoRetorno)) return false;
  // Without "A" or "G" a normal send, code 1, is always false. An offline send whose reply
  // contained "REGISTRADA" returns true, although the coupon went back to typing.
  return FormaEmissaoSelecionada.codigo != 1 && contingenciaAceitaNFCe_;
}

// --- resolve, consult, discard ---------------------------------------------------------------------

std::string TF_eDoc::ResolverNFCe(double id_cupom, const std::string& chave_Acesso, ui::TRichEdit* mmFita,
                                  TTipoEnvioNFCe TipoEnvio) {
  // Asks the manager to finish a pending document and applies the result to the coupon. Failures
  // are logged and not raised; the returned text, without accents, is there for callers that look
  // for a given rejection.
  const TTipoDocumento& tipo = tipoEnvioPDV(TipoEnvio);
  const std::string palavra = Palavra(TipoEnvio);
  std::string resultado;
  exceptionStandBy = false;
  try {
    Registra(*this, mmFita, id_cupom, kSeparador);
    Registra(*this, mmFita, id_cupom, "Consultando a " + palavra + "...");
    TRetornoManager r = consultarNFCeManager(chave_Acesso, id_cupom, TipoEnvio);
    // Tested on the state the manager gives, not on the coupon's own.
    if (!Uma(r.situacao, {"P", "REGISTRADA", "ENVIADA", "RECEBIDA", "REJEITADA"})) {
      Registra(*this, mmFita, id_cupom,
               "Somente os Cupons com a situação em: Processamento, Registrado, Enviado ou Recebido podem ser "
               "resolvidos!");
    } else {
      Registra(*this, mmFita, id_cupom, "Resolvendo...");
      const std::string resposta = Cliente.Post(tipo.servico, "resolve", {{"chaveNota", chave_Acesso}});
      // Assigned before the error test, so a caller receives the text even when the reply is an
      // error. It stays empty if nothing was resolved or the request itself failed.
      resultado = ReplaceCaracteres(resposta);
      Cliente.validaException(resposta);
      // The reply to "resolve" does not give the new state, so the key is consulted again before
      // the coupon is changed.
      r = consultarNFCeManager(chave_Acesso, id_cupom, TipoEnvio);
      aplicarRetornoNFCe(r, mmFita, TipoEnvio);
      Registra(*this, mmFita, id_cupom, r.descricaoRetorno);
    }
  } catch (const std::exception& e) {
    const std::string mensagem = e.what();
    exceptionStandBy = core::ContainsText(mensagem, "EspdManNFCeStandByException");
    // Separates "the manager did not answer" from "the manager answered with an error", which call
    // for different action from the user.
    const bool semResposta = dynamic_cast<const net::ENetError*>(&e) != nullptr;
    Registra(*this, mmFita, id_cupom, "   " + (semResposta ? "Sem resposta do Manager eDoc: " + mensagem : mensagem),
             Tom::falha);
    // Only a key the manager does not hold goes back to typing; any other
    // failure (no answer, stand-by, contingency) may hide an authorisation.
    try {
      // For an NFC-e the name searched is "EspdManNFCeHandleNotFoundException". This inner block
      // has its own handler, so a database failure here is logged too and does not escape.
      if (Contem(mensagem, NaoEncontrada(TipoEnvio)))
        voltarDigitacaoNFCe(id_cupom);
      else
        Registra(*this, mmFita, id_cupom, "A " + palavra + " permanece em Processamento. Utilize o Resolve novamente.",
                 Tom::falha);
    } catch (const std::exception& erro) {
      Registra(*this, mmFita, id_cupom, "   " + std::string(erro.what()), Tom::falha);
    }
  }
  Registra(*this, mmFita, id_cupom, kSeparador);
  return resultado;
}

TRetornoManager TF_eDoc::ConsultarNFCe(double id_Cupom, const std::string& chave_Acesso, ui::TRichEdit* mmFita,
                                       TTipoEnvioNFCe TipoEnvio) {
  // Consults and logs, and leaves the coupon's state as it is. It catches nothing: after a failure
  // the exception reaches the caller and the closing lines are not logged.
  Registra(*this, mmFita, id_Cupom, kSeparador);
  Registra(*this, mmFita, id_Cupom, "Consultando NFCe...");
  Registra(*this, mmFita, id_Cupom, "   Aguardando retorno da SEFAZ...");
  TRetornoManager r = consultarNFCeManager(chave_Acesso, id_Cupom, TipoEnvio);
  Registra(*this, mmFita, id_Cupom, "   " + r.descricaoRetorno);
  Registra(*this, mmFita, id_Cupom, "Término da Consulta.");
  Registra(*this, mmFita, id_Cupom, kSeparador);
  return r;
}

void TF_eDoc::DescartarNFCe(double id_cupom, const std::string& chave_Acesso, ui::TRichEdit* mmFita,
                            TTipoEnvioNFCe TipoEnvio) {
  // Returns normally only if the manager accepted the discard; aplicarRetornoNFCe relies on that
  // before putting the coupon back in typing.
  Registra(*this, mmFita, id_cupom, kSeparador);
  Registra(*this, mmFita, id_cupom, "   Descartando " + Palavra(TipoEnvio) + "...");
  const std::string resposta =
      Cliente.Post(tipoEnvioPDV(TipoEnvio).servico, "descarta", {{"chaveNota", chave_Acesso}});
  try {
    Cliente.validaException(resposta);
  } catch (const EErroManager& e) {
    // Just the manager's own errors get this prefix. A failed request has already left from the
    // Post above with its original type.
    throw core::Exception("Problemas ao descartar no Manager e-Doc! " + std::string(e.what()));
  }
  Registra(*this, mmFita, id_cupom, "   " + resposta);
  Registra(*this, mmFita, id_cupom, kSeparador);
}

void TF_eDoc::TratarRejeicaoManagerNFCe(const std::string& retorno, double idCupom) {
  // The phrase is searched without accents, which fits the text ResolverNFCe returns: "Data-Hora
  // de Emissão atrasada" loses the tilde there and is upper-cased here.
  if (!Contem(core::UpperCase(retorno), "DATA-HORA DE EMISSAO ATRASADA") &&
      !core::ContainsText(retorno, "EspdManNFCeStandByException"))
    return;
  ExecutaCupom("Q_ContingenciaOfflineCupom",
               "UPDATE KORVA_PDV.CUPOM\n"
               "   SET RESOLVER_CONTINGENCIA_OFFLINE = 0\n"
               " WHERE ID_CUPOM = :ID_CUPOM\n"
               "   AND RESOLVER_CONTINGENCIA_OFFLINE = 1",
               idCupom);
}

// --- resend --------------------------------------------------------------------------------------

bool TF_eDoc::ReenviarNFCe(double idCupom, ui::TRichEdit* mmFita, TFormaEmissao& FormaEmissaoSelecionada,
                           const std::string& UserName, TTipoEnvioNFCe TipoEnvio, int docPendente) {
  // 1.
  abrirCupom(Q_NFCe, idCupom);
  // Copied out of Q_NFCe now, since a later EnviarNFCe opens the same query again.
  const std::string chave = consulta::Texto(Q_NFCe, "CHAVE_ACESSO");
  const std::string situacao = consulta::Texto(Q_NFCe, "SITUACAO");
  const std::string ignorado = consulta::Texto(Q_NFCe, "SITUACAO_CUPOM_IGNORADO");
  // Without a key there is nothing to look up at the manager, so neither reconciliation nor a send
  // is tried.
  if (chave.empty()) return false;
  // 2.
  TRetornoManager r = consultarNFCeManager(chave, idCupom, TipoEnvio);
  // A reference into r, so r must not be reassigned below; later consults go into their own
  // variable.
  const std::string& manager = r.situacao;
  // 3.
  if (manager == "A") {
    // Only the table lags behind: the authorisation is stored without sending anything.
    if (situacao != "A") {
      Registra(*this, mmFita, idCupom,
               "O Cupom está AUTORIZADO na SEFAZ e no sistema não. Será feita a atualização da situação no sistema.");
      gravarAutorizacaoNFCe(r);
      Registra(*this, mmFita, idCupom, "Atualização realizada!");
      Registra(*this, mmFita, idCupom, r.descricaoRetorno);
    }
    // Also for a coupon that was already authorised here, since the caller's aim is met.
    return true;
  }
  // 4.
  if (manager == "C") {
    Registra(*this, mmFita, idCupom,
             "O Cupom está CANCELADO na SEFAZ e no sistema não. Será feita a atualização da situação no sistema.");
    // Written once only; a coupon already cancelled keeps its original reason and user.
    if (situacao != "C") {
      gravarCancelamentoCupom(r.dataCancelamento, "Cancelamento da NFCe", UserName, idCupom);
      Registra(*this, mmFita, idCupom, "Atualização realizada!");
      Registra(*this, mmFita, idCupom, r.descricaoRetorno);
    }
    // A cancelled coupon is settled but not authorised, so the resend does not report success.
    return false;
  }
  // 5.
  if (Uma(manager, {"RECEBIDA", "ENVIADA", "REGISTRADA", "P"})) {
    const std::string resolve = ResolverNFCe(idCupom, chave, mmFita, TipoEnvio);
    // For a pending document a late-date or stand-by reply switches off the coupon's offline
    // resolution mark, from 1 to 0.
    if (docPendente == 1) TratarRejeicaoManagerNFCe(resolve, idCupom);
    // ResolverNFCe returns text and swallows its failures, so the state is asked for once more and
    // that answer decides the result.
    TRetornoManager depois = consultarNFCeManager(chave, idCupom, TipoEnvio);
    aplicarRetornoNFCe(depois, mmFita, TipoEnvio);
    return depois.situacao == "A";
  }
  // 6.
  if (!manager.empty()) {
    // States left over here, such as "D" or "G", are reported and not written to the coupon; the
    // result depends on whether the reason reads as an error.
    TRetornoManager depois = consultarNFCeManager(chave, idCupom, TipoEnvio);
    Registra(*this, mmFita, idCupom, depois.descricaoRetorno);
    return !validaExceptionSemRetornarExcecao(depois.descricaoRetorno);
  }
  // 7. The manager does not know the key.
  if (situacao == "P") voltarDigitacaoNFCe(idCupom);
  // EnviarNFCe accepts only typing, which is why a coupon in processing was moved back just above.
  // The exception is a coupon in state "I" with the ignored mark "N": it is annulled and not sent.
  if (ignorado != "N" || situacao != "I") return EnviarNFCe(idCupom, mmFita, FormaEmissaoSelecionada, TipoEnvio);
  setarCupomNaoTransmitido(ConexaoPDV(), idCupom);
  Registra(*this, mmFita, idCupom, "Documento Não encontrado. Cupom foi ANULADA");
  // Annulled and never transmitted, so there is no success to report.
  return false;
}

}  // namespace nf::edoc
