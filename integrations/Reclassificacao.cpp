// TReclassificacao: the reclassification document of a load list and its
// post through the webhook connection.
#include "integrations/Reclassificacao.h"

#include <cmath>

#include "integrations/Conexao.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/db/Query.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::integracoes {

namespace {

// The load list's orders that carry goods entered through a product account
// (account, product, boxes, material and fiscal item type all found). The
// other document types (production orders, entry invoices, boning) have no
// branch here.
const char* const kCabecalho =
    "SELECT P.CODIGO_EMPRESA, P.DATA_EMISSAO DATA, 'ROM' || P.SEQUENCIAL_ROMANEIO DOCUMENTO\n"
    "  FROM KORVA_VEN.PEDIDO P\n"
    " WHERE :TIPO = 'FAT'\n"
    "   AND P.SEQUENCIAL_ROMANEIO = :ID_RECLASSIFICACAO\n"
    "   AND EXISTS (SELECT 1\n"
    "                 FROM KORVA_VEN.ITEM_PEDIDO IP, KORVA_VEN.CONTA_CORRENTE_PRODUTO CP,\n"
    "                      KORVA_VEN.PRODUTO PR, KORVA_MAT.MATERIAL M\n"
    "                WHERE IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
    "                  AND CP.SEQUENCIAL_CONTA_CORRENTE_PRODUTO = IP.SEQ_CONTA_CORRENTE_ENTRADA\n"
    "                  AND EXISTS (SELECT 1 FROM KORVA_VEN.ITEM_PEDIDO_LOTE L\n"
    "                               WHERE L.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO)\n"
    "                  AND PR.SEQUENCIAL_PRODUTO = CP.SEQUENCIAL_PRODUTO\n"
    "                  AND M.CODIGO_MATERIAL = PR.CODIGO_MATERIAL\n"
    "                  AND M.TIPO_ITEM_EFD IS NOT NULL)\n"
    " ORDER BY DATA, DOCUMENTO";

// From the product of each shipped box into the product of the account the
// item entered through, per box warehouse: the boxes counted and weighed.
const char* const kItens =
    "SELECT L.SEQUENCIAL_PRODUTO CODIGO_PRODUTO_ORIGEM,\n"
    "       L.CODIGO_ALMOXARIFADO CODIGO_ALMOXARIFADO_ORIGEM,\n"
    "       ' ' ID_ENDERECO_ORIGEM,\n"
    "       CP.SEQUENCIAL_PRODUTO CODIGO_PRODUTO_DESTINO,\n"
    "       L.CODIGO_ALMOXARIFADO CODIGO_ALMOXARIFADO_DESTINO,\n"
    "       ' ' ID_ENDERECO_DESTINO,\n"
    "       COUNT(L.ID_ITEM_PEDIDO_LOTE) QUANTIDADE,\n"
    "       SUM(L.PESO) PESO\n"
    "  FROM KORVA_VEN.PEDIDO P, KORVA_VEN.ITEM_PEDIDO IP, KORVA_VEN.CONTA_CORRENTE_PRODUTO CP,\n"
    "       KORVA_VEN.PRODUTO PR, KORVA_MAT.MATERIAL M, KORVA_VEN.ITEM_PEDIDO_LOTE L\n"
    " WHERE :TIPO = 'FAT'\n"
    "   AND P.SEQUENCIAL_ROMANEIO = :ID_RECLASSIFICACAO\n"
    "   AND IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
    "   AND CP.SEQUENCIAL_CONTA_CORRENTE_PRODUTO = IP.SEQ_CONTA_CORRENTE_ENTRADA\n"
    "   AND L.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO\n"
    "   AND PR.SEQUENCIAL_PRODUTO = CP.SEQUENCIAL_PRODUTO\n"
    "   AND M.CODIGO_MATERIAL = PR.CODIGO_MATERIAL\n"
    "   AND M.TIPO_ITEM_EFD IS NOT NULL\n"
    "   AND L.SEQUENCIAL_PRODUTO <> CP.SEQUENCIAL_PRODUTO\n"
    " GROUP BY L.SEQUENCIAL_PRODUTO, CP.SEQUENCIAL_PRODUTO, L.CODIGO_ALMOXARIFADO\n"
    " ORDER BY L.SEQUENCIAL_PRODUTO, CP.SEQUENCIAL_PRODUTO";

// The document types whose queries exist.
constexpr const char* kTiposDisponiveis[] = {"FAT"};

bool TipoDisponivel(const std::string& tipo) {
  for (const char* t : kTiposDisponiveis)
    if (tipo == t) return true;
  return false;
}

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
    if (!TipoDisponivel(tipoReclassificacao))
      throw core::ENotAvailable("O passo Reclassificacao do tipo " + tipoReclassificacao +
                                " não está disponível nesta versão do módulo.");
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
