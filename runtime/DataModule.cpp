// The data module: shared database, session set-up, translation dispatcher
// and the grid library's localizer.
#include "runtime/DataModule.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Settings.h"
#include "platform/core/Text.h"
#include "platform/db/Query.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Globals.h"
#include "runtime/Library.h"

namespace nf {

// --- TcxLocalizer ----------------------------------------------------------

void TcxLocalizer::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw core::EInOutError("Cannot open file " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw core::EInOutError("Cannot read file " + path);
  core::TStringList lines(ss.str());
  // Parsed into a local and moved into place only at the end, so a bad line raises with the old
  // sections and FileName intact.
  decltype(sections_) sections;
  for (int i = 0; i < lines.Count(); ++i) {
    std::string line = core::Trim(lines[i]);
    // A UTF-8 byte order mark would hide the "[" of the first heading. The rest is trimmed again
    // because the first trim stopped at the mark.
    if (i == 0 && line.rfind("\xEF\xBB\xBF", 0) == 0) line = core::Trim(line.substr(3));
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      // "[Abc]" has 5 characters, so 3 are taken from position 1: "Abc". A repeated heading starts
      // another section, which keeps the positions Language counts in file order.
      sections.emplace_back(line.substr(1, line.size() - 2), std::map<std::string, std::string>{});
      continue;
    }
    size_t eq = line.find('=');
    if (sections.empty() || eq == std::string::npos)
      throw core::EConvertError("Invalid translation file " + path + " (line " + std::to_string(i + 1) + ")");
    // Splits at the first "=": "id = a=b" stores " a=b" under "id", the key trimmed and the text
    // keeping its leading blank. A repeated key keeps the last text.
    sections.back().second[core::Trim(line.substr(0, eq))] = line.substr(eq + 1);
  }
  sections_ = std::move(sections);
  FileName = path;
}

std::vector<std::string> TcxLocalizer::Languages() const {
  std::vector<std::string> out;
  for (const auto& s : sections_) out.push_back(s.first);
  return out;
}

std::string TcxLocalizer::Text(const std::string& id) const {
  // Language is a public field that nothing checks when it is set, so the range is tested on each
  // call; with 2 sections only 0 and 1 pass.
  if (!Active || Language < 0 || Language >= static_cast<int>(sections_.size())) return "";
  const auto& m = sections_[Language].second;
  auto it = m.find(id);
  return it == m.end() ? std::string() : it->second;
}

// --- Role password setting -------------------------------------------------------

std::string SenhaPapelKorvaUser() {
  std::string senha = core::Setting("NF_KORVA_ROLE_PASSWORD", "role_password");
  if (senha.empty())
    throw core::EDatabaseError(
        "A senha do papel KORVA_USER não está configurada (NF_KORVA_ROLE_PASSWORD ou role_password em "
        "~/.config/notasfiscais/notasfiscais.conf).");
  // It goes into the statement text (a role password cannot be bound), where
  // the database reads it as a plain identifier: "3e999" would be a number.
  bool valida = std::isalpha(static_cast<unsigned char>(senha[0]));
  for (char c : senha) valida = valida && std::isalnum(static_cast<unsigned char>(c));
  if (!valida)
    throw core::EDatabaseError(
        "A senha do papel KORVA_USER configurada é inválida (somente letras e dígitos, começando por uma letra).");
  return senha;
}

// --- TDataModule_Library -------------------------------------------------------------

std::string PastaExecutavel() {
  std::error_code ec;
  // On Linux this link points to the running program. The error code overload reports failure
  // without throwing, and the result is then "".
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  return p.parent_path().string();
}

TDataModule_Library::TDataModule_Library(ui::TComponent* owner, std::string pastaExecutavel)
    : ui::TComponent(owner),
      Database1("Data_Base"),
      siLangDispatcher_Main(ui::ModuleLangDispatcher()),
      pasta_(std::move(pastaExecutavel)) {
  Name = "DataModule_Library";
  Database1.Name = "Database1";
  Database1.DriverName = "ORACLE";
  Database1.SessionName = "Default";
  Database1.LoginPrompt = false;
  // The design-time lines; DBSync replaces them with the host's.
  Database1.Params.Add("SERVER NAME=KORVA");
  Database1.Params.Add("USER NAME=KORVA");
  Database1.Params.Add("NET PROTOCOL=TNS");
  Database1.Params.Add("DEFAULT COMPANY=1");
  // Bound during construction, so it is in place before a statement can make Database1 open its
  // own session.
  Database1.AfterConnect = [this](db::TDatabase& d) { Database1AfterConnect(d); };
  cxLocalizer = new TcxLocalizer(this);
  cxLocalizer->Name = "cxLocalizer";
  // If the program's folder cannot be found either, pasta_ stays empty and CaminhoTraducao gives a
  // path relative to the working directory.
  if (pasta_.empty()) pasta_ = PastaExecutavel();
}

