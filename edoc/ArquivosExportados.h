// The files the manager's exports write into a folder the user chose: the
// name is made safe so that the file stays inside that folder.
#pragma once
#include <string>

namespace nf::edoc {

// The path of `nome` inside `pasta`: every character but letters, digits,
// ".", "-" and "_" becomes "_"; a name of dots only raises "Nome de arquivo
// inválido para exportação: '<nome>'".
std::string ArquivoNaPasta(const std::string& pasta, const std::string& nome);
// Writes (replaces) the file; a failure raises "Não foi possível gravar o
// arquivo <caminho>".
void GravaTexto(const std::string& caminho, const std::string& texto);

}  // namespace nf::edoc
