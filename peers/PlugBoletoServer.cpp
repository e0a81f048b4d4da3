// PlugBoletoServer: the registration service's five requests, its header
// check, the scripted replies and the record of requests.
#include "peers/PlugBoletoServer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

#include <nlohmann/json.hpp>

namespace peers {

namespace {

using Json = nlohmann::ordered_json;

// The size check keeps b[i] in range. The casts matter because tolower is undefined for negative
// char values, which bytes above 0x7F can be.
bool IguaisSemCaixa(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Latin-1 bytes equal their Unicode code points, so two UTF-8 bytes are enough from 0x80 up. For
// 0xE7 the top bits give 0xC0 | 3 = 0xC3 and the low six give 0x80 | 0x27 = 0xA7.
std::string Latin1ParaUtf8(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Empty pieces are dropped: "a,,b," gives a and b, and an empty string gives an empty list.
std::vector<std::string> Separa(const std::string& s, char sep) {
  std::vector<std::string> partes;
  std::string atual;
  for (char c : s) {
    if (c == sep) {
      if (!atual.empty()) partes.push_back(atual);
      atual.clear();
    } else {
      atual += c;
    }
  }
  if (!atual.empty()) partes.push_back(atual);
  return partes;
}

// Operacao matches on this path and Dispatch cuts the same length off to get the protocol, so both
// must go on using this one constant.
const char* const kImpressao = "/api/v1/boletos/impressao/lote";

std::string Operacao(const std::string& metodo, const std::string& caminho) {
  if (metodo == "POST" && caminho == "/api/v1/boletos/lote") return "incluir";
  if (metodo == "GET" && caminho == "/api/v1/boletos") return "consultar";
  if (metodo == "POST" && caminho == kImpressao) return "imprimir";
  // rfind with position 0 is a starts-with test. The added slash means that a GET of the bare
  // print path is not a download.
  if (metodo == "GET" && caminho.rfind(std::string(kImpressao) + "/", 0) == 0) return "baixar";
  return "";
}

std::string Erro(const std::string& mensagem) {
  return Json{{"_status", "erro"}, {"_mensagem", mensagem}}.dump();
}

}  // namespace

// Names are compared without regard to case, as HTTP requires, and the first match wins.
std::string PlugBoletoRequest::Header(const std::string& name) const {
  for (const auto& [n, v] : Headers)
    if (IguaisSemCaixa(n, name)) return v;
  return "";
}

std::string PlugBoletoRequest::BodyUtf8() const { return Latin1ParaUtf8(Body); }

// Both patterns match every path, so unknown ones also reach Handle and are recorded before their
// 404. Nothing is served until Start is called.
PlugBoletoServer::PlugBoletoServer(PlugBoletoCredentials credentials) : credentials_(std::move(credentials)) {
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
  http_.Server().Get(R"(/.*)", handler);
  http_.Server().Post(R"(/.*)", handler);
}

PlugBoletoServer::~PlugBoletoServer() { Stop(); }

void PlugBoletoServer::Start() { http_.Start(); }
void PlugBoletoServer::Stop() { http_.Stop(); }

void PlugBoletoServer::ReplyNext(const std::string& operation, int status, const std::string& body, int count,
                                 int skip) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Each reply is a separate entry with the same skip. With count 2 and skip 1, the first request
  // is served as usual and lowers both entries to 0; the second and third then use up one entry
  // each.
  for (int i = 0; i < count; ++i) scripts_.push_back({operation, Reply{status, body}, skip});
}

// Failures queue up, one for each inclusion. The text is parsed only when Incluir uses it.
void PlugBoletoServer::FailNext(const std::string& errosJson) {
  std::lock_guard<std::mutex> lock(mutex_);
  failures_.push_back(errosJson);
}

// An unknown id changes nothing. Leaving out motivo clears the earlier reason.
void PlugBoletoServer::SetSituacao(const std::string& id, const std::string& situacao, const std::string& motivo) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (PlugBoletoRecord& b : boletos_)
    if (b.IdIntegracao == id) b.Situacao = situacao, b.Motivo = motivo;
}

// Ids are not checked for duplicates; two records with the same id would both be returned by
// Consultar.
void PlugBoletoServer::PutBoleto(const PlugBoletoRecord& boleto) {
  std::lock_guard<std::mutex> lock(mutex_);
  boletos_.push_back(boleto);
}

// Only the boleto goes: protocols already issued still name the id in their PDF.
void PlugBoletoServer::Forget(const std::string& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(boletos_, [&](const PlugBoletoRecord& b) { return b.IdIntegracao == id; });
}

std::vector<PlugBoletoRecord> PlugBoletoServer::Boletos() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return boletos_;
}

std::vector<PlugBoletoRequest> PlugBoletoServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<PlugBoletoRequest> PlugBoletoServer::Requests(const std::string& operation) const {
  std::vector<PlugBoletoRequest> r;
  // Filters the copy made by the other overload, which takes the lock. Locking here as well would
  // deadlock, since the mutex is not recursive.
  for (const PlugBoletoRequest& q : Requests())
    if (q.Operation == operation) r.push_back(q);
  return r;
}

