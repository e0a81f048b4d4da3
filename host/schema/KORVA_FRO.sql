-- KORVA_FRO: the fleet (vehicles and trailers by plate). Only the tables
-- and columns the module reads so far.

CREATE TABLE KORVA_FRO.EQUIPAMENTO (
  ID_EQUIPAMENTO  NUMBER(9) NOT NULL PRIMARY KEY,
  PLACA           VARCHAR2(10),
  UF              VARCHAR2(2)
);
