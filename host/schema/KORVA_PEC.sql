-- KORVA_PEC: cattle purchase and slaughter. Only the tables and columns the
-- module reads so far.

-- The settlement of a cattle purchase order and the slaughter lots it pays.
CREATE TABLE KORVA_PEC.ACERTO (
  ID_ACERTO             NUMBER(12) NOT NULL PRIMARY KEY,
  ID_ORDEM_COMPRA_GADO  NUMBER(12)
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
