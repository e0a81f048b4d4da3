// The document kinds whose roads in the manager share routines (NF-e and
// CT-e): one constant table a kind holding what differs between the roads
// (the manager's service, query names, texts, the selection check's rules,
// the batch envelope, the consult shapes, and the kind's own steps), and the
// shared routines that read it. A kind that comes next is a row here, not a
// copy of a road. The tables live as long as the module.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "edoc/Documentos.h"
#include "platform/core/StringList.h"
#include "platform/db/Query.h"

namespace nf::edoc {

class TF_eDoc;
struct TFormaEmissao;

// A line of a batch's header: the text, then the value it carries.
struct TLinhaLote {
  // NFS-e: `padraoForaDeVessaro` is written unless the company's city is
  // exactly "VESSARO"; `nomeCidade` carries the city.
  enum class Valor { nenhum, numeroLote, versaoModal, padraoForaDeVessaro, nomeCidade };
  const char* texto;
  Valor valor = Valor::nenhum;
};

struct TTipoDocumento {
  const char* servico;           // the manager's service: "nfe", "cte"
  const char* rotulo;            // the kind in the log lines: "NFe", "CTe"
  const char* campoId;           // the id column of the kind's selection
  const char* consultaSituacao;  // the name of the query of a state block
  // The kind's selection (key list 1).
  db::TQuery& (TF_eDoc::*selecionar)();
  // When the page is refreshed with the selection ticked again, a cancelled
  // document on the NF-e page shows the cancellation group.
  bool canceladaMostraGrupo;
  // The emission mode the page shows.
  void (TF_eDoc::*formaEmissao)(TFormaEmissao&);

  // The checks before a send ("E") or a resolve ("R"), in this order: an
  // empty selection, the send's limit, the states of key list 1, the kind's
  // own check, the motive of a contingency mode. Each failed check warns;
  // all run except after the limit.
  struct Verificacao {
    const char* nenhum;
    int maximoEnvio;  // 0: no limit
    const char* acimaDoMaximo;
    const char* consulta;  // the name of the state count query
    const char* sql;       // the count of key list 1 not in :SITUACAO (D to send, P to resolve)
    const char* somenteEnviar;
    const char* somenteResolver;
    bool (TF_eDoc::*propria)(db::TQuery& selecao, const std::string& operacao);  // may be null
    bool (*exigeMotivo)(int16_t codigoModo);  // the modes that need a motive
    // The state count binds OPERACAO ("E" or "R") in place of SITUACAO (MDF-e).
    bool ligaOperacao = false;
  } verificacao;

  // The batch: header lines after a number from the kind's sequence, then
  // "Formato=tx2"; the documents; the send; the batch consult, whose lines
  // are applied to the selection's rows by their keys.
  struct Envio {
    const char* numeracao;  // the manager's setting that refuses the send
    const char* numeracaoAutomatica;
    const char* sequencia;
    const TLinhaLote* cabecalho;
    int linhasCabecalho;
    const char* montando;
    const char* processando;  // written after the send; null: nothing
    const char* camposLote;
    const char* visaoLote;
    // The kind's own road when it applies (CT-e layout "4.00": one request
    // per CT-e); true when it ran and the batch is not built. May be null.
    bool (TF_eDoc::*envioProprio)(db::TQuery& selecao, TRetornoManager& retorno);
    bool (TF_eDoc::*podeEnviar)(db::TQuery& selecao);  // may be null
    // One document of the current row into the batch; false: left out.
    bool (TF_eDoc::*adicionar)(db::TQuery& selecao, core::TStringList& lote);
    bool reabreSelecao;  // the selection read again before the replies
    std::string (*chaveDaLinha)(const std::string& linha, const std::string& delimitador);
    void (TF_eDoc::*aplicar)(const TRetornoManager& retorno);  // and shown
    // A failure while applying one document's reply; null: it stops the road.
    void (TF_eDoc::*falhaAplicacao)(double id, const std::exception& erro);
    // The kind's word in the audit rows of the send and the resolve ("Retorno
    // MDFE - ", "Consulta MDFE - ", "Resolve MDFE - "); null: none are written.
    const char* auditoria = nullptr;
    // When set, each line of the send's reply gives a key this way, and each
    // key is consulted alone (fields `camposLote`, no view) in place of the
    // batch consult (MDF-e).
    std::string (*chaveDoEnvio)(const std::string& linha, const std::string& delimitador) = nullptr;
  } envio;

