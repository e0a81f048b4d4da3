-- Meat traceability (SafeTrace): the sales parameters of the send, the
-- documents stored per load list and per order, and the slaughter, deboning
-- and reception data the documents carry. It extends tables of KORVA_PCP,
-- KORVA_PEC, KORVA_VEN_TRANSFERENCIA*.sql and KORVA_VEN_SAIDAS.sql, so it
-- loads after those files (its name sorts after them). The slaughter side
-- of a plant that supplies raw material is the same tables behind the
-- plant's database link (KORVA.UNIDADE.DBLINK).

-- The company's traceability settings: the service's address, user and
-- password (handed to the traceability library), the failure notice's
-- recipient and automatic text. HOST_SAFE_TRACE is kept and not read.
ALTER TABLE KORVA_VEN.PARAMETROS ADD (
  HOST_SAFE_TRACE           VARCHAR2(200),
  URL_SAFE_TRACE            VARCHAR2(400),
  USUARIO_SAFE_TRACE        VARCHAR2(100),
  SENHA_SAFE_TRACE          VARCHAR2(100),
  DESTINATARIO_SAFE_TRACE   VARCHAR2(400),
  ID_AUTO_TEXTO_SAFE_TRACE  NUMBER(9)
);

-- One stored document per load list (SITUACAO "E" sent, "P" pending) and
-- one per order.
CREATE TABLE KORVA_VEN.SAFETRACE (
  ID_SAFETRACE         NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_ROMANEIO  NUMBER(12) NOT NULL,
  XML_REMESSA          CLOB,
  DATA_GERACAO         DATE,
  USUARIO_GERACAO      VARCHAR2(30),
  SITUACAO             VARCHAR2(1),
  ENVIADO_MANUAL       NUMBER(1) DEFAULT 0,
  DATA_ENVIO           DATE,
  USUARIO_ENVIO        VARCHAR2(30)
);

CREATE SEQUENCE KORVA_VEN.SQ_SAFETRACE START WITH 1 INCREMENT BY 1;

CREATE TABLE KORVA_VEN.SAFETRACE_PEDIDO (
  ID_SAFETRACE_PEDIDO  NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_PEDIDO    NUMBER(12) NOT NULL,
  XML_REMESSA          CLOB,
  DATA_GERACAO         DATE,
  USUARIO_GERACAO      VARCHAR2(30),
  SITUACAO             VARCHAR2(1),
  ENVIADO_MANUAL       NUMBER(1) DEFAULT 0
);

CREATE SEQUENCE KORVA_VEN.SQ_SAFETRACE_PEDIDO START WITH 1 INCREMENT BY 1;

-- A product's EAN codes per company and standard ("13" for EAN-13); the
-- product's own barcode when it has none.
CREATE TABLE KORVA_VEN.PRODUTO_EAN (
  ID_PRODUTO_EAN      NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_PRODUTO  NUMBER(9) NOT NULL,
  CODIGO_EMPRESA      NUMBER(5),
  PADRAO              VARCHAR2(2),
  CODIGO_EAN          VARCHAR2(20)
);

ALTER TABLE KORVA_VEN.PRODUTO ADD (
  CODIGO_BARRAS  VARCHAR2(20)
);

-- The plants of the group: a company's database link, when its data live
-- in a database of its own.
CREATE TABLE KORVA.UNIDADE (
  CODIGO_EMPRESA  NUMBER(5) NOT NULL PRIMARY KEY,
  DESCRICAO       VARCHAR2(100),
  DBLINK          VARCHAR2(128)
);

-- A lot: its production and slaughter dates, its expedition pallet, the
-- quarter it is (a carcass lot) or the boning weighing that made it (a cut),
-- and the reception item when it came from another plant.
ALTER TABLE KORVA_PCP.LOTE_ENTRADA ADD (
  DATA_PRODUCAO             DATE,
  DATA_ABATE                DATE,
  PALETE_EXPEDICAO          VARCHAR2(20),
  ID_QUARTEIO               NUMBER(12),
  ID_PESAGEM_DESOSSA        NUMBER(12),
  ID_ITEM_RECEPCAO_PRODUTO  NUMBER(12)
);

-- The slaughter date and SIF of the raw material a production order took in.
ALTER TABLE KORVA_PCP.ORDEM_PRODUCAO ADD (
  DATA_ABATE  DATE,
  CODIGO_SIF  VARCHAR2(10)
);

