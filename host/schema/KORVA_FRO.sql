-- The fleet: vehicles and other equipment, as far as the load lists' vehicle
-- text reads them (the function KORVA_FRO.DESCRICAO_EQUIPAMENTO of the host's
-- emulation returns DESCRICAO for a CODIGO_EQUIPAMENTO).

CREATE TABLE KORVA_FRO.EQUIPAMENTO (
  CODIGO_EQUIPAMENTO  NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO           VARCHAR2(200)
);
