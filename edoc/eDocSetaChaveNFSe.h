// TF_eDocSetaChaveNFSe ("Informe Chave NFSe"): after an RPS is sent, the
// user types the key the municipality's system shows, and the dialog writes
// it into the document manager's own table "TspdNFSe", on the manager's
// database (its own connection "EdocNFSe"), so that the next resolve lets the
// manager take the RPS up again.
//
// The connection: the ODBC connection string of the setting
// NF_EDOC_NFSE_ODBC (environment) or edoc_nfse_odbc (settings file); its
// password is never logged nor shown. Only the row of this company (cnpj),
// this RPS number and series, in 'REJEITADA', changes.
//
// OK and Cancela both close it (TFilter): Cancela writes nothing.
#pragma once
#include <string>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "runtime/BaseForms.h"

namespace nf::edoc {

// The connection string of the manager's database ("" when not set).
std::string ConexaoEdocNFSe();

class TF_eDocSetaChaveNFSe : public TFilter {
public:
  explicit TF_eDocSetaChaveNFSe(ui::TComponent* owner);
  ~TF_eDocSetaChaveNFSe() override;
  std::string className() const override { return "TF_eDocSetaChaveNFSe"; }

  ui::TLabel *Label1, *Label2, *Label3;
  ui::TEdit* edChave;  // upper case
  ui::TEdit* edNFSe;   // the RPS number, filled by the caller
  db::TDatabase Database1;  // "EdocNFSe"
  db::TQuery Q_SetaChave;
  // The company's tax number and the RPS's series: the rows the update may change.
  std::string cnpj, serie;

  void B_OKClick(ui::TObject* Sender) override;
};

}  // namespace nf::edoc
