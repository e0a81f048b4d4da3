// TReclassificacao: the reclassification document of a production order, an
// entry note, a boning or a load list, and its post through the webhook
// connection.
#include "integrations/Reclassificacao.h"

#include <cmath>
#include <string>

#include "integrations/Conexao.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/db/Query.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::integracoes {

namespace {

// One document type: its branch of the header query and of the item query.
// A branch is its select list and tables (`de`), its conditions after the
// test of the bound type (`onde`) and, for the items, its grouping. Only the
// branch of the type bound to :TIPO yields rows, so an unknown type reads
// nothing; the statements themselves never change with the type.
struct Ramo {
  const char* de;
  const char* onde;
  const char* agrupa;
};

struct TipoReclassificacao {
  const char* tipo;
  Ramo cabecalho;
  Ramo itens;
};

// Header columns: CODIGO_EMPRESA, DATA, DOCUMENTO. Item columns:
// CODIGO_PRODUTO_ORIGEM, CODIGO_ALMOXARIFADO_ORIGEM, ID_ENDERECO_ORIGEM,
// CODIGO_PRODUTO_DESTINO, CODIGO_ALMOXARIFADO_DESTINO, ID_ENDERECO_DESTINO,
// QUANTIDADE, PESO; one item per origin, destination and warehouse, only
// where the two products differ.
constexpr TipoReclassificacao kTipos[] = {
    // A production order of reclassification: the orders' products into the
    // products of the table's items, by the entry lots that the orders made
    // as those items (their material with a fiscal item type).
    {"OP",
     {"SELECT TP.CODIGO_EMPRESA, TP.DATA_CRIACAO DATA, 'OP' || TP.ID_TABELA_PCP DOCUMENTO\n"
      "  FROM KORVA_PCP.TABELA_PCP TP",
      "TP.ID_TABELA_PCP = :ID_RECLASSIFICACAO\n"
      "   AND TP.OPERACAO = 'C'\n"
      "   AND EXISTS (SELECT 1\n"
      "                 FROM KORVA_PCP.ORDEM_PRODUCAO OP, KORVA_PCP.ITEM_TABELA_PCP IT, KORVA_PCP.LOTE_ENTRADA LE,\n"
      "                      KORVA_VEN.PRODUTO PR, KORVA_MAT.MATERIAL M\n"
      "                WHERE OP.ID_TABELA_PCP = TP.ID_TABELA_PCP\n"
      "                  AND IT.ID_TABELA_PCP = TP.ID_TABELA_PCP\n"
      "                  AND LE.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO\n"
      "                  AND LE.ID_ITEM_TABELA_PCP = IT.ID_ITEM_TABELA_PCP\n"
      "                  AND PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO\n"
      "                  AND M.CODIGO_MATERIAL = PR.CODIGO_MATERIAL\n"
      "                  AND M.TIPO_ITEM_EFD IS NOT NULL)",
      nullptr},
     {"SELECT OP.SEQUENCIAL_PRODUTO CODIGO_PRODUTO_ORIGEM,\n"
      "       LE.CODIGO_ALMOXARIFADO CODIGO_ALMOXARIFADO_ORIGEM,\n"
      "       ' ' ID_ENDERECO_ORIGEM,\n"
      "       IT.SEQUENCIAL_PRODUTO CODIGO_PRODUTO_DESTINO,\n"
      "       LE.CODIGO_ALMOXARIFADO CODIGO_ALMOXARIFADO_DESTINO,\n"
      "       ' ' ID_ENDERECO_DESTINO,\n"
      "       COUNT(LE.ID_LOTE_ENTRADA) QUANTIDADE,\n"
      "       SUM(LE.PESO) PESO\n"
      "  FROM KORVA_PCP.TABELA_PCP TP, KORVA_PCP.ORDEM_PRODUCAO OP, KORVA_PCP.ITEM_TABELA_PCP IT,\n"
      "       KORVA_PCP.LOTE_ENTRADA LE, KORVA_VEN.PRODUTO PR, KORVA_MAT.MATERIAL M",
      "TP.ID_TABELA_PCP = :ID_RECLASSIFICACAO\n"
      "   AND TP.OPERACAO = 'C'\n"
      "   AND OP.ID_TABELA_PCP = TP.ID_TABELA_PCP\n"
      "   AND IT.ID_TABELA_PCP = TP.ID_TABELA_PCP\n"
      "   AND LE.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO\n"
      "   AND LE.ID_ITEM_TABELA_PCP = IT.ID_ITEM_TABELA_PCP\n"
      "   AND PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO\n"
      "   AND M.CODIGO_MATERIAL = PR.CODIGO_MATERIAL\n"
      "   AND M.TIPO_ITEM_EFD IS NOT NULL\n"
      "   AND OP.SEQUENCIAL_PRODUTO <> IT.SEQUENCIAL_PRODUTO",
      " GROUP BY OP.SEQUENCIAL_PRODUTO, IT.SEQUENCIAL_PRODUTO, LE.CODIGO_ALMOXARIFADO"}},
    // An entry note of reclassified products: the parts of each product
    // received under the same supplier, note and series, whose material the
    // note bought, into the received product.
    {"NF",
     {"SELECT NE.CODIGO_EMPRESA, NE.DATA_ENTRADA DATA, 'NE' || NE.SEQUENCIAL_NOTA_ENTRADA DOCUMENTO\n"
      "  FROM KORVA_MAT.NOTA_ENTRADA NE",
      "NE.SEQUENCIAL_NOTA_ENTRADA = :ID_RECLASSIFICACAO\n"
      "   AND EXISTS (SELECT 1\n"
      "                 FROM KORVA_VEN.RECEPCAO_PRODUTO R, KORVA_VEN.ITEM_RECEPCAO_PRODUTO IR,\n"
      "                      KORVA_VEN.COMPOSICAO C, KORVA_VEN.PRODUTO PC, KORVA_MAT.ITEM_ENTRADA IE\n"
      "                WHERE R.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR\n"
      "                  AND R.NUMERO_NOTA = NE.NUMERO_NOTA\n"
      "                  AND R.SERIE = NE.SERIE\n"
      "                  AND IR.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO\n"
      "                  AND C.SEQUENCIAL_PRODUTO = IR.SEQUENCIAL_PRODUTO\n"
      "                  AND PC.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO_ITEM\n"
      "                  AND IE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA\n"
      "                  AND IE.CODIGO_MATERIAL = PC.CODIGO_MATERIAL)",
      nullptr},
     {"SELECT C.SEQUENCIAL_PRODUTO_ITEM CODIGO_PRODUTO_ORIGEM,\n"
      "       IR.CODIGO_ALMOXARIFADO CODIGO_ALMOXARIFADO_ORIGEM,\n"
      "       ' ' ID_ENDERECO_ORIGEM,\n"
      "       IR.SEQUENCIAL_PRODUTO CODIGO_PRODUTO_DESTINO,\n"
      "       IR.CODIGO_ALMOXARIFADO CODIGO_ALMOXARIFADO_DESTINO,\n"
      "       ' ' ID_ENDERECO_DESTINO,\n"
      "       SUM(NVL(C.QUANTIDADE, IR.QUANTIDADE)) QUANTIDADE,\n"
      "       SUM(IR.PESO) PESO\n"
      "  FROM KORVA_MAT.NOTA_ENTRADA NE, KORVA_VEN.RECEPCAO_PRODUTO R, KORVA_VEN.ITEM_RECEPCAO_PRODUTO IR,\n"
      "       KORVA_VEN.COMPOSICAO C, KORVA_VEN.PRODUTO PC",
      "NE.SEQUENCIAL_NOTA_ENTRADA = :ID_RECLASSIFICACAO\n"
      "   AND R.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR\n"
      "   AND R.NUMERO_NOTA = NE.NUMERO_NOTA\n"
      "   AND R.SERIE = NE.SERIE\n"
      "   AND IR.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO\n"
      "   AND C.SEQUENCIAL_PRODUTO = IR.SEQUENCIAL_PRODUTO\n"
      "   AND PC.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO_ITEM\n"
      "   AND EXISTS (SELECT 1 FROM KORVA_MAT.ITEM_ENTRADA IE\n"
      "                WHERE IE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA\n"
      "                  AND IE.CODIGO_MATERIAL = PC.CODIGO_MATERIAL)\n"
      "   AND C.SEQUENCIAL_PRODUTO_ITEM <> IR.SEQUENCIAL_PRODUTO",
      " GROUP BY C.SEQUENCIAL_PRODUTO_ITEM, IR.SEQUENCIAL_PRODUTO, IR.CODIGO_ALMOXARIFADO"}},
    // A production order with product composition: the parts of each
    // composite product that the order's boning weighed into the order's
    // product, by the weighings whose stock movement is a reclassification.
    {"EP",
     {"SELECT TP.CODIGO_EMPRESA, TP.DATA_CRIACAO DATA, 'EP' || TP.ID_TABELA_PCP DOCUMENTO\n"
      "  FROM KORVA_PCP.TABELA_PCP TP",
      "TP.ID_TABELA_PCP = :ID_RECLASSIFICACAO\n"
      "   AND EXISTS (SELECT 1\n"
      "                 FROM KORVA_PCP.ORDEM_PRODUCAO OP, KORVA_PEC.PESAGEM_DESOSSA PD, KORVA_VEN.COMPOSICAO C\n"
      "                WHERE OP.ID_TABELA_PCP = TP.ID_TABELA_PCP\n"
      "                  AND PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO\n"
      "                  AND C.SEQUENCIAL_PRODUTO = PD.SEQUENCIAL_PRODUTO)",
      nullptr},
     {"SELECT C.SEQUENCIAL_PRODUTO_ITEM CODIGO_PRODUTO_ORIGEM,\n"
      "       MV.CODIGO_ALMOXARIFADO CODIGO_ALMOXARIFADO_ORIGEM,\n"
      "       ' ' ID_ENDERECO_ORIGEM,\n"
      "       OP.SEQUENCIAL_PRODUTO CODIGO_PRODUTO_DESTINO,\n"
      "       MV.CODIGO_ALMOXARIFADO CODIGO_ALMOXARIFADO_DESTINO,\n"
      "       ' ' ID_ENDERECO_DESTINO,\n"
      "       COUNT(PD.ID_PESAGEM_DESOSSA) QUANTIDADE,\n"
      "       SUM(PD.PESO) PESO\n"
      "  FROM KORVA_PCP.TABELA_PCP TP, KORVA_PCP.ORDEM_PRODUCAO OP, KORVA_PEC.PESAGEM_DESOSSA PD,\n"
      "       KORVA_VEN.COMPOSICAO C, KORVA_MAT.MOVIMENTACAO_ESTOQUE MV",
      "TP.ID_TABELA_PCP = :ID_RECLASSIFICACAO\n"
      "   AND OP.ID_TABELA_PCP = TP.ID_TABELA_PCP\n"
      "   AND PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO\n"
      "   AND C.SEQUENCIAL_PRODUTO = PD.SEQUENCIAL_PRODUTO\n"
      "   AND MV.ID_PESAGEM_DESOSSA = PD.ID_PESAGEM_DESOSSA\n"
      "   AND MV.CLASSIFICACAO = 'R'\n"
      "   AND C.SEQUENCIAL_PRODUTO_ITEM <> OP.SEQUENCIAL_PRODUTO",
      " GROUP BY C.SEQUENCIAL_PRODUTO_ITEM, OP.SEQUENCIAL_PRODUTO, MV.CODIGO_ALMOXARIFADO"}},
    // The products shipped under a load list: the product of each shipped
    // box into the product of the account its item entered through, per box
    // warehouse (account, product, boxes, material and fiscal item type all
    // found).
    {"FAT",
     {"SELECT P.CODIGO_EMPRESA, P.DATA_EMISSAO DATA, 'ROM' || P.SEQUENCIAL_ROMANEIO DOCUMENTO\n"
      "  FROM KORVA_VEN.PEDIDO P",
      "P.SEQUENCIAL_ROMANEIO = :ID_RECLASSIFICACAO\n"
      "   AND EXISTS (SELECT 1\n"
      "                 FROM KORVA_VEN.ITEM_PEDIDO IP, KORVA_VEN.CONTA_CORRENTE_PRODUTO CP,\n"
      "                      KORVA_VEN.PRODUTO PR, KORVA_MAT.MATERIAL M\n"
      "                WHERE IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
      "                  AND CP.SEQUENCIAL_CONTA_CORRENTE_PRODUTO = IP.SEQ_CONTA_CORRENTE_ENTRADA\n"
      "                  AND EXISTS (SELECT 1 FROM KORVA_VEN.ITEM_PEDIDO_LOTE L\n"
      "                               WHERE L.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO)\n"
      "                  AND PR.SEQUENCIAL_PRODUTO = CP.SEQUENCIAL_PRODUTO\n"
      "                  AND M.CODIGO_MATERIAL = PR.CODIGO_MATERIAL\n"
      "                  AND M.TIPO_ITEM_EFD IS NOT NULL)",
      nullptr},
     {"SELECT L.SEQUENCIAL_PRODUTO CODIGO_PRODUTO_ORIGEM,\n"
      "       L.CODIGO_ALMOXARIFADO CODIGO_ALMOXARIFADO_ORIGEM,\n"
      "       ' ' ID_ENDERECO_ORIGEM,\n"
      "       CP.SEQUENCIAL_PRODUTO CODIGO_PRODUTO_DESTINO,\n"
      "       L.CODIGO_ALMOXARIFADO CODIGO_ALMOXARIFADO_DESTINO,\n"
      "       ' ' ID_ENDERECO_DESTINO,\n"
      "       COUNT(L.ID_ITEM_PEDIDO_LOTE) QUANTIDADE,\n"
      "       SUM(L.PESO) PESO\n"
      "  FROM KORVA_VEN.PEDIDO P, KORVA_VEN.ITEM_PEDIDO IP, KORVA_VEN.CONTA_CORRENTE_PRODUTO CP,\n"
      "       KORVA_VEN.PRODUTO PR, KORVA_MAT.MATERIAL M, KORVA_VEN.ITEM_PEDIDO_LOTE L",
      "P.SEQUENCIAL_ROMANEIO = :ID_RECLASSIFICACAO\n"
      "   AND IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
      "   AND CP.SEQUENCIAL_CONTA_CORRENTE_PRODUTO = IP.SEQ_CONTA_CORRENTE_ENTRADA\n"
      "   AND L.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO\n"
      "   AND PR.SEQUENCIAL_PRODUTO = CP.SEQUENCIAL_PRODUTO\n"
      "   AND M.CODIGO_MATERIAL = PR.CODIGO_MATERIAL\n"
      "   AND M.TIPO_ITEM_EFD IS NOT NULL\n"
      "   AND L.SEQUENCIAL_PRODUTO <> CP.SEQUENCIAL_PRODUTO",
      " GROUP BY L.SEQUENCIAL_PRODUTO, CP.SEQUENCIAL_PRODUTO, L.CODIGO_ALMOXARIFADO"}},
};

// The union of every type's branch of one query, in the order given.
std::string Uniao(Ramo TipoReclassificacao::*ramo, const char* ordem) {
  std::string sql;
  for (const TipoReclassificacao& t : kTipos) {
    const Ramo& r = t.*ramo;
    if (!sql.empty()) sql += "\nUNION ALL\n";
    sql += r.de;
    sql += "\n WHERE :TIPO = '";
    sql += t.tipo;
    sql += "'\n   AND ";
    sql += r.onde;
    if (r.agrupa) {
      sql += "\n";
      sql += r.agrupa;
    }
  }
  return sql + "\n ORDER BY " + ordem;
}

const std::string kCabecalhoUniao = Uniao(&TipoReclassificacao::cabecalho, "DATA, DOCUMENTO");
const std::string kItensUniao =
    Uniao(&TipoReclassificacao::itens, "CODIGO_PRODUTO_ORIGEM, CODIGO_PRODUTO_DESTINO");
const char* const kCabecalho = kCabecalhoUniao.c_str();
const char* const kItens = kItensUniao.c_str();

bool Numerico(db::TFieldType t) {
  using enum db::TFieldType;
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftFloat || t == ftCurrency || t == ftBCD ||
         t == ftAutoInc || t == ftLargeint || t == ftFMTBcd;
}

bool Data(db::TFieldType t) {
  using enum db::TFieldType;
  return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}

// A whole number goes out without a fraction ("8", not "8.0").
TJson Numero(double v) {
  if (std::trunc(v) == v && std::fabs(v) < 9.0e15) return TJson(static_cast<int64_t>(v));
  return TJson(v);
}

// The current row: members named after the columns in lower case.
TJson LinhaJson(db::TDataSet& d) {
  TJson linha = TJson::object();
  for (int i = 0; i < d.Fields().Count(); ++i) {
    db::TField& f = d.Fields()[i];
    std::string nome = core::LowerCase(f.FieldName());
    if (Numerico(f.DataType()))
      linha[nome] = Numero(f.IsNull() ? 0.0 : f.AsFloat());
    else if (Data(f.DataType()))
      linha[nome] = f.IsNull() ? TJson(nullptr) : TJson(core::FormatDateTime("yyyy-mm-dd hh:nn:ss", f.AsDateTime()));
    else
      linha[nome] = f.AsString();
  }
  return linha;
}

}  // namespace

