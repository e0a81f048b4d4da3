-- KORVA_NFE: electronic fiscal documents (per-company document-manager
-- parameters, the NF-e document rows, the batch-number sequence). Only the
-- tables and columns the module reads so far.

-- One row per company: how the module reaches the document manager and
-- what it asks of it.
CREATE TABLE KORVA_NFE.PARAMETROS (
  CODIGO_EMPRESA              NUMBER(5) NOT NULL PRIMARY KEY,
  EDOC_USUARIO                VARCHAR2(100),
  EDOC_HOST                   VARCHAR2(200),
  EDOC_PORTA                  VARCHAR2(10),
  EDOC_GRUPO                  VARCHAR2(100),
  EDOC_SENHA                  VARCHAR2(200),
  EDOC_DELIMITADOR            VARCHAR2(5),
  EDOC_MOTIVOS_CONTINGENCIA   VARCHAR2(2000),
  EDOC_SERIE_SCAN             VARCHAR2(5),
  IMPRESSORAS_EDOC            VARCHAR2(2000),
  VERSAO_CTE_MODAL            VARCHAR2(10),
  QTD_DIAS_NOTIFICACAO        NUMBER(5),
  ENVIA_HASH_RESP_TECNICO     NUMBER(1),
  ID_CSRT_RESP_TECNICO        VARCHAR2(10),
  IDENTIFICACAO_AMBIENTE_NFE  NUMBER(1),
  ATIVA_CONTROLE_EPEC         NUMBER(1),
  CONTROLE_EPEC_INTERVALO     NUMBER(5),
  XML_USUARIO                 VARCHAR2(100),
  XML_HOST                    VARCHAR2(200),
  XML_PORTA                   VARCHAR2(10),
  XML_GRUPO                   VARCHAR2(100),
  XML_SENHA                   VARCHAR2(200),
  FUSO_HORARIO                VARCHAR2(10)
);

-- The outgoing and entry invoices as electronic documents.
CREATE TABLE KORVA_NFE.NOTA_FISCAL (
  ID_NOTA_FISCAL           NUMBER(12) NOT NULL PRIMARY KEY,
  CODIGO_EMPRESA           NUMBER(5),
  NUMERO_NOTA              NUMBER(9),
  SERIE                    VARCHAR2(3),
  ESPECIE                  VARCHAR2(5),
  DATA_CRIACAO             DATE,
  TIPO_DOCUMENTO           NUMBER(2),
  ID_MODELO_DOCUMENTO_EFD  NUMBER(9),
  ID_ENTIDADE_DEST         NUMBER(9),
  ID_TRANSPORTADORA        NUMBER(9),
  CHAVE_ACESSO             VARCHAR2(44),
  SITUACAO                 VARCHAR2(1),
  FORMA_EMISSAO            NUMBER(2),
  NUMERO_DOCUMENTO         NUMBER(9),
  DATA_EMISSAO             DATE,
  DATA_SAIDA_ENTRADA       DATE,
  VALOR_TOTAL              NUMBER(15,2),
  USUARIO_CRIACAO          VARCHAR2(30),
  USUARIO_CANCELAMENTO     VARCHAR2(30),
  JUSTIFICATIVA_CONTINGENCIA  VARCHAR2(256),
  -- 0 hides the invoice from the manager (unless the site is in country 5860).
  VISUALIZAR               NUMBER(1) DEFAULT 1
);

CREATE SEQUENCE KORVA_NFE.SQ_NUMERO_LOTE START WITH 1 INCREMENT BY 1;
