// The exported files' names and their writing.
#include "edoc/ArquivosExportados.h"

#include <filesystem>
#include <fstream>

#include "platform/core/Exceptions.h"

namespace nf::edoc {

std::string ArquivoNaPasta(const std::string& pasta, const std::string& nome) {
  std::string limpo;
  for (char c : nome) {
    bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '-' ||
              c == '_';
    limpo += ok ? c : '_';
  }
  if (limpo.find_first_not_of('.') == std::string::npos)
    throw core::Exception("Nome de arquivo inválido para exportação: '" + nome + "'");
  std::filesystem::path caminho = std::filesystem::path(pasta) / limpo;
  return caminho.string();
}

void GravaTexto(const std::string& caminho, const std::string& texto) {
  std::ofstream out(caminho, std::ios::binary | std::ios::trunc);
  if (!out) throw core::Exception("Não foi possível gravar o arquivo " + caminho);
  out << texto;
  out.close();
  if (!out) throw core::Exception("Não foi possível gravar o arquivo " + caminho);
}


}  // namespace nf::edoc
