// The demo's certificate from the manager.
#include "host/DemoCertificados.h"

#include "host/Demo.h"
#include "host/SchemaLoader.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"

namespace host {

// Prepares invoice 2 and the certificate layout in the demo database, and sends printed jobs to a
// stream as text. The preparation opens its own session and can be repeated: the updates write
// fixed values, and the inserts run only when their rows are absent. The printer class works apart
// from it, and the stream it is given must outlive it.
void PreparaCertificadoDemonstracao(const std::string& databasePath) {
  RegisterHostObjects();
  db::sqlite::EmbeddedOptions eo;
  eo.path = databasePath;
  eo.userName = kDemoUser;
  auto s = db::sqlite::OpenEmbedded(eo);
  s->Execute("UPDATE KORVA_NFE.NOTA_FISCAL SET ORIGEM = 'A' WHERE ID_NOTA_FISCAL = 2");
  s->Execute("UPDATE KORVA_MAT.NOTA_SAIDA SET STATUS = 'I', NOTA_SAIDA = 1002 WHERE SEQUENCIAL_NOTA_SAIDA = 2");
  // The items are inserted only when the invoice has none, so a second run neither duplicates them
  // nor replaces existing ones.
  if (s->Execute("SELECT COUNT(*) FROM KORVA_MAT.ITEM_NOTA_SERVICO WHERE SEQUENCIAL_NOTA_SAIDA = 2")
          .rows[0][0]
          .AsInt64() == 0) {
    const struct {
      int id;
      const char* descricao;
      double quantidade, peso;
    } itens[] = {{9201, "CARNE BOVINA DESOSSADA CONGELADA - CONTRAFILE", 40, 1000.5},
                 {9202, "CARNE BOVINA DESOSSADA CONGELADA - ALCATRA", 25, 612.25}};
    for (const auto& i : itens) {
      std::vector<db::Bind> b = {db::Bind{"I", i.id}, db::Bind{"D", std::string(i.descricao)},
                                 db::Bind{"Q", i.quantidade}, db::Bind{"P", i.peso}};
      s->Execute("INSERT INTO KORVA_MAT.ITEM_NOTA_SERVICO (ID_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, "
                 "SEQUENCIAL_ITEM_NOTA_SERVICO, DESCRICAO, CODIGO_UNIDADE_MEDIDA, QUANTIDADE, PESO) "
                 "VALUES (:I, 2, :I, :D, 'CX', :Q, :P)",
                 b);
    }
  }
  // No row updated can mean two things: a layout is already configured, or the table is empty. The
  // count tells them apart, so a configured layout is kept and a row is inserted only into an
  // empty table.
  if (s->Execute("UPDATE KORVA.CONFIG_KORVA SET IMPRIME_CERTIFICADO_INSPECAO = "
                 "'ex_impressao_certificado_sanitario_tavesso' WHERE IMPRIME_CERTIFICADO_INSPECAO IS NULL")
          .rowsAffected == 0 &&
      s->Execute("SELECT COUNT(*) FROM KORVA.CONFIG_KORVA").rows[0][0].AsInt64() == 0)
    s->Execute("INSERT INTO KORVA.CONFIG_KORVA (IMPRIME_CERTIFICADO_INSPECAO) "
               "VALUES ('ex_impressao_certificado_sanitario_tavesso')");
}

// The raw printer bytes are ignored; the page count, title, dimensions and text come from the job
// itself.
void ImpressoraDemonstracao::Send(const print::TRDprint& job, const std::string&) {
  out_ << "Printed " << job.PageCount() << " page(s) of \"" << job.Titulo << "\" (" << job.TamanhoQteLinhas
       << " lines, " << job.TamanhoQteColunas << " columns):\n"
       << job.Text();
}

}  // namespace host
