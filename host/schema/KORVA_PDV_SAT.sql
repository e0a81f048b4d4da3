-- KORVA_PDV, what the CF-e SAT coupons read besides the NFC-e's columns: the
-- SAT manager of each PDV, the company's SAT parameters, the coupon's client
-- and rural property with their postal codes and cities, the SAT columns of
-- the coupon and its items, the receipts' origin and their TEF operations.
-- The tables of KORVA_PDV.sql, KORVA_PDV_NFCE.sql and
-- KORVA_PDV_NFCE_ENVIO.sql stay there.

-- The PDV's SAT manager (address and port), its series and layout version,
-- and the PDV's own printer and print form.
ALTER TABLE KORVA_PDV.PDV ADD (
  SAT_IP           VARCHAR2(100),
  SAT_PORTA        VARCHAR2(10),
  SAT_SERIE        VARCHAR2(10),
  SAT_VERSAO       VARCHAR2(10),
  NFCE_IMPRESSORA  VARCHAR2(200),
  -- "E" the manager prints on the PDV's printer; otherwise a PDF here
  FORMA_IMPRESSAO  VARCHAR2(1)
);

-- The field delimiter of the SAT manager's replies.
ALTER TABLE KORVA_PDV.PARAMETROS ADD (
  SAT_DELIMITADOR  VARCHAR2(5)
);

-- The company's SAT parameters.
CREATE TABLE KORVA_PDV.PARAMETRO_EMPRESA (
  CODIGO_EMPRESA           NUMBER(5) NOT NULL PRIMARY KEY,
  CNPJ_SOFTWARE_HOUSE      VARCHAR2(20),
  SAT_ID_MODELO_DOCUMENTO  VARCHAR2(5),
  -- the signature of the software house and taxpayer pair (signAC)
  SAT_SIGN_AC              VARCHAR2(400)
);

-- Postal codes and the state they lie in.
CREATE TABLE KORVA_PDV.CEP (
  CEP               VARCHAR2(8) NOT NULL PRIMARY KEY,
  UF                VARCHAR2(2),
  CODIGO_MUNICIPIO  VARCHAR2(7)
);

CREATE TABLE KORVA_PDV.MUNICIPIO (
  CODIGO_MUNICIPIO  VARCHAR2(7) NOT NULL PRIMARY KEY,
  NOME              VARCHAR2(60),
  UF                VARCHAR2(2)
);

CREATE TABLE KORVA_PDV.CLIENTE (
  CODIGO_CLIENTE    NUMBER(9) NOT NULL PRIMARY KEY,
  NOME              VARCHAR2(100),
  LOGRADOURO        VARCHAR2(100),
  NUMERO            VARCHAR2(10),
  BAIRRO            VARCHAR2(60),
  CEP               VARCHAR2(8),
  CODIGO_MUNICIPIO  VARCHAR2(7)
);

-- A producer's rural property: its CNPJ is the buyer's when it has one.
CREATE TABLE KORVA_PDV.PROPRIEDADE_RURAL (
  ID_PROPRIEDADE_RURAL  NUMBER(9) NOT NULL PRIMARY KEY,
  NOME                  VARCHAR2(100),
  CNPJ                  VARCHAR2(20),
  LOGRADOURO            VARCHAR2(100),
  NUMERO                VARCHAR2(10),
  BAIRRO                VARCHAR2(60),
  CEP                   VARCHAR2(8),
  CODIGO_MUNICIPIO      VARCHAR2(7)
);

-- The coupon's client, rural property, SAT series and taxes (Law 12.741).
ALTER TABLE KORVA_PDV.CUPOM ADD (
  CODIGO_CLIENTE             NUMBER(9),
  ID_PROPRIEDADE_RURAL       NUMBER(9),
  SERIE_NFE                  VARCHAR2(10),
  VALOR_TRIBUTOS_APROXIMADO  NUMBER(15,2),
  VALOR_TOTAL_TRIBUTOS       NUMBER(15,2)
);

-- The items' surcharge, their share of the sale's discount and surcharge,
-- and the PIS and COFINS bases and rates.
ALTER TABLE KORVA_PDV.CUPOM_ITEM ADD (
  VALOR_ACRESCIMO          NUMBER(15,2),
  VALOR_DESCONTO_VENDA     NUMBER(15,2),
  VALOR_ACRESCIMO_VENDA    NUMBER(15,2),
  PIS_BASE                 NUMBER(15,2),
  PIS_ALIQUOTA             NUMBER(7,4),
  PIS_QUANTIDADE_BASE      NUMBER(15,4),
  PIS_VALOR_ALIQUOTA       NUMBER(15,4),
  COFINS_BASE              NUMBER(15,2),
  COFINS_ALIQUOTA          NUMBER(7,4),
  COFINS_QUANTIDADE_BASE   NUMBER(15,4),
  COFINS_VALOR_ALIQUOTA    NUMBER(15,4)
);

-- Where a receipt came from: "T" a card through TEF, "M" (or none) typed.
ALTER TABLE KORVA_PDV.CUPOM_RECEBIMENTO ADD (
  ORIGEM  VARCHAR2(1)
);

-- The TEF operations of a card receipt: "CRT" the sale, "CNC" its undoing.
CREATE TABLE KORVA_PDV.TEF_OPERACAO (
  ID_TEF_OPERACAO       NUMBER(12) NOT NULL PRIMARY KEY,
  ID_CUPOM_RECEBIMENTO  NUMBER(12) NOT NULL,
  TIPO_OPERACAO         VARCHAR2(3)
);
