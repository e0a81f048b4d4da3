-- The NF-e views of the host database: the document as the manager lists
-- and writes it. They read tables of several schemas, so the loader creates
-- them after every table ("_VISOES" files load last).

-- One row per NF-e with its company, recipient and state.
CREATE OR REPLACE VIEW KORVA_NFE.VW_NFE2 AS
SELECT NF.ID_NOTA_FISCAL,
       NF.CODIGO_EMPRESA,
       NF.TIPO_DOCUMENTO,
       NF.ESPECIE,
       NF.SERIE,
       NF.NUMERO_DOCUMENTO,
       NF.DATA_EMISSAO,
       NF.DATA_SAIDA_ENTRADA,
       NF.VALOR_TOTAL,
       NF.CHAVE_ACESSO,
       NF.SITUACAO,
       NF.FORMA_EMISSAO,
       NF.NUMERO_PROTOCOLO,
       NF.DATA_AUTORIZACAO,
       NF.NUMERO_PROTOCOLO_CANCELAMENTO,
       NF.DATA_CANCELAMENTO,
       NF.USUARIO_CRIACAO,
       NF.USUARIO_CANCELAMENTO,
       NF.ORIGEM,
       NF.SEQUENCIAL_NOTA,
       NF.VISUALIZAR,
       E.RAZAO_SOCIAL,
       D.CODIGO_ENTIDADE CODIGO_ENTIDADE_DEST,
       D.NOME NOME_DEST
  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_FIS.EMPRESA E, KORVA_VEN.ENTIDADE D
 WHERE E.CODIGO_EMPRESA (+) = NF.CODIGO_EMPRESA
   AND D.ID_ENTIDADE (+) = NF.ID_ENTIDADE_DEST;
