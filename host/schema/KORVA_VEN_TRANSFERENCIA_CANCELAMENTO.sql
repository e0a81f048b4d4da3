-- What the cancellation of an invoice reads and writes besides its state:
-- the justification, the manifests that list it, the return occurrences and
-- physical receptions of its order, the items loaded by reader, and the
-- composite and similar products that keep a shipment from moving as a
-- whole. It extends tables of KORVA_NFE, KORVA_VEN, KORVA_VEN_PEDIDOS,
-- KORVA_VEN_ROMANEIO and KORVA_VEN_TRANSFERENCIA, so it loads after those
-- files (its name sorts after them).

ALTER TABLE KORVA_NFE.NOTA_FISCAL ADD (
  JUSTIFICATIVA_CANCELAMENTO  VARCHAR2(256)
);

-- The invoices a cargo manifest carries.
CREATE TABLE KORVA_FIS.MDFE_DOCUMENTO (
  ID_MDFE_DOCUMENTO  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_MDFE            NUMBER(12) NOT NULL,
  ID_NOTA_FISCAL     NUMBER(12)
);

-- Sales settings of a cancellation: a "Desistência da Venda" needs a closed
-- physical reception; receptions may be made automatically.
ALTER TABLE KORVA_VEN.PARAMETROS ADD (
  EXIGE_RECEPCAO_CANCELAMENTO  NUMBER(1) DEFAULT 0,
  REALIZA_RECEPCAO_AUTO        NUMBER(1) DEFAULT 0
);

-- 1: a transfer of the category's boxes drops their reception consistency.
ALTER TABLE KORVA_VEN.CATEGORIA_PEDIDO ADD (
  GERA_CONSISTENCIA_ENTRADA  NUMBER(1) DEFAULT 0
);

-- MODO_EMBARQUE 'L': the item was loaded by reader (box labels read one by
-- one). The shipped quantity and weight are recomputed from the boxes by
-- KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO.
ALTER TABLE KORVA_VEN.ITEM_PEDIDO ADD (
  MODO_EMBARQUE        VARCHAR2(1),
  QUANTIDADE_EXPEDIDA  NUMBER(15,3),
  PESO_EXPEDIDO        NUMBER(15,3)
);

-- EXPEDIDO 1: the load list left the plant.
ALTER TABLE KORVA_VEN.ROMANEIO ADD (
  EXPEDIDO  NUMBER(1) DEFAULT 0
);

-- ROMANEIO_COMPOSICAO 1: the product ships as a composition of others.
ALTER TABLE KORVA_VEN.PRODUTO ADD (
  ROMANEIO_COMPOSICAO  NUMBER(1) DEFAULT 0,
  CODIGO_MATERIAL      NUMBER(9)
);

ALTER TABLE KORVA_VEN.ENTIDADE ADD (
  NOME_FANTASIA  VARCHAR2(200)
);

-- Materials; COMPOSICAO_VIRTUAL 1 for a material made of others only on
-- paper (KORVA_MAT.COMPOSICAO_VIRTUAL reads it).
CREATE TABLE KORVA_MAT.MATERIAL (
  CODIGO_MATERIAL     NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO           VARCHAR2(100),
  COMPOSICAO_VIRTUAL  NUMBER(1) DEFAULT 0
);

-- A composite product and each product it holds (QUANTIDADE: how many of
-- that product, when the composition says).
CREATE TABLE KORVA_VEN.COMPOSICAO (
  ID_COMPOSICAO            NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_PRODUTO       NUMBER(9) NOT NULL,
  SEQUENCIAL_PRODUTO_ITEM  NUMBER(9) NOT NULL,
  QUANTIDADE               NUMBER(15,3)
);

-- Similar products: a product that may be shipped in place of another.
CREATE TABLE KORVA_VEN.GRUPO_PRODUTO (
  ID_GRUPO_PRODUTO     NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_PRODUTO   NUMBER(9) NOT NULL,
  PRODUTO_SUBSTITUIDO  NUMBER(9)
);

-- Return occurrences: an order with an item here cannot have its invoice
-- cancelled.
CREATE TABLE KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (
  ID_BOLETIM_OCORRENCIA_DEV_ITEM  NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_PEDIDO               NUMBER(12) NOT NULL
);

-- Physical receptions of goods that came back (TIPO_RECEPCAO 'N' normal),
-- closed once DATA_ENCERRAMENTO is set, for the outgoing note they return;
-- or of goods bought, under the supplier's note and series.
CREATE TABLE KORVA_VEN.RECEPCAO_PRODUTO (
  ID_RECEPCAO_PRODUTO    NUMBER(12) NOT NULL PRIMARY KEY,
  CODIGO_EMPRESA         NUMBER(5),
  SEQUENCIAL_NOTA_SAIDA  NUMBER(12),
  TIPO_RECEPCAO          VARCHAR2(1),
  DATA_RECEPCAO          DATE,
  DATA_ENCERRAMENTO      DATE,
  CODIGO_FORNECEDOR      NUMBER(9),
  NUMERO_NOTA            NUMBER(9),
  SERIE                  VARCHAR2(3)
);

-- The products received, each with its warehouse, quantity and weight.
CREATE TABLE KORVA_VEN.ITEM_RECEPCAO_PRODUTO (
  ID_ITEM_RECEPCAO_PRODUTO  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_RECEPCAO_PRODUTO       NUMBER(12) NOT NULL,
  SEQUENCIAL_PRODUTO        NUMBER(9),
  CODIGO_ALMOXARIFADO       NUMBER(5),
  QUANTIDADE                NUMBER(15,3),
  PESO                      NUMBER(15,3)
);
