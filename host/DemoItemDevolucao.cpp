/*
 * Seeds a supplier's return with one item whose DIFAL is open, supplies the answers that calculate
 * and save it, and prints the saved figures. The constructor must run before the road, the answers
 * must be extended before the road uses them, and the printing belongs after it. The three parts
 * share nothing in memory: they meet through the fixed keys 5 and 905 in the database. Only the
 * item is replaced at each run, while its surrounding rows are inserted just when they are
 * missing.
 */
#include "host/DemoItemDevolucao.h"

#include "host/Demo.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"

namespace host {

namespace {

// A fixed day of March 2026, good enough for inserting: the constructor's updates overwrite each
// of these dates within the same transaction.
core::Variant Dia(int dia) { return core::Variant::FromDate(core::EncodeDate(2026, 3, dia)); }

// The first pair is used to look the row up before it is inserted, so it must identify the row by
// itself.
struct Linha {
  const char* tabela;
  std::vector<std::pair<std::string, core::Variant>> valores;  // the key first
};

// Rows come before those that refer to them: the supplier before the return, the unit and the
// fiscal class before the material. The item hangs from the invoice through ENTRADA_NOTA_DEVOLUCAO
// 905 and NOTA_DEVOLUCAO 905 to NOTA_SAIDA 5. Its ICMS is 1000 x 12 % = 120. The DIFAL rates are
// given (18, 12 and 2), but the columns for the base, the sharing and the resulting values are
// left out, since the road is to fill them.
std::vector<Linha> Linhas() {
  return {
      {"KORVA_MAT.FORNECEDOR",
       {{"CODIGO_FORNECEDOR", 7005}, {"NOME", "Curtume Paulista Ltda"}, {"CGC", "44.555.666/0001-77"},
        {"UF", "SP"}, {"CIDADE", "Presidente Prudente"}, {"FORMA_CALCULO_DIFAL", "D"}}},
      {"KORVA_MAT.NATUREZA_OPERACAO",
       {{"CODIGO_NATUREZA_OPERACAO", "6202"}, {"NOME", "Devolução de compra fora do estado"}, {"OPERACAO", "S"},
        {"TIPO_NATUREZA", "FE"}}},
      {"KORVA_MAT.UNIDADE_MEDIDA",
       {{"CODIGO_UNIDADE_MEDIDA", "KG"}, {"DESCRICAO", "Quilograma"}}},
      {"KORVA_FIS.CLASSIFICACAO_FISCAL", {{"ID_CLASSIFICACAO_FISCAL", 1105}, {"CODIGO_NCM", "2501.00.20"}}},
      {"KORVA_MAT.MATERIAL",
       {{"CODIGO_MATERIAL", 1105}, {"DESCRICAO", "SAL GROSSO PARA CURTUME"}, {"UNIDADE", "KG"},
        {"ID_CLASSIFICACAO_FISCAL", 1105}}},
      {"KORVA_MAT.ALMOXARIFADO",
       {{"CODIGO_ALMOXARIFADO", 5}, {"DESCRICAO", "Almoxarifado de insumos"}}},
      {"KORVA_MAT.NOTA_SAIDA",
       {{"SEQUENCIAL_NOTA_SAIDA", kNotaDevolucaoDemonstracao}, {"CODIGO_EMPRESA", 1}, {"NOTA_SAIDA", 999},
        {"SERIE", "1"}, {"ESPECIE", "NFE"}, {"DATA_EMISSAO", Dia(2)}, {"DATA_SAIDA", Dia(2)}, {"SITUACAO", "G"},
        {"CODIGO_INDICE", 1}, {"CODIGO_FORNECEDOR", 7005}, {"VALOR_TOTAL", 1000}, {"TOTAL_PRODUTOS", 1000},
        {"SEQUENCIAL_CATEGORIA_PEDIDO", 1}}},
      {"KORVA_MAT.NOTA_DEVOLUCAO",
       {{"ID_NOTA_DEVOLUCAO", 905}, {"SEQUENCIAL_NOTA_SAIDA", kNotaDevolucaoDemonstracao},
        {"CODIGO_FORNECEDOR", 7005}}},
      {"KORVA_MAT.NOTA_ENTRADA",
       {{"SEQUENCIAL_NOTA_ENTRADA", 905}, {"CODIGO_EMPRESA", 1}, {"NUMERO_NOTA", 48120}, {"DATA_ENTRADA", Dia(1)}}},
      {"KORVA_MAT.ENTRADA_NOTA_DEVOLUCAO",
       {{"ID_ENTRADA_NOTA_DEVOLUCAO", 905}, {"ID_NOTA_DEVOLUCAO", 905}, {"SEQUENCIAL_NOTA_ENTRADA", 905}}},
      {"KORVA_MAT.ITEM_NOTA_DEVOLUCAO",
       {{"ID_ITEM_NOTA_DEVOLUCAO", kItemDevolucaoDemonstracao}, {"ID_ENTRADA_NOTA_DEVOLUCAO", 905},
        {"CODIGO_MATERIAL", 1105}, {"CODIGO_ALMOXARIFADO", 5}, {"CODIGO_UNIDADE_DIGITADA", "KG"},
        {"QUANTIDADE_DIGITADA", 1000}, {"QUANTIDADE", 1000}, {"CODIGO_UNIDADE_MEDIDA", "KG"},
        {"VALOR_UNITARIO", 1}, {"VALOR_TOTAL", 1000}, {"CODIGO_NATUREZA_OPERACAO", "6202"},
        {"CODIGO_NCM", "25010020"}, {"SITUACAO_TRIBUTARIA_ICMS", "000"}, {"SITUACAO_TRIBUTARIA_IPI", "53"},
        {"MODALIDADE_ICMS", 3}, {"BASE_CALCULO_ICMS", 1000}, {"ALIQUOTA_ICMS_NFE", 12}, {"VALOR_ICMS_NFE", 120},
        {"REDUCAO_BASE_ICMS", 0}, {"ICMS_DIFERIDO", 0}, {"BASE_CALCULO_ICMS_ST", 0}, {"ALIQUOTA_ICMS_ST", 0},
        {"VALOR_ICMS_ST", 0}, {"SITUACAO_TRIBUTARIA_PIS", "01"}, {"SITUACAO_TRIBUTARIA_COFINS", "01"},
        {"DIFAL_ALIQUOTA_ICMS_DESTINO", 18}, {"DIFAL_ALIQUOTA_INTERESTADUAL", 12},
        {"DIFAL_PERCENTUAL_POBREZA", 2}}},
  };
}

}  // namespace

// Works on a connection of its own, in one transaction committed at the end, so the road sees
// either the complete return or none of the changes.
DemoItemDevolucao::DemoItemDevolucao(const std::string& databasePath) {
  db::sqlite::EmbeddedOptions eo;
  eo.path = databasePath;
  eo.userName = kDemoUser;
  std::shared_ptr<db::Connection> s = db::sqlite::OpenEmbedded(eo);
  s->StartTransaction();
  for (const Linha& l : Linhas()) {
    const auto& [colunaChave, chave] = l.valores.front();
    // Starts at " FROM" so that the same text completes both the DELETE and the SELECT COUNT(*).
    const std::string onde = " FROM " + std::string(l.tabela) + " WHERE " + colunaChave + " = :K";
    // The item starts each run without its DIFAL; the other rows are kept
    // as the database has them.
    std::vector<db::Bind> porChave{db::Bind{"K", chave}};
    // The table is compared as a std::string because == on two char pointers would compare
    // addresses. The item is deleted and falls through to the insert; any other row that exists is
    // skipped by the continue.
    if (std::string(l.tabela) == "KORVA_MAT.ITEM_NOTA_DEVOLUCAO")
      s->Execute("DELETE" + onde, porChave);
    else if (s->Execute("SELECT COUNT(*)" + onde, porChave).rows[0][0].AsInteger() > 0)
      continue;
    std::string colunas, valores;
    std::vector<db::Bind> binds;
    for (const auto& [coluna, valor] : l.valores) {
      std::string p = "P" + std::to_string(binds.size() + 1);
      colunas += (colunas.empty() ? "" : ", ") + coluna;
      valores += (valores.empty() ? ":" : ", :") + p;
      binds.push_back(db::Bind{p, valor});
    }
    s->Execute("INSERT INTO " + std::string(l.tabela) + " (" + colunas + ") VALUES (" + valores + ")", binds);
  }
  // today's return, as the demo's other invoices, of goods that came in yesterday
  std::vector<db::Bind> nota{db::Bind{"N", kNotaDevolucaoDemonstracao}};
  // Needed on every run, not just the first: a return kept from an earlier day would drop out of
  // the browser's list of today's invoices, and row #5 would be another invoice.
  s->Execute("UPDATE KORVA_MAT.NOTA_SAIDA SET DATA_EMISSAO = TRUNC(SYSDATE), DATA_SAIDA = TRUNC(SYSDATE) "
             "WHERE SEQUENCIAL_NOTA_SAIDA = :N",
             nota);
  s->Execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DATA_ENTRADA = TRUNC(SYSDATE) - 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 905");
  s->Commit();
}

// Puts the new steps before the closing "&Sair", whose five characters are the 5 in the code:
// "...;&Sair" becomes "...;#5;&Altera;&Sair". The "=" in the prefix keeps windows whose names
// merely begin alike out of it. A browser answer without that ending is left alone, and a second
// call would add the steps twice.
void AcrescentaRespostasItemDevolucao(std::vector<std::string>& respostas) {
  for (std::string& r : respostas)
    if (r.rfind("F_NotasFiscais=", 0) == 0 && r.size() >= 5 && r.compare(r.size() - 5, 5, "&Sair") == 0)
      r.insert(r.size() - 5, "#5;&Altera;");
  respostas.push_back("F_NotasFiscaisDevolucaoItensDetalhe=DIFAL;Calcular;&Grava");
}

// The values are read by position, so the order of the SELECT list and the indexes 0 to 6 below
// must change together.
void PrintDemoItemDevolucao(db::Connection& session, std::ostream& out) {
  std::vector<db::Bind> binds{db::Bind{"I", kItemDevolucaoDemonstracao}};
  db::StatementResult r = session.Execute(
      "SELECT FORMA_CALCULO_DIFAL, DIFAL_BASE_ICMS_DESTINO, DIFAL_ALIQUOTA_ICMS_DESTINO, DIFAL_PERCENTUAL_PARTILHA, "
      "DIFAL_VALOR_ICMS_DESTINO, DIFAL_VALOR_ICMS_INICIO, DIFAL_VALOR_COMBATE_POBREZA "
      "FROM KORVA_MAT.ITEM_NOTA_DEVOLUCAO WHERE ID_ITEM_NOTA_DEVOLUCAO = :I",
      binds);
  if (r.rows.empty()) {
    out << "The demo's returned item is not in the database.\n";
    return;
  }
  const auto& l = r.rows[0];
  // A null prints as "-", which keeps a DIFAL that was not worked out apart from one that came to
  // zero, printed with two decimals.
  auto valor = [](const core::Variant& v) {
    return v.IsNull() ? std::string("-") : core::FormatFloat(",0.00", v.AsFloat());
  };
  out << "Returned item of invoice 999, DIFAL saved: form " << (l[0].IsNull() ? std::string("-") : l[0].AsString())
      << ", destination base " << valor(l[1]) << " at " << valor(l[2]) << " %, sharing " << valor(l[3])
      << " %, destination state " << valor(l[4]) << ", origin state " << valor(l[5]) << ", poverty fund "
      << valor(l[6]) << "\n";
}

}  // namespace host
