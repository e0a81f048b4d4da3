// The document-manager client: how the manager reaches the outside eDoc
// manager over HTTP under "/ManagerAPIWeb/<kind>/<operation>", set up per
// company from KORVA_NFE.PARAMETROS, with the cookie that carries the
// company's manager credentials, and the rules that read its text replies.
//
// Client states:
//   EMPTY (no address, no cookie)  --Configurar ok-->  SET UP for a company
//   SET UP  --Configurar ok-->  SET UP for the new company
//   any     --Configurar fails-->  EMPTY   (no earlier company's credentials
//                                           stay in use)
// A request while EMPTY raises "Os parâmetros do eDoc não foram configurados."
// and reaches no peer.
//
// The password travels in the cookie because the manager requires it there;
// it is never logged or shown. Cookie values are percent-encoded where a
// character would break the header or the cookie's own "&"/"=" structure
// (";", "&", "=", "%", "+", ",", blanks, quotes, control and non-ASCII bytes);
// other characters go as they are.
// Every request has connect and read time-outs (TemposEDoc), so a silent
// manager cannot hold the screen.
// Replies are data: the client never takes a path or an address from one.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "edoc/Documentos.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"
#include "platform/net/Http.h"

namespace nf::edoc {

// Time-outs of the manager's requests, in milliseconds. Defaults 10 s to
// connect and 60 s of silence once connected; the environment variables
// NF_EDOC_TEMPO_CONEXAO_MS and NF_EDOC_TEMPO_LEITURA_MS (positive whole
// numbers) override them when the first client is built. Clients read the
// values when they are created.
struct TemposEDoc {
  long ConexaoMs = 10000;
  long LeituraMs = 60000;
};
TemposEDoc& ConfiguracaoTemposEDoc();

// An error reply of the manager, raised by validaException. Message() is the
// name, one blank and the manager's message.
class EErroManager : public core::Exception {
public:
  EErroManager(std::string nome, std::string mensagem);
  std::string ClassName() const override { return "Exception"; }
  const std::string& Nome() const { return nome_; }
  const std::string& MensagemManager() const { return mensagem_; }

private:
  std::string nome_, mensagem_;
};

// The company parameters of the manager (query Q_Parametros), defaults
// applied.
struct TParametrosEDoc {
  core::Variant edoc_usuario, edoc_host, edoc_porta, edoc_grupo, edoc_senha, edoc_delimitador;
  std::string edoc_motivos_contingencia;
  std::string cnpj;  // digits only
  std::string impressoras_edoc;
  std::string versao_cte_modal;
  std::string svc;  // "SVC-AN" or "SVC-RS"
  int qtd_dias_notificacao = 50;
  std::string cidade;
  int enviar_email_boleto = 0;
  core::Variant codigo_empresa;
  int envia_hash_resp_tecnico = 0;
  int ativa_controle_epec = 0;
  int controle_epec_intervalo = 0;
  std::string edoc_serie_scan;
  int identificacao_ambiente_nfe = 2;
  std::string id_csrt_resp_tecnico;
};

// The SQL of Q_Parametros (parameter :codigo_empresa).
extern const char* const kSqlParametrosEDoc;

// The company's row through "Data_Base"; no row gives all values Null (the
// set-up then reports the host as missing). Database errors pass on.
TParametrosEDoc LerParametrosEDoc(const core::Variant& codigoEmpresa);

using CamposManager = std::vector<std::pair<std::string, std::string>>;

class TClienteEDoc {
public:
  TClienteEDoc();
  TClienteEDoc(const TClienteEDoc&) = delete;
  TClienteEDoc& operator=(const TClienteEDoc&) = delete;

  net::THttpClient IdHTTP1;
  std::string ServerURL;    // "http://" + host + ":" + port; "" while empty
  std::string delimitador;  // field delimiter of the replies
  TParametrosEDoc Parametros;  // of the last successful set-up

  bool Configurado() const { return !ServerURL.empty(); }

  // Set-up for a company: the client is emptied first, then the parameters
  // are read and checked in order (host, port, group, user, password,
  // delimiter: "Atenção! Host não configurado!"...). `cnpj` Null takes the
  // company's own tax number. Raises the first failure.
  void Configurar(const core::Variant& codigoEmpresa, const core::Variant& cnpj);
  // The same checks (each on the trimmed value) and credentials for a
  // parameter row read elsewhere (the point of sale's), with this tax number.
  void ConfigurarParametros(const TParametrosEDoc& parametros, const std::string& cnpj);
  // Configurar that reports a failure in an error box titled `titulo`
  // ("Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o
  // erro retornado." CR message) instead of raising; false then.
  bool setarParametrosEDoc(const core::Variant& codigoEmpresa, const core::Variant& cnpj,
                           const std::string& titulo);
  // The same for the manager form's current document and caption (raises
  // core::ENotAvailable while the form is not installed).
  bool setarParametrosEDoc(const core::Variant& cnpj);
  // Set-up from credentials a window read and checked in its own way (the
  // voiding and events windows): `servidor` as the address, the cookie of
  // these values, the replies' delimiter. Parametros stays empty.
  void ConfigurarCredenciais(const std::string& servidor, const std::string& cnpj, const std::string& grupo,
                             const std::string& usuario, const std::string& senha, const std::string& delimitador);
  void Limpar();