TDataModule_Library::~TDataModule_Library() {
  // Clears the global pointer only when it points to this object, so destroying another instance
  // leaves it alone.
  if (DataModule_Library == this) DataModule_Library = nullptr;
}

void TDataModule_Library::AfterConstruction() { DataModuleCreate(this); }

std::string TDataModule_Library::CaminhoTraducao() const {
  return (std::filesystem::path(pasta_) / "traducaodevexpress.ini").string();
}

void TDataModule_Library::DataModuleCreate(ui::TObject*) {
  std::string path = CaminhoTraducao();
  std::error_code ec;
  // A missing file is no error: the localizer stays inactive and the controls keep their built-in
  // texts.
  if (!std::filesystem::exists(path, ec)) return;
  cxLocalizer->LoadFromFile(path);
  // Counted from 0, this is the file's second section; in a file with only one, Text returns ""
  // for every id.
  cxLocalizer->Language = 1;
  cxLocalizer->Active = true;
}

std::string TDataModule_Library::LerParametrosSessaoBDE() {
  std::string texto;
  {
    db::TQuery q;
    q.Name = "Q_Sessao";
    q.SetDatabaseName("data_base");
    q.SQL.Add("select * from korva.korva_session where name like '*BDE*%' order by n_value");
    q.Open();
    while (!q.Eof()) {
      // A row named "*BDE*SERVER NAME" with the value KORVA becomes the line "SERVER NAME=KORVA".
      // In the LIKE pattern only % is a wildcard; the asterisks are literal.
      std::string nome = core::StringReplace(q.FieldByName("name").AsString(), "*BDE*", "");
      texto += nome + "=" + q.FieldByName("c_value").AsString() + "\r\n";
      q.Next();
    }
  }
  // The reading query has gone out of scope before the delete runs. Once the rows are deleted, a
  // second call in the same session finds none of them and returns "".
  db::TQuery d;
  d.Name = "Q_Sessao";
  d.SetDatabaseName("data_base");
  d.SQL.Add("delete korva.korva_session where name like '*BDE*%'");
  d.ExecSQL();
  return texto;
}

void TDataModule_Library::Database1AfterConnect(db::TDatabase& sender) {
  // Read before any statement, so a missing or invalid setting stops the preparation at once.
  std::string senha = SenhaPapelKorvaUser();
  {
    db::TQuery q;
    consulta::Prepara(q);
    q.ParamCheck = false;
    q.SQL.Add("SET ROLE KORVA_USER IDENTIFIED BY " + senha);
    try {
      q.ExecSQL();
    } catch (const db::EOracleError& e) {
      // The database may quote the statement; the password never leaves here.
      throw db::EOracleError(e.Code(), core::StringReplace(e.Message(), senha, "********"));
    } catch (const core::Exception& e) {
      throw core::EDatabaseError(core::StringReplace(e.Message(), senha, "********"));
    }
  }
  {
    db::TQuery q;
    consulta::Prepara(q);
    q.SQL.Add("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
    q.ExecSQL();
  }
  double empresa = 1;
  std::string valor = sender.Params.Values("DEFAULT COMPANY");
  // Set again on failure, so the result does not depend on what TryStrToFloat leaves in empresa:
  // "7" gives 7, "abc" gives 1.
  if (!core::TryStrToFloat(valor, empresa)) empresa = 1;
  db::TQuery q;
  consulta::Prepara(q);
  q.SQL.Add("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;");
  q.ParamByName("empresa").SetAsFloat(empresa);
  q.ExecSQL();
}

// If Database1 is not connected yet, running this opens its own session first:
// Database1AfterConnect sets the default company, and this call then replaces it.
void TDataModule_Library::SetEmpresa(double codigo_empresa) {
  db::TQuery q;
  consulta::Prepara(q);
  q.SQL.Add("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;");
  q.ParamByName("empresa").SetAsFloat(codigo_empresa);
  q.ExecSQL();
}

}  // namespace nf
