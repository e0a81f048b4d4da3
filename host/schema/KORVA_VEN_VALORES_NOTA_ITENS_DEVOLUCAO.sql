-- What the return item editor and the entry DIFAL of a returned item read
-- beyond the item tables: the entry-tax parameters, the supplier's and the
-- tax classification's DIFAL form, the injunction flags, the warehouses.

-- The entry-tax parameters of the unified entry invoice: the DIFAL form by
-- route, entry category and validity. A filter column that is 0 or null
-- matches any value (the situation's wildcard is the text '0').
CREATE TABLE KORVA_FIS.PARAMETRO_IMP_ENT_ICMS (
  ID_PARAMETRO_IMP_ENT_ICMS      NUMBER(12) NOT NULL PRIMARY KEY,
  UF_ORIGEM                      VARCHAR2(2),
  UF_DESTINO                     VARCHAR2(2),
  SEQUENCIAL_CATEGORIA_ENTRADA   NUMBER(9),
  DATA_INICIAL                   DATE,
  DATA_FINAL                     DATE,
  NATUREZA_ESTABELECIMENTO       NUMBER(2),
  ENQUADRAMENTO_ESTABELECIMENTO  NUMBER(2),
  ID_CLASSIFICACAO_FISCAL        NUMBER(9),
  CODIGO_NATUREZA_OPERACAO       NUMBER(10),
  CODIGO_SITUACAO_TRIBUTARIA     VARCHAR2(4),
  DIFAL_FORMA_CALCULO            VARCHAR2(1)
);

-- The switch of the automatic entry taxes of the unified entry invoice.
ALTER TABLE KORVA.CONFIG_KORVA ADD (
  ATIVA_NOTA_ENTRADA_UNIFICADA  NUMBER(1),
  INICIO_IMPOSTO_ENTRADA_AUTO   VARCHAR2(20)
);

-- The supplier's DIFAL form and its court injunction that takes the ICMS
-- out of the PIS/COFINS base (1 = holds one).
ALTER TABLE KORVA_MAT.FORNECEDOR ADD (
  FORMA_CALCULO_DIFAL             VARCHAR2(1),
  LIMINAR_EXCLUIR_ICMS_BASE_PIS   NUMBER(1)
);

-- A classification whose DIFAL form overrides the parameters (exception 1).
ALTER TABLE KORVA_FIS.CLASSIFICACAO_FISCAL ADD (
  FORMA_CALCULO_DIFAL         VARCHAR2(1),
  POSSUI_EXCECAO_REGRA_DIFAL  NUMBER(1)
);

ALTER TABLE KORVA_MAT.MATERIAL ADD (
  ID_CLASSIFICACAO_FISCAL  NUMBER(9)
);

-- The company's deductions from the PIS/COFINS base under an injunction
-- (the situation's own flags win when it has the exception).
ALTER TABLE KORVA_FIS.EMPRESA ADD (
  DEDUZ_ICMS_PIS          NUMBER(1),
  DEDUZ_ICMS_COFINS       NUMBER(1),
  DEDUZ_FECP_BASE_PIS     NUMBER(1),
  DEDUZ_FECP_BASE_COFINS  NUMBER(1)
);

CREATE TABLE KORVA_MAT.ALMOXARIFADO (
  CODIGO_ALMOXARIFADO  NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO            VARCHAR2(100)
);

-- The returned item's ICMS base inputs and the goods value of its DIFAL.
ALTER TABLE KORVA_MAT.ITEM_NOTA_DEVOLUCAO ADD (
  DESPESAS_ACESSORIAS             NUMBER(15,2),
  VALOR_FRETE                     NUMBER(15,2),
  DESTACA_IPI_BASE_CALCULO_ICMS   NUMBER(1),
  VALOR_MERCADORIA                NUMBER(15,2)
);
