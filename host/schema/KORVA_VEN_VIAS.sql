-- What the manager's printing reads: the print switches of a company, the
-- receipt data of the invoice lines and the XML of the documents received
-- from third parties. Loaded after the sales schemas
-- whose tables it extends.

-- NFE_TARJA_CANCELADA: 1 prints a cancelled NF-e with the "Cancelado"
-- stripe; IMPRIME_DOCUMENTO_PDF: non-zero prints merged PDFs instead of
-- asking the manager to print; IMP_RASTREAB_COMPROV_ENTREGA: 1 adds the
-- traceability page to the delivery receipts; EXIBE_PROD_PAI_COMPOSICAO: 1
-- shows the composing products of a composed order.
ALTER TABLE KORVA_VEN.PARAMETROS ADD (
  NFE_TARJA_CANCELADA           NUMBER(1),
  IMPRIME_DOCUMENTO_PDF         NUMBER(1),
  IMP_RASTREAB_COMPROV_ENTREGA  NUMBER(1),
  EXIBE_PROD_PAI_COMPOSICAO     NUMBER(1)
);

-- Categories whose orders produce documents without fiscal value.
ALTER TABLE KORVA_VEN.CATEGORIA_PEDIDO ADD (
  GERA_DOC_SEM_VALIDADE_FISCAL  NUMBER(1)
);

-- The commercial unit and the taxable unit of an item, and what the
-- delivery receipt prints: volumes and weight.
-- SEQUENCIAL_PRODUTO: the item's product, whose composition the receipt
-- may show instead of it.
ALTER TABLE KORVA_NFE.ITEM_NOTA ADD (
  UNIDADE_MEDIDA      VARCHAR2(6),
  UNIDADE_TRIBUTAVEL  VARCHAR2(6),
  QUANTIDADE_VOLUMES  NUMBER(15,3),
  PESO_LIQUIDO        NUMBER(15,3),
  SEQUENCIAL_PRODUTO  NUMBER(9)
);

-- The XML of documents received from third parties, as the authority made
-- them available (one row per access key).
CREATE TABLE KORVA_NFE.DFE_XML_EXPORTADO (
  CHAVE_ACESSO      VARCHAR2(44) NOT NULL PRIMARY KEY,
  ARQUIVO_ZIP_NOME  VARCHAR2(200),
  ARQUIVO_XML       BLOB
);

-- The slaughter lots an order item was cut from, for the traceability page
-- of the delivery receipt: the species and the sequence of the slaughter;
-- each box of the item (its quantity and weight) names its slaughter lot.
ALTER TABLE KORVA_PEC.LOTE_ABATE ADD (
  ESPECIE          VARCHAR2(30),
  SEQUENCIA_ABATE  NUMBER(9)
);

ALTER TABLE KORVA_VEN.ITEM_PEDIDO ADD (
  PRECO_UNITARIO  NUMBER(15,4)
);

ALTER TABLE KORVA_VEN.ITEM_PEDIDO_LOTE ADD (
  ID_LOTE_ABATE  NUMBER(12)
);

-- An entity's telephones by kind ("PR" main, "CO" commercial...), and its
-- mobile number.
CREATE TABLE KORVA_VEN.ENTIDADE_TELEFONE (
  ID_ENTIDADE_TELEFONE  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_ENTIDADE           NUMBER(9) NOT NULL,
  TIPO_TELEFONE         VARCHAR2(2),
  TELEFONE              VARCHAR2(20)
);

ALTER TABLE KORVA_VEN.ENTIDADE ADD (
  CELULAR  VARCHAR2(20)
);

-- The sales data a delivery receipt shows: the order's payment condition
-- and loading order; the load list's driver and sales region; and, for a
-- typed invoice without an order, the representative of its receivable. The
-- order's representative and the receivable's charge kind are defined in
-- KORVA_VEN_VENDA_POS_EMISSAO.sql.
CREATE TABLE KORVA_FIN.REPRESENTANTE (
  CODIGO_REPRESENTANTE  NUMBER(9) NOT NULL PRIMARY KEY,
  NOME                  VARCHAR2(100)
);

CREATE TABLE KORVA_FIN.REGIAO_VENDA (
  CODIGO_REGIAO_VENDA  NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO            VARCHAR2(100)
);

ALTER TABLE KORVA_VEN.PEDIDO ADD (
  SEQUENCIAL_CONDICAO_PAGAMENTO  NUMBER(9),
  ORDEM_CARREGAMENTO             NUMBER(5)
);

ALTER TABLE KORVA_VEN.ROMANEIO ADD (
  CODIGO_MOTORISTA     NUMBER(9),
  CODIGO_REGIAO_VENDA  NUMBER(9)
);

-- An employee's code (a load list's driver is one) and name.
ALTER TABLE KORVA_RH.FUNCIONARIO ADD (
  CODIGO_FUNCIONARIO  NUMBER(9),
  NOME                VARCHAR2(100)
);

ALTER TABLE KORVA_FIN.TITULO_RECEBER ADD (
  CODIGO_REPRESENTANTE  NUMBER(9)
);
