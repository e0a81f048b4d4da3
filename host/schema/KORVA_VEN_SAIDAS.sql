-- The outgoing invoices as the invoice browser lists and writes them: the
-- invoice's own columns, its returns (with their entry side and suppliers),
-- the change history, the divergences, and the registers the list joins
-- (financial index, point of sale, payment condition, rural property, city
-- of a post code). It extends tables of KORVA_FIS, KORVA_FIN, KORVA_MAT,
-- KORVA_NFE, KORVA_VEN, KORVA_VEN_ENTIDADE, KORVA_VEN_PEDIDOS and
-- KORVA_VEN_ROMANEIO, so it loads after those files (its name sorts after
-- them).

-- The invoice's own status is SITUACAO (KORVA_VEN_ROMANEIO.sql): G in issue,
-- I issued, C cancelled, R denied; null while the invoice is pending (P) or
-- has divergences (D).
ALTER TABLE KORVA_MAT.NOTA_SAIDA ADD (
  SEQUENCIAL_LANCAMENTO          NUMBER(12),
  ESPECIE                        VARCHAR2(5),
  DATA_SAIDA                     DATE,
  TOTAL_PRODUTOS                 NUMBER(15,2),
  VALOR_TOTAL                    NUMBER(15,2),
  OBSERVACOES                    VARCHAR2(2000),
  DESCONTO                       NUMBER(15,2),
  FRETE                          NUMBER(15,3),
  DESPESAS_ACESSORIAS            NUMBER(15,2),
  OBSERVACOES_LIVROS_FISCAIS     VARCHAR2(2000),
  OBSERVACAO_MANUAL_LIVRO        VARCHAR2(2000),
  OBSERVACOES_ADICIONAIS         VARCHAR2(4000),
  QUANTIDADE_VOLUMES             NUMBER(15),
  ESPECIE_VOLUMES                VARCHAR2(60),
  PRORROGACAO_VENCIMENTO         NUMBER(5) DEFAULT 0,
  DESCONTO_VALOR                 NUMBER(15,2),
  TIPO_FRETE                     VARCHAR2(1),
  SEQUENCIAL_TIPO_TRANSFERENCIA  NUMBER(9),
  NUMERO_LIVROS                  NUMBER(9),
  CODIGO_EMPRESA_ORIGEM          NUMBER(5),
  SEQUENCIAL_DISPLAY             NUMBER(9),
  DATA_CANCELAMENTO              DATE,
  SEQUENCIAL_TRANSPORTADORA      NUMBER(9),
  USUARIO_CANCELAMENTO           VARCHAR2(30),
  SEQUENCIAL_CATEGORIA_PEDIDO    NUMBER(9),
  PESO_BRUTO                     NUMBER(15,3),
  PESO_LIQUIDO                   NUMBER(15,3),
  -- M manual (typed) invoice; anything else comes from billing.
  ORIGEM                         VARCHAR2(3),
  UF_PLACA                       VARCHAR2(2),
  UF                             VARCHAR2(2),
  ID_PROPRIEDADE_RURAL           NUMBER(9),
  NOTA_MANUAL                    NUMBER(1),
  VALOR_IPI                      NUMBER(15,2) DEFAULT 0,
  ALIQUOTA_FRETE                 NUMBER(7,4),
  SELO_FISCAL                    VARCHAR2(30),
  ID_ESPECIE_COBRANCA            NUMBER(9),
  SEQUENCIAL_CONDICAO_PAGAMENTO  NUMBER(9),
  BLOQUEIA_INTEGRACAO            NUMBER(1),
  NUMERO_COMPLEMENTO             NUMBER(9),
  CODIGO_FORNECEDOR              NUMBER(9),
  CHAVE_ACESSO_NFE               VARCHAR2(44),
  CODIGO_INDICE                  NUMBER(5),
  ID_NOTA_FISCAL_REFERENCIA      NUMBER(12),
  SEQUENCIAL_PDV                 NUMBER(9),
  NUMERO_CUPOM_FISCAL            NUMBER(9),
  DATA_EMISSAO_CUPOM_FISCAL      DATE,
  SELO_FISCAL_NUMERO             VARCHAR2(20),
  SELO_FISCAL_DIGITO             VARCHAR2(2),
  SELO_FISCAL_SERIE              VARCHAR2(5)
);

