-- What the billing item editor reads besides the item lists: the tax
-- situations' kinds, the customer's tax indicators, the products' ICMS
-- groups with their rates by order category and destination region and
-- their fiscal benefits, the companies' ICMS benefits, the revenue natures'
-- situations, the poverty-fund rates by state and fiscal classification,
-- the retained-ST formats and the DIEF operations of in-state substitutions. It extends
-- tables of KORVA_FIS, KORVA_VEN, KORVA_VEN_ENTIDADE and
-- KORVA_VEN_VALORES_NOTA_ITENS, so it loads after them (its name sorts after
-- them).

-- ---------------------------------------------------------------------------
-- Tax situations
-- ---------------------------------------------------------------------------

-- CODIGO_TIPO_TRIBUTACAO 1 taxed; DIFERIMENTO 1 deferral allowed;
-- CODIGO_TIPO_REDUCAO non-zero: base reduction allowed;
-- SUBSTITUICAO_TRIBUTARIA 1 substitution (ST).
ALTER TABLE KORVA_FIS.SITUACAO_TRIBUTARIA ADD (
  CODIGO_TIPO_TRIBUTACAO   NUMBER(2),
  DIFERIMENTO              NUMBER(1),
  CODIGO_TIPO_REDUCAO      NUMBER(2),
  SUBSTITUICAO_TRIBUTARIA  NUMBER(1)
);

ALTER TABLE KORVA_FIS.SITUACAO_TRIBUTARIA_IPI ADD (
  CODIGO_TIPO_TRIBUTACAO  NUMBER(2)
);

-- ---------------------------------------------------------------------------
-- The customer's (or supplier's) entity
-- ---------------------------------------------------------------------------

-- TIPO_ENTIDADE F natural person, J legal person; RG_INSCRICAO the state
-- registration ("ISENTO" when exempt).
ALTER TABLE KORVA_VEN.ENTIDADE ADD (
  NAO_CONTRIBUINTE_ICMS  NUMBER(1),
  RG_INSCRICAO           VARCHAR2(20)
);

-- ---------------------------------------------------------------------------
-- ICMS groups
-- ---------------------------------------------------------------------------

-- INDICE_MISTURA: the blend index of a fuel, percent of the blended
-- component.
ALTER TABLE KORVA_VEN.PRODUTO ADD (
  SEQUENCIAL_GRUPO_ICMS  NUMBER(9),
  INDICE_MISTURA         NUMBER(9,4)
);

-- One row per ICMS group, order category, destination region (DESTINO:
-- CODIGO_REGIAO_UF of KORVA_MAT.ESTADO) and situation: the rates and
-- reductions for ordinary, Simples Nacional and final-consumer buyers, the
-- deferral, the DIFAL rates (TIPO_FUNDO_POBREZA_DIFAL G: the group's own
-- poverty-fund rate; FORMA_DIFAL_CONSUMIDOR_FINAL U, D or N) and the ad rem
-- rates of monophasic fuels.
CREATE TABLE KORVA_VEN.ITEM_GRUPO_ICMS (
  SEQUENCIAL_ITEM_GRUPO_ICMS       NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_GRUPO_ICMS            NUMBER(9) NOT NULL,
  SEQUENCIAL_CATEGORIA_PEDIDO      NUMBER(9),
  DESTINO                          NUMBER(2),
  CODIGO_SITUACAO_TRIBUTARIA       VARCHAR2(5),
  CODIGO_NATUREZA_OPERACAO         VARCHAR2(10),
  ALIQUOTA                         NUMBER(9,4),
  ALIQUOTA_SIMPLES_NACIONAL        NUMBER(9,4),
  ALIQUOTA_CONSUMIDOR_FINAL        NUMBER(9,4),
  REDUCAO                          NUMBER(9,4),
  REDUCAO_SIMPLES_NACIONAL         NUMBER(9,4),
  REDUCAO_CONSUMIDOR_FINAL         NUMBER(9,4),
  POSSUI_EXCEC_SIMPLES_NACIONAL    NUMBER(1),
  ICMS_DIFERIDO                    NUMBER(9,4),
  ICMS_DIFERIDO_SIMPLES_NACIONAL   NUMBER(9,4),
  ICMS_DIFERIDO_CONSUMIDOR_FINAL   NUMBER(9,4),
  ALIQUOTA_INTERNA_DEST_DIFAL      NUMBER(9,4),
  ALIQ_INT_REDUCAO_DEST_DIFAL      NUMBER(9,4),
  TIPO_FUNDO_POBREZA_DIFAL         VARCHAR2(1),
  ALIQUOTA_FUNDO_POBREZA_DIFAL     NUMBER(9,4),
  FORMA_DIFAL_CONSUMIDOR_FINAL     VARCHAR2(1),
  ADREMICMSRETEN                   NUMBER(9,4),
  ADREMICMSRET                     NUMBER(9,4),
  MOTREDADREM                      NUMBER(2),
  ALIQUOTA_DESTINO                 NUMBER(9,4)
);