std::vector<std::vector<std::string>> PlugBoletoServer::PrintRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return printRequests_;
}

void PlugBoletoServer::Handle(const httplib::Request& req, httplib::Response& res) {
  PlugBoletoRequest r;
  r.Method = req.method;
  r.Path = req.path;
  r.Operation = Operacao(req.method, req.path);
  r.Body = req.body;
  size_t q = req.target.find('?');
  // Taken from the raw target, so percent escapes stay as the client sent them.
  if (q != std::string::npos) r.Query = req.target.substr(q + 1);
  for (const auto& [n, v] : req.headers) r.Headers.emplace_back(n, v);
  Reply reply;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Checked before the scripts, so a request with wrong headers does not use up a scripted reply
    // or lower a skip count. A missing header reads as "" and is compared like any other value.
    if (r.Header("cnpj-sh") != credentials_.CnpjSH || r.Header("token-sh") != credentials_.TokenSH ||
        r.Header("cnpj-cedente") != credentials_.CnpjCedente) {
      reply = Reply{401, Erro("Software house ou cedente não autorizado")};
    } else {
      bool scripted = false;
      for (auto it = scripts_.begin(); it != scripts_.end(); ++it)
        if (it->operation == r.Operation) {
          // Only the first script of the operation decides. While it still waits, this request is
          // served by Dispatch.
          if (it->skip > 0) {
            // Every script of this operation waits for the same requests.
            for (Script& s : scripts_)
              if (s.operation == r.Operation && s.skip > 0) --s.skip;
            break;
          }
          reply = it->reply;
          // The reply is copied before the erase, and the loop must end right after it, because
          // erasing from a deque invalidates the iterator.
          scripts_.erase(it);
          scripted = true;
          break;
        }
      // Runs with mutex_ held, so Dispatch and the methods it calls use the shared state without
      // locking and must not call the public accessors.
      if (!scripted) reply = Dispatch(r, req);
    }
    r.Status = reply.status;
    // Stored with its final status before the response is sent, so a client that has its answer
    // can already find the request in Requests.
    requests_.push_back(r);
  }
  res.status = reply.status;
  res.set_content(reply.body, reply.contentType);
}

PlugBoletoServer::Reply PlugBoletoServer::Dispatch(const PlugBoletoRequest& r, const httplib::Request& req) {
  if (r.Operation == "incluir") return Incluir(r);
  if (r.Operation == "consultar") {
    // The capitalised spelling wins if both are sent; with neither, the list is empty and the
    // query succeeds with no data.
    std::string ids = req.has_param("IdIntegracao") ? req.get_param_value("IdIntegracao")
                                                   : req.get_param_value("idIntegracao");
    return Consultar(ids);
  }
  if (r.Operation == "imprimir") return Imprimir(r);
  // The 1 skips the slash after the print path, leaving for example "PRT1".
  if (r.Operation == "baixar") return Baixar(r.Path.substr(std::string(kImpressao).size() + 1));
  return Reply{404, Erro("Recurso não encontrado")};
}

PlugBoletoServer::Reply PlugBoletoServer::Incluir(const PlugBoletoRequest& r) {
  // With exceptions turned off, a bad body comes back as a discarded value, which the next check
  // turns into a 400.
  Json lote = Json::parse(r.BodyUtf8(), nullptr, false);
  if (lote.is_discarded() || !lote.is_array() || lote.size() != 1 || !lote[0].is_object())
    return Reply{400, Erro("O corpo deve ser um array JSON com um boleto")};
  // Reached only with a well-formed body, so a 400 leaves the queued failure for the next
  // inclusion. A refused boleto is not stored and takes no id.
  if (!failures_.empty()) {
    Json erros = Json::parse(failures_.front(), nullptr, false);
    failures_.pop_front();
    Json falha = {{"_status", "falha"}, {"_mensagem", "Falha ao salvar boleto"}, {"_erro", {{"erros", erros}}}};
    // The transport status and the outer _status report success; only the _falha list shows the
    // refusal. Json::array() keeps the other list an empty array.
    return Reply{200, Json{{"_status", "sucesso"},
                           {"_dados", {{"_sucesso", Json::array()}, {"_falha", Json::array({falha})}}}}
                          .dump()};
  }
  PlugBoletoRecord b;
  char id[32];
  // Padded to six digits, so a counter of 12 gives "PB-000012"; the buffer has room for any int.
  std::snprintf(id, sizeof id, "PB-%06d", nextId_++);
  b.IdIntegracao = id;
  b.NossoNumero = lote[0].value("TituloNossoNumero", "");
  // The parsed object written out again: compact UTF-8 with its keys in the order sent, not the
  // original bytes.
  b.Documento = lote[0].dump();
  boletos_.push_back(b);
  // The reply says SALVO, while the stored record starts as REGISTRADO, which is what a later
  // query returns.
  Json sucesso = {{"idintegracao", b.IdIntegracao},
                  {"situacao", "SALVO"},
                  {"TituloNumeroDocumento", lote[0].value("TituloNumeroDocumento", "")},
                  {"TituloNossoNumero", b.NossoNumero}};
  return Reply{
      200, Json{{"_status", "sucesso"}, {"_dados", {{"_sucesso", Json::array({sucesso})}, {"_falha", Json::array()}}}}
               .dump()};
}