std::string TReclassificacao::Post_Reclassificacao(const std::string& idReclassificacao, const std::string& operacao,
                                                   const std::string& tipoReclassificacao,
                                                   const std::string& jsonRetorno) {
  TConexao conexao;
  if (!conexao.RecursoHabilitado(kApiWebhooks, kRecursoReclassificacao)) return "OK";
  try {
    double id = 0;
    if (!core::TryStrToFloat(core::Trim(idReclassificacao), id)) id = 0;

    auto liga = [&](db::TQuery& q) {
      q.ParamByName("ID_RECLASSIFICACAO").SetAsFloat(id);
      q.ParamByName("TIPO").SetAsString(tipoReclassificacao);
    };
    db::TQuery cabecalho;
    consulta::Abre(cabecalho, "TReclassificacao", kCabecalho, liga);
    if (cabecalho.IsEmpty()) return "OK";

    db::TQuery itens;
    consulta::Abre(itens, "TItemReclassificacao", kItens, liga);
    if (itens.IsEmpty())
      throw core::Exception("Não foi encontrado o item para a Reclassificacao informada: " + idReclassificacao);

    TJson documento = TConexao::RetornaHeadJson("Reclassificacao", TConexao::RetornaOperacao(operacao),
                                                idReclassificacao);
    TJson dados = LinhaJson(cabecalho);
    TJson lista = TJson::array();
    for (itens.First(); !itens.Eof(); itens.Next()) lista.push_back(LinhaJson(itens));
    dados["itens"] = std::move(lista);
    documento["dados"] = std::move(dados);

    std::string servico = conexao.RetornaNomeServico(kApiWebhooks, kRecursoReclassificacao);
    int status = 0;
    // Always a POST; the caller's letter names the operation in the log.
    return conexao.RequestJson(kApiWebhooks, "I", servico, idReclassificacao, documento, status, operacao,
                               jsonRetorno);
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace nf::integracoes
