-- KORVA_PDV: the point of sale (coupons and their document models). Only the
-- tables and columns the module reads so far.

CREATE TABLE KORVA_PDV.MODELO_DOCUMENTO_EFD (
  ID_MODELO_DOCUMENTO_EFD  NUMBER(9) NOT NULL PRIMARY KEY,
  CODIGO                   VARCHAR2(5),
  DESCRICAO                VARCHAR2(100)
);

-- One row per coupon (NFC-e or SAT); SITUACAO 'B' = not transmitted.
CREATE TABLE KORVA_PDV.CUPOM (
  ID_CUPOM                 NUMBER(12) NOT NULL PRIMARY KEY,
  ID_MODELO_DOCUMENTO_EFD  NUMBER(9),
  SITUACAO                 VARCHAR2(1)
);

-- When each published technical note comes into force, per document model
-- and environment letter (P production, H homologation), optionally per
-- company (a row without company serves them all).
CREATE TABLE KORVA_PDV.NOTA_TECNICA (
  CODIGO_NOTA     VARCHAR2(10) NOT NULL,
  VERSAO          VARCHAR2(10) NOT NULL,
  MODELO          VARCHAR2(2) NOT NULL,
  AMBIENTE        VARCHAR2(1) NOT NULL,
  CODIGO_EMPRESA  NUMBER(5),
  DATA_VIGENCIA   DATE NOT NULL
);
