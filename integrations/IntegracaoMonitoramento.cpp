// The trip send to the monitoring SOAP service: parameters, the trip from
// the load list's queries, the XML copies, the row updates and the log line.
#include "integrations/IntegracaoMonitoramento.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "integrations/ApoioConexao.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "runtime/Library.h"
#include "tms/soap/SoapXml.h"

namespace nf::integracoes {

using apoio::Consulta;
using ravex::Entrega;
using ravex::Item;
using ravex::NotaFiscal;
using ravex::Retorno2;
using ravex::Viagem;

// Names the operation element in the XML copies; any value other than ImportarViagem gives the
// cancel name, so a new service needs its own branch.
const char* NomeServico(TServico s) { return s == TServico::ImportarViagem ? "ImportarViagem" : "CancelarViagem"; }

namespace {

// --- parameters ----------------------------------------------------------------------

struct Parametros {
  // The default 0 makes a company without a parameter row count as not using the service.
  int utiliza = 0;
  std::string layout, url, usuario, senha, codigoCancelamento;
};

// Reads one row by company. Without a row the defaults come back, and ConfereParametros then sets
// ignora instead of reporting a missing address. Empty texts are left as they are for the checks
// there.
Parametros LeParametros(double empresa) {
  Consulta c(kDataBase);
  c.Linha("SELECT UTILIZA_MONITORAMENTO_VIAGEM, WEB_SERVICE_HOST, WEB_SERVICE_URL, WEB_SERVICE_USUARIO,");
  c.Linha("       WEB_SERVICE_SENHA, CAMINHO_EXPORTACAO_XML, CODIGO_CANCELAMENTO, TIPO_MONITORAMENTO,");
  c.Linha("       LAYOUT_INTEGRACAO");
  c.Linha("  FROM KORVA_VEN.PARAMETROS");
  c.Linha(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
  c.q.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
  c.q.Open();
  Parametros p;
  if (c.q.IsEmpty()) return p;
  db::TField& utiliza = c.q.FieldByName("UTILIZA_MONITORAMENTO_VIAGEM");
  // A null flag is read as 0, the same as not in use.
  p.utiliza = utiliza.IsNull() ? 0 : static_cast<int>(utiliza.AsInteger());
  p.layout = c.q.FieldByName("LAYOUT_INTEGRACAO").AsString();
  p.url = c.q.FieldByName("WEB_SERVICE_URL").AsString();
  p.usuario = c.q.FieldByName("WEB_SERVICE_USUARIO").AsString();
  p.senha = c.q.FieldByName("WEB_SERVICE_SENHA").AsString();
  p.codigoCancelamento = c.q.FieldByName("CODIGO_CANCELAMENTO").AsString();
  return p;
}

// The use, layout and parameter checks, in order: "" when the call may go
// on; `ignora` when the company does not use the SOAP trip send.
std::string ConfereParametros(const Parametros& p, bool& ignora) {
  // Callers must test ignora as well as the message, because "" is returned both for a company to
  // skip and for one that may go on. The texts are checked in a fixed order and the first missing
  // one is reported.
  ignora = !(p.utiliza == 1 && p.layout == "R");
  if (ignora) return "";
  if (p.url.empty()) return "URL do webservice não está parametrizado!";
  if (p.usuario.empty()) return "O Usuário do webservice não está parametrizado!";
  if (p.senha.empty()) return "A Senha do webservice não está parametrizado!";
  return "";
}

// A message never carries the password, even when the service or the
// database quotes it.
std::string Oculta(const std::string& texto, const std::string& senha) {
  // There is nothing to mask without a password. This is also the case when reading the parameters
  // failed, since the structure still holds its defaults then.
  if (senha.empty()) return texto;
  return core::StringReplace(texto, senha, "********");
}

// --- values ----------------------------------------------------------------------------

std::unique_ptr<soap::TXSDecimal> Decimal(double v) {
  // Wraps a double in the owned object that the SOAP classes hold for a decimal; an empty pointer
  // stands for no value.
  return std::make_unique<soap::TXSDecimal>(soap::TXSDecimal::FromDouble(v));
}

// A database date-time handed over as a UTC value, unshifted.
std::unique_ptr<soap::TXSDateTime> DataUtc(core::TDateTime v) {
  // A column value of 08:00 leaves as 08:00Z, with no time zone arithmetic.
  return std::make_unique<soap::TXSDateTime>(soap::TXSDateTime::FromDateTime(v).NativeToXS() + "Z");
}

// A sum as the pattern "0.0" gives it (point separator), read back.
std::unique_ptr<soap::TXSDecimal> Soma(double v) {
  // One decimal place with a point, whatever the machine's regional settings: 12.34 becomes "12.3"
  // and 10 becomes "10.0".
  return std::make_unique<soap::TXSDecimal>(core::FormatFloat("0.0", v, core::DotFormatSettings()));
}

// Whole-number columns as text without decimals.
std::string TextoDe(db::TField& f) {
  // Null becomes an empty text, so the member is overwritten and keeps no older value.
  if (f.IsNull()) return "";
  core::Variant v = f.Value();
  if (v.IsNumeric()) {
    double d = f.AsFloat();
    // Below 1e15 a double holds whole numbers exactly and llround cannot overflow: 4106902.0 gives
    // "4106902". A value with decimals, such as 12.5, keeps the field's own text.
    if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(std::llround(d));
  }
  return f.AsString();
}

// One member of a trip object from one column, by the member's declared
// kind; an optional member's flag is set as its setter would.
void Atribui(soap::TRemotable& objeto, const char* membro, db::TField& f) {
  // The member is found by name at run time, so a misspelt entry in a table compiles and raises
  // only when a trip is built.
  const soap::PropInfo* p = objeto.ClassType().Find(membro);
  if (!p) throw core::Exception(std::string("Membro desconhecido: ") + membro);
  // The address comes untyped from the class description; each case below must cast to exactly the
  // type that belongs to its kind, or memory of the wrong shape is written.
  void* campo = p->field(objeto);
  switch (p->type->kind) {
    case soap::Kind::Text: *static_cast<std::string*>(campo) = TextoDe(f); break;
    // A null integer is stored as 0. The value is narrowed without a range check, so a column
    // mapped to this kind must hold values that fit; the same goes for the other integer kinds.
    case soap::Kind::Int16:
      *static_cast<int16_t*>(campo) = static_cast<int16_t>(f.IsNull() ? 0 : f.AsInteger());
      break;
    case soap::Kind::Int32:
      *static_cast<int32_t*>(campo) = static_cast<int32_t>(f.IsNull() ? 0 : f.AsInteger());
      break;
    case soap::Kind::Byte: *static_cast<uint8_t*>(campo) = static_cast<uint8_t>(f.IsNull() ? 0 : f.AsInteger()); break;
    // There are three ways in: null empties the pointer, a number goes through Decimal, and text
    // keeps its own digits. A latitude stored as " -25,43 " becomes "-25.43" without passing
    // through a double.
    case soap::Kind::Decimal:
      if (f.IsNull())
        static_cast<std::unique_ptr<soap::TXSDecimal>*>(campo)->reset();
      else if (f.Value().IsNumeric())
        *static_cast<std::unique_ptr<soap::TXSDecimal>*>(campo) = Decimal(f.AsFloat());
      else  // coordinates kept as text: their own digits
        *static_cast<std::unique_ptr<soap::TXSDecimal>*>(campo) =
            std::make_unique<soap::TXSDecimal>(core::StringReplace(core::Trim(f.AsString()), ",", "."));
      break;
    // A null date empties the pointer; any other goes through DataUtc and so keeps its clock time.
    case soap::Kind::DateTime:
      if (f.IsNull())
        static_cast<std::unique_ptr<soap::TXSDateTime>*>(campo)->reset();
      else
        *static_cast<std::unique_ptr<soap::TXSDateTime>*>(campo) = DataUtc(f.AsDateTime());
      break;
    // Boolean, class and array members have no case here, so a table entry naming one raises
    // instead of being skipped.
    default: throw core::Exception(std::string("Membro sem coluna possível: ") + membro);
  }
  // The flag is set even for a null column: an optional number then goes out as 0 rather than
  // being left out. Members that should stay absent must therefore not appear in the tables.
  if (p->specified) *p->specified(objeto) = true;
}

// A member of a trip class and the query column it is set from.
struct Membro {
  // Must equal the name in the class description, letter for letter.
  const char* membro;
  // Must be a column or alias in the SELECT list of the query passed to Preenche; one column may
  // serve several members.
  const char* coluna;
};

// N is deduced from the table, so a table can grow without changing its caller. The query must be
// open and on the row wanted, because only the current row is read.
template <size_t N>
void Preenche(soap::TRemotable& objeto, db::TQuery& q, const Membro (&membros)[N]) {
  for (const Membro& m : membros) Atribui(objeto, m.membro, q.FieldByName(m.coluna));
}

// The members each class takes from its query; the computed ones follow in
// MontaViagem, and the "not set" lists are those the send leaves alone (an
// optional one is then absent from the envelope).
constexpr Membro kMembrosViagem[] = {
    {"Identificador", "IDENTIFICADOR"},
    {"IdCliente", "ID_CLIENTE"},
    {"IdEmbarcador", "ID_EMBARCADOR"},
    {"IdUnidade", "ID_UNIDADE"},
    {"IdCooperativa", "ID_COOPERATIVA"},
    {"CNPJUnidade", "CNPJ_UNIDADE"},
    {"IdTransportadora", "ID_TRANSPORTADORA"},
    {"CodigoOrigem", "CODIGO_ORIGEM"},
    {"Origem", "ORIGEM"},
    {"Produto", "PRODUTO"},
    {"Observacoes", "OBSERVACOES"},
    {"CodigoDestino", "CODIGO_DESTINO"},
    {"Destino", "DESTINO"},
    {"TemperaturaMinima", "TEMPERATURA_MINIMA"},
    {"TemperaturaMaxima", "TEMPERATURA_MAXIMA"},
    {"Motorista", "MOTORISTA"},
    {"FoneMotorista", "FONE_MOTORISTA"},
    {"Placa", "PLACA"},
    {"Tipo", "TIPO"},
    {"Peso", "PESO"},
    {"Cubagem", "CUBAGEM"},
    {"ViagemPrioritaria", "VIAGEM_PRIORITARIA"},
};
[[maybe_unused]] constexpr const char* kViagemNaoDefinidos[] = {
    "NumeroOrdemCarregamento", "QtdCaixas", "PossuiOrdemEspecial", "InicioCarregamento", "FimCarregamento",
    "InicioPreFrio"};

// Valor, Peso and NotasFiscais are not listed, since MontaViagem computes them from the invoices
// of the delivery. Both estimates come from the same underlying date of the orders grouped in the
// row.
constexpr Membro kMembrosEntrega[] = {
    {"Sequencia", "SEQUENCIA"},
    {"Codigo", "CODIGO"},
    {"Referencia", "REFERENCIA"},
    {"Latitude", "LATITUDE"},
    {"Longitude", "LONGITUDE"},
    {"EstimativaInicio", "ESTIMATIVA_INICIO"},
    {"EstimativaFim", "ESTIMATIVA_FIM"},
    {"Cubagem", "CUBAGEM"},
    {"Endereco", "ENDERECO"},
    {"Bairro", "BAIRRO"},
    {"Cidade", "CIDADE"},
};
[[maybe_unused]] constexpr const char* kEntregaNaoDefinidos[] = {
    "TipoCliente", "QtdCaixas", "TempoEntrega", "IniRecebManha", "FimRecebManha", "IniRecebTarde", "FimRecebTarde"};

// The BRANCO column is a constant single space, so the members mapped to it are filled and flagged
// without any data behind them. Both estimates read ESTIMATIVA, the latest date among the invoices
// of the delivery. Itens is missing here because MontaItens sets it.
constexpr Membro kMembrosNotaFiscal[] = {
    {"DivisaoEmpresarial", "DIVISAO_EMPRESARIAL"},
    {"CodigoPromotor", "BRANCO"},
    {"CodigoSupervisor", "BRANCO"},
    {"CodigoGerente", "BRANCO"},
    {"CodigoVendedor", "CODIGO_VENDEDOR"},
    {"Cubagem", "CUBAGEM"},
    {"EstimativaInicio", "ESTIMATIVA"},
    {"EstimativaFim", "ESTIMATIVA"},
    {"Numero", "NUMERO"},
    {"Observacoes", "OBSERVACOES"},
    {"Peso", "PESO"},
    {"PesoLiquido", "PESO_LIQUIDO"},
    {"Referencia", "REFERENCIA"},
    {"Sequencia", "SEQUENCIA"},
    {"Valor", "VALOR"},
    {"EmailVendedor", "EMAIL_VENDEDOR"},
    {"FoneVendedor", "FONE_VENDEDOR"},
    {"NomeVendedor", "NOME_VENDEDOR"},
    {"EmailGerente", "BRANCO"},
    {"EmailPromotor", "BRANCO"},
    {"EmailSupervisor", "BRANCO"},
    {"FoneGerente", "BRANCO"},
    {"FonePromotor", "BRANCO"},
    {"FoneSupervisor", "BRANCO"},
    {"NomeGerente", "BRANCO"},
    {"NomePromotor", "BRANCO"},
    {"NomeSupervisor", "BRANCO"},
    {"TipoOperacao", "TIPO_OPERACAO"},
    {"Serie", "SERIE"},
};
[[maybe_unused]] constexpr const char* kNotaFiscalNaoDefinidos[] = {
    "IdVendedor", "IdPromotor", "IdGerente", "NumeroOrdem", "QtdCaixas", "OrdemEspecial", "NumeroPedido"};

// Sequencia, DiasValidade and PesoTotalBruto are missing here because MontaItens works them out
// for each line.
constexpr Membro kMembrosItem[] = {
    {"Codigo", "CODIGO"},
    {"Descricao", "DESCRICAO"},
    {"PesoUnitario", "PESO"},
    {"Quantidade", "QUANTIDADE"},
    {"Unidade", "UNIDADE"},
    {"ValorUnitario", "VALOR_UNITARIO"},
    {"CubagemUnitaria", "CUBAGEM"},
    {"FabricadoEm", "FABRICADO_EM"},
    {"Lote", "BRANCO"},
    {"PesoLiquidoUnitario", "PESO_LIQUIDO_UNITARIO"},
    {"PesoTotalLiquido", "PESO"},
    {"ValidoAte", "VALIDO_ATE"},
};

// --- the four queries ---------------------------------------------------------------------

// The load lists of a trip: the given one unless it has transhipments, and
// the transhipment load lists whose master it is.
#define NF_ROMANEIOS_DA_VIAGEM                                                        \
  "       (SELECT R1.SEQUENCIAL_ROMANEIO FROM KORVA_VEN.ROMANEIO R1\n"                \
  "         WHERE R1.SEQUENCIAL_ROMANEIO = :sequencial_romaneio\n"                   \
  "           AND NVL(R1.POSSUI_ROMANEIO_TRANSBORDO, 0) = 0\n"                        \
  "        UNION\n"                                                                   \
  "        SELECT R2.SEQUENCIAL_ROMANEIO FROM KORVA_VEN.ROMANEIO R2\n"                \
  "         WHERE R2.SEQUENCIAL_ROMANEIO_MESTRE = :sequencial_romaneio\n"            \
  "           AND R2.TRANSBORDO_CARGA = 1)\n"

// The inner joins make company, postal code, city, sales region and parameters compulsory: if one
// is missing there is no row and the trip stays unfilled. Driver, the driver's contact data and
// weighing are left joins, so their columns may be null. The constants 0 and ' ' keep a column in
// place for members without data. VALOR and the two estimates are not in kMembrosViagem;
// MontaViagem derives those members from the deliveries.
const char* const kSqlViagem =
    "SELECT R.SEQUENCIAL_ROMANEIO IDENTIFICADOR, 0 ID_CLIENTE, 0 ID_EMBARCADOR, 0 ID_UNIDADE, 0 ID_COOPERATIVA,\n"
    "       E.CGC CNPJ_UNIDADE, R.ID_TRANSPORTADORA, CI.CODIGO_MUNICIPIO_IBGE CODIGO_ORIGEM, ' ' ORIGEM,\n"
    "       ' ' PRODUTO, ' ' OBSERVACOES, RV.CODIGO_REGIAO_VENDA CODIGO_DESTINO, RV.DESCRICAO DESTINO,\n"
    "       PR.TEMPERATURA_MINIMA, PR.TEMPERATURA_MAXIMA, F.NOME MOTORISTA, EN.TELEFONE FONE_MOTORISTA,\n"
    "       R.PLACA_VEICULO PLACA, PR.TIPO_MONITORAMENTO TIPO, PE.PESO_BRUTO PESO, 0 CUBAGEM,\n"
    "       0 VIAGEM_PRIORITARIA, 0 VALOR, R.DATA_SAIDA ESTIMATIVA_INICIO, R.DATA_SAIDA ESTIMATIVA_FIM\n"
    "  FROM KORVA_VEN.ROMANEIO R\n"
    "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
    "  JOIN KORVA_FIN.CEP CE ON CE.CEP = E.CEP\n"
    "  JOIN KORVA_FIN.CIDADE CI ON CI.CODIGO_CIDADE = CE.CODIGO_CIDADE\n"
    "  JOIN KORVA_FIN.REGIAO_VENDA RV ON RV.CODIGO_REGIAO_VENDA = R.CODIGO_REGIAO_VENDA\n"
    "  JOIN KORVA_VEN.PARAMETROS PR ON PR.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORVA_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA\n"
    "  LEFT JOIN KORVA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE\n"
    "  LEFT JOIN KORVA_PEC.PESAGEM PE ON PE.ID_PESAGEM = R.ID_PESAGEM\n"
    " WHERE R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio";

// One row per order, grouped by delivery place (or "C" + customer for an
// order without one); the place's own address, else the customer's.
const char* const kSqlEntregas =
    "SELECT MAX(X.SEQUENCIA) SEQUENCIA, MAX(X.CODIGO) CODIGO, MAX(X.REFERENCIA) REFERENCIA,\n"
    "       MAX(X.LATITUDE) LATITUDE, MAX(X.LONGITUDE) LONGITUDE, MAX(X.ESTIMATIVA) ESTIMATIVA_INICIO,\n"
    "       MAX(X.ESTIMATIVA) ESTIMATIVA_FIM, 0 CUBAGEM, MAX(X.ENDERECO) ENDERECO, MAX(X.BAIRRO) BAIRRO,\n"
    "       MAX(X.CIDADE) CIDADE, MAX(X.PESO) PESO, MAX(X.VALOR) VALOR,\n"
    "       MAX(X.SEQUENCIAL_LOCAL_ENTREGA) SEQUENCIAL_LOCAL_ENTREGA, MAX(X.CODIGO_CLIENTE) CODIGO_CLIENTE,\n"
    "       COUNT(*) OVER () QTDE_REG\n"
    "  FROM (SELECT CASE WHEN P.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN 'C' || TO_CHAR(P.CODIGO_CLIENTE)\n"
    "                    ELSE TO_CHAR(P.SEQUENCIAL_LOCAL_ENTREGA) END CHAVE,\n"
    "               P.ORDEM_CARREGAMENTO SEQUENCIA,\n"
    "               CASE WHEN P.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.CGC\n"
    "                    ELSE TO_CHAR(LE.SEQUENCIAL_LOCAL_ENTREGA) END CODIGO,\n"
    "               C.RAZAO_SOCIAL REFERENCIA,\n"
    "               NVL(CASE WHEN P.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.REFE_LATITUDE ELSE LE.LATITUDE END, 0)\n"
    "                 LATITUDE,\n"
    "               NVL(CASE WHEN P.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.REFE_LONGITUDE ELSE LE.LONGITUDE END, 0)\n"
    "                 LONGITUDE,\n"
    "               NVL(P.DATA_ENTREGA, N.DATA_SAIDA) ESTIMATIVA,\n"
    "               CASE WHEN P.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.ENDERECO || ' ' || C.NUMERO\n"
    "                    ELSE LE.ENDERECO || ' ' || LE.NUMERO END ENDERECO,\n"
    "               CASE WHEN P.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.BAIRRO ELSE LE.BAIRRO END BAIRRO,\n"
    "               CASE WHEN P.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.CIDADE ELSE LE.CIDADE END CIDADE,\n"
    "               N.PESO_BRUTO PESO, N.VALOR_TOTAL VALOR,\n"
    "               NVL(P.SEQUENCIAL_LOCAL_ENTREGA, 0) SEQUENCIAL_LOCAL_ENTREGA, P.CODIGO_CLIENTE\n"
    "          FROM KORVA_VEN.PEDIDO P\n"
    "          JOIN KORVA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND N.SITUACAO = 'I'\n"
    "          JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
    "          LEFT JOIN KORVA_FIN.LOCAL_ENTREGA LE ON LE.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
    "         WHERE P.SEQUENCIAL_ROMANEIO IN\n" NF_ROMANEIOS_DA_VIAGEM
    "       ) X\n"
    " GROUP BY X.CHAVE\n"
    " ORDER BY 1";

// The invoices of one delivery: of its place, or of its customer's orders
// without a place.
const char* const kSqlNotas =
    "SELECT 1 DIVISAO_EMPRESARIAL, ' ' BRANCO, P.CODIGO_REPRESENTANTE CODIGO_VENDEDOR, 0 CUBAGEM,\n"
    "       MAX(NVL(P.DATA_ENTREGA, N.DATA_SAIDA)) OVER () ESTIMATIVA, N.NOTA_SAIDA NUMERO,\n"
    "       N.OBSERVACOES_CORPO || ' ' || N.OBSERVACOES_ADICIONAIS OBSERVACOES, N.PESO_BRUTO PESO,\n"
    "       N.PESO_LIQUIDO, C.RAZAO_SOCIAL REFERENCIA, P.ORDEM_CARREGAMENTO SEQUENCIA, N.VALOR_TOTAL VALOR,\n"
    "       RP.EMAIL EMAIL_VENDEDOR, RP.TELEFONE FONE_VENDEDOR, RP.RAZAO_SOCIAL NOME_VENDEDOR,\n"
    "       'E' TIPO_OPERACAO, N.SERIE, N.SEQUENCIAL_NOTA_SAIDA, COUNT(*) OVER () QTDE_REG\n"
    "  FROM KORVA_MAT.NOTA_SAIDA N\n"
    "  JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO\n"
    "  JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
    "  LEFT JOIN KORVA_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE\n"
    " WHERE N.SITUACAO = 'I'\n"
    "   AND P.SEQUENCIAL_ROMANEIO IN\n" NF_ROMANEIOS_DA_VIAGEM
    "   AND ((:sequencial_local_entrega <> 0 AND P.SEQUENCIAL_LOCAL_ENTREGA = :sequencial_local_entrega)\n"
    "     OR (:sequencial_local_entrega = 0 AND P.SEQUENCIAL_LOCAL_ENTREGA IS NULL\n"
    "         AND P.CODIGO_CLIENTE = :codigo_cliente))\n"
    " ORDER BY P.ORDEM_CARREGAMENTO, N.SEQUENCIAL_NOTA_SAIDA";

// The invoice's product lines with the lots of its order's items summed
// per product. The expedited gross weight of an order item is its gross
// quantity when it is loaded by gross weight ("B"); otherwise its net
// quantity plus, unless the product is a "CCO" one, the packaging
// ((individual package weight x units per package + package weight +
// production tare) x the quantity to bill).
const char* const kSqlItens =
    "SELECT P.CODIGO_PRODUTO CODIGO, P.DESCRICAO, I.PESO, I.QUANTIDADE, U.DESCRICAO UNIDADE, I.VALOR_UNITARIO,\n"
    "       0 CUBAGEM, 0 PESO_LIQUIDO_UNITARIO, ' ' BRANCO, L.FABRICADO_EM, L.VALIDO_ATE,\n"
    "       NVL(L.PESO_LOTES, 0) PESO_LOTES, L.PESO_BRUTO_EXPEDIDO, L.TARA_EMBALAGEM, L.TARA_PRODUCAO,\n"
    "       COUNT(*) OVER () QTDE_REG\n"
    "  FROM KORVA_VEN.ITEM_SAIDA_PRODUTO I\n"
    "  JOIN KORVA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA\n"
    "  JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    "  LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U\n"
    "    ON U.CODIGO_UNIDADE_MEDIDA = NVL(I.CODIGO_UNIDADE_MEDIDA, P.CODIGO_UNIDADE_MEDIDA)\n"
    "  LEFT JOIN (SELECT IP.SEQUENCIAL_PEDIDO, IP.SEQUENCIAL_PRODUTO, MIN(LT.FABRICADO_EM) FABRICADO_EM,\n"
    "                    MIN(LT.VALIDO_ATE) VALIDO_ATE, SUM(LT.PESO_LOTES) PESO_LOTES,\n"
    "                    SUM(CASE WHEN IP.MODO_EMBARQUE = 'B' THEN IP.QUANTIDADE_BRUTA\n"
    "                             ELSE NVL(IP.QUANTIDADE_LIQUIDA, 0)\n"
    "                                  + CASE WHEN NVL(PP.CLASSIFICACAO, ' ') = 'CCO' THEN 0\n"
    "                                         ELSE (NVL(EM.PESO_EMBALAGEM_INDIVIDUAL, 0)\n"
    "                                               * NVL(EM.QUANTIDADE_POR_EMBALAGEM, 0)\n"
    "                                               + NVL(EM.PESO_EMBALAGEM, 0) + NVL(LT.TARA_PRODUCAO, 0))\n"
    "                                              * NVL(IP.QUANTIDADE_FATURAR, 0) END END) PESO_BRUTO_EXPEDIDO,\n"
    "                    SUM(LT.TARA_EMBALAGEM) TARA_EMBALAGEM, SUM(LT.TARA_PRODUCAO) TARA_PRODUCAO\n"
    "               FROM KORVA_VEN.ITEM_PEDIDO IP\n"
    "               JOIN KORVA_VEN.PRODUTO PP ON PP.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO\n"
    "               LEFT JOIN KORVA_VEN.EMBALAGEM EM ON EM.ID_EMBALAGEM = IP.ID_EMBALAGEM\n"
    "               LEFT JOIN (SELECT IPL.SEQUENCIAL_ITEM_PEDIDO, MIN(NVL(LE.DATA_PRODUCAO, IPL.DATA_PRODUCAO))\n"
    "                                 FABRICADO_EM, MIN(LE.DATA_VALIDADE) VALIDO_ATE, SUM(IPL.PESO) PESO_LOTES,\n"
    "                                 SUM(IPL.PESO_EMBALAGEM) TARA_EMBALAGEM, SUM(LE.TARA_PRODUCAO) TARA_PRODUCAO\n"
    "                            FROM KORVA_VEN.ITEM_PEDIDO_LOTE IPL\n"
    "                            LEFT JOIN KORVA_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = IPL.ID_LOTE\n"
    "                           GROUP BY IPL.SEQUENCIAL_ITEM_PEDIDO) LT\n"
    "                 ON LT.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO\n"
    "              GROUP BY IP.SEQUENCIAL_PEDIDO, IP.SEQUENCIAL_PRODUTO) L\n"
    "    ON L.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO AND L.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    " WHERE I.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA\n"
    " ORDER BY I.ID_ITEM_SAIDA_PRODUTO";

// Only puts the statement text in place. The caller still has to bind the parameters and call
// Open, in that order.
void Abre(Consulta& c, const char* sql) {
  c.q.SQL.SetText(sql);
}

// Null counts as 0, which suits sums and keys here: a delivery without a place reaches kSqlNotas
// as 0 and selects its branch for orders without one.
double Numero(db::TQuery& q, const char* coluna) {
  db::TField& f = q.FieldByName(coluna);
  return f.IsNull() ? 0 : f.AsFloat();
}

// Runs one query for each invoice and hands the finished list to nota, which owns the items from
// then on. An invoice without product lines gets an empty list.
void MontaItens(NotaFiscal& nota, double sequencialNota) {
  Consulta c(kDataBase);
  Abre(c, kSqlItens);
  c.q.ParamByName("SEQUENCIAL_NOTA_SAIDA").SetAsFloat(sequencialNota);
  c.q.Open();
  ravex::ArrayOfItem itens;
  // QTDE_REG is the row count repeated on each row by COUNT(*) OVER (), so the first row already
  // tells the size. The test for emptiness comes first because there is no row to read it from
  // otherwise.
  if (!c.q.IsEmpty()) itens.reserve(static_cast<size_t>(Numero(c.q, "QTDE_REG")));
  // Taken once, so all items of the invoice measure their remaining days from the same instant.
  const core::TDateTime agora = core::Now();
  int linha = 0;
  for (c.q.First(); !c.q.Eof(); c.q.Next()) {
    auto item = std::make_unique<Item>();
    Preenche(*item, c.q, kMembrosItem);
    // The row number, as the member's one byte keeps it.
    item->SetSequencia(static_cast<uint8_t>(++linha & 0xFF));
    db::TField& validade = c.q.FieldByName("VALIDO_ATE");
    // Whole days left, cut toward zero: 9.6 days give 9, and a lot that expired 1.5 days ago gives
    // -1. No expiry date gives 0, the same value as one expiring today.
    item->SetDiasValidade(validade.IsNull() ? 0
                                            : static_cast<int32_t>(std::trunc(validade.AsDateTime() - agora)));
    // The lots decide the gross weight. Without lot weight the query's PESO_BRUTO_EXPEDIDO is
    // used, and with lots it is their weight plus a tare. A product without matching order items
    // has null in these columns and ends with 0.
    const double pesoLotes = Numero(c.q, "PESO_LOTES");
    double bruto;
    if (pesoLotes == 0) {
      bruto = Numero(c.q, "PESO_BRUTO_EXPEDIDO");
    } else {
      db::TField& t1 = c.q.FieldByName("TARA_EMBALAGEM");
      // The packaging tare wins whenever it is not null, even when it is 0; the production tare is
      // only its substitute. Lots of 100 with a null packaging tare and a production tare of 3
      // give 103, while a packaging tare of 0 gives 100.
      double tara = !t1.IsNull() ? t1.AsFloat() : Numero(c.q, "TARA_PRODUCAO");
      bruto = tara + pesoLotes;
    }
    item->SetPesoTotalBruto(Decimal(bruto));
    itens.push_back(std::move(item));
  }
  nota.SetItens(std::move(itens));
}

}  // namespace

// Builds the tree from the top down with nested queries: the trip row, its deliveries, the
// invoices of each delivery and, through MontaItens, the lines of each invoice. The values and
// weights travel the other way, summed from the invoices up. The objects are moved into their
// parents, so viagem owns the whole tree at the end. An unknown load list leaves viagem as it was
// passed in.
bool MontaViagem(Viagem& viagem, double SequencialRomaneio) {
  Consulta trip(kDataBase);
  Abre(trip, kSqlViagem);
  trip.q.ParamByName("sequencial_romaneio").SetAsFloat(SequencialRomaneio);
  trip.q.Open();
  if (trip.q.IsEmpty()) return false;
  // Sets only what the row gives directly; Entregas, Valor and the two estimates are set at the
  // end, when the deliveries are known.
  Preenche(viagem, trip.q, kMembrosViagem);

  Consulta ent(kDataBase);
  Abre(ent, kSqlEntregas);
  ent.q.ParamByName("sequencial_romaneio").SetAsFloat(SequencialRomaneio);
  ent.q.Open();
  ravex::ArrayOfEntrega entregas;
  if (!ent.q.IsEmpty()) entregas.reserve(static_cast<size_t>(Numero(ent.q, "QTDE_REG")));
  // Adds up the raw delivery sums, not their formatted texts.
  double valorViagem = 0;
  core::TDateTime inicio = 0, fim = 0;  // 0: not set yet
  for (ent.q.First(); !ent.q.Eof(); ent.q.Next()) {
    auto entrega = std::make_unique<Entrega>();
    Preenche(*entrega, ent.q, kMembrosEntrega);
    db::TField& ei = ent.q.FieldByName("ESTIMATIVA_INICIO");
    db::TField& ef = ent.q.FieldByName("ESTIMATIVA_FIM");
    // Keeps the earliest start and, on the next line, the latest end. Deliveries on the 10th, 8th
    // and 12th give a trip from the 8th to the 12th; null dates do not take part.
    if (!ei.IsNull() && (inicio == 0 || ei.AsDateTime() < inicio)) inicio = ei.AsDateTime();
    if (!ef.IsNull() && (fim == 0 || ef.AsDateTime() > fim)) fim = ef.AsDateTime();

    Consulta nf(kDataBase);
    Abre(nf, kSqlNotas);
    nf.q.ParamByName("sequencial_romaneio").SetAsFloat(SequencialRomaneio);
    // Place and customer are both bound, and the query picks by the place: a value other than 0
    // selects that place, and 0 selects the customer's orders without a place. This mirrors the
    // grouping of kSqlEntregas, so each invoice falls under the delivery it was grouped into.
    nf.q.ParamByName("sequencial_local_entrega").SetAsFloat(Numero(ent.q, "SEQUENCIAL_LOCAL_ENTREGA"));
    nf.q.ParamByName("codigo_cliente").SetAsFloat(Numero(ent.q, "CODIGO_CLIENTE"));
    nf.q.Open();
    ravex::ArrayOfNotaFiscal notas;
    if (!nf.q.IsEmpty()) notas.reserve(static_cast<size_t>(Numero(nf.q, "QTDE_REG")));
    // Start again for each delivery. The delivery query has PESO and VALOR columns too, but they
    // are a MAX over the group and not a total, so the sums are made here.
    double peso = 0, valor = 0;
    for (nf.q.First(); !nf.q.Eof(); nf.q.Next()) {
      auto nota = std::make_unique<NotaFiscal>();
      Preenche(*nota, nf.q, kMembrosNotaFiscal);
      peso += Numero(nf.q, "PESO");
      valor += Numero(nf.q, "VALOR");
      // Must run while nf still stands on this invoice, as its key is read from the current row.
      MontaItens(*nota, Numero(nf.q, "SEQUENCIAL_NOTA_SAIDA"));
      notas.push_back(std::move(nota));
    }
    valorViagem += valor;
    // After the move notas is empty, so nothing below may use it; the sums were collected
    // beforehand.
    entrega->SetNotasFiscais(std::move(notas));
    entrega->SetValor(Soma(valor));
    entrega->SetPeso(Soma(peso));
    entregas.push_back(std::move(entrega));
  }
  viagem.SetEntregas(std::move(entregas));
  // The trip's total is rounded only once. Two deliveries of 10.04 each show "10.0", but the trip
  // shows "20.1" from 20.08, so the total may differ from the sum of the deliveries' texts.
  viagem.SetValor(Soma(valorViagem));
  // Without a single date the setters are not called, and so 0 is not sent as if it were a real
  // date.
  if (inicio != 0) viagem.SetEstimativaInicio(DataUtc(inicio));
  if (fim != 0) viagem.SetEstimativaFim(DataUtc(fim));
  return false;
}

// --- XML copies ------------------------------------------------------------------------

namespace {

// The arrays a copy writes out; any other array stays an empty element.
struct Expandido {
  // The name as the class description has it; classes derived from it match as well.
  const char* classe;
  // The array's member name. The pair is needed because the same member name in another class is
  // not meant to be expanded.
  const char* membro;
};
// The three pairs chain the levels of a trip, so removing one also drops the levels beneath it
// from the copy. Arrays in a service reply are not listed and appear as empty elements.
constexpr Expandido kExpandidos[] = {{"Viagem", "Entregas"}, {"Entrega", "NotasFiscais"}, {"NotaFiscal", "Itens"}};

// Climbs from the object's class to its ancestors for each listed pair, so a subclass of Viagem
// still has its Entregas written out.
bool Expande(const soap::ClassInfo& c, const char* membro) {
  for (const Expandido& e : kExpandidos) {
    for (const soap::ClassInfo* k = &c; k; k = k->parent)
      if (std::string_view(k->name) == e.classe && std::string_view(membro) == e.membro) return true;
  }
  return false;
}

// A value handed over as UTC, as the machine's local time.
std::string DataLocal(const soap::TXSDateTime& d) {
  // The day count is taken as UTC here, although DataUtc filled it with an unshifted database
  // time. The copy therefore shows the clock time moved by the machine's offset.
  const double dias = d.AsDateTime();
  // Turns days into whole seconds, rounded so that a fraction such as 0.4999999 of a day does not
  // lose a second. A value of 25569.5 gives 43200, which is 12:00 UTC; on a machine three hours
  // behind UTC the text ends in 09:00:00.
  const std::time_t segundos = static_cast<std::time_t>(std::llround((dias - 25569.0) * 86400.0));
  std::tm local{};
  localtime_r(&segundos, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

// Gives the text of one member for the copy. An empty result means either no value or a kind that
// has no text of its own. Kinds without a case use the conversion of their type description.
std::string TextoMembro(const soap::PropInfo& p, const soap::TRemotable& o) {
  const void* campo = p.Field(o);
  switch (p.type->kind) {
    case soap::Kind::Boolean: return *static_cast<const bool*>(campo) ? "True" : "False";
    case soap::Kind::DateTime: {
      const auto& v = *static_cast<const std::unique_ptr<soap::TXSDateTime>*>(campo);
      return v ? DataLocal(*v) : "";
    }
    case soap::Kind::Decimal: {
      const auto& v = *static_cast<const std::unique_ptr<soap::TXSDecimal>*>(campo);
      // Passing through a double gives decimals one common form, whether they were built from a
      // number, a formatted sum or a column's text. The copy may thus write a number differently
      // from the text held in the object.
      return v ? soap::TXSDecimal::FromDouble(v->AsDouble()).NativeToXS() : "";
    }
    case soap::Kind::Class:
    case soap::Kind::Array:
    case soap::Kind::Xml: return "";
    default: return p.type->toText(campo);
  }
}

// Writes objeto as a child of pai and calls itself for the objects in expanded arrays. The retorno
// flag only changes the name of the outermost element; nested calls pass false, so inner objects
// are named after their class.
void ObjetoParaXML(pugi::xml_node pai, const soap::TRemotable& objeto, TServico servico, bool retorno) {
  const std::string nome =
      retorno ? std::string(NomeServico(servico)) + "Response" : std::string(objeto.ClassType().name);
  pugi::xml_node el = pai.append_child(nome.c_str());
  const soap::ClassInfo& c = objeto.ClassType();
  for (const soap::PropInfo& p : c.props) {
    // The element is created before the value is known, so a member without a value still shows up
    // as an empty element and the copy has the same shape for each object of a class.
    pugi::xml_node m = el.append_child(p.name);
    if (p.type->kind == soap::Kind::Array && Expande(c, p.name)) {
      const void* arr = p.Field(objeto);
      const soap::TypeDesc& item = p.type->item();
      for (size_t i = 0; i < p.type->size(arr); ++i)
        if (const soap::TRemotable* o = item.object(p.type->at(arr, i))) ObjetoParaXML(m, *o, servico, false);
      continue;
    }
    const std::string texto = TextoMembro(p, objeto);
    if (!texto.empty()) m.text().set(texto.c_str());
  }
}

}  // namespace

// Renders the object itself, not the bytes exchanged with the service, so it can run before the
// call. The text always goes to xml; caminho only adds a file, and the callers here pass it empty.
// A reply copy has no Login or Senha element.
void GravaXMLEnvioViagem(const soap::TRemotable& objeto, const std::string& login, const std::string& /*senha*/,
                         const std::string& caminho, TServico servico, bool retorno, const std::string& ns,
                         std::string& xml) {
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";
  auto env = doc.append_child("soap:Envelope");
  env.append_attribute("xmlns:soap") = soap::kSoapEnvNs;
  env.append_attribute("xmlns:xsd") = soap::kXsdNs;
  env.append_attribute("xmlns:xsi") = soap::kXsiNs;
  auto body = env.append_child("Body");
  const std::string nome = std::string(NomeServico(servico)) + (retorno ? "Response" : "");
  auto op = body.append_child(nome.c_str());
  op.append_attribute("xmlns") = ns.c_str();
  if (!retorno) {
    op.append_child("Login").text().set(login.c_str());
    op.append_child("Senha");  // the password is never written to a copy
  }
  ObjetoParaXML(op, objeto, servico, retorno);
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  // Set before the path is examined, so the early returns below do not cost the caller the text.
  xml = out.str();
  if (caminho.empty()) return;
  std::filesystem::path arquivo(caminho);
  std::error_code erro;
  // An existing directory gets a fixed file name inside it: "copias" becomes
  // "copias/XMLEnvioViagem.xml". The forms taking an error_code are used so that a bad path does
  // not throw.
  if (std::filesystem::is_directory(arquivo, erro)) arquivo /= "XMLEnvioViagem.xml";
  // The directory is not created. When the parent does not exist, or the path has no directory
  // part, no file is written and nothing is reported, because the copy must not stop a send.
  if (!std::filesystem::is_directory(arquivo.parent_path(), erro)) return;
  // Binary mode keeps the line ends as rendered; an older copy of the same name is replaced.
  std::ofstream(arquivo, std::ios::binary) << xml;
}

// --- row updates ----------------------------------------------------------------------

void GravaEnvioMonitoramento(const std::string& XmlEnvio, const std::string& XmlRetorno, int Codigo,
                             double SequencialRomaneio) {
  // One statement sets all the columns in both outcomes, so the row never mixes the data of one
  // send with the status of another.
  Consulta c(kDataBase);
  c.Linha("UPDATE KORVA_VEN.ROMANEIO");
  c.Linha("   SET XML_ENVIO_MONITORAMENTO = :XML_ENVIO_MONITORAMENTO,");
  c.Linha("       XML_RETORNO_MONITORAMENTO = :XML_RETORNO_MONITORAMENTO,");
  c.Linha("       STATUS_MONITORAMENTO = :STATUS_MONITORAMENTO,");
  c.Linha("       DATA_ENVIO_MONITORAMENTO = :DATA_ENVIO_MONITORAMENTO,");
  c.Linha("       USUARIO_ENVIO_MONITORAMENTO = :USUARIO_ENVIO_MONITORAMENTO,");
  c.Linha("       PROTOCOLO_ENVIO_MONI = :PROTOCOLO_ENVIO_MONI");
  c.Linha(" WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
  c.q.ParamByName("XML_ENVIO_MONITORAMENTO").SetAsMemo(XmlEnvio);
  c.q.ParamByName("XML_RETORNO_MONITORAMENTO").SetAsMemo(XmlRetorno);
  db::TParam& data = c.q.ParamByName("DATA_ENVIO_MONITORAMENTO");
  db::TParam& usuario = c.q.ParamByName("USUARIO_ENVIO_MONITORAMENTO");
  db::TParam& protocolo = c.q.ParamByName("PROTOCOLO_ENVIO_MONI");
  // A positive code is the service's Id: status "A" with date, user and protocol. With 0 or less
  // the status is "P" and those three are cleared, which also wipes what an earlier accepted send
  // left there; the XML texts are stored either way.
  if (Codigo > 0) {
    c.q.ParamByName("STATUS_MONITORAMENTO").SetAsString("A");
    data.SetAsDateTime(RetornaDataServidor());
    usuario.SetAsString(RetornaUsuario());
    protocolo.SetAsInteger(Codigo);
  } else {
    c.q.ParamByName("STATUS_MONITORAMENTO").SetAsString("P");
    // A null has no value to take a type from, so the type is named before Clear; the same is done
    // for the user and the protocol.
    data.SetDataType(db::TFieldType::ftDateTime);
    data.Clear();
    usuario.SetDataType(db::TFieldType::ftString);
    usuario.Clear();
    protocolo.SetDataType(db::TFieldType::ftInteger);
    protocolo.Clear();
  }
  c.q.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(SequencialRomaneio);
  c.q.ExecSQL();
}

// A refused cancellation leaves the row exactly as it was, unlike a refused send, which resets it
// to "P". Only a positive code marks it "C", with the server's date and the current user; the data
// of the original send stays.
void GravaCancelamentoMonitoramento(int Codigo, double SequencialRomaneio) {
  if (Codigo <= 0) return;
  Consulta c(kDataBase);
  c.Linha("UPDATE KORVA_VEN.ROMANEIO");
  c.Linha("   SET STATUS_MONITORAMENTO = 'C',");
  c.Linha("       DATA_CANCELAMENTO_MONI = :DATA_CANCELAMENTO_MONI,");
  c.Linha("       USUARIO_CANCELAMENTO_MONI = :USUARIO_CANCELAMENTO_MONI");
  c.Linha(" WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
  c.q.ParamByName("DATA_CANCELAMENTO_MONI").SetAsDateTime(RetornaDataServidor());
  c.q.ParamByName("USUARIO_CANCELAMENTO_MONI").SetAsString(RetornaUsuario());
  c.q.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(SequencialRomaneio);
  c.q.ExecSQL();
}

void ExibirLogMonitoramento(ui::TRichEdit& log, const std::string& texto, ui::TColor cor) {
  log.SelColor = cor;
  // Any colour other than black is also shown in bold, so callers choose the emphasis through the
  // colour alone.
  log.SelBold = cor != ui::clBlack;
  log.AddLine(texto, log.SelColor, log.SelBold);
  // SetFocus on a control that cannot take the focus raises in this kind of interface, hence the
  // question first.
  if (log.CanFocus()) log.SetFocus();
  // Lets the line appear while the caller is still busy. Pending events are handled here too, so a
  // click may run other code before this returns; callers should guard against being started
  // twice.
  ui::Application()->ProcessMessages();
}

// --- the entry points -------------------------------------------------------------------

void EnviarViagemMonitoramento(std::string& XmlEnvio, std::string& XmlRetorno, int& Codigo, double CodigoEmpresa,
                               double SequencialRomaneio, bool Gravar, std::string& Mensagem) {
  // The outputs are emptied first, so an early return leaves no text from a previous send. The
  // steps are: read and check the parameters, build the trip, render its copy, call the service,
  // render the reply, then update the row. Exceptions do not leave the function; they end up in
  // Mensagem.
  XmlEnvio.clear();
  XmlRetorno.clear();
  Mensagem.clear();
  Codigo = -1;  // also when the parameters cannot be read
  // Declared outside the try, like id and aceita, because the handler needs the password to mask
  // it and must know how far the call got.
  Parametros p;
  int id = 0;  // the service's Id once it answered
  bool aceita = false;
  try {
    p = LeParametros(CodigoEmpresa);
    Codigo = -1;
    bool ignora = false;
    Mensagem = ConfereParametros(p, ignora);
    // For a company that does not use the service the caller gets Codigo -1 and an empty message;
    // with a missing parameter it gets -1 and the reason.
    if (ignora || !Mensagem.empty()) return;
    auto cliente = ravex::GetSiviraFullWebServiceSoap(false, p.url);
    auto viagem = std::make_unique<Viagem>();
    MontaViagem(*viagem, SequencialRomaneio);
    // Rendered before the call, so XmlEnvio already holds the document if the service cannot be
    // reached.
    GravaXMLEnvioViagem(*viagem, p.usuario, p.senha, "", TServico::ImportarViagem, false, p.url, XmlEnvio);
    std::unique_ptr<Retorno2> r = cliente->ImportarViagem(p.usuario, p.senha, viagem.get());
    // No reply object is treated like a default one, so the lines below need no null checks.
    if (!r) r = std::make_unique<Retorno2>();
    GravaXMLEnvioViagem(*r, "", "", "", TServico::ImportarViagem, true, p.url, XmlRetorno);
    id = r->Id();
    // Recorded before anything that can still fail locally; from here on the handler has to report
    // that the service holds the trip.
    aceita = id > 0;
    Codigo = id;
    Mensagem = std::to_string(id) + " - " + r->Mensagem();
    // A refusal is stored as well and puts the row in status "P". The reply's text is already in
    // Mensagem, so it reaches the caller even with Gravar false.
    if (Gravar) GravaEnvioMonitoramento(XmlEnvio, XmlRetorno, Codigo, SequencialRomaneio);
  } catch (const std::exception& e) {
    // The text of the exception passes through Oculta, since a transport or database error may
    // quote the password.
    Mensagem = "Falha no envio do XML. Erro: " + Oculta(e.what(), p.senha);
    if (aceita) {
      // The service holds the trip, the row does not say so: a failure
      // that names the trip, so that nobody takes it for a success and the
      // next send's duplicate can be traced.
      Codigo = -1;
      Mensagem += " (a viagem foi aceita pelo serviço com o Id " + std::to_string(id) +
                  ", mas o romaneio não foi atualizado)";
    }
  }
}

// Follows the same path as EnviarViagemMonitoramento, but sends only identifiers, so there is a
// reply copy and no copy of a request. IdViagem is the service's number for the trip, while
// Identificador is the load list's number as text, and it is that one which finds the row to
// update.
void CancelarViagemMonitoramento(int IdViagem, const std::string& Identificador, const std::string& Cnpj,
                                 double CodigoEmpresa, std::string& XmlRetorno, int& Codigo, bool Gravar,
                                 std::string& Mensagem) {
  XmlRetorno.clear();
  Mensagem.clear();
  Codigo = -1;  // also when the parameters cannot be read
  Parametros p;
  bool aceito = false;
  try {
    p = LeParametros(CodigoEmpresa);
    Codigo = -1;
    bool ignora = false;
    Mensagem = ConfereParametros(p, ignora);
    // Leaves with Codigo -1 and without calling the service, as the send does.
    if (ignora || !Mensagem.empty()) return;
    auto cliente = ravex::GetSiviraFullWebServiceSoap(false, p.url);
    std::unique_ptr<Retorno2> r =
        cliente->CancelarViagem(p.usuario, p.senha, IdViagem, Identificador, Cnpj, p.codigoCancelamento);
    if (!r) r = std::make_unique<Retorno2>();
    GravaXMLEnvioViagem(*r, "", "", "", TServico::CancelarViagem, true, p.url, XmlRetorno);
    Codigo = r->Id();
    // Noted before the row update, so that a failure there is reported as cancelled at the service
    // and not as a failed request.
    aceito = Codigo > 0;
    Mensagem = std::to_string(Codigo) + " - " + r->Mensagem();
    // stod throws when Identificador does not start with a number. It is evaluated even for a
    // refused cancellation, but only with Gravar set; after an accepted one the handler then adds
    // the note about the row.
    if (Gravar) GravaCancelamentoMonitoramento(Codigo, std::stod(Identificador));
  } catch (const std::exception& e) {
    Mensagem = "Falha no envio do XML. Erro: " + Oculta(e.what(), p.senha);
    if (aceito) {
      // Cancelled at the service, not on the row: a failure, not a success.
      Mensagem += " (a viagem " + std::to_string(IdViagem) + " foi cancelada no serviço, mas o romaneio não foi "
                  "atualizado)";
      // Callers read a positive Codigo as success, so it is taken back here. The message keeps the
      // trip's number, by which the row can be matched by hand.
      Codigo = -1;
    }
  }
}

}  // namespace nf::integracoes
