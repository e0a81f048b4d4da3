-- KORVA_PDV, the point of sale's issue of coupons as NFC-e (or as NF-e):
-- the PDVs and their company's parameters, the coupon's columns the TX2
-- body and the state writes read, its items and payments, the emission-type
-- log, and the batch sequence. The tables of KORVA_PDV.sql stay there.

-- The point of sale's manager parameters, one row per company.
CREATE TABLE KORVA_PDV.PARAMETROS (
  CODIGO_EMPRESA               NUMBER(5) NOT NULL PRIMARY KEY,
  EDOC_USUARIO                 VARCHAR2(60),
  EDOC_HOST                    VARCHAR2(100),
  EDOC_PORTA                   VARCHAR2(10),
  EDOC_GRUPO                   VARCHAR2(60),
  EDOC_SENHA                   VARCHAR2(60),
  EDOC_SERIE_SCAN              VARCHAR2(5),
  EDOC_MOTIVOS_CONTINGENCIA    VARCHAR2(2000),
  EDOC_DELIMITADOR             VARCHAR2(5),
  VERSAO_XML_NFCE              VARCHAR2(10),
  VERSAO_XML                   VARCHAR2(10),
  IMPRESSORAS_EDOC             VARCHAR2(2000),
  NFCE_IMPRESSORA              VARCHAR2(200),
  FORMA_IMPRESSAO              VARCHAR2(1),
  SERIE_NOTA                   VARCHAR2(5),
  -- 1 production, 2 homologation
  IDENTIFICACAO_AMBIENTE_NFCE  NUMBER(1),
  CNPJ_RESP_TECNICO            VARCHAR2(20),
  NOME_RESP_TECNICO            VARCHAR2(60),
  EMAIL_RESP_TECNICO           VARCHAR2(100),
  FONE_RESP_TECNICO            VARCHAR2(20)
);

-- The issuer as the point of sale knows it.
CREATE TABLE KORVA_PDV.EMPRESA (
  CODIGO_EMPRESA    NUMBER(5) NOT NULL PRIMARY KEY,
  CGC               VARCHAR2(20),
  RAZAO_SOCIAL      VARCHAR2(100),
  NOME_FANTASIA     VARCHAR2(100),
  LOGRADOURO        VARCHAR2(100),
  NUMERO            VARCHAR2(10),
  COMPLEMENTO       VARCHAR2(60),
  BAIRRO            VARCHAR2(60),
  CODIGO_MUNICIPIO  VARCHAR2(7),
  MUNICIPIO         VARCHAR2(60),
  UF                VARCHAR2(2),
  CODIGO_UF         VARCHAR2(2),
  CEP               VARCHAR2(8),
  FONE              VARCHAR2(20),
  INSCRICAO_ESTADUAL VARCHAR2(20),
  -- tax regime (CRT): 1 = simples nacional
  REGIME_TRIBUTARIO NUMBER(1)
);

-- The company's points of sale and the emission type each runs in.
CREATE TABLE KORVA_PDV.PDV (
  SEQUENCIAL_PDV             NUMBER(9) NOT NULL PRIMARY KEY,
  CODIGO_EMPRESA             NUMBER(5) NOT NULL,
  ATIVO                      NUMBER(1),
  MODO_INTEGRACAO            VARCHAR2(10),
  TIPO_EMISSAO               VARCHAR2(2),
  TIPO_EMISSAO_CONTINGENCIA  NUMBER(2),
  CONTINGENCIA_FORMA         VARCHAR2(30),
  CONTINGENCIA_DATA          DATE,
  CONTINGENCIA_MOTIVO        VARCHAR2(256)
);

CREATE TABLE KORVA_PDV.PARAMETROS_VENDA (
  CODIGO_EMPRESA  NUMBER(5) NOT NULL PRIMARY KEY,
  SERIE           VARCHAR2(5)
);

-- One row per PDV and change of its emission type.
CREATE TABLE KORVA_PDV.PDV_LOG_TIPO_EMISSAO (
  ID_PDV_LOG_TIPO_EMISSAO  NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_PDV           NUMBER(9),
  DATA                     DATE,
  MOTIVO                   VARCHAR2(256),
  TIPO_EMISSAO             VARCHAR2(2),
  USUARIO                  VARCHAR2(60),
  ID_USUARIO               NUMBER(9),
  CONTINGENCIA_FORMA       VARCHAR2(30)
);

CREATE SEQUENCE KORVA_PDV.SQ_NUMERO_LOTE_NFCE START WITH 1 INCREMENT BY 1;
-- Draws the numbers KORVA_PDV.SQ_NUMERO_LOTE_NFE (a function) answers.
CREATE SEQUENCE KORVA_PDV.SQ_LOTE_NFE_PDV START WITH 1 INCREMENT BY 1;
-- Draws the ids KORVA_PDV.SQ_PDV_LOG_TIPO_EMISSAO (a function) answers.
CREATE SEQUENCE KORVA_PDV.SQ_LOG_TIPO_EMISSAO_PDV START WITH 1 INCREMENT BY 1;

