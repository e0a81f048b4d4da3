// Free routines around files and other programs: PDF merge, opening and
// printing files with the desktop's programs, special folders, file-name
// cleaning, the grid's spreadsheet export and the reversible keyed text
// encoding.
//
// The PDF merge is built in (qpdf), so the routines that installed and
// registered the old merge server only report it as available. Programs are
// always started with an argument vector, never through a shell.
#pragma once
#include <string>
#include <vector>

#include "platform/ui/Grid.h"

namespace nf {

// Merges the PDFs in list order into `nome` inside the user's private
// temporary folder and returns the merged file's path. `nome` must be a
// plain file name. A failure of the merge reaches the caller.
std::string MesclaArquivosPDF(const std::vector<std::string>& arquivos, const std::string& nome);
// The merge needs no installation: always true, without a message.
bool InstalaDLLsPDF(bool mostraMensagem);
// The merge server needs no registration: true for its two libraries
// ("PDFSplitMerge.DLL", "pdfkit.dll", any letter case) and any folder
// before them; false for any other library (nothing is registered).
bool RegistraDLL(const std::string& biblioteca, bool registra, bool mostraMensagem);
// True when the library can be loaded (it is unloaded again at once); the
// merge server's libraries are always available.
bool VerificaDLLDisponivel(const std::string& biblioteca);

// False when the file does not exist or no program could be started; never
// raises and never waits.
bool AbreArquivo(const std::string& caminho);
bool ImprimeArquivo(const std::string& caminho);

// Shell folder ids the module asks for.
enum : int {
  CSIDL_PERSONAL = 0x0005,
  CSIDL_DESKTOPDIRECTORY = 0x0010,
  CSIDL_APPDATA = 0x001A,
  CSIDL_LOCAL_APPDATA = 0x001C,
  CSIDL_COMMON_APPDATA = 0x0023,
};
// The folder's path (not created); "" for an id without a folder here.
std::string RetornaPastaEspecial(int id);
std::string RetornaPastaDadosComuns();
// The user's private temporary folder (ends with "/").
std::string RetornaPastaTemporaria();
bool ExisteDiretorio(const std::string& pasta);
// Each of " * / : < > ? \ | becomes "-".
std::string AjustaNomeArquivo(const std::string& texto);

// The save dialog of the grid export: "" when cancelled or when the user
// declines to replace an existing file. A name ending in ".xls" comes back
// ending in ".xlsx", the format that is written.
std::string SelecionaArquivoExportacao();
// Exports the view's visible columns and all its rows, in the view's order,
// to a file the user picks. Raises "Extensão de arquivo não suportada!" for
// a name that is not a spreadsheet's.
void ExportaGridExcel(ui::TcxGridDBTableView& grid);

// The module's part of the encoding key: $NF_CHAVE_CODIFICACAO, else
// "chave_codificacao = ..." in ~/.config/notasfiscais/notasfiscais.conf.
// Raises core::Exception when neither is set.
std::string ChaveCodificacaoModulo();
// "E" encodes, "D" decodes, any other mode gives "". Texts are UTF-8 whose
// characters lie in Latin-1 (codes 1 to 255). Decoding a text of fewer than
// three characters or with a pair that is not hexadecimal raises
// core::EConvertError.
std::string CodificaTexto(const std::string& modo, const std::string& texto, const std::string& chave);

}  // namespace nf
