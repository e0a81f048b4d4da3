-- Document templates users keep in the database (contracts, declarations,
-- terms): the template, its SQL queries and typed parameters, and the
-- document folders and groups that say who may use it.

-- TIPO 'R': MODELO holds a stored report layout (platform/report/StoredLayout.h);
-- any other TIPO: MODELO holds the word-processor file (.docx or .odt)
-- named NOME_ARQUIVO.
CREATE TABLE KORVA.MODELO_DOCUMENTO (
  ID_MODELO_DOCUMENTO       NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO                 VARCHAR2(100),
  TIPO                      VARCHAR2(1),
  NOME_ARQUIVO              VARCHAR2(200),
  MODELO                    BLOB,
  ID_GRUPO_DOCUMENTO_PASTA  NUMBER(9)
);

-- PESQUISA 1: the search query of a parameter; 0 or NULL: a data query.
-- ID_QUERY_MASTER: the master query of a detail query.
CREATE TABLE KORVA.MODELO_DOCUMENTO_QUERY (
  ID_MODELO_DOCUMENTO_QUERY  NUMBER(9) NOT NULL PRIMARY KEY,
  ID_MODELO_DOCUMENTO        NUMBER(9) NOT NULL,
  NOME                       VARCHAR2(30),
  COMANDO_SQL                VARCHAR2(4000),
  PESQUISA                   NUMBER(1),
  ID_QUERY_MASTER            NUMBER(9)
);

-- TIPO 'Caracter', 'Numérico', 'Data' or 'Lista de Valores'; ORDEM is the
-- display order and a list's key in KORVA.CLAUSULA_IN.
CREATE TABLE KORVA.MODELO_DOCUMENTO_PARAMETRO (
  ID_MODELO_DOCUMENTO        NUMBER(9) NOT NULL,
  NOME                       VARCHAR2(30) NOT NULL,
  LABEL                      VARCHAR2(60),
  TIPO                       VARCHAR2(30),
  VALOR_DEFAULT              VARCHAR2(200),
  TAMANHO                    NUMBER(5),
  ORDEM                      NUMBER(5),
  PESQUISA_DESCRICAO         NUMBER(1),
  PARAMETRO_INTERNO          NUMBER(1),
  ID_MODELO_DOCUMENTO_QUERY  NUMBER(9)
);

CREATE TABLE KORVA.GRUPO_DOCUMENTO (
  ID_GRUPO_DOCUMENTO  NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO           VARCHAR2(100)
);

CREATE TABLE KORVA.GRUPO_DOCUMENTO_PASTA (
  ID_GRUPO_DOCUMENTO_PASTA  NUMBER(9) NOT NULL PRIMARY KEY,
  ID_GRUPO_DOCUMENTO        NUMBER(9) NOT NULL,
  DESCRICAO                 VARCHAR2(100)
);

CREATE TABLE KORVA.GRUPO_DOCUMENTO_USUARIO (
  ID_GRUPO_DOCUMENTO  NUMBER(9) NOT NULL,
  USUARIO             VARCHAR2(30) NOT NULL
);
