-- KORVA_MAT: registers (states) and the integration console. Only the
-- tables and columns the module reads so far.

CREATE TABLE KORVA_MAT.ESTADO (
  UF                VARCHAR2(2) NOT NULL PRIMARY KEY,
  NOME              VARCHAR2(60),
  CODIGO_REGIAO_UF  NUMBER(2),
  -- The state's code at the tax authority (cUF: 35 for SP, 50 for MS) and
  -- its time zone offset ("-03:00").
  CODIGO_ORGAO_SEFAZ  NUMBER(2),
  FUSO_HORARIO        VARCHAR2(10)
);

-- One row per outside API: address, credentials and the current token.
CREATE TABLE KORVA_MAT.INTEGRACAO_API (
  ID_INTEGRACAO_API  NUMBER(9) NOT NULL PRIMARY KEY,
  NOME               VARCHAR2(100) NOT NULL,
  URL                VARCHAR2(500),
  USUARIO            VARCHAR2(100),
  SENHA              VARCHAR2(200),
  TOKEN              VARCHAR2(4000),
  VALIDADE_TOKEN     DATE
);

-- One row per named resource of an API: its service path (STORED_PROCEDURE,
-- appended to the API's address) and the time and summary of its last
-- logged call.
CREATE TABLE KORVA_MAT.INTEGRACAO_RECURSO (
  ID_INTEGRACAO_RECURSO  NUMBER(9) NOT NULL PRIMARY KEY,
  ID_INTEGRACAO_API      NUMBER(9) NOT NULL,
  NOME_RECURSO           VARCHAR2(100) NOT NULL,
  STORED_PROCEDURE       VARCHAR2(500),
  FREQUENCIA             NUMBER(9),
  ID_JOB                 NUMBER(9),
  RESOLVE_AUTOMATICO     NUMBER(1),
  PONTEIRO_INTEGRACAO    DATE,
  ULTIMA_MENSAGEM        VARCHAR2(200)
);

-- One row per call of an API's resource. RESOLVE_INTEGRACAO 1 while the
-- call is pending; a later call of the same resource, operation and key
-- resolves it (ID_RESOLVE_INTEGRACAO names that later row).
CREATE TABLE KORVA_MAT.INTEGRACAO_LOG (
  ID_INTEGRACAO_LOG      NUMBER(12) NOT NULL PRIMARY KEY,
  ID_INTEGRACAO_RECURSO  NUMBER(9) NOT NULL,
  TIMESTAMP_LOG          DATE,
  IDENTIFICADOR          VARCHAR2(100),
  CHAVE                  VARCHAR2(100),
  SITUACAO               VARCHAR2(100),
  JSON_ENVIO             CLOB,
  JSON_RETORNO           CLOB,
  MENSAGEM_RETORNO       VARCHAR2(4000),
  RESOLVE_INTEGRACAO     NUMBER(1),
  ID_RESOLVE_INTEGRACAO  NUMBER(12)
);

CREATE SEQUENCE KORVA_MAT.SQ_INTEGRACAO_LOG START WITH 1 INCREMENT BY 1;

-- Entry notes: TIPO 'F' producer, 'P' own entry...; SITUACAO A open,
-- F closed, C cancelled, R denied, D divergent, V warnings, O awaiting
-- analysis, L analysed. IMPORTADA 1 for a document imported from the
-- authority (DFe).
CREATE TABLE KORVA_MAT.NOTA_ENTRADA (
  SEQUENCIAL_NOTA_ENTRADA  NUMBER(12) NOT NULL PRIMARY KEY,
  CODIGO_EMPRESA           NUMBER(5),
  ID_NOTA_FISCAL           NUMBER(12),
  TIPO                     VARCHAR2(1),
  ESPECIE                  VARCHAR2(5),
  NUMERO_NOTA              NUMBER(9),
  SERIE                    VARCHAR2(3),
  SITUACAO                 VARCHAR2(1),
  IMPORTADA                NUMBER(1) DEFAULT 0,
  NOME_EMITENTE            VARCHAR2(200),
  CODIGO_FORNECEDOR        NUMBER(9),
  CHAVE_ACESSO             VARCHAR2(44),
  DATA_EMISSAO             DATE,
  VALOR_TOTAL              NUMBER(15,2),
  OBSERVACOES_ADICIONAIS   VARCHAR2(4000)
);

-- Entry-note categories: whether an entry updates the stock and which
-- movement type reverses it.
CREATE TABLE KORVA_MAT.CATEGORIA_NOTA_ENTRADA (
  SEQUENCIAL_CATEGORIA_ENTRADA    NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO                       VARCHAR2(100),
  ATUALIZA_ESTOQUE_ENTRADA        VARCHAR2(1),
  TIPO_MOVIMENTACAO_CANCELAMENTO  NUMBER(9)
);

-- The number ranges of NF-e and NFS-e series that the authority voided
-- (one row per accepted range; INDICADOR_OPERACAO 0 entry, 1 exit).
CREATE TABLE KORVA_MAT.INUTILIZACAO_NFE (
  ID_INUTILIZACAO_NFE  NUMBER(12) NOT NULL PRIMARY KEY,
  SERIE                VARCHAR2(3),
  NUMERO_INICIAL       NUMBER(9),
  NUMERO_FINAL         NUMBER(9),
  DATA_CRIACAO         DATE,
  USUARIO_CRIACAO      VARCHAR2(30),
  MOTIVO               VARCHAR2(1000),
  CODIGO_EMPRESA       NUMBER(5),
  NUMERO_PROTOCOLO     VARCHAR2(30),
  INDICADOR_OPERACAO   NUMBER(1)
);

CREATE SEQUENCE KORVA_MAT.SQ_INUTILIZACAO_NFE START WITH 1 INCREMENT BY 1;

-- The items of the notes whose NF-e data the host's generation rebuilds,
-- by the note they belong to: service items of an outgoing note, items of
-- an entry note.
CREATE TABLE KORVA_MAT.ITEM_NOTA_SERVICO (
  ID_ITEM_NOTA_SERVICO   NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_NOTA_SAIDA  NUMBER(12) NOT NULL
);

CREATE TABLE KORVA_MAT.ITEM_ENTRADA (
  ID_ITEM_ENTRADA          NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_NOTA_ENTRADA  NUMBER(12) NOT NULL
);

-- Return notes of an outgoing note and the entries they return.
CREATE TABLE KORVA_MAT.NOTA_DEVOLUCAO (
  ID_NOTA_DEVOLUCAO      NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_NOTA_SAIDA  NUMBER(12) NOT NULL
);

CREATE TABLE KORVA_MAT.ENTRADA_NOTA_DEVOLUCAO (
  ID_ENTRADA_NOTA_DEVOLUCAO  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_NOTA_DEVOLUCAO          NUMBER(12) NOT NULL
);

-- Stock movements, each with its classification letter and warehouse; a
-- movement posted by a boning weighing names it (the reclassification
-- notice reads those classified 'R').
CREATE TABLE KORVA_MAT.MOVIMENTACAO_ESTOQUE (
  ID_MOVIMENTACAO_ESTOQUE  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_PESAGEM_DESOSSA       NUMBER(12),
  CLASSIFICACAO            VARCHAR2(1),
  CODIGO_ALMOXARIFADO      NUMBER(5)
);
