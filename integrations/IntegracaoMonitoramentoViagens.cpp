// TF_IntegracaoMonitoramentoViagens: the form, its queries, the shared steps
// (validation, authentication, the request cycle, the log writer) and the
// buttons with their dispatchers.
#include "integrations/IntegracaoMonitoramentoViagens.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <map>

#include <nlohmann/json.hpp>

#include "integrations/ApoioConexao.h"
#include "integrations/MonitoramentoInterno.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Settings.h"
#include "platform/core/Text.h"
#include "platform/net/Http.h"
#include "platform/net/Json.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "runtime/Library.h"

namespace nf::integracoes {

// Exchanges a load list, its orders, vehicles and people with one of three trip-monitoring
// services, picked by the layout letter P, T or X in the company parameters. FormShow loads that
// letter and the API id, so it must run before a button does. A click goes through Botao, which
// runs a dispatcher and turns its exceptions into a line and a log row. The dispatchers validate,
// authenticate, then call steps by name through Opera; ExecutaOperacao carries out a step
// described as a data row. They share vErro, the open queries, estado_ and the failure fields that
// BotaoFalhou logs.
TF_IntegracaoMonitoramentoViagens* F_IntegracaoMonitoramentoViagens = nullptr;

namespace {

using Json = nlohmann::ordered_json;
using monitoramento::DescricaoOperacao;
using monitoramento::Destino;
using monitoramento::Estilo;
using monitoramento::Marcador;
using monitoramento::Regra;

// MENSAGEM_RETORNO keeps the first 2000 characters of a reply.
constexpr std::size_t kCorteMensagem = 2000;
// IDENTIFICADOR and CHAVE are VARCHAR2(100).
constexpr std::size_t kCorteIdentificador = 100;
using monitoramento::kDestaque;
using monitoramento::kSemLogin;
using monitoramento::kTipoConteudoPadrao;
using monitoramento::Nulo;
using monitoramento::Numero;
using monitoramento::SemRecurso;
using monitoramento::Texto;
using monitoramento::Valor;
// Shown by ValidaParametrizacao when the API id column that belongs to the current layout letter
// is null.
constexpr const char* kSemApi =
    "Atenção, API para comunicação com sistema de monitoramento não parametrizada. Verifique nos Parâmetros "
    "Comerciais, aba Sistema Monitoramento";

// Gives a query its name, database and text but opens nothing. Parameters are bound by the method
// that opens the query, so a change to a parameter name in a text has to be repeated there.
void Prepara(db::TQuery& q, const char* nome, const char* sql) {
  q.Name = nome;
  q.SetDatabaseName(kDataBase);
  q.SQL.SetText(sql);
}

void Reabre(db::TQuery& q) {
  q.Close();
  q.Open();
}

// --- the form's queries ------------------------------------------------------------

constexpr const char* kParametros =
    "SELECT LAYOUT_INTEGRACAO, ID_API_CARGA_PATHFIND, ID_API_CARGA_TRAFEGUS, CODIGO_PGR_PADRAO, ID_API_RAVEX,\n"
    "       ID_EMPRESA_RAVEX, ID_EMBARCADOR_RAVEX\n"
    "  FROM KORVA_VEN.PARAMETROS\n"
    " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";

// Finds the console row of one resource of one API. RECURSO is the base address joined to the
// resource's path and may hold ":name" marks that ExecutaOperacao fills in. NOME_RECURSO comes
// back in upper case, which is why the checks compare it with the upper-case form of the requested
// name. In Oracle, TRIM of a value made of blanks gives null, so a blank user or password counts
// as missing.
constexpr const char* kParametrosIntegracao =
    "SELECT IA.ID_INTEGRACAO_API, IA.NOME INTEGRACAO, TRIM(IA.DURUDOZ) OPERADOR, TRIM(IA.USUARIO) USUARIO,\n"
    "       TRIM(IA.SENHA) SENHA, TRIM(IA.TOKEN) TOKEN, UPPER(IR.NOME_RECURSO) NOME_RECURSO,\n"
    "       IA.URL || IR.STORED_PROCEDURE RECURSO, IR.ID_INTEGRACAO_RECURSO,\n"
    "       TO_CHAR(IR.PONTEIRO_INTEGRACAO, 'DD/MM/YYYY HH24:MI:SS') DATAINICIAL\n"
    "  FROM KORVA_MAT.INTEGRACAO_API IA, KORVA_MAT.INTEGRACAO_RECURSO IR\n"
    " WHERE IR.ID_INTEGRACAO_API = IA.ID_INTEGRACAO_API\n"
    "   AND IA.ID_INTEGRACAO_API = :ID_INTEGRACAO_API\n"
    "   AND UPPER(IR.NOME_RECURSO) = UPPER(:NOME_RECURSO)";

// The pointer is a DATE: its validity is the same date-time 120 minutes on.
constexpr const char* kValidaToken =
    "SELECT IA.NOME INTEGRACAO, UPPER(IR.NOME_RECURSO) NOME_RECURSO, TRIM(IA.TOKEN) TOKEN,\n"
    "       IR.PONTEIRO_INTEGRACAO PONTEIRO, IR.PONTEIRO_INTEGRACAO + 120 / 1440 VALIDADE_TOKEN, IR.FREQUENCIA\n"
    "  FROM KORVA_MAT.INTEGRACAO_API IA, KORVA_MAT.INTEGRACAO_RECURSO IR\n"
    " WHERE IR.ID_INTEGRACAO_API = IA.ID_INTEGRACAO_API\n"
    "   AND IA.ID_INTEGRACAO_API = :ID_INTEGRACAO_API\n"
    "   AND UPPER(IR.NOME_RECURSO) = UPPER(:NOME_RECURSO)";

// Gives one row per order of the load list, with the load list, vehicle and driver columns
// repeated on each. The order and the vehicle are inner joins: a load list without an order, or
// without a known vehicle, yields no row at all. The driver is a left join and may be null.
// TIPO_RODADO is renumbered, so '03' becomes 2 and '02' becomes 7, while a code that is not listed
// becomes null.
constexpr const char* kRomaneio =
    "SELECT NVL(R.ID_VIAGEM_TRAFEGUS, 0) ID_VIAGEM_TRAFEGUS, NVL(P.ROTA_MONITORAMENTO_ID, '0') ROTA_MONITORAMENTO_ID,\n"
    "       LPAD(P.SEQUENCIAL_PEDIDO, 15, '0') SEQUENCIAL_PEDIDO, NVL(R.STATUS_MONITORAMENTO, '0') STATUS_MONITORAMENTO,\n"
    "       R.SEQUENCIAL_ROMANEIO,\n"
    "       CASE WHEN P.ROTA_MONITORAMENTO_ID IS NULL THEN 1 ELSE 0 END ROTA_MONITORAMENTO_PENDENTE,\n"
    "       R.CODIGO_VEICULO, R.CODIGO_MOTORISTA, REPLACE(R.PLACA_VEICULO, ' ', '') PLACA_VEICULO,\n"
    "       DECODE(E.TIPO_RODADO, '00', 1, '03', 2, '01', 3, '04', 5, '05', 6, '02', 7, NULL) TIPO_RODADO,\n"
    "       EN.CPF_CNPJ CPF_CNPJ_MOTORISTA, F.NOME, F.ID_ENTIDADE ID_ENTIDADE_MOTORISTA, F.ID_MOTORISTA_TRAFEGUS,\n"
    "       R.POLYLINE_ROTEIRIZADOR\n"
    "  FROM KORVA_VEN.ROMANEIO R\n"
    "  JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n"
    "  JOIN KORVA_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO\n"
    "  LEFT JOIN KORVA_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA\n"
    "  LEFT JOIN KORVA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE\n"
    " WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    " ORDER BY P.SEQUENCIAL_PEDIDO";

// Reads the driver, up to two helpers and the vehicle's description, all by left joins, so a
// missing person leaves nulls and not a missing row. POSSUI_ENTREGADOR is 1 as soon as one of the
// two helper codes is filled, even if that code leads to no person. OperacaoEnvia uses it to
// decide whether the helper step runs.
constexpr const char* kBuscaAjudante =
    "SELECT F.NOME NOME_MOTORISTA,\n"
    "       E1.ID_ENTIDADE ID_ENTIDADE_ENTREGADOR, E1.CPF_CNPJ CPF_ENTREGADOR, E1.NOME NOME_ENTREGADOR,\n"
    "       E1.CPF_CNPJ CPF_CNPJ_ENTREGADOR, E1.NOME ENTREGADOR_NOME,\n"
    "       E2.ID_ENTIDADE ID_ENTIDADE_ENTREGADOR2, E2.CPF_CNPJ CPF_ENTREGADOR2, E2.NOME NOME_ENTREGADOR2,\n"
    "       SUBSTR(EQ.DESCRICAO, 1, 100) DESCRICAO_VEICULO,\n"
    "       CASE WHEN R.CODIGO_ENTREGADOR IS NULL AND R.CODIGO_ENTREGADOR2 IS NULL THEN 0 ELSE 1 END POSSUI_ENTREGADOR\n"
    "  FROM KORVA_VEN.ROMANEIO R\n"
    "  LEFT JOIN KORVA_FRO.EQUIPAMENTO EQ ON EQ.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO\n"
    "  LEFT JOIN KORVA_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA\n"
    "  LEFT JOIN KORVA_RH.FUNCIONARIO A1 ON A1.CODIGO_FUNCIONARIO = R.CODIGO_ENTREGADOR\n"
    "  LEFT JOIN KORVA_VEN.ENTIDADE E1 ON E1.ID_ENTIDADE = A1.ID_ENTIDADE\n"
    "  LEFT JOIN KORVA_RH.FUNCIONARIO A2 ON A2.CODIGO_FUNCIONARIO = R.CODIGO_ENTREGADOR2\n"
    "  LEFT JOIN KORVA_VEN.ENTIDADE E2 ON E2.ID_ENTIDADE = A2.ID_ENTIDADE\n"
    " WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO";

// Kept apart from Q_Romaneio because the status changes between clicks: ValidaParametrizacao
// reopens it on each call, and OperacaoResolve and OperacaoCancela then read the row it left open.
// A null status comes out as '0'.
constexpr const char* kValidaStatusRomaneio =
    "SELECT NVL(STATUS_MONITORAMENTO, '0') STATUS_MONITORAMENTO\n"
    "  FROM KORVA_VEN.ROMANEIO\n"
    " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO";

// Lists the orders that still lack a monitoring route id, so here a returned row means refusal.
// The ordering makes the message name the lowest such order.
constexpr const char* kValidaRotaIdRomaneio =
    "SELECT SEQUENCIAL_PEDIDO\n"
    "  FROM KORVA_VEN.PEDIDO\n"
    " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "   AND ROTA_MONITORAMENTO_ID IS NULL\n"
    " ORDER BY SEQUENCIAL_PEDIDO";

// Works the other way round from the query above: here it is an empty result that means refusal.
// One order with a point of interest is enough to give a row, whatever the other orders hold.
constexpr const char* kValidaRotaPoi =
    "SELECT DISTINCT ROTA_MONITORAMENTO_POI, ROTA_MONITORAMENTO_ID\n"
    "  FROM KORVA_VEN.PEDIDO\n"
    " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "   AND ROTA_MONITORAMENTO_POI IS NOT NULL";

// The delivery place's state and city when it has a state, else the customer's.
constexpr const char* kPedido =
    "SELECT P.SEQUENCIAL_PEDIDO, P.CODIGO_CLIENTE, P.SEQUENCIAL_LOCAL_ENTREGA,\n"
    "       P.ID_INTEGRACAO_RAVEX PED_INTEGRACAO_RAVEX,\n"
    "       CASE WHEN LE.UF IS NOT NULL THEN LE.UF ELSE C.UF END UF,\n"
    "       CASE WHEN LE.UF IS NOT NULL THEN LE.CIDADE ELSE C.CIDADE END CIDADE,\n"
    "       CASE WHEN LE.UF IS NOT NULL THEN LE.ID_UF_RAVEX ELSE C.ID_UF_RAVEX END ID_UF_RAVEX,\n"
    "       CASE WHEN LE.UF IS NOT NULL THEN LE.ID_CIDADE_RAVEX ELSE C.ID_CIDADE_RAVEX END ID_CIDADE_RAVEX,\n"
    "       CASE WHEN LE.UF IS NOT NULL THEN 'localEntrega' ELSE 'cliente' END IDENTIFICAUF,\n"
    // The Ravex order and reference point: the delivery place's address and
    // coordinates when the order has one, else the customer's; the weights
    // are the totals of the order's items.
    "       P.DATA_ENTREGA, P.DATA_EMISSAO, P.OBSERVACAO, C.CGC, C.INSCRICAO INSCRICAO_ESTADUAL, C.RAZAO_SOCIAL,\n"
    "       SUBSTR(TRANSLATE(EN.TELEFONE, '0123456789()-. /+', '0123456789'), 1, 20) TELEFONE, C.EMAIL E_MAIL,\n"
    "       CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.ENDERECO || ', ' || LE.NUMERO\n"
    "            ELSE C.ENDERECO || ', ' || C.NUMERO END ENDERECO,\n"
    "       CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.BAIRRO ELSE C.BAIRRO END BAIRRO,\n"
    "       SUBSTR(TRANSLATE(CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.CEP ELSE C.CEP END,\n"
    "                        '0123456789-. /', '0123456789'), 1, 10) CEP,\n"
    "       NVL(CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.LATITUDE ELSE C.REFE_LATITUDE END, '0') LATITUDE,\n"
    "       NVL(CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.LONGITUDE ELSE C.REFE_LONGITUDE END, '0') LONGITUDE,\n"
    "       TC.ID_INTEGRACAO_RAVEX GRUPOREFERENCIAID, C.ID_INTEGRACAO_RAVEX PONTOREFERENCIAID, PA.ID_EMPRESA_RAVEX,\n"
    "       (SELECT SUM(I.QUANTIDADE * NVL(I.PRECO_UNITARIO, 0)) FROM KORVA_VEN.ITEM_PEDIDO I\n"
    "         WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) VALOR,\n"
    "       (SELECT SUM(I.QUANTIDADE * NVL(PR.PESO_BRUTO, 0)) FROM KORVA_VEN.ITEM_PEDIDO I, KORVA_VEN.PRODUTO PR\n"
    "         WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO) PESO_BRUTO_SOMA,\n"
    "       (SELECT SUM(I.QUANTIDADE * NVL(PR.PESO_LIQUIDO, 0)) FROM KORVA_VEN.ITEM_PEDIDO I, KORVA_VEN.PRODUTO PR\n"
    "         WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO) PESO_LIQUIDO_SOMA\n"
    "  FROM KORVA_VEN.PEDIDO P\n"
    "  JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
    "  LEFT JOIN KORVA_FIN.LOCAL_ENTREGA LE ON LE.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
    "  LEFT JOIN KORVA_FIN.TIPO_CLIENTE TC ON TC.SEQUENCIAL_TIPO_CLIENTE = C.SEQUENCIAL_TIPO_CLIENTE\n"
    "  LEFT JOIN KORVA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = C.ID_ENTIDADE\n"
    "  LEFT JOIN KORVA_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO";

// The two Ravex ids tell OperacaoEnviaPedido what must still be registered: a null
// TIPO_CLIENTE_INTEGRACAO_RAVEX calls for the reference group, a null CLIENTE_INTEGRACAO_RAVEX for
// the reference point. The left join keeps a customer without a type in the result, with the
// type's id null.
constexpr const char* kValidaClienteRavex =
    "SELECT C.CODIGO_CLIENTE, C.SEQUENCIAL_TIPO_CLIENTE, TC.ID_INTEGRACAO_RAVEX TIPO_CLIENTE_INTEGRACAO_RAVEX,\n"
    "       TC.DESCRICAO DESCRICAO_TIPO_CLIENTE, C.ID_INTEGRACAO_RAVEX CLIENTE_INTEGRACAO_RAVEX\n"
    "  FROM KORVA_FIN.CLIENTE C\n"
    "  LEFT JOIN KORVA_FIN.TIPO_CLIENTE TC ON TC.SEQUENCIAL_TIPO_CLIENTE = C.SEQUENCIAL_TIPO_CLIENTE\n"
    " WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE";

// TOTAL_REGISTRO repeats the order's item count on each row, and OperacaoEnviaPedido compares it
// with the rows it has walked. The product is a left join so that an item without a product row
// still appears and the two counts can agree.
constexpr const char* kItemPedido =
    "SELECT I.SEQUENCIAL_ITEM_PEDIDO, I.SEQUENCIAL_PRODUTO, PR.ID_INTEGRACAO_RAVEX PROD_INTEGRACAO_RAVEX,\n"
    "       I.ID_INTEGRACAO_RAVEX ITEM_INTEGRACAO_RAVEX, I.QUANTIDADE, I.PRECO_UNITARIO VALOR_UNITARIO,\n"
    "       P.ID_INTEGRACAO_RAVEX PED_INTEGRACAO_RAVEX, PR.CODIGO_PRODUTO, PR.DESCRICAO, PR.UNIDADE_MEDIDA_INDEA,\n"
    "       PR.PESO_BRUTO, PR.PESO_LIQUIDO,\n"
    "       (SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO T WHERE T.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO) TOTAL_REGISTRO\n"
    "  FROM KORVA_VEN.ITEM_PEDIDO I\n"
    "  JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO\n"
    "  LEFT JOIN KORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
    " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO";

// The billed trip: not for a transshipment, a load list with a returned
// invoice or a cancelled one ("c" or "C"); a company of 0 matches any.
constexpr const char* kViagemFaturada =
    "SELECT R.SEQUENCIAL_ROMANEIO IDENTIFICADOR, 0 TEMPERATURAMINIMA, 0 TEMPERATURAMAXIMA, 'DIS' TIPO,\n"
    "       (SELECT SUM(NS.PESO_BRUTO) FROM KORVA_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO) PESOBRUTOTOTAL,\n"
    "       (SELECT SUM(NS.PESO_LIQUIDO) FROM KORVA_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO) PESOLIQUIDOTOTAL,\n"
    "       (SELECT SUM(NS.VALOR_TOTAL) FROM KORVA_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO) VALOR,\n"
    "       (SELECT SUM(NS.QUANTIDADE_VOLUMES) FROM KORVA_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO) QUANTIDADECAIXAS,\n"
    "       R.KM_FINAL KMESTIMADO, 0 DIVISAOEMPRESARIAL, 0 ORIGEMID, 0 DESTINOID, 0 TABELAFRETEID, 0 MOTORISTAID,\n"
    "       0 VIAGEMPLANEJADAID, 0 PROJETOID, PA.ID_EMBARCADOR_RAVEX, PA.ID_EMPRESA_RAVEX UNIDADEID,\n"
    "       PR.ID_INTEGRACAO_RAVEX COOPERATIVAID, PR.ID_INTEGRACAO_RAVEX TRANSPORTADORAID, E.ID_INTEGRACAO_RAVEX VEICULOID,\n"
    "       NVL(R.ID_VIAGEM_MONITORAMENTO, '0') ID_MONITORAMENTO, R.DATA_SAIDA ESTIMATIVAINICIO,\n"
    "       R.DATA_SAIDA + 1 ESTIMATIVAFIM, 0 POSSUEMORDEMESPECIAL\n"
    "  FROM KORVA_VEN.ROMANEIO R\n"
    "  LEFT JOIN KORVA_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORVA_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO\n"
    "  LEFT JOIN KORVA_FRO.PROPRIETARIO PR ON PR.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO\n"
    " WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "   AND (:CODIGO_EMPRESA = 0 OR R.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n"
    "   AND NVL(R.TRANSBORDO_CARGA, 0) = 0\n"
    "   AND NVL(R.SITUACAO, ' ') NOT IN ('c', 'C')\n"
    "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_SAIDA NS, KORVA_MAT.NOTA_DEVOLUCAO ND, KORVA_VEN.PEDIDO P\n"
    "                    WHERE ND.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n"
    "                      AND NS.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
    "                      AND P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO)";

// The vehicle's fleet type and owner: weight in kilograms, cubage in cubic
// metres, the largest tare of the type.
constexpr const char* kTipoVeiculo =
    "SELECT E.CODIGO_EQUIPAMENTO, PR.CNPJ_CPF, PR.DESCRICAO NOME, TF.CAPACIDADE_KG PESO, TF.CAPACIDADE_M3 CUBAGEM,\n"
    "       (SELECT MAX(E2.TARA_KG) FROM KORVA_FRO.EQUIPAMENTO E2 WHERE E2.CODIGO_TIPO = TF.CODIGO_TIPO) TARA,\n"
    "       TF.CODIGO_TIPO, TF.ID_INTEGRACAO_RAVEX\n"
    "  FROM KORVA_FRO.EQUIPAMENTO E\n"
    "  LEFT JOIN KORVA_FRO.TIPO_FROTA TF ON TF.CODIGO_TIPO = E.CODIGO_TIPO\n"
    "  LEFT JOIN KORVA_FRO.PROPRIETARIO PR ON PR.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO\n"
    " WHERE E.CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO";

// TIPO_RODADO follows a different numbering here from the one in the load list query: '02' and
// '05' give 2, and any other code, null included, gives 3. A '03' is therefore 3 here and 2 there,
// so the two columns must not be exchanged. The left joins keep a vehicle that has no fleet type
// or owner.
constexpr const char* kVeiculo =
    "SELECT PR.ID_INTEGRACAO_RAVEX TRANSPORTADORID, PR.ID_INTEGRACAO_RAVEX, TF.ID_INTEGRACAO_RAVEX TIPOVEICULOID,\n"
    "       E.NUMERO_FROTA FROTA, E.PLACA, TF.CAPACIDADE_KG PESO, TF.CAPACIDADE_M3 CUBAGEM, E.TARA_KG TARA,\n"
    "       CASE WHEN E.TIPO_RODADO IN ('02', '05') THEN 2 ELSE 3 END TIPO_RODADO, E.CODIGO_PROPRIETARIO,\n"
    "       E.CODIGO_EQUIPAMENTO, E.ID_INTEGRACAO_RAVEX EQUIPAMENTOID\n"
    "  FROM KORVA_FRO.EQUIPAMENTO E\n"
    "  LEFT JOIN KORVA_FRO.TIPO_FROTA TF ON TF.CODIGO_TIPO = E.CODIGO_TIPO\n"
    "  LEFT JOIN KORVA_FRO.PROPRIETARIO PR ON PR.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO\n"
    " WHERE E.CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO";

// --- the operations as rows -----------------------------------------------------------

const DescricaoOperacao& OperacaoObterEstado() {
  // Built once, on first use, and shared from then on. ":sigla" takes the UF column of the open
  // order, while the third member of the ":pais" mark makes "Brasil" a literal and not a column
  // name. The "id" of the reply goes to ID_UF_RAVEX of the delivery place or the customer. Because
  // linhaNaoEncontrado is set, a reply without success prints that line and still counts as a
  // completed step.
  static const DescricaoOperacao d{
      .nome = "ObterEstado",
      .linhaInicio = "Buscando Estado...",
      .dataset = "Q_Pedido",
      .metodo = "GET",
      .marcadores = {{":sigla", "UF"}, {":pais", "Brasil", true}},
      .regra = Regra::Ravex,
      .membroId = "id",
      .destino = Destino::LocalEntregaOuCliente,
      .colunaDestino = "ID_UF_RAVEX",
      .descricaoLog = "ObterEstado",
      .colunaChaveLog = "SEQUENCIAL_PEDIDO",
      .linhaSucesso = "Estado encontrado com sucesso...",
      .linhaNaoEncontrado = "Estado não encontrada",
      .identificadorFalha = "Localiza ObterEstado Pendente",
      .falhaAntes = "Atenção! Falha no ObterEstado - ",
      .falhaDepois = ", verifique no console de integração",
      .estilo = Estilo::Retorna,
      .nuncaLanca = true,
  };
  return d;
}

// Looks up the city inside a state already known to the service: ":estadoId" is the order's
// ID_UF_RAVEX. Q_Pedido must therefore be reopened after ObterEstado has stored that id, or the
// mark is filled from the old row. The start line is the variant printed after the console row has
// been checked, so a missing login shows its own message first.
const DescricaoOperacao& OperacaoObterCidade() {
  static const DescricaoOperacao d{
      .nome = "obterCidade",
      .linhaInicioAposConsole = "Buscando Cidade...",
      .dataset = "Q_Pedido",
      .metodo = "GET",
      .marcadores = {{":estadoId", "ID_UF_RAVEX"}, {":nome", "CIDADE"}},
      .regra = Regra::Ravex,
      .membroId = "id",
      .destino = Destino::LocalEntregaOuCliente,
      .colunaDestino = "ID_CIDADE_RAVEX",
      .descricaoLog = "ObterCidade",
      .colunaChaveLog = "SEQUENCIAL_PEDIDO",
      .linhaSucesso = "Cidade encontrado com sucesso...",
      .linhaNaoEncontrado = "Cidade não encontrada",
      .identificadorFalha = "Localiza Entrega Pendente",
      .falhaAntes = "Atenção! Falha no Localiza Entrega - ",
      .falhaDepois = ", verifique no console de integração",
      .estilo = Estilo::Retorna,
      .nuncaLanca = true,
  };
  return d;
}

}  // namespace

// Builds the controls in code and gives the queries their texts; no query is opened here. The
// labels show their fixed captions until CarregaDadosRomaneio fills them from a load list.
TF_IntegracaoMonitoramentoViagens::TF_IntegracaoMonitoramentoViagens(ui::TComponent* owner)
    : ui::TForm(owner), estado_(std::make_unique<Estado>()) {
  Name = "F_IntegracaoMonitoramentoViagens";
  SetCaption("Integração Monitoramento de Viagens");
  Position = ui::TPosition::poDesktopCenter;
  PanelTopo = ui::Place<ui::TPanel>(*this, this, "PanelTopo");
  PanelTopo->Align = ui::TAlign::alTop;
  LabelPlaca = ui::Place<ui::TLabel>(*this, PanelTopo, "LabelPlaca");
  LabelTransportador = ui::Place<ui::TLabel>(*this, PanelTopo, "LabelTransportador");
  LabelTransportador->SetCaption("Transportador:");
  LabelRomaneio = ui::Place<ui::TLabel>(*this, PanelTopo, "LabelRomaneio");
  LabelRomaneio->SetCaption("Romaneio:");
  PanelOperacoes = ui::Place<ui::TPanel>(*this, this, "PanelOperacoes");
  PanelOperacoes->Align = ui::TAlign::alBottom;
  LabelOperacoes = ui::Place<ui::TLabel>(*this, PanelOperacoes, "LabelOperacoes");
  LabelOperacoes->SetCaption("Operações");
  GroupProgresso = ui::Place<ui::TGroupBox>(*this, this, "GroupProgresso");
  GroupProgresso->SetCaption(" Progresso ");
  GroupProgresso->Align = ui::TAlign::alClient;
  memoRetorno = ui::Place<ui::TRichEdit>(*this, GroupProgresso, "memoRetorno");
  memoRetorno->Align = ui::TAlign::alClient;

  // Creates one button and ties it to a member function. The click handler copies the member
  // pointer, because the parameters of this lambda are gone by the time a click arrives. It also
  // holds the form's address, so a button must not outlive its form.
  auto botao = [this](const char* nome, const char* titulo, void (TF_IntegracaoMonitoramentoViagens::*h)(ui::TObject*)) {
    ui::TButton* b = ui::Place<ui::TButton>(*this, PanelOperacoes, nome);
    b->SetCaption(titulo);
    b->OnClick = [this, h](ui::TObject* s) { (this->*h)(s); };
    return b;
  };
  btn_Envia = botao("btn_Envia", "Envia", &TF_IntegracaoMonitoramentoViagens::btn_EnviaClick);
  btnCorrige = botao("btnCorrige", "Resolve", &TF_IntegracaoMonitoramentoViagens::btnCorrigeClick);
  btnCancela = botao("btnCancela", "Cancela", &TF_IntegracaoMonitoramentoViagens::btnCancelaClick);
  btnEnviaCarga = botao("btnEnviaCarga", "Envia Carga", &TF_IntegracaoMonitoramentoViagens::btnEnviaCargaClick);
  btnProcessaRetorno =
      botao("btnProcessaRetorno", "Processa Retorno", &TF_IntegracaoMonitoramentoViagens::btnProcessaRetornoClick);
  btnCancelaRota = botao("btnCancelaRota", "Cancelar Rotas", &TF_IntegracaoMonitoramentoViagens::btnCancelaRotaClick);
  btnEnviaPedidos = botao("btnEnviaPedidos", "Envia Pedidos", &TF_IntegracaoMonitoramentoViagens::btnEnviaPedidosClick);

  Prepara(Q_Parametros, "Q_Parametros", kParametros);
  Prepara(Q_ParametrosIntegracao, "Q_ParametrosIntegracao", kParametrosIntegracao);
  Prepara(Q_ValidaToken, "Q_ValidaToken", kValidaToken);
  Prepara(Q_Romaneio, "Q_Romaneio", kRomaneio);
  Prepara(Q_BuscaAjudanteRomaneio, "Q_BuscaAjudanteRomaneio", kBuscaAjudante);
  Prepara(Q_ValidaStatusRomaneio, "Q_ValidaStatusRomaneio", kValidaStatusRomaneio);
  Prepara(Q_ValidaRotaIdRomaneio, "Q_ValidaRotaIdRomaneio", kValidaRotaIdRomaneio);
  Prepara(Q_ValidaRotaMonitoramentoPOI, "Q_ValidaRotaMonitoramentoPOI", kValidaRotaPoi);
  Prepara(Q_Pedido, "Q_Pedido", kPedido);
  Prepara(Q_ValidaClienteRavex, "Q_ValidaClienteRavex", kValidaClienteRavex);
  Prepara(Q_ItemPedido, "Q_ItemPedido", kItemPedido);
  Prepara(Q_ViagemFaturada, "Q_ViagemFaturada", kViagemFaturada);
  Prepara(Q_TipoVeiculo, "Q_TipoVeiculo", kTipoVeiculo);
  Prepara(Q_Veiculo, "Q_Veiculo", kVeiculo);
  PreparaConsultasOperacoes();
  PreparaConsultasRavex();
}

// Clears the global pointer just when it refers to this instance, so that destroying another form
// of the same class does not drop a pointer to a living one.
TF_IntegracaoMonitoramentoViagens::~TF_IntegracaoMonitoramentoViagens() {
  if (F_IntegracaoMonitoramentoViagens == this) F_IntegracaoMonitoramentoViagens = nullptr;
}

// Reads the letter from the open row of Q_Parametros on each call and keeps no copy, so it depends
// on FormShow having opened that query. The cast is needed because Texto takes a non-const query,
// while this method changes nothing.
std::string TF_IntegracaoMonitoramentoViagens::Letra() const {
  auto& q = const_cast<db::TQuery&>(Q_Parametros);
  return Texto(q, "LAYOUT_INTEGRACAO");
}

// --- entry and queries ----------------------------------------------------------------

void TF_IntegracaoMonitoramentoViagens::FormShow(ui::TObject*) {
  // Closing before binding makes a second showing of the form run the query again for the company
  // set at that moment.
  Q_Parametros.Close();
  Q_Parametros.ParamByName("CODIGO_EMPRESA").SetAsInteger(vCodigoEmpresa);
  Q_Parametros.Open();
  const std::string letra = Letra();
  // Each letter has its own API id column: "T", for instance, leads to ID_API_CARGA_TRAFEGUS. Any
  // other letter leaves no column and sets vIdApi to 0. A new layout needs a branch here as well
  // as in ValidaParametrizacao and the dispatchers.
  const char* coluna = letra == "P"   ? "ID_API_CARGA_PATHFIND"
                       : letra == "T" ? "ID_API_CARGA_TRAFEGUS"
                       : letra == "X" ? "ID_API_RAVEX"
                                      : nullptr;
  vIdApi = coluna ? static_cast<int>(Valor(Q_Parametros, coluna)) : 0;
  // Layouts P and T work on a load list in any case. Layout X also serves screens that deal with
  // orders or vehicles, so there the load list is read just when the form was opened for
  // "Faturamento".
  if (letra != "X" || vForm == "Faturamento") CarregaDadosRomaneio(vCodigoEmpresa, vSequencialRomaneio);
}

// Both parameters are unnamed: the company and the load list come from the form's fields, whatever
// the caller passes. Set vCodigoEmpresa and vSequencialRomaneio before calling. The labels are
// read from the first row, which is enough because these columns repeat on each order's row.
void TF_IntegracaoMonitoramentoViagens::CarregaDadosRomaneio(double, double) {
  Q_Romaneio.Close();
  Q_Romaneio.ParamByName("CODIGO_EMPRESA").SetAsInteger(vCodigoEmpresa);
  Q_Romaneio.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(vSequencialRomaneio);
  Q_Romaneio.Open();
  LabelPlaca->SetCaption(Texto(Q_Romaneio, "PLACA_VEICULO"));
  LabelTransportador->SetCaption("Transportador: " + Texto(Q_Romaneio, "ID_ENTIDADE_MOTORISTA") + " " +
                                 Texto(Q_Romaneio, "NOME"));
  LabelRomaneio->SetCaption("Romaneio: " + Texto(Q_Romaneio, "SEQUENCIAL_ROMANEIO"));
  // Of the branches in OperacaoEnvia, it is the one for T that asks whether the trip has a helper,
  // so the query is opened for that layout alone.
  if (Letra() == "T") {
    Q_BuscaAjudanteRomaneio.Close();
    Q_BuscaAjudanteRomaneio.ParamByName("CODIGO_EMPRESA").SetAsInteger(vCodigoEmpresa);
    Q_BuscaAjudanteRomaneio.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(vSequencialRomaneio);
    Q_BuscaAjudanteRomaneio.Open();
  }
}

// Reopens the group of queries that a Ravex process needs and does nothing for the other layouts.
// Steps write new ids straight to the tables, and an open query does not show them, so the
// dispatchers call this again between steps. An unknown process name opens nothing and raises
// nothing.
void TF_IntegracaoMonitoramentoViagens::openQuerys(const std::string& vProcesso) {
  if (Letra() != "X") return;
  if (vProcesso == "EnviaPedidoRavex") {
    Q_Pedido.Close();
    Q_Pedido.ParamByName("CODIGO_EMPRESA").SetAsInteger(vCodigoEmpresa);
    Q_Pedido.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(vSequencialPedido);
    Q_Pedido.Open();
    Q_ValidaClienteRavex.Close();
    // The customer query takes its key from the order just opened, which fixes the order of the
    // two. The fields set below give the later steps the customer and the customer type of this
    // same order.
    Q_ValidaClienteRavex.ParamByName("CODIGO_CLIENTE").SetAsInteger(static_cast<long long>(Valor(Q_Pedido, "CODIGO_CLIENTE")));
    Q_ValidaClienteRavex.Open();
    vCodigoCliente = Valor(Q_ValidaClienteRavex, "CODIGO_CLIENTE");
    vSequencialTipoCliente = Valor(Q_ValidaClienteRavex, "SEQUENCIAL_TIPO_CLIENTE");
  } else if (vProcesso == "MonitoramentoRavex") {
    // The trip header takes the same two parameters as the deliveries and invoices below, so the
    // three describe one load list. For the header, a company of 0 switches the company filter
    // off.
    Q_ViagemFaturada.Close();
    Q_ViagemFaturada.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(vSequencialRomaneio);
    Q_ViagemFaturada.ParamByName("CODIGO_EMPRESA").SetAsInteger(vCodigoEmpresa);
    Q_ViagemFaturada.Open();
    // The billed trip's deliveries and invoices.
    for (db::TQuery* q : {&Q_Entregas, &Q_NotasFiscais}) {
      q->Close();
      q->ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(vSequencialRomaneio);
      q->ParamByName("CODIGO_EMPRESA").SetAsInteger(vCodigoEmpresa);
      q->Open();
    }
  }
}

// --- shared steps -------------------------------------------------------------------------

double TF_IntegracaoMonitoramentoViagens::Sequence(const std::string& ANome_Sequence) {
  // Takes the next number of an Oracle sequence. NEXTVAL is not undone by a rollback, so a number
  // that is fetched and not used leaves a gap; callers must not expect consecutive ids. A failure
  // of any kind here raises core::Exception with the sequence's name in place of the database's
  // own text.
  const std::string nome = core::Trim(ANome_Sequence);
  try {
    // The name is the form's own constant, never outside input.
    apoio::Consulta c(kDataBase);
    // The sequence is an object name, which cannot be a bind parameter, so it is joined into the
    // text.
    c.Linha("SELECT " + nome + ".NEXTVAL SEQUENCIAL FROM DUAL");
    c.q.Open();
    return c.q.FieldByName("SEQUENCIAL").AsFloat();
  } catch (const std::exception&) {
    throw core::Exception("Sequence " + nome + " não existe!");
  }
}

// The hook EscreveGerenciador has the first say: when it is set and returns true, it has taken the
// line and the memo stays untouched. Otherwise the line goes to the memo, in bold for any colour
// other than black. ProcessMessages then handles pending window messages, so that progress shows
// while a dispatcher is still at work; other handlers can run at that point too.
void TF_IntegracaoMonitoramentoViagens::exibirLog(const std::string& texto, ui::TColor cor) {
  if (EscreveGerenciador && EscreveGerenciador(texto, cor)) return;
  memoRetorno->SelColor = cor;
  memoRetorno->SelBold = cor != ui::clBlack;
  memoRetorno->AddLine(texto, cor, cor != ui::clBlack);
  ui::Application()->ProcessMessages();
}

// Notes what BotaoFalhou will need for its log row, and writes no row itself. The last call before
// the exception wins, so a step must record its own failure before it raises.
void TF_IntegracaoMonitoramentoViagens::PreencheFalha(int status, const std::string& recurso, const std::string& json,
                                                      const std::string& ident) {
  vStatusCode = status;
  vRecurso = recurso;
  vJsonEnvio = json;
  vIdentificador = ident;
}

// Refuses a step before any request is sent, hence the status 999 and the empty JSON. It sets
// vErro and returns; stopping is left to the caller. If the caller then returns quietly, as the
// dispatchers do after a refused validation, the red line is the sole trace. If it aborts,
// BotaoFalhou also writes a log row from these values.
void TF_IntegracaoMonitoramentoViagens::Recusa(const std::string& recurso, const std::string& ident,
                                               const std::string& texto) {
  PreencheFalha(999, recurso, "", ident);
  exibirLog(texto, ui::clRed);
  vErro = true;
}

// Checks the parameters and the load list's status against the button that was pressed, and
// returns true when no rule refused. The rules are mostly independent, so one click can print
// several messages. Example: with layout T, status "2" and "Envia", the shared block below prints
// "Atenção Viagem Enviada!" and the result is false; with "Cancela" the same status passes. The
// first parameter is unused.
bool TF_IntegracaoMonitoramentoViagens::ValidaParametrizacao(double, const std::string& AIntegracao) {
  bool aceito = true;
  // Keeps a local result beside the form-wide vErro: the return value then speaks of this call
  // alone, while vErro may already have been set by something earlier.
  auto recusa = [&](const std::string& recurso, const std::string& ident, const std::string& texto) {
    Recusa(recurso, ident, texto);
    aceito = false;
  };
  Q_ValidaStatusRomaneio.Close();
  Q_ValidaStatusRomaneio.ParamByName("CODIGO_EMPRESA").SetAsInteger(vCodigoEmpresa);
  Q_ValidaStatusRomaneio.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(vSequencialRomaneio);
  Q_ValidaStatusRomaneio.Open();
  // The status is compared as text further down, so padding is trimmed and an empty value is read
  // as "0", the value that stands for a trip not yet sent.
  std::string status = core::Trim(Texto(Q_ValidaStatusRomaneio, "STATUS_MONITORAMENTO"));
  if (status.empty()) status = "0";
  const std::string romaneio = Numero(vSequencialRomaneio);
  // The text set by Botao is compared exactly. "Envia Carga", "Envia Pedido" and "Cancela Rota"
  // are therefore not "Envia" or "Cancela": those buttons skip the status rules and meet just the
  // parameter checks and, for P, the route checks. Renaming an action in a click handler silently
  // changes which rules apply.
  const std::string& acao = actionButton;

  if (AIntegracao == "P") {
    if (Nulo(Q_Parametros, "ID_API_CARGA_PATHFIND")) {
      recusa("Parametrização", "API não encontrada", kSemApi);
    } else if (core::StrToIntDef(status, 0) != 3 && acao == "Cancela") {
      recusa("Validação Romaneio ", "Viagem não liberada", "Atenção viagem não liberada!");
    }
  } else if (AIntegracao == "T") {
    if (Nulo(Q_Parametros, "ID_API_CARGA_TRAFEGUS")) {
      recusa("Parametrização", "API não encontrada", kSemApi);
    } else if (Nulo(Q_Parametros, "CODIGO_PGR_PADRAO")) {
      recusa("Parametrização", "Código PGR Padrão não encontrada",
             "Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não parametrizada. Verifique "
             "nos Parâmetros Comerciais, aba Sistema Monitoramento");
    }
    // These tests stand outside the chain above so that a missing parameter does not hide the
    // message about the status.
    if (status == "1" && acao == "Envia")
      recusa("Validação Romaneio Trafegus", romaneio, "Atenção Viagem Agendada, utilize a opção resolve!");
    if (status == "3" && acao == "Cancela")
      recusa("Validação Romaneio Trafegus", romaneio, "Atenção, Viagem Cancelada");
  } else if (AIntegracao == "X") {
    if (Nulo(Q_Parametros, "ID_API_RAVEX")) recusa("Parametrização", "API não encontrada", kSemApi);
  }

  // P and T share the status numbers but not their meaning, as the texts show: 3 is a released
  // trip for P and a cancelled one for T, and 2 is a trip awaiting release for P and one already
  // sent for T. Keep the two wordings apart when changing a rule.
  if (AIntegracao == "P" || AIntegracao == "T") {
    const bool p = AIntegracao == "P";
    const std::string recurso = p ? "Validação Romaneio Pathfind" : "Validação Romaneio Trafegus";
    if (status == "0" && acao == "Resolve")
      recusa(recurso, romaneio, "Atenção, viagem não enviada, utilize o botão Envia");
    if (status == "3" && (acao == "Envia" || acao == "Resolve"))
      recusa(recurso, romaneio, p ? "Viagem Liberada" : "Atenção Viagem Cancelada");
    if (status == "2" && acao == "Envia")
      recusa(recurso, romaneio, p ? "Viagem em Liberação, utilize a opção Resolve" : "Atenção Viagem Enviada!");
  }

  if (AIntegracao == "P") {
    // Layout P works from the monitoring ids stored on the orders, so one order without an id is
    // enough to refuse the load list.
    Q_ValidaRotaIdRomaneio.Close();
    Q_ValidaRotaIdRomaneio.ParamByName("CODIGO_EMPRESA").SetAsInteger(vCodigoEmpresa);
    Q_ValidaRotaIdRomaneio.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(vSequencialRomaneio);
    Q_ValidaRotaIdRomaneio.Open();
    if (!Q_ValidaRotaIdRomaneio.IsEmpty()) {
      recusa("Validação Romaneio", "Pedido sem id de monitoramento",
             "Atenção, pedido " + Texto(Q_ValidaRotaIdRomaneio, "SEQUENCIAL_PEDIDO") +
                 " não possui id de monitoramento informado ");
    }
    // The point-of-interest check runs when nothing has been refused so far, which spares the user
    // a further message that may have the same cause.
    if (aceito) {
      Q_ValidaRotaMonitoramentoPOI.Close();
      Q_ValidaRotaMonitoramentoPOI.ParamByName("CODIGO_EMPRESA").SetAsInteger(vCodigoEmpresa);
      Q_ValidaRotaMonitoramentoPOI.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(vSequencialRomaneio);
      Q_ValidaRotaMonitoramentoPOI.Open();
      if (Q_ValidaRotaMonitoramentoPOI.IsEmpty())
        recusa("Validação Romaneio", "Pedido sem poi de monitoramento",
               "Atenção, pedido  não possui poi de monitoramento informado ");
    }
  }
  return aceito;
}

// Opens the console row of a resource and remembers its name in ultimoRecurso. BotaoFalhou falls
// back on that name, so this call also decides where a later failure is logged. It checks nothing:
// ConsoleValido, or the tests in Autenticacao, must follow before the row is used.
void TF_IntegracaoMonitoramentoViagens::AbreConsole(double AIdAPI, const std::string& ARecurso) {
  Q_ParametrosIntegracao.Close();
  Q_ParametrosIntegracao.ParamByName("ID_INTEGRACAO_API").SetAsFloat(AIdAPI);
  Q_ParametrosIntegracao.ParamByName("NOME_RECURSO").SetAsString(ARecurso);
  Q_ParametrosIntegracao.Open();
  estado_->ultimoRecurso = Texto(Q_ParametrosIntegracao, "NOME_RECURSO");
}

// Runs both checks before returning, so a missing login and a missing resource are each reported.
// Since the query already filters by name, the comparison in effect detects that no row was found.
// When both fail, the resource's failure is the one that stays in the failure fields. It returns
// false and does not raise; ExecutaOperacao decides whether to abort.
bool TF_IntegracaoMonitoramentoViagens::ConsoleValido(double AIdAPI, const std::string& ARecurso,
                                                      const std::string& nomeFalha) {
  bool valido = true;
  if (Nulo(Q_ParametrosIntegracao, "USUARIO") || Nulo(Q_ParametrosIntegracao, "SENHA")) {
    Recusa(nomeFalha, "Autenticação Pendente", kSemLogin);
    valido = false;
  }
  if (Texto(Q_ParametrosIntegracao, "NOME_RECURSO") != core::UpperCase(ARecurso)) {
    Recusa(nomeFalha, "Recurso Pendente", SemRecurso(ARecurso, AIdAPI));
    valido = false;
  }
  return valido;
}

namespace monitoramento {

// One exchange: the reply whatever its status; what fails before a reply raises.
net::HttpResponse TrocaHttp(net::THttpClient& http, const net::HttpRequest& pedido) {
  try {
    // Other exceptions, such as a failed connection, pass through. The callers then still have a
    // status of 0 and an empty reply, and show the exception's text.
    return http.Execute(pedido);
  } catch (const net::EHttpProtocolError& e) {
    return e.Response();
  }
}

}  // namespace monitoramento

// Prepares the credentials that ExecutaOperacao puts on the requests that follow, so it must run
// before the first step. P and X use a token, stored in the database and renewed when it has run
// out; any other layout sends user and password with each request. Missing parameters abort,
// whereas a refused login returns false with vErro set, so callers must test the result.
bool TF_IntegracaoMonitoramentoViagens::Autenticacao(double AIdAPI, const std::string& ARecurso) {
  AbreConsole(AIdAPI, ARecurso);
  if (Nulo(Q_ParametrosIntegracao, "USUARIO") || Nulo(Q_ParametrosIntegracao, "SENHA"))
    Recusa("Authenticate", "Autenticação Pendente", kSemLogin);
  if (Texto(Q_ParametrosIntegracao, "NOME_RECURSO") != core::UpperCase(ARecurso))
    Recusa("Authenticate", "Recurso Pendente", SemRecurso(ARecurso, AIdAPI));
  // Reached after both checks so that both messages can show. Abort raises, which leads Botao to
  // write the log row for the refusal recorded just above.
  if (vErro) core::Abort();

  const std::string letra = Letra();
  estado_->usuario = Texto(Q_ParametrosIntegracao, "USUARIO");
  estado_->senha = Texto(Q_ParametrosIntegracao, "SENHA");
  // Basic authentication needs no login request, so the method ends here without looking at the
  // token row.
  if (letra != "P" && letra != "X") {
    estado_->autenticador = Estado::Autenticador::Basico;
    return true;
  }

  bool resultado = true;
  Q_ValidaToken.Close();
  Q_ValidaToken.ParamByName("ID_INTEGRACAO_API").SetAsFloat(AIdAPI);
  Q_ValidaToken.ParamByName("NOME_RECURSO").SetAsString(ARecurso);
  Q_ValidaToken.Open();
  // A stored token is used again up to and including its validity, which is the pointer plus 120
  // minutes: with a pointer of 10:00 it serves until 12:00, and at 12:01 a new login is made. A
  // null pointer makes the validity null as well, and that also leads to a login.
  if (!Nulo(Q_ValidaToken, "TOKEN") && !Q_ValidaToken.FieldByName("VALIDADE_TOKEN").IsNull() &&
      core::Now() <= Q_ValidaToken.FieldByName("VALIDADE_TOKEN").AsDateTime()) {
    accessToken = Texto(Q_ValidaToken, "TOKEN");
  } else {
    const double idApiLinha = Valor(Q_ParametrosIntegracao, "ID_INTEGRACAO_API");
    const std::string chave = Numero(vSequencialRomaneio);
    net::HttpRequest pedido;
    pedido.Method = "POST";
    pedido.Url = Texto(Q_ParametrosIntegracao, "RECURSO");
    // The text that the log will show as sent. It stays "{}" for the form login of X, whose fields
    // are all credentials, and becomes the masked JSON for the other login.
    std::string enviado = "{}";
    if (letra == "X") {
      pedido.Multipart = {{.Name = "password", .Value = estado_->senha},
                          {.Name = "username", .Value = estado_->usuario},
                          {.Name = "grant_type", .Value = "password"}};
    } else {
      Json login = Json::object();
      login["operationCode"] = Texto(Q_ParametrosIntegracao, "OPERADOR");
      login["userCode"] = estado_->usuario;
      login["uuid"] = estado_->senha;
      pedido.HasBody = true;
      pedido.Body = login.dump();
      pedido.ContentType = "application/json";
      enviado = monitoramento::MascaraSegredos(pedido.Body);
    }
    int status = 0;
    std::string resposta;
    try {
      net::THttpClient http;
      http.Request.ContentType = kTipoConteudoPadrao;
      net::HttpResponse r = monitoramento::TrocaHttp(http, pedido);
      status = r.StatusCode;
      ultimoStatus_ = status;
      resposta = r.Body;
      // A reply that is not JSON raises here and ends in the general handler below, the same path
      // as a reply without a usable token.
      Json j = Json::parse(resposta);
      const char* membro = letra == "X" ? "access_token" : "token";
      // An error reply never gives a token, whatever it holds.
      if (status < 200 || status > 299 || !j.is_object() || !j.contains(membro) || !j[membro].is_string() || j[membro].get<std::string>().empty())
        throw core::Exception("sem token");
      const std::string token = j[membro].get<std::string>();
      apoio::Consulta u(kDataBase);
      // The token goes to the API's row, not just to accessToken, so that later clicks find it in
      // Q_ValidaToken and need no login until it runs out.
      u.Linha("UPDATE KORVA_MAT.INTEGRACAO_API SET TOKEN = :SECRET_TOKEN WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API");
      u.q.ParamByName("SECRET_TOKEN").SetAsString(token);
      u.q.ParamByName("ID_INTEGRACAO_API").SetAsFloat(idApiLinha);
      u.q.ExecSQL();
      accessToken = token;
      // Raised around this one call, because GravaLogIntegracao moves the pointer of
      // "Authenticate" just while the flag is set. That move starts the 120 minutes, so the token
      // must already be stored when the log row is written.
      estado_->tokenGravado = true;
      GravaLogIntegracao(ARecurso, AIdAPI, 0, "Atualização Token", chave, enviado,
                         monitoramento::MascaraSegredos(resposta), status);
      estado_->tokenGravado = false;
    } catch (const core::EDatabaseError&) {
      // A database error is not a refused login. This handler stands before the general one so
      // that the error rises to Botao and is not shown as a failed token.
      estado_->tokenGravado = false;
      throw;
    } catch (const std::exception&) {
      const std::string mascarada = monitoramento::MascaraSegredos(resposta);
      // The failure fields keep the real HTTP status, or 0 when no reply came, while the log row
      // below is written with 999. No exception leaves this branch; the caller learns of it from
      // the false result and from vErro.
      PreencheFalha(status, "Authenticate", enviado, "Validação Token Pendente");
      exibirLog("Erro ao executar " + mascarada, ui::clRed);
      resultado = false;
      vErro = true;
      GravaLogIntegracao(ARecurso, AIdAPI, 0, "Atualização Token Falha", chave, enviado, mascarada, 999);
    }
  }
  estado_->autenticador = Estado::Autenticador::Portador;
  return resultado;
}

// Writes one log row for a resource and, in most cases, moves that resource's pointer to the
// present. Successful steps call it directly, and BotaoFalhou calls it for failures. Nothing is
// written when the API has no resource of that name, and no error is raised either.
void TF_IntegracaoMonitoramentoViagens::GravaLogIntegracao(const std::string& recurso, double idApi, int operacao,
                                                           const std::string& descricao, const std::string& chave,
                                                           const std::string& jsonEnvio,
                                                           const std::string& jsonRetorno, int statusCode) {
  // The operation word is built first because its length limits the description: with a word of 7
  // the cut is at 100 - 7 - 1 = 92, which leaves room for the blank and the word.
  const std::string palavra = monitoramento::PalavraOperacao(operacao);
  // A long description (a reply's "data") is cut so that the row fits its
  // column and keeps its operation word.
  const std::string identificador =
      descricao.empty() ? palavra : apoio::CortaUtf8(descricao, kCorteIdentificador - palavra.size() - 1) + " " + palavra;
  const monitoramento::Situacao situacao = monitoramento::SituacaoMonitoramento(statusCode);
  double idRecurso = 0;
  {
    apoio::Consulta c(kDataBase);
    c.Linha("SELECT ID_INTEGRACAO_RECURSO FROM KORVA_MAT.INTEGRACAO_RECURSO");
    c.Linha(" WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API AND UPPER(NOME_RECURSO) = UPPER(:NOME_RECURSO)");
    c.Linha(" ORDER BY ID_INTEGRACAO_RECURSO");
    c.q.ParamByName("ID_INTEGRACAO_API").SetAsFloat(idApi);
    c.q.ParamByName("NOME_RECURSO").SetAsString(recurso);
    c.q.Open();
    // Leaves before a sequence number is taken. The lookup sorts by id, so if a name occurs more
    // than once, the lowest id receives the row.
    if (c.q.IsEmpty()) return;
    idRecurso = c.q.FieldByName("ID_INTEGRACAO_RECURSO").AsFloat();
  }
  // Masking is done here because callers such as ExecutaOperacao hand over the raw texts after a
  // success. It also comes before the message is cut, so the shortened copy is taken from the
  // masked text.
  const std::string envio = net::ValidUtf8(monitoramento::MascaraSegredos(jsonEnvio));
  const std::string retorno = net::ValidUtf8(monitoramento::MascaraSegredos(jsonRetorno));
  // For T the message column holds the "Sucesso" or "Falha" that ExecutaOperacao left in
  // vMsgRetorno; the other layouts store the beginning of the reply.
  const std::string mensagem = Letra() == "T" ? vMsgRetorno : apoio::CortaUtf8(retorno, kCorteMensagem);
  const double id = Sequence("korva_mat.sq_integracao_log");
  {
    apoio::Consulta c(kDataBase);
    c.Linha("INSERT INTO KORVA_MAT.INTEGRACAO_LOG");
    c.Linha("  (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, IDENTIFICADOR, CHAVE, SITUACAO, JSON_ENVIO,");
    c.Linha("   JSON_RETORNO, MENSAGEM_RETORNO, RESOLVE_INTEGRACAO)");
    c.Linha("VALUES");
    c.Linha("  (:ID_INTEGRACAO_LOG, :ID_INTEGRACAO_RECURSO, :TIMESTAMP_LOG, :IDENTIFICADOR, :CHAVE, :SITUACAO,");
    c.Linha("   :JSON_ENVIO, :JSON_RETORNO, :MENSAGEM_RETORNO, :RESOLVE_INTEGRACAO)");
    c.q.ParamByName("ID_INTEGRACAO_LOG").SetAsFloat(id);
    c.q.ParamByName("ID_INTEGRACAO_RECURSO").SetAsFloat(idRecurso);
    c.q.ParamByName("TIMESTAMP_LOG").SetAsDateTime(core::Now());
    c.q.ParamByName("IDENTIFICADOR").SetAsString(apoio::CortaUtf8(identificador, 100));
    c.q.ParamByName("CHAVE").SetAsString(apoio::CortaUtf8(chave, kCorteIdentificador));
    c.q.ParamByName("SITUACAO").SetAsString(situacao.texto);
    c.q.ParamByName("JSON_ENVIO").SetAsMemo(envio);
    c.q.ParamByName("JSON_RETORNO").SetAsMemo(retorno);
    c.q.ParamByName("MENSAGEM_RETORNO").SetAsString(mensagem);
    c.q.ParamByName("RESOLVE_INTEGRACAO").SetAsInteger(situacao.resolve);
    c.q.ExecSQL();
  }
  // The token's validity runs from the pointer of "Authenticate": only a
  // stored token moves it, so a failed token call never extends an old one.
  const bool autenticacao = core::SameText(recurso, "Authenticate");
  // The routing fetch keeps its own pointer, whatever letter case names it
  // (a button's failure row passes the console's upper-case name).
  if (!core::SameText(recurso, "obterRotas") && (!autenticacao || estado_->tokenGravado)) {
    apoio::Consulta c(kDataBase);
    c.Linha("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :PONTEIRO_INTEGRACAO");
    c.Linha(" WHERE ID_INTEGRACAO_RECURSO = :ID_INTEGRACAO_RECURSO");
    c.q.ParamByName("PONTEIRO_INTEGRACAO").SetAsDateTime(core::Now());
    c.q.ParamByName("ID_INTEGRACAO_RECURSO").SetAsFloat(idRecurso);
    c.q.ExecSQL();
  }
}

// --- the request cycle -------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::ExecutaOperacao(const DescricaoOperacao& d, double AIdAPI,
                                                        const std::string& ARecurso) {
  // Runs one described step from its start line to its log row: check the console row, fill the
  // address, build the body, send, judge the reply, store the returned id, log. True means the
  // step is over, which includes "not found" where the row allows for it. A step without a dataset
  // has a null origem, and its columns then read as empty text.
  db::TQuery* origem = !d.dataset ? nullptr : std::string(d.dataset) == "Q_Pedido" ? &Q_Pedido : &Consulta(d.dataset);
  auto coluna = [&](const char* nome) { return origem ? Texto(*origem, nome) : std::string(); };

  if (d.linhaInicio) exibirLog(d.linhaInicio, ui::clBlack);
  AbreConsole(AIdAPI, ARecurso);
  // Must be taken before ConsoleValido, whose refusals set vErro themselves; afterwards an old
  // error could not be told from a new one.
  const bool erroAntes = vErro;
  // An unusable console row ends the step in one of two ways: rows marked nuncaLanca return false,
  // and the others abort so that Botao logs the refusal.
  if (!ConsoleValido(AIdAPI, ARecurso, d.nome)) {
    if (!d.nuncaLanca) core::Abort();
    return false;
  }
  // With an error already pending, such a step sends nothing and reports true, which leaves it to
  // the caller to act on vErro.
  if (d.nuncaLanca && erroAntes) return true;
  if (d.linhaInicioAposConsole) exibirLog(d.linhaInicioAposConsole, ui::clBlack);

  // The address: every ":name" replaced by its value, percent-encoded, so
  // that a "/" or a blank in the value cannot change the path.
  std::string url = Texto(Q_ParametrosIntegracao, "RECURSO");
  // For a fixed mark the field coluna holds the value itself, as with "Brasil" for ":pais";
  // otherwise it names a column of the source dataset.
  for (const Marcador& m : d.marcadores)
    url = core::StringReplace(url, m.nome, net::UrlEncode(m.fixo ? std::string(m.coluna) : coluna(m.coluna)));
  if (d.chaveAnexada) url += net::UrlEncode(coluna(d.chaveAnexada));

  net::HttpRequest pedido;
  pedido.Method = d.metodo;
  pedido.Url = url;
  // Requests for T carry an application header taken from a setting; an empty setting leaves the
  // header out altogether.
  if (Letra() == "T") {
    const std::string app = core::Setting("NF_TRAFEGUS_APP", "trafegus_app");
    if (!app.empty()) pedido.Headers.Add("X-App-Trafegus", app);
  }
  Json corpo = Json::object();
  // Json is an ordered type, so the members are sent in the order in which the descriptor lists
  // them. The type of each field decides how the column's text becomes a JSON value.
  for (const monitoramento::CampoCorpo& c : d.corpo) {
    const std::string v = c.fixo ? std::string(c.coluna) : coluna(c.coluna);
    switch (c.tipo) {
      case monitoramento::TipoValor::Texto: corpo[c.membro] = v; break;
      case monitoramento::TipoValor::Ponto: {
        std::string p = v;
        // Turns a decimal comma into a point but keeps the value as text: "-23,55" is sent as the
        // string "-23.55". The first comma alone is replaced, so the value must not hold thousands
        // separators.
        if (auto k = p.find(','); k != std::string::npos) p[k] = '.';
        corpo[c.membro] = p;
        break;
      }
      case monitoramento::TipoValor::Iso:
        // Reads the field itself and not its text, so the date does not depend on a display
        // format. A null date, or a step without a dataset, is sent as JSON null.
        if (origem && !origem->FieldByName(c.coluna).IsNull())
          corpo[c.membro] = core::IsoDateTimeZ(origem->FieldByName(c.coluna).AsDateTime());
        else
          corpo[c.membro] = nullptr;
        break;
      // Text that is not a number becomes 0 and does not stop the step.
      case monitoramento::TipoValor::Numero: corpo[c.membro] = core::StrToFloatDef(v, 0); break;
      case monitoramento::TipoValor::Booleano: corpo[c.membro] = v == "1" || core::SameText(v, "true"); break;
      case monitoramento::TipoValor::Nulo: corpo[c.membro] = nullptr; break;
    }
  }
  // Services that expect a list get the object wrapped as the single element of an array under the
  // envelope's name, so a body {"a":1} becomes {"envelope":[{"a":1}]} with the descriptor's own
  // name in place of "envelope".
  if (d.envelope) corpo = Json{{d.envelope, Json::array({corpo})}};
  // A GET carries no body, and the log then shows "{}" as the text sent.
  const bool temCorpo = std::string(d.metodo) != "GET";
  const std::string enviado = temCorpo ? corpo.dump() : "{}";
  if (temCorpo) {
    pedido.HasBody = true;
    pedido.Body = enviado;
    pedido.ContentType = "application/json";
  }

  int status = 0;
  std::string resposta;
  try {
    net::THttpClient http;
    http.Request.ContentType = kTipoConteudoPadrao;
    // Uses what Autenticacao left in estado_: user and password for basic authentication, or
    // accessToken as a bearer token. If neither was chosen, the request goes out without
    // credentials.
    if (estado_->autenticador == Estado::Autenticador::Basico) {
      http.Request.BasicAuthentication = true;
      http.Request.Username = estado_->usuario;
      http.Request.Password = estado_->senha;
    } else if (estado_->autenticador == Estado::Autenticador::Portador) {
      http.Request.BearerToken = accessToken;
    }
    net::HttpResponse r = monitoramento::TrocaHttp(http, pedido);
    status = r.StatusCode;
    ultimoStatus_ = status;
    resposta = r.Body;
    // JSON that is no object fails the call; no JSON leaves every member empty.
    try {
      if (!Json::parse(resposta).is_object()) throw core::Exception(resposta);
    } catch (const nlohmann::json::exception&) {
    }
    bool sucesso = false;
    // Each family of services signals success differently. Ravex needs status 200 and a member
    // equal to "true", so a 200 whose member is false is no success. Trafegus counts any non-empty
    // value of its member and does not look at the status. Pathfind goes by the expected status
    // alone.
    switch (d.regra) {
      case Regra::Ravex: sucesso = status == 200 && getCamposJsonString(resposta, d.membroSucesso) == "true"; break;
      case Regra::Trafegus: sucesso = !getCamposJsonString(resposta, d.membroSucesso).empty(); break;
      case Regra::Pathfind: sucesso = status == d.statusSucesso; break;
    }
    if (d.regra == Regra::Trafegus) vMsgRetorno = sucesso ? "Sucesso" : "Falha";
    // "Found" and "not found" can both return true, so this flag is how OperacaoEnviaCarga tells
    // them apart for the carrier.
    if (d.marcaTransportadora) vExisteTransportadora = sucesso;
    if (!sucesso) {
      // A null pointer and an empty text mean different things here. Null makes the missing
      // success a failure, handled below; a text makes it a normal outcome, shown if it is not
      // empty. That outcome stores no id and writes no log row.
      if (!d.linhaNaoEncontrado) throw core::Exception(resposta);
      if (*d.linhaNaoEncontrado) exibirLog(d.linhaNaoEncontrado, kDestaque);
      return true;
    }
    vStatusCode = status;
    const std::string id = getCamposJsonString(resposta, d.membroId);
    if (d.destino == Destino::LocalEntregaOuCliente && origem) {
      // The id must go to the record whose state and city were sent. The order query takes them
      // from the delivery place when that has a state and otherwise from the customer, and
      // IDENTIFICAUF says which it was. Storing the id on the other record would leave this one
      // null, and it would be looked up again.
      const bool local = coluna("IDENTIFICAUF") == "localEntrega" && !Nulo(*origem, "SEQUENCIAL_LOCAL_ENTREGA");
      apoio::Consulta u(kDataBase);
      if (local) {
        u.Linha(std::string("UPDATE KORVA_FIN.LOCAL_ENTREGA SET ") + d.colunaDestino + " = :ID");
        u.Linha(" WHERE SEQUENCIAL_LOCAL_ENTREGA = :CHAVE");
        u.q.ParamByName("CHAVE").SetAsFloat(Valor(*origem, "SEQUENCIAL_LOCAL_ENTREGA"));
      } else {
        u.Linha(std::string("UPDATE KORVA_FIN.CLIENTE SET ") + d.colunaDestino + " = :ID");
        u.Linha(" WHERE CODIGO_CLIENTE = :CHAVE");
        u.q.ParamByName("CHAVE").SetAsFloat(Valor(*origem, "CODIGO_CLIENTE"));
      }
      u.q.ParamByName("ID").SetAsString(id);
      u.q.ExecSQL();
    } else if (d.destino == Destino::Tabela) {
      // The key is read from datasetChave when the row names one, else from the source dataset, so
      // a row with Destino::Tabela must name at least one of the two. Table and column names are
      // joined in from the descriptor, while the id and the key are bound.
      db::TQuery& q = d.datasetChave ? Consulta(d.datasetChave) : *origem;
      apoio::Consulta u(kDataBase);
      u.Linha(std::string("UPDATE ") + d.tabelaDestino + " SET " + d.colunaDestino + " = :ID");
      u.Linha(std::string(" WHERE ") + d.colunaChaveTabela + " = :CHAVE");
      u.q.ParamByName("ID").SetAsString(id);
      u.q.ParamByName("CHAVE").SetAsString(Texto(q, d.colunaChaveDataset));
      u.q.ExecSQL();
    }
    exibirLog(d.linhaSucesso, ui::clGreen);
    // The log key is the load list's number unless the row names a column; that column is then
    // read from datasetChaveLog or, without one, from the source dataset.
    std::string chave = Numero(vSequencialRomaneio);
    if (d.colunaChaveLog) chave = d.datasetChaveLog ? Texto(Consulta(d.datasetChaveLog), d.colunaChaveLog) : coluna(d.colunaChaveLog);
    GravaLogIntegracao(ARecurso, AIdAPI, d.operacaoLog, d.descricaoLogDoId ? id : std::string(d.descricaoLog), chave,
                       enviado, resposta, status);
    return true;
  } catch (const core::EDatabaseError&) {
    // Database errors leave unchanged and are not presented as a refusal by the service. This
    // holds for rows marked nuncaLanca too.
    throw;
  } catch (const std::exception& e) {
    // Recorded before the error is shown or raised, because BotaoFalhou builds its log row from
    // these fields once the exception reaches Botao.
    PreencheFalha(status, d.recursoFalha ? d.recursoFalha : d.nome, enviado, d.identificadorFalha);
    // The service's own reply explains more than the exception, so it is preferred, in masked
    // form. Without a reply, as after a failed connection, the exception's text is used.
    const std::string motivo = resposta.empty() ? std::string(e.what()) : monitoramento::MascaraSegredos(resposta);
    exibirLog(std::string(d.falhaAntes) + motivo + d.falhaDepois, ui::clRed);
    // Aborta raises a neutral abort, Relanca passes on the original exception so that its text
    // reaches BotaoFalhou, and Retorna sets vErro and returns false, so Botao sees no exception
    // from it. Choose the style by whether the dispatcher should still have a say after the
    // failure.
    switch (d.estilo) {
      case Estilo::Aborta: core::Abort();
      case Estilo::Retorna:
        vErro = true;
        return false;
      case Estilo::Relanca: throw;
    }
    return false;
  }
}

bool TF_IntegracaoMonitoramentoViagens::ObterEstado(double AIdAPI, const std::string& ARecurso) {
  return ExecutaOperacao(OperacaoObterEstado(), AIdAPI, ARecurso);
}

bool TF_IntegracaoMonitoramentoViagens::ObterCidade(double AIdAPI, const std::string& ARecurso) {
  return ExecutaOperacao(OperacaoObterCidade(), AIdAPI, ARecurso);
}

// Finds a step by its exact name and calls it through a member pointer. The step name and the
// resource name are separate: "BuscarVeiculoTrafegus", for example, is called with the resource
// "BuscarVeiculo". A new step must be added to this table, otherwise the call ends in
// Indisponivel.
bool TF_IntegracaoMonitoramentoViagens::Opera(const char* operacao, double AIdAPI, const std::string& ARecurso) {
  using Op = bool (TF_IntegracaoMonitoramentoViagens::*)(double, const std::string&);
  struct Construida {
    const char* nome;
    Op op;
  };
  static constexpr Construida kConstruidas[] = {
      {"ObterEstado", &TF_IntegracaoMonitoramentoViagens::ObterEstado},
      {"ObterCidade", &TF_IntegracaoMonitoramentoViagens::ObterCidade},
      {"EnviarMotorista", &TF_IntegracaoMonitoramentoViagens::EnviarMotorista},
      {"EnviarAjudante", &TF_IntegracaoMonitoramentoViagens::EnviarAjudante},
      {"EnviarVeiculoTrafegus", &TF_IntegracaoMonitoramentoViagens::EnviarVeiculoTrafegus},
      {"EnviarTransportador", &TF_IntegracaoMonitoramentoViagens::EnviarTransportador},
      {"BuscarTransportador", &TF_IntegracaoMonitoramentoViagens::BuscarTransportador},
      {"AtualizarMotorista", &TF_IntegracaoMonitoramentoViagens::AtualizarMotorista},
      {"AtualizarAjudante", &TF_IntegracaoMonitoramentoViagens::AtualizarAjudante},
      {"AtualizarVeiculo", &TF_IntegracaoMonitoramentoViagens::AtualizarVeiculo},
      {"BuscarVeiculoTrafegus", &TF_IntegracaoMonitoramentoViagens::BuscarVeiculoTrafegus},
      {"BuscarMotorista", &TF_IntegracaoMonitoramentoViagens::BuscarMotorista},
      {"BuscarAjudante", &TF_IntegracaoMonitoramentoViagens::BuscarAjudante},
      {"InserirViagem", &TF_IntegracaoMonitoramentoViagens::InserirViagem},
      {"ConfirmarCarregamento", &TF_IntegracaoMonitoramentoViagens::ConfirmarCarregamento},
      {"LiberarViagem", &TF_IntegracaoMonitoramentoViagens::LiberarViagem},
      {"ConsultarLiberacaoViagem", &TF_IntegracaoMonitoramentoViagens::ConsultarLiberacaoViagem},
      {"AtualizarViagem", &TF_IntegracaoMonitoramentoViagens::AtualizarViagem},
      {"localizarViagemFaturadaIdentificador", &TF_IntegracaoMonitoramentoViagens::localizarViagemFaturadaIdentificador},
      {"enviarViagemFaturada", &TF_IntegracaoMonitoramentoViagens::enviarViagemFaturada},
      {"enviarTipoVeiculo", &TF_IntegracaoMonitoramentoViagens::enviarTipoVeiculo},
      {"localizarTransportadora", &TF_IntegracaoMonitoramentoViagens::localizarTransportadora},
      {"enviarVeiculoRavex", &TF_IntegracaoMonitoramentoViagens::enviarVeiculoRavex},
      {"alterarVeiculoRavex", &TF_IntegracaoMonitoramentoViagens::alterarVeiculoRavex},
      // Ravex documents, routing results and cancellations.
      {"localizarEntrega", &TF_IntegracaoMonitoramentoViagens::localizarEntrega},
      {"enviarEntrega", &TF_IntegracaoMonitoramentoViagens::enviarEntrega},
      {"enviarNotasFiscais", &TF_IntegracaoMonitoramentoViagens::enviarNotasFiscais},
      {"enviarItensNotasFiscais", &TF_IntegracaoMonitoramentoViagens::enviarItensNotasFiscais},
      {"enviarGrupoReferencia", &TF_IntegracaoMonitoramentoViagens::enviarGrupoReferencia},
      {"enviarPontoReferencia", &TF_IntegracaoMonitoramentoViagens::enviarPontoReferencia},
      {"alterarPontoReferencia", &TF_IntegracaoMonitoramentoViagens::alterarPontoReferencia},
      {"enviarProdutos", &TF_IntegracaoMonitoramentoViagens::enviarProdutos},
      {"enviarPedido", &TF_IntegracaoMonitoramentoViagens::enviarPedido},
      {"enviarItensPedido", &TF_IntegracaoMonitoramentoViagens::enviarItensPedido},
      {"obterRotas", &TF_IntegracaoMonitoramentoViagens::obterRotas},
      {"ReverterLiberacaoViagem", &TF_IntegracaoMonitoramentoViagens::ReverterLiberacaoViagem},
      {"CancelarViagem", &TF_IntegracaoMonitoramentoViagens::CancelarViagem},
      {"cancelarViagemFaturada", &TF_IntegracaoMonitoramentoViagens::cancelarViagemFaturada},
      {"cancelarRota", &TF_IntegracaoMonitoramentoViagens::cancelarRota},
      {"cancelarPedido", &TF_IntegracaoMonitoramentoViagens::cancelarPedido},
  };
  for (const Construida& c : kConstruidas)
    if (std::string(c.nome) == operacao) return (this->*c.op)(AIdAPI, ARecurso);
  return Indisponivel(operacao);
}

// Reports a name that Opera does not know. It returns false without raising or setting vErro, so
// the sequence stops just where the dispatcher tests the result.
bool TF_IntegracaoMonitoramentoViagens::Indisponivel(const std::string& operacao) {
  exibirLog("O passo " + operacao + " não está disponível nesta versão do módulo.", ui::clRed);
  return false;
}

// --- buttons ----------------------------------------------------------------------------------

void TF_IntegracaoMonitoramentoViagens::BotaoFalhou(const std::string& mensagem, bool statusTextos, bool sem404,
                                                    bool vermelho, bool recursoDaFalha) {
  // Turns an exception's text into the line shown and the log row written. The sending, resource
  // and status details come from the fields that PreencheFalha filled; the text starts as the
  // exception's own.
  vJsonRetorno = mensagem;
  if (statusTextos) {
    // The status of the last reply replaces the exception's text by advice for the user: a 403
    // points to the internet access rules, a 401 to the credentials. With sem404 set, a 404 keeps
    // the original text. The bare abort text is cleared, since the real reason has already been
    // shown, but that test is reached just when no status matched.
    const int s = ultimoStatus_;
    if (s == 404 && !sem404)
      vJsonRetorno = "Falha de Comunicação, verifique a URL no Cadastro de API";
    else if (s == 400)
      vJsonRetorno = "Falha de Comunicação, verifique a URL no Cadastro de API";
    else if (s == 403)
      vJsonRetorno = "Falha de Comunicação, verifique as regras de Acesso a Internet";
    else if (s == 401)
      vJsonRetorno = "Acesso não Autorizado, verifique as Credenciais no Cadastro de API";
    else if (core::SameText(mensagem, "Operation aborted"))
      vJsonRetorno.clear();
  }
  exibirLog(vJsonRetorno, vermelho ? ui::clRed : ui::clBlack);
  // A failure whose resource names no console row is logged under the
  // resource of the call that failed, rather than not at all.
  std::string recurso = recursoDaFalha ? vRecurso : estado_->ultimoRecurso;
  if (recursoDaFalha) {
    apoio::Consulta c(kDataBase);
    c.Linha("SELECT COUNT(*) QTDE FROM KORVA_MAT.INTEGRACAO_RECURSO");
    c.Linha(" WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API AND UPPER(NOME_RECURSO) = UPPER(:NOME_RECURSO)");
    c.q.ParamByName("ID_INTEGRACAO_API").SetAsFloat(vIdApi);
    c.q.ParamByName("NOME_RECURSO").SetAsString(recurso);
    c.q.Open();
    if (c.q.FieldByName("QTDE").AsInteger() == 0) recurso = estado_->ultimoRecurso;
  }
  GravaLogIntegracao(recurso, vIdApi, 0, vIdentificador, Numero(vSequencialRomaneio), vJsonEnvio, vJsonRetorno,
                     vStatusCode);
}

// The common frame of the buttons. The action is set first because ValidaParametrizacao reads it,
// and the failure texts are cleared so that a log row does not carry those of an earlier click.
// The inner handler reports a failed dispatcher; the outer one catches an error raised by that
// reporting. The string that a dispatcher returns is not used.
template <class F>
void TF_IntegracaoMonitoramentoViagens::Botao(const char* acao, bool statusTextos, bool sem404, bool vermelho,
                                              bool recursoDaFalha, F dispatcher) {
  actionButton = acao;
  vRecurso.clear();
  vJsonEnvio.clear();
  vJsonRetorno.clear();
  vIdentificador.clear();
  try {
    try {
      (this->*dispatcher)(vIdApi, Letra());
    } catch (const std::exception& e) {
      BotaoFalhou(e.what(), statusTextos, sem404, vermelho, recursoDaFalha);
    }
  } catch (const std::exception& e) {
    // The log row itself failed (the database): the line says so, nothing leaves the form.
    exibirLog(e.what(), ui::clRed);
  }
}

void TF_IntegracaoMonitoramentoViagens::btn_EnviaClick(ui::TObject*) {
  // The flags ask for the status texts, also for a 404, and for a red line. This is the one button
  // that logs under the resource recorded with the failure; the others use the last console row
  // opened.
  Botao("Envia", true, false, true, true, &TF_IntegracaoMonitoramentoViagens::OperacaoEnvia);
}
void TF_IntegracaoMonitoramentoViagens::btnCorrigeClick(ui::TObject*) {
  Botao("Resolve", false, false, false, false, &TF_IntegracaoMonitoramentoViagens::OperacaoResolve);
}
void TF_IntegracaoMonitoramentoViagens::btnCancelaClick(ui::TObject*) {
  const std::string pergunta = "Atenção! Confirma o cancelamento?!";
  // The hook Confirma, when set, answers in place of the dialog. The question comes before Botao,
  // so a "no" leaves the action and the failure fields of the previous click as they were.
  const bool sim = Confirma ? Confirma(pergunta)
                            : ui::MessageDlg(pergunta, ui::TMsgDlgType::mtConfirmation,
                                             ui::mbYesNo) ==
                                  ui::mrYes;
  if (!sim) return;
  Botao("Cancela", false, false, false, false, &TF_IntegracaoMonitoramentoViagens::OperacaoCancela);
}
void TF_IntegracaoMonitoramentoViagens::btnEnviaCargaClick(ui::TObject*) {
  // Uses the status texts except the one for a 404, which keeps the exception's text.
  Botao("Envia Carga", true, true, true, false, &TF_IntegracaoMonitoramentoViagens::OperacaoEnviaCarga);
}
void TF_IntegracaoMonitoramentoViagens::btnProcessaRetornoClick(ui::TObject*) {
  Botao("Processa Retorno", false, false, false, false,
        &TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorRetorno);
}
void TF_IntegracaoMonitoramentoViagens::btnCancelaRotaClick(ui::TObject*) {
  Botao("Cancela Rota", false, false, false, false,
        &TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorCancelaRotas);
}
void TF_IntegracaoMonitoramentoViagens::btnEnviaPedidosClick(ui::TObject*) {
  Botao("Envia Pedido", false, false, false, false, &TF_IntegracaoMonitoramentoViagens::OperacaoEnviaPedido);
}

// --- dispatchers ---------------------------------------------------------------------------------

std::string TF_IntegracaoMonitoramentoViagens::OperacaoEnvia(double AIdAPI, const std::string& AIntegracao) {
  // vErro has to be lowered before anything else: Autenticacao aborts while it is set, and the
  // steps of layout T stop on it.
  vViagemFaturada = false;
  vErro = false;
  if (!ValidaParametrizacao(AIdAPI, AIntegracao) || vErro) return "";
  if (!Autenticacao(AIdAPI, "Authenticate") || vErro) return "";
  if (AIntegracao == "P") {
    exibirLog("Integração Monitoramento de Viagens..", ui::clBlack);
    // The release is requested just after the loading was confirmed; a false result ends the
    // sequence without it.
    if (Opera("ConfirmarCarregamento", AIdAPI, "confirmarCarregamento"))
      Opera("LiberarViagem", AIdAPI, "consultarliberacaoViagem");
  } else if (AIntegracao == "T") {
    // Each step runs while vErro is false; a false result ends the sequence.
    struct Passo {
      const char* operacao;
      const char* recurso;
    };
    // The order matters: vehicle, driver, helper and carrier are dealt with before the trip that
    // refers to them is inserted, and the update comes last.
    constexpr Passo kPassos[] = {{"BuscarVeiculoTrafegus", "BuscarVeiculo"}, {"BuscarMotorista", "BuscarMotorista"},
                                 {"BuscarAjudante", "BuscarAjudante"},       {"BuscarTransportador", "BuscarTransportador"},
                                 {"InserirViagem", "InserirViagem"},         {"AtualizarViagem", "AtualizarViagem"}};
    // Read from the query that CarregaDadosRomaneio opened, so it shows the helpers as they were
    // when that last ran. Without a helper the step is skipped and the sequence goes on.
    const bool ajudante = Valor(Q_BuscaAjudanteRomaneio, "POSSUI_ENTREGADOR") == 1;
    for (const Passo& p : kPassos) {
      if (vErro) break;
      if (std::string(p.operacao) == "BuscarAjudante" && !ajudante) continue;
      if (!Opera(p.operacao, AIdAPI, p.recurso)) break;
    }
  } else if (AIntegracao == "X") {
    // The trip and its documents must be open before the first Ravex step, which reads from them.
    openQuerys("MonitoramentoRavex");
    if (!Opera("localizarViagemFaturadaIdentificador", AIdAPI, "localizarViagemFaturadaIdentificador")) return "";
    // The trip query returns '0' where no monitoring id is stored, and just then is the trip sent.
    // A trip that already has an id skips that step, but its documents are sent in both cases,
    // which lets a repeated click finish an interrupted run.
    if (Texto(Q_ViagemFaturada, "ID_MONITORAMENTO") == "0") {
      if (!Opera("enviarViagemFaturada", AIdAPI, "enviarViagemFaturada")) return "";
    } else {
      exibirLog("Viagem já está integrado com Ravex", kDestaque);
    }
    EnviaDocumentosRavex(AIdAPI);
  }
  return "";
}

std::string TF_IntegracaoMonitoramentoViagens::OperacaoResolve(double AIdAPI, const std::string& AIntegracao) {
  if (!ValidaParametrizacao(AIdAPI, AIntegracao)) return "";
  if (!Autenticacao(AIdAPI, "Authenticate")) return "";
  // Taken from the query that ValidaParametrizacao has just opened, so the validation must come
  // first. The value is a copy: for P a trip with status 1 gets its release requested, and the
  // query that belongs to status 2 waits for another click, even if the first step changed the
  // stored status. Layout X has nothing to do here.
  const int status = core::StrToIntDef(core::Trim(Texto(Q_ValidaStatusRomaneio, "STATUS_MONITORAMENTO")), 0);
  if (AIntegracao == "P") {
    if (status == 1 && !Opera("LiberarViagem", AIdAPI, "liberarViagem")) return "";
    if (status == 2) Opera("ConsultarLiberacaoViagem", AIdAPI, "consultaliberacaoViagem");
  } else if (AIntegracao == "T") {
    if (status == 1) Opera("AtualizarViagem", AIdAPI, "AtualizarViagem");
  }
  return "";
}

std::string TF_IntegracaoMonitoramentoViagens::OperacaoCancela(double AIdAPI, const std::string& AIntegracao) {
  if (!ValidaParametrizacao(AIdAPI, AIntegracao)) return "";
  if (!Autenticacao(AIdAPI, "Authenticate")) return "";
  // For P the validation has already demanded status 3, so the release is reverted without a
  // further test. For T just a scheduled or sent trip, status 1 or 2, is cancelled; with status 0
  // the click ends without a request. X does not look at the status at all.
  const int status = core::StrToIntDef(core::Trim(Texto(Q_ValidaStatusRomaneio, "STATUS_MONITORAMENTO")), 0);
  if (AIntegracao == "P")
    Opera("ReverterLiberacaoViagem", AIdAPI, "reverterliberacaoViagem");
  else if (AIntegracao == "T" && (status == 1 || status == 2))
    Opera("CancelarViagem", AIdAPI, "cancelarViagem");
  else if (AIntegracao == "X")
    Opera("cancelarViagemFaturada", AIdAPI, "cancelarViagemFaturada");
  return "";
}

std::string TF_IntegracaoMonitoramentoViagens::OperacaoEnviaCarga(double AIdAPI, const std::string& AIntegracao) {
  if (!ValidaParametrizacao(AIdAPI, AIntegracao)) return "";
  if (!Autenticacao(AIdAPI, "Authenticate")) return "";
  // The vehicle is an optional value set from outside the dispatcher. Without it there is nothing
  // to look up, so the run ends with a message before any vehicle step.
  if (!vCodigoEquipamento) {
    exibirLog("Atenção, veículo da tela de roteirização não informado.", ui::clRed);
    return "";
  }
  Q_TipoVeiculo.Close();
  Q_TipoVeiculo.ParamByName("CODIGO_EQUIPAMENTO").SetAsFloat(*vCodigoEquipamento);
  Q_TipoVeiculo.Open();
  // The fleet type is registered just when it has no Ravex id yet; a failure there ends the run,
  // because the vehicle refers to its type.
  if (Nulo(Q_TipoVeiculo, "ID_INTEGRACAO_RAVEX") && !Opera("enviarTipoVeiculo", AIdAPI, "enviarTipoVeiculo"))
    return "";
  // Opened after the type step, so that TIPOVEICULOID is read as that step left it.
  Q_Veiculo.Close();
  Q_Veiculo.ParamByName("CODIGO_EQUIPAMENTO").SetAsFloat(*vCodigoEquipamento);
  Q_Veiculo.Open();
  // Lowered here so that a carrier found by an earlier click does not count for this vehicle. It
  // stays false when the owner has no document number, since the search is then skipped.
  vExisteTransportadora = false;
  if (!Nulo(Q_TipoVeiculo, "CNPJ_CPF")) {
    if (!Opera("localizarTransportadora", AIdAPI, "localizarTransportadora")) return "";
    // Only a carrier that was not found is reported as such.
    if (!vExisteTransportadora) exibirLog("Transportadora não localizada", kDestaque);
  }
  if (!vExisteTransportadora && Nulo(Q_Veiculo, "EQUIPAMENTOID")) Opera("enviarVeiculoRavex", AIdAPI, "enviarVeiculo");
  return "";
}

std::string TF_IntegracaoMonitoramentoViagens::OperacaoEnviaPedido(double AIdAPI, const std::string& AIntegracao) {
  if (!ValidaParametrizacao(AIdAPI, AIntegracao)) return "";
  if (!Autenticacao(AIdAPI, "Authenticate")) return "";
  // The chosen orders are the numbers stored in CLAUSULA_IN under key 1, which must be filled
  // before the click; an empty selection ends without a message. The list has a query of its own
  // because Q_Pedido is reopened many times inside the loop.
  apoio::Consulta lista(kDataBase);
  lista.Linha("SELECT P.SEQUENCIAL_PEDIDO FROM KORVA_VEN.PEDIDO P");
  lista.Linha(" WHERE P.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)");
  lista.Linha(" ORDER BY P.SEQUENCIAL_PEDIDO");
  lista.q.Open();
  // A step that returns false ends the whole run, not just the current order, so the orders after
  // it wait for another click. Repeating is cheap: the steps test for a null id first, and what
  // has its id stored is not sent again.
  for (; !lista.q.Eof(); lista.q.Next()) {
    // openQuerys and the item query below take the order from this field, so it must be set before
    // either is used.
    vSequencialPedido = lista.q.FieldByName("SEQUENCIAL_PEDIDO").AsFloat();
    const std::string numero = Numero(vSequencialPedido);
    exibirLog("Integrando Pedido " + numero + "...", ui::clBlack);
    openQuerys("EnviaPedidoRavex");
    if (Nulo(Q_ValidaClienteRavex, "TIPO_CLIENTE_INTEGRACAO_RAVEX") &&
        !Opera("enviarGrupoReferencia", AIdAPI, "enviarGrupoReferencia"))
      return "";
    // Reopened so that the tests below see the ids as they stand after the reference group step.
    openQuerys("EnviaPedidoRavex");
    // A known city implies that its state was dealt with, so both lookups are skipped. With
    // neither id, the state is fetched, the order is reopened and the city is then searched with
    // the new state id. With the state alone, just the city is fetched.
    if (Nulo(Q_Pedido, "ID_CIDADE_RAVEX")) {
      if (Nulo(Q_Pedido, "ID_UF_RAVEX")) {
        if (!Opera("ObterEstado", AIdAPI, "obterEstado")) return "";
        openQuerys("EnviaPedidoRavex");
      }
      if (Nulo(Q_Pedido, "ID_CIDADE_RAVEX") && !Opera("ObterCidade", AIdAPI, "obterCidade")) return "";
    } else {
      exibirLog("Cidade e Estado já parametrizados...", ui::clBlack);
    }
    if (Nulo(Q_ValidaClienteRavex, "CLIENTE_INTEGRACAO_RAVEX")) {
      // Refreshes the order first, because the state and city ids may have been stored a moment
      // ago and the reference point is built from this row.
      openQuerys("EnviaPedidoRavex");
      if (!Opera("enviarPontoReferencia", AIdAPI, "enviarPontoReferencia")) return "";
    }
    // Runs the item query again for the current order. It is needed twice: the second pass has to
    // start from the first row and to see the product ids stored during the first.
    auto abreItens = [this] {
      Q_ItemPedido.Close();
      Q_ItemPedido.ParamByName("CODIGO_EMPRESA").SetAsInteger(vCodigoEmpresa);
      Q_ItemPedido.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(vSequencialPedido);
      Q_ItemPedido.Open();
    };
    abreItens();
    // All products are registered before the order is sent, so that its items can refer to them.
    // The product's number goes into a field because the step takes no argument for it.
    for (; !Q_ItemPedido.Eof(); Q_ItemPedido.Next()) {
      vSequencialProduto = Valor(Q_ItemPedido, "SEQUENCIAL_PRODUTO");
      if (Nulo(Q_ItemPedido, "PROD_INTEGRACAO_RAVEX") && !Opera("enviarProdutos", AIdAPI, "enviarProdutos")) return "";
    }
    openQuerys("EnviaPedidoRavex");
    // The order must exist at the service before its items are sent, which is why this stands
    // between the two passes.
    if (Nulo(Q_Pedido, "PED_INTEGRACAO_RAVEX") && !Opera("enviarPedido", AIdAPI, "enviarPedido")) return "";
    abreItens();
    int contados = 0;
    double total = Valor(Q_ItemPedido, "TOTAL_REGISTRO");
    for (; !Q_ItemPedido.Eof(); Q_ItemPedido.Next()) {
      vSequencialItemPedido = Valor(Q_ItemPedido, "SEQUENCIAL_ITEM_PEDIDO");
      if (Nulo(Q_ItemPedido, "ITEM_INTEGRACAO_RAVEX") && !Opera("enviarItensPedido", AIdAPI, "enviarItensPedido")) return "";
      // Counts items that already had an id as well as those just sent. With three items, one of
      // them sent on an earlier click, the loop sends two, counts three and matches the total of
      // 3.
      ++contados;
    }
    if (contados == total) {
      apoio::Consulta c(kDataBase);
      c.Linha("SELECT ID_PEDIDO_INTEGRACAO, SITUACAO_INTEGRACAO FROM KORVA_VEN.PEDIDO_INTEGRACAO");
      c.Linha(" WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
      c.q.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(vSequencialPedido);
      c.q.Open();
      // The order's integration record is looked up before it is written, so repeating the run
      // updates the existing row and does not add a second one. A row already marked 'E' is left
      // as it is.
      if (c.q.IsEmpty()) {
        apoio::Consulta i(kDataBase);
        i.Linha("INSERT INTO KORVA_VEN.PEDIDO_INTEGRACAO");
        i.Linha("  (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO, SITUACAO_INTEGRACAO, NOME_ARQUIVO)");
        i.Linha("VALUES (:ID_PEDIDO_INTEGRACAO, :SEQUENCIAL_PEDIDO, 'F', 'E', 'API')");
        i.q.ParamByName("ID_PEDIDO_INTEGRACAO").SetAsFloat(Sequence("korva_ven.sq_pedido_integracao"));
        i.q.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(vSequencialPedido);
        i.q.ExecSQL();
      } else if (c.q.FieldByName("SITUACAO_INTEGRACAO").AsString() != "E") {
        apoio::Consulta u(kDataBase);
        u.Linha("UPDATE KORVA_VEN.PEDIDO_INTEGRACAO SET SITUACAO_INTEGRACAO = 'E'");
        u.Linha(" WHERE ID_PEDIDO_INTEGRACAO = :ID_PEDIDO_INTEGRACAO");
        u.q.ParamByName("ID_PEDIDO_INTEGRACAO").SetAsFloat(c.q.FieldByName("ID_PEDIDO_INTEGRACAO").AsFloat());
        u.q.ExecSQL();
      }
      exibirLog("Pedido " + numero + " integrado com sucesso...", ui::clGreen);
    }
    exibirLog("....................................", ui::clBlack);
  }
  return "";
}

std::string TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorRetorno(double AIdAPI,
                                                                          const std::string& AIntegracao) {
  // Fetches the routing results under the resource "obterRotas", whose pointer GravaLogIntegracao
  // leaves alone, so logging the call does not shift the point from which the next fetch starts.
  if (!ValidaParametrizacao(AIdAPI, AIntegracao)) return "";
  if (!Autenticacao(AIdAPI, "Authenticate")) return "";
  Opera("obterRotas", AIdAPI, "obterRotas");
  return "";
}

std::string TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorCancelaRotas(double AIdAPI,
                                                                               const std::string& AIntegracao) {
  // The validation sees the action "Cancela Rota", so the status rules written for "Cancela" do
  // not apply; the parameter checks still do.
  if (!ValidaParametrizacao(AIdAPI, AIntegracao)) return "";
  if (!Autenticacao(AIdAPI, "Authenticate")) return "";
  Opera("cancelarRota", AIdAPI, "cancelarRota");
  return "";
}

std::string TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorCancelaPedidos(double, const std::string&) {
  return "";
}

}  // namespace nf::integracoes
