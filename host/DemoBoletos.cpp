// DemoBoletos: the company, account, receivable and homologation rows of the
// slip the demo's road generates, and what the run left of it.
#include "host/DemoBoletos.h"

#include <stdlib.h>

#include <filesystem>

#include "host/Demo.h"
#include "platform/core/Format.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "platform/office/Files.h"

namespace host {

namespace {

// Fills the embedded database with what one bank slip needs: a company, its default charge
// account, a homologation row, and a receivable linked to the invoice. The constructor rewrites
// these rows in its own session and makes sure a cipher key is set; the destructor takes back only
// a key made here. The application then generates the slip in between, and PrintDemoBoletoGerado
// reads back what was stored and looks for the merged PDF.
constexpr int kEmpresa = 3;  // a company of the group (2 is the paper-form company), its receivable's
constexpr int kConta = 3;    // its default charge account (no remittance type)

// Takes its own copy of the binds, so callers can pass a const vector or a braced list. The result
// is dropped, which suits the writes here.
void Executa(db::Connection& s, const std::string& sql, std::vector<db::Bind> binds = {}) { s.Execute(sql, binds); }

}  // namespace

DemoBoletos::DemoBoletos(const std::string& databasePath) {
  db::sqlite::EmbeddedOptions eo;
  eo.path = databasePath;
  eo.userName = kDemoUser;
  auto s = db::sqlite::OpenEmbedded(eo);
  const std::vector<db::Bind> empresa{db::Bind{"E", kEmpresa}}, conta{db::Bind{"C", kConta}},
      titulo{db::Bind{"T", kTituloBoletoGeradoDemonstracao}};
  // Each row is deleted by its key before it is inserted, so the constructor can run again on a
  // database that already holds the previous run's rows.
  Executa(*s, "DELETE FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :E", empresa);
  Executa(*s,
          "INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, CIDADE, TIPO_PESSOA, LOGRADOURO, "
          "NUMERO, BAIRRO, CEP) VALUES (:E, 'Frigorífico Demonstração Filial Ltda', '12.345.678/0002-70', 'MS', "
          "'CAMPO GRANDE', 'J', 'Rodovia BR-163', 'km 12', 'Distrito Industrial', '79000-000')",
          empresa);
  Executa(*s, "DELETE FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :E", empresa);
  Executa(*s, "INSERT INTO KORVA_FIN.PARAMETROS (CODIGO_EMPRESA, SEQ_CONTA_CORRENTE_DEFAULT) VALUES (:E, :C)",
          {db::Bind{"E", kEmpresa}, db::Bind{"C", kConta}});
  // The numbers start again at each run, as the slip rows do.
  Executa(*s, "DELETE FROM KORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :C", conta);
  // NUMERO_BOLETO goes back to 20000000 because the whole account row is replaced, whatever number
  // an earlier run had reached.
  Executa(*s,
          "INSERT INTO KORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, CODIGO_EMPRESA, "
          "NUMERO_CONTA, DIGITO_CONTA, NOME, CODIGO_CEDENTE, DIGITO_CEDENTE, ACEITE_COBRANCA, NUMERO_BOLETO) "
          "VALUES (:C, 1, :E, '56789', '0', 'Cobrança Boletos', '1234567', '8', 'N', 20000000)",
          {db::Bind{"C", kConta}, db::Bind{"E", kEmpresa}});
  // In homologation: the manager's pre-check passes and the form records
  // the account's configuration.
  Executa(*s, "DELETE FROM KORVA_FIN.HOMOLOGACAO_BOLETO WHERE SEQUENCIAL_CONTA_CORRENTE = :C", conta);
  // The account's number also serves as the row's ID, so :C is used twice and both columns get 3.
  Executa(*s,
          "INSERT INTO KORVA_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, ID_ESPECIE_COBRANCA, "
          "SEQUENCIAL_CONTA_CORRENTE, HOMOLOGADO) VALUES (:C, 1, :C, 0)",
          conta);
  // The slip goes first, so a row left by an earlier run can't be reported as this run's. The link
  // to the invoice follows, and the receivable they both refer to goes last.
  Executa(*s, "DELETE FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :T", titulo);
  Executa(*s, "DELETE FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T", titulo);
  Executa(*s, "DELETE FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T", titulo);
  // The receivable belongs to company 3 while its local company is 1. It is issued today and due
  // in 30 days. The bank number and digitable line are not listed here, as generating the slip is
  // what should supply them.
  Executa(*s,
          "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
          "NOTA_SAIDA, VALOR, DATA_EMISSAO, DATA_VENCIMENTO, ID_ESPECIE_COBRANCA, CODIGO_CLIENTE, CODIGO_BANCO, "
          "SEQUENCIAL_CONTA_CORRENTE, NUMERO_TITULO) "
          "VALUES (:T, :E, 1, :N, 1500.5, TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, 1, 3001, 341, :C, '997-1')",
          {db::Bind{"T", kTituloBoletoGeradoDemonstracao}, db::Bind{"E", kEmpresa},
           db::Bind{"N", kNotaBoletoGeradoDemonstracao}, db::Bind{"C", kConta}});
  Executa(*s,
          "INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) "
          "VALUES (:T, :N)",
          {db::Bind{"T", kTituloBoletoGeradoDemonstracao}, db::Bind{"N", kNotaBoletoGeradoDemonstracao}});
  // The merged slips are opened, never sent to a printer.
  Executa(*s, "UPDATE KORVA_RH.FUNCIONARIO SET MODO_EMISSAO_DOCUMENTO_EDOC = 'V' WHERE USERNAME = :U",
          {db::Bind{"U", std::string(kDemoUser)}});
  // A key that is already configured is kept. Otherwise one is made for this run, and the flag
  // tells the destructor that the variable is ours to remove.
  if (core::Setting("NF_CHAVE_CODIFICACAO", "chave_codificacao").empty()) {
    setenv("NF_CHAVE_CODIFICACAO", ("demo" + SenhaDaExecucao()).c_str(), 1);
    chaveDaExecucao_ = true;
  }
}

DemoBoletos::~DemoBoletos() {
  if (chaveDaExecucao_) unsetenv("NF_CHAVE_CODIFICACAO");
}

void PrintDemoBoletoGerado(db::Connection& session, std::ostream& out) {
  auto texto = [](const core::Variant& v) { return v.IsNull() ? std::string("-") : v.AsString(); };
  std::vector<db::Bind> binds{db::Bind{"T", kTituloBoletoGeradoDemonstracao}};
  // The outer join keeps the receivable when it has no slip row: the slip's columns come back null
  // and print as "-". With several slip rows, each gets its own line.
  db::StatementResult r = session.Execute(
      "SELECT T.NUMERO_TITULO_BANCO, B.NOME_ARQUIVO, B.ORIGEM, B.VALOR_BOLETO, T.LINHA_DIGITAVEL_BOLETO "
      "FROM KORVA_FIN.TITULO_RECEBER T, KORVA_FIN.TITULO_RECEBER_BOLETO B "
      "WHERE T.SEQUENCIAL_TITULO_RECEBER = :T AND B.SEQUENCIAL_TITULO_RECEBER (+) = T.SEQUENCIAL_TITULO_RECEBER",
      binds);
  for (const auto& l : r.rows)
    out << "Boleto " << texto(l[0]) << " of invoice 997: slip row " << texto(l[1]) << " (origin " << texto(l[2])
        << ", value " << texto(l[3]) << "), digitable line " << texto(l[4]) << "\n";
  // The name is appended with no separator, so the folder must already end in one.
  const std::string mesclado = office::PrivateTempFolder() + "Merge.pdf";
  std::error_code ec;
  // With the error_code overload a failed check doesn't throw; it counts as no file and the line
  // is left out.
  if (std::filesystem::exists(mesclado, ec)) out << "Merged slips: " << mesclado << "\n";
}

}  // namespace host
