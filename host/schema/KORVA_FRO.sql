-- KORVA_FRO: the fleet (vehicles, trailers and other equipment), as far as
-- the module reads it: the load lists' vehicle text (the function
-- KORVA_FRO.DESCRICAO_EQUIPAMENTO of the host's emulation returns DESCRICAO
-- for a CODIGO_EQUIPAMENTO) and the state of a plate
-- (KORVA_FRO.PKG_EQUIPAMENTO.UF_PLACA).

CREATE TABLE KORVA_FRO.EQUIPAMENTO (
  CODIGO_EQUIPAMENTO  NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO           VARCHAR2(200),
  PLACA               VARCHAR2(10),
  UF                  VARCHAR2(2)
);
