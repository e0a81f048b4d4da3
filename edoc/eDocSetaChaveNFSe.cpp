/*
 * Lets the user type an NFS-e key and number and writes them to the matching rejected row in the
 * document manager's database. The constructor prepares the controls, the connection hook and the
 * update, but the database is opened only when OK passes its checks. The caller has to fill cnpj
 * and serie before that, because OK binds them as they stand. The dialog goes on to the base
 * class's OK only after a row has changed.
 */
#include "edoc/eDocSetaChaveNFSe.h"

#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Settings.h"
#include "platform/core/Text.h"
#include "platform/db/odbc/OdbcDatabase.h"
#include "platform/ui/Dialogs.h"

namespace nf::edoc {

std::string ConexaoEdocNFSe() { return core::Trim(core::Setting("NF_EDOC_NFSE_ODBC", "edoc_nfse_odbc")); }

TF_eDocSetaChaveNFSe::TF_eDocSetaChaveNFSe(ui::TComponent* owner) : TFilter(owner), Database1("EdocNFSe") {
  Name = "F_eDocSetaChaveNFSe";
  SetCaption("Informe Chave NFSe");
  Label1 = ui::Place<ui::TLabel>(*this, this, "Label1");
  Label1->SetCaption("Informe Chave Consultada na Prefeitura");
  Label2 = ui::Place<ui::TLabel>(*this, this, "Label2");
  Label2->SetCaption(
      "É necessário informar manualmente a chave da nota consultada na prefeitura. Porque por algum motivo a "
      "prefeitura não retornou essa chave da nota que é composta por 8 letras separadas por um hifen, por exemplo: "
      "ABCD-XYZW");
  Label2->Font.Color = ui::clRed;
  Label2->WordWrap = true;
  edChave = ui::Place<ui::TEdit>(*this, this, "edChave");
  edChave->CharCase = ui::TEditCharCase::ecUpperCase;
  Label3 = ui::Place<ui::TLabel>(*this, this, "Label3");
  Label3->SetCaption("NFSe");
  edNFSe = ui::Place<ui::TEdit>(*this, this, "edNFSe");

  Database1.Name = "Database1";
  Database1.LoginPrompt = false;
  // Statements commit one by one (the ODBC connection's autocommit).
  Database1.ConnectionFactoryHook = [](db::TDatabase&) {
    // Read inside the hook rather than in the constructor, so the form can be built without this
    // setting and the error appears when the connection is opened.
    const std::string conexao = ConexaoEdocNFSe();
    if (conexao.empty())
      throw core::Exception("Conexão EdocNFSe não configurada (NF_EDOC_NFSE_ODBC ou edoc_nfse_odbc).");
    db::odbc::OdbcOptions o;
    o.connectionString = conexao;
    // The session user is not asked of the database (the manager's need not be Oracle).
    o.userName = "EDOCNFSE";
    o.statementLog.enabled = false;  // the binds carry nothing secret, but the connection string may
    return db::odbc::OpenOdbc(o);
  };
  Q_SetaChave.Name = "Q_SetaChave";
  // Must match the name given to Database1 in the initializer list, which ties the query to this
  // connection.
  Q_SetaChave.SetDatabaseName("EdocNFSe");
  // The manager's table is a quoted, case-sensitive name; every value is bound.
  Q_SetaChave.SQL.Add("UPDATE \"TspdNFSe\"");
  Q_SetaChave.SQL.Add("   SET nprotocolo = :NPROTOCOLO,");
  Q_SetaChave.SQL.Add("       dtautorizacao = :DTAUTORIZACAO,");
  Q_SetaChave.SQL.Add("       nnota = :NNOTA,");
  Q_SetaChave.SQL.Add("       codverificacao = '',");
  Q_SetaChave.SQL.Add("       situacao = 'ENVIADA'");
  Q_SetaChave.SQL.Add(" WHERE nrps = :NRPS");
  // The update itself moves the row to 'ENVIADA', so applying a key a second time matches nothing
  // and gives the message for zero rows.
  Q_SetaChave.SQL.Add("   AND situacao = 'REJEITADA'");
  Q_SetaChave.SQL.Add("   AND cnpj = :CNPJ");
  Q_SetaChave.SQL.Add("   AND serie = :SERIE");
}

TF_eDocSetaChaveNFSe::~TF_eDocSetaChaveNFSe() {
  Q_SetaChave.Close();
  Database1.Close();
}

void TF_eDocSetaChaveNFSe::B_OKClick(ui::TObject* Sender) {
  const std::string chave = core::Trim(edChave->Text());
  const std::string nfse = core::Trim(edNFSe->Text());
  // Lengths are taken after trimming: "ABCD-XYZ" has 8 characters and passes, "ABCDXYZ" has 7 and
  // stops here with the dialog still open.
  if (chave.size() < 8 || nfse.empty()) {
    ui::ShowMessage("Informe a chave!");
    return;
  }
  Database1.Open();
  const core::TDateTime hoje = core::Date();
  // The key, an underscore and today's date come before the fixed tail. The same hoje feeds
  // DTAUTORIZACAO, so both values carry one day even around midnight.
  Q_SetaChave.ParamByName("NPROTOCOLO").SetAsString(chave + "_" + core::FormatDateTime("dd/mm/yyyy", hoje) +
                                                      " 00:00:00_1_2705101");
  Q_SetaChave.ParamByName("DTAUTORIZACAO").SetAsDateTime(hoje);
  Q_SetaChave.ParamByName("NNOTA").SetAsString(nfse);
  // The one typed number both finds the row and is stored as its nnota.
  Q_SetaChave.ParamByName("NRPS").SetAsString(nfse);
  Q_SetaChave.ParamByName("CNPJ").SetAsString(cnpj);
  Q_SetaChave.ParamByName("SERIE").SetAsString(serie);
  Q_SetaChave.ExecSQL();
  if (Q_SetaChave.RowsAffected() == 0) {
    // Another company's or series' RPS, or one the manager does not hold rejected.
    ui::ShowMessage("Nenhuma NFSe rejeitada com o número " + nfse + " foi encontrada no Manager e-Doc!");
    return;
  }
  ui::ShowMessage("Ok, chave aplicada!");
  TFilter::B_OKClick(Sender);
}

}  // namespace nf::edoc
