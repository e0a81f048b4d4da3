-- What the invoice header editor reads and writes beyond the browser's
-- list: the invoice's discounts and tax summary lines, the registers its
-- searches and checks read (order categories, carriers, points of sale,
-- freight modalities, countries and their taxes, CFOPs), its text-file and
-- referenced-document rows, and the employee's right to change totals. It
-- extends tables of KORVA_FIN, KORVA_FIS, KORVA_MAT, KORVA_RH, KORVA_VEN,
-- KORVA_VEN_SAIDAS and KORVA_VEN_TRANSFERENCIA_CANCELAMENTO, so it loads
-- after them (its name sorts after them).

-- TIPO: PR promotional, ES special (not counted in the invoice's discount
-- total), CO granted, TR exchange, SF Suframa, IC waived ICMS.
CREATE TABLE KORVA_MAT.NOTA_SAIDA_DESCONTO (
  ID_NOTA_SAIDA_DESCONTO  NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_NOTA_SAIDA   NUMBER(12) NOT NULL,
  TIPO                    VARCHAR2(2),
  VALOR                   NUMBER(15,2),
  PERCENTUAL              NUMBER(7,4)
);

-- The invoice's tax summary; CODIGO_TIPO_TRIBUTACAO 1 taxed, 2 exempt,
-- 3 other, 4 difference, 5 substitution.
CREATE TABLE KORVA_FIS.TRIBUTACAO_SAIDA (
  SEQUENCIAL_TRIBUTACAO_SAIDA  NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_NOTA_SAIDA        NUMBER(12) NOT NULL,
  CODIGO_NATUREZA_OPERACAO     VARCHAR2(10),
  CODIGO_TIPO_IMPOSTO          NUMBER(5),
  CODIGO_TIPO_TRIBUTACAO       NUMBER(2),
  BASE_CALCULO                 NUMBER(15,2),
  ALIQUOTA                     NUMBER(9,4),
  IMPOSTO_DEBITADO             NUMBER(15,2),
  OBSERVACOES                  VARCHAR2(500),
  ALIQUOTA_ICMS_CORRESP        NUMBER(9,4)
);

CREATE SEQUENCE KORVA_FIS.SQ_TRIBUTACAO_SAIDA START WITH 1 INCREMENT BY 1;

-- The CFOPs.
CREATE TABLE KORVA_MAT.NATUREZA_OPERACAO (
  CODIGO_NATUREZA_OPERACAO  VARCHAR2(10) NOT NULL PRIMARY KEY,
  NOME                      VARCHAR2(200)
);

-- Taxes; SAIDA 1: used on outgoing invoices.
CREATE TABLE KORVA_FIS.TIPO_IMPOSTO (
  CODIGO_TIPO_IMPOSTO  NUMBER(5) NOT NULL PRIMARY KEY,
  DESCRICAO            VARCHAR2(60),
  SAIDA                NUMBER(1)
);

CREATE TABLE KORVA_FIS.PAIS (
  ID_PAIS  NUMBER(9) NOT NULL PRIMARY KEY,
  NOME     VARCHAR2(60)
);

-- The taxes each country uses.
CREATE TABLE KORVA_FIS.PAIS_TIPO_IMPOSTO (
  ID_PAIS              NUMBER(9) NOT NULL,
  CODIGO_TIPO_IMPOSTO  NUMBER(5) NOT NULL
);

ALTER TABLE KORVA_FIS.EMPRESA ADD (
  ID_PAIS  NUMBER(9)
);

-- A row once the invoice's NF-e text file was generated.
CREATE TABLE KORVA_MAT.ARQUIVO_TEXTO_NFE (
  SEQUENCIAL_NOTA_SAIDA  NUMBER(12) NOT NULL PRIMARY KEY
);

CREATE TABLE KORVA_FIS.MODALIDADE_FRETE_NFE (
  CODIGO_MODALIDADE_FRETE  NUMBER(2) NOT NULL PRIMARY KEY,
  DESCRICAO                VARCHAR2(200)
);

