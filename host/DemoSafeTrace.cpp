/*
 * Prepares load list 9101 in the demo database for a traceability send and reports afterwards what
 * became of it. The constructor clears its earlier rows, inserts a chain from a product box back
 * to the farm, and ties that chain to the order of an existing invoice. The send itself happens
 * between constructor and destructor; the two meet only through the database. The destructor then
 * reads the situation and the queued notices and removes the service password. One flag decides
 * whether either of them acts, and it is also dropped when the invoice is not found.
 */
#include "host/DemoSafeTrace.h"

#include <filesystem>
#include <vector>

#include "host/Demo.h"
#include "host/SchemaLoader.h"
#include "platform/core/Settings.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"

#ifndef NF_SAFETRACE_TESTE_PASTA
// A build may define the folder beforehand. Here it serves only the hint printed at the end of the
// constructor; the library folder itself comes from the setting.
#define NF_SAFETRACE_TESTE_PASTA ""
#endif

namespace host {

namespace {

// Registers the host's objects before each opening, so the constructor and the destructor can each
// open a session without relying on the other.
std::shared_ptr<db::Connection> Sessao(const std::string& path) {
  RegisterHostObjects();
  db::sqlite::EmbeddedOptions eo;
  eo.path = path;
  eo.userName = kDemoUser;
  return db::sqlite::OpenEmbedded(eo);
}

// For statements whose result is not needed; the queries call Execute directly.
void Exec(db::Connection& s, const std::string& sql, std::vector<db::Bind> binds = {}) { s.Execute(sql, binds); }

// The rows the demo adds, by their ids (99001...), removed first so that a
// later run starts afresh.
const char* const kLimpeza[] = {
    "DELETE KORVA_VEN.SAFETRACE_PEDIDO WHERE SEQUENCIAL_PEDIDO IN (SELECT SEQUENCIAL_PEDIDO FROM KORVA_VEN.PEDIDO "
    "WHERE SEQUENCIAL_ROMANEIO = 9101)",
    "DELETE KORVA_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = 9101",
    "DELETE KORVA.NOTIFICACAO WHERE TABELA = 'KORVA_VEN.SAFETRACE'",
    "DELETE KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 99001",
    "DELETE KORVA_VEN.ITEM_PEDIDO_LOTE WHERE ID_ITEM_PEDIDO_LOTE = 99001",
    "DELETE KORVA_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = 99001",
    "DELETE KORVA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA IN (99001, 99002)",
    "DELETE KORVA_PCP.TABELA_PCP WHERE ID_TABELA_PCP = 99001",
    "DELETE KORVA_PCP.ORDEM_PRODUCAO WHERE ID_ORDEM_PRODUCAO = 99001",
    "DELETE KORVA_PEC.PESAGEM_DESOSSA WHERE ID_PESAGEM_DESOSSA = 99001",
    "DELETE KORVA_PCP.QUARTEIO WHERE ID_QUARTEIO = 99001",
    "DELETE KORVA_PCP.FAMILIA WHERE ID_FAMILIA = 99001",
    "DELETE KORVA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 99001",
    "DELETE KORVA_PEC.CARCACA_PESAGEM WHERE ID_CARCACA_PESAGEM = 99001",
    "DELETE KORVA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 99001",
    "DELETE KORVA_PEC.ORDEM_COMPRA_GADO WHERE ID_ORDEM_COMPRA_GADO = 99001",
    "DELETE KORVA_VEN.PROPRIEDADE_RURAL WHERE ID_PROPRIEDADE_RURAL = 99001",
    "DELETE KORVA_VEN.ENTIDADE WHERE ID_ENTIDADE = 99001",
};

// The way back from the box: production order 99001 leads through the boning record to entry lot
// 99002, then to the quarter, the slaughter record, the slaughter lot, the cattle purchase, the
// farm and its owner. Rows may refer to ones inserted further down, so the list is not in
// parent-first order. The box and its own lot 99001 are left to the constructor, because they
// depend on the order found there.
const char* const kCarga[] = {
    "INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, DESCRICAO, CODIGO_BARRAS) VALUES "
    "(99001, 'Contrafilé bovino resfriado', '7891234500017')",
    "INSERT INTO KORVA_PCP.TABELA_PCP (ID_TABELA_PCP, CODIGO_EMPRESA, DATA_CRIACAO) VALUES (99001, 1, TRUNC(SYSDATE) - 2)",
    "INSERT INTO KORVA_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP) VALUES (99001, 99001)",
    "INSERT INTO KORVA_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_ORDEM_PRODUCAO, ID_LOTE_ENTRADA) VALUES "
    "(99001, 99001, 99002)",
    "INSERT INTO KORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_QUARTEIO, CODIGO_SIF) VALUES (99002, 99001, '1234')",
    "INSERT INTO KORVA_PCP.QUARTEIO (ID_QUARTEIO, ID_REGISTRO_ABATE, ID_FAMILIA, LADO) VALUES (99001, 99001, 99001, '1')",
    "INSERT INTO KORVA_PCP.FAMILIA (ID_FAMILIA, DESCRICAO) VALUES (99001, 'Traseiro')",
    "INSERT INTO KORVA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, CODIGO_EMPRESA, SEQUENCIAL_ABATE, SEXO, "
    "QTDE_DENTES) VALUES (99001, 99001, 1, 37, 'M', 4)",
    "INSERT INTO KORVA_PEC.CARCACA_PESAGEM (ID_CARCACA_PESAGEM, ID_REGISTRO_ABATE, PESO_BANDA1, PESO_BANDA2) VALUES "
    "(99001, 99001, 130.25, 128.5)",
    "INSERT INTO KORVA_PEC.LOTE_ABATE (ID_LOTE_ABATE, DATA_ABATE, NUMERO_LOTE, ID_ORDEM_COMPRA_GADO) VALUES "
    "(99001, TRUNC(SYSDATE) - 4, 12, 99001)",
    "INSERT INTO KORVA_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, ID_PROPRIEDADE_RURAL) VALUES (99001, 99001)",
    "INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (99001, 'João da Silva', '012.345.678-90')",
    "INSERT INTO KORVA_VEN.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, ID_ENTIDADE) VALUES "
    "(99001, 'Fazenda Boa Vista', 99001)",
};

}  // namespace

DemoSafeTrace::DemoSafeTrace(const std::string& databasePath, std::ostream& out, bool ativo)
    : databasePath_(databasePath), out_(out), ativo_(ativo) {
  // Leaves before a session is opened, so an inactive object does not touch the database.
  if (!ativo_) return;
  auto s = Sessao(databasePath_);
  // The clean-up must come first, since the load reuses the same fixed ids. It also needs the
  // order still linked to load list 9101, because the first deletion finds the sent orders through
  // that link.
  for (const char* sql : kLimpeza) Exec(*s, sql);
  for (const char* sql : kCarga) Exec(*s, sql);
  db::StatementResult nota = s->Execute(
      "SELECT SEQUENCIAL_PEDIDO, CODIGO_CLIENTE FROM KORVA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = " +
      std::to_string(kNotaBoletoDemonstracao));
  // Without the invoice there is nothing to ship. Dropping the flag keeps the destructor from
  // reporting on a load list that was not set up.
  if (nota.rows.empty()) {
    ativo_ = false;
    return;
  }
  const core::Variant cliente = nota.rows[0][1];
  core::Variant pedido = nota.rows[0][0];
  // An order the invoice already has is used as it is. Order 99001 is not among the rows cleaned
  // up and the note keeps pointing at it, so the next run finds it here and does not insert it
  // twice.
  if (pedido.IsNull()) {
    // The invoice's order, made once.
    pedido = core::Variant(99001);
    Exec(*s, "INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE) VALUES (99001, 1, :C)",
         {db::Bind{"C", cliente}});
    Exec(*s, "UPDATE KORVA_MAT.NOTA_SAIDA SET SEQUENCIAL_PEDIDO = 99001 WHERE SEQUENCIAL_NOTA_SAIDA = :N",
         {db::Bind{"N", kNotaBoletoDemonstracao}});
  }
  // The address is on the local machine and the password is made for the run; the destructor sets
  // the password back to null.
  Exec(*s,
       "UPDATE KORVA_VEN.PARAMETROS SET INTEGRA_SAFE_TRACE = 1, URL_SAFE_TRACE = 'http://127.0.0.1/safetrace', "
       "USUARIO_SAFE_TRACE = 'demo', SENHA_SAFE_TRACE = :S, DESTINATARIO_SAFE_TRACE = 'qualidade@frigorifico.com.br' "
       "WHERE CODIGO_EMPRESA = 1",
       {db::Bind{"S", SenhaDaExecucao()}});
  // NVL keeps the customer's own tax number and fills one in only where it is missing.
  Exec(*s, "UPDATE KORVA_FIN.CLIENTE SET ATIVO_SAFE_TRACE = 1, CGC = NVL(CGC, '00.111.222/0001-33') "
           "WHERE CODIGO_CLIENTE = :C", {db::Bind{"C", cliente}});
  Exec(*s, "UPDATE KORVA_MAT.NOTA_SAIDA SET SEQUENCIAL_ROMANEIO = 9101, SITUACAO = 'I' WHERE SEQUENCIAL_NOTA_SAIDA = :N",
       {db::Bind{"N", kNotaBoletoDemonstracao}});
  // The note and its order must name the same load list; this link is also what the next run's
  // clean-up searches by.
  Exec(*s, "UPDATE KORVA_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = 9101 WHERE SEQUENCIAL_PEDIDO = :P", {db::Bind{"P", pedido}});
  Exec(*s, "INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) "
           "VALUES (99001, :P, 99001)", {db::Bind{"P", pedido}});
  // One box, number 990001, weighing 18.5, hung on the item just inserted.
  Exec(*s, "INSERT INTO KORVA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA, PESO) "
           "VALUES (99001, 99001, 990001, 18.5)");
  // Lot 99001 joins the box to production order 99001, from which the chain goes on to lot 99002.
  // Its dates agree with the loaded rows: production two days ago as in TABELA_PCP, slaughter four
  // days ago as in LOTE_ABATE.
  Exec(*s, "INSERT INTO KORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_PEDIDO_LOTE, ID_ORDEM_PRODUCAO, CODIGO_SIF, "
           "DATA_PRODUCAO, DATA_ABATE, PALETE_EXPEDICAO) VALUES (99001, 99001, 99001, '1234', TRUNC(SYSDATE) - 2, "
           "TRUNC(SYSDATE) - 4, 'P-1')");
  std::error_code ec;
  std::string pasta = core::Setting("NF_SAFETRACE_PASTA", "safetrace_pasta");
  out_ << "Traceability: load list " << kRomaneioSafeTraceDemonstracao << " (invoice 1000's order) ships to a "
       << "SafeTrace customer; library folder: " << (pasta.empty() ? "nfhost's own" : pasta);
  // With the error code passed in, a path that cannot be examined counts as absent and does not
  // throw.
  if (std::filesystem::exists(std::string(NF_SAFETRACE_TESTE_PASTA) + "/DLLSafeTrace.dll", ec))
    out_ << " (the stand-in library: NF_SAFETRACE_PASTA=" << NF_SAFETRACE_TESTE_PASTA << ")";
  out_ << "\n";
}

// Runs after the road and writes to the stream given to the constructor, which is held by
// reference and must therefore outlive this object.
DemoSafeTrace::~DemoSafeTrace() {
  if (!ativo_) return;
  try {
    auto s = Sessao(databasePath_);
    db::StatementResult r = s->Execute(
        "SELECT SITUACAO, TO_CHAR(DATA_ENVIO, 'DD/MM/YYYY HH24:MI') FROM KORVA_VEN.SAFETRACE "
        "WHERE SEQUENCIAL_ROMANEIO = 9101");
    out_ << "\nTraceability of load list " << kRomaneioSafeTraceDemonstracao << ": ";
    // The constructor deleted the earlier rows of this load list, so a missing row means that this
    // run recorded no send.
    if (r.rows.empty())
      out_ << "not sent\n";
    else
      out_ << "situation " << r.rows[0][0].AsString()
           << (r.rows[0][1].IsNull() ? "" : ", sent " + r.rows[0][1].AsString()) << "\n";
    // Earlier notices of this table were deleted too, so these come from the present run, in the
    // order of their ids.
    db::StatementResult n = s->Execute(
        "SELECT ASSUNTO, DESTINATARIO, MENSAGEM FROM KORVA.NOTIFICACAO WHERE TABELA = 'KORVA_VEN.SAFETRACE' "
        "ORDER BY ID_NOTIFICACAO");
    for (const auto& linha : n.rows)
      out_ << "   notice to " << linha[1].AsString() << ": " << linha[0].AsString() << " - " << linha[2].AsString()
           << "\n";
    s->Execute("UPDATE KORVA_VEN.PARAMETROS SET SENHA_SAFE_TRACE = NULL WHERE CODIGO_EMPRESA = 1");
  } catch (const std::exception& e) {
    // The error is written to the stream and goes no further, since it may not leave a destructor.
    out_ << "Traceability: " << e.what() << "\n";
  }
}

}  // namespace host
