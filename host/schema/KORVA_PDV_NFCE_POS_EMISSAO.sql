-- KORVA_PDV, what a coupon's cancellation reads besides the coupon: when the
-- coupon was created and the PDVs' cash closings (a coupon of a closed
-- cash is no longer cancelled here).

ALTER TABLE KORVA_PDV.CUPOM ADD (
  CRIACAO_DATA  DATE
);

-- One row per closing of a PDV's cash.
CREATE TABLE KORVA_PDV.FECHAMENTO (
  ID_FECHAMENTO    NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_PDV   NUMBER(9) NOT NULL,
  DATA_FECHAMENTO  DATE NOT NULL
);