-- Documents an invoice refers to (NF-e rows).
CREATE TABLE KORVA_MAT.NOTA_SAIDA_DOCUMENTOS (
  ID_NOTA_SAIDA_DOCUMENTOS     NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_NOTA_SAIDA        NUMBER(12) NOT NULL,
  ID_NOTA_FISCAL_REFERENCIADA  NUMBER(12)
);

-- The category's editor switches: a complementary invoice (refers to
-- another), referenced NF-e documents, ICMS transfer, a referenced fiscal
-- coupon. The register's own key as the editor's searches name it.
ALTER TABLE KORVA_VEN.CATEGORIA_PEDIDO ADD (
  SEQUENCIAL_CATEGORIA_PEDIDO  NUMBER(9),
  NOTA_COMPLEMENTO             NUMBER(1),
  INFORMAR_REF_NFE             NUMBER(1),
  NOTA_TRANSFERENCIA_ICMS      NUMBER(1),
  CUPOM_FISCAL_REFERENCIADO    NUMBER(1)
);

ALTER TABLE KORVA_VEN.TRANSPORTADORA ADD (
  SEQUENCIAL_TRANSPORTADORA  NUMBER(9),
  RAZAO_SOCIAL               VARCHAR2(100)
);

ALTER TABLE KORVA_FIN.PDV ADD (
  CODIGO_EMPRESA  NUMBER(5),
  NOME_PDV        VARCHAR2(60),
  MODELO          VARCHAR2(30),
  NUMERO_SERIE    VARCHAR2(30)
);

ALTER TABLE KORVA_VEN.PARAMETROS ADD (
  VERSAO_XML_NFE  VARCHAR2(10)
);

-- 1: the employee may type an invoice's product and invoice totals.
ALTER TABLE KORVA_RH.FUNCIONARIO ADD (
  ALTERAR_VALOR_NOTA  NUMBER(1)
);

-- Entity relationships (type 5 and 9: rural producer).
CREATE TABLE KORVA_VEN.TIPO_ENTIDADE (
  ID_TIPO_ENTIDADE      NUMBER(9) NOT NULL PRIMARY KEY,
  CODIGO_TIPO_ENTIDADE  NUMBER(5)
);

CREATE TABLE KORVA_VEN.RELACIONAMENTO_ENTIDADE (
  ID_RELACIONAMENTO_ENTIDADE  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_ENTIDADE                 NUMBER(9),
  ID_TIPO_ENTIDADE            NUMBER(9)
);

-- A customer's head office tax number (branches search their head's invoices).
ALTER TABLE KORVA_FIN.CLIENTE ADD (
  CGC_MATRIZ  VARCHAR2(20)
);

ALTER TABLE KORVA_FIS.CLASSIFICACAO_FISCAL ADD (
  CODIGO_NCM  VARCHAR2(20)
);

-- Units of a material and of its product, and the returned item's material.
ALTER TABLE KORVA_MAT.MATERIAL ADD (
  UNIDADE  VARCHAR2(6)
);

ALTER TABLE KORVA_VEN.PRODUTO ADD (
  UNIDADE           VARCHAR2(6),
  QUANTIDADE_CAIXA  NUMBER(9)
);

ALTER TABLE KORVA_MAT.ITEM_NOTA_DEVOLUCAO ADD (
  CODIGO_MATERIAL  NUMBER(9)
);

-- PIS/COFINS situations by operation (S outgoing); CODIGO_TIPO_TRIBUTACAO
-- 1 taxed, 2 not taxed.
CREATE TABLE KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (
  CODIGO_SITUACAO_PIS_COFINS  VARCHAR2(3) NOT NULL,
  OPERACAO                    VARCHAR2(1) NOT NULL,
  CODIGO_TIPO_TRIBUTACAO      NUMBER(2),
  TRIBUTADO_ALIQUOTA_ZERO     NUMBER(1)
);