  // ServerURL + "/ManagerAPIWeb/" + kind + "/" + operation, and "?" + the
  // form-encoded fields when there are any. Kinds: nfe, cte, mdfe, nfse,
  // nfce; anything else raises.
  std::string Endereco(const std::string& tipo, const std::string& operacao,
                       const CamposManager& consulta = {}) const;
  // GET with the fields in the query string; the reply body.
  std::string Get(const std::string& tipo, const std::string& operacao, const CamposManager& consulta = {});
  // GET whose query string opens with a bare flag, without "=" ("?getconfig",
  // "?GETVENCIMENTOCERTIFICADO&Grupo=..."); the flag must be letters only.
  std::string GetComSinal(const std::string& tipo, const std::string& operacao, const std::string& sinal,
                          const CamposManager& consulta = {});
  // GET of an operation whose manager reads its query as an address: values
  // percent-encoded with a blank as "%20", names as they are, "?" always
  // (the print request: a printer name with blanks or "&" stays one value).
  std::string GetEndereco(const std::string& tipo, const std::string& operacao, const CamposManager& consulta);
  // POST of a form body (application/x-www-form-urlencoded), each name and
  // value encoded once; the reply body.
  std::string Post(const std::string& tipo, const std::string& operacao, const CamposManager& campos);
  // GET of a path under "/ManagerAPIWeb/" without a kind ("printmanager").
  std::string GetServico(const std::string& servico, const CamposManager& consulta = {});
  // The "envia" POST of a document text (field "arquivo").
  std::string EnviarArquivo(const std::string& tipo, const std::string& texto);

  // The address of a file the manager rendered (the reply of an "imprime"
  // with url=1, trimmed), accepted only under this client's own ServerURL:
  // the client's requests carry the password cookie, so a reply can never
  // send them elsewhere. Anything else raises "Endereço de arquivo inválido
  // retornado pelo eDoc: " + the reply.
  std::string EnderecoArquivoManager(const std::string& retorno) const;
  // Downloads that file to `destino`, a path the caller chose (never one
  // taken from a reply); an existing file is replaced only when the whole
  // file arrived.
  void BaixarArquivoManager(const std::string& retorno, const std::string& destino);

  // The address of a file the manager exported (the reply of an NFS-e
  // "exportaxml" with URL=1, trimmed): http or https on the manager's own
  // host (any port), with no credentials, blanks or ".." segments in it.
  // Anything else raises "Endereço de arquivo inválido retornado pelo eDoc: "
  // + the reply.
  std::string EnderecoArquivoExportado(const std::string& retorno) const;
  // Downloads that file to `destino` (a path the caller chose) with a client
  // of its own that carries no cookie; the time-outs are the manager's.
  void BaixarArquivoExportado(const std::string& retorno, const std::string& destino);

  // validaException with this client's delimiter.
  void validaException(const std::string& retorno) const;

  // Splits a cancellation reply (the text after the second delimiter is kept
  // in ultimoRetornoCancelamento), then consults the NF-e by its key and
  // returns the manager form's reading of that reply.
  TRetornoManager validaRetornoCancelamento(const std::string& retorno, double id_nota,
                                            const std::string& chave_acesso);
  std::string ultimoRetornoCancelamento;

  // The manager's setting of `kind` ("NFE", "NFCE", "MDFE", "CTE"): the value
  // of NumeroAutomatico in its settings reply; "" for any other kind, without
  // a request.
  std::string consultarNumeroAutomatico(const std::string& tipo);

private:
  void Verifica() const;
  std::string Requisicao(const std::string& url);
};

// True when the reply, in any letter case, holds "EXCEPTION" anywhere.
bool validaExceptionSemRetornarExcecao(const std::string& retorno);
// Raises EErroManager for an error reply: after the first delimiter, the text
// up to the next one is the name and the rest the message; with one
// delimiter the name is empty; without any the message is the whole reply.
void validaException(const std::string& retorno, const std::string& delimitador);

// The reply's lines (CR LF, LF or CR); a final line break adds no line.
std::vector<std::string> LinhasRetorno(const std::string& retorno);
// The fields of a line at each delimiter (an empty delimiter gives the line).
std::vector<std::string> CamposRetorno(const std::string& linha, const std::string& delimitador);
// The value of `nome` in name=value lines (name without regard to case);
// "" when absent.
std::string ValorRetorno(const std::string& retorno, const std::string& nome);

// A value inside the cookie, encoded as the file comment says.
std::string CodificaValorCookie(const std::string& valor);
// The cookie header line of the manager's credentials.
std::string CookieManager(const std::string& cnpj, const std::string& grupo, const std::string& usuario,
                          const std::string& senha);

// --- e-mail instructions inside a document text ------------------------------
struct TEmailsNota {
  std::string destinatarios;    // recipient's "FA" addresses joined with ","
  std::string transportadoras;  // carrier's
  std::string numero;           // the invoice number
};
TEmailsNota buscarEmailsNota(int32_t id_nota);
void adicionarEmailTX2NFe(TNFe& nfe);
void adicionarEmailTX2NFSe(TNFe& nfse);

}  // namespace nf::edoc
