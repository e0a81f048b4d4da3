-- What the freight letters and the fuelling orders of a trip read beyond
-- the trip tables (KORVA_FIS.sql): the CT-e's issuer, its subcontractor
-- and advance; the carrier parameter that drops the letter's header; the
-- inbound note generated for a letter; the drivers' licences and the
-- fleet's brands, fuels and plate cities. It extends KORVA_FIS.CTE
-- (KORVA_FIS_CTE.sql), KORVA_VEN.PARAMETROS, KORVA_MAT.NOTA_ENTRADA and
-- KORVA_FRO.EQUIPAMENTO, so its name sorts after their files.

ALTER TABLE KORVA_FIS.CTE ADD (
  USUARIO_CRIACAO             VARCHAR2(30),
  MODELO                      VARCHAR2(2),
  SUBCONTRATADO_ID_ENTIDADE   NUMBER(9),
  SUBCONTRATADO_ADIANTAMENTO  NUMBER(15,2),
  PRODUTO_PREDOMINANTE        VARCHAR2(60)
);

-- A carrier's own parameters: RETIRAR_CABECALHO_CARTA_FRETE 1 prints the
-- letter's header only on transport contracts (letters with a CIOT).
ALTER TABLE KORVA_VEN.PARAMETROS ADD (
  SEQUENCIAL_TRANSPORTADORA      NUMBER(9),
  RETIRAR_CABECALHO_CARTA_FRETE  NUMBER(1)
);

ALTER TABLE KORVA_MAT.NOTA_ENTRADA ADD (
  SEQUENCIAL_CARTA_FRETE  NUMBER(12)
);
CREATE SEQUENCE KORVA_MAT.SQ_NOTA_ENTRADA_CARTA_FRETE START WITH 900000 INCREMENT BY 1;

-- A driver's licence and social-security number, by the driver's entity.
CREATE TABLE KORVA_FRO.MOTORISTA (
  ID_ENTIDADE        NUMBER(9) NOT NULL PRIMARY KEY,
  CNH                VARCHAR2(20),
  DATA_VALIDADE_CNH  DATE,
  NUMERO_PIS         VARCHAR2(20)
);

CREATE TABLE KORVA_FIS.MARCA_BEM (
  ID_MARCA_BEM  NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO     VARCHAR2(60)
);
CREATE TABLE KORVA_FRO.COMBUSTIVEL (
  CODIGO_COMBUSTIVEL  NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO           VARCHAR2(60)
);
ALTER TABLE KORVA_FRO.EQUIPAMENTO ADD (
  ID_MARCA_BEM        NUMBER(9),
  CIDADE_PLACA        VARCHAR2(60),
  CODIGO_COMBUSTIVEL  NUMBER(9)
);