-- The fiscal benefits of a group row: BENEFICIO_FISCAL ID the ICMS relief
-- (desoneração); POSSUI_RESOLUCAO_SEFAZ_33 1 when it rests on a SEFAZ
-- resolution, whose adjustment code CODIGO_AJUSTE the NF-e reports.
CREATE TABLE KORVA_VEN.GRUPO_ICMS_BENEFICIO_FISCAL (
  ID_GRUPO_ICMS_BENEFICIO_FISCAL  NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_ITEM_GRUPO_ICMS      NUMBER(12) NOT NULL,
  BENEFICIO_FISCAL                VARCHAR2(5),
  POSSUI_RESOLUCAO_SEFAZ_33       NUMBER(1),
  ALIQUOTA_BENEFICIO_FISCAL       NUMBER(9,4),
  REDUCAO_BENEFICIO_FISCAL        NUMBER(9,4),
  CODIGO_AJUSTE                   VARCHAR2(20)
);

-- The poverty-fund percentage of a destination state for a fiscal
-- classification.
CREATE TABLE KORVA_VEN.ALIQUOTA_FUNDO_POBREZA (
  ID_ALIQUOTA_FUNDO_POBREZA  NUMBER(9) NOT NULL PRIMARY KEY,
  UF                         VARCHAR2(2) NOT NULL,
  ID_CLASSIFICACAO_FISCAL    NUMBER(9) NOT NULL,
  PERCENTUAL_FUNDO_POBREZA   NUMBER(9,4)
);

-- ---------------------------------------------------------------------------
-- Company benefits and revenue natures
-- ---------------------------------------------------------------------------

-- The ICMS situations in which a company's fiscal benefit applies.
CREATE TABLE KORVA_FIS.EMPRESA_BENEFICIO_ICMS (
  CODIGO_EMPRESA              NUMBER(5) NOT NULL,
  CODIGO_SITUACAO_TRIBUTARIA  VARCHAR2(5) NOT NULL,
  CODIGO_BENEFICIO            VARCHAR2(20),
  CONSTRAINT PK_EMPRESA_BENEFICIO_ICMS PRIMARY KEY (CODIGO_EMPRESA, CODIGO_SITUACAO_TRIBUTARIA)
);

-- A revenue-nature code is valid only with its PIS/COFINS situation.
ALTER TABLE KORVA_FIS.NATUREZA_RECEITA_PIS_COFINS ADD (
  CODIGO_SITUACAO_PIS_COFINS  VARCHAR2(3)
);

-- ---------------------------------------------------------------------------
-- Retained ST formats and DIEF operations
-- ---------------------------------------------------------------------------

CREATE TABLE KORVA_FIS.FORMATO_ICMS_ST_RETIDO (
  CODIGO     NUMBER(2) NOT NULL PRIMARY KEY,
  DESCRICAO  VARCHAR2(100)
);

CREATE OR REPLACE VIEW KORVA_FIS.VW_FORMATO_ICMS_ST_RETIDO AS
SELECT F.CODIGO, F.DESCRICAO
  FROM KORVA_FIS.FORMATO_ICMS_ST_RETIDO F;

-- The DIEF operations of the substitutions of a state's declaration, by
-- direction (OPERACAO S outgoing, E incoming).
CREATE TABLE KORVA_FIS.OPERACAO_ST_DIEF (
  CODIGO     VARCHAR2(2) NOT NULL,
  OPERACAO   VARCHAR2(1) NOT NULL,
  DESCRICAO  VARCHAR2(200),
  CONSTRAINT PK_OPERACAO_ST_DIEF PRIMARY KEY (CODIGO, OPERACAO)
);

CREATE OR REPLACE VIEW KORVA_FIS.V_OP_ST_DIEF_SAIDA AS
SELECT O.CODIGO, O.DESCRICAO
  FROM KORVA_FIS.OPERACAO_ST_DIEF O
 WHERE O.OPERACAO = 'S';

-- ---------------------------------------------------------------------------
-- Batches
-- ---------------------------------------------------------------------------

CREATE SEQUENCE KORVA_VEN.SQ_ITEM_SAIDA_PRODUTO_LOTE START WITH 1 INCREMENT BY 1;