-- The operation natures of the coupon's items.
CREATE TABLE KORVA_PDV.NATUREZA_OPERACAO (
  ID_NATUREZA_OPERACAO  NUMBER(9) NOT NULL PRIMARY KEY,
  CODIGO                VARCHAR2(10),
  DESCRICAO             VARCHAR2(100)
);

-- The payment forms and their NFC-e code (tPag).
CREATE TABLE KORVA_PDV.FORMA_PAGAMENTO (
  ID_FORMA_PAGAMENTO  NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO           VARCHAR2(60),
  CODIGO_NFCE         VARCHAR2(2)
);

-- The coupon's columns of its issue (CODIGO_EMPRESA and
-- SEQUENCIAL_CATEGORIA_PEDIDO are added with the order categories).
ALTER TABLE KORVA_PDV.CUPOM ADD (
  SEQUENCIAL_PDV                 NUMBER(9),
  NUMERO_CUPOM                   NUMBER(9),
  NUMERO_DOCUMENTO               NUMBER(9),
  SERIE                          VARCHAR2(5),
  CHAVE_ACESSO                   VARCHAR2(44),
  SENHA_CHAVE_ACESSO             VARCHAR2(8),
  CRIACAO_USER                   VARCHAR2(60),
  TIPO_EMISSAO_NFCE              NUMBER(2),
  SITUACAO_CUPOM_IGNORADO        VARCHAR2(1),
  ID_TRANSMITIDO                 NUMBER(12),
  DATA_EMISSAO                   DATE,
  DATA_AUTORIZACAO               DATE,
  NUMERO_PROTOCOLO               VARCHAR2(20),
  TXT2                           CLOB,
  XML_SEFAZ                      CLOB,
  RETORNO_SEFAZ                  CLOB,
  LOG_OPERACAO_VENDA             CLOB,
  LOG_OPERACAO_ENVIO             VARCHAR2(4000),
  RESOLVER_CONTINGENCIA_OFFLINE  NUMBER(1),
  EMAIL                          VARCHAR2(200),
  OBSERVACOES                    VARCHAR2(2000),
  INDICADOR_PRESENCA             NUMBER(1),
  VALOR_TROCO                    NUMBER(15,2),
  -- the buyer: "00000000000" is the anonymous consumer
  CPF_CNPJ_CLIENTE               VARCHAR2(14),
  NOME_CLIENTE                   VARCHAR2(100),
  LOGRADOURO_CLIENTE             VARCHAR2(100),
  NUMERO_CLIENTE                 VARCHAR2(10),
  COMPLEMENTO_CLIENTE            VARCHAR2(60),
  BAIRRO_CLIENTE                 VARCHAR2(60),
  CODIGO_MUNICIPIO_CLIENTE       VARCHAR2(7),
  MUNICIPIO_CLIENTE              VARCHAR2(60),
  UF_CLIENTE                     VARCHAR2(2),
  CEP_CLIENTE                    VARCHAR2(8),
  FONE_CLIENTE                   VARCHAR2(20),
  IE_CLIENTE                     VARCHAR2(20)
);

-- The coupon's items, in the order they were inserted.
CREATE TABLE KORVA_PDV.CUPOM_ITEM (
  ID_CUPOM_ITEM         NUMBER(12) NOT NULL PRIMARY KEY,
  ID_CUPOM              NUMBER(12) NOT NULL,
  ID_NATUREZA_OPERACAO  NUMBER(9),
  CODIGO_PRODUTO        VARCHAR2(20),
  DESCRICAO             VARCHAR2(120),
  EAN                   VARCHAR2(14),
  NCM                   VARCHAR2(8),
  CEST                  VARCHAR2(7),
  CFOP                  VARCHAR2(4),
  UNIDADE               VARCHAR2(6),
  QUANTIDADE            NUMBER(15,4),
  VALOR_UNITARIO        NUMBER(15,4),
  VALOR_TOTAL           NUMBER(15,2),
  VALOR_DESCONTO        NUMBER(15,2),
  ORIGEM                NUMBER(1),
  ICMS_CST              VARCHAR2(3),
  VALOR_BASE_ICMS       NUMBER(15,2),
  ALIQUOTA_ICMS         NUMBER(7,4),
  VALOR_ICMS            NUMBER(15,2),
  PIS_CST               VARCHAR2(2),
  COFINS_CST            VARCHAR2(2),
  VALOR_TRIBUTOS        NUMBER(15,2)
);

-- The coupon's payments (part YA).
CREATE TABLE KORVA_PDV.CUPOM_PAGAMENTO (
  ID_CUPOM_PAGAMENTO  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_CUPOM            NUMBER(12) NOT NULL,
  ID_FORMA_PAGAMENTO  NUMBER(9),
  DESCRICAO           VARCHAR2(60),
  VALOR               NUMBER(15,2),
  TIPO_INTEGRACAO     NUMBER(1),
  CNPJ_CREDENCIADORA  VARCHAR2(14),
  BANDEIRA            VARCHAR2(2),
  AUTORIZACAO         VARCHAR2(20)
);
