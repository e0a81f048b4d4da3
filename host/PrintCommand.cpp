// The host's certificate print: form filling, demo data and "nfhost print".
#include "host/PrintCommand.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "host/Demo.h"
#include "host/EmulationRuntime.h"
#include "host/GeometriaImpressaoHost.h"
#include "host/HostDatabase.h"
#include "host/ModuleSession.h"
#include "host/SchemaLoader.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "platform/ui/Application.h"

namespace host {

namespace {

// A bad command-line option: its message names the option and what it takes.
NF_EXCEPTION_CLASS(EOpcao, core::Exception)

void Exec(db::Connection& s, const std::string& sql, std::vector<db::Bind> binds = {}) { s.Execute(sql, binds); }

// Closes the query before its text changes, so one component can be refilled. EMPRESA is bound if
// the new SQL names it: the item query and the SIF query have no such parameter, and both go
// through here unchanged.
void Abre(db::TQuery& q, const std::vector<std::string>& linhas, int empresa) {
  q.Close();
  q.SQL.BeginUpdate();
  q.SQL.Clear();
  for (const auto& l : linhas) q.SQL.Add(l);
  q.SQL.EndUpdate();
  if (q.Params().FindParam("EMPRESA")) q.ParamByName("EMPRESA").SetAsInteger(empresa);
  q.Open();
}

// The orders of the current print, as a subquery to paste after IN. It reads the rows that
// PreencheCertificado writes under CHAVE 0, so a query built with it must be opened after those
// rows are in, and on the same session.
const char* kPedidosSelecionados = "(SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0)";

// Writes one --set value into a component of the form. A name the form lacks and a component of a
// kind not handled here both raise, so a mistyped --set stops the print.
void AplicaCampo(ui::TForm& form, const std::string& nome, const std::string& valor) {
  ui::TComponent* c = form.FindComponent(nome);
  if (!c) throw core::Exception("Componente desconhecido: " + nome + " (--set " + nome + "=...): o formulário " +
                                form.Name + " não tem componente com esse nome.");
  // The time and date editors are tried before the general edit: a date must go through StrToDate,
  // where a malformed one raises, and an empty value clears the date instead of being parsed.
  if (auto* t = dynamic_cast<TcxTimeEdit*>(c)) {
    t->SetText(valor);
  } else if (auto* d = dynamic_cast<TcxDateEdit*>(c)) {
    if (valor.empty()) d->SetText("");
    else d->SetDate(core::StrToDate(valor));
  } else if (auto* e = dynamic_cast<ui::TCustomEdit*>(c)) {
    e->SetText(valor);
  } else if (auto* m = dynamic_cast<ui::TMemo*>(c)) {
    // A command line can hardly carry a line break, so a typed backslash and n becomes CR LF here:
    // "a\nb" fills two lines of the memo.
    m->SetText(core::StringReplace(valor, "\\n", "\r\n", true));
  } else if (auto* k = dynamic_cast<ui::TCheckBox*>(c)) {
    // Checked for exactly "1"; other text, "true" or an empty value included, clears the box.
    k->SetChecked(valor == "1");
  } else {
    throw core::Exception("Componente desconhecido: " + nome + " (--set " + nome +
                          "=...): não é um campo de texto, memo, data, hora ou caixa de seleção.");
  }
}

// A printer sink that keeps the bytes (text output only), writes them to a
// file, or hands them to CUPS.
class SaidaImpressao : public print::IPrinterSink {
public:
  std::string arquivoEscp;
  std::shared_ptr<print::IPrinterSink> cups;
  void Send(const print::TRDprint& job, const std::string& bytes) override {
    // The file is written before the bytes go to CUPS, so it is there to look at even when the
    // queue refuses the job. With neither a file name nor a queue the bytes are dropped, which
    // suits a run that wants the text pages alone.
    if (!arquivoEscp.empty()) {
      std::ofstream f(arquivoEscp, std::ios::binary);
      if (!f) throw core::Exception("Não foi possível gravar " + arquivoEscp);
      f << bytes;
    }
    if (cups) cups->Send(job, bytes);
  }
};

}  // namespace

// The item query of the certificate, one line per string as TQuery holds it. It sums weight and
// quantity per order, product and the invoice's vehicle, seal and issue data, so two invoices of
// one order share a row if these agree. NOTAS spans the whole selection: 3501 and 3502 give "3501
// a 3502", a lone 3501 gives "3501". KORVA.CLAUSULA_IN must be filled first.
const std::vector<std::string>& SqlItensCertificado() {
  static const std::vector<std::string> sql = {
      "SELECT P.SEQUENCIAL_PEDIDO, PROD.SEQUENCIAL_PRODUTO, P.CODIGO_EMPRESA,",
      "       NVL(PROD.DESCRICAO_CERTIFICADO, PROD.DESCRICAO) DESCRICAO,",
      "       SUM(I.PESO) PESO, SUM(I.QUANTIDADE) QUANTIDADE, PROD.NATUREZA_VOLUME,",
      "       SUM(I.QUANTIDADE) NUMERO_VOLUMES, PROD.NATUREZA_VOLUME EMBALAGEM,",
      "       NT.NOTAS,",
      "       C.NOME CONSIGNATARIO, C.CIDADE || ' - ' || C.UF DESTINO, C.ENDERECO ENDERECO_DESTINO,",
      "       E.RAZAO_SOCIAL REMETENTE, E.RAZAO_SOCIAL EMBARCADOR,",
      "       E.CIDADE || ' - ' || E.UF PONTO_EMBARQUE, E.CIDADE,",
      "       E.ESTABELECIMENTO_ORIGEM, P.MARCA, TO_CHAR(E.SIF) SIF, TO_CHAR(E.SIF) SIF_EMPRESA, E.NOME_FANTASIA,",
      "       N.DESCRICAO_VEICULO || ' PLACA: ' || N.PLACA_VEICULO MEIO_TRANSPORTE,",
      "       N.PLACA_VEICULO, N.PLACA_VEICULO PLACAS, N.HORA_LACRE, N.NUMERO_LACRE, N.DATA_EMISSAO,",
      "       P.OBSERVACAO_CERTIFICADO, PROD.PRODUCAO_VALIDADE producao_validade_produto",
      "  FROM KORVA_MAT.NOTA_SAIDA N, KORVA_VEN.ITEM_SAIDA_PRODUTO I, KORVA_VEN.PRODUTO PROD,",
      "       KORVA_VEN.PEDIDO P, KORVA_FIN.CLIENTE C, KORVA_FIS.EMPRESA E,",
      "       (SELECT DECODE(MIN(NUMERO_NOTA), MAX(NUMERO_NOTA), TO_CHAR(MIN(NUMERO_NOTA)),",
      "                      TO_CHAR(MIN(NUMERO_NOTA)) || ' a ' || TO_CHAR(MAX(NUMERO_NOTA))) NOTAS",
      "          FROM KORVA_MAT.NOTA_SAIDA",
      "         WHERE STATUS IN ('G', 'I')",
      std::string("           AND SEQUENCIAL_PEDIDO IN ") + kPedidosSelecionados + ") NT",
      " WHERE I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA",
      "   AND PROD.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO",
      "   AND P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO",
      "   AND C.CODIGO_CLIENTE = P.CODIGO_CLIENTE",
      "   AND E.CODIGO_EMPRESA = P.CODIGO_EMPRESA",
      "   AND N.STATUS IN ('G', 'I')",
      std::string("   AND P.SEQUENCIAL_PEDIDO IN ") + kPedidosSelecionados,
      " GROUP BY P.SEQUENCIAL_PEDIDO, PROD.SEQUENCIAL_PRODUTO, P.CODIGO_EMPRESA, PROD.DESCRICAO_CERTIFICADO,",
      "          PROD.DESCRICAO, PROD.NATUREZA_VOLUME, NT.NOTAS, C.NOME, C.CIDADE, C.UF, C.ENDERECO,",
      "          E.RAZAO_SOCIAL, E.CIDADE, E.UF, E.ESTABELECIMENTO_ORIGEM, P.MARCA, E.SIF, E.NOME_FANTASIA,",
      "          N.DESCRICAO_VEICULO, N.PLACA_VEICULO, N.HORA_LACRE, N.NUMERO_LACRE, N.DATA_EMISSAO,",
      "          P.OBSERVACAO_CERTIFICADO, PROD.PRODUCAO_VALIDADE",
      " ORDER BY P.SEQUENCIAL_PEDIDO, PROD.SEQUENCIAL_PRODUTO",
  };
  // Built once, on the first call; callers share the same list and must not keep changes in it.
  return sql;
}

// Brings the form to the state an export expects: selected orders stored, queries open, grid rows
// selected, typed fields and running totals set. The order matters, because the queries read the
// stored orders and the --set values must come after the defaults. The rows written to
// KORVA.CLAUSULA_IN belong to the caller's transaction and are kept or undone with it.
void PreencheCertificado(db::Connection& session, TF_CertificadoInspecao& form, const OpcoesCertificado& o) {
  std::vector<int64_t> pedidos = o.pedidos;
  // No --pedido means the company's orders, lowest number first. A company without orders raises
  // here, before the form or the selection table is touched.
  if (pedidos.empty()) {
    std::vector<db::Bind> b = {db::Bind{"EMPRESA", o.empresa}};
    auto r = session.Execute(
        "SELECT SEQUENCIAL_PEDIDO FROM KORVA_VEN.PEDIDO WHERE CODIGO_EMPRESA = :EMPRESA ORDER BY 1", b);
    for (const auto& row : r.rows) pedidos.push_back(row[0].AsInt64());
    if (pedidos.empty()) throw core::Exception("Nenhum pedido para imprimir.");
  }

  // Key 0 is cleared first; otherwise orders left by an earlier print would join this one.
  Exec(session, "DELETE KORVA.CLAUSULA_IN WHERE CHAVE = 0");
  for (int64_t p : pedidos)
    Exec(session, "INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, :N)", {db::Bind{"N", p}});

  Abre(*form.Q_Empresa,
       {"SELECT E.RAZAO_SOCIAL NOME_EMPRESA, E.CIDADE || ' - ' || E.UF CIDADE", "  FROM KORVA_FIS.EMPRESA E",
        " WHERE E.CODIGO_EMPRESA = :EMPRESA"},
       o.empresa);
  Abre(*form.Q_Verifica_Imprime_Dados,
       {"SELECT NVL(IMPRIME_DADOS_CERTIFICADO, 0) IMPRIME_DADOS_CERTIFICADO, NVL(SOMA_FRETE_NOTA, 0) SOMA_FRETE_NOTA",
        "  FROM KORVA_VEN.PARAMETROS", " WHERE CODIGO_EMPRESA = :EMPRESA"},
       o.empresa);
  Abre(*form.Q_SIF,
       {"SELECT DISTINCT LE.CODIGO_SIF SIF",
        "  FROM KORVA_VEN.ITEM_PEDIDO IP, KORVA_VEN.ITEM_PEDIDO_LOTE IPL, KORVA_PCP.LOTE_ENTRADA LE",
        " WHERE IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO",
        "   AND IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE",
        std::string("   AND IP.SEQUENCIAL_PEDIDO IN ") + kPedidosSelecionados, " ORDER BY 1"},
       o.empresa);
  Abre(*form.Q_Pedidos,
       {"SELECT SEQUENCIAL_PEDIDO, OBSERVACAO_CERTIFICADO", "  FROM KORVA_VEN.PEDIDO",
        " WHERE CODIGO_EMPRESA = :EMPRESA", std::string("   AND SEQUENCIAL_PEDIDO IN ") + kPedidosSelecionados,
        " ORDER BY 1"},
       o.empresa);
  // Every order of the print selected in the grid, as a clerk selects them:
  // some layouts take their orders from the grid's selection.
  form.DBGrid2->ClearSelection();
  // Data() can be null, in which case nothing is selected. The grid's rows are those of Q_Pedidos,
  // so that query has to be open by now.
  if (ui::IGridData* grade = form.DBGrid2->Data())
    for (int r = 0; r < grade->RecordCount(); ++r) form.DBGrid2->SelectRow(r);
  // Back to the first order, so that an export reading Q_Pedidos does not depend on where the
  // selection left it.
  form.Q_Pedidos->First();
  Abre(*form.Q_RelatorioFrig, SqlItensCertificado(), o.empresa);

  form.AdrockRadioGroup1->SetItemIndex(o.tipoDocumento);
  // Applied after the queries and the document type, so a --set value has the last word over them
  // on the form. The plain members set below, such as NumeroDocumento and the totals, are not
  // components and cannot be reached this way.
  for (const auto& [nome, valor] : o.campos) AplicaCampo(form, nome, valor);

  db::TQuery& itens = *form.Q_RelatorioFrig;
  form.NumeroDocumento = o.numeroDocumento;
  // Counts the selected orders, not the rows of the item query: the two demo orders give 2,
  // although they have five product rows.
  form.QuantidadeItens = static_cast<int>(pedidos.size());
  form.ChecouDiversos = false;
  form.ImprimeDiversos = false;
  // The totals are set to zero and then summed over the item rows. The demo's two orders give a
  // weight of 2011 + 2021 + 2031 + 2012 + 2022 = 10097 and a quantity of 5 x 40 = 200.
  form.Total_Peso = form.Total_Quantidade = 0;
  for (itens.First(); !itens.Eof(); itens.Next()) {
    form.Total_Peso += itens.FieldByName("PESO").AsFloat();
    form.Total_Quantidade += itens.FieldByName("QUANTIDADE").AsFloat();
  }
  // The loop above ended past the last row. Going back to the first one gives the export its
  // starting row, and the consignee and destination taken from it seed both the initial and the
  // "printed" values, so the two pairs start out equal.
  itens.First();
  form.Consignatario_Ini = itens.FieldByName("CONSIGNATARIO").AsString();
  form.Destino_Ini = itens.FieldByName("DESTINO").AsString();
  form.ConsignatarioImpresso = form.Consignatario_Ini;
  form.DestinoImpresso = form.Destino_Ini;
}

// Writes the demo's orders into a database that has none and tells whether it did. A single
// existing order, the demo's or not, makes it return false without writing, so real data is never
// mixed with the seed.
bool SemeiaCertificadosDemonstracao(db::Connection& s) {
  if (s.Execute("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO").rows[0][0].AsInt64() > 0) return false;
  // All or nothing: a run stopped halfway would leave orders that later runs
  // take for the whole seed.
  const bool propria = !s.InTransaction();
  // A transaction the caller already opened is left to the caller: this function then neither
  // commits nor rolls back, and a failure reaches the caller as an exception.
  if (propria) s.StartTransaction();
  // Runs on each way out until dismissed. It is dismissed after the commit, so an exception in any
  // insert, or in the commit itself, rolls the seed back.
  core::ScopeGuard desfaz([&s, propria] {
    if (propria) s.Rollback();
  });
  // SIF 1234 is the number the lots below carry as '1234', which makes them the company's own. The
  // company's row must exist already, since this statement updates and does not insert.
  Exec(s, "UPDATE KORVA_FIS.EMPRESA SET SIF = 1234, CIDADE = 'CAMPO GRANDE', UF = 'MS' WHERE CODIGO_EMPRESA = 1");
  // The demo's road may have written the company's sales settings already.
  if (s.Execute("UPDATE KORVA_VEN.PARAMETROS SET IMPRIME_DADOS_CERTIFICADO = 0, SOMA_FRETE_NOTA = 0 "
                "WHERE CODIGO_EMPRESA = 1")
          .rowsAffected == 0)
    Exec(s, "INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, IMPRIME_DADOS_CERTIFICADO, SOMA_FRETE_NOTA) "
            "VALUES (1, 0, 0)");
  // Customer 10 is the one both orders below refer to; without it the item query's join on
  // CODIGO_CLIENTE would return no rows for them.
  Exec(s, "INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, NOME, UF, CIDADE, ENDERECO) "
          "VALUES (10, 'MERCADO BOA CARNE LTDA', 'SP', 'SAO PAULO', 'RUA DAS CARNES, 100')");
  const struct {
    int id;
    const char* descricao;
  } produtos[] = {{101, "CARNE BOVINA DESOSSADA CONGELADA - CONTRAFILE"},
                  {102, "CARNE BOVINA DESOSSADA CONGELADA - ALCATRA"},
                  {103, "MIUDOS BOVINOS CONGELADOS - FIGADO"}};
  for (const auto& p : produtos)
    Exec(s, "INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, DESCRICAO, COMESTIVEL, NATUREZA_VOLUME) "
            "VALUES (:P, :D, 1, 'CAIXAS')",
         {db::Bind{"P", p.id}, db::Bind{"D", std::string(p.descricao)}});
  const struct {
    int pedido, nota, numero;
  } pedidos[] = {{5001, 7001, 3501}, {5002, 7002, 3502}};
  // One item number serves the invoice line, the order line and its lot link, so the three stay in
  // step. Lots are counted apart because the first order takes two per line: items 1 to 3 get lots
  // 1 to 6, items 4 and 5 get lots 7 and 8.
  int item = 1, lote = 1;
  for (const auto& pd : pedidos) {
    Exec(s, "INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, MARCA, "
            "OBSERVACAO_CERTIFICADO) VALUES (:P, 1, 10, 'NEBRASCO', :O)",
         {db::Bind{"P", pd.pedido},
          db::Bind{"O", std::string(pd.pedido == 5001 ? "MANTER CONGELADO A -18 GRAUS" : "")}});
    Exec(s, "INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, NUMERO_NOTA, "
            "SERIE, STATUS, DATA_EMISSAO, PLACA_VEICULO, DESCRICAO_VEICULO, NUMERO_LACRE, HORA_LACRE) "
            "VALUES (:N, 1, :P, :NUM, '1', 'I', TO_DATE('02/03/2026','DD/MM/YYYY'), 'ABC1D23', 'CARRETA FRIGORIFICA', "
            "'LAC-0042', '18:30')",
         {db::Bind{"N", pd.nota}, db::Bind{"P", pd.pedido}, db::Bind{"NUM", pd.numero}});
    for (const auto& p : produtos) {
      // The second order leaves out product 103, so the orders differ in length: three lines and
      // two.
      if (pd.pedido == 5002 && p.id == 103) continue;
      // Gives each line its own weight, so a swapped or missing line shows in the print: product
      // 101 of order 5001 weighs 1000 + 1010 + 1 = 2011, product 102 of order 5002 weighs 1000 +
      // 1020 + 2 = 2022.
      double peso = 1000.0 + p.id * 10 + pd.pedido % 10;
      Exec(s, "INSERT INTO KORVA_VEN.ITEM_SAIDA_PRODUTO (ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, "
              "SEQUENCIAL_PRODUTO, QUANTIDADE, PESO) VALUES (:I, :N, :P, 40, :W)",
           {db::Bind{"I", item}, db::Bind{"N", pd.nota}, db::Bind{"P", p.id}, db::Bind{"W", peso}});
      Exec(s, "INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, "
              "QUANTIDADE, PESO) VALUES (:I, :P, :PR, 40, :W)",
           {db::Bind{"I", item}, db::Bind{"P", pd.pedido}, db::Bind{"PR", p.id}, db::Bind{"W", peso}});
      Exec(s, "INSERT INTO KORVA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO) VALUES (:L, :I)",
           {db::Bind{"L", item}, db::Bind{"I", item}});
      // Every line has a lot of the company's SIF and the first order one of
      // another plant's, which no stamp may touch.
      Exec(s, "INSERT INTO KORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_PEDIDO_LOTE, CODIGO_SIF) "
              "VALUES (:L, :I, '1234')",
           {db::Bind{"L", lote++}, db::Bind{"I", item}});
      if (pd.pedido == 5001)
        Exec(s, "INSERT INTO KORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_PEDIDO_LOTE, CODIGO_SIF) "
                "VALUES (:L, :I, '9999')",
             {db::Bind{"L", lote++}, db::Bind{"I", item}});
      ++item;
    }
  }
  // A transaction is open at this point, so the call joins it and commits nothing itself; the
  // basic rows and the additions stand or fall together.
  CompletaImpressaoDemonstracao(s);
  if (propria) s.Commit();
  desfaz.dismiss();
  return true;
}

// Adds to the demo's orders the data that other layouts read: billing date, load list, vehicle,
// invoice details and the manual certificate's lines. It works on a fresh seed and on an older
// one. A database with neither order 5001 nor 5002 is left alone.
void CompletaImpressaoDemonstracao(db::Connection& s) {
  if (s.Execute("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO IN (5001, 5002)").rows[0][0].AsInt64() ==
      0)
    return;  // not the demo's orders
  // Same rule as in the seeding: the one who opened the transaction ends it. Called from
  // SemeiaCertificadosDemonstracao this is false, and the outer commit covers these steps too.
  const bool propria = !s.InTransaction();
  if (propria) s.StartTransaction();
  core::ScopeGuard desfaz([&s, propria] {
    if (propria) s.Rollback();
  });
  // Each step fills only what is missing, so a database seeded by an older
  // nfhost gets the rest and a second run changes nothing.
  const char* passos[] = {
      // The company's billing date (the permits' date line).
      "UPDATE KORVA_VEN.PARAMETROS SET DATA_FATURAMENTO = TO_DATE('02/03/2026', 'DD/MM/YYYY') "
      "WHERE CODIGO_EMPRESA = 1 AND DATA_FATURAMENTO IS NULL",
      // The load list of both orders, with its vehicle, plate, seal and departure.
      "INSERT INTO KORVA_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, DESCRICAO, PLACA, UF) "
      "SELECT 901, 'CARRETA FRIGORIFICA', 'ABC1D23', 'MS' FROM DUAL "
      "WHERE NOT EXISTS (SELECT 1 FROM KORVA_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = 901)",
      "INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, CODIGO_VEICULO, PLACA_VEICULO, "
      "NUMERO_LACRE, DATA_SAIDA) SELECT 9001, 1, 901, 'ABC1D23', 'LAC-0042', "
      "TO_DATE('02/03/2026 18:30', 'DD/MM/YYYY HH24:MI') FROM DUAL "
      "WHERE NOT EXISTS (SELECT 1 FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 9001)",
      "UPDATE KORVA_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = 9001 "
      "WHERE SEQUENCIAL_PEDIDO IN (5001, 5002) AND SEQUENCIAL_ROMANEIO IS NULL",
      // The invoices as the load-list query reads them: number, state,
      // customer and brand.
      "UPDATE KORVA_MAT.NOTA_SAIDA SET SEQUENCIAL_ROMANEIO = 9001, NOTA_SAIDA = NVL(NOTA_SAIDA, NUMERO_NOTA), "
      "SITUACAO = NVL(SITUACAO, STATUS), CODIGO_CLIENTE = NVL(CODIGO_CLIENTE, 10), MARCA = NVL(MARCA, 'NEBRASCO') "
      "WHERE SEQUENCIAL_NOTA_SAIDA IN (7001, 7002) AND SEQUENCIAL_ROMANEIO IS NULL",
      "UPDATE KORVA_VEN.PRODUTO SET CODIGO_PRODUTO = NVL(CODIGO_PRODUTO, SEQUENCIAL_PRODUTO), "
      "DESCRICAO_FATURAMENTO = NVL(DESCRICAO_FATURAMENTO, DESCRICAO), "
      "ESPECIE_VOLUME = NVL(ESPECIE_VOLUME, NATUREZA_VOLUME), SIF = NVL(SIF, 1234) "
      "WHERE SEQUENCIAL_PRODUTO IN (101, 102, 103)",
      "UPDATE KORVA_FIN.CLIENTE SET RAZAO_SOCIAL = NVL(RAZAO_SOCIAL, NOME), NUMERO = NVL(NUMERO, '100') "
      "WHERE CODIGO_CLIENTE = 10",
      "UPDATE KORVA_FIS.EMPRESA SET ENDERECO = NVL(ENDERECO, 'RODOVIA BR-163'), NUMERO = NVL(NUMERO, 'KM 10') "
      "WHERE CODIGO_EMPRESA = 1",
      // The product lines typed on the manual certificate.
      "INSERT INTO KORVA_VEN.TEMP_CERTIFICADO_AVULSA (SEQUENCIA, SEQUENCIAL_PRODUTO, PESO, VOLUME) "
      "SELECT 1, 101, 1010.5, 40 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM KORVA_VEN.TEMP_CERTIFICADO_AVULSA)",
      "INSERT INTO KORVA_VEN.TEMP_CERTIFICADO_AVULSA (SEQUENCIA, SEQUENCIAL_PRODUTO, PESO, VOLUME) "
      "SELECT 2, 102, 1020.25, 40 FROM DUAL "
      "WHERE NOT EXISTS (SELECT 1 FROM KORVA_VEN.TEMP_CERTIFICADO_AVULSA WHERE SEQUENCIA = 2)",
  };
  // Run in list order: vehicle 901 comes before load list 9001 that names it, and the load list
  // before the orders and invoices that point to it. A failing step raises and leaves the later
  // ones unrun.
  for (const char* sql : passos) Exec(s, sql);
  if (propria) s.Commit();
  desfaz.dismiss();
}

namespace {

// Edit distance of two names, letter case aside (the nearest exports of a
// mistyped one).
size_t Distancia(const std::string& a, const std::string& b) {
  // Levenshtein distance kept in a single row. After round i, linha[j] holds the cost of turning
  // the first i letters of x into the first j of y; the starting row, 0 to the length of y, is the
  // cost of building y from nothing.
  std::string x = core::LowerCase(a), y = core::LowerCase(b);
  std::vector<size_t> linha(y.size() + 1);
  for (size_t j = 0; j <= y.size(); ++j) linha[j] = j;
  for (size_t i = 1; i <= x.size(); ++i) {
    // The value up and to the left is overwritten before it is needed, so it is carried in
    // diagonal, with acima saving the next one. For "ab" and "b" the row goes from 0 1 to 1 1 and
    // then 2 1, and the result is 1.
    size_t diagonal = linha[0];
    linha[0] = i;
    for (size_t j = 1; j <= y.size(); ++j) {
      size_t acima = linha[j];
      linha[j] = std::min({linha[j] + 1, linha[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = acima;
    }
  }
  return linha[y.size()];
}

// The orders a print names must be the company's: an order that is not
// there would print an empty form.
void VerificaPedidos(db::Connection& session, const OpcoesCertificado& o) {
  // Goes through the orders named with --pedido; an empty list passes, as PreencheCertificado then
  // picks the company's orders itself. The first bad order raises, before any page exists.
  for (int64_t p : o.pedidos) {
    std::vector<db::Bind> b = {db::Bind{"P", p}};
    auto r = session.Execute("SELECT CODIGO_EMPRESA FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P", b);
    if (r.rows.empty())
      throw core::Exception("O pedido " + std::to_string(p) +
                            " não existe (KORVA_VEN.PEDIDO): nada foi impresso. Sem --pedido, imprimem-se todos os "
                            "pedidos da empresa.");
    // An order with a null company is refused like one of another company, and the null test comes
    // first so that the value is not read as a number.
    if (r.rows[0][0].IsNull() || r.rows[0][0].AsInt64() != o.empresa)
      throw core::Exception("O pedido " + std::to_string(p) + " não é da empresa " + std::to_string(o.empresa) +
                            ": nada foi impresso. Indique a empresa dele com --empresa.");
  }
}

// Finds the row by exact name, letter case included, or raises with the nearest names. The result
// refers into tabela, so the table must outlive it.
const ModuleSession::PrintExport& LinhaDaTabela(const std::vector<ModuleSession::PrintExport>& tabela,
                                                const std::string& nome) {
  for (const auto& e : tabela)
    if (e.name == nome) return e;
  std::vector<const ModuleSession::PrintExport*> perto;
  for (const auto& e : tabela) perto.push_back(&e);
  // The sort is stable, so names at the same distance keep the table's order and the message is
  // the same on every run.
  std::stable_sort(perto.begin(), perto.end(), [&nome](const auto* a, const auto* b) {
    return Distancia(a->name, nome) < Distancia(b->name, nome);
  });
  std::string lista;
  // Three names at most, fewer when the table is shorter.
  for (size_t i = 0; i < perto.size() && i < 3; ++i) lista += (i ? ", " : "") + perto[i]->name;
  throw core::Exception("O módulo não tem a exportação de impressão \"" + nome + "\". As mais próximas: " + lista +
                        ". \"nfhost help print\" lista as " + std::to_string(tabela.size()) + ".");
}

// "--tipo" and the other options' values, or the option's own error.
int Inteiro(const std::string& opcao, const std::string& valor, const std::string& aceitos) {
  // Turns a failed conversion into EOpcao, which PrintCommand answers with the usage text and exit
  // code 2 rather than the code 1 of a failed print. Ranges are not checked here.
  try {
    return core::StrToInt(valor);
  } catch (const core::Exception&) {
    throw EOpcao("nfhost print: " + opcao + " aceita " + aceitos + ", não \"" + valor + "\".");
  }
}

}  // namespace

// Reads the options, picks the database and hands one job to ImprimeCertificadoHost. Returns 0
// when printed, 1 when the print failed or was cancelled, and 2 when the command line is wrong; in
// that last case no database has been opened.
int PrintCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const std::string& modulePath) {
  const char* uso =
      "usage: nfhost print EXPORT [--data DIR] [--database embedded|odbc:CONNECTION] [--empresa N] [--pedido N]...\n"
      "                    [--tipo 0|1|2] [--numero N] [--set COMPONENT=TEXT]... [--text FILE] [--escp FILE]\n"
      "                    [--cups QUEUE]\n"
      "       nfhost help print   lists the exports\n";
  // The export's name must come first, so a leading option counts as a missing name.
  if (args.empty() || args[0].rfind("--", 0) == 0) {
    err << "nfhost print: falta o nome da exportação (nfhost help print lista as exportações).\n" << uso;
    return 2;
  }
  std::string exportacao = args[0], dataDir, database, arquivoTexto, arquivoEscp, fila;
  OpcoesCertificado o;
  try {
    const char* conhecidas[] = {"--data", "--database", "--empresa", "--pedido", "--tipo",
                                "--numero", "--text",     "--escp",    "--cups",   "--set"};
    // Options come in pairs of name and value. The name is checked before its value is looked for,
    // so an unknown last option is reported as unknown and not as lacking a value.
    for (size_t i = 1; i < args.size(); ++i) {
      const std::string& a = args[i];
      if (std::find(std::begin(conhecidas), std::end(conhecidas), a) == std::end(conhecidas))
        throw EOpcao("nfhost print: opção desconhecida \"" + a + "\".");
      if (i + 1 >= args.size()) throw EOpcao("nfhost print: falta o valor de " + a + ".");
      // Whatever follows is taken as the value, even text that starts with "--". --pedido adds to
      // a list, while a repeated option of another kind replaces the earlier value; for --set that
      // holds per component. --set splits at the first "=", so Edit2=a=b puts "a=b" in Edit2.
      const std::string& v = args[++i];
      if (a == "--data") dataDir = v;
      else if (a == "--database") database = v;
      else if (a == "--empresa") o.empresa = Inteiro(a, v, "o código da empresa, um número");
      else if (a == "--pedido") o.pedidos.push_back(Inteiro(a, v, "o número de um pedido"));
      else if (a == "--tipo") o.tipoDocumento = Inteiro(a, v, "0 (guia de trânsito), 1 (certificado sanitário) ou 2 (certificado adicional)");
      else if (a == "--numero") o.numeroDocumento = Inteiro(a, v, "o número do documento, um número");
      else if (a == "--text") arquivoTexto = v;
      else if (a == "--escp") arquivoEscp = v;
      else if (a == "--cups") fila = v;
      else if (v.find('=') == std::string::npos)
        throw EOpcao("nfhost print: --set aceita COMPONENTE=TEXTO (por exemplo edVias=3), não \"" + v + "\".");
      else o.campos[v.substr(0, v.find('='))] = v.substr(v.find('=') + 1);
    }
    // Checked after the loop, so the last --tipo is the one that counts.
    if (o.tipoDocumento < 0 || o.tipoDocumento > 2)
      throw EOpcao("nfhost print: --tipo aceita 0 (guia de trânsito), 1 (certificado sanitário) ou 2 (certificado "
                   "adicional), não \"" + std::to_string(o.tipoDocumento) + "\".");
  } catch (const EOpcao& e) {
    err << e.what() << "\n" << uso;
    return 2;
  }

  try {
    ImpressaoHost job;
    HostDatabase chosen = ChosenHostDatabase(database);
    // The ODBC road opens its session here and passes it on; --data has no effect there. The
    // embedded road passes a path, and ImprimeCertificadoHost opens and prepares the database from
    // it.
    if (chosen.backend == Backend::Odbc) {
      job.session = OpenHostOdbc(chosen);
      job.backend = Backend::Odbc;
    } else {
      if (dataDir.empty()) dataDir = DefaultDataDirectory();
      DemoReport aberto = OpenDemoDatabase(dataDir, false);
      // Notes go to the error stream, so the output stream carries the printed pages and the
      // print's own messages.
      for (const auto& n : aberto.notes) err << "nfhost print: " << n << "\n";
      job.databasePath = aberto.path;
    }
    job.modulePath = modulePath;
    job.exportacao = exportacao;
    job.opcoes = o;
    job.arquivoTexto = arquivoTexto;
    job.arquivoEscp = arquivoEscp;
    job.fila = fila;
    return ImprimeCertificadoHost(job, out);
  } catch (const std::filesystem::filesystem_error& e) {
    // This handler must stay above the general one: filesystem_error derives from std::exception
    // and would be caught there, without ErroDeArquivo's wording.
    err << "nfhost print: " << ErroDeArquivo(e) << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "nfhost print: " << e.what() << "\n";
    return 1;
  }
}

// The count serves as a probe: if it raises, the order tables are taken to be absent and their
// schemas are loaded. The data is filled in after that, since the seeding needs those tables.
void PreparaBanco(db::Connection& session) {
  try {
    session.Execute("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO");
  } catch (const core::Exception&) {
    // A demo database built before the order tables existed.
    LoadSchemas(session, {"KORVA_PCP", "KORVA_VEN_PEDIDOS"});
  }
  // Seeding already calls the completion, so it is called directly just when orders were there
  // before.
  if (!SemeiaCertificadosDemonstracao(session)) CompletaImpressaoDemonstracao(session);
}

// Fills the manual form, whose lines come from KORVA_VEN.TEMP_CERTIFICADO_AVULSA instead of from
// orders; --pedido plays no part. A product's text is its composition's description if there is
// one, else the certificate description, else the billing one. The outer join keeps products that
// have no composition.
void PreencheCertificadoAvulso(db::Connection& session, TF_CertificadoInspecaoAvulsa& form,
                               const OpcoesCertificado& o) {
  db::TQuery& itens = *form.Q_Certificado_Avulsa;
  Abre(itens,
       {"SELECT DECODE(C.DESCRICAO, NULL, NVL(P.DESCRICAO_CERTIFICADO, P.DESCRICAO_FATURAMENTO), C.DESCRICAO) "
        "DESCRICAO, T.PESO, T.VOLUME, P.ESPECIE_VOLUME NATUREZA",
        "  FROM KORVA_VEN.TEMP_CERTIFICADO_AVULSA T, KORVA_VEN.PRODUTO P, KORVA_VEN.COMPOSICAO_CERTIFICADO C",
        " WHERE P.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO", "   AND C.SEQUENCIAL_PRODUTO(+) = T.SEQUENCIAL_PRODUTO",
        " ORDER BY T.SEQUENCIA"},
       o.empresa);
  // Stops before the other fields are filled, since a certificate without product lines has
  // nothing to print.
  if (itens.IsEmpty())
    throw core::Exception("O certificado avulso não tem linhas de produto (KORVA_VEN.TEMP_CERTIFICADO_AVULSA está "
                          "vazia): nada foi impresso.");
  Abre(*form.Q_Empresa,
       {"SELECT E.CIDADE || ' - ' || E.UF DESCRICAO_CIDADE", "  FROM KORVA_FIS.EMPRESA E",
        " WHERE E.CODIGO_EMPRESA = :EMPRESA"},
       o.empresa);
  form.AdrockRadioGroup1->SetItemIndex(o.tipoDocumento);
  // What a clerk types, from the company's first invoiced order when there
  // is one; --set wins.
  std::vector<db::Bind> b = {db::Bind{"EMPRESA", o.empresa}};
  // Sorted by order number, and row 0 alone is used: in the demo that is order 5001 with invoice
  // 3501. Without an invoiced order the edits keep what the form gave them.
  auto r = session.Execute(
      "SELECT C.NOME, N.DESCRICAO_VEICULO || ' PLACA: ' || N.PLACA_VEICULO, C.CIDADE || ' - ' || C.UF, N.HORA_LACRE, "
      "N.NUMERO_LACRE, TO_CHAR(N.NUMERO_NOTA), N.SERIE, E.CIDADE || ' - ' || E.UF, E.RAZAO_SOCIAL, "
      "E.ESTABELECIMENTO_ORIGEM, E.RAZAO_SOCIAL, P.MARCA"
      "  FROM KORVA_VEN.PEDIDO P, KORVA_MAT.NOTA_SAIDA N, KORVA_FIN.CLIENTE C, KORVA_FIS.EMPRESA E"
      " WHERE N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
      "   AND E.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND P.CODIGO_EMPRESA = :EMPRESA AND N.STATUS IN ('G', 'I')"
      " ORDER BY P.SEQUENCIAL_PEDIDO",
      b);
  if (!r.rows.empty()) {
    // Matched to the query by position: twelve edits for twelve columns, so the two lists must
    // change together. The third column, city and state, goes to Edit4 and the last, the brand, to
    // Edit1. A null column leaves its edit as it is.
    ui::TEdit* edits[] = {form.Edit2, form.Edit3, form.Edit4,  form.Edit5,  form.Edit6,  form.Edit8,
                          form.Edit9, form.Edit12, form.Edit13, form.Edit14, form.Edit15, form.Edit1};
    for (size_t i = 0; i < std::size(edits); ++i)
      if (!r.rows[0][i].IsNull()) edits[i]->SetText(r.rows[0][i].AsString());
  }
  for (const auto& [nome, valor] : o.campos) AplicaCampo(form, nome, valor);
}

namespace {

// The export called on the form, then the pages delivered: the text (to
// `out` or its file), the ESC/P file and the CUPS job. Raises what the
// export or a delivery raises; returns 1 when the export cancelled.
template <class Form>
int ImprimeEEntrega(ModuleSession& module, Form& certificado, const std::vector<print::TRDprint*>& componentes,
                    const ImpressaoHost& job, std::ostream& out, bool* chamou = nullptr) {
  // Looked up before any print component is opened, so a missing export raises with nothing to
  // undo. The cast cannot check the signature: Form must be the class that the export's row in the
  // table calls for.
  auto imprime = module.Export<void (*)(Form**)>(job.exportacao);
  // Exports take the address of a form pointer, hence this local variable; the form itself stays
  // the caller's to free.
  Form* form = &certificado;
  auto saida = std::make_shared<SaidaImpressao>();
  saida->arquivoEscp = job.arquivoEscp;
  if (!job.fila.empty()) saida->cups = std::make_shared<print::CupsLpSink>();
  // Each layout's page, from the layouts' geometry table, as the module's
  // print-parameter window sets it.
  AplicaGeometriaImpressao(module.Session(), componentes, job.exportacao);
  // The components share one sink and must be open before the export runs, since it writes its
  // pages into them.
  for (auto* p : componentes) {
    p->Sink = saida;
    p->Impressora = job.fila;
    p->Titulo = job.exportacao;
    p->Abrir();
  }
  // Closes what a cancelled or failed run leaves open. The Aberto() test skips components that
  // were already closed or aborted.
  core::ScopeGuard encerra([&componentes] {
    for (auto* p : componentes)
      if (p->Aberto()) p->Abortar();
  });
  // Set just before the call, so that an export that raises halfway still counts as run and the
  // caller reports its stamps as undone.
  if (chamou) *chamou = true;
  try {
    imprime(&form);
  } catch (const core::EAbort&) {
    out << "Impressão cancelada.\n";
    return 1;
  }
  // Text and page counts are gathered from the components before Fechar() ends their jobs. A
  // component the export did not write to adds nothing to either.
  std::string texto, resumo;
  for (auto* p : componentes) {
    if (p->Writes().empty()) continue;
    texto += p->Text();
    resumo += job.exportacao + ": " + std::to_string(p->PageCount()) + " página(s) em " + p->Name + "\n";
  }
  // An export that returns normally without a page is treated as a failure. The exception makes
  // ImprimeNoModulo roll back, so no stamp remains for a page nobody got.
  if (texto.empty())
    throw core::Exception("A exportação " + job.exportacao + " não escreveu nenhuma página: nada foi impresso.");
  // Written before the components are closed, so a file that cannot be written stops the print
  // before that step. The flush forces buffered data out, which lets a full disk show up here and
  // not go unnoticed in the destructor.
  if (!job.arquivoTexto.empty()) {
    std::ofstream f(job.arquivoTexto, std::ios::binary);
    f << texto;
    if (!f.flush())
      throw core::Exception("Não foi possível gravar as páginas em " + job.arquivoTexto +
                            ": verifique a pasta e as permissões.");
  }
  for (auto* p : componentes) {
    // A layout form has a second component that many a print may leave blank; aborting it keeps an
    // empty job from being delivered.
    if (p->Writes().empty()) {
      p->Abortar();
      continue;
    }
    try {
      p->Fechar();
    } catch (const core::Exception& e) {
      if (!job.fila.empty())
        throw core::Exception("A fila " + job.fila + " não aceitou a impressão (" + e.Message() +
                              "): veja as filas com \"lpstat -p\".");
      throw;
    }
  }
  // Pages and summary are shown once the deliveries have gone through, so a failed one leaves no
  // success message. The summary is written even when the pages went to a file.
  if (job.arquivoTexto.empty()) out << texto;
  out << resumo;
  return 0;
}

}  // namespace

// Runs one export from table lookup to commit: it creates the right form, fills it, prints, and
// keeps the database changes if the result is 0. Other results and exceptions undo them, provided
// the transaction was started here; with a transaction of the caller's, that decision is the
// caller's.
int ImprimeNoModulo(ModuleSession& module, const ImpressaoHost& job, std::ostream& out) {
  const auto tabela = module.PrintExports();
  // Refers into tabela, which therefore stays a named local for the whole function. An unknown
  // name raises here, before a transaction or a form exists.
  const auto& linha = LinhaDaTabela(tabela, job.exportacao);
  db::Connection& sessao = module.Session();
  // The export's lot stamps stay only when its pages went out.
  const bool propria = !sessao.InTransaction();
  // Started before the form is filled, so the rows written to KORVA.CLAUSULA_IN fall under it
  // along with the export's stamps.
  if (propria) sessao.StartTransaction();
  core::ScopeGuard desfaz([&sessao, propria] {
    if (propria && sessao.InTransaction()) sessao.Rollback();
  });
  int codigo = 0;
  bool chamou = false;  // the export ran: what it stamped is undone
  try {
    // The table row decides the form class, and with it the type of pointer the export receives.
    // The manual form has one print component, the other has two.
    if (linha.manualForm) {
      TF_CertificadoInspecaoAvulsa* form = nullptr;
      ui::Application()->CreateForm(form);
      // Frees the form on success and on failure alike. The guard inside ImprimeEEntrega has
      // finished by then, so the form's components are no longer in use.
      core::ScopeGuard libera([&form] { form->Free(); });
      PreencheCertificadoAvulso(sessao, *form, job.opcoes);
      codigo = ImprimeEEntrega(module, *form, {form->RDprint1}, job, out, &chamou);
    } else {
      TF_CertificadoInspecao* form = nullptr;
      ui::Application()->CreateForm(form);
      core::ScopeGuard libera([&form] { form->Free(); });
      // Comes before the filling, so that a wrong order number is reported by name rather than
      // ending in an empty item query.
      VerificaPedidos(sessao, job.opcoes);
      PreencheCertificado(sessao, *form, job.opcoes);
      codigo = ImprimeEEntrega(module, *form, {form->RDprint1, form->RDprint2}, job, out, &chamou);
    }
  } catch (...) {
    // Asked again because the transaction may have ended while the export ran. After this rollback
    // the guard above finds no transaction and does nothing.
    if (propria && sessao.InTransaction()) {
      sessao.Rollback();
      if (chamou) out << "Nada foi gravado no banco: os carimbos dos lotes foram desfeitos.\n";
    }
    throw;
  }
  if (propria && sessao.InTransaction()) {
    // Code 1 means the export was cancelled: it returned no error, but its stamps must not stay,
    // so it is rolled back like a failure.
    if (codigo == 0) {
      sessao.Commit();
    } else {
      sessao.Rollback();
      out << "Nada foi gravado no banco: os carimbos dos lotes foram desfeitos.\n";
    }
  }
  desfaz.dismiss();
  return codigo;
}

// Prints a form the caller has already filled. Unlike ImprimeNoModulo it starts no transaction and
// checks no orders, so keeping or undoing the export's changes is up to the caller.
int ImprimeFormulario(ModuleSession& module, TF_CertificadoInspecao& certificado, const ImpressaoHost& job,
                      std::ostream& out) {
  return ImprimeEEntrega(module, certificado, {certificado.RDprint1, certificado.RDprint2}, job, out);
}

// Runs a whole job: objects registered, session obtained, module loaded, printed and unloaded. The
// classes are registered before the module is loaded and before a form is created.
int ImprimeCertificadoHost(const ImpressaoHost& job, std::ostream& out) {
  RegisterHostObjects();
  emulation::RegisterRuntimeObjects();
  std::shared_ptr<db::Connection> session = job.session;
  // A session given in the job is used as it is. The demo data goes just into a database opened
  // here from a path, so an ODBC database is never seeded on this road.
  if (!session) {
    db::sqlite::EmbeddedOptions eo;
    eo.path = job.databasePath;
    eo.userName = kDemoUser;
    session = db::sqlite::OpenEmbedded(eo);
    PreparaBanco(*session);
  }

  // No trace is passed, so a failure in DBSync or LibExit is raised instead of being written to a
  // stream while the run goes on.
  ModuleSession module(job.modulePath, session, nullptr, job.backend);
  int codigo = ImprimeNoModulo(module, job, out);
  // Called explicitly so that an error from LibExit reaches the caller; the destructor would drop
  // it. If the print raises, the destructor still unloads the module and the print's own error is
  // the one reported.
  module.Exit();
  return codigo;
}

// Loads the module just long enough to list its print exports. DBSync is not called, so no
// database is needed.
std::vector<ModuleSession::PrintExport> ExportacoesDoModulo(const std::string& modulePath) {
  void* modulo = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!modulo) throw core::Exception(std::string("Não foi possível carregar o módulo: ") + dlerror());
  // The unload happens after the return value is built, and the rows hold their own strings, so
  // the list stays usable.
  core::ScopeGuard descarrega([modulo] { dlclose(modulo); });
  return ModuleSession::PrintExportsOf(modulo);
}

// Prints two certificates on a module that is already loaded. Errors are written to the stream and
// not raised, so the rest of the demo goes on.
void ImprimeDemonstracao(ModuleSession& module, std::ostream& out) {
  struct Passo {
    const char* exportacao;
    int tipo;
    int numero;
  } passos[] = {{"ex_impressao_certificado_sanitario_nebrasco", 1, 501},
                {"ex_impressao_guia_transito_nebrasco", 0, 502}};
  try {
    // An embedded database is seeded or completed first; one reached through ODBC is printed from
    // as it stands. If the preparation fails, both prints are skipped.
    if (module.SessionBackend() == Backend::Embedded) PreparaBanco(module.Session());
  } catch (const std::exception& e) {
    out << "   certificate data: " << e.what() << "\n";
    return;
  }
  for (const auto& p : passos) {
    out << "-> " << p.exportacao << "\n";
    ImpressaoHost job;
    job.exportacao = p.exportacao;
    job.opcoes.tipoDocumento = p.tipo;
    job.opcoes.numeroDocumento = p.numero;
    // Every print has its own job and its own handler, so a failure in the first does not keep the
    // second from running.
    try {
      ImprimeNoModulo(module, job, out);
    } catch (const std::exception& e) {
      out << "   raised: " << e.what() << "\n";
    }
  }
}

}  // namespace host
