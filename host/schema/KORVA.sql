-- KORVA: the host's own schema (session rows, site configuration, key
-- lists, audit log). Oracle DDL as the host database defines it; loaded into
-- the embedded database by host/SchemaLoader.

CREATE TABLE KORVA.KORVA_SESSION (
  NAME     VARCHAR2(100) NOT NULL,
  C_VALUE  VARCHAR2(4000),
  N_VALUE  NUMBER
);

CREATE TABLE KORVA.CONFIG_KORVA (
  ATIVA_LOG_AUDITORIA           NUMBER(1) DEFAULT 1,
  CALCULO_FATURAMENTO           VARCHAR2(20),
  METODO_PIS_COFINS             NUMBER(2),
  CODIGO_PAIS_EMPRESA           NUMBER(5) DEFAULT 1058,
  -- "PADRAO" (any letter case) prints the standard duplicata layout.
  IMPRIME_DUPLICATA             VARCHAR2(60) DEFAULT '0',
  IMPRIME_CERTIFICADO_INSPECAO  VARCHAR2(100),
  IMPRIME_GUIA_TRANSITO         VARCHAR2(100),
  -- 'METODO_C': the slip's daily interest is a percentage of its value;
  -- 'METODO_A': the outside slip engine's fine is a percentage.
  CALCULO_MORA                  VARCHAR2(20),
  CALCULO_MULTA                 VARCHAR2(20)
);

-- The lists that reach statements as IN lists (one key per caller).
CREATE GLOBAL TEMPORARY TABLE KORVA.CLAUSULA_IN (
  CHAVE     NUMBER(9) NOT NULL,
  NUMERO    NUMBER,
  CARACTER  VARCHAR2(4000),
  DATA      DATE
) ON COMMIT PRESERVE ROWS;

CREATE INDEX KORVA.IX_CLAUSULA_IN_CHAVE ON KORVA.CLAUSULA_IN (CHAVE);

CREATE TABLE KORVA.LOG_KORVA (
  USUARIO     VARCHAR2(30),
  DATA        DATE,
  FORM        VARCHAR2(100),
  ACTION      VARCHAR2(100),
  OBSERVACAO  VARCHAR2(4000)
);

-- The companies the session's user may work for (a view of the user's
-- rights in the host; a table here, filled by the host's set-up).
CREATE TABLE KORVA.EMPRESAS_PERMITIDAS (
  CODIGO_EMPRESA  NUMBER(5) NOT NULL PRIMARY KEY
);

-- One row per user entity: whether the electronic documents print through
-- one of the document manager's printers, and which.
CREATE TABLE KORVA.USUARIO_PREFERENCIAS (
  ID_USUARIO_PREFERENCIAS  NUMBER(9) NOT NULL PRIMARY KEY,
  ID_ENTIDADE              NUMBER(9),
  UTILIZA_IMPRESSAO_EDOC   NUMBER(1),
  IMPRESSORA               VARCHAR2(200)
);

CREATE SEQUENCE KORVA.SQ_USUARIO_PREFERENCIAS START WITH 1 INCREMENT BY 1;

CREATE TABLE KORVA.PARAMETERS (
  NAME  VARCHAR2(100) NOT NULL
);
