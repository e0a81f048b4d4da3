// Fuzz target: a document manager's reply, read as the module reads one. The
// first byte picks the field delimiter; the rest is the reply.
#include "FuzzTarget.h"
#include "edoc/ClienteEDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const delimitadores[] = {"|", ";", "", "@@", "\t", "||", "=", "\n"};
  const std::string delimitador = delimitadores[data[0] & 7];
  const std::string retorno = fuzz::Text(data + 1, size - 1);
  nf::edoc::validaExceptionSemRetornarExcecao(retorno);
  fuzz::Tolerating([&] { nf::edoc::validaException(retorno, delimitador); });
  for (const auto& linha : nf::edoc::LinhasRetorno(retorno)) nf::edoc::CamposRetorno(linha, delimitador);
  nf::edoc::ValorRetorno(retorno, "NumeroAutomatico");
  static nf::edoc::TClienteEDoc cliente;
  cliente.ServerURL = "http://127.0.0.1:8080";
  cliente.delimitador = delimitador;
  fuzz::Tolerating([&] { cliente.EnderecoArquivoManager(retorno); });
  fuzz::Tolerating([&] { cliente.validaException(retorno); });
  return 0;
}
