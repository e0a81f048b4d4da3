// TCieloCheckout: the operations' table, their common frame, the token
// renewal and the four reply handlers with their writes.
#include "integrations/CieloCheckout.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <vector>

#include "integrations/TramontaCheckoutConn.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/core/Variant.h"
#include "platform/db/Query.h"
#include "platform/net/Json.h"

namespace nf::integracoes {

namespace {

constexpr int kTipoIntegracaoCielo = 1;
constexpr const char* kRecursoToken = "Token";
// Also the answer when the operation's resource is not enabled for the integration and nothing was
// sent.
constexpr const char* kRetornoVazio = "Retorno da API vazio. Por favor verifique.";
// Raised while a token is being fetched; ValidarTokenAcesso replaces it with kFalhaNovoToken,
// which is the text the caller of an operation sees.
constexpr const char* kFalhaToken = "Falha ao gerar o Token de Autenticação.";
constexpr const char* kFalhaNovoToken = "Falha ao gerar novo token.";
constexpr const char* kErroCaptura = "Erro ao capturar a transação: ";
// How long a payment's authorisation holds when the API does not say: 360 hours.
constexpr double kValidadePadraoDias = 360.0 / 24.0;
constexpr size_t kTamanhoDescricao = 512;
constexpr size_t kTamanhoProduto = 20;

// --- the order ----------------------------------------------------------------------------------

// TPedido: the order with its charge species, amounts as whole cents and
// the weight as grams (texts of digits).
struct Pedido {
  long long sequencial = 0;
  std::string numero;
  std::string idLink;
  std::string orderNumberLink;
  // "C" marks a cancelled card transaction and makes a further void be refused.
  std::string cartaoSituacao;
  int tipoIntegracaoApi = 0;
  std::string idIntegracaoApi;
  std::string valorTotal;      // pre-authorised amount
  // Equals valorTotalNota when a capture or void is for the full amount; a smaller valorTotalNota
  // makes it partial, a larger one is refused.
  std::string valorEnviado;    // of the latest card-history row
  std::string valorTotalNota;  // of the order's receivables
  std::string peso;
  std::string descricaoProdutos;
};

// The digits of an amount written with `decimais` decimals: 1.234,50 -> "123450".
std::string SoDigitos(double valor, int decimais) {
  // The format fixes the number of decimals, so dropping both separators leaves whole cents or
  // grams: 0.5 with two decimals becomes "050". The leading zero does no harm, as Numero reads it
  // as 50. A value of `decimais` other than 2 means three decimals.
  std::string texto = core::FormatFloat(decimais == 2 ? "#,##0.00" : "#,##0.000", valor);
  std::string digitos;
  for (char c : texto)
    if (c != '.' && c != ',') digitos += c;
  return digitos;
}

// Cuts or pads with blanks to exactly `largura`, as core::Length counts it.
std::string Alinha(const std::string& texto, size_t largura) {
  std::string s = core::Copy(texto, 1, static_cast<long>(largura));
  size_t n = core::Length(s);
  if (n < largura) s += std::string(largura - n, ' ');
  return s;
}

// The order's key as a whole number; nullopt for any other text.
std::optional<long long> Chave(const std::string& texto) {
  std::string t = core::Trim(texto);
  // Fifteen digits at most keep std::stoll below from overflowing. " 900 " gives 900, while "-5"
  // and "9e3" give nullopt.
  if (t.empty() || t.size() > 15) return std::nullopt;
  for (char c : t)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stoll(t);
}

// Reads the order in two queries, first its head and amounts, then its items. A malformed key and
// an order that is not there both give nullopt, so Executa answers both with the same message.
std::optional<Pedido> LePedido(TTramontaCheckoutConn& conn, const std::string& idPedido) {
  std::optional<long long> chave = Chave(idPedido);
  if (!chave) return std::nullopt;
  db::TQuery q;
  q.SetDatabaseName(conn.Banco());
  q.SQL.Add("SELECT P.SEQUENCIAL_PEDIDO, P.NUMERO_PEDIDO, P.ID_LINK, P.ORDER_NUMBER_LINK, P.CARTAO_SITUACAO,");
  q.SQL.Add("       E.TIPO_INTEGRACAO_API, E.ID_INTEGRACAO_API,");
  q.SQL.Add("       NVL(KORVA_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO(P.SEQUENCIAL_PEDIDO), 0) VALOR_TOTAL,");
  q.SQL.Add("       NVL((SELECT H.VALOR FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO H");
  // The highest history id counts as the latest row, whatever its operation. An order with no
  // history, or with a null amount in that row, has a sent amount of 0.
  q.SQL.Add("             WHERE H.ID_HISTORICO_TRANSACAO_CARTAO = (SELECT MAX(H2.ID_HISTORICO_TRANSACAO_CARTAO)");
  q.SQL.Add("                                                        FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO H2");
  q.SQL.Add("                                                       WHERE H2.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)),");
  q.SQL.Add("           0) VALOR_ENVIADO,");
  // Left without NVL on purpose of the read below: a null sum tells an order without receivables
  // from one whose receivables add up to zero.
  q.SQL.Add("       (SELECT SUM(T.VALOR) FROM KORVA_FIN.TITULO_RECEBER T");
  q.SQL.Add("         WHERE T.SEQUENCIAL_TITULO_RECEBER IN (SELECT R.SEQUENCIAL_TITULO_RECEBER");
  q.SQL.Add("                                                 FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R");
  q.SQL.Add("                                                WHERE R.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)) VALOR_TITULOS");
  q.SQL.Add("  FROM KORVA_VEN.PEDIDO P, KORVA_FIN.ESPECIE_COBRANCA E");
  q.SQL.Add(" WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
  // The outer join keeps an order that has no charge species, so it is still found and is then
  // judged by its integration type.
  q.SQL.Add("   AND E.ID_ESPECIE_COBRANCA(+) = P.ID_ESPECIE_COBRANCA");
  q.ParamByName("SEQUENCIAL_PEDIDO").SetAsInteger(*chave);
  q.Open();
  if (q.IsEmpty()) return std::nullopt;
  Pedido p;
  p.sequencial = *chave;
  p.numero = q.FieldByName("NUMERO_PEDIDO").AsString();
  p.idLink = q.FieldByName("ID_LINK").AsString();
  p.orderNumberLink = q.FieldByName("ORDER_NUMBER_LINK").AsString();
  p.cartaoSituacao = q.FieldByName("CARTAO_SITUACAO").AsString();
  p.tipoIntegracaoApi = static_cast<int>(q.FieldByName("TIPO_INTEGRACAO_API").AsInteger());
  p.idIntegracaoApi = q.FieldByName("ID_INTEGRACAO_API").AsString();
  const double enviado = q.FieldByName("VALOR_ENVIADO").AsFloat();
  // A reference into the open query, so its value has to be taken before the Close.
  const db::TField& titulos = q.FieldByName("VALOR_TITULOS");
  p.valorTotal = SoDigitos(q.FieldByName("VALOR_TOTAL").AsFloat(), 2);
  p.valorEnviado = SoDigitos(enviado, 2);
  // Without receivables the invoiced amount is the sent one. The two texts are then equal, so the
  // amount check passes and no partial amount is asked for.
  p.valorTotalNota = SoDigitos(titulos.IsNull() ? enviado : titulos.AsFloat(), 2);
  q.Close();

  // The weight of an item: shipped, else its own weight, else its quantity.
  q.SQL.Clear();
  q.SQL.Add("SELECT PR.DESCRICAO, NVL(I.PESO_EXPEDIDO, NVL(I.PESO, I.QUANTIDADE)) QUANTIDADE_KG,");
  q.SQL.Add("       NVL(I.VALOR_TOTAL, 0) VALOR");
  q.SQL.Add("  FROM KORVA_VEN.ITEM_PEDIDO I, KORVA_VEN.PRODUTO PR");
  q.SQL.Add(" WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
  q.SQL.Add("   AND PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO");
  q.SQL.Add(" ORDER BY I.SEQUENCIAL_ITEM_PEDIDO");
  q.ParamByName("SEQUENCIAL_PEDIDO").SetAsInteger(p.sequencial);
  q.Open();
  double peso = 0;
  std::string descricao;
  for (; !q.Eof(); q.Next()) {
    const double kg = q.FieldByName("QUANTIDADE_KG").AsFloat();
    peso += kg;
    // Each item adds one segment closed by "|": the name at a fixed width, the weight with three
    // decimals and the value with two.
    descricao += Alinha(q.FieldByName("DESCRICAO").AsString(), kTamanhoProduto) + " - " +
                 core::FormatFloat("0.000", kg) + "(KG) - R$ " + core::FormatFloat("0.00", q.FieldByName("VALOR").AsFloat()) +
                 "|";
  }
  // The sum is rounded to whole grams before its separators are dropped: 12.3456 kg becomes 12.346
  // and then "12346". An order without items weighs "0000".
  p.peso = SoDigitos(std::round(peso * 1000) / 1000, 3);
  // The cut goes by length, not by item. A segment takes at least 43 characters (20 + 3 + 5 + 10 +
  // 4 + 1), so at most 11 whole items fit in 512 and the last one may end in the middle.
  p.descricaoProdutos = core::Copy(descricao, 1, static_cast<long>(kTamanhoDescricao));
  return p;
}

double Numero(const std::string& digitos) {
  try {
    size_t usados = 0;
    double v = std::stod(digitos, &usados);
    // std::stod stops at the first character it cannot use, so a text read only in part, such as
    // "12a", is refused here. An empty text makes stod throw and ends in the same conversion
    // error.
    if (usados == digitos.size()) return v;
  } catch (const std::exception&) {
  }
  throw core::EConvertError("'" + digitos + "' não é um valor numérico válido.");
}

// --- the reply ----------------------------------------------------------------------------------

net::Json LeObjeto(const std::string& resposta) {
  // A blank reply gets a message of its own instead of a JSON parse error.
  if (core::Trim(resposta).empty()) throw core::Exception(kRetornoVazio);
  net::Json j = net::ParseJson(resposta);
  if (!j.is_object()) throw core::Exception("Retorno da API não é um objeto JSON.");
  return j;
}

// Returns a reference into `objeto`, so the parsed reply has to outlive it. A member that is
// present but null is returned, not refused; what null means is left to the function that reads
// it.
const net::Json& Membro(const net::Json& objeto, const char* nome) {
  if (!objeto.is_object()) throw core::Exception(std::string("Retorno da API sem o campo \"") + nome + "\".");
  auto i = objeto.find(nome);
  if (i == objeto.end()) throw core::Exception(std::string("Retorno da API sem o campo \"") + nome + "\".");
  return *i;
}

// Lets the reply write a value as text or as number: "77" and 77 both give 77 without quotes. Null
// gives an empty text.
std::string TextoJson(const net::Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  return v.dump();
}

// For members the reply may leave out: absent, null and empty all come back as "", which Texto
// later binds as null.
std::string TextoOpcional(const net::Json& objeto, const char* nome) {
  if (!objeto.is_object()) return "";
  auto i = objeto.find(nome);
  return i == objeto.end() ? "" : TextoJson(*i);
}

// Cents (a number or a text of digits) in reais.
double Reais(const net::Json& valor) {
  // "150050" and 150050 both give 1500.5, and null or a blank text gives 0. Any text that is not a
  // number throws from Numero.
  std::string t = core::Trim(TextoJson(valor));
  return t.empty() ? 0 : Numero(t) / 100.0;
}

int Inteiro(const net::Json& valor, const char* nome) {
  if (valor.is_number_integer()) return valor.get<int>();
  std::string t = core::Trim(TextoJson(valor));
  // Fewer than ten characters keep std::stoi in range. A minus sign is taken only in first place
  // and with digits after it; a fraction such as 2.0 is refused because of its point.
  bool ok = !t.empty() && t.size() < 10;
  for (size_t i = 0; ok && i < t.size(); ++i) ok = (t[i] >= '0' && t[i] <= '9') || (i == 0 && t[i] == '-' && t.size() > 1);
  if (!ok) throw core::Exception(std::string("Retorno da API com o campo \"") + nome + "\" inválido.");
  return std::stoi(t);
}

// ISO 8601 ("2026-12-18T10:15:00.123Z", "...-03:00" or no zone) as UTC.
core::TDateTime DataIso(const net::Json& valor) {
  const std::string s = core::Trim(TextoJson(valor));
  int ano = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0, lidos = 0;
  // %n tells how many characters were read. Requiring 10 refuses short forms such as "2026-1-5",
  // which the field widths alone would let through, and fixes where the time part starts.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &ano, &mes, &dia, &lidos) != 3 || lidos != 10)
    throw core::Exception("Data inválida no retorno da API: " + s);
  size_t at = 10;
  int milissegundos = 0;
  double deslocamento = 0;  // minutes east of UTC
  // The time is optional: a date alone is midnight UTC.
  if (at < s.size() && (s[at] == 'T' || s[at] == ' ')) {
    if (std::sscanf(s.c_str() + at + 1, "%2d:%2d:%2d%n", &hora, &minuto, &segundo, &lidos) != 3 || lidos != 8)
      throw core::Exception("Data inválida no retorno da API: " + s);
    // Skips the separator and the eight characters of hh:mm:ss, up to position 19, where a
    // fraction or a zone may follow.
    at += 9;
    if (at < s.size() && s[at] == '.') {
      int digitos = 0;
      // Only the first three digits of the fraction count and the others are skipped, while the
      // loop below fills up a short one: ".5" becomes 500 and ".123456" becomes 123.
      for (++at; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at, ++digitos)
        if (digitos < 3) milissegundos = milissegundos * 10 + (s[at] - '0');
      for (; digitos < 3; ++digitos) milissegundos *= 10;
    }
    if (at < s.size() && s[at] == 'Z') {
      ++at;
    } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
      int h = 0, m = 0;
      if (std::sscanf(s.c_str() + at + 1, "%2d:%2d%n", &h, &m, &lidos) != 2 || lidos != 5)
        throw core::Exception("Data inválida no retorno da API: " + s);
      // "-03:00" gives -180 minutes, "+05:30" gives 330.
      deslocamento = (s[at] == '-' ? -1 : 1) * (h * 60 + m);
      at += 6;
    }
  }
  core::TDateTime data, tempo;
  // Text left over after the zone is an error, and the two encoders refuse values out of range,
  // such as month 13.
  if (at != s.size() || !core::TryEncodeDate(ano, mes, dia, data) ||
      !core::TryEncodeTime(hora, minuto, segundo, milissegundos, tempo))
    throw core::Exception("Data inválida no retorno da API: " + s);
  // A TDateTime counts days, so the minutes are divided by 1440. Taking away an offset of -180
  // adds 0.125 day: 10:15 at -03:00 becomes 13:15 UTC.
  return data + tempo - deslocamento / (24.0 * 60.0);
}

// --- writes ---------------------------------------------------------------------------------------

// One row of KORVA_VEN.HISTORICO_TRANSACAO_CARTAO; what is not given is null.
struct Historico {
  std::string operacao;
  core::TDateTime dataEvento = 0;
  std::optional<core::TDateTime> vigencia;
  std::optional<double> valor;
  int status = 0;
  std::string link, bandeira, codigoAutorizacao;
};

// A statement for the inside of a PL/SQL block, which is why it ends in a semicolon; each handler
// puts it between its own BEGIN and END. It shares :SEQUENCIAL_PEDIDO with the handler's UPDATE.
constexpr const char* kInsereHistorico =
    "  INSERT INTO KORVA_VEN.HISTORICO_TRANSACAO_CARTAO\n"
    "    (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO, DATA, DATA_EVENTO, VIGENCIA_AUTORIZACAO,\n"
    "     VALOR, STATUS, LINK_PREAUTORIZACAO, BANDEIRA, CODIGO_AUTORIZACAO)\n"
    "  VALUES\n"
    "    (KORVA_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, :SEQUENCIAL_PEDIDO, :OPERACAO, :DATA, :DATA_EVENTO,\n"
    "     :VIGENCIA_AUTORIZACAO, :VALOR, :STATUS, :LINK_PREAUTORIZACAO, :BANDEIRA, :CODIGO_AUTORIZACAO);";

// Binds an empty text as an explicit null, which lets NVL(:X, X) in a statement keep the column's
// stored value.
void Texto(db::TQuery& q, const char* nome, const std::string& valor) {
  if (valor.empty())
    q.ParamByName(nome).Clear();
  else
    q.ParamByName(nome).SetAsString(valor);
}

// Fills the parameters of kInsereHistorico by name, so it runs once the whole statement is in
// q.SQL. It also binds the :SEQUENCIAL_PEDIDO that the UPDATE in the same block uses; the handlers
// bind only what is theirs.
void LigaHistorico(db::TQuery& q, long long sequencial, const Historico& h) {
  q.ParamByName("SEQUENCIAL_PEDIDO").SetAsInteger(sequencial);
  q.ParamByName("OPERACAO").SetAsString(h.operacao);
  // DATA is when the row is written; DATA_EVENTO is when the event took place, which the payment
  // handlers take from the reply.
  q.ParamByName("DATA").SetAsDateTime(core::Now());
  q.ParamByName("DATA_EVENTO").SetAsDateTime(h.dataEvento);
  if (h.vigencia)
    q.ParamByName("VIGENCIA_AUTORIZACAO").SetAsDateTime(*h.vigencia);
  else
    q.ParamByName("VIGENCIA_AUTORIZACAO").Clear();
  if (h.valor)
    q.ParamByName("VALOR").SetAsFloat(*h.valor);
  else
    q.ParamByName("VALOR").Clear();
  q.ParamByName("STATUS").SetAsInteger(h.status);
  Texto(q, "LINK_PREAUTORIZACAO", h.link);
  Texto(q, "BANDEIRA", h.bandeira);
  Texto(q, "CODIGO_AUTORIZACAO", h.codigoAutorizacao);
}

struct Situacao {
  const char* situacao;        // PEDIDO.SITUACAO ("" keeps it)
  const char* cartaoSituacao;  // PEDIDO.CARTAO_SITUACAO
  const char* operacao;        // the history row's OPERACAO
};

// What a payment's status number does to the order; nullopt: nothing.
std::optional<Situacao> SituacaoDoPagamento(int status, const char* operacaoAutorizada) {
  // The numbers are those of TraduzirStatusPagamento. Denied (3) cancels the order and marks the
  // card refused; expired, cancelled and chargeback (4, 5, 8) cancel both; paid and authorised (2,
  // 7) approve both. Pending (1), not finished (6) and an unknown word (0) give nullopt, and the
  // handlers then write nothing.
  switch (status) {
    case 3: return Situacao{"C", "R", "C"};
    case 4:
    case 5:
    case 8: return Situacao{"C", "C", "C"};
    case 2:
    case 7: return Situacao{"A", "A", operacaoAutorizada};
    default: return std::nullopt;
  }
}

// --- the handlers -------------------------------------------------------------------------------

void ProcessarRetornoLink(TTramontaCheckoutConn& conn, const Pedido& p, const std::string& resposta, char letra) {
  const bool exclusao = letra == 'D';
  Historico h;
  h.dataEvento = core::Now();
  std::string id, url;
  if (exclusao) {
    h.operacao = "C";
    h.status = 5;
  } else {
    net::Json j = LeObjeto(resposta);
    id = TextoJson(Membro(j, "id"));
    url = TextoJson(Membro(j, "shortUrl"));
    h.valor = Reais(Membro(j, "price"));
    auto expira = j.find("expirationDate");
    // An expiry that is absent or null falls back to 15 days from now; one that is there but
    // malformed is an error.
    h.vigencia = expira != j.end() && !expira->is_null() ? DataIso(*expira) : core::Now() + kValidadePadraoDias;
    // VigenciaAutorizacao looks for rows with this same letter, so the two have to change
    // together.
    h.operacao = "A";
    h.status = 1;
    h.link = url;
  }
  db::TQuery q;
  q.SetDatabaseName(conn.Banco());
  // The writes go as one anonymous block: an error raised in one statement undoes the ones before
  // it, so the order and its history do not drift apart.
  q.SQL.Add("BEGIN");
  q.SQL.Add("  UPDATE KORVA_VEN.PEDIDO");
  // ID_LINK and URL_LINK have no NVL, as the null bound on a deletion has to clear them. After
  // that, the operations that need a link id are refused until a link is stored again.
  q.SQL.Add("     SET ID_LINK = :ID_LINK, URL_LINK = :URL_LINK, SITUACAO = NVL(:SITUACAO, SITUACAO),");
  q.SQL.Add("         CARTAO_SITUACAO = :CARTAO_SITUACAO");
  q.SQL.Add("   WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;");
  q.SQL.Add(kInsereHistorico);
  if (!exclusao) q.SQL.Add("  KORVA_VEN.PKG_PEDIDO.INSERIR_NOTIFICACAO_LINK_PGTO(:SEQUENCIAL_PEDIDO);");
  q.SQL.Add("END;");
  Texto(q, "ID_LINK", id);
  Texto(q, "URL_LINK", url);
  Texto(q, "SITUACAO", exclusao ? "" : "E");
  q.ParamByName("CARTAO_SITUACAO").SetAsString(exclusao ? "C" : "P");
  LigaHistorico(q, p.sequencial, h);
  q.ExecSQL();
}

// Takes the payment of the first order in the reply and ignores any others. The member checks come
// before the write, so a reply that lacks a needed field changes nothing in the database.
void ProcessarRetornoPagamentoLink(TTramontaCheckoutConn& conn, const Pedido& p, const std::string& resposta) {
  net::Json j = LeObjeto(resposta);
  (void)Membro(j, "productId");
  const net::Json& pedidos = Membro(j, "orders");
  if (!pedidos.is_array()) throw core::Exception("Retorno da API com o campo \"orders\" inválido.");
  // An empty list leaves the order as it is, and the operation still ends in "OK".
  if (pedidos.empty()) return;
  const net::Json& primeiro = pedidos[0];
  const std::string orderNumber = TextoOpcional(primeiro, "orderNumber");
  const net::Json& pagamento = Membro(primeiro, "payment");
  Historico h;
  h.dataEvento = DataIso(Membro(pagamento, "createdDate"));
  h.status = TCieloCheckout::TraduzirStatusPagamento(TextoJson(Membro(pagamento, "status")));
  h.valor = Reais(Membro(pagamento, "price"));
  std::optional<Situacao> s = SituacaoDoPagamento(h.status, "P");
  // A status that decides nothing ends here, before the first write.
  if (!s) return;
  h.operacao = s->operacao;
  // The validity counts from the moment of this lookup, not from the payment's date.
  h.vigencia = core::Now() + kValidadePadraoDias;
  db::TQuery q;
  q.SetDatabaseName(conn.Banco());
  q.SQL.Add("BEGIN");
  // Replication mode spans both writes, so a statement added to this block belongs between the
  // ENABLE and the DISABLE.
  q.SQL.Add("  KORVA.PKG_RPL.ENABLE_REPLICATION_MODE;");
  q.SQL.Add("  UPDATE KORVA_VEN.PEDIDO");
  // The order number becomes part of the path for later payment lookups, captures and voids. NVL
  // keeps the stored one when the reply brings none.
  q.SQL.Add("     SET ORDER_NUMBER_LINK = NVL(:ORDER_NUMBER_LINK, ORDER_NUMBER_LINK), SITUACAO = :SITUACAO,");
  q.SQL.Add("         CARTAO_SITUACAO = :CARTAO_SITUACAO, DATA_ALTERACAO = :DATA_ALTERACAO");
  q.SQL.Add("   WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;");
  q.SQL.Add(kInsereHistorico);
  q.SQL.Add("  KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;");
  q.SQL.Add("  COMMIT;");
  q.SQL.Add("END;");
  Texto(q, "ORDER_NUMBER_LINK", orderNumber);
  q.ParamByName("SITUACAO").SetAsString(s->situacao);
  q.ParamByName("CARTAO_SITUACAO").SetAsString(s->cartaoSituacao);
  q.ParamByName("DATA_ALTERACAO").SetAsDateTime(core::Now());
  LigaHistorico(q, p.sequencial, h);
  q.ExecSQL();
}

// Unlike the link's payment handler, this one leaves the order's SITUACAO alone and changes just
// its card state, with operation F in the history when the payment is paid or authorised.
void ProcessarRetornoPagamento(TTramontaCheckoutConn& conn, const Pedido& p, const std::string& resposta) {
  net::Json j = LeObjeto(resposta);
  // The amount recorded is the unit price of the first cart item, not a member of the payment;
  // without a cart, items or a price it is 0.
  std::string precoUnitario = "0";
  auto carrinho = j.find("cart");
  if (carrinho != j.end() && carrinho->is_object()) {
    auto itens = carrinho->find("items");
    if (itens != carrinho->end() && itens->is_array() && !itens->empty()) {
      std::string preco = TextoOpcional((*itens)[0], "unitPrice");
      if (!preco.empty()) precoUnitario = preco;
    }
  }
  const net::Json& pagamento = Membro(j, "payment");
  Historico h;
  h.dataEvento = DataIso(Membro(pagamento, "createdDate"));
  // Here the 15 days start at the payment's end. A reply whose finishedDate is missing or null is
  // an error, and nothing is written.
  h.vigencia = DataIso(Membro(pagamento, "finishedDate")) + kValidadePadraoDias;
  h.status = TCieloCheckout::TraduzirStatusPagamento(TextoJson(Membro(pagamento, "status")));
  h.codigoAutorizacao = TextoOpcional(pagamento, "authorizationCode");
  h.bandeira = TextoOpcional(pagamento, "brand");
  // Wrapped as a JSON text so that Reais can turn the cents into reais: "150050" becomes 1500.5.
  h.valor = Reais(net::Json(precoUnitario));
  std::optional<Situacao> s = SituacaoDoPagamento(h.status, "F");
  if (!s) return;
  h.operacao = s->operacao;
  db::TQuery q;
  q.SetDatabaseName(conn.Banco());
  q.SQL.Add("BEGIN");
  q.SQL.Add("  UPDATE KORVA_VEN.PEDIDO");
  q.SQL.Add("     SET CARTAO_SITUACAO = :CARTAO_SITUACAO");
  q.SQL.Add("   WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
  // The NVL is needed because a comparison with null is not true in SQL, and an order without a
  // card state would never be updated. When the state is already the same the order stays
  // untouched, but the history row is still added.
  q.SQL.Add("     AND NVL(CARTAO_SITUACAO, ' ') <> :CARTAO_SITUACAO;");
  q.SQL.Add(kInsereHistorico);
  q.SQL.Add("END;");
  q.ParamByName("CARTAO_SITUACAO").SetAsString(s->cartaoSituacao);
  LigaHistorico(q, p.sequencial, h);
  q.ExecSQL();
}

// The capture statuses that are not a capture, and what they mean.
struct FalhaCaptura {
  int status;
  const char* texto;
};
// 2 and 7 are left out, so a capture with either of them goes on to be recorded.
constexpr FalhaCaptura kFalhasCaptura[] = {
    {1, "Transação em processamento"},   {6, "Transação em processamento"},
    {3, "Transação não autorizada"},     {4, "Transação expirada"},
    {5, "Transação cancelada pelo logista"}, {8, "Transação cancelada pelo cliente"},
};

// Serves both capture and void. A capture writes operation V and card state A, a void writes C for
// both; the order's SITUACAO is not changed.
void ProcessarRetornoTransacao(TTramontaCheckoutConn& conn, const Pedido& p, const std::string& resposta,
                               bool captura) {
  net::Json j = LeObjeto(resposta);
  const int status = Inteiro(Membro(j, "status"), "status");
  // The exception ends in Executa, which returns its text as the operation's result, so a refused
  // capture writes nothing.
  if (captura)
    for (const FalhaCaptura& f : kFalhasCaptura)
      if (f.status == status) throw core::Exception(std::string(kErroCaptura) + f.texto);
  // A number outside 1 to 8 is not recorded, though the operation still ends in "OK".
  if (status < 1 || status > 8) return;
  Historico h;
  h.operacao = captura ? "V" : "C";
  h.dataEvento = core::Now();
  // The amount comes from the order, not from the reply. It is the same figure Parametro puts in
  // the path of a partial capture or void: "120000" is recorded as 1200.
  h.valor = Numero(p.valorTotalNota) / 100.0;
  h.status = status;
  db::TQuery q;
  q.SetDatabaseName(conn.Banco());
  q.SQL.Add("BEGIN");
  q.SQL.Add("  UPDATE KORVA_VEN.PEDIDO SET CARTAO_SITUACAO = :CARTAO_SITUACAO");
  q.SQL.Add("   WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;");
  q.SQL.Add(kInsereHistorico);
  q.SQL.Add("END;");
  q.ParamByName("CARTAO_SITUACAO").SetAsString(captura ? "A" : "C");
  LigaHistorico(q, p.sequencial, h);
  q.ExecSQL();
}

// --- token and validity -------------------------------------------------------------------------

struct Token {
  std::string acesso;
  double segundos = 0;
};

// With a connection of its own, by basic authentication, never logged.
Token GerarTokenAcesso(const std::string& idApi, const std::string& idPedido) {
  TTramontaCheckoutConn conn;
  // A missing permission for the token resource counts as a failed token, so the operation stops
  // before its own request.
  if (!conn.RecursoHabilitado(idApi, kRecursoToken)) throw core::Exception(kFalhaToken);
  const std::string servico = conn.RetornaNomeServico(idApi, kRecursoToken);
  int status = 0;
  std::string resposta;
  std::string resultado = conn.RequestJson(idApi, "I", servico, "", idPedido, TJson::object(), "", status, resposta,
                                           "I", TAutenticacao::BASIC, false, false);
  // Both the connection's result and the HTTP status have to be good; the reply of a status
  // outside 200 to 299 is not read.
  if (resultado != "OK" || status < 200 || status > 299) throw core::Exception(kFalhaToken);
  net::Json j = LeObjeto(resposta);
  Token t;
  t.acesso = TextoJson(Membro(j, "access_token"));
  (void)TextoOpcional(j, "token_type");  // always sent as a bearer token
  // The lifetime in seconds, accepted as a number or as text. A missing or non-numeric one throws,
  // so no token is stored without a validity.
  t.segundos = Numero(core::Trim(TextoJson(Membro(j, "expires_in"))));
  if (t.acesso.empty()) throw core::Exception(kFalhaToken);
  return t;
}

// The stored token is renewed once its validity has passed (no validity
// counts as passed). The new token is bound under a name the statement log
// masks.
void ValidarTokenAcesso(TTramontaCheckoutConn& conn, const std::string& idApi, const std::string& idPedido) {
  try {
    db::TQuery q;
    q.SetDatabaseName(conn.Banco());
    q.SQL.Add("SELECT VALIDADE_TOKEN FROM KORVA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API");
    q.ParamByName("ID_INTEGRACAO_API").SetAsString(core::Trim(idApi));
    q.Open();
    // Taken before the token is requested. The new validity counts from here, so the time the
    // request takes shortens it rather than letting the stored token outlive the real one.
    const core::TDateTime agora = core::Now();
    // A token that expires at this very moment is renewed. An integration without a row also goes
    // on to the request.
    if (!q.IsEmpty() && !q.FieldByName("VALIDADE_TOKEN").IsNull() &&
        agora < q.FieldByName("VALIDADE_TOKEN").AsDateTime())
      return;
    q.Close();
    Token t = GerarTokenAcesso(idApi, idPedido);
    db::TQuery u;
    u.SetDatabaseName(conn.Banco());
    u.SQL.Add("UPDATE KORVA_MAT.INTEGRACAO_API");
    u.SQL.Add("   SET TOKEN = :SECRET_TOKEN, VALIDADE_TOKEN = :VALIDADE_TOKEN");
    u.SQL.Add(" WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API");
    u.ParamByName("SECRET_TOKEN").SetAsString(t.acesso);
    // Seconds to days: 43200 s is 0.5, so a token fetched at 08:00 holds until 20:00.
    u.ParamByName("VALIDADE_TOKEN").SetAsDateTime(agora + t.segundos / 86400.0);
    u.ParamByName("ID_INTEGRACAO_API").SetAsString(core::Trim(idApi));
    u.ExecSQL();
  } catch (const std::exception&) {
    // The cause is dropped on purpose of one fixed text: details of the statement or of the token
    // reply do not reach the caller.
    throw core::Exception(kFalhaNovoToken);
  }
}

// True while the order's link pre-authorisation holds: its latest validity
// (the order's delivery date when the rows have none) is not before now.
bool VigenciaAutorizacao(TTramontaCheckoutConn& conn, long long sequencial) {
  db::TQuery q;
  q.SetDatabaseName(conn.Banco());
  // Aggregates without GROUP BY give one row even when nothing matches, so the count, not IsEmpty,
  // tells that the order has no such history. MAX over DATA_ENTREGA is there because the query has
  // no grouping.
  q.SQL.Add("SELECT COUNT(*) QUANTIDADE, NVL(MAX(H.VIGENCIA_AUTORIZACAO), MAX(P.DATA_ENTREGA)) VIGENCIA,");
  // The present moment comes from the database, so it does not depend on this machine's clock.
  q.SQL.Add("       SYSDATE AGORA");
  q.SQL.Add("  FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO H, KORVA_VEN.PEDIDO P");
  q.SQL.Add(" WHERE H.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
  q.SQL.Add("   AND H.OPERACAO = 'A'");
  q.SQL.Add("   AND P.SEQUENCIAL_PEDIDO = H.SEQUENCIAL_PEDIDO");
  q.ParamByName("SEQUENCIAL_PEDIDO").SetAsInteger(sequencial);
  q.Open();
  if (q.FieldByName("QUANTIDADE").AsInteger() == 0 || q.FieldByName("VIGENCIA").IsNull()) return false;
  return q.FieldByName("VIGENCIA").AsDateTime() >= q.FieldByName("AGORA").AsDateTime();
}

// Runs before LePedido, whose pre-authorised amount becomes the new link's price. An empty key,
// "0" or a malformed one is passed over without an error.
void AtualizarPercentualPreAutorizacao(TTramontaCheckoutConn& conn, const std::string& idPedido) {
  const std::string texto = core::Trim(idPedido);
  if (texto.empty() || texto == "0") return;
  std::optional<long long> chave = Chave(texto);
  if (!chave) return;  // no such order: the read that follows says so
  db::TQuery q;
  q.SetDatabaseName(conn.Banco());
  q.SQL.Add("BEGIN");
  q.SQL.Add("  KORVA_VEN.PKG_PEDIDO.ATUALIZA_PERC_PRE_AUTORIZACAO(:p_sequencial_pedido);");
  // Committed at once, so the updated percentage stays even when the creation of the link fails
  // afterwards.
  q.SQL.Add("  COMMIT;");
  q.SQL.Add("END;");
  q.ParamByName("p_sequencial_pedido").SetAsInteger(*chave);
  q.ExecSQL();
}

// --- the operations' table ------------------------------------------------------------------------

enum class Caminho { Nenhum, IdLink, PagamentosLink, OrderNumber, Captura, Cancelamento };
// LinkSemExibicao is the same link document without showDescription; Vazio sends an empty object.
enum class Corpo { Link, LinkSemExibicao, Vazio };
// Selects the reply handler in Executa; Captura and Cancelamento share one and differ in its last
// argument.
enum class Retorno { Link, PagamentoLink, Pagamento, Captura, Cancelamento };

// The link document: every value a string.
TJson DocumentoLink(const Pedido& p, bool exibeDescricao) {
  TJson d = TJson::object();
  d["Type"] = "Asset";
  d["name"] = "Pedido (" + p.numero + ")";
  d["description"] = p.descricaoProdutos;
  if (exibeDescricao) d["showDescription"] = "true";
  // Price and weight go as digits without separators: 1500.50 reais is "150050" and 12.346 kg is
  // "12346".
  d["price"] = p.valorTotal;
  d["weight"] = p.peso;
  TJson frete = TJson::object();
  frete["type"] = "Free";
  d["shipping"] = frete;
  d["SoftDescriptor"] = "Pedido" + p.numero;
  return d;
}

}  // namespace

// One operation described as data: Executa has a single flow and takes from here the path, the
// body, the checks and the reply handler. The flags start false, so each constant below names just
// the ones it needs. A new kind of path or reply also needs its case in Parametro or Executa.
struct TCieloCheckout::Operacao {
  const char* recurso;  // also the log's resource
  const char* letra;    // the method and the log's operation
  Caminho caminho;
  // Link documents are built from the order already read, so a change of body needs no further
  // query.
  Corpo corpo;
  Retorno retorno;
  bool exigeIdLink = false;
  bool exigeOrderNumber = false;
  bool recusaCancelado = false;
  // Refuses the operation when the invoiced amount is above the one sent to the card.
  bool comparaValores = false;
  // Has the link's pre-authorisation looked up before the request; both the flag and the answer go
  // to RequestJson.
  bool verificaVigencia = false;
  bool atualizaPercentual = false;
};

namespace {

using Op = TCieloCheckout::Operacao;
// Needs no link id, as this operation is what brings one. It is also the one that refreshes the
// pre-authorisation percentage before the order is read.
const Op kCriarLink{.recurso = "CriarLinkPagamento", .letra = "I", .caminho = Caminho::Nenhum, .corpo = Corpo::Link,
                    .retorno = Retorno::Link, .atualizaPercentual = true};
const Op kAtualizarLink{.recurso = "AtualizarLinkPagamento", .letra = "U", .caminho = Caminho::IdLink,
                        .corpo = Corpo::LinkSemExibicao, .retorno = Retorno::Link, .exigeIdLink = true};
const Op kConsultarLink{.recurso = "ConsultarLinkPagamento", .letra = "G", .caminho = Caminho::IdLink,
                        .corpo = Corpo::Vazio, .retorno = Retorno::Link, .exigeIdLink = true};
const Op kExcluirLink{.recurso = "ExcluirLinkPagamento", .letra = "D", .caminho = Caminho::IdLink,
                      .corpo = Corpo::Vazio, .retorno = Retorno::Link, .exigeIdLink = true};
const Op kPagamentosLink{.recurso = "ConsultarPagamentoIDLink", .letra = "G", .caminho = Caminho::PagamentosLink,
                         .corpo = Corpo::Vazio, .retorno = Retorno::PagamentoLink, .exigeIdLink = true,
                         .verificaVigencia = true};
const Op kPagamentoOrderNumber{.recurso = "ConsultarPagamentoCheckoutOrderNumber", .letra = "G",
                               .caminho = Caminho::OrderNumber, .corpo = Corpo::Vazio, .retorno = Retorno::Pagamento,
                               .exigeOrderNumber = true};
const Op kCapturar{.recurso = "CapturarTransacao", .letra = "U", .caminho = Caminho::Captura, .corpo = Corpo::Vazio,
                   .retorno = Retorno::Captura, .comparaValores = true};
// The check for an already cancelled transaction uses the order's stored card state, so a repeated
// void stops without a request.
const Op kCancelar{.recurso = "CancelarTransacao", .letra = "U", .caminho = Caminho::Cancelamento,
                   .corpo = Corpo::Vazio, .retorno = Retorno::Cancelamento, .recusaCancelado = true,
                   .comparaValores = true};

// The path after the resource's service; with differing amounts a capture
// or void is partial: of the invoiced amount.
std::string Parametro(const Op& op, const Pedido& p) {
  // Both texts come from SoDigitos with two decimals, so comparing them as text compares the
  // amounts. Sent "150050" and invoiced "120000" give "/capture?amount=120000"; equal amounts give
  // "/capture" alone. Just the capture and void paths use the result.
  const std::string valor = p.valorEnviado != p.valorTotalNota ? "?amount=" + p.valorTotalNota : "";
  switch (op.caminho) {
    case Caminho::Nenhum: return "";
    case Caminho::IdLink: return core::Trim(p.idLink);
    case Caminho::PagamentosLink: return core::Trim(p.idLink) + "/payments";
    case Caminho::OrderNumber: return p.orderNumberLink;
    case Caminho::Captura: return p.orderNumberLink + "/capture" + valor;
    case Caminho::Cancelamento: return p.orderNumberLink + "/void" + valor;
  }
  return "";
}

}  // namespace

// Runs one operation from start to end and returns "OK" or a message for the user; exceptions do
// not leave it. The order is read and checked first, then come the resource check, the token, the
// request and the handler that writes the reply. When a handler fails, jsonRetorno still holds the
// reply received.
std::string TCieloCheckout::Executa(const Operacao& op, const std::string& idPedido, std::string& jsonRetorno) {
  jsonRetorno.clear();
  try {
    TTramontaCheckoutConn conn;
    // Has to stay ahead of LePedido, so that the amounts read are those after the update.
    if (op.atualizaPercentual) AtualizarPercentualPreAutorizacao(conn, idPedido);
    std::optional<Pedido> lido = LePedido(conn, idPedido);
    if (!lido) return "Pedido não foi encontrado, Verifique.";
    const Pedido& p = *lido;
    // This check and the ones below use just the order already read, so a refusal costs no request
    // and leaves no write.
    if (p.tipoIntegracaoApi != kTipoIntegracaoCielo)
      return "Espécie de Cobrança não configurada para Checkout Cielo, Verifique.";
    if (op.exigeIdLink && core::Trim(p.idLink).empty()) return "ID Link Checkout Cielo não localizado, Verifique.";
    if (op.exigeOrderNumber && p.orderNumberLink.empty())
      return "Order Number Link não gerado para o pedido, Verifique.";
    if (op.recusaCancelado && p.cartaoSituacao == "C")
      return "A Transação já está cancelado no sistema Cielo, Verifique.";
    // Compared as numbers, in cents: sent 150050 against invoiced 160000 is refused, while a
    // smaller invoice goes on as a partial amount.
    if (op.comparaValores && Numero(p.valorEnviado) < Numero(p.valorTotalNota))
      return "O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, Verifique.";

    // Without the resource nothing is sent, and so nothing came back to
    // record: even a link's deletion is left as it is on the order.
    if (!conn.RecursoHabilitado(p.idIntegracaoApi, op.recurso)) return kRetornoVazio;
    // Stays before the request, which authenticates with OAUTH2 and so needs a token that has not
    // run out.
    ValidarTokenAcesso(conn, p.idIntegracaoApi, idPedido);
    const std::string servico = conn.RetornaNomeServico(p.idIntegracaoApi, op.recurso);
    TJson corpo = op.corpo == Corpo::Vazio ? TJson::object() : DocumentoLink(p, op.corpo == Corpo::Link);
    // The short circuit spares the other operations the query; for them the value is false.
    const bool vigente = op.verificaVigencia && VigenciaAutorizacao(conn, p.sequencial);
    int status = 0;
    std::string resultado =
        conn.RequestJson(p.idIntegracaoApi, op.letra, servico, op.recurso, idPedido, corpo, Parametro(op, p), status,
                         jsonRetorno, op.letra, TAutenticacao::OAUTH2, op.verificaVigencia, vigente);
    // Any other text is the connection's own message: it goes to the caller as it is and no
    // handler runs, so the order keeps its state.
    if (resultado != "OK") return resultado;
    switch (op.retorno) {
      // The letter tells the handler a deletion from the other three link operations.
      case Retorno::Link: ProcessarRetornoLink(conn, p, jsonRetorno, op.letra[0]); break;
      case Retorno::PagamentoLink: ProcessarRetornoPagamentoLink(conn, p, jsonRetorno); break;
      case Retorno::Pagamento: ProcessarRetornoPagamento(conn, p, jsonRetorno); break;
      case Retorno::Captura: ProcessarRetornoTransacao(conn, p, jsonRetorno, true); break;
      case Retorno::Cancelamento: ProcessarRetornoTransacao(conn, p, jsonRetorno, false); break;
    }
    return "OK";
  } catch (const std::exception& e) {
    // An exception's text can hold bytes from elsewhere, such as a database message, so it is made
    // valid UTF-8 before it is returned.
    return net::ValidUtf8(e.what());
  } catch (...) {
    return "Erro desconhecido no Checkout Cielo.";
  }
}

std::string TCieloCheckout::CriarLinkPagamento(const std::string& id, std::string& json) {
  return Executa(kCriarLink, id, json);
}
std::string TCieloCheckout::AtualizarLinkPagamento(const std::string& id, std::string& json) {
  return Executa(kAtualizarLink, id, json);
}
std::string TCieloCheckout::ConsultarLinkPagamento(const std::string& id, std::string& json) {
  // Although a lookup, it writes: the link handler stores the link again, sets the order's states
  // and adds a history row with the validity just read.
  return Executa(kConsultarLink, id, json);
}
std::string TCieloCheckout::ExcluirLinkPagamento(const std::string& id, std::string& json) {
  // The reply's content does not matter here; an "OK" from the connection is enough to clear the
  // link on the order.
  return Executa(kExcluirLink, id, json);
}
std::string TCieloCheckout::ConsultarPagamentoIDLink(const std::string& id, std::string& json) {
  return Executa(kPagamentosLink, id, json);
}
std::string TCieloCheckout::ConsultarPagamentoCheckoutOrderNumber(const std::string& id, std::string& json) {
  return Executa(kPagamentoOrderNumber, id, json);
}
std::string TCieloCheckout::CapturarTransacao(const std::string& id, std::string& json) {
  return Executa(kCapturar, id, json);
}
std::string TCieloCheckout::CancelarTransacao(const std::string& id, std::string& json) {
  return Executa(kCancelar, id, json);
}

// --- status words and member search ----------------------------------------------------------------

namespace {

struct PalavraStatus {
  const char* palavra;
  int numero;
};
// The words are in capitals because the lookup turns the status into capitals first. Portuguese
// and English words for one state share a number, which SituacaoDoPagamento then judges.
constexpr PalavraStatus kStatusPagamento[] = {
    {"PENDENTE", 1},       {"PENDING", 1},      {"PAGO", 2},      {"PAID", 2},         {"NEGADO", 3},
    {"DENIED", 3},         {"EXPIRADO", 4},     {"EXPIRED", 4},   {"CANCELADO", 5},    {"CANCELED", 5},
    {"ANULADO", 5},        {"VOIDED", 5},       {"NÃO FINALIZADO", 6}, {"NOT FINISHED", 6}, {"AUTORIZADO", 7},
    {"AUTHORIZED", 7},     {"CHARGEBACK", 8},
};

// Searches depth first, in member order, and returns the first plain value whose name matches
// without regard to case. In {"a":{"id":1},"id":2} the answer for "id" is 1. The pointer leads
// into the document passed in, which has to stay alive.
const TJson* Procura(const TJson& no, const std::string& campo, int profundidade) {
  if (profundidade > net::kMaxJsonDepth) return nullptr;
  // Only the first element of an array is searched, so a field found in later elements alone
  // counts as not found.
  if (no.is_array()) return no.empty() ? nullptr : Procura(no[0], campo, profundidade + 1);
  if (!no.is_object()) return nullptr;
  for (auto it = no.begin(); it != no.end(); ++it) {
    // An object or array bearing the wanted name is not an answer itself; it is only searched
    // inside.
    if (!it->is_object() && !it->is_array()) {
      if (core::SameText(it.key(), campo)) return &*it;
    } else if (const TJson* achado = Procura(*it, campo, profundidade + 1)) {
      return achado;
    }
  }
  return nullptr;
}

}  // namespace

int TCieloCheckout::TraduzirStatusPagamento(const std::string& status) {
  const std::string palavra = core::UpperCase(core::Trim(status));
  for (const PalavraStatus& s : kStatusPagamento)
    if (palavra == s.palavra) return s.numero;
  // Not an error: 0 makes SituacaoDoPagamento return nullopt, and the reply is left unrecorded.
  return 0;
}

std::string TCieloCheckout::getCamposJsonString(const std::string& json, const std::string& campo) {
  try {
    (void)net::ParseJson(json);  // refuses what nests too deep
    // Members in the order written: the first one found is the answer.
    TJson j = TJson::parse(json);
    const TJson* achado = Procura(j, core::Trim(campo), 0);
    if (!achado) return "";
    // Text comes without quotes and numbers and booleans as JSON writes them. Null gives "", the
    // same as a field not found or a text that is not JSON.
    return achado->is_string() ? achado->get<std::string>() : achado->is_null() ? "" : achado->dump();
  } catch (const std::exception&) {
    return "";
  }
}

}  // namespace nf::integracoes
