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