-- The browser lists one company's invoices of an issue-date period.
CREATE INDEX KORVA_MAT.IX_NOTA_SAIDA_EMPRESA_EMISSAO ON KORVA_MAT.NOTA_SAIDA (CODIGO_EMPRESA, DATA_EMISSAO);
CREATE INDEX KORVA_MAT.IX_NOTA_SAIDA_NOTA_FISCAL ON KORVA_MAT.NOTA_SAIDA (ID_NOTA_FISCAL);

-- Divergences found on an invoice that has no status yet.
CREATE TABLE KORVA_MAT.NOTA_SAIDA_DIVERGENCIA (
  SEQUENCIAL_NOTA_SAIDA  NUMBER(12) NOT NULL,
  DESCRICAO              VARCHAR2(2000)
);

CREATE INDEX KORVA_MAT.IX_NOTA_SAIDA_DIVERGENCIA ON KORVA_MAT.NOTA_SAIDA_DIVERGENCIA (SEQUENCIAL_NOTA_SAIDA);

-- The changes made to an invoice, written by the host's triggers.
CREATE TABLE KORVA_MAT.HISTORICO_ALTERACAO_NF_SAIDA (
  SEQUENCIAL_NOTA_SAIDA  NUMBER(12) NOT NULL,
  DATA                   DATE,
  USUARIO                VARCHAR2(30),
  NOME_TABELA            VARCHAR2(60),
  NOME_CAMPO             VARCHAR2(4000),
  VALOR_ANTERIOR         VARCHAR2(4000),
  VALOR_NOVO             VARCHAR2(4000)
);

CREATE INDEX KORVA_MAT.IX_HISTORICO_NF_SAIDA ON KORVA_MAT.HISTORICO_ALTERACAO_NF_SAIDA (SEQUENCIAL_NOTA_SAIDA);

-- Suppliers; ID_ENTIDADE is the supplier's entity.
CREATE TABLE KORVA_MAT.FORNECEDOR (
  CODIGO_FORNECEDOR         NUMBER(9) NOT NULL PRIMARY KEY,
  NOME                      VARCHAR2(100),
  CGC                       VARCHAR2(20),
  UF                        VARCHAR2(2),
  CIDADE                    VARCHAR2(100),
  BAIRRO                    VARCHAR2(60),
  CEP                       VARCHAR2(10),
  INSCRICAO                 VARCHAR2(20),
  ENDERECO                  VARCHAR2(200),
  NUMERO                    VARCHAR2(10),
  NATUREZA_ESTABELECIMENTO  NUMBER(2),
  ID_ENTIDADE               NUMBER(9)
);

-- A return: the outgoing invoice that returns goods to a supplier, the
-- entry invoices it returns and their returned items.
ALTER TABLE KORVA_MAT.NOTA_DEVOLUCAO ADD (
  CODIGO_FORNECEDOR      NUMBER(9)
);

CREATE INDEX KORVA_MAT.IX_NOTA_DEVOLUCAO_SAIDA ON KORVA_MAT.NOTA_DEVOLUCAO (SEQUENCIAL_NOTA_SAIDA);

ALTER TABLE KORVA_MAT.ENTRADA_NOTA_DEVOLUCAO ADD (
  SEQUENCIAL_NOTA_ENTRADA    NUMBER(12)
);

CREATE INDEX KORVA_MAT.IX_ENTRADA_NOTA_DEVOLUCAO ON KORVA_MAT.ENTRADA_NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO);

CREATE TABLE KORVA_MAT.ITEM_NOTA_DEVOLUCAO (
  ID_ITEM_NOTA_DEVOLUCAO     NUMBER(12) NOT NULL PRIMARY KEY,
  ID_ENTRADA_NOTA_DEVOLUCAO  NUMBER(12) NOT NULL,
  SEQUENCIAL_PRODUTO         NUMBER(9),
  QUANTIDADE                 NUMBER(15,3)
);

CREATE INDEX KORVA_MAT.IX_ITEM_NOTA_DEVOLUCAO ON KORVA_MAT.ITEM_NOTA_DEVOLUCAO (ID_ENTRADA_NOTA_DEVOLUCAO);

