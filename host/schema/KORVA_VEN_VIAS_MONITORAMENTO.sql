-- What the trip-monitoring form's Trafegus trip, Ravex fleet and billed trip
-- read besides KORVA_VEN_ROMANEIO_MONITORAMENTO.sql. It extends tables of
-- KORVA_VEN_SAIDAS (the cities) and KORVA_VEN_VALORES_NOTA (the carriers)
-- as well, so it loads after every KORVA_VEN file (its name sorts after them).

-- The Trafegus trip and the Ravex fleet and billed trip: the load list's
-- situation ('C' cancelled) and final odometer, the invoice's destination
-- state, the order's delivery customer, the places' coordinates and IBGE
-- codes, the carrier's tax number, the fleet types and owners with their
-- capacities (kilograms, cubic metres) and tares, and the Trafegus vehicle id.
ALTER TABLE KORVA_VEN.ROMANEIO ADD (
  SITUACAO  VARCHAR2(1),
  KM_FINAL  NUMBER(9)
);

ALTER TABLE KORVA_MAT.NOTA_SAIDA ADD (
  UF_DEST  VARCHAR2(2)
);

ALTER TABLE KORVA_VEN.PEDIDO ADD (
  CODIGO_CLIENTE_REMESSA  NUMBER(9)
);

ALTER TABLE KORVA_FIN.CLIENTE ADD (
  NOME_FANTASIA   VARCHAR2(100),
  CODIGO_CIDADE   NUMBER(9),
  REFE_LATITUDE   VARCHAR2(20),
  REFE_LONGITUDE  VARCHAR2(20)
);

ALTER TABLE KORVA_FIN.LOCAL_ENTREGA ADD (
  NUMERO         VARCHAR2(10),
  BAIRRO         VARCHAR2(60),
  CEP            VARCHAR2(10),
  CODIGO_CIDADE  NUMBER(9),
  LATITUDE       VARCHAR2(20),
  LONGITUDE      VARCHAR2(20)
);

ALTER TABLE KORVA_FIN.CIDADE ADD (
  CODIGO_MUNICIPIO_IBGE  VARCHAR2(7)
);

ALTER TABLE KORVA_VEN.TRANSPORTADORA ADD (
  CGC  VARCHAR2(20)
);

CREATE TABLE KORVA_FRO.TIPO_FROTA (
  CODIGO_TIPO          NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO            VARCHAR2(100),
  CAPACIDADE_KG        NUMBER(15,3),
  CAPACIDADE_M3        NUMBER(15,3),
  ID_INTEGRACAO_RAVEX  VARCHAR2(60)
);

CREATE TABLE KORVA_FRO.PROPRIETARIO (
  CODIGO_PROPRIETARIO  NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO            VARCHAR2(100),
  CNPJ_CPF             VARCHAR2(20),
  ID_INTEGRACAO_RAVEX  VARCHAR2(60)
);

ALTER TABLE KORVA_FRO.EQUIPAMENTO ADD (
  CODIGO_TIPO             NUMBER(9),
  CODIGO_PROPRIETARIO     NUMBER(9),
  NUMERO_FROTA            VARCHAR2(20),
  TARA_KG                 NUMBER(15,3),
  ID_INTEGRACAO_TRAFEGUS  NUMBER(12)
);
