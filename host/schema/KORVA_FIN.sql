-- KORVA_FIN: the financial schema (customers, banks and accounts,
-- receivables, bank-slip homologation). Only the tables and columns the
-- module reads so far.

CREATE TABLE KORVA_FIN.CLIENTE (
  CODIGO_CLIENTE  NUMBER(9) NOT NULL PRIMARY KEY,
  NOME            VARCHAR2(100),
  UF              VARCHAR2(2),
  CONSUMIDOR_FINAL  NUMBER(1),
  EMAIL           VARCHAR2(200)
);

-- Banks, their agencies and the current accounts at them. TIPO_NUMERACAO_BOLETO
-- says who numbers the boletos ("B" the bank, "C" each account; null reads
-- as "B"); NUMERO_BOLETO is the last number used by the bank or the account.
CREATE TABLE KORVA_FIN.BANCO (
  CODIGO_BANCO           NUMBER(5) NOT NULL PRIMARY KEY,
  NOME                   VARCHAR2(60),
  TIPO_NUMERACAO_BOLETO  VARCHAR2(1),
  NUMERO_BOLETO          NUMBER(15)
);

CREATE TABLE KORVA_FIN.AGENCIA (
  SEQUENCIAL_AGENCIA  NUMBER(9) NOT NULL PRIMARY KEY,
  CODIGO_BANCO        NUMBER(5) NOT NULL,
  CODIGO_AGENCIA      VARCHAR2(10),
  DIGITO_AGENCIA      VARCHAR2(2),
  NOME                VARCHAR2(60),
  POSTO_AGENCIA       VARCHAR2(5)
);

-- The account's range of boleto numbers runs from NOSSO_NUMERO_INI to
-- NOSSO_NUMERO_FIM; with FLAG_MENSAGEM 1 the user is warned when
-- QUANTIDADE_RESTA_MSG numbers or fewer are left.
CREATE TABLE KORVA_FIN.CONTA_CORRENTE (
  SEQUENCIAL_CONTA_CORRENTE  NUMBER(9) NOT NULL PRIMARY KEY,
  SEQUENCIAL_AGENCIA         NUMBER(9) NOT NULL,
  NUMERO_CONTA               VARCHAR2(20),
  DIGITO_CONTA               VARCHAR2(2),
  NOME                       VARCHAR2(60),
  NUMERO_BOLETO              NUMBER(15),
  NOSSO_NUMERO_INI           NUMBER(15),
  NOSSO_NUMERO_FIM           NUMBER(15),
  FLAG_MENSAGEM              NUMBER(1),
  QUANTIDADE_RESTA_MSG       NUMBER(9)
);

-- One row per homologated bank configuration (charge kind and account).
-- HOMOLOGADO: 0 or null while in homologation, anything else once
-- homologated. CHAVE_BOLETO: the enciphered snapshot of the configuration,
-- in the layout VERSAO_CHAVE_BOLETO.
CREATE TABLE KORVA_FIN.HOMOLOGACAO_BOLETO (
  ID_HOMOLOGACAO_BOLETO      NUMBER(9) NOT NULL PRIMARY KEY,
  ID_ESPECIE_COBRANCA        NUMBER(9) NOT NULL,
  SEQUENCIAL_CONTA_CORRENTE  NUMBER(9) NOT NULL,
  VERSAO_PATCH               VARCHAR2(30),
  HOMOLOGADO                 NUMBER(1),
  CHAVE_BOLETO               CLOB,
  DATA_CHAVE_BOLETO          DATE,
  USUARIO_CHAVE_BOLETO       VARCHAR2(30),
  VERSAO_CHAVE_BOLETO        NUMBER(3)
);

-- What the homologation check found changed for an account and charge
-- kind: one row per changed value of the last check of that account and kind.
CREATE TABLE KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO (
  SEQUENCIAL_CONTA_CORRENTE  NUMBER(9),
  ID_ESPECIE_COBRANCA        NUMBER(9),
  SEQUENCIAL_TITULO_RECEBER  NUMBER(12),
  CAMPO_ALTERADO             VARCHAR2(100),
  VALOR_ANTIGO               VARCHAR2(4000),
  VALOR_NOVO                 VARCHAR2(4000)
);

-- Every snapshot recorded (TIPO "B": at boleto generation).
CREATE TABLE KORVA_FIN.HISTORICO_HOMOLOGACAO (
  ID_HISTORICO_HOMOLOGACAO   NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_CONTA_CORRENTE  NUMBER(9),
  ID_ESPECIE_COBRANCA        NUMBER(9),
  TIPO                       VARCHAR2(1),
  SEQUENCIAL_TITULO_RECEBER  NUMBER(12),
  USUARIO                    VARCHAR2(30),
  DATA                       DATE
);

CREATE SEQUENCE KORVA_FIN.SQ_HISTORICO_HOMOLOGACAO START WITH 1 INCREMENT BY 1;

-- Financial settings per company.
CREATE TABLE KORVA_FIN.PARAMETROS (
  CODIGO_EMPRESA       NUMBER(5) NOT NULL PRIMARY KEY,
  ENVIAR_EMAIL_BOLETO  NUMBER(1)
);

-- Receivables of the outgoing notes; the bank slip's digitable line once
-- a slip was issued.
CREATE TABLE KORVA_FIN.TITULO_RECEBER (
  SEQUENCIAL_TITULO_RECEBER  NUMBER(12) NOT NULL PRIMARY KEY,
  CODIGO_EMPRESA             NUMBER(5),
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