ALTER TABLE KORVA_MAT.NOTA_ENTRADA ADD (
  DATA_ENTRADA                  DATE,
  SEQUENCIAL_CATEGORIA_ENTRADA  NUMBER(9)
);

-- DEVOLUCAO 1: the category of a customer's return (the entry side of a
-- return to a customer).
ALTER TABLE KORVA_MAT.CATEGORIA_NOTA_ENTRADA ADD (
  DEVOLUCAO  NUMBER(1)
);

-- ID_ENTIDADE is the customer's entity.
ALTER TABLE KORVA_FIN.CLIENTE ADD (
  CGC                    VARCHAR2(20),
  BAIRRO                 VARCHAR2(60),
  CEP                    VARCHAR2(10),
  INSCRICAO              VARCHAR2(20),
  ENDERECO_COBRANCA      VARCHAR2(200),
  NUMERO_COBRANCA        VARCHAR2(10),
  CEP_COBRANCA           VARCHAR2(10),
  ORGAO_PUBLICO          NUMBER(1),
  SUFRAMA                VARCHAR2(9),
  DATA_VALIDADE_SUFRAMA  DATE,
  ID_ENTIDADE            NUMBER(9)
);

-- The financial indexes (currencies and indexes of the invoice's values).
CREATE TABLE KORVA_FIN.INDICE (
  CODIGO_INDICE  NUMBER(5) NOT NULL PRIMARY KEY,
  DESCRICAO      VARCHAR2(60)
);

-- Points of sale.
CREATE TABLE KORVA_FIN.PDV (
  SEQUENCIAL_PDV  NUMBER(9) NOT NULL PRIMARY KEY,
  CODIGO_PDV      NUMBER(9),
  NOME            VARCHAR2(60)
);

CREATE TABLE KORVA_FIN.CIDADE (
  CODIGO_CIDADE          NUMBER(9) NOT NULL PRIMARY KEY,
  NOME                   VARCHAR2(100),
  UF                     VARCHAR2(2),
  CODIGO_MUNICIPIO_IBGE  VARCHAR2(7)
);

CREATE TABLE KORVA_FIN.CEP (
  CEP            VARCHAR2(10) NOT NULL PRIMARY KEY,
  CODIGO_CIDADE  NUMBER(9)
);

-- 1 when the company's ICMS benefits must be informed on its invoices.
ALTER TABLE KORVA_FIS.EMPRESA ADD (
  EXIGE_BENEFICIO_FISCAL_ICMS  NUMBER(1)
);

-- 1 when the model's items must carry a CFOP.
ALTER TABLE KORVA_FIS.MODELO_DOCUMENTO_EFD ADD (
  VALIDA_CFOP  NUMBER(1)
);

ALTER TABLE KORVA_VEN.CATEGORIA_PEDIDO ADD (
  DESCRICAO                       VARCHAR2(100),
  OPERACAO                        VARCHAR2(1),
  GERA_ESTORNO_DEB_IND_DEVOLUCAO  NUMBER(1),
  ID_MODELO_DOCUMENTO_EFD         NUMBER(9)
);

-- 1 when the entity is in the simplified tax regime (Simples Nacional).
ALTER TABLE KORVA_VEN.ENTIDADE ADD (
  SIMPLES_NACIONAL  NUMBER(1)
);

CREATE TABLE KORVA_VEN.CONDICAO_PAGAMENTO (
  SEQUENCIAL_CONDICAO_PAGAMENTO  NUMBER(9) NOT NULL PRIMARY KEY,
  CODIGO_CONDICAO_PAGAMENTO      VARCHAR2(10),
  DESCRICAO                      VARCHAR2(100)
);

-- Rural properties of producers; the host reads them through a view.
-- ID_ENTIDADE is the owner's entity (a customer's or a supplier's).
CREATE TABLE KORVA_VEN.PROPRIEDADE_RURAL (
  ID_PROPRIEDADE_RURAL  NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO             VARCHAR2(100),
  CEP                   VARCHAR2(10),
  ID_ENTIDADE           NUMBER(9)
);

CREATE OR REPLACE VIEW KORVA_VEN.V_PROPRIEDADE_RURAL AS
SELECT ID_PROPRIEDADE_RURAL, DESCRICAO, CEP, ID_ENTIDADE
  FROM KORVA_VEN.PROPRIEDADE_RURAL;
