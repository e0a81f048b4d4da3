// AverbacaoServer: the call's shape and account checks, the registrations it
// holds, the scripted replies and the record of requests.
#include "peers/AverbacaoServer.h"

#include <cstdio>
#include <functional>
#include <sstream>

#include <pugixml.hpp>

#include "platform/core/DateTime.h"
#include "platform/core/Format.h"

namespace peers {

namespace {

const char kEnvNs[] = "http://schemas.xmlsoap.org/soap/envelope/";
const char kNs[] = "urn:ATMWebSvr";
// The quotes are part of the value: the header is compared as sent, so an unquoted SOAPAction is
// refused.
const char kAcao[] = "\"urn:ATMWebSvr#averbaCTe20\"";

std::string Local(const char* nome) {
  std::string n = nome;
  size_t p = n.find(':');
  return p == std::string::npos ? n : n.substr(p + 1);
}

// Resolves the node's prefix by walking up its ancestors, so the innermost declaration wins: for
// "ns1:averbaCTe20" it looks for "xmlns:ns1" on the element, then on Body, then on Envelope. An
// undeclared prefix gives "".
std::string NamespaceDe(pugi::xml_node no) {
  std::string n = no.name();
  size_t p = n.find(':');
  std::string atributo = p == std::string::npos ? "xmlns" : "xmlns:" + n.substr(0, p);
  for (pugi::xml_node a = no; a; a = a.parent())
    if (auto x = a.attribute(atributo.c_str())) return x.value();
  return "";
}

// Looks at direct children and ignores prefixes, so a client may choose its own. Without a match
// it returns a null node, which pugixml lets callers query further and which reads as empty text.
pugi::xml_node Filho(pugi::xml_node no, const std::string& nome) {
  for (auto c = no.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && Local(c.name()) == nome) return c;
  return {};
}

// Depth first, each element before its descendants, so the result is the first match in document
// order. The starting node itself is not tested.
pugi::xml_node Procura(pugi::xml_node no, const std::string& nome) {
  for (auto c = no.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (Local(c.name()) == nome) return c;
    if (auto d = Procura(c, nome)) return d;
  }
  return {};
}

std::string Serializa(const pugi::xml_document& doc, pugi::xml_encoding encoding, unsigned flags) {
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | flags, encoding);
  return out.str();
}

// The callback fills Body before the document is serialised; the node it gets belongs to the local
// document and must not be kept afterwards.
std::string Envelope(const std::function<void(pugi::xml_node body)>& corpo) {
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "ISO-8859-1";
  auto env = doc.append_child("SOAP-ENV:Envelope");
  env.append_attribute("xmlns:SOAP-ENV") = kEnvNs;
  env.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
  env.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  corpo(env.append_child("SOAP-ENV:Body"));
  // The bytes have to be Latin-1 to agree with the declaration above and with the charset Handle
  // sends.
  return Serializa(doc, pugi::encoding_latin1, 0);
}

std::string Falha(const std::string& texto) {
  return Envelope([&](pugi::xml_node body) {
    auto f = body.append_child("SOAP-ENV:Fault");
    f.append_child("faultcode").text() = "SOAP-ENV:Server";
    f.append_child("faultstring").text() = texto.c_str();
  });
}

}  // namespace