  struct Consulta {
    const char* campos;  // of the consult of one key
    bool semCnpj = false;  // the client set up again with no CNPJ first (MDF-e)
  } consulta;

  // The state writes of one document: a block each, the document's id bound
  // as `campoId` (and the authorised one's date and protocol), and the text
  // a failure starts with.
  struct Escrita {
    const char* sql;
    const char* erro;
  };
  struct Situacoes {
    Escrita processamento, digitacao, autorizada, denegada;
  } situacoes;

  // One document in processing: consulted, resolved in the manager while
  // the manager still holds it pending, brought to the state it reports.
  struct Resolve {
    const char* const* pendentes;  // the manager's states still pending
    int quantosPendentes;
    const char* naoEncontrada;     // the manager does not hold the document
    const char* naoEncontradaOutra = nullptr;  // a second name of the same answer
    bool verificaParalisacao;      // a paralysed service stops the resolve
    // A failed resolve discards the document in the manager and puts it
    // back in typing; otherwise it stays in processing (the authority may
    // have authorised it) unless the manager does not hold it.
    bool descartaAoFalhar;
    bool (*permiteModo)(int16_t codigoModo);  // the emission modes a resolve runs in
    // A document without a key, in place of the consult; null: it is consulted.
    void (TF_eDoc::*semChave)(double id);
    const char* resolvidoSemMotivo;  // for a settled reply without a reason; may be null
    void (TF_eDoc::*descartar)(const std::string& chave);
    void (TF_eDoc::*emDigitacao)(double id);
    void (TF_eDoc::*aplicar)(const TRetornoManager& retorno);  // and shown
    // NFS-e: the kind's own resolve of the whole selection, in place of the
    // one-document loop; null for the others.
    void (TF_eDoc::*lote)(db::TQuery& selecao) = nullptr;
  } resolve;

  // The kind's own steps around the send and the resolve of the selection;
  // each may be null. A failure of the road refreshes the page, the selection
  // ticked again, and is written in red.
  struct Passos {
    // The manager's service status, read when something is selected, before
    // the log is cleared (CT-e).
    void (TF_eDoc::*status)();
    void (TF_eDoc::*antesDoLote)(db::TQuery&);  // after the log is cleared
    void (TF_eDoc::*aposLote)(db::TQuery&);     // before the blank line
    void (TF_eDoc::*aposEnvio)(db::TQuery&);    // after it
    void (TF_eDoc::*aposResolve)(db::TQuery&);  // after every document
    bool falhaAposLinhaEmBranco;                // a red blank line before the failure's text
  } passos;

  struct Cancelamento {
    const char* pergunta;  // Yes/No before the dialog
    void (TF_eDoc::*verificaSelecao)(db::TDataSet&);
    void (TF_eDoc::*gerencia)(db::TQuery&);  // with the dialog alive
    // The company's sales parameters read again before the dialog.
    bool reabreParametrosVendas;
    void (TF_eDoc::*depois)();  // after a cancellation the user confirmed
  } cancelamento;

  // The e-mail resend and the XML export take documents authorised or
  // cancelled only: the refused numbers between these texts, or this one for
  // an empty selection.
  const char* nenhumMarcado;

  struct Xml {
    const char* recusaAntes;
    const char* recusaDepois;
    const char* campoChave;  // the key's field of the "xml" request
    bool grupoECnpj;         // the request names the company's group and CNPJ first
    // The kind's own export of one document when it applies (the NFS-e page);
    // true when it ran. May be null.
    bool (TF_eDoc::*exportacaoPropria)(const std::string& chave, const std::string& pasta, double id);
  } xml;

