-- Shipped-box transfers between orders, locally and through the MASTER
-- link: the order, item and box columns a transfer reads and writes, the
-- label-control rows and the reception consistency. It extends tables of
-- KORVA_VEN_PEDIDOS.sql, so it loads after that file (its name sorts after
-- it).

ALTER TABLE KORVA_VEN.PEDIDO ADD (
  NUMERO_PEDIDO  NUMBER(12),
  DATA_EMISSAO   DATE,
  SITUACAO       VARCHAR2(1)
);

-- EXPEDIDO: 1 once boxes were shipped to the item.
ALTER TABLE KORVA_VEN.ITEM_PEDIDO ADD (
  EXPEDIDO  NUMBER(1) DEFAULT 0
);

-- One row per box label; a transfer copies a box to another database with a
-- new id and leaves the account and return columns empty.
ALTER TABLE KORVA_VEN.ITEM_PEDIDO_LOTE ADD (
  ID_LOTE                    NUMBER(12),
  PESO                       NUMBER(15,3),
  NUMERO_CAIXA               NUMBER(12),
  DATA_PRODUCAO              DATE,
  SEQUENCIAL_PRODUTO         NUMBER(9),
  QUANTIDADE                 NUMBER(15,3),
  DATA_MOVIMENTACAO          DATE,
  PESO_EMBALAGEM             NUMBER(15,3),
  DISTRIBUIDO                NUMBER(1),
  ID_LOTE_VALIDADE           NUMBER(12),
  ID_ITEM_PRATELEIRA         NUMBER(12),
  CODIGO_ALMOXARIFADO        NUMBER(5),
  LIBERADO                   NUMBER(1),
  USUARIO_CRIACAO            VARCHAR2(30),
  SEQUENCIAL_CONTA_CORRENTE  NUMBER(12),
  DATA_DEVOLUCAO             DATE,
  ID_ITEM_RECEPCAO_PRODUTO   NUMBER(12),
  ID_ITEM_SAIDA_PRODUTO      NUMBER(12),
  CONTA_CORRENTE_CANCELADA   NUMBER(1)
);

CREATE SEQUENCE KORVA_VEN.SQ_ITEM_PEDIDO_LOTE START WITH 1 INCREMENT BY 1;

-- One row per box moved between two orders; a move back removes it.
CREATE TABLE KORVA_VEN.CONTROLE_ETIQUETA (
  ID_CONTROLE_ETIQUETA       NUMBER(12) NOT NULL PRIMARY KEY,
  NUMERO_CAIXA               NUMBER(12),
  SEQUENCIAL_PEDIDO_ORIGEM   NUMBER(12),
  SEQUENCIAL_PEDIDO_DESTINO  NUMBER(12),
  DATA_TRANSFERENCIA         DATE,
  USUARIO_TRANSFERENCIA      VARCHAR2(30)
);

CREATE SEQUENCE KORVA_VEN.SQ_CONTROLE_ETIQUETA START WITH 1 INCREMENT BY 1;

CREATE TABLE KORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO (
  ID_CONSISTENCIA_ITEM_RECEPCAO  NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_PEDIDO              NUMBER(12),
  NUMERO_CAIXA                   NUMBER(12)
);
