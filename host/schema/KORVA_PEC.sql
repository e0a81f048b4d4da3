-- KORVA_PEC: cattle purchase and slaughter. Only the tables and columns the
-- module reads so far.

-- The settlement of a cattle purchase order and the slaughter lots it pays.
CREATE TABLE KORVA_PEC.ACERTO (
  ID_ACERTO             NUMBER(12) NOT NULL PRIMARY KEY,
  ID_ORDEM_COMPRA_GADO  NUMBER(12),
  -- The incentive map of a settlement of early-slaughter cattle (MS).
  NUMERO_MAPA_INCENTIVO  VARCHAR2(60)
);

CREATE TABLE KORVA_PEC.ACERTO_LOTE (
  ID_ACERTO_LOTE  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_ACERTO       NUMBER(12) NOT NULL,
  ID_LOTE_ABATE   NUMBER(12) NOT NULL
);

CREATE TABLE KORVA_PEC.LOTE_ABATE (
  ID_LOTE_ABATE  NUMBER(12) NOT NULL PRIMARY KEY,
  DATA_ABATE     DATE
);

-- The notes a settlement paid: the entry note of the cattle, or an
-- outgoing (return) note.
CREATE TABLE KORVA_PEC.ACERTO_NOTA_FISCAL (
  ID_ACERTO_NOTA_FISCAL    NUMBER(12) NOT NULL PRIMARY KEY,
  ID_ACERTO                NUMBER(12) NOT NULL,
  SEQUENCIAL_NOTA_ENTRADA  NUMBER(12),
  SEQUENCIAL_NOTA_SAIDA    NUMBER(12)
);

-- Purchase-order settings per company.
CREATE TABLE KORVA_PEC.PARAMETRO_ORDEM_COMPRA_GADO (
  CODIGO_EMPRESA              NUMBER(5) NOT NULL PRIMARY KEY,
  INFORMAR_GUIA_RECOLHIMENTO  NUMBER(1)
);

-- ICMS payment guides of a cattle purchase order.
CREATE TABLE KORVA_PEC.ORDEM_COMPRA_GUIA_REC_ICMS (
  ID_ORDEM_COMPRA_GUIA_REC_ICMS  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_ORDEM_COMPRA_GADO           NUMBER(12) NOT NULL,
  NUMERO_GUIA                    VARCHAR2(60)
);
