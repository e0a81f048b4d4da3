// The SQL of the expedition file and carrier e-mail queries (see
// eDocExpedicaoSql.h).
#include "edoc/eDocExpedicaoSql.h"

namespace nf::edoc::sql {

// --- expedition file ----------------------------------------------------------------------------

const char* const Q_ClienteExpedicao =
    "SELECT C.ENVIAR_ARQUIVO_EXPEDICAO_EMAIL, C.ID_LAYOUT_ARQUIVO_EXP_REC\n"
    "  FROM KORVA_FIN.CLIENTE C, KORVA_VEN.ENTIDADE E\n"
    " WHERE E.ID_ENTIDADE = C.ID_ENTIDADE\n"
    "   AND E.ID_ENTIDADE = :ID_ENTIDADE";

// Returns a row only when the layout must be refused: 'A' for an inactive one, 'B' for an active
// one not meant for expedition. ATIVO = 1 with EXPEDICAO = 1 gives no row, but so does an id that
// is not in the table, so an empty result alone does not prove that the layout exists. The
// parameter name occurs in both halves.
const char* const Q_VerificaLayoutExp =
    "SELECT 'A' QUERY\n"
    "  FROM KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC L\n"
    " WHERE L.ID_LAYOUT_ARQUIVO_EXP_REC = :id_layout_parameto\n"
    "   AND L.ATIVO = 0\n"
    "UNION ALL\n"
    "SELECT 'B' QUERY\n"
    "  FROM KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC L\n"
    " WHERE L.ID_LAYOUT_ARQUIVO_EXP_REC = :id_layout_parameto\n"
    "   AND L.ATIVO = 1\n"
    "   AND L.EXPEDICAO = 0";

// The outer join keeps a layout field even when the second view has no entry for it; DESCRICAO is
// then null. The rows come in the order of ORDEM.
const char* const Q_LayoutArquivoCampos =
    "SELECT A.CAMPO, D.DESCRICAO, A.FORMATO\n"
    "  FROM KORVA_VEN.V_ARQUIVO_EXPEDICAO A, KORVA_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP D\n"
    " WHERE A.ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT_ARQUIVO_EXP_REC\n"
    "   AND D.CAMPO (+) = A.CAMPO\n"
    " ORDER BY A.ORDEM";

// :VALOR is the position of the field counted from 1, not its ORDEM: with ORDEM 10, 20 and 30, a
// :VALOR of 2 gives the format of the field at 20. The numbering sits in an inner query because
// Oracle does not let a WHERE test ROW_NUMBER at its own level. A position past the last field
// gives no row.
const char* const Q_LocalizaFormatoCampo =
    "SELECT FORMATO\n"
    "  FROM (SELECT A.FORMATO, ROW_NUMBER() OVER (ORDER BY A.ORDEM) N\n"
    "          FROM KORVA_VEN.V_ARQUIVO_EXPEDICAO A\n"
    "         WHERE A.ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT_ARQUIVO_EXP_REC)\n"
    " WHERE N = :VALOR";

// This FORMATO belongs to the layout as a whole; the format of a single field comes from
// Q_LocalizaFormatoCampo.
const char* const Q_FormatoLayout =
    "SELECT FORMATO\n"
    "  FROM KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC\n"
    " WHERE ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT_ARQUIVO_EXP_REC";

// The condition is false for every row, so opening it brings the column names and types and no
// data.
const char* const Q_ColunasDadosExpedicao =
    "SELECT V.*\n"
    "  FROM KORVA_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC V\n"
    " WHERE 1 = 0";

// The select list built before these lines reads from the alias TMP, and :ID_NOTA_FISCAL restricts
// it to one invoice. The array size is repeated in the header, so adding or removing a line means
// changing both.
const char* const kFimDadosExpedicao[4] = {
    " FROM ( SELECT V.*",
    "          FROM KORVA_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC V ",
    "         WHERE V.ID_NOTA_FISCAL = :ID_NOTA_FISCAL ",
    "        ) TMP",
};

// A row only when the company's auto-text is one of process 7; its sender
// is the process's.
const char* const Q_AutoTextoExpedicao =
    "SELECT PN.REMETENTE_DEFAULT, AT.MENSAGEM, AT.ASSUNTO\n"
    "  FROM KORVA_VEN.PARAMETROS P, KORVA.AUTO_TEXTO AT, KORVA.PROCESSO_NOTIFICACAO PN\n"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND AT.ID_AUTO_TEXTO (+) = P.ID_AUTO_TEXTO_EXPED_FAT_EMAIL\n"
    "   AND PN.ID_PROCESSO_NOTIFICACAO (+) = AT.ID_PROCESSO_NOTIFICACAO\n"
    "   AND AT.ID_PROCESSO_NOTIFICACAO = 7";

// Goes from the invoice to its outgoing note and from there to the order. The joins are inner
// ones, so an invoice that lacks either gives no row.
const char* const Q_PedidoNotaExpedicao =
    "SELECT P.NUMERO_PEDIDO\n"
    "  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_MAT.NOTA_SAIDA NS, KORVA_VEN.PEDIDO P\n"
    " WHERE NF.ID_NOTA_FISCAL = :ID_NOTA_FISCAL\n"
    "   AND NS.SEQUENCIAL_NOTA_SAIDA = NF.SEQUENCIAL_NOTA\n"
    "   AND P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO";

// No commit of its own: the attachment goes in the same transaction.
const char* const qryInserirNotificacoes =
    "INSERT INTO KORVA.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO,\n"
    "  TIPO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)\n"
    "VALUES (:ID_NOTIFICACAO, 7, SYSDATE, TRIM(USER),\n"
    "  'E', :REMETENTE, :DESTINATARIO, :ASSUNTO, :MENSAGEM, 0, 'KORVA_NFE.NOTA_FISCAL', :CHAVE, :CODIGO_EMPRESA)";

// :ID_NOTIFICACAO must be the id bound to qryInserirNotificacoes just before; only the
// attachment's own id comes from a sequence here.
const char* const qryInserirAnexoNotificacao =
    "INSERT INTO KORVA.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)\n"
    "VALUES (KORVA.SQ_NOTIFICACAO_ANEXO.NEXTVAL, :ID_NOTIFICACAO, :ANEXO, :NOME_ARQUIVO)";

const char* const Q_FormatarNumeroMascara =
    " SELECT TRIM(LPAD(TO_CHAR(:VALOR,'FM'||:MASCARA),LENGTH(TO_CHAR(:MASCARA)))) FROM DUAL";

// :VALOR is text and must follow the day/month/year form with a 24-hour time, or Oracle raises an
// error. A time of 14:30:00 with the mask HH24MI gives 1430.
const char* const Q_FormatarDataMascara =
    " SELECT TO_CHAR(TO_DATE(:VALOR,'DD/MM/YYYY HH24:MI:SS'),:MASCARA) FROM DUAL ";

// RPAD both fills and cuts: with :TAMANHO 5, ABC gets two blanks on its right and ABCDEFG becomes
// ABCDE. An empty :VALOR is null to Oracle and stays null instead of becoming blanks.
const char* const Q_PreencherCampoTexto = " SELECT  RPAD(:VALOR, :TAMANHO) as RESULTADO FROM DUAL ";

// --- carrier e-mail -----------------------------------------------------------------------------

// Every outgoing invoice of every load list that holds an invoice of key 15,
// when the load list's carrier takes the e-mail; with each invoice's NF-e.
const char* const Q_Transportadora =
    "SELECT R.SEQUENCIAL_ROMANEIO, T.ID_TRANSPORTADORA SEQUENCIAL_TRANSPORTADORA, T.ID_AUTO_TEXTO,\n"
    "       NS.SEQUENCIAL_PEDIDO, NS.NOTA_SAIDA, NF.ID_NOTA_FISCAL, NF.DATA_EMISSAO, NF.CHAVE_ACESSO,\n"
    "       NF.PESO_BRUTO, NF.VALOR_TOTAL, R.PLACA_VEICULO, E.NOME RAZAO_SOCIAL\n"
    "  FROM KORVA_VEN.ROMANEIO R, KORVA_VEN.TRANSPORTADORA T, KORVA_VEN.ENTIDADE E,\n"
    "       KORVA_MAT.NOTA_SAIDA NS, KORVA_NFE.NOTA_FISCAL NF\n"
    " WHERE T.ID_TRANSPORTADORA = R.ID_TRANSPORTADORA\n"
    "   AND T.ENVIAR_EMAIL_TRANSPORTADORA = 1\n"
    "   AND E.ID_ENTIDADE (+) = T.ID_ENTIDADE\n"
    "   AND NS.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n"
    "   AND NF.SEQUENCIAL_NOTA (+) = NS.SEQUENCIAL_NOTA_SAIDA\n"
    "   AND R.SEQUENCIAL_ROMANEIO IN (SELECT NS2.SEQUENCIAL_ROMANEIO\n"
    "                                   FROM KORVA_MAT.NOTA_SAIDA NS2, KORVA_NFE.NOTA_FISCAL NF2\n"
    "                                  WHERE NS2.SEQUENCIAL_NOTA_SAIDA = NF2.SEQUENCIAL_NOTA\n"
    "                                    AND NF2.ID_NOTA_FISCAL IN (SELECT C.NUMERO\n"
    "                                                                 FROM KORVA.CLAUSULA_IN C\n"
    "                                                                WHERE C.CHAVE = 15))\n"
    " ORDER BY R.SEQUENCIAL_ROMANEIO DESC, NS.NOTA_SAIDA, NS.SEQUENCIAL_NOTA_SAIDA";

// Unlike Q_AutoTextoExpedicao this takes a text of whichever process and returns the process id, a
// value Q_InserirNotificacao expects as a parameter.
const char* const qryAutoTexto =
    "SELECT ASSUNTO, MENSAGEM, ID_PROCESSO_NOTIFICACAO\n"
    "  FROM KORVA.AUTO_TEXTO\n"
    " WHERE ID_AUTO_TEXTO = :ID_AUTO_TEXTO";

// One row for each e-mail address of the carrier's entity, and none when it has no address.
// EMPRESA is tied to the parameter alone, so sender and company name repeat on each row.
const char* const Q_DadosEmailTransp =
    "SELECT EE.EMAIL DESTINO, EMP.MAIL_FATURAMENTO_SAIDA REMETENTE, EMP.RAZAO_SOCIAL\n"
    "  FROM KORVA_VEN.TRANSPORTADORA T, KORVA_VEN.ENTIDADE_EMAIL EE, KORVA_FIS.EMPRESA EMP\n"
    " WHERE T.ID_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA\n"
    "   AND EE.ID_ENTIDADE = T.ID_ENTIDADE\n"
    "   AND EMP.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    " ORDER BY EE.ID_ENTIDADE_EMAIL";

// The block commits, and with it everything still pending in the session, so it must not run in
// the middle of a transaction that may have to be rolled back. This is the difference from
// qryInserirNotificacoes, which leaves the commit to its caller.
const char* const Q_InserirNotificacao =
    "BEGIN\n"
    "  INSERT INTO KORVA.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO,\n"
    "    TIPO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)\n"
    "  VALUES (:ID_NOTIFICACAO, :ID_PROCESSO_NOTIFICACAO, TRUNC(SYSDATE), TRIM(USER),\n"
    "    :TIPO, :REMETENTE, :DESTINATARIO, :ASSUNTO, :MENSAGEM, 0, :TABELA, :CHAVE, :CODIGO_EMPRESA);\n"
    "  COMMIT;\n"
    "END;";

}  // namespace nf::edoc::sql
