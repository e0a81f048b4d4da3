-- KORVA_VEN: sales (products). Only the tables and columns the module reads
-- so far.

CREATE TABLE KORVA_VEN.PRODUTO (
  SEQUENCIAL_PRODUTO       NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO                VARCHAR2(100),
  ID_CLASSIFICACAO_FISCAL  NUMBER(9),
  -- 1 when the product is a fuel taxed once at its origin (monophasic).
  TRIBUTACAO_MONOFASICA    NUMBER(1)
);

-- Sales settings per company.
CREATE TABLE KORVA_VEN.PARAMETROS (
  CODIGO_EMPRESA            NUMBER(5) NOT NULL PRIMARY KEY,
  PERMITE_CONTIGENCIA_FSDA  NUMBER(1),
  -- The manager's switches: NF-e use (else pre-printed forms), trip
  -- monitoring and its layout ('R' SOAP, 'T' REST), traceability...
  UTILIZA_NFE                     NUMBER(1),
  UTILIZA_MONITORAMENTO_VIAGEM    NUMBER(1),
  LAYOUT_INTEGRACAO               VARCHAR2(1),
  INTEGRA_SAFE_TRACE              NUMBER(1),
  IMPRIME_RECIBO_PGTO_ENTREGA     NUMBER(1),
  NAO_ENVIAR_TRANSP_OP_INTERMUN   NUMBER(1),
  ID_DOCUMENTO_TERMO_COMPROMISSO  NUMBER(9),
  -- 1: the container's cover value goes as a contributor observation.
  INFORMA_VALOR_CONTAINER         NUMBER(1),
  -- The series of the company's service invoices (NFS-e).
  SERIE_NFSE                      VARCHAR2(3)
);

-- Addresses of an entity by purpose ("FA": invoicing).
CREATE TABLE KORVA_VEN.ENTIDADE_EMAIL (
  ID_ENTIDADE_EMAIL  NUMBER(9) NOT NULL PRIMARY KEY,
  ID_ENTIDADE        NUMBER(9) NOT NULL,
  TIPO_MAIL          VARCHAR2(2),
  EMAIL              VARCHAR2(200)
);

-- Carriers and the entity that each one is.
CREATE TABLE KORVA_VEN.TRANSPORTADORA (
  ID_TRANSPORTADORA  NUMBER(9) NOT NULL PRIMARY KEY,
  ID_ENTIDADE        NUMBER(9)
);

-- How many units of an entry note's item with retained ICMS-ST each output
-- note used, and how many are left.
CREATE TABLE KORVA_VEN.CONTROLE_ICMSST_RETIDO (
  ID_CONTROLE_ICMSST_RETIDO  NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_NOTA_ENTRADA    NUMBER(12),
  CODIGO_MATERIAL            NUMBER(9),
  SEQUENCIAL_NOTA_SAIDA      NUMBER(12),
  UNIDADES_UTILIZADAS        NUMBER(15,3),
  UNIDADES_DISPONIVEIS       NUMBER(15,3)
);

-- Load lists; a transhipped load list (TRANSBORDO_CARGA 1) travels with its
-- master load list.
CREATE TABLE KORVA_VEN.ROMANEIO (
  SEQUENCIAL_ROMANEIO         NUMBER(12) NOT NULL PRIMARY KEY,
  CODIGO_EMPRESA              NUMBER(5),
  SEQUENCIAL_ROMANEIO_MESTRE  NUMBER(12),
  TRANSBORDO_CARGA            NUMBER(1) DEFAULT 0,
  PLACA_CARRETA1              VARCHAR2(10),
  PLACA_CARRETA2              VARCHAR2(10)
);

-- Card transactions of an order (OPERACAO 'F' the pre-authorisation).
CREATE TABLE KORVA_VEN.HISTORICO_TRANSACAO_CARTAO (
  ID_HISTORICO_TRANSACAO_CARTAO  NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_PEDIDO              NUMBER(12) NOT NULL,
  DATA                           DATE,
  OPERACAO                       VARCHAR2(1),
  BANDEIRA                       VARCHAR2(30),
  CODIGO_AUTORIZACAO             VARCHAR2(30),
  STATUS                         NUMBER(2),
  VALOR                          NUMBER(15,2),
  VIGENCIA_AUTORIZACAO           DATE
);

-- Order categories: the marketplace intermediary of their sales.
CREATE TABLE KORVA_VEN.CATEGORIA_PEDIDO (
  ID_CATEGORIA_PEDIDO    NUMBER(9) NOT NULL PRIMARY KEY,
  CNPJ_INTERMEDIADOR     VARCHAR2(20),
  IDENTIFICACAO_PERFIL   VARCHAR2(60)
);

-- Customer returns: the return, the entry notes that took the goods back,
-- and its items.
CREATE TABLE KORVA_VEN.DEVOLUCAO_CLIENTE (
  ID_DEVOLUCAO_CLIENTE  NUMBER(12) NOT NULL PRIMARY KEY
);

CREATE TABLE KORVA_VEN.DEVOLUCAO_CLIENTE_NOTA (
  ID_DEVOLUCAO_CLIENTE_NOTA  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_DEVOLUCAO_CLIENTE       NUMBER(12) NOT NULL,
  SEQUENCIAL_NOTA_ENTRADA    NUMBER(12) NOT NULL
);

CREATE TABLE KORVA_VEN.DEVOLUCAO_CLIENTE_ITEM (
  ID_DEVOLUCAO_CLIENTE_ITEM  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_DEVOLUCAO_CLIENTE       NUMBER(12) NOT NULL
);
