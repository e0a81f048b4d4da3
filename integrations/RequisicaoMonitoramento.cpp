/*
 * Searches, judges and masks the replies of remote services, keeping no state between calls. The
 * member search folds the text to ASCII, parses it and walks it depth-first, and a parse failure
 * ends as an empty string. Masking rewrites secret values in the parsed tree and gives back its
 * input when nothing changed. The other functions map a status or operation number to a fixed
 * text, and the client-error check reports by throwing.
 */
#include "integrations/RequisicaoMonitoramento.h"

#include <cctype>
#include <exception>

#include <nlohmann/json.hpp>

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"

namespace nf::integracoes::monitoramento {

namespace {

using Json = nlohmann::ordered_json;

// The plain letter of U+00C0 to U+00FF ('?' where there is none).
constexpr const char kLatin1[] =
    "AAAAAAACEEEEIIII"   // C0-CF
    "DNOOOOOxOUUUUYTs"   // D0-DF
    "aaaaaaaceeeeiiii"   // E0-EF
    "dnooooo/ouuuuyty";  // F0-FF

// Decodes one UTF-8 character at `i` (advancing it); -1 for a malformed one.
long ProximoCaractere(const std::string& s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0) {
    ++i;
    return -1;
  }
  // The mask drops the lead byte's length bits. For C3 A7 there is one extra byte: mask 0x1F gives
  // 3, then 3 << 6 | 0x27 is E7, the c with a cedilla.
  long cp = extra == 0 ? c : c & (0x3F >> extra);
  ++i;
  for (int k = 0; k < extra; ++k, ++i) {
    // Stops on the offending byte without consuming it, so C3 41 yields one -1 and then the letter
    // A.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  }
  return cp;
}

enum class Fim { NaoAchou, Achou, Vazio, Falha };

std::string TextoDoValor(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  return v.dump();
}

// A member holding an object or array is never matched by its own name; its contents are searched
// instead, and of an array just the first element. In {"data":[{"id":7}]}, "id" gives "7" and
// "data" finds nothing. An array that is empty or does not start with an object fails the whole
// search, even if the name comes later.
Fim Procura(const Json& objeto, const std::string& nome, std::string& valor) {
  for (auto it = objeto.begin(); it != objeto.end(); ++it) {
    const Json& v = it.value();
    const Json* dentro = nullptr;
    if (v.is_object()) {
      dentro = &v;
    } else if (v.is_array()) {
      if (v.empty() || !v[0].is_object()) return Fim::Falha;
      dentro = &v[0];
    }
    if (dentro) {
      Fim f = Procura(*dentro, nome, valor);
      if (f == Fim::Achou || f == Fim::Falha) return f;
      continue;  // an empty match ends only the nested object's walk
    }
    if (core::SameText(core::Trim(it.key()), nome)) {
      valor = TextoDoValor(v);
      return valor.empty() ? Fim::Vazio : Fim::Achou;
    }
  }
  return Fim::NaoAchou;
}

bool Segredo(const std::string& membro) {
  for (const char* s : {"token", "access_token", "refresh_token", "uuid", "password", "senha"})
    if (core::SameText(membro, s)) return true;
  return false;
}

bool Mascara(Json& j) {
  bool mudou = false;
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (Segredo(it.key()) && !it.value().is_null()) {
        it.value() = "********";
        mudou = true;
      } else {
        // The recursive call stands first so that a change already found cannot short-circuit it.
        mudou = Mascara(it.value()) || mudou;
      }
    }
  } else if (j.is_array()) {
    for (Json& e : j) mudou = Mascara(e) || mudou;
  }
  return mudou;
}

}  // namespace

std::string DobraAscii(const std::string& texto) {
  std::string out;
  out.reserve(texto.size());
  for (size_t i = 0; i < texto.size();) {
    long cp = ProximoCaractere(texto, i);
    if (cp >= 0 && cp < 0x80)
      out += static_cast<char>(cp);
    else if (cp >= 0xC0 && cp <= 0xFF && kLatin1[cp - 0xC0] != 'x' && kLatin1[cp - 0xC0] != '/')
      out += kLatin1[cp - 0xC0];
    else
      out += '?';
  }
  return out;
}

std::string getCamposJsonString(const std::string& json, const std::string& value) {
  try {
    // Folding first keeps malformed UTF-8 away from the parser, which would throw; the value found
    // comes back folded too.
    Json raiz = Json::parse(DobraAscii(json));
    if (!raiz.is_object()) return "";
    std::string valor;
    return Procura(raiz, core::Trim(value), valor) == Fim::Achou ? valor : "";
  } catch (const std::exception&) {
    return "";
  }
}

void VerificaStatusHttp(int status) {
  if (status < 400 || status > 499) return;
  switch (status) {
    case 400:
    case 404:
      throw core::Exception("Falha de Comunicação, verifique a URL no Cadastro de API");
    case 401:
      throw core::Exception("Acesso não Autorizado, verifique as Credenciais no Cadastro de API");
    case 403:
      throw core::Exception("Falha de Comunicação, verifique as regras de Acesso a Internet");
    default:
      throw core::Exception("Falha de Comunicação");
  }
}

Situacao SituacaoMonitoramento(int status) {
  if (status >= 200 && status <= 299) return {"Integração Concluida", 0};
  if (status >= 300 && status <= 414) return {"Integração Pendente (Cliente)", 1};
  if (status >= 500 && status <= 511) return {"Integração Pendente (Servidor)", 1};
  if (status == 999) return {"Integração Pendente (Falha)", 1};
  // Statuses in none of the ranges end here, 150, 429 and 512 among them.
  return {"ERRO DESCONHECIDO", 1};
}

const char* PalavraOperacao(int operacao) {
  static constexpr const char* kPalavras[] = {"INCLUSÃO", "ALTERAÇÃO", "CONSULTA", "EXCLUSÃO", "PATCH"};
  return operacao >= 0 && operacao <= 4 ? kPalavras[operacao] : "";
}

std::string MascaraSegredos(const std::string& texto) {
  try {
    Json j = Json::parse(texto);
    // Without a secret the original text keeps its spacing; dump() would compact it.
    return Mascara(j) ? j.dump() : texto;
  } catch (const std::exception&) {
    return texto;
  }
}

}  // namespace nf::integracoes::monitoramento
