-- Orders, their lots and outgoing invoices, as far as the certificate and
-- permit printing reads them (the host's item query and the module's edible
-- check and lot stamp). It extends tables of KORVA_FIS, KORVA_FIN and
-- KORVA_VEN, so it loads after those files (its name sorts after them).

ALTER TABLE KORVA_FIS.EMPRESA ADD (
  SIF                     NUMBER(6),
  ESTABELECIMENTO_ORIGEM  VARCHAR2(100),
  NOME_FANTASIA           VARCHAR2(60)
);

ALTER TABLE KORVA_FIN.CLIENTE ADD (
  CIDADE    VARCHAR2(100),
  ENDERECO  VARCHAR2(200)
);

-- 1 when the product is edible; the layouts pick their edible geometry.
-- PRODUCAO_VALIDADE: the production and expiry text some layouts print
-- under the item.
ALTER TABLE KORVA_VEN.PRODUTO ADD (
  COMESTIVEL             NUMBER(1),
  DESCRICAO_CERTIFICADO  VARCHAR2(100),
  NATUREZA_VOLUME        VARCHAR2(30),
  PRODUCAO_VALIDADE      VARCHAR2(200)
);

-- What the company's certificates print; DATA_FATURAMENTO is the company's
-- current billing date (KORVA_VEN.PKG_NOTA_SAIDA.DATA_FATURAMENTO).
ALTER TABLE KORVA_VEN.PARAMETROS ADD (
  IMPRIME_DADOS_CERTIFICADO  NUMBER(1) DEFAULT 0,
  SOMA_FRETE_NOTA            NUMBER(1) DEFAULT 0,
  DATA_FATURAMENTO           DATE
);

CREATE TABLE KORVA_VEN.PEDIDO (
  SEQUENCIAL_PEDIDO       NUMBER(12) NOT NULL PRIMARY KEY,
  CODIGO_EMPRESA          NUMBER(5) NOT NULL,
  CODIGO_CLIENTE          NUMBER(9),
  MARCA                   VARCHAR2(60),
  OBSERVACAO_CERTIFICADO  VARCHAR2(2000),
  -- 1 for a re-delivery order.
  REENTREGA               NUMBER(1) DEFAULT 0,
  -- The branch observation sent with the order's invoices.
  OBS_CONT                VARCHAR2(60),
  ID_ESPECIE_COBRANCA     NUMBER(9),
  ID_CATEGORIA_PEDIDO     NUMBER(9)
);

CREATE TABLE KORVA_VEN.ITEM_PEDIDO (
  SEQUENCIAL_ITEM_PEDIDO  NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_PEDIDO       NUMBER(12) NOT NULL,
  SEQUENCIAL_PRODUTO      NUMBER(9) NOT NULL,
  QUANTIDADE              NUMBER(15,3),
  PESO                    NUMBER(15,3)
);

CREATE TABLE KORVA_VEN.ITEM_PEDIDO_LOTE (
  ID_ITEM_PEDIDO_LOTE     NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_ITEM_PEDIDO  NUMBER(12) NOT NULL
);

-- Outgoing invoices; STATUS G in issue, I issued, C cancelled, R denied.
CREATE TABLE KORVA_MAT.NOTA_SAIDA (
  SEQUENCIAL_NOTA_SAIDA  NUMBER(12) NOT NULL PRIMARY KEY,
  CODIGO_EMPRESA         NUMBER(5) NOT NULL,
  SEQUENCIAL_PEDIDO      NUMBER(12),
  NUMERO_NOTA            NUMBER(9),
  SERIE                  VARCHAR2(3),
  STATUS                 VARCHAR2(1),
  DATA_EMISSAO           DATE,
  PLACA_VEICULO          VARCHAR2(10),
  DESCRICAO_VEICULO      VARCHAR2(60),
  NUMERO_LACRE           VARCHAR2(30),
  HORA_LACRE             VARCHAR2(5),
  SEQUENCIAL_ROMANEIO    NUMBER(12),
  -- The NF-e of the note, and the observation printed in its body.
  ID_NOTA_FISCAL         NUMBER(12),
  OBSERVACOES_CORPO      VARCHAR2(4000)
);

CREATE TABLE KORVA_VEN.ITEM_SAIDA_PRODUTO (
  ID_ITEM_SAIDA_PRODUTO  NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_NOTA_SAIDA  NUMBER(12) NOT NULL,
  SEQUENCIAL_PRODUTO     NUMBER(9) NOT NULL,
  QUANTIDADE             NUMBER(15,3),
  PESO                   NUMBER(15,3)
);
