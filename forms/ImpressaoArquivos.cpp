// Files, programs, folders, the grid export and the keyed text encoding.
#include "forms/ImpressaoArquivos.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "forms/Impressao.h"
#include "platform/core/Format.h"
#include "platform/core/Random.h"
#include "platform/core/Settings.h"
#include "platform/core/Text.h"
#include "platform/db/DataSet.h"
#include "platform/office/Files.h"
#include "platform/office/PdfMerge.h"
#include "platform/office/Shell.h"
#include "platform/office/Xlsx.h"
#include "platform/ui/Dialogs.h"

namespace nf {

namespace {

// Offers the file services behind the exports: merging PDFs, opening and printing files, finding
// folders, writing a grid to XLSX and encoding text with a key. Windows notions are answered in
// Linux terms, with folder ids mapped to HOME and XDG paths and library checks made by dlopen. The
// grid export runs from the file choice, which settles name and overwriting, through typed cells
// to the closing of the workbook. The text encoding joins the caller's key to a configured module
// key and chains each byte to the one before, so encoding and decoding must walk the key in step.
std::string NomeBase(const std::string& caminho) {
  size_t p = caminho.find_last_of("/\\");
  return p == std::string::npos ? caminho : caminho.substr(p + 1);
}

// Compares the bare file name without regard to case, so a full path with either slash matches.
// These two names are accepted by the library checks below without a look at the disk.
bool ServidorMesclagem(const std::string& biblioteca) {
  std::string n = NomeBase(biblioteca);
  return core::SameText(n, "PDFSplitMerge.DLL") || core::SameText(n, "pdfkit.dll");
}

// Ends in a slash when HOME is set and is empty otherwise, so callers must test for empty before
// appending, or they would build a relative path.
std::string Home() {
  const char* h = std::getenv("HOME");
  return h && *h ? std::string(h) + "/" : std::string();
}

// A variable that is set wins over HOME. With XDG_CONFIG_HOME=/cfg the result is "/cfg/"; without
// it, HOME=/home/ana gives "/home/ana/.config/"; with neither it is empty. The default must bring
// its own final slash.
std::string Xdg(const char* var, const std::string& padrao) {
  const char* v = std::getenv(var);
  if (v && *v) return std::string(v) + "/";
  std::string h = Home();
  return h.empty() ? std::string() : h + padrao;
}

bool Termina(const std::string& s, const std::string& ext) {
  return s.size() >= ext.size() && core::SameText(std::string_view(s).substr(s.size() - ext.size()), ext);
}

}  // namespace

std::string MesclaArquivosPDF(const std::vector<std::string>& arquivos, const std::string& nome) {
  // Created exclusively in the private folder before the merge writes it.
  std::string saida = office::CreateTempFile(nome);
  // The output file already exists when the merge starts. Its path goes to the caller, and nothing
  // here removes it.
  office::MergePdf(arquivos, saida);
  return saida;
}

bool InstalaDLLsPDF(bool) { return true; }

// Registers nothing: the answer depends on the name alone, and both flags are ignored.
bool RegistraDLL(const std::string& biblioteca, bool, bool) { return ServidorMesclagem(biblioteca); }

bool VerificaDLLDisponivel(const std::string& biblioteca) {
  if (ServidorMesclagem(biblioteca)) return true;
  if (biblioteca.empty()) return false;
  // Availability is tested by really loading the library, which runs its initialisers. Lazy
  // binding leaves function symbols unresolved, so success does not prove that every function can
  // be called.
  void* h = dlopen(biblioteca.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!h) return false;
  dlclose(h);
  return true;
}

// A standard exception and a refused launch both come back as false, so callers need only one
// failure path.
bool AbreArquivo(const std::string& caminho) {
  try {
    return office::ShellOpen(caminho);
  } catch (const std::exception&) {
    return false;
  }
}

bool ImprimeArquivo(const std::string& caminho) {
  try {
    return office::ShellPrint(caminho);
  } catch (const std::exception&) {
    return false;
  }
}

// An unknown id, or a missing HOME where one is needed, gives an empty string rather than an
// error; check for it before appending a file name.
std::string RetornaPastaEspecial(int id) {
  switch (id) {
    case CSIDL_PERSONAL: return Home();
    case CSIDL_DESKTOPDIRECTORY: return Home().empty() ? "" : Home() + "Desktop/";
    case CSIDL_APPDATA: return Xdg("XDG_CONFIG_HOME", ".config/");
    case CSIDL_LOCAL_APPDATA: return Xdg("XDG_DATA_HOME", ".local/share/");
    case CSIDL_COMMON_APPDATA: return office::CommonAppDataFolder();
    default: return "";
  }
}

std::string RetornaPastaDadosComuns() { return RetornaPastaEspecial(CSIDL_COMMON_APPDATA); }

std::string RetornaPastaTemporaria() { return office::PrivateTempFolder(); }

bool ExisteDiretorio(const std::string& pasta) { return office::DirectoryExists(pasta); }

// Takes a bare file name, not a path, since slashes are replaced too: "NF 12/2024: A" becomes "NF
// 12-2024- A". Each character is swapped for one dash, so the length stays the same.
std::string AjustaNomeArquivo(const std::string& texto) {
  std::string s = texto;
  for (char& c : s)
    if (std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) c = '-';
  return s;
}

std::string SelecionaArquivoExportacao() {
  ui::TSaveDialog d(nullptr);
  d.Title = "Exportar dados do grid";
  d.Filter = "Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS";
  if (!d.Execute() || d.FileName.empty()) return "";
  std::string nome = d.FileName;
  // Converted before the existence test, so the question concerns the file that will be written.
  // Other extensions pass unchanged and are refused by ExportaGridExcel.
  if (Termina(nome, ".xls")) nome = NomePlanilha(nome);
  if (office::FileExists(nome) &&
      ui::MessageDlg("Arquivo já existe. Deseja substituí-lo?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) !=
          ui::mrYes)
    return "";
  return nome;
}

void ExportaGridExcel(ui::TcxGridDBTableView& grid) {
  std::string nome = SelecionaArquivoExportacao();
  if (nome.empty()) return;
  if (!Termina(nome, ".xlsx")) throw core::Exception("Extensão de arquivo não suportada!");
  ui::IGridData* dados = grid.Data();
  db::TDataSet* ds = grid.DataSource() ? grid.DataSource()->DataSet() : nullptr;
  std::vector<ui::TcxGridColumn*> colunas = grid.VisibleColumns();
  office::TXlsxWorkbook wb(nome);
  wb.AddSheet("Sheet1");
  for (size_t c = 0; c < colunas.size(); ++c) wb.WriteBold(0, static_cast<int>(c), colunas[c]->Caption);
  if (dados) {
    // Maps view rows to records. With the order 2, 0, 1 the first sheet row takes record 2.
    // Value() is given the record, ordem[r], while DisplayText() is given the view row, r;
    // swapping them would mix rows as soon as the grid is sorted.
    std::vector<int> ordem = grid.ViewOrder();
    for (size_t r = 0; r < ordem.size(); ++r) {
      const int linha = static_cast<int>(r) + 1;
      for (size_t c = 0; c < colunas.size(); ++c) {
        const int col = static_cast<int>(c);
        const ui::TcxGridColumn& coluna = *colunas[c];
        // A column bound to no field yields an empty value and is skipped below, so it keeps its
        // heading but has no cells.
        core::Variant v = coluna.FieldName.empty() ? core::Variant() : dados->Value(ordem[r], coluna.FieldName);
        if (v.IsNullOrEmpty()) continue;
        // The field's type decides, not what a text happens to hold.
        db::TField* f = ds ? ds->FindField(coluna.FieldName) : nullptr;
        bool numero = f ? (f->DataType() == db::TFieldType::ftFloat || f->DataType() == db::TFieldType::ftCurrency ||
                           f->DataType() == db::TFieldType::ftBCD || f->DataType() == db::TFieldType::ftFMTBcd ||
                           f->DataType() == db::TFieldType::ftSmallint || f->DataType() == db::TFieldType::ftInteger ||
                           f->DataType() == db::TFieldType::ftWord || f->DataType() == db::TFieldType::ftLargeint)
                        : v.IsNumeric();
        bool data = f ? (f->DataType() == db::TFieldType::ftDate || f->DataType() == db::TFieldType::ftDateTime ||
                         f->DataType() == db::TFieldType::ftTimeStamp)
                      : v.IsDate();
        // Tested before the types, because a check column over a numeric field must show its
        // display text and not the stored number.
        if (coluna.IsCheck) {
          wb.WriteText(linha, col, grid.DisplayText(static_cast<int>(r), coluna));
        } else if (data) {
          double d = v.AsDateTime();
          // The cast drops the fraction, so the flag is true only when a time is present: 45000.25
          // differs from 45000, while 45000.0 does not.
          wb.WriteDate(linha, col, d, d != static_cast<double>(static_cast<int64_t>(d)));
        } else if (numero) {
          wb.WriteNumber(linha, col, v.AsFloat());
        } else {
          wb.WriteText(linha, col, grid.DisplayText(static_cast<int>(r), coluna));
        }
      }
    }
  }
  wb.Close();
  ui::MessageDlg("Exportação do grid concluída.", ui::TMsgDlgType::mtInformation, ui::mbOK);
}

// --- keyed text encoding ------------------------------------------------------------

std::string ChaveCodificacaoModulo() {
  std::string chave = core::Setting("NF_CHAVE_CODIFICACAO", "chave_codificacao");
  // Stops with an error instead of going on with an empty key; this also keeps the joined key in
  // CodificaTexto from being empty, which its modulo depends on.
  if (chave.empty())
    throw core::Exception(
        "A chave de codificação do módulo não está configurada (NF_CHAVE_CODIFICACAO ou chave_codificacao em "
        "~/.config/notasfiscais/notasfiscais.conf).");
  return chave;
}

std::string CodificaTexto(const std::string& modo, const std::string& texto, const std::string& chave) {
  if (modo != "E" && modo != "D") return "";
  // The caller's key comes first and the module key follows, and the whole is repeated as needed.
  // Changing either key, or their order, makes texts already encoded unreadable.
  const std::string k = core::ToLatin1(chave) + core::ToLatin1(ChaveCodificacaoModulo());
  size_t pos = 0;
  auto proxima = [&]() -> int {
    int c = static_cast<unsigned char>(k[pos]);
    pos = (pos + 1) % k.size();
    return c;
  };
  char hex[3];
  if (modo == "E") {
    // Latin-1 gives one byte per character, so the output has two digits for the start value plus
    // two per character: three characters give eight digits.
    const std::string claro = core::ToLatin1(texto);
    // The random start value is written first, so the same text usually encodes differently each
    // time; compare decoded texts, not encoded ones.
    int anterior = static_cast<int>(core::Random(256));
    std::snprintf(hex, sizeof hex, "%02X", anterior);
    std::string out = hex;
    for (unsigned char c : claro) {
      // With a previous value of 200, the letter A (65) and a key byte of 3, (200 + 65) % 255 is
      // 10, and 10 ^ 3 gives 9, written "09". That 9 becomes the previous value for the next
      // character.
      int valor = ((anterior + c) % 255) ^ proxima();
      std::snprintf(hex, sizeof hex, "%02X", valor);
      out += hex;
      anterior = valor;
    }
    return out;
  }
  // The "$" prefix marks the digits as hexadecimal; the first pair is the start value and uses up
  // no key byte.
  int anterior = core::StrToInt("$" + core::Copy(texto, 1, 2));
  // The converted value is dropped; the call matters only for the error it raises when there is no
  // second pair.
  if (texto.size() < 3) core::StrToInt("$" + core::Copy(texto, 3, 2));
  std::string claro;
  for (size_t i = 2; i < texto.size(); i += 2) {
    int par = core::StrToInt("$" + texto.substr(i, 2));
    int d = par ^ proxima();
    // Undoes the sum modulo 255. For the pair "09" with key byte 3 and a previous value of 200, d
    // is 10, which is not above 200, so 10 - 200 + 255 gives back 65.
    int c = d > anterior ? d - anterior : d - anterior + 255;
    claro += static_cast<char>(c);
    // The chain continues with the encoded pair, not with the decoded byte, just as the encoder
    // kept valor.
    anterior = par;
  }
  return core::FromLatin1(claro);
}

}  // namespace nf