  struct Email {
    const char* pergunta;  // Yes/No before the resend
    // The recipient of the selection's current row: name and entity (0: none).
    void (*destinatario)(const db::TDataSet& selecao, std::string& nome, double& entidade);
    void (TF_eDoc::*depois)(db::TQuery& selecao);  // may be null
    const char* recusaAntes;
    const char* recusaDepois;
    const char* assunto;          // + number
    const char* texto;
    const char* semCadastro;      // + name + rotuloSemCadastro + number
    const char* rotuloSemCadastro;
    const char* rotuloEnviado;    // reply + this + number
    bool retiraOK;                // the reply's first "OK," is dropped
    // NFS-e: the address's field (null: "EmailDestinatario"), the document's
    // own fields in place of "ChaveNota" (id: the document's), the number
    // appended to the text, and no "AnexaPDF".
    const char* campoEndereco = nullptr;
    void (TF_eDoc::*camposDocumento)(double id, std::vector<std::pair<std::string, std::string>>& campos) = nullptr;
    bool textoComNumero = false;
    bool semAnexoPDF = false;
    // MDF-e: the addresses are the rows (column EMAIL) of this query of the
    // document, its id bound as `campoId`, in place of the recipient's
    // registrations (null: those); a null `semCadastro` writes no line when
    // there is none; the subject may carry no number, and the sent line may
    // name the address in place of the recipient.
    const char* consultaEnderecos = nullptr;
    const char* sqlEnderecos = nullptr;
    bool assuntoSemNumero = false;
    bool enviadoNomeiaEndereco = false;
  } email;

  // The selection's column of the document's number (log lines).
  const char* campoNumero = "NUMERO_DOCUMENTO";
  // The selection's column of the document's state (the e-mail and XML checks).
  const char* campoSituacao = "SITUACAO";

  // --- the point of sale's kinds (NFC-e, the PDV's NF-e) -------------------
  // The view of the consult by key ("TspdNFCe"); null: the kind names none.
  const char* visao = nullptr;
  // The database the state blocks run on; null: "Data_Base".
  const char* banco = nullptr;
  // The statement of the next batch number, read as the first column.
  const char* sqlNumeroLote = nullptr;
};

extern const TTipoDocumento kTipoNFe;
extern const TTipoDocumento kTipoCTe;
// NFS-e: the NF-e's checks, states, cancellation and XML, its own batch
// header, road, resolve and e-mail fields.
extern const TTipoDocumento kTipoNFSe;
// MDF-e (the manifest's tab).
extern const TTipoDocumento kTipoMDFe;
// The point of sale's coupon sent as NFC-e (teNFCE), or as NF-e (TeNFE; the
// other kinds use the same "nfe" row): service, word, view, the coupon's
// state blocks on the point-of-sale connection, the batch number, the
// numbering check.
extern const TTipoDocumento kTipoNFCe;
extern const TTipoDocumento kTipoNFePDV;
// The row of a point-of-sale kind.
const TTipoDocumento& tipoEnvioPDV(TTipoEnvioNFCe tipoEnvio);

// One PL/SQL block in a query of its own named after the kind; `liga` (may
// be empty) binds its parameters. Any failure becomes `prefixo` + message.
void BlocoSituacao(const TTipoDocumento& tipo, const std::string& sql,
                   const std::function<void(db::TQuery&)>& liga, const std::string& prefixo);
// The write of one document's state (`autorizacao`: the authorised one's
// date and protocol, null for the others).
void GravaSituacao(const TTipoDocumento& tipo, const TTipoDocumento::Escrita& escrita, double id,
                   const TRetornoManager* autorizacao = nullptr);

// The batch's header: a number drawn from the kind's sequence and the kind's
// header lines (`versao` for the line that carries it); AbreLote adds
// "Formato=tx2". Both return the number.
// A kind without a sequence draws no number (0). `cidade`: the company's
// city, for the NFS-e lines.
int64_t CabecalhoLote(const TTipoDocumento& tipo, core::TStringList& lote, const std::string& versao,
                      const std::string& cidade = "");
int64_t AbreLote(const TTipoDocumento& tipo, core::TStringList& lote, const std::string& versao);

}  // namespace nf::edoc
