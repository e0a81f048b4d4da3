-- KORVA_PCP: production (the lots that orders ship). Only the tables and
-- columns the module reads and writes so far.

-- One row per lot entry of an order line; the certificate and permit
-- printing writes the document type ("G" permit, "C" certificate) and number
-- onto the lots of the orders it printed. A lot made in the plant names the
-- production order that made it and the item of the production table it
-- entered stock as, with its weight and warehouse.
CREATE TABLE KORVA_PCP.LOTE_ENTRADA (
  ID_LOTE_ENTRADA      NUMBER(12) NOT NULL PRIMARY KEY,
  ID_ITEM_PEDIDO_LOTE  NUMBER(12),
  CODIGO_SIF           VARCHAR2(10),
  TIPO_DOCUMENTO       VARCHAR2(1),
  NUMERO_DOCUMENTO     NUMBER(12),
  ID_ORDEM_PRODUCAO    NUMBER(12),
  ID_ITEM_TABELA_PCP   NUMBER(12),
  CODIGO_ALMOXARIFADO  NUMBER(5),
  PESO                 NUMBER(15,3)
);

-- The SIGSIF slaughter tally of a day and the lots it counted; a tally with
-- a closing date that is not in state 'A' (open) is closed.
CREATE TABLE KORVA_PCP.SIGSIF_APURACAO_ABATE (
  ID_SIGSIF_APURACAO_ABATE  NUMBER(12) NOT NULL PRIMARY KEY,
  DATA_ABATE                DATE,
  FECHAMENTO_DATA           DATE,
  SITUACAO                  VARCHAR2(1)
);

CREATE TABLE KORVA_PCP.SIGSIF_APURACAO_ABATE_LOTE (
  ID_SIGSIF_APURACAO_ABATE_LOTE  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_SIGSIF_APURACAO_ABATE       NUMBER(12) NOT NULL,
  ID_LOTE_ABATE                  NUMBER(12) NOT NULL
);

-- A production table: one run of the plant (a deboning, or with OPERACAO
-- 'C' a reclassification of products into others) of a company.
CREATE TABLE KORVA_PCP.TABELA_PCP (
  ID_TABELA_PCP   NUMBER(12) NOT NULL PRIMARY KEY,
  CODIGO_EMPRESA  NUMBER(5),
  DATA_CRIACAO    DATE,
  OPERACAO        VARCHAR2(1)
);

-- The production orders of a table, each taking in one product.
CREATE TABLE KORVA_PCP.ORDEM_PRODUCAO (
  ID_ORDEM_PRODUCAO   NUMBER(12) NOT NULL PRIMARY KEY,
  ID_TABELA_PCP       NUMBER(12) NOT NULL,
  SEQUENCIAL_PRODUTO  NUMBER(9)
);

-- The products a table turns out; its lots (LOTE_ENTRADA) name the item.
CREATE TABLE KORVA_PCP.ITEM_TABELA_PCP (
  ID_ITEM_TABELA_PCP  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_TABELA_PCP       NUMBER(12) NOT NULL,
  SEQUENCIAL_PRODUTO  NUMBER(9)
);
