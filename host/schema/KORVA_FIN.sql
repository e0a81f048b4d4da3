-- KORVA_FIN: the financial schema (customers, bank-slip homologation). Only
-- the tables and columns the module reads so far.

CREATE TABLE KORVA_FIN.CLIENTE (
  CODIGO_CLIENTE  NUMBER(9) NOT NULL PRIMARY KEY,
  NOME            VARCHAR2(100),
  UF              VARCHAR2(2)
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
