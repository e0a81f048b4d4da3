-- What the work after an invoice is issued reads and writes: the Supplier
-- Pay credit analysis of the customer, the card and slip data of orders and
-- receivables, the charge accounts' remittance type and slip observation,
-- the trip-monitoring state of load lists and their carriers, the
-- traceability flag of customers, and the product accounts and entry items
-- that the undoing of a billing restores. It extends tables of KORVA_FIN,
-- KORVA_MAT, KORVA_NFE, KORVA_PDV, KORVA_VEN, KORVA_VEN_PEDIDOS and
-- KORVA_VEN_TRANSFERENCIA_CANCELAMENTO, and reads columns of
-- KORVA_VEN_SAIDAS, so it loads after those files (its name sorts after
-- them).

-- FORMA_ANALISE_CREDITO 2: the customer's credit goes through Supplier Pay.
-- ATIVO_SAFE_TRACE 1: the customer takes the traceability file.
ALTER TABLE KORVA_FIN.CLIENTE ADD (
  FORMA_ANALISE_CREDITO     NUMBER(1),
  ID_TIPO_ANALISE_CREDITO   NUMBER(9),
  ATIVO_SAFE_TRACE          NUMBER(1)
);

-- SUPPLIER_ENVIO_NFE_FSDA 1: an invoice issued in FS-DA is billed at Supplier
-- Pay while still in processing.
CREATE TABLE KORVA_FIN.TIPO_ANALISE_CREDITO (
  ID_TIPO_ANALISE_CREDITO  NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO                VARCHAR2(60),
  SUPPLIER_ENVIO_NFE_FSDA  NUMBER(1)
);

-- TIPO_REMESSA: how the account's slips go out ("SM" the bank-slip screen,
-- "PM"/"PA" the registration service; null reads as "SM").
ALTER TABLE KORVA_FIN.CONTA_CORRENTE ADD (
  TIPO_REMESSA               VARCHAR2(2),
  UTILIZA_OBSERVACAO_BOLETO  NUMBER(1),
  OBSERVACAO_BOLETO          VARCHAR2(2000)
);

ALTER TABLE KORVA_FIN.BANCO ADD (
  SEQUENCIAL_CONTA_CORRENTE  NUMBER(9),
  OBSERVACAO_BOLETO          VARCHAR2(2000)
);

ALTER TABLE KORVA_FIN.PARAMETROS ADD (
  SEQ_CONTA_CORRENTE_DEFAULT  NUMBER(9)
);

-- A receivable's charge species, account, bank number ("nosso número"),
-- settlement and registration id (with the remittance type of the account
-- it was registered through); SUPPLIER_CODIGO_AUTORIZACAO when Supplier Pay
-- charges it.
ALTER TABLE KORVA_FIN.TITULO_RECEBER ADD (
  ID_ESPECIE_COBRANCA          NUMBER(9),
  VALOR_ABERTO                 NUMBER(15,2),
  DATA_BAIXA                   DATE,
  NUMERO_TITULO_BANCO          VARCHAR2(30),
  CODIGO_BANCO                 NUMBER(5),
  SEQUENCIAL_CONTA_CORRENTE    NUMBER(9),
  SEQ_CONTA_CORRESPONDENTE     NUMBER(9),
  SUPPLIER_CODIGO_AUTORIZACAO  VARCHAR2(60),
  ID_INTEGRACAO_PLUGBOLETO     VARCHAR2(60),
  TIPO_REMESSA                 VARCHAR2(2)
);

ALTER TABLE KORVA_NFE.NOTA_FISCAL ADD (
  SUPPLIER_PAY_DATA_CANCELADA  DATE
);

-- Whether the outgoing note is distributed, and the billed order it came
-- from (its own charge species, used when its order has none, is in
-- KORVA_VEN_SAIDAS.sql).
ALTER TABLE KORVA_MAT.NOTA_SAIDA ADD (
  DISTRIBUIR                  NUMBER(1),
  SEQUENCIAL_PEDIDO_FATURADO  NUMBER(12)
);

ALTER TABLE KORVA_VEN.PEDIDO ADD (
  SUPPLIER_CODIGO_TRANSACAO  VARCHAR2(60),
  CODIGO_REPRESENTANTE       NUMBER(9),
  COMPOSICAO_COMISSAO        VARCHAR2(1)
);

-- STATUS_MONITORAMENTO: P pending, A sent, M sent by hand, C cancelled.
ALTER TABLE KORVA_VEN.ROMANEIO ADD (
  ID_TRANSPORTADORA             NUMBER(9),
  STATUS_MONITORAMENTO          VARCHAR2(1),
  PROTOCOLO_ENVIO_MONI          NUMBER(12),
  DATA_ENVIO_MONITORAMENTO      DATE,
  USUARIO_ENVIO_MONITORAMENTO   VARCHAR2(30)
);

ALTER TABLE KORVA_VEN.TRANSPORTADORA ADD (
  UTILIZA_SISTEMA_MONITORAMENTO  NUMBER(1)
);

-- The product accounts whose goods move between products on reclassification;
-- an order item names the account it entered through.
CREATE TABLE KORVA_VEN.CONTA_CORRENTE_PRODUTO (
  SEQUENCIAL_CONTA_CORRENTE_PRODUTO  NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_PRODUTO                 NUMBER(9) NOT NULL
);

ALTER TABLE KORVA_VEN.ITEM_PEDIDO ADD (
  SEQ_CONTA_CORRENTE_ENTRADA  NUMBER(12)
);

ALTER TABLE KORVA_MAT.MATERIAL ADD (
  TIPO_ITEM_EFD  VARCHAR2(2)
);

-- An entry note's item: its material and quantity (the units a retained
-- ICMS-ST control shares).
ALTER TABLE KORVA_MAT.ITEM_ENTRADA ADD (
  CODIGO_MATERIAL  NUMBER(9),
  QUANTIDADE       NUMBER(15,3)
);

-- The point of sale's coupons belong to a company and an order category;
-- the category names the marketplace intermediary of its sales.
ALTER TABLE KORVA_PDV.CUPOM ADD (
  CODIGO_EMPRESA               NUMBER(5),
  SEQUENCIAL_CATEGORIA_PEDIDO  NUMBER(9)
);

CREATE TABLE KORVA_PDV.CATEGORIA_PEDIDO (
  SEQUENCIAL_CATEGORIA_PEDIDO  NUMBER(9) NOT NULL PRIMARY KEY,
  CNPJ_INTERMEDIADOR           VARCHAR2(20),
  IDENTIFICACAO_PERFIL         VARCHAR2(60),
  -- whether the category's coupons go through an intermediary (NFC-e indIntermed)
  UTILIZA_INTERMEDIADOR        NUMBER(1)
);

-- The manifest's document model code (null reads as "58").
ALTER TABLE KORVA_FIS.MDFE ADD (
  MODELO_CODIGO_DOCUMENTO  VARCHAR2(2)
);