// The handler captures this, which is why the object can be neither copied nor moved to another
// address.
AverbacaoServer::AverbacaoServer(AverbacaoConta conta) : conta_(std::move(conta)) {
  http_.Server().Post("/index.soap",
                      [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
}

// Stopping comes first because members are destroyed in reverse order: the mutex, the maps and the
// record go before http_, and a worker still in Handle would use them.
AverbacaoServer::~AverbacaoServer() { Stop(); }

void AverbacaoServer::Start() { http_.Start(); }
void AverbacaoServer::Stop() { http_.Stop(); }

void AverbacaoServer::SetModoTeste(bool teste) {
  std::lock_guard<std::mutex> lock(mutex_);
  teste_ = teste;
}

void AverbacaoServer::SetSemData(bool semData) {
  std::lock_guard<std::mutex> lock(mutex_);
  semData_ = semData;
}

void AverbacaoServer::SetDataHora(const std::string& data, const std::string& hora) {
  std::lock_guard<std::mutex> lock(mutex_);
  data_ = data;
  hora_ = hora;
}

// Scripts form a queue: each one serves a single call, in the order they were added, whatever
// their kind.
void AverbacaoServer::ErroProximo(const std::string& codigo, const std::string& descricao) {
  std::lock_guard<std::mutex> lock(mutex_);
  scripts_.push_back({Script::Erro, codigo, descricao});
}

void AverbacaoServer::XmlInvalidoProximo() {
  std::lock_guard<std::mutex> lock(mutex_);
  scripts_.push_back({Script::Invalido, "", ""});
}

void AverbacaoServer::FalhaSoapProxima(const std::string& texto) {
  std::lock_guard<std::mutex> lock(mutex_);
  scripts_.push_back({Script::Falha, "", texto});
}

// A key already held gets the new protocol in place of the old one.
void AverbacaoServer::PutAverbado(const std::string& chave, const std::string& protocolo) {
  std::lock_guard<std::mutex> lock(mutex_);
  averbados_[chave] = protocolo;
}

std::string AverbacaoServer::Protocolo(const std::string& chave) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = averbados_.find(chave);
  return it == averbados_.end() ? "" : it->second;
}

std::vector<AverbacaoRequest> AverbacaoServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::string AverbacaoServer::NumeroDaChave(const std::string& chave) {
  if (chave.size() != 44) return "";
  // The number takes nine characters from position 25, and the conversion drops leading zeros:
  // "000000123" gives "123".
  return std::to_string(std::stoll(chave.substr(25, 9)));
}

void AverbacaoServer::Handle(const httplib::Request& req, httplib::Response& res) {
  AverbacaoRequest r;
  r.Path = req.path;
  r.SoapAction = req.get_header_value("SOAPAction");
  r.ContentType = req.get_header_value("Content-Type");
  r.Body = req.body;
  bool falha = false;
  std::string textoFalha;
  std::string resposta;
  {
    // The lock covers the decision and the record together, so the record's order is the order in
    // which calls were decided. Building the HTTP answer below needs only locals.
    std::lock_guard<std::mutex> lock(mutex_);
    resposta = Responde(r, falha, textoFalha);
    r.Resposta = falha ? "" : resposta;
    // Recorded before the answer is set, so a client that has its reply will find the call in
    // Requests(); refused calls are recorded too.
    requests_.push_back(r);
  }
  const char* tipo = "text/xml; charset=ISO-8859-1";
  if (falha) {
    res.status = 500;
    res.set_content(Falha(textoFalha), tipo);
    return;
  }
  res.set_content(Envelope([&](pugi::xml_node body) {
                    auto op = body.append_child("ns1:averbaCTe20Response");
                    op.append_attribute("xmlns:ns1") = kNs;
                    auto ret = op.append_child("return");
                    ret.append_attribute("xsi:type") = "xsd:string";
                    // Assigning as text escapes the reply, so its XML travels as a string inside
                    // return and not as child elements.
                    ret.text() = resposta.c_str();
                  }),
                  tipo);
}

// Runs under the lock.
std::string AverbacaoServer::Responde(AverbacaoRequest& r, bool& falha, std::string& textoFalha) {
  auto recusa = [&](const std::string& texto) {
    falha = true;
    textoFalha = texto;
    return std::string();
  };
  pugi::xml_document pedido;
  // The body is read as Latin-1 whatever its declaration says. pugixml holds text as UTF-8, so
  // every field read from it below is UTF-8.
  if (!pedido.load_buffer(r.Body.data(), r.Body.size(), pugi::parse_default, pugi::encoding_latin1))
    return recusa("Requisição inválida");
  auto env = pedido.document_element();
  auto body = Filho(env, "Body");
  pugi::xml_node op;
  // Stops at the first element of Body, skipping text and comments; op stays null when Body is
  // empty or absent.
  for (auto c = body.first_child(); c && !op; c = c.next_sibling())
    if (c.type() == pugi::node_element) op = c;
  if (Local(env.name()) != "Envelope" || NamespaceDe(env) != kEnvNs || !op) return recusa("Requisição inválida");
  // These fields are filled before the checks below, so the record of a refused call still shows
  // what was sent. Only a request without a proper envelope leaves them blank.
  r.Operacao = Local(op.name());
  r.Namespace = NamespaceDe(op);
  for (auto c = op.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) r.Argumentos.push_back(c.name());
  r.Usuario = Filho(op, "usuario").text().get();
  r.Senha = Filho(op, "senha").text().get();
  r.CodigoAtm = Filho(op, "codatm").text().get();
  r.Xml = Filho(op, "xmlCTe").text().get();
  if (r.Operacao != "averbaCTe20" || r.Namespace != kNs || r.SoapAction != kAcao)
    return recusa("Operação desconhecida");
  if (r.Usuario != conta_.Usuario || r.Senha != conta_.Senha || r.CodigoAtm != conta_.CodigoAtm)
    return recusa("Usuário, senha ou código AT&M inválido");

  // Scripts are looked at after the shape and account checks, so a refused call does not use one
  // up.
  if (!scripts_.empty()) {
    Script s = scripts_.front();
    scripts_.pop_front();
    if (s.kind == Script::Falha) return recusa(s.texto);
    // Left unclosed on purpose of the script, yet returned as a normal result: the SOAP envelope
    // stays valid and only the string inside it fails to parse.
    if (s.kind == Script::Invalido) return "<Response><AVERBADO><NUMDOC>1</NUMDOC>";
    // A scripted error: built below with its code.
    scripts_.push_front(s);
  }

  pugi::xml_document cte;
  std::string chave;
  bool cancelamento = false;
  // A document that does not parse leaves the key empty and ends in the "003" error below, unless
  // a scripted error comes first.
  if (cte.load_string(r.Xml.c_str())) {
    std::string raiz = Local(cte.document_element().name());
    // Leaving out the first letter matches both "eventoCTe" and "procEventoCTe", whose capitals
    // differ.
    cancelamento = raiz.find("vento") != std::string::npos;
    if (auto ch = Procura(cte, "chCTe")) chave = ch.text().get();
    // The local document manager's XMLs name the key so.
    if (chave.empty())
      if (auto ch = Procura(cte, "chave")) chave = ch.text().get();
    if (chave.empty())
      if (auto inf = Procura(cte, "infCte")) {
        chave = inf.attribute("Id").value();
        // The Id attribute is the key with "CTe" in front; without the prefix the 44 characters
        // remain.
        if (chave.rfind("CTe", 0) == 0) chave = chave.substr(3);
      }
  }

  pugi::xml_document resposta;
  auto raiz = resposta.append_child("Response");
  // Series and issuer are cut from fixed positions of the key, so series "001" is shown as "1". A
  // key of any other length leaves both empty.
  auto cabecalho = [&](pugi::xml_node no) {
    no.append_child("NUMDOC").text() = NumeroDaChave(chave).c_str();
    no.append_child("SERIEDOC").text() = chave.size() == 44 ? std::to_string(std::stoi(chave.substr(22, 3))).c_str() : "";
    no.append_child("FILIALDOC").text() = "1";
    no.append_child("CNPJEMISSOR").text() = chave.size() == 44 ? chave.substr(6, 14).c_str() : "";
  };
  // Date and time are overridden separately, so one can be fixed while the other follows the
  // clock; semData_ empties both regardless.
  auto protocolo = [&](pugi::xml_node no, const std::string& numero) {
    auto p = no.append_child("PROTOCOLO");
    core::TDateTime agora = core::Now();
    std::string data = !data_.empty() ? data_ : core::FormatDateTime("dd/mm/yyyy", agora);
    std::string hora = !hora_.empty() ? hora_ : core::FormatDateTime("hh:nn:ss", agora);
    p.append_child("DATA").text() = semData_ ? "" : data.c_str();
    p.append_child("HORA").text() = semData_ ? "" : hora.c_str();
    p.append_child("PROTOCOLONUMERO").text() = numero.c_str();
  };
  auto erro = [&](const std::string& codigo, const std::string& descricao) {
    auto e = raiz.append_child("ERRO");
    cabecalho(e);
    auto d = e.append_child("ERRODETALHE");
    d.append_child("CODIGO").text() = codigo.c_str();
    d.append_child("VALORENVIADO").text() = "";
    d.append_child("VALORESPERADO").text() = "";
    d.append_child("LIMITE").text() = "";
    d.append_child("DESCCOMPLETA").text() = descricao.c_str();
    return d;
  };
  // Pads the counter to 15 digits after the prefix: the first number is "0657000000000000001".
  // Test mode and cancellations draw from the same counter.
  auto novo = [&] {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0657%015d", proximo_++);
    return std::string(buf);
  };

  // This is the error put back above, handled here because it needs the key and the reply
  // builders. It goes ahead of every ordinary rule and changes no registration.
  if (!scripts_.empty()) {
    Script s = scripts_.front();
    scripts_.pop_front();
    auto d = erro(s.codigo, s.texto);
    if (s.codigo == "001") {
      auto it = averbados_.find(chave);
      protocolo(d, it == averbados_.end() ? std::string() : it->second);
    }
  } else if (chave.size() != 44) {
    erro("003", "Documento sem chave de acesso");
  } else if (teste_) {
    auto t = raiz.append_child("TESTE");
    cabecalho(t);
    protocolo(t, novo());
  } else if (cancelamento) {
    // Cancelling removes the registration, so a second cancellation gets "002" and a new
    // registration gets a new protocol.
    auto it = averbados_.find(chave);
    if (it == averbados_.end()) {
      erro("002", "Documento não averbado");
    } else {
      averbados_.erase(it);
      auto a = raiz.append_child("AVERBADO");
      cabecalho(a);
      protocolo(a, novo());
    }
  } else if (auto it = averbados_.find(chave); it != averbados_.end()) {
    // The protocol goes under the ERRODETALHE node that erro returns, not directly under ERRO.
    protocolo(erro("001", "Documento já averbado"), it->second);
  } else {
    std::string numero = novo();
    averbados_[chave] = numero;
    auto a = raiz.append_child("AVERBADO");
    cabecalho(a);
    protocolo(a, numero);
  }
  // No declaration, since the result becomes text inside another document. UTF-8 matches pugixml's
  // own strings; Envelope turns the whole into Latin-1.
  return Serializa(resposta, pugi::encoding_utf8, pugi::format_no_declaration);
}

}  // namespace peers
