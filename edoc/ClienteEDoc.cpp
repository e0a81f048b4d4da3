// The document-manager client: set-up per company, addressing, the cookie,
// reply rules and the e-mail lines of a document text.
#include "edoc/ClienteEDoc.h"

#include <cctype>
#include <cstdlib>
#include <memory>

#include "edoc/ManagerEDoc.h"
#include "edoc/TiposDocumento.h"
#include "platform/core/Text.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"
#include "runtime/TextHelpers.h"

namespace nf::edoc {

namespace {

using consulta::Texto;

// An unset or empty variable, trailing text, zero and negative numbers all give the default.
// "5000" gives 5000, while "5s" stops at the "s" and gives padrao.
long TempoDoAmbiente(const char* nome, long padrao) {
  const char* v = std::getenv(nome);
  if (!v || !*v) return padrao;
  char* fim = nullptr;
  long n = std::strtol(v, &fim, 10);
  return (fim && *fim == '\0' && n > 0) ? n : padrao;
}

// Only texto is raised to upper case, so palavra must be passed in upper case already or it is not
// found.
bool IContem(const std::string& texto, const std::string& palavra) {
  std::string t = texto;
  // The cast to unsigned char is needed because toupper has no defined result for negative values,
  // which accented bytes can be where char is signed.
  for (auto& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return t.find(palavra) != std::string::npos;
}

int Inteiro(const core::Variant& v, int padrao) {
  if (v.IsNullOrEmpty()) return padrao;
  return static_cast<int>(v.AsInteger());
}

// The comparison is exact and in lower case, so "NFE" is refused. consultarNumeroAutomatico maps
// its upper-case names to these before asking for an address.
bool TipoValido(const std::string& tipo) {
  return tipo == "nfe" || tipo == "cte" || tipo == "mdfe" || tipo == "nfse" || tipo == "nfce";
}

// Operation names are ours, never a reply's; letters only keep the path fixed.
void ValidaOperacao(const std::string& operacao) {
  // Starts from the emptiness test because the loop has nothing to reject in an empty name and
  // would let it through.
  bool ok = !operacao.empty();
  for (char c : operacao)
    if (!std::isalpha(static_cast<unsigned char>(c))) ok = false;
  if (!ok) throw core::Exception("Operação inválida do gerenciador eDoc: '" + operacao + "'");
}

}  // namespace

TemposEDoc& ConfiguracaoTemposEDoc() {
  // The environment is read once, on the first call. The function hands out a reference, so a
  // later change to the values reaches clients built afterwards, while existing ones keep the
  // numbers they copied in their constructor.
  static TemposEDoc tempos{TempoDoAmbiente("NF_EDOC_TEMPO_CONEXAO_MS", 10000),
                           TempoDoAmbiente("NF_EDOC_TEMPO_LEITURA_MS", 60000)};
  return tempos;
}

EErroManager::EErroManager(std::string nome, std::string mensagem)
    : core::Exception(nome + " " + mensagem), nome_(std::move(nome)), mensagem_(std::move(mensagem)) {}

// The outer join on F keeps a company that has no finance row, with ENVIAR_EMAIL_BOLETO as 0. A
// company missing from P or E gives no row. A state outside the CASE list, or a Null one, falls to
// 'SVC-RS'.
const char* const kSqlParametrosEDoc =
    "SELECT P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_SENHA,\n"
    "       P.EDOC_DELIMITADOR, P.EDOC_MOTIVOS_CONTINGENCIA,\n"
    "       KORVA.SO_NUMERO(E.CGC) CNPJ,\n"
    "       P.IMPRESSORAS_EDOC, P.VERSAO_CTE_MODAL,\n"
    "       CASE WHEN E.UF IN ('AC','AL','AP','DF','ES','MG','PB','RJ','RN','RO','RR','RS','SC','SE','SP','TO')\n"
    "            THEN 'SVC-AN' ELSE 'SVC-RS' END SVC,\n"
    "       NVL(P.QTD_DIAS_NOTIFICACAO, 50) QTD_DIAS_NOTIFICACAO,\n"
    "       E.CIDADE,\n"
    "       NVL(F.ENVIAR_EMAIL_BOLETO, 0) ENVIAR_EMAIL_BOLETO,\n"
    "       P.CODIGO_EMPRESA,\n"
    "       NVL(P.ENVIA_HASH_RESP_TECNICO, 0) ENVIA_HASH_RESP_TECNICO,\n"
    "       NVL(P.ATIVA_CONTROLE_EPEC, 0) ATIVA_CONTROLE_EPEC,\n"
    "       NVL(P.CONTROLE_EPEC_INTERVALO, 0) CONTROLE_EPEC_INTERVALO,\n"
    "       P.EDOC_SERIE_SCAN,\n"
    "       NVL(P.IDENTIFICACAO_AMBIENTE_NFE, 2) IDENTIFICACAO_AMBIENTE_NFE,\n"
    "       P.ID_CSRT_RESP_TECNICO\n"
    "  FROM KORVA_NFE.PARAMETROS P, KORVA_FIS.EMPRESA E, KORVA_FIN.PARAMETROS F\n"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
    "   AND F.CODIGO_EMPRESA (+) = P.CODIGO_EMPRESA";

TParametrosEDoc LerParametrosEDoc(const core::Variant& codigoEmpresa) {
  db::TQuery q;
  consulta::Prepara(q, "Q_Parametros", kSqlParametrosEDoc);
  q.ParamByName("CODIGO_EMPRESA").SetValue(codigoEmpresa);
  q.Open();
  TParametrosEDoc p;
  // The untouched structure goes back with its own defaults and Null credentials, so this is not
  // an error here. ConfigurarParametros is the one that refuses it.
  if (q.Eof()) return p;
  auto v = [&](const char* n) { return q.FieldByName(n).Value(); };
  p.edoc_usuario = v("EDOC_USUARIO");
  p.edoc_host = v("EDOC_HOST");
  p.edoc_porta = v("EDOC_PORTA");
  p.edoc_grupo = v("EDOC_GRUPO");
  p.edoc_senha = v("EDOC_SENHA");
  p.edoc_delimitador = v("EDOC_DELIMITADOR");
  p.edoc_motivos_contingencia = Texto(v("EDOC_MOTIVOS_CONTINGENCIA"));
  p.cnpj = Texto(v("CNPJ"));
  p.impressoras_edoc = Texto(v("IMPRESSORAS_EDOC"));
  p.versao_cte_modal = Texto(v("VERSAO_CTE_MODAL"));
  p.svc = Texto(v("SVC"));
  // The fallbacks given to Inteiro repeat the NVL values of the SQL and the defaults of
  // TParametrosEDoc. A changed default has to be changed in the three places.
  p.qtd_dias_notificacao = Inteiro(v("QTD_DIAS_NOTIFICACAO"), 50);
  p.cidade = Texto(v("CIDADE"));
  p.enviar_email_boleto = Inteiro(v("ENVIAR_EMAIL_BOLETO"), 0);
  p.codigo_empresa = v("CODIGO_EMPRESA");
  p.envia_hash_resp_tecnico = Inteiro(v("ENVIA_HASH_RESP_TECNICO"), 0);
  p.ativa_controle_epec = Inteiro(v("ATIVA_CONTROLE_EPEC"), 0);
  p.controle_epec_intervalo = Inteiro(v("CONTROLE_EPEC_INTERVALO"), 0);
  p.edoc_serie_scan = Texto(v("EDOC_SERIE_SCAN"));
  p.identificacao_ambiente_nfe = Inteiro(v("IDENTIFICACAO_AMBIENTE_NFE"), 2);
  p.id_csrt_resp_tecnico = Texto(v("ID_CSRT_RESP_TECNICO"));
  return p;
}

// --- cookie ---------------------------------------------------------------------

std::string CodificaValorCookie(const std::string& valor) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : valor) {
    // The text is read as unsigned bytes, so a non-ASCII byte compares as 0x80 or more and is
    // encoded, not taken for a negative number. Each byte is encoded on its own.
    bool codifica = c < 0x21 || c >= 0x7F || c == ';' || c == '&' || c == '=' || c == '%' || c == '+' ||
                    c == ',' || c == '"' || c == '\\';
    if (codifica) {
      out += '%';
      // The high four bits come first, then the low four: ";" is 0x3B and becomes "%3B".
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Builds the whole header line, name included, for CustomHeaders. The four values share one cookie
// as "&"-separated pairs, so a group "A&B" has to travel as "grupo=A%26B" or it would open a pair
// of its own.
std::string CookieManager(const std::string& cnpj, const std::string& grupo, const std::string& usuario,
                          const std::string& senha) {
  return "Cookie: ManagerAPIWeb=cnpj=" + CodificaValorCookie(cnpj) + "&grupo=" + CodificaValorCookie(grupo) +
         "&usuario=" + CodificaValorCookie(usuario) + "&senha=" + CodificaValorCookie(senha) + ";";
}

// --- client ---------------------------------------------------------------------

TClienteEDoc::TClienteEDoc() {
  IdHTTP1.Request.Accept = "*/*";
  IdHTTP1.Request.ContentLanguage = "pt-br";
  IdHTTP1.Request.UserAgent = "Mozilla/3.0 (compatible; Indy Library)";
  // The values are copied into this client, so a client that already exists does not follow a
  // later change of the shared time-outs.
  IdHTTP1.ConnectTimeout = ConfiguracaoTemposEDoc().ConexaoMs;
  IdHTTP1.ReadTimeout = ConfiguracaoTemposEDoc().LeituraMs;
  IdHTTP1.OnTrace = nullptr;  // the cookie carries the password: no trace
}

// Clearing ServerURL is what makes Configurado() false. The cookie header and the cookies held by
// the HTTP client go too, so nothing of one company's session is sent for the next.
void TClienteEDoc::Limpar() {
  ServerURL.clear();
  delimitador.clear();
  Parametros = TParametrosEDoc();
  IdHTTP1.Request.CustomHeaders.Clear();
  IdHTTP1.ClearCookies();
}

void TClienteEDoc::Configurar(const core::Variant& codigoEmpresa, const core::Variant& cnpj) {
  // Emptied before the database is read, so a failing query cannot leave the previous company's
  // set-up in use. ConfigurarParametros empties the client again because it can also be called
  // directly.
  Limpar();
  TParametrosEDoc p = LerParametrosEDoc(codigoEmpresa);
  // Only Null falls back to the company's own number. An empty string counts as given and goes
  // into the cookie as it is.
  ConfigurarParametros(p, cnpj.IsNull() ? p.cnpj : cnpj.AsString());
}

void TClienteEDoc::ConfigurarParametros(const TParametrosEDoc& p, const std::string& cnpj) {
  Limpar();
  // Null, an empty text and a text of blanks all count as missing. The checks run before anything
  // is stored, so a refused row leaves the client empty.
  auto vazio = [](const core::Variant& v) { return v.IsNullOrEmpty() || core::Trim(v.AsString()).empty(); };
  if (vazio(p.edoc_host)) throw core::Exception("Atenção! Host não configurado!");
  if (vazio(p.edoc_porta)) throw core::Exception("Atenção! Porta não configurada!");
  if (vazio(p.edoc_grupo)) throw core::Exception("Atenção! Grupo não configurado!");
  if (vazio(p.edoc_usuario)) throw core::Exception("Atenção! Usuario não configurado!");
  if (vazio(p.edoc_senha)) throw core::Exception("Atenção! Senha não configurada!");
  if (vazio(p.edoc_delimitador)) throw core::Exception("Atenção! Delimitador não configurado!");
  ConfigurarCredenciais("http://" + p.edoc_host.AsString() + ":" + p.edoc_porta.AsString(), cnpj,
                        p.edoc_grupo.AsString(), p.edoc_usuario.AsString(), p.edoc_senha.AsString(),
                        p.edoc_delimitador.AsString());
  // Stored last, once the credentials are in place, so a row that was refused is never kept as the
  // current one.
  Parametros = p;
}

void TClienteEDoc::ConfigurarCredenciais(const std::string& servidor, const std::string& cnpj,
                                         const std::string& grupo, const std::string& usuario,
                                         const std::string& senha, const std::string& delimitadorRetorno) {
  // The old header is removed first, otherwise a second set-up would send two Cookie lines with
  // different credentials.
  IdHTTP1.Request.CustomHeaders.Clear();
  IdHTTP1.Request.CustomHeaders.Add(CookieManager(cnpj, grupo, usuario, senha));
  delimitador = delimitadorRetorno;
  // The address comes last because Configurado() looks at it alone: a set address then means that
  // the cookie and the delimiter are in place as well.
  ServerURL = servidor;
}

bool TClienteEDoc::setarParametrosEDoc(const core::Variant& codigoEmpresa, const core::Variant& cnpj,
                                       const std::string& titulo) {
  try {
    Configurar(codigoEmpresa, cnpj);
    return true;
  } catch (const core::EAbort&) {
    // An abort is passed on and not shown, as it is the VCL's silent way to end an operation. Its
    // handler must stand before the general one, which would turn it into an error box.
    Limpar();
    throw;
  } catch (const std::exception& e) {
    Limpar();
    ui::Application()->MessageBox(
        "Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro retornado.\r" +
            std::string(e.what()),
        titulo, ui::MB_OK | ui::MB_ICONERROR);
    return false;
  }
}

bool TClienteEDoc::setarParametrosEDoc(const core::Variant& cnpj) {
  IManagerEDoc& form = ManagerEDoc();
  // The form is asked for its caption and company outside the try block of the other overload, so
  // a failure here reaches the caller as an exception and not as an error box.
  std::string titulo = form.Caption();
  core::Variant empresa = form.EmpresaDocumentoCorrente();
  return setarParametrosEDoc(empresa, cnpj, titulo);
}

void TClienteEDoc::Verifica() const {
  if (!Configurado()) throw core::Exception("Os parâmetros do eDoc não foram configurados.");
}

// Checks the set-up, the kind and the operation before joining them, so a bad name raises before a
// request is made. "nfe", "consulta" and limite=1 give ServerURL +
// "/ManagerAPIWeb/nfe/consulta?limite=1".
std::string TClienteEDoc::Endereco(const std::string& tipo, const std::string& operacao,
                                   const CamposManager& consulta) const {
  Verifica();
  if (!TipoValido(tipo)) throw core::Exception("Tipo de documento inválido do gerenciador eDoc: '" + tipo + "'");
  ValidaOperacao(operacao);
  std::string url = ServerURL + "/ManagerAPIWeb/" + tipo + "/" + operacao;
  if (!consulta.empty()) url += "?" + net::BuildForm(consulta);
  return url;
}

std::string TClienteEDoc::Get(const std::string& tipo, const std::string& operacao,
                              const CamposManager& consulta) {
  return IdHTTP1.Get(Endereco(tipo, operacao, consulta));
}

std::string TClienteEDoc::GetComSinal(const std::string& tipo, const std::string& operacao,
                                      const std::string& sinal, const CamposManager& consulta) {
  // The flag goes into the address without encoding, so it has to pass the same letters-only test
  // as an operation.
  ValidaOperacao(sinal);
  // Endereco is called without the fields because it would open the query with them. Here the flag
  // takes the "?" and the fields follow after "&".
  std::string url = Endereco(tipo, operacao) + "?" + sinal;
  if (!consulta.empty()) url += "&" + net::BuildForm(consulta);
  return IdHTTP1.Get(url);
}

std::string TClienteEDoc::GetEndereco(const std::string& tipo, const std::string& operacao,
                                      const CamposManager& consulta) {
  std::string query;
  // Only the values are encoded, so names must be plain literals of the caller. A printer "Sala &
  // 2" is sent as "Sala%20%26%202".
  for (const auto& [nome, valor] : consulta) query += (query.empty() ? "" : "&") + nome + "=" + net::UrlEncode(valor);
  return IdHTTP1.Get(Endereco(tipo, operacao) + "?" + query);
}

std::string TClienteEDoc::Post(const std::string& tipo, const std::string& operacao,
                               const CamposManager& campos) {
  // The fields travel in the body, so the address is built without them and carries no query.
  return IdHTTP1.Post(Endereco(tipo, operacao), campos);
}

std::string TClienteEDoc::GetServico(const std::string& servico, const CamposManager& consulta) {
  // This path has no kind and so does not go through Endereco, which is why the set-up and name
  // checks are repeated here.
  Verifica();
  ValidaOperacao(servico);
  std::string url = ServerURL + "/ManagerAPIWeb/" + servico;
  if (!consulta.empty()) url += "?" + net::BuildForm(consulta);
  return IdHTTP1.Get(url);
}

std::string TClienteEDoc::EnviarArquivo(const std::string& tipo, const std::string& texto) {
  // The reply comes back unread. The caller has to run validaException on it to notice an error.
  return Post(tipo, "envia", {{"arquivo", texto}});
}

std::string TClienteEDoc::EnderecoArquivoManager(const std::string& retorno) const {
  Verifica();
  std::string url = core::Trim(retorno);
  const std::string base = ServerURL + "/";
  // The address must be longer than the base, so the bare root is refused. The prefix is compared
  // with its letter case, and blanks, backslashes, line breaks, "@" and "/../" are refused
  // wherever they stand.
  bool ok = url.size() > base.size() && url.compare(0, base.size(), base) == 0 &&
            url.find_first_of(" \\\r\n\t@") == std::string::npos && url.find("/../") == std::string::npos;
  if (!ok) throw core::Exception("Endereço de arquivo inválido retornado pelo eDoc: " + retorno);
  return url;
}

void TClienteEDoc::BaixarArquivoManager(const std::string& retorno, const std::string& destino) {
  // IdHTTP1 sends the credentials cookie with this request, so the address must go through the
  // check first.
  IdHTTP1.Download(EnderecoArquivoManager(retorno), destino);
}

std::string TClienteEDoc::EnderecoArquivoExportado(const std::string& retorno) const {
  Verifica();
  const std::string url = core::Trim(retorno);
  // Always throws. The declared return type only lets the checks below be written as "return
  // recusa()".
  auto recusa = [&retorno]() -> std::string {
    throw core::Exception("Endereço de arquivo inválido retornado pelo eDoc: " + retorno);
  };
  const std::string minusculo = core::LowerCase(url);
  // Gives the position after the scheme, 7 or 8, and 0 when it is neither of the two. The scheme
  // is looked for in the lower-case copy, but the position is then used on the original text.
  size_t inicio = minusculo.rfind("http://", 0) == 0 ? 7 : minusculo.rfind("https://", 0) == 0 ? 8 : 0;
  if (inicio == 0) return recusa();
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F || c == '\\') return recusa();
  size_t fimAutoridade = url.find_first_of("/?#", inicio);
  if (fimAutoridade == std::string::npos || url[fimAutoridade] != '/') return recusa();
  std::string autoridade = url.substr(inicio, fimAutoridade - inicio);
  // Text before an "@" is a user name, not the host, so such an address could look like the
  // manager's and lead to another machine.
  if (autoridade.find('@') != std::string::npos) return recusa();
  std::string host = autoridade;
  // "servidor:8080" splits into the host "servidor" and the port "8080". An empty or non-numeric
  // port is refused, while its value is not compared with the configured one.
  size_t doisPontos = autoridade.rfind(':');
  if (doisPontos != std::string::npos) {
    std::string porta = autoridade.substr(doisPontos + 1);
    if (porta.empty() || porta.find_first_not_of("0123456789") != std::string::npos) return recusa();
    host = autoridade.substr(0, doisPontos);
  }
  // Compares without regard to case with the host in Parametros. That row is filled by
  // ConfigurarParametros and not by ConfigurarCredenciais, so the latter alone provides no host to
  // match.
  if (core::LowerCase(host) != core::LowerCase(core::Trim(core::VarToStr(Parametros.edoc_host)))) return recusa();
  // Cuts the path off before a query or fragment. When there is none the length becomes very
  // large, and substr stops at the end of the text.
  std::string caminho = url.substr(fimAutoridade, url.find_first_of("?#", fimAutoridade) - fimAutoridade);
  if (caminho.size() < 2) return recusa();
  // Refuses ".." only as a whole segment: "/a/../b" and "/a/.." are rejected, while "/..a" passes.
  // The step of one continues the search after a harmless match.
  for (size_t p = 0; (p = caminho.find("/..", p)) != std::string::npos; ++p) {
    size_t depois = p + 3;
    if (depois == caminho.size() || caminho[depois] == '/') return recusa();
  }
  return url;
}

void TClienteEDoc::BaixarArquivoExportado(const std::string& retorno, const std::string& destino) {
  const std::string url = EnderecoArquivoExportado(retorno);
  // The address check accepts a different port on the host, so this request must not go through
  // IdHTTP1, whose headers hold the credentials.
  net::THttpClient download;
  download.ConnectTimeout = IdHTTP1.ConnectTimeout;
  download.ReadTimeout = IdHTTP1.ReadTimeout;
  download.Download(url, destino);
}

void TClienteEDoc::validaException(const std::string& retorno) const {
  // The qualifier is needed, because inside the class the plain name finds this one-argument
  // member and not the free function.
  edoc::validaException(retorno, delimitador);
}

// The reply's text is stored before the consult is made, so ultimoRetornoCancelamento is available
// even when that request raises. With "|" as delimiter, "135|991|Evento registrado" leaves "Evento
// registrado", and fewer than two delimiters leave it empty.
TRetornoManager TClienteEDoc::validaRetornoCancelamento(const std::string& retorno, double id_nota,
                                                        const std::string& chave_acesso) {
  // Only the text after the second delimiter is kept; the rest (code and
  // protocol) is read back by the consult below.
  ultimoRetornoCancelamento.clear();
  // An empty delimiter would be found at position 0 both times and keep the whole reply, so it is
  // skipped.
  if (!delimitador.empty()) {
    size_t p1 = retorno.find(delimitador);
    size_t p2 = p1 == std::string::npos ? std::string::npos : retorno.find(delimitador, p1 + delimitador.size());
    if (p2 != std::string::npos) ultimoRetornoCancelamento = retorno.substr(p2 + delimitador.size());
  }
  std::string consulta =
      Get(kTipoNFe.servico, "consulta",
          {{"limite", "1"}, {"Campos", kTipoNFe.consulta.campos}, {"Filtro", "chave=" + chave_acesso}});
  return ManagerEDoc().converterSituacaoManager(consulta, id_nota);
}

std::string TClienteEDoc::consultarNumeroAutomatico(const std::string& tipo) {
  std::string caminho;
  if (tipo == "NFCE") caminho = "nfce";
  else if (tipo == "NFE") caminho = "nfe";
  else if (tipo == "MDFE") caminho = "mdfe";
  else if (tipo == "CTE") caminho = "cte";
  else return "";
  // An error reply is not raised here. It normally holds no such line and so gives "", the same as
  // a setting that is absent.
  return ValorRetorno(Get(caminho, "modo", {{"GetConfig", "1"}}), "NumeroAutomatico");
}

// --- replies ----------------------------------------------------------------------

bool validaExceptionSemRetornarExcecao(const std::string& retorno) { return IContem(retorno, "EXCEPTION"); }

// With "|" as delimiter, "EXCEPTION|EBanco|Sem acesso|x" raises the name "EBanco" and the message
// "Sem acesso|x". The text before the first delimiter is dropped, and later delimiters stay in the
// message.
void validaException(const std::string& retorno, const std::string& delimitador) {
  if (!validaExceptionSemRetornarExcecao(retorno)) return;
  // An empty delimiter counts as not found, so the whole reply becomes the message and is not cut
  // at position 0.
  size_t p1 = delimitador.empty() ? std::string::npos : retorno.find(delimitador);
  if (p1 == std::string::npos) throw EErroManager("", retorno);
  std::string resto = retorno.substr(p1 + delimitador.size());
  size_t p2 = resto.find(delimitador);
  if (p2 == std::string::npos) throw EErroManager("", resto);
  throw EErroManager(resto.substr(0, p2), resto.substr(p2 + delimitador.size()));
}

std::vector<std::string> LinhasRetorno(const std::string& retorno) {
  std::vector<std::string> linhas;
  std::string atual;
  // Tells an unfinished last line from a final line break: "a\r\nb" and "a\r\nb\r\n" both give two
  // lines. Blank lines in between are kept as empty entries.
  bool pendente = false;
  for (size_t i = 0; i < retorno.size(); ++i) {
    char c = retorno[i];
    if (c == '\r' || c == '\n') {
      linhas.push_back(atual);
      atual.clear();
      pendente = false;
      // The LF of a CR LF pair is stepped over, otherwise each such break would add an empty line.
      if (c == '\r' && i + 1 < retorno.size() && retorno[i + 1] == '\n') ++i;
    } else {
      atual += c;
      pendente = true;
    }
  }
  if (pendente) linhas.push_back(atual);
  return linhas;
}

std::vector<std::string> CamposRetorno(const std::string& linha, const std::string& delimitador) {
  std::vector<std::string> campos;
  // This must return early: an empty delimiter is found at every position without moving inicio
  // forward, and the loop below would not end.
  if (delimitador.empty()) return {linha};
  size_t inicio = 0;
  for (;;) {
    size_t p = linha.find(delimitador, inicio);
    // Empty fields are kept so that positions stay fixed: "a||b" gives "a", "" and "b" with "|" as
    // delimiter, and a delimiter at the end adds an empty last field.
    campos.push_back(linha.substr(inicio, p == std::string::npos ? std::string::npos : p - inicio));
    if (p == std::string::npos) return campos;
    inicio = p + delimitador.size();
  }
}

std::string ValorRetorno(const std::string& retorno, const std::string& nome) {
  std::string alvo = core::UpperCase(nome);
  for (const auto& linha : LinhasRetorno(retorno)) {
    size_t eq = linha.find('=');
    // Only the first "=" separates, so "Filtro=chave=1" gives "chave=1" for "Filtro". The first
    // matching line wins, and blanks around the name are not trimmed.
    if (eq != std::string::npos && core::UpperCase(linha.substr(0, eq)) == alvo) return linha.substr(eq + 1);
  }
  return "";
}

// --- e-mail lines -------------------------------------------------------------------

TEmailsNota buscarEmailsNota(int32_t id_nota) {
  db::TQuery q;
  // 'D' marks the recipient's addresses and 'T' the carrier's. Ordering by position, type and then
  // e-mail id, keeps the joined lists in the same order from one call to the next.
  consulta::Prepara(q, "Q_EmailsNota",
      "SELECT 'D' TIPO, E.EMAIL, N.NUMERO_NOTA, E.ID_ENTIDADE_EMAIL\n"
      "  FROM KORVA_NFE.NOTA_FISCAL N, KORVA_VEN.ENTIDADE_EMAIL E\n"
      " WHERE N.ID_NOTA_FISCAL = :ID_NOTA\n"
      "   AND E.ID_ENTIDADE = N.ID_ENTIDADE_DEST\n"
      "   AND E.TIPO_MAIL = 'FA'\n"
      "UNION ALL\n"
      "SELECT 'T' TIPO, E.EMAIL, N.NUMERO_NOTA, E.ID_ENTIDADE_EMAIL\n"
      "  FROM KORVA_NFE.NOTA_FISCAL N, KORVA_VEN.TRANSPORTADORA T, KORVA_VEN.ENTIDADE_EMAIL E\n"
      " WHERE N.ID_NOTA_FISCAL = :ID_NOTA\n"
      "   AND T.ID_TRANSPORTADORA = N.ID_TRANSPORTADORA\n"
      "   AND E.ID_ENTIDADE = T.ID_ENTIDADE\n"
      "   AND E.TIPO_MAIL = 'FA'\n"
      " ORDER BY 1, 4");
  q.ParamByName("ID_NOTA").SetAsInteger(id_nota);
  q.Open();
  TEmailsNota r;
  for (; !q.Eof(); q.Next()) {
    if (q.FieldByName("EMAIL").IsNull()) continue;
    // An address is one TX2 value: a line break inside it must not open a
    // line of its own.
    std::string email = JuntaLinhas(q.FieldByName("EMAIL").AsString());
    if (email.empty()) continue;
    std::string& grupo = q.FieldByName("TIPO").AsString() == "D" ? r.destinatarios : r.transportadoras;
    if (!grupo.empty()) grupo += ",";
    grupo += email;
    // Set only by rows with a usable address, so the number stays empty when there is none.
    // AdicionaEmails writes no subject in that case.
    r.numero = q.FieldByName("NUMERO_NOTA").AsString();
  }
  return r;
}

namespace {

// Writes the address lines first and then subject and text. The two address lists are taken by
// value because the service form rewrites their separators.
void AdicionaEmails(core::TStringList& linhas, std::string dest, std::string transp, bool servico,
                    const std::string& numero) {
  if (servico) {
    // buscarEmailsNota joins addresses with ",", while the service form uses ";": "a@x,b@x"
    // becomes "a@x;b@x".
    dest = SubstituiTexto(dest, ",", ";");
    transp = SubstituiTexto(transp, ",", ";");
  }
  if (!dest.empty() && !transp.empty()) {
    linhas.Add("EmailDestinatario=" + dest);
    linhas.Add("EmailCCo=" + transp);
  } else if (!dest.empty() || !transp.empty()) {
    // With one side missing, the other takes the recipient line, so a carrier's addresses stand
    // there when the recipient has none.
    linhas.Add("EmailDestinatario=" + (dest.empty() ? transp : dest));
  }
  // Without an address no subject or text is written, and the document goes out with no e-mail
  // lines at all.
  if (dest.empty() && transp.empty()) return;
  if (servico) {
    linhas.Add("Assunto=NOTA FISCAL DE SERVICO ELETRONICA : " + numero);
    linhas.Add("Texto=Segue em anexo o XML e o PDF da Nota Fiscal de Serviço Eletrônica ");
  } else {
    linhas.Add("Assunto=NOTA FISCAL ELETRÔNICA : " + numero);
    linhas.Add("Texto=Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica ");
    linhas.Add("AnexaPDF=1");
  }
}

}  // namespace

// Reads the addresses by id_nota, which must be set beforehand, and appends to the document's
// lines. A second call would append them again.
void adicionarEmailTX2NFe(TNFe& nfe) {
  TEmailsNota e = buscarEmailsNota(nfe.id_nota);
  AdicionaEmails(nfe.NFe, e.destinatarios, e.transportadoras, false, e.numero);
}

// The service document also keeps its lines in the field NFe. What differs is the flag, which
// selects the ";" separators and the service wording and leaves out AnexaPDF.
void adicionarEmailTX2NFSe(TNFe& nfse) {
  TEmailsNota e = buscarEmailsNota(nfse.id_nota);
  AdicionaEmails(nfse.NFe, e.destinatarios, e.transportadoras, true, e.numero);
}

}  // namespace nf::edoc
