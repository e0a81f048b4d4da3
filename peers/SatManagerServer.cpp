// The local SAT manager: the cookie check, the coupons it issued, and the
// envia, consultaoffline, cancela and imprime requests.
#include "peers/SatManagerServer.h"

#include <algorithm>

#include "peers/FormFields.h"

namespace peers {

namespace {

// The value of "name=" in the text's lines; "" when absent.
std::string Linha(const std::string& texto, const std::string& nome) {
  // Lines end at "\n" and a trailing "\r" is dropped, so the last line counts even without a line
  // break. The "=" is part of the comparison, so a longer name that merely starts with nome does
  // not match. "IdIntegracao=77\r\n" gives "77", and the first match wins.
  size_t inicio = 0;
  while (inicio < texto.size()) {
    size_t fim = texto.find('\n', inicio);
    std::string l = texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (LowerAscii(l.substr(0, nome.size() + 1)) == LowerAscii(nome) + "=") return l.substr(nome.size() + 1);
    if (fim == std::string::npos) break;
    inicio = fim + 1;
  }
  return "";
}

}  // namespace

std::string SatRequest::Field(const std::string& name) const {
  // The first field with the name wins when a query repeats it.
  for (const auto& [n, v] : Fields)
    if (LowerAscii(n) == LowerAscii(name)) return v;
  return "";
}

SatManagerServer::SatManagerServer(ManagerCredentials credentials, std::string delimiter)
    : credentials_(std::move(credentials)), delimiter_(std::move(delimiter)) {
  // The handler is set before Start, so no request can arrive without it. It holds this, which
  // stays valid because the class can not be copied.
  HandleEveryRequest(http_.Server(), [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
}

// Stops the server before the members go: http_ is declared first and so destroyed last, after the
// lock and the lists the handlers use.
SatManagerServer::~SatManagerServer() { Stop(); }

void SatManagerServer::Start() { http_.Start(); }
void SatManagerServer::Stop() { http_.Stop(); }

void SatManagerServer::PutCoupon(const SatCoupon& coupon) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& c : coupons_)
    if (c.IdIntegracao == coupon.IdIntegracao) {
      // Replaced in place, so an id has one entry and keeps its position in the list.
      c = coupon;
      return;
    }
  coupons_.push_back(coupon);
}

std::optional<SatCoupon> SatManagerServer::Coupon(const std::string& idIntegracao) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The caller gets a copy, taken under the lock; later requests do not change it.
  for (const auto& c : coupons_)
    if (c.IdIntegracao == idIntegracao) return c;
  return std::nullopt;
}

void SatManagerServer::ReplyNext(const std::string& operation, const std::string& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Stored under the lower-case name because Dispatch looks it up that way. Several bodies for one
  // operation are answered in the order they were added.
  scripted_[LowerAscii(operation)].push_back(body);
}

void SatManagerServer::CancelNext(const std::string& status, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Taken by a cancela whose key is found; one that names an unknown coupon leaves the queue as it
  // was.
  cancels_.emplace_back(status, text);
}

std::vector<SatRequest> SatManagerServer::Requests(const std::string& operation) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<SatRequest> out;
  // Downloads under "/arquivos/" have an empty Operation, so they show up only when no operation
  // is asked for.
  for (const auto& r : requests_)
    if (operation.empty() || LowerAscii(r.Operation) == LowerAscii(operation)) out.push_back(r);
  return out;
}

std::vector<SatPrint> SatManagerServer::Prints() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return prints_;
}

