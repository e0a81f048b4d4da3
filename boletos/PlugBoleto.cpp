// The PlugBoleto client: its settings and HTTP clients, the boleto
// documents, and the three operations (include, download and store, batch
// print).
#include "boletos/PlugBoleto.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <thread>

#include "boletos/FMXUtils.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Settings.h"
#include "platform/core/Text.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/net/Http.h"
#include "platform/net/Json.h"
#include "platform/office/Files.h"
#include "platform/office/Shell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"

namespace nf::boletos {

namespace {

using consulta::Prepara;
using consulta::Texto;

// --- settings ------------------------------------------------------------------------

struct Configuracao {
  // A pointer to member lets ConfiguracaoPlugBoleto fill every text setting in one loop.
  std::string TConfiguracaoPlugBoleto::*campo;
  const char* ambiente;
  const char* chave;
  const char* descricao;
};

// Every row is mandatory: ConfiguracaoPlugBoleto raises for the first one that is blank, naming
// its key and description. Another required text setting needs only its field and a row here.
const Configuracao kConfiguracoes[] = {
    {&TConfiguracaoPlugBoleto::UrlApi, "NF_PLUGBOLETO_URL", "plugboleto_url", "endereço da API"},
    {&TConfiguracaoPlugBoleto::UrlImpressao, "NF_PLUGBOLETO_URL_IMPRESSAO", "plugboleto_url_impressao",
     "endereço de download das impressões"},
    {&TConfiguracaoPlugBoleto::CnpjSH, "NF_PLUGBOLETO_CNPJ_SH", "plugboleto_cnpj_sh", "CNPJ da software house"},
    {&TConfiguracaoPlugBoleto::TokenSH, "NF_PLUGBOLETO_TOKEN_SH", "plugboleto_token_sh",
     "token da software house"},
    {&TConfiguracaoPlugBoleto::CnpjCedente, "NF_PLUGBOLETO_CNPJ_CEDENTE", "plugboleto_cnpj_cedente",
     "CNPJ do cedente"},
};

// A blank setting gives the default. Otherwise the whole text has to be a number from 0 to 600000,
// that is, up to ten minutes: "5000" is taken, "5s" is refused because parsing stops at the "s". A
// number too large for long comes back from strtol as its largest value and fails the upper limit.
int Milissegundos(const char* ambiente, const char* chave, int padrao) {
  std::string v = core::Trim(core::Setting(ambiente, chave));
  if (v.empty()) return padrao;
  char* fim = nullptr;
  long n = std::strtol(v.c_str(), &fim, 10);
  if (*fim != '\0' || n < 0 || n > 600000)
    throw core::Exception("A configuração " + std::string(chave) + " do PlugBoleto não é um número de milissegundos: " +
                          v);
  return static_cast<int>(n);
}

// The base address without a trailing "/" (the paths begin with one).
std::string SemBarraFinal(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

// One wait function shared by the whole program, empty until SetEsperaPlugBoleto fills it; while
// it is empty, Aguarda really sleeps.
TEsperaPlugBoleto& Espera() {
  static TEsperaPlugBoleto espera;
  return espera;
}

// Blocks the calling thread for the full time unless a replacement function is set.
void Aguarda(int ms) {
  if (Espera()) {
    Espera()(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// --- texts exchanged -------------------------------------------------------------------

// A JSON value as the service receives it: non-ASCII characters written as
// escapes, which ReplaceHexToString turns back into the characters
// themselves, and the whole body in Latin-1.
std::string CorpoRequisicao(const nlohmann::ordered_json& valor) {
  return core::ToLatin1(TFMXUtils::ReplaceHexToString(valor.dump(-1, ' ', true)));
}

// A reply: UTF-8 when it is, else taken as Latin-1; escapes replaced, then
// parsed. Raises net::EJsonError for a reply that is not JSON.
net::Json LeResposta(const std::string& corpo) {
  // ValidUtf8 leaves well-formed text as it is, so equality means that the reply already was
  // UTF-8.
  std::string texto = net::ValidUtf8(corpo) == corpo ? corpo : core::FromLatin1(corpo);
  return net::ParseJson(TFMXUtils::ReplaceHexToString(texto));
}

// The characters of `texto` taken as Latin-1 bytes and read as UTF-8: a
// byte that does not begin a well-formed UTF-8 character stays the
// character it was.
std::string RelidoComoUtf8(const std::string& texto) {
  // Undoes text that was encoded twice: the two characters "Ã§" become the bytes C3 A7, which read
  // as UTF-8 are "ç". Plain ASCII passes through unchanged.
  const std::string bytes = core::ToLatin1(texto);
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    // The first byte tells the length to try: C2 to DF two bytes, E0 to EF three, F0 to F4 four.
    // F5 to FF also try three, but no such sequence passes the ValidUtf8 test below.
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 1;
    if (c < 0x80) n = 1;
    // A sequence cut off by the end of the text fails the length test and falls through to the
    // single-byte case.
    if (n > 1 && i + n <= bytes.size()) {
      std::string seq = bytes.substr(i, n);
      if (net::ValidUtf8(seq) == seq) {
        out += seq;
        i += n;
        continue;
      }
    }
    out += core::FromLatin1(bytes.substr(i, 1));
    ++i;
  }
  return out;
}

// Looks only at the start of the bytes. Both download paths use it to tell a slip from some other
// reply that came with a success status.
bool EhPdf(const std::string& bytes) { return bytes.rfind("%PDF-", 0) == 0; }

// Gives nullptr both for a missing member and for a value that is not an object, so calls can be
// chained with one test each. The pointer leads into the given document and is valid only while
// that document lives, which is why callers keep the parsed reply in a local variable.
const net::Json* Membro(const net::Json& objeto, const char* nome) {
  if (!objeto.is_object()) return nullptr;
  auto it = objeto.find(nome);
  return it == objeto.end() ? nullptr : &*it;
}

const net::Json* Dados(const net::Json& resposta) { return Membro(resposta, "_dados"); }

// A string comes without its quotes and any other value as JSON text, so an identifier sent as the
// number 123 still gives "123". Missing and null both give "".
std::string TextoJSON(const net::Json* v) {
  if (!v || v->is_null()) return "";
  return v->is_string() ? v->get<std::string>() : v->dump();
}

// --- the log ---------------------------------------------------------------------------

// One block of lines as one entry of the log, in its colour.
void EscreveBloco(ui::TRichEdit& log, const std::vector<std::string>& linhas, ui::TColor cor) {
  // The lines are joined into one text before AddLine, with a line break between them and none at
  // the end.
  std::string texto;
  for (size_t i = 0; i < linhas.size(); ++i) texto += (i ? "\r\n" : "") + linhas[i];
  log.SelColor = cor;
  log.SelBold = cor != ui::clBlack;
  log.AddLine(texto, log.SelColor, log.SelBold);
  if (log.CanFocus()) log.SetFocus();
  // Lets the window repaint at once. Pending events run here too, so their handlers can be called
  // before this returns.
  ui::Application()->ProcessMessages();
}

void Aviso(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtWarning, ui::mbOK); }
void Erro(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK); }

// Gives "404 Not Found", or just "404" when the reply carried no reason phrase.
std::string Situacao(const net::EHttpProtocolError& e) {
  const net::HttpResponse& r = e.Response();
  std::string s = std::to_string(r.StatusCode);
  if (!r.ReasonPhrase.empty()) s += " " + r.ReasonPhrase;
  return s;
}

// --- the observation -------------------------------------------------------------------

// One value of the receivable's relations; "" when there is none.
std::string Relacionado(const char* nome, const char* sql, double titulo) {
  db::TQuery q;
  Prepara(q, nome, sql);
  q.ParamByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(titulo);
  q.Open();
  return Texto(consulta::PrimeiroValor(q));
}

// A receivable can be linked to several invoices; the ORDER BY fixes which one comes first. The
// order lookup below does the same.
const char* const kNotaDoTitulo =
    "SELECT NS.NOTA_SAIDA\n"
    "  FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVA_MAT.NOTA_SAIDA NS\n"
    " WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
    "   AND NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA\n"
    " ORDER BY NS.NOTA_SAIDA";
const char* const kPedidoDoTitulo =
    "SELECT P.NUMERO_PEDIDO\n"
    "  FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVA_VEN.PEDIDO P\n"
    " WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
    "   AND P.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO\n"
    " ORDER BY P.NUMERO_PEDIDO";
const char* const kClienteDoTitulo =
    "SELECT T.CODIGO_CLIENTE FROM KORVA_FIN.TITULO_RECEBER T\n"
    " WHERE T.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER";
const char* const kAgenteDoTitulo =
    "SELECT T.CODIGO_REPRESENTANTE FROM KORVA_FIN.TITULO_RECEBER T\n"
    " WHERE T.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER";

// A column the data set lacks and a null value both count as 0, which the texts below take as no
// rebate and no protest.
double NumeroDe(const db::TDataSet& d, const char* campo) {
  const db::TField* f = d.FindField(campo);
  return !f || f->IsNull() ? 0.0 : f->AsFloat();
}

// The placeholders of the observation, in the order they are replaced; a
// lookup runs only when its placeholder is there, and one that fails leaves
// the text as it was.
std::string SubstituiVariaveis(std::string texto, const db::TDataSet& titulos) {
  // The replacements run one after another on the same text, so a later placeholder is also found
  // inside a value put in earlier. The lambdas hold references to locals and to the data set,
  // which is sound because they are called only within this function.
  const double titulo = NumeroDe(titulos, "SEQUENCIAL_TITULO_RECEBER");
  struct Variavel {
    const char* marca;
    std::function<std::string()> valor;
  };
  const Variavel variaveis[] = {
      {"<numero nota>", [&] { return Relacionado("Q_NotaTitulo", kNotaDoTitulo, titulo); }},
      {"<numero pedido>", [&] { return Relacionado("Q_PedidoTitulo", kPedidoDoTitulo, titulo); }},
      {"<codigo cliente>", [&] { return Relacionado("Q_ClienteTitulo", kClienteDoTitulo, titulo); }},
      {"<codigo agente>", [&] { return Relacionado("Q_AgenteTitulo", kAgenteDoTitulo, titulo); }},
      {"<valor abatimento>",
       [&] {
         double v = NumeroDe(titulos, "DESCONTO_ABATIMENTO");
         // With nothing to grant, the placeholder is replaced by an empty text, so it does not
         // show on the slip. The protest placeholder works the same way: 5 gives "Sujeito a
         // Protesto após 5 dias do Vencimento", 0 gives nothing.
         return v > 0 ? " Conceder Abatimento de R$" + core::FormatFloat(",0.00", v) + " sobre o Valor do Título"
                      : std::string();
       }},
      {"<valor_multa>", [&] { return core::FormatFloat("####0.00", NumeroDe(titulos, "VALOR_MULTA")); }},
      {"<dias protesto>",
       [&] {
         double d = NumeroDe(titulos, "DIAS_PROTESTO");
         return d > 0 ? "Sujeito a Protesto após " + core::FormatFloat("0", d) + " dias do Vencimento"
                      : std::string();
       }},
  };
  for (const Variavel& v : variaveis) {
    if (texto.find(v.marca) == std::string::npos) continue;
    try {
      texto = core::StringReplace(texto, v.marca, v.valor(), true);
    } catch (const core::EAbort&) {
      // Rethrown ahead of the general handler, which would otherwise swallow a cancellation as if
      // it were a failed lookup.
      throw;
    } catch (const std::exception&) {
    }
  }
  return texto;
}

// The first `n` characters (code points) of a UTF-8 text.
std::string Primeiros(const std::string& s, size_t n) {
  // Cutting by code points keeps an accented letter, which takes two bytes in UTF-8, from being
  // split in half.
  std::u32string u = core::ToU32(s);
  return u.size() <= n ? s : core::FromU32(std::u32string_view(u).substr(0, n));
}

// --- requests ---------------------------------------------------------------------------

const char* const kCaminhoLote = "/api/v1/boletos/lote";
const char* const kCaminhoConsulta = "/api/v1/boletos";
const char* const kCaminhoImpressao = "/api/v1/boletos/impressao/lote";

// Each id is encoded by itself and the commas are added afterwards, so they stay separators: a1
// and b2 give "a1,b2".
std::string ListaIds(const std::vector<std::string>& ids) {
  std::string s;
  for (size_t i = 0; i < ids.size(); ++i) s += (i ? "," : "") + net::UrlEncode(ids[i]);
  return s;
}

// The same request serves one id or many. It raises net::EHttpProtocolError for an error status
// and net::EJsonError for a reply that is not JSON.
net::Json Consulta(net::THttpClient& http, const TConfiguracaoPlugBoleto& c, const std::string& parametro,
                   const std::vector<std::string>& ids) {
  return LeResposta(http.Get(SemBarraFinal(c.UrlApi) + kCaminhoConsulta + "?" + parametro + "=" + ListaIds(ids)));
}

// The print request for `ids`, its reply as text.
std::string PedeImpressao(net::THttpClient& http, const TConfiguracaoPlugBoleto& c, const db::TDataSet& titulos,
                          const std::vector<std::string>& ids) {
  // All fields except "Boletos" come from the row on which titulos stands, so the caller has to
  // place the cursor on a row first. The reply is returned unparsed because BaixarBoletoPlugBoleto
  // searches its raw text before reading the protocol.
  nlohmann::ordered_json pedido = LinhaParaJSON(titulos, MapeamentoImpressao(), TDocumentoJSON::Impressao);
  nlohmann::ordered_json boletos = nlohmann::ordered_json::array();
  for (const std::string& id : ids) boletos.push_back(id);
  pedido["Boletos"] = boletos;
  return http.Post(SemBarraFinal(c.UrlApi) + kCaminhoImpressao, CorpoRequisicao(pedido), "application/json");
}

// The protocol of a print reply; "" when it holds none that may go into an
// address.
std::string Protocolo(const std::string& resposta) {
  // The parsed reply has to stay in a variable, since dados points into it. A reply without a
  // protocol, or with one that fails the identifier rule, gives "", and both callers then stop
  // before downloading.
  net::Json r = LeResposta(resposta);
  const net::Json* dados = Dados(r);
  std::string p = TextoJSON(dados ? Membro(*dados, "protocolo") : nullptr);
  return IdentificadorPlugBoletoValido(p) ? p : "";
}

std::string BaixaImpressao(net::THttpClient& http, const TConfiguracaoPlugBoleto& c, const std::string& protocolo) {
  // Downloads go to the separate print address, while requests and queries go to the API address.
  // The protocol is the one that the print request returned.
  return http.Get(SemBarraFinal(c.UrlImpressao) + kCaminhoImpressao + "/" + net::UrlEncode(protocolo));
}

// Writes the file anew: an existing one (or a link in its place) is removed
// first, and the new one is created exclusively, never through a link.
void GravaArquivoNovo(const std::string& caminho, const std::string& bytes) {
  // A file that does not exist is no error here; any other failure stops before something is
  // created.
  if (::unlink(caminho.c_str()) != 0 && errno != ENOENT)
    throw core::Exception("Não foi possível substituir o arquivo " + caminho + ": " + std::strerror(errno));
  // Mode 0600 lets only the owner read and write the slips. O_EXCL makes the call fail if
  // something has appeared at the path since the removal.
  int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw core::Exception("Não foi possível gravar o arquivo " + caminho + ": " + std::strerror(errno));
  size_t escrito = 0;
  while (escrito < bytes.size()) {
    // write may take fewer bytes than it was offered, so the loop goes on from where it stopped:
    // 4096 taken out of 10000 leaves 5904 for the next round.
    ssize_t n = ::write(fd, bytes.data() + escrito, bytes.size() - escrito);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The reason is copied before close, which may itself change errno.
      std::string motivo = std::strerror(errno);
      ::close(fd);
      throw core::Exception("Não foi possível gravar o arquivo " + caminho + ": " + motivo);
    }
    escrito += static_cast<size_t>(n);
  }
  // Some file systems report a failed write only on close, so its result counts as well.
  if (::close(fd) != 0) throw core::Exception("Não foi possível gravar o arquivo " + caminho + ": " + std::strerror(errno));
}

}  // namespace

// --- settings and clients -------------------------------------------------------------------

TConfiguracaoPlugBoleto ConfiguracaoPlugBoleto() {
  // Read anew on every call. The three operations call it first, so a missing setting stops them
  // before any request or database change.
  TConfiguracaoPlugBoleto c;
  for (const Configuracao& k : kConfiguracoes) {
    std::string v = core::Trim(core::Setting(k.ambiente, k.chave));
    if (v.empty())
      throw core::Exception("A configuração " + std::string(k.chave) + " (" + k.descricao +
                            ") do PlugBoleto não está definida.");
    c.*k.campo = v;
  }
  // Unlike the texts above, the two waits are optional and fall back to 5 and 6 seconds.
  c.EsperaBoletoMs = Milissegundos("NF_PLUGBOLETO_ESPERA_BOLETO_MS", "plugboleto_espera_boleto_ms", 5000);
  c.EsperaLoteMs = Milissegundos("NF_PLUGBOLETO_ESPERA_LOTE_MS", "plugboleto_espera_lote_ms", 6000);
  return c;
}

void SetEsperaPlugBoleto(TEsperaPlugBoleto espera) { Espera() = std::move(espera); }

// The account headers are set once and go with each request of this client, so a change of
// settings needs a new client. The base address is not part of it; each request adds its own.
std::unique_ptr<net::THttpClient> CriarClientePlugBoleto(const TConfiguracaoPlugBoleto& c) {
  auto http = std::make_unique<net::THttpClient>();
  http->Request.ContentType = "application/json";
  http->Request.Accept = "application/json";
  http->Request.BasicAuthentication = true;
  http->Request.CustomHeaders.Add("cnpj-sh: " + c.CnpjSH);
  http->Request.CustomHeaders.Add("token-sh: " + c.TokenSH);
  http->Request.CustomHeaders.Add("cnpj-cedente: " + c.CnpjCedente);
  return http;
}

// Accepts 1 to 100 letters, digits, "-" or "_". An id that passes can therefore stand in an
// address, in the comma-separated list and in a file name without being read as a separator.
bool IdentificadorPlugBoletoValido(const std::string& id) {
  if (id.empty() || id.size() > 100) return false;
  for (char ch : id)
    if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_')) return false;
  return true;
}

// --- the boleto documents -------------------------------------------------------------------

std::vector<std::string> LinhasObservacao(const std::string& texto) {
  // Cuts the text at each full stop: "Multa 2. Juros 1. Fim" gives "Multa 2." and "Juros 1.". Line
  // breaks are removed beforehand without a blank in their place, and a full stop inside a number
  // ends a line as well.
  std::vector<std::string> linhas;
  if (core::Trim(texto).empty()) return linhas;
  std::string resto;
  for (char ch : texto)
    if (ch != '\r' && ch != '\n') resto += ch;
  // At most eight sentences are taken. The cut at 70 comes before the accents are removed, which
  // replaces one character by one, so the length stays within 70.
  for (int i = 0; i < 8; ++i) {
    size_t ponto = resto.find('.');
    if (ponto == std::string::npos) break;  // the rest, without a full stop, is dropped
    std::string linha = TFMXUtils::RemoveAcento(Primeiros(core::Trim(resto.substr(0, ponto + 1)), 70));
    resto.erase(0, ponto + 1);
    if (!linha.empty()) linhas.push_back(linha);
  }
  return linhas;
}

nlohmann::ordered_json MontarJsonBoletos(db::TDataSet& titulos, db::TDataSet& observacao) {
  nlohmann::ordered_json documentos = nlohmann::ordered_json::array();
  // Gives one document per row, in row order, and leaves the cursor past the last row.
  // IncluirBoletosPlugBoleto relies on that order and rewinds the cursor itself.
  for (titulos.First(); !titulos.Eof(); titulos.Next()) {
    nlohmann::ordered_json doc = LinhaParaJSON(titulos, MapeamentoBoleto(), TDocumentoJSON::Boleto);
    // Closed and opened again for each receivable, so that no row works with the observation read
    // for an earlier one.
    observacao.Close();
    observacao.Open();
    std::string texto = observacao.IsEmpty() ? "" : Texto(observacao, "OBSERVACAO_BOLETO");
    std::vector<std::string> linhas = LinhasObservacao(SubstituiVariaveis(texto, titulos));
    // The fields are numbered from 01. The fixed "0" is enough because LinhasObservacao returns
    // eight lines at most, so the last is 08.
    for (size_t i = 0; i < linhas.size(); ++i) doc["TituloMensagem0" + std::to_string(i + 1)] = linhas[i];
    documentos.push_back(std::move(doc));
  }
  return documentos;
}

// --- include -------------------------------------------------------------------------------------

void IncluirBoletosPlugBoleto(ui::TComponent*, db::TDataSet& titulos, db::TDataSet& observacao,
                              ui::TRichEdit* log) {
  // Sends one request per boleto, so a refusal concerns that boleto alone and the next ones still
  // go out. Messages are gathered in two lists and written to the log at the end.
  const TConfiguracaoPlugBoleto c = ConfiguracaoPlugBoleto();
  nlohmann::ordered_json documentos = nlohmann::ordered_json::parse(
      TFMXUtils::ReplaceHexToString(MontarJsonBoletos(titulos, observacao).dump(-1, ' ', true)));
  std::unique_ptr<net::THttpClient> http = CriarClientePlugBoleto(c);
  std::vector<std::string> falhas, sucessos;
  auto falha = [&](std::initializer_list<std::string> linhas) { falhas.insert(falhas.end(), linhas); };

  // Documents and rows are walked side by side: document n belongs to row n. Every way through the
  // loop therefore has to call titulos.Next() exactly once, the early continue included, or
  // numbers and ids would be matched with the wrong receivable.
  titulos.First();
  for (const nlohmann::ordered_json& doc : documentos) {
    if (titulos.Eof()) break;
    const std::string numero = Texto(titulos, "NUMERO_TITULO_BANCO");
    // The address takes a batch, so even a single document is sent inside an array.
    nlohmann::ordered_json lote = nlohmann::ordered_json::array({doc});
    try {
      std::string corpo =
          http->Post(SemBarraFinal(c.UrlApi) + kCaminhoLote, CorpoRequisicao(lote), "application/json");
      net::Json resposta;
      try {
        resposta = LeResposta(corpo);
      } catch (const net::EJsonError&) {
        // A reply that is not JSON is logged as received and counts as a failure of this boleto
        // only.
        falha({"Ocorreu um erro:" + net::ValidUtf8(corpo)});
        titulos.Next();
        continue;
      }
      const net::Json* dados = Dados(resposta);
      // The outcome is read from the body: a non-empty "_sucesso" list means accepted, anything
      // else is treated as a refusal.
      const net::Json* sucesso = dados ? Membro(*dados, "_sucesso") : nullptr;
      if (sucesso && sucesso->is_array() && !sucesso->empty()) {
        std::string id = TextoJSON(Membro((*sucesso)[0], "idintegracao"));
        if (!IdentificadorPlugBoletoValido(id)) {
          falha({"Ocorreu um erro:O PlugBoleto devolveu um identificador de integração inválido para o título "
                 "nosso número " + numero + "."});
        } else {
          sucessos.push_back("Boleto com título nosso número " + numero + " foi incluído.");
          // Stores the id that the download and the batch print later read from the receivable,
          // and copies the remittance type of its default account in the same statement.
          db::TQuery q;
          Prepara(q, "Q_GravaIntegracao",
                  "UPDATE KORVA_FIN.TITULO_RECEBER\n"
                  "   SET ID_INTEGRACAO_PLUGBOLETO = :ID_INTEGRACAO_PLUGBOLETO,\n"
                  "       TIPO_REMESSA = (SELECT CC.TIPO_REMESSA FROM KORVA_FIN.CONTA_CORRENTE CC\n"
                  "                        WHERE CC.SEQUENCIAL_CONTA_CORRENTE = :SEQ_CONTA_CORRENTE_DEFAULT)\n"
                  " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER");
          q.ParamByName("ID_INTEGRACAO_PLUGBOLETO").SetAsString(id);
          q.ParamByName("SEQ_CONTA_CORRENTE_DEFAULT").SetValue(titulos.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").Value());
          q.ParamByName("SEQUENCIAL_TITULO_RECEBER").SetValue(titulos.FieldByName("SEQUENCIAL_TITULO_RECEBER").Value());
          q.ExecSQL();
        }
      } else {
        const net::Json* f = dados ? Membro(*dados, "_falha") : nullptr;
        const net::Json* erro = f && f->is_array() && !f->empty() ? Membro((*f)[0], "_erro") : nullptr;
        const net::Json* erros = erro ? Membro(*erro, "erros") : nullptr;
        // The error list is turned into text, its escapes are resolved and doubly encoded accents
        // repaired. Braces are then removed, so {"campo":"x"} is logged as "campo":"x".
        std::string texto = erros ? RelidoComoUtf8(TFMXUtils::ReplaceHexToString(erros->dump(-1, ' ', true))) : "";
        texto = core::StringReplace(core::StringReplace(texto, "{", ""), "}", "");
        falha({"Ocorreu um erro:" + texto});
      }
    } catch (const net::EHttpProtocolError& e) {
      // An error status is handled for each boleto, and the loop then moves on to the next row.
      switch (e.StatusCode()) {
        case 400:
          if (log)
            falha({"Boleto com o título nosso número " + numero + " não foi incluído. ",
                   "Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou Cedente Convenio Número. "
                   "Campos Obrigatórios. "});
          else
            ui::ShowMessage(net::ValidUtf8(e.Body()));
          // This warning appears with or without a log, whereas for 403 the dialog only takes the
          // place of a missing log.
          Aviso(" Boleto " + numero + " não Gerado, Verifique os campos Cedente Conta Número, " +
                "Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios.");
          break;
        case 403:
          if (log)
            falha({"Boleto com título nosso número " + numero + " não foi incluído.",
                   "Número do Banco, Conta e/ou Dígito Verificador Inválidos. "});
          else
            Aviso(" Boleto " + numero + " não Gerado, Número do Banco, Conta e/ou Dígito Verificador Inválidos. ");
          break;
        default: {
          // Reported with its status rather than passed over in silence.
          std::string texto = "Boleto com título nosso número " + numero +
                              " não foi incluído: o PlugBoleto respondeu " + Situacao(e) + ".";
          if (log)
            falha({texto});
          else
            Aviso(texto);
        }
      }
    }
    titulos.Next();
  }
  if (!log) return;
  // Failures come first, in red, then successes, in green; an empty list writes no block.
  if (!falhas.empty()) EscreveBloco(*log, falhas, ui::clRed);
  if (!sucessos.empty()) EscreveBloco(*log, sucessos, ui::clGreen);
}

// --- download and store ------------------------------------------------------------------------

void GravarBoletoPlugBoleto(const TDadosBoleto& d) {
  db::TQuery q;
  Prepara(q, "Q_GravaBoletoPlugBoleto",
          "INSERT INTO KORVA_FIN.TITULO_RECEBER_BOLETO\n"
          "  (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, BOLETO_IMPRESSO, USUARIO_CRIACAO,\n"
          "   DATA_CRIACAO, ORIGEM, VALOR_BOLETO, JUSTIFICATIVA)\n"
          "VALUES\n"
          "  (KORVA_FIN.SQ_TITULO_RECEBER_BOLETO.NEXTVAL, :SEQUENCIAL_TITULO_RECEBER, :NOME_ARQUIVO,\n"
          "   :BOLETO_IMPRESSO, USER, SYSDATE, :ORIGEM, :VALOR_BOLETO, :JUSTIFICATIVA)");
  // The justification is stored only for the two known origins. Any other origin stores an empty
  // text in both columns, which Oracle keeps as null.
  const bool conhecida = d.origem == "FINANCEIRO" || d.origem == "GESTAO_VENDAS";
  q.ParamByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(d.sequencialTitulo);
  q.ParamByName("NOME_ARQUIVO").SetAsString(d.nomeArquivo);
  q.ParamByName("BOLETO_IMPRESSO").SetAsBlob(d.arquivoBoleto);
  q.ParamByName("ORIGEM").SetAsString(d.origem == "FINANCEIRO" ? "M" : d.origem == "GESTAO_VENDAS" ? "A" : "");
  q.ParamByName("VALOR_BOLETO").SetAsFloat(d.valorBoleto);
  q.ParamByName("JUSTIFICATIVA").SetAsString(conhecida ? d.justificativa : "");
  q.ExecSQL();
}

void BaixarBoletoPlugBoleto(ui::TComponent*, db::TDataSet& titulos, const std::string& origem,
                            const std::string& justificativa, const std::string& contexto) {
  // Each row goes through the same steps: check the id, ask whether the service has the boleto,
  // request the print, wait, download, test the content and store. Most problems skip just that
  // row; a boleto in failure ends the whole run.
  const TConfiguracaoPlugBoleto c = ConfiguracaoPlugBoleto();
  std::unique_ptr<net::THttpClient> http = CriarClientePlugBoleto(c);
  for (titulos.First(); !titulos.Eof(); titulos.Next()) {
    const db::TField& campoId = titulos.FieldByName("ID_INTEGRACAO_PLUGBOLETO");
    // A receivable without an id has not been registered with the service, so it is passed over
    // without a message.
    if (campoId.IsNull()) continue;
    const std::string id = campoId.AsString();
    if (!IdentificadorPlugBoletoValido(id)) {
      Erro("O identificador de integração do título " + Texto(titulos, "SEQUENCIAL_TITULO_RECEBER") +
           " no PlugBoleto é inválido: " + net::ValidUtf8(id));
      continue;
    }
    net::Json consulta = Consulta(*http, c, "IdIntegracao", {id});
    const net::Json* dados = Dados(consulta);
    // The service holds nothing under this id, so there is nothing to print.
    if (!dados || (dados->is_array() && dados->empty())) continue;

    std::string resposta = PedeImpressao(*http, c, titulos, {id});
    // The word is searched for anywhere in the raw reply, before any parsing. The second query
    // only fetches the reason to show.
    if (resposta.find("FALHA") != std::string::npos) {
      net::Json motivo = Consulta(*http, c, "idIntegracao", {id});
      const net::Json* m = Dados(motivo);
      std::string texto = m && m->is_array() && !m->empty() ? TextoJSON(Membro((*m)[0], "motivo")) : "";
      Aviso("Atenção! Boleto em situação de Falha, por favor, verifique os dados do título.");
      Erro(texto);
      // Raises, so the remaining rows are not processed; slips stored for earlier rows were
      // already inserted.
      core::Abort();
    }
    std::string protocolo = Protocolo(resposta);
    if (protocolo.empty()) {
      Erro("O PlugBoleto não devolveu um protocolo de impressão válido para o boleto " + id + ".");
      continue;
    }
    // The service draws the file after answering with the protocol. If the wait is too short, what
    // comes back may not be a PDF, and the test below reports it.
    Aguarda(c.EsperaBoletoMs);
    std::string pdf = BaixaImpressao(*http, c, protocolo);
    if (!EhPdf(pdf)) {
      Erro("O arquivo do boleto " + id + " recebido do PlugBoleto não é um PDF.");
      continue;
    }
    const double titulo = consulta::Numero(titulos, "SEQUENCIAL_TITULO_RECEBER");
    // "TITULOS_RECEBER" stores a new slip every time, "E-DOC" only when the receivable has none
    // yet. With any other context the file is downloaded and checked but not stored.
    bool grava = contexto == "TITULOS_RECEBER";
    if (contexto == "E-DOC") {
      db::TQuery q;
      Prepara(q, "Q_ExisteBoletoPlugBoleto",
              "SELECT COUNT(*) QTDE FROM KORVA_FIN.TITULO_RECEBER_BOLETO\n"
              " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER");
      q.ParamByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(titulo);
      q.Open();
      grava = consulta::Numero(consulta::PrimeiroValor(q)) == 0;
    }
    if (!grava) continue;
    TDadosBoleto d;
    d.sequencialTitulo = titulo;
    d.valorBoleto = consulta::Numero(titulos, "VALOR");
    d.arquivoBoleto = pdf;
    // "pb_%s_%s.pdf": the day, then the id.
    d.nomeArquivo = "pb_" + core::FormatDateTime("dd-mm-yyyy", core::Date()) + "_" + id + ".pdf";
    d.origem = origem;
    d.justificativa = justificativa;
    try {
      // A failed insert is shown and the next row goes on, while a cancellation is passed up and
      // ends the run.
      GravarBoletoPlugBoleto(d);
    } catch (const core::EAbort&) {
      throw;
    } catch (const std::exception& e) {
      ui::ShowMessage(e.what());
    }
  }
}

// --- the batch --------------------------------------------------------------------------------

std::string SolicitarImpressaoBoletosPlugBoleto(ui::TComponent*, db::TDataSet& titulos, const std::string& acao,
                                                const std::string& pasta, ui::TRichEdit* log) {
  // Prints all boletos into one file and returns its path. An empty answer means that no file was
  // written; an error status ends in core::Abort instead.
  const TConfiguracaoPlugBoleto c = ConfiguracaoPlugBoleto();
  // The program's folder is not the user's to write in: without a folder
  // the file goes to the private temporary one.
  const std::string alvo = (pasta.empty() ? office::PrivateTempFolder() : pasta) + "TRAMONTAPlugBoleto.pdf";
  std::unique_ptr<net::THttpClient> http = CriarClientePlugBoleto(c);
  try {
    // Reopened so that ids stored since the data set was first opened are seen;
    // IncluirBoletosPlugBoleto writes them through a separate query.
    titulos.Close();
    titulos.Open();
    std::vector<std::string> ids;
    for (titulos.First(); !titulos.Eof(); titulos.Next()) {
      const db::TField& f = titulos.FieldByName("ID_INTEGRACAO_PLUGBOLETO");
      // Rows without an id, or with one that breaks the identifier rule, are left out and the rest
      // are still printed.
      if (!f.IsNull() && IdentificadorPlugBoletoValido(f.AsString())) ids.push_back(f.AsString());
    }
    // Only boletos that the service itself returns go into the print request; ids it does not know
    // drop out here.
    std::vector<std::string> devolvidos;
    if (!ids.empty()) {
      net::Json consulta = Consulta(*http, c, "IdIntegracao", ids);
      if (const net::Json* dados = Dados(consulta); dados && dados->is_array())
        for (const net::Json& b : *dados) {
          std::string id = TextoJSON(Membro(b, "idintegracao"));
          if (IdentificadorPlugBoletoValido(id)) devolvidos.push_back(id);
        }
    }
    if (devolvidos.empty()) {
      // Nothing to print: the request for no boleto is not sent.
      if (log) EscreveBloco(*log, {"Não foi possível solicitar os Boletos"}, ui::clRed);
      return "";
    }
    // The loop above left the cursor past the end, and PedeImpressao reads its fields from the
    // current row.
    titulos.First();
    std::string protocolo = Protocolo(PedeImpressao(*http, c, titulos, devolvidos));
    if (protocolo.empty()) {
      Erro("O PlugBoleto não devolveu um protocolo de impressão válido para os boletos.");
      return "";
    }
    Aguarda(c.EsperaLoteMs);
    std::string pdf = BaixaImpressao(*http, c, protocolo);
    // Tested before writing, so a reply that is not a PDF leaves the file of an earlier run in
    // place.
    if (!EhPdf(pdf)) {
      Erro("O arquivo dos boletos recebido do PlugBoleto não é um PDF.");
      return "";
    }
    GravaArquivoNovo(alvo, pdf);
    // Any other action only writes the file; the caller still gets its path.
    if (acao == "Print")
      office::ShellPrint(alvo);
    else if (acao == "Open")
      office::ShellOpen(alvo);
    return alvo;
  } catch (const net::EHttpProtocolError& e) {
    // These four statuses get the general text alone; any other, such as 500, is shown with its
    // status as well.
    int s = e.StatusCode();
    if (s == 400 || s == 401 || s == 403 || s == 404)
      Aviso("Ocorreu algum Erro ao Solicitar o Processo de Geração de Boletos. ");
    else
      Aviso("Ocorreu algum Erro ao Solicitar o Processo de Geração de Boletos. O PlugBoleto respondeu " +
            Situacao(e) + ".");
    // Raises, which is why no return follows the handler.
    core::Abort();
  }
}

}  // namespace nf::boletos
