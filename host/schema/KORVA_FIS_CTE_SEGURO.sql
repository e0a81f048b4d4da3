-- The cargo-insurance registration of the CT-e: the registration columns of
-- the CT-e's insurance rows, the insurers and their registration-service
-- account, the trip orders' insurance rows and the MDF-e's insurance rows
-- and registration list. It extends KORVA_FIS.CTE and KORVA_FIS.CTE_SEGURO
-- of KORVA_FIS_CTE, so it loads after that file (its name sorts after it);
-- the MDF-e documents name their CT-e in KORVA_FIS_CTE_VISOES.

-- The CT-e's issue date (the retry window of a pending cancellation) and
-- the trip order it belongs to (ID_CTE_VIAGEM_PEDIDO) are KORVA_FIS.sql's,
-- with the trip tables.

-- SITUACAO_AVERBACAO: 'P' (or null) pending, 'A' registered, 'C' the
-- registration cancelled; ORIGEM_AVERBACAO 'A' when registered by the
-- manager. The replies of the service are kept as received.
ALTER TABLE KORVA_FIS.CTE_SEGURO ADD (
  ID_SEGURADORA             NUMBER(12),
  ORIGEM_AVERBACAO          VARCHAR2(1),
  XML_RETORNO_AVERBACAO     CLOB,
  XML_RETORNO_CANCELAMENTO  CLOB,
  USUARIO_AVERBACAO         VARCHAR2(30),
  DATA_AVERBACAO            DATE,
  USUARIO_CANCELAMENTO      VARCHAR2(30),
  DATA_CANCELAMENTO         DATE
);

-- UTILIZA_WEB_SERVICE 1: CT-es are registered through the service with
-- this account; BO_ENVIAR_AVERBACAO_PENDENTE 1: a pending cancellation is
-- retried for NUMERO_DIA_ENVIO days after the CT-e's issue.
CREATE TABLE KORVA_FIS.SEGURADORA (
  ID_SEGURADORA                 NUMBER(12) NOT NULL PRIMARY KEY,
  NOME                          VARCHAR2(60),
  CNPJ                          VARCHAR2(14),
  UTILIZA_WEB_SERVICE           NUMBER(1) DEFAULT 0,
  CODIGO_ATM                    VARCHAR2(20),
  USUARIO_WEB_SERVICE           VARCHAR2(60),
  SENHA_WEB_SERVICE             VARCHAR2(60),
  BO_ENVIAR_AVERBACAO_PENDENTE  NUMBER(1) DEFAULT 0,
  NUMERO_DIA_ENVIO              NUMBER(4)
);

-- The insurance of a trip order, with the registration number of its CT-e.
CREATE TABLE KORVA_FIS.CTE_VIAGEM_PEDIDO_SEGURO (
  ID_CTE_VIAGEM_PEDIDO_SEGURO  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_CTE_VIAGEM_PEDIDO         NUMBER(12) NOT NULL,
  ID_SEGURADORA                NUMBER(12),
  NUMERO_AVERBACAO             VARCHAR2(40)
);

-- The insurance of a cargo manifest and the registration numbers it lists.
CREATE TABLE KORVA_FIS.MDFE_SEGURO (
  ID_MDFE_SEGURO      NUMBER(12) NOT NULL PRIMARY KEY,
  ID_MDFE             NUMBER(12) NOT NULL,
  RESPONSAVEL_SEGURO  NUMBER(1),
  CNPJ_RESPONSAVEL    VARCHAR2(14),
  NOME_SEGURADORA     VARCHAR2(60),
  CNPJ_SEGURADORA     VARCHAR2(14),
  NUMERO_APOLICE      VARCHAR2(20)
);

CREATE TABLE KORVA_FIS.MDFE_SEGURO_AVERBACAO (
  ID_MDFE_SEGURO_AVERBACAO  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_MDFE_SEGURO            NUMBER(12) NOT NULL,
  NUMERO_AVERBACAO          VARCHAR2(40)
);

CREATE SEQUENCE KORVA_FIS.SQ_MDFE_SEGURO_AVERBACAO START WITH 1 INCREMENT BY 1;