void SatManagerServer::Handle(const httplib::Request& req, httplib::Response& res) {
  SatRequest r;
  r.Method = req.method;
  r.Path = req.path;
  // The query is cut from the raw target, so Query keeps its percent-encoding while Fields holds
  // the decoded values.
  size_t q = req.target.find('?');
  r.Query = q == std::string::npos ? "" : req.target.substr(q + 1);
  r.Fields = FormFields(r.Query);
  r.Body = req.body;
  r.Texto = FormDecode(req.body);
  r.Cookie = req.get_header_value("Cookie");
  const std::string prefixo = "/ManagerAPIWeb/nfce/";
  if (r.Path.rfind(prefixo, 0) == 0) r.Operation = r.Path.substr(prefixo.size());
  Reply reply;
  {
    // One lock covers the record and the answer, so requests are handled one at a time. Dispatch
    // and its helpers run with it held and must not call the public members that lock: std::mutex
    // can not be taken twice by a thread.
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before Dispatch, so refused and unknown requests are in the list too.
    requests_.push_back(r);
    reply = Dispatch(r);
  }
  res.status = reply.status;
  const bool pdf = r.Path.rfind("/arquivos/", 0) == 0 && reply.status == 200;
  res.set_content(reply.body, pdf ? "application/pdf" : "text/plain; charset=utf-8");
}

bool SatManagerServer::Authorized(const std::string& cookie) const {
  const std::string esperado = "ManagerAPIWeb=cnpj=" + credentials_.Cnpj + "&grupo=" + credentials_.Grupo +
                               "&usuario=" + credentials_.Usuario + "&senha=" + credentials_.Senha;
  size_t p = cookie.find(esperado);
  if (p == std::string::npos) return false;
  size_t fim = p + esperado.size();
  // The credentials must end the header or be followed by ";". Otherwise a longer password that
  // begins with the right one would pass.
  return fim == cookie.size() || cookie[fim] == ';';
}

std::string SatManagerServer::Exception(const std::string& name, const std::string& message) const {
  return "EXCEPTION" + delimiter_ + name + delimiter_ + message;
}

SatCoupon* SatManagerServer::Find(const std::string& idOrKey) {
  // Matches the id or the key, so callers compare the field they meant afterwards. The pointer
  // goes into coupons_ and holds until the list grows; an empty text matches nothing.
  for (auto& c : coupons_)
    if (!idOrKey.empty() && (c.IdIntegracao == idOrKey || c.Chave == idOrKey)) return &c;
  return nullptr;
}

