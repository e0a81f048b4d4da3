-- KORVA_FIN: the financial schema (customers, bank-slip homologation). Only
-- the tables and columns the module reads so far.

CREATE TABLE KORVA_FIN.CLIENTE (
  CODIGO_CLIENTE  NUMBER(9) NOT NULL PRIMARY KEY,
  NOME            VARCHAR2(100),
  UF              VARCHAR2(2),
  CONSUMIDOR_FINAL  NUMBER(1),
  EMAIL           VARCHAR2(200)
);

-- One row per homologated bank configuration (charge kind and account).
CREATE TABLE KORVA_FIN.HOMOLOGACAO_BOLETO (
  ID_ESPECIE_COBRANCA        NUMBER(9) NOT NULL,
  SEQUENCIAL_CONTA_CORRENTE  NUMBER(9) NOT NULL,
  VERSAO_PATCH               VARCHAR2(30),
  HOMOLOGADO                 NUMBER(1),
  CHAVE_BOLETO               VARCHAR2(200)
);

-- Financial settings per company.
CREATE TABLE KORVA_FIN.PARAMETROS (
  CODIGO_EMPRESA       NUMBER(5) NOT NULL PRIMARY KEY,
  ENVIAR_EMAIL_BOLETO  NUMBER(1)
);

-- Receivables of the outgoing notes; the bank slip's digitable line once
-- a slip was issued.
CREATE TABLE KORVA_FIN.TITULO_RECEBER (
  SEQUENCIAL_TITULO_RECEBER  NUMBER(12) NOT NULL PRIMARY KEY,
  NOTA_SAIDA                 NUMBER(12),
  VALOR                      NUMBER(15,2),
  DATA_VENCIMENTO            DATE,
  LINHA_DIGITAVEL            VARCHAR2(60)
);

-- Charge species: TIPO 'AV' cash, 'CH' cheque, 'CA' duplicata, 'CO' bank
-- slip, 'CT' card.
CREATE TABLE KORVA_FIN.ESPECIE_COBRANCA (
  ID_ESPECIE_COBRANCA  NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO            VARCHAR2(60),
  TIPO                 VARCHAR2(2),
  CNPJ_CREDENCIADORA   VARCHAR2(20),
  TIPO_INTEGRACAO_API  NUMBER(1)
);