PlugBoletoServer::Reply PlugBoletoServer::Consultar(const std::string& ids) {
  Json dados = Json::array();
  // Results follow the order of the ids asked for, not of storage, and an id asked for twice is
  // returned twice.
  for (const std::string& id : Separa(ids, ','))
    for (const PlugBoletoRecord& b : boletos_)
      if (b.IdIntegracao == id)
        dados.push_back({{"idintegracao", b.IdIntegracao}, {"situacao", b.Situacao}, {"motivo", b.Motivo}});
  return Reply{200, Json{{"_status", "sucesso"}, {"_dados", dados}}.dump()};
}

PlugBoletoServer::Reply PlugBoletoServer::Imprimir(const PlugBoletoRequest& r) {
  Json pedido = Json::parse(r.BodyUtf8(), nullptr, false);
  if (pedido.is_discarded() || !pedido.is_object() || !pedido.contains("Boletos") || !pedido["Boletos"].is_array())
    return Reply{400, Erro("O pedido de impressão deve ter a lista Boletos")};
  std::vector<std::string> ids;
  // An id sent as a number is kept as its JSON text, so 7 becomes "7".
  for (const Json& id : pedido["Boletos"]) ids.push_back(id.is_string() ? id.get<std::string>() : id.dump());
  // Recorded before the situation check, so refused prints are listed as well; a malformed request
  // is not.
  printRequests_.push_back(ids);
  // One boleto in FALHA refuses the whole request, and no protocol number is used. Ids the service
  // does not hold pass this check.
  for (const std::string& id : ids)
    for (const PlugBoletoRecord& b : boletos_)
      if (b.IdIntegracao == id && b.Situacao == "FALHA")
        return Reply{200, Json{{"_status", "erro"},
                               {"_mensagem", "Boleto " + id + " em situação FALHA"},
                               {"_dados", {{"situacao", "FALHA"}}}}
                              .dump()};
  std::string protocolo = "PRT" + std::to_string(nextProtocol_++);
  // Keeps the ids for Baixar. The download is ready at once, although the reply says PROCESSANDO.
  protocols_[protocolo] = ids;
  return Reply{200, Json{{"_status", "sucesso"}, {"_dados", {{"situacao", "PROCESSANDO"}, {"protocolo", protocolo}}}}
                        .dump()};
}

PlugBoletoServer::Reply PlugBoletoServer::Baixar(const std::string& protocolo) {
  // The protocol is not removed, so it can be downloaded again with the same result.
  auto it = protocols_.find(protocolo);
  if (it == protocols_.end()) return Reply{404, Erro("Protocolo não encontrado")};
  return Reply{200, PdfFor(protocolo, it->second), "application/pdf"};
}

std::string PlugBoletoServer::PdfFor(const std::string& protocolo, const std::vector<std::string>& ids) {
  // One page of Helvetica text; ids and protocols are letters, digits, "-"
  // and "_", so they need no escaping inside a PDF string.
  std::string conteudo = "BT /F1 12 Tf 72 720 Td (PlugBoleto " + protocolo + ") Tj";
  for (const std::string& id : ids) {
    // Drops characters such as parentheses and backslashes, which have a meaning inside a PDF
    // string: "A(1)" is written as A1.
    std::string seguro;
    for (char c : id)
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') seguro += c;
    // Td moves relative to the line before, so the baselines fall at 720, 704, 688 and so on down
    // the page.
    conteudo += " 0 -16 Td (Boleto " + seguro + ") Tj";
  }
  conteudo += " ET";
  // Position gives the object number: the entry at index 0 is object 1. The references such as "2
  // 0 R" rely on this order, so inserting or moving an entry means renumbering them.
  std::vector<std::string> objetos = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(conteudo.size()) + " >>\nstream\n" + conteudo + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> posicoes;
  for (size_t i = 0; i < objetos.size(); ++i) {
    // The offset is taken before the object is appended, so it points at the object's first byte;
    // the first one is 9, the length of the header line.
    posicoes.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objetos[i] + "\nendobj\n";
  }
  size_t xref = pdf.size();
  // The count is one more than the objects because entry 0 is the head of the free list.
  pdf += "xref\n0 " + std::to_string(objetos.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t p : posicoes) {
    char linha[32];
    // A cross-reference entry must be exactly 20 bytes, which is why a space stands before the
    // newline: 10 + 1 + 5 + 1 + 1 + 2.
    std::snprintf(linha, sizeof linha, "%010zu 00000 n \n", p);
    pdf += linha;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objetos.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace peers