SatManagerServer::Reply SatManagerServer::Dispatch(const SatRequest& r) {
  const std::string& d = delimiter_;
  // Files come before the cookie check, so a plain download of a printed address works. The 10 cut
  // off below is the length of "/arquivos/".
  if (r.Path.rfind("/arquivos/", 0) == 0) {
    auto it = files_.find(r.Path.substr(10));
    if (it == files_.end()) return {404, "Arquivo não encontrado: " + r.Path};
    return {200, it->second};
  }
  const std::string op = LowerAscii(r.Operation);
  if (op != "envia" && op != "consultaoffline" && op != "cancela" && op != "imprime")
    return {404, "Operação desconhecida: " + r.Path};
  // Refusals and other manager errors go out with HTTP status 200; the client tells them by the
  // "EXCEPTION" at the start of the body.
  if (!Authorized(r.Cookie))
    return {200, Exception("EspdManLoginException", "Acesso negado: cookie ManagerAPIWeb ausente ou credenciais inválidas")};
  auto script = scripted_.find(op);
  // A scripted body is used up by a request that passed the cookie check and returns before any
  // coupon or print job is touched.
  if (script != scripted_.end() && !script->second.empty()) {
    std::string body = script->second.front();
    script->second.erase(script->second.begin());
    return {200, body};
  }
  if (op == "envia") {
    const std::string id = Linha(r.Texto, "IdIntegracao");
    if (id.empty()) return {200, Exception("EspdManSATException", "IdIntegracao não informado")};
    SatCoupon c;
    c.IdIntegracao = id;
    c.Numero = std::to_string(next_++);
    std::string numero = c.Numero;
    // Pads to six digits: 1001 becomes "001001". The min keeps the unsigned subtraction from
    // wrapping when the number is longer than six.
    numero.insert(0, 6 - std::min<size_t>(6, numero.size()), '0');
    c.Chave = "35260312345678000199590009000" + numero + "123456789";
    // 29 fixed digits, 6 of the number and 9 more already make 44, so this changes nothing until
    // the number passes six digits, when the key is cut to length.
    c.Chave.resize(44, '0');
    c.Protocolo = "SAT" + c.Numero;
    c.Data = "2026-03-02";
    c.Hora = "10:15:30";
    c.Texto = r.Texto;
    const std::string impressora = Linha(r.Texto, "Impressora");
    if (!impressora.empty()) prints_.push_back({c.Chave, impressora, "1"});
    bool trocou = false;
    // Sending an id again replaces its coupon with a new number, key and protocol, so the earlier
    // key is no longer found.
    for (auto& x : coupons_)
      if (x.IdIntegracao == id) x = c, trocou = true;
    if (!trocou) coupons_.push_back(c);
    return {200, c.Protocolo + d + c.Chave + d + c.Stat + d + "Emitido com sucesso + conteudo notas."};
  }
  if (op == "consultaoffline") {
    std::string filtro = r.Field("filtro");
    const std::string marca = "idintegracao=";
    // "idintegracao=77" gives "77"; another filter gives "", which Find matches to no coupon.
    const std::string id = LowerAscii(filtro.substr(0, marca.size())) == marca ? filtro.substr(marca.size()) : "";
    SatCoupon* c = LowerAscii(r.Field("consulta")) == "sat" ? Find(id) : nullptr;
    // Find also accepts a key, so the id is compared again: a key given as idintegracao finds
    // nothing.
    if (!c || c->IdIntegracao != id) return {200, "Nenhum registro foi encontrado"};
    return {200, c->Chave + d + "1" + d + c->Stat + d + "Consulta realizada" + d + c->Data + d + c->Hora + d +
                     c->Numero + d + "42.50" + d + "" + d + c->Descricao};
  }
  if (op == "cancela") {
    const std::string marca = "chavenota=";
    if (LowerAscii(r.Texto.substr(0, marca.size())) != marca)
      return {200, Exception("EspdManSATException", "chavenota não informada")};
    // All that follows the marker is the key, so a further "&name=value" in the body becomes part
    // of it and the coupon is not found.
    const std::string chave = r.Texto.substr(marca.size());
    SatCoupon* c = Find(chave);
    if (!c || c->Chave != chave)
      return {200, Exception("EspdManSATHandleNotFoundException", "Cupom " + chave + " não foi encontrado")};
    if (!cancels_.empty()) {
      auto [status, texto] = cancels_.front();
      cancels_.erase(cancels_.begin());
      // The scripted status goes into the reply alone; the coupon keeps its Stat and Descricao.
      return {200, "CANC" + c->Numero + d + status + d + texto};
    }
    c->Stat = "07000";
    c->Descricao = "Cupom cancelado com sucesso";
    return {200, "CANC" + c->Numero + d + c->Stat + d + c->Descricao};
  }
  // imprime
  const std::string chave = r.Field("ChaveNota");
  SatCoupon* c = Find(chave);
  if (!c || c->Chave != chave)
    return {200, Exception("EspdManSATHandleNotFoundException", "Cupom " + chave + " não foi encontrado")};
  if (r.Field("Url") == "1") {
    files_[chave + ".pdf"] = "%PDF-1.4\n% CF-e " + chave + "\n%%EOF\n";
    std::string nome;
    // The key goes into a URL, so other characters are percent-encoded: "/" is 0x2F and becomes
    // "%2F". Taking ch as unsigned keeps isalnum defined and the hex indexes within 0 to 15.
    for (unsigned char ch : chave) {
      static const char* hex = "0123456789ABCDEF";
      if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.') nome += static_cast<char>(ch);
      else nome += std::string("%") + hex[ch >> 4] + hex[ch & 15];
    }
    return {200, BaseUrl() + "/arquivos/" + nome + ".pdf"};
  }
  // Printer and quantity are kept as sent, "" when the request leaves them out.
  prints_.push_back({chave, r.Field("Impressora"), r.Field("quantidade")});
  return {200, "Impressão enviada"};
}

}  // namespace peers
