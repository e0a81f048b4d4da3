// The module's data module: the shared database "Data_Base" (Database1)
// through which nearly every statement of the module runs, the translation
// dispatcher of the base forms, and the grid library's localizer.
//
// Database1 states:
//   DESIGN (own parameter lines, not connected)  --DBSync--> ATTACHED to the
//   host's session (the host's parameter lines)  --LibExit--> freed (the
//   host's session stays open).
// A statement run while DESIGN makes Database1 open a connection of its own
// (when a connection factory is set), prepared by Database1AfterConnect.
//
// The role password of a self-opened session is a setting, never a constant:
// the environment variable NF_KORVA_ROLE_PASSWORD, else the line
// "role_password=..." of $XDG_CONFIG_HOME/notasfiscais/notasfiscais.conf
// (~/.config/... when XDG_CONFIG_HOME is unset).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/core/StringList.h"
#include "platform/db/Database.h"
#include "platform/ui/Component.h"
#include "platform/ui/Translation.h"

namespace nf {

// The grid library's localizer: an ini file of translated texts, one section
// per language, in file order; Language counts from 0. Inactive (built-in
// texts) until a file is loaded and it is activated.
class TcxLocalizer : public ui::TComponent {
public:
  explicit TcxLocalizer(ui::TComponent* owner) : ui::TComponent(owner) {}
  std::string className() const override { return "TcxLocalizer"; }

  // Raises core::EInOutError "Cannot open file <path>" when the file cannot
  // be read, and core::EConvertError for a line outside any section or
  // without "=": the localizer is then left as it was.
  void LoadFromFile(const std::string& path);
  std::string FileName;
  int Language = -1;
  bool Active = false;
  // Section names in file order.
  std::vector<std::string> Languages() const;
  // The translated text of `id` in the active language; "" when inactive,
  // out of range or absent (the control keeps its built-in text).
  std::string Text(const std::string& id) const;

private:
  std::vector<std::pair<std::string, std::map<std::string, std::string>>> sections_;
};

// The role password setting (see the file comment). Raises
// core::EDatabaseError when it is missing or not letters and digits only; the
// message never holds the value.
std::string SenhaPapelKorvaUser();

class TDataModule_Library : public ui::TComponent {
public:
  // `pastaExecutavel`: the folder of the host's program, where the grid
  // library's translation file is looked for ("" = the running program's).
  explicit TDataModule_Library(ui::TComponent* owner, std::string pastaExecutavel = "");
  ~TDataModule_Library() override;
  std::string className() const override { return "TDataModule_Library"; }

  db::TDatabase Database1;
  ui::TsiLangDispatcher& siLangDispatcher_Main;
  TcxLocalizer* cxLocalizer;

  // The host's connection parameters as "name=value" lines (each followed by
  // a line break), read from the session rows in N_VALUE order with every
  // "*BDE*" removed from the names; the rows are then deleted (no commit).
  std::string LerParametrosSessaoBDE();
  // Prepares a session Database1 opened by itself: the application role,
  // the language settings and the company of "DEFAULT COMPANY" (1 when
  // missing or not a number).
  void Database1AfterConnect(db::TDatabase& sender);
  void DataModuleCreate(ui::TObject* sender);
  // Makes the company the session's current one.
  void SetEmpresa(double codigo_empresa);

  // The translation file looked for at creation.
  std::string CaminhoTraducao() const;

  void AfterConstruction() override;

private:
  std::string pasta_;
};

// The folder of the running program ("" when it cannot be found).
std::string PastaExecutavel();

}  // namespace nf
