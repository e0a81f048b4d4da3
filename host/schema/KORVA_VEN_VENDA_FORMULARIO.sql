-- Invoices printed on pre-printed paper forms (companies that issue no
-- NF-e): the layouts users draw, which layout each order and entry category
-- prints on, the value-added tax of the items (5 % and 10 %), the payment
-- condition's type and instalments, and the withholding-tax receipts.

-- LAYOUT holds the stored report layout (platform/report/StoredLayout.h).
CREATE TABLE KORVA_FIS.LAYOUT_NOTA_FISCAL (
  ID_LAYOUT_NOTA_FISCAL  NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO              VARCHAR2(100),
  LAYOUT                 BLOB
);
CREATE SEQUENCE KORVA_FIS.SQ_LAYOUT_NOTA_FISCAL START WITH 1 INCREMENT BY 1;

ALTER TABLE KORVA_VEN.CATEGORIA_PEDIDO ADD (
  ID_LAYOUT_NOTA_FISCAL  NUMBER(9)
);
ALTER TABLE KORVA_MAT.CATEGORIA_NOTA_ENTRADA ADD (
  ID_LAYOUT_NOTA_FISCAL  NUMBER(9)
);

-- The item's value-added tax: its rate (5 or 10) and amount.
ALTER TABLE KORVA_NFE.ITEM_NOTA ADD (
  ALIQUOTA_IVA  NUMBER(5,2),
  VALOR_IVA     NUMBER(15,2)
);

-- TIPO 0: cash ("CONTADO"); anything else a credit condition, whose
-- instalments fall NUMERO_DIAS after the invoice.
ALTER TABLE KORVA_VEN.CONDICAO_PAGAMENTO ADD (
  TIPO  NUMBER(1)
);
CREATE TABLE KORVA_VEN.PARCELA_CONDICAO_PAGAMENTO (
  SEQUENCIAL_CONDICAO_PAGAMENTO  NUMBER(9) NOT NULL,
  NUMERO_PARCELA                 NUMBER(3) NOT NULL,
  NUMERO_DIAS                    NUMBER(5)
);

-- The currency's symbol (the receipt prints it).
ALTER TABLE KORVA_FIN.INDICE ADD (
  CIFRA  VARCHAR2(10)
);

-- The company's withholding rates, and the receipts of tax withheld from
-- suppliers' invoices with the titles each covers.
CREATE TABLE KORVA_FIS.PARAMETRO_RETENCAO_IVA (
  CODIGO_EMPRESA           NUMBER(5) NOT NULL PRIMARY KEY,
  PERCENTUAL_RETENCAO_5    NUMBER(7,4),
  PERCENTUAL_RETENCAO_10   NUMBER(7,4)
);
CREATE TABLE KORVA_FIS.COMPROVANTE_RETENCAO_IVA (
  ID_COMPROVANTE_RETENCAO_IVA     NUMBER(12) NOT NULL PRIMARY KEY,
  ID_RELACIONAMENTO_RETENCAO_IVA  NUMBER(12),
  CODIGO_EMPRESA                  NUMBER(5),
  NUMERO_COMPROVANTE              VARCHAR2(20),
  DATA_PAGAMENTO                  DATE,
  CODIGO_FORNECEDOR               NUMBER(9),
  DATA_CRIACAO                    DATE,
  VALOR_TRANSACAO                 NUMBER(15,2),
  VALOR_IMPOSTO_INCLUIDO          NUMBER(15,2),
  VALOR_TOTAL                     NUMBER(15,2),
  VALOR_RETIDO_5                  NUMBER(15,2),
  VALOR_RETIDO_10                 NUMBER(15,2),
  CODIGO_INDICE                   NUMBER(5),
  ID_LAYOUT_NOTA_FISCAL           NUMBER(9)
);
CREATE TABLE KORVA_FIS.TITULO_COMPROVANTE_RETENCAO (
  ID_COMPROVANTE_RETENCAO_IVA  NUMBER(12) NOT NULL,
  NUMERO_TITULO                VARCHAR2(30) NOT NULL
);