-- Product families (the quarter's cut: "Dianteiro", "Traseiro"...).
CREATE TABLE KORVA_PCP.FAMILIA (
  ID_FAMILIA  NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO   VARCHAR2(100)
);

-- A quarter of a slaughtered animal: its side (1 or 2) and family.
CREATE TABLE KORVA_PCP.QUARTEIO (
  ID_QUARTEIO        NUMBER(12) NOT NULL PRIMARY KEY,
  ID_REGISTRO_ABATE  NUMBER(12),
  ID_FAMILIA         NUMBER(9),
  LADO               VARCHAR2(1)
);

-- A boning weighing takes in one lot (a quarter, or a cut of an earlier
-- deboning).
ALTER TABLE KORVA_PEC.PESAGEM_DESOSSA ADD (
  ID_LOTE_ENTRADA  NUMBER(12)
);

ALTER TABLE KORVA_PEC.LOTE_ABATE ADD (
  NUMERO_LOTE           NUMBER(9),
  ID_ORDEM_COMPRA_GADO  NUMBER(12)
);

-- One slaughtered animal.
CREATE TABLE KORVA_PEC.REGISTRO_ABATE (
  ID_REGISTRO_ABATE     NUMBER(12) NOT NULL PRIMARY KEY,
  ID_LOTE_ABATE         NUMBER(12),
  CODIGO_EMPRESA        NUMBER(5),
  SEQUENCIAL_ABATE      NUMBER(9),
  SEXO                  VARCHAR2(1),
  QTDE_DENTES           NUMBER(2),
  ID_QUALIDADE_CARCACA  NUMBER(9)
);

-- The hot-carcass weights of the two sides.
CREATE TABLE KORVA_PEC.CARCACA_PESAGEM (
  ID_CARCACA_PESAGEM  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_REGISTRO_ABATE   NUMBER(12) NOT NULL,
  PESO_BANDA1         NUMBER(15,3),
  PESO_BANDA2         NUMBER(15,3)
);

-- Carcass finish.
CREATE TABLE KORVA_PEC.QUALIDADE_CARCACA (
  ID_QUALIDADE_CARCACA  NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO             VARCHAR2(100)
);

CREATE TABLE KORVA_PEC.ORDEM_COMPRA_GADO (
  ID_ORDEM_COMPRA_GADO  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_PROPRIEDADE_RURAL  NUMBER(9)
);

-- The producer invoices of a purchase, its receptions (with the animal
-- transit permit, GTA) and the species groups of the animals received.
CREATE TABLE KORVA_PEC.NOTA_PRODUTOR (
  ID_NOTA_PRODUTOR      NUMBER(12) NOT NULL PRIMARY KEY,
  ID_ORDEM_COMPRA_GADO  NUMBER(12) NOT NULL,
  NUMERO_NOTA           VARCHAR2(20)
);

CREATE TABLE KORVA_PEC.RECEPCAO_GADO (
  ID_RECEPCAO_GADO      NUMBER(12) NOT NULL PRIMARY KEY,
  ID_ORDEM_COMPRA_GADO  NUMBER(12) NOT NULL,
  NUMERO_GTA            VARCHAR2(20)
);

CREATE TABLE KORVA_PEC.GRUPO_ESPECIE (
  ID_GRUPO_ESPECIE  NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO         VARCHAR2(100)
);

CREATE TABLE KORVA_PEC.ITEM_RECEPCAO_GADO (
  ID_ITEM_RECEPCAO_GADO  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_RECEPCAO_GADO       NUMBER(12) NOT NULL,
  ID_GRUPO_ESPECIE       NUMBER(9)
);

-- A rural property's tax number, NIRF and environmental register (CAR);
-- its city's coordinates.
ALTER TABLE KORVA_VEN.PROPRIEDADE_RURAL ADD (
  CPF_CNPJ  VARCHAR2(20),
  NIRF      VARCHAR2(20),
  CAR       VARCHAR2(60)
);

ALTER TABLE KORVA_FIN.CIDADE ADD (
  LATITUDE   VARCHAR2(20),
  LONGITUDE  VARCHAR2(20)
);

-- A received product's slaughter date and SIF; the reception consistency
-- record names the company the goods came from.
ALTER TABLE KORVA_VEN.ITEM_RECEPCAO_PRODUTO ADD (
  DATA_ABATE  DATE,
  CODIGO_SIF  VARCHAR2(10)
);

ALTER TABLE KORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO ADD (
  ID_ITEM_RECEPCAO_PRODUTO  NUMBER(12),
  CODIGO_EMPRESA_ORIGEM     NUMBER(5)
);
