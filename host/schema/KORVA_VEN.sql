-- KORVA_VEN: sales (products). Only the tables and columns the module reads
-- so far.

CREATE TABLE KORVA_VEN.PRODUTO (
  SEQUENCIAL_PRODUTO       NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO                VARCHAR2(100),
  ID_CLASSIFICACAO_FISCAL  NUMBER(9),
  -- 1 when the product is a fuel taxed once at its origin (monophasic).
  TRIBUTACAO_MONOFASICA    NUMBER(1)
);

-- Sales settings per company.
CREATE TABLE KORVA_VEN.PARAMETROS (
  CODIGO_EMPRESA            NUMBER(5) NOT NULL PRIMARY KEY,
  PERMITE_CONTIGENCIA_FSDA  NUMBER(1)
);

-- Addresses of an entity by purpose ("FA": invoicing).
CREATE TABLE KORVA_VEN.ENTIDADE_EMAIL (
  ID_ENTIDADE_EMAIL  NUMBER(9) NOT NULL PRIMARY KEY,
  ID_ENTIDADE        NUMBER(9) NOT NULL,
  TIPO_MAIL          VARCHAR2(2),
  EMAIL              VARCHAR2(200)
);

-- Carriers and the entity that each one is.
CREATE TABLE KORVA_VEN.TRANSPORTADORA (
  ID_TRANSPORTADORA  NUMBER(9) NOT NULL PRIMARY KEY,
  ID_ENTIDADE        NUMBER(9)
);
