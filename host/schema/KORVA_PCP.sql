-- KORVA_PCP: production (the lots that orders ship). Only the tables and
-- columns the module reads and writes so far.

-- One row per lot entry of an order line; the certificate and permit
-- printing writes the document type ("G" permit, "C" certificate) and number
-- onto the lots of the orders it printed.
CREATE TABLE KORVA_PCP.LOTE_ENTRADA (
  ID_LOTE_ENTRADA      NUMBER(12) NOT NULL PRIMARY KEY,
  ID_ITEM_PEDIDO_LOTE  NUMBER(12),
  CODIGO_SIF           VARCHAR2(10),
  TIPO_DOCUMENTO       VARCHAR2(1),
  NUMERO_DOCUMENTO     NUMBER(12)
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
