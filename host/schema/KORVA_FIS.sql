-- KORVA_FIS: the fiscal schema (companies, tax situations, fiscal
-- classifications). Only the tables and columns the module reads so far.

CREATE TABLE KORVA_FIS.EMPRESA (
  CODIGO_EMPRESA  NUMBER(5) NOT NULL,
  RAZAO_SOCIAL    VARCHAR2(100),
  LOGOTIPO        BLOB,
  RAMO_ATIVIDADE  VARCHAR2(10),
  CGC             VARCHAR2(20),
  UF              VARCHAR2(2),
  CIDADE          VARCHAR2(100),
  -- 'F' for a natural-person issuer, 'J' otherwise.
  TIPO_PESSOA     VARCHAR2(1),
  LOGRADOURO             VARCHAR2(60),
  NUMERO                 VARCHAR2(60),
  COMPLEMENTO            VARCHAR2(60),
  BAIRRO                 VARCHAR2(60),
  CODIGO_MUNICIPIO       VARCHAR2(7),
  CEP                    VARCHAR2(10),
  TELEFONE               VARCHAR2(20),
  INSCRICAO_ESTADUAL     VARCHAR2(20),
  INSCRICAO_ESTADUAL_ST  VARCHAR2(20),
  -- 1 simplified regime (Simples Nacional), 3 normal.
  REGIME_TRIBUTARIO      NUMBER(1),
  CONSTRAINT PK_EMPRESA PRIMARY KEY (CODIGO_EMPRESA)
);

CREATE TABLE KORVA_FIS.SITUACAO_TRIBUTARIA (
  CODIGO_SITUACAO_TRIBUTARIA  VARCHAR2(5) NOT NULL PRIMARY KEY,
  TRIBUTACAO_MONOFASICA       NUMBER(1)
);

CREATE TABLE KORVA_FIS.CLASSIFICACAO_FISCAL (
  ID_CLASSIFICACAO_FISCAL  NUMBER(9) NOT NULL PRIMARY KEY,
  UNIDADE_TRIBUTAVEL       VARCHAR2(6)
);

-- The accounting inconsistencies that the online postings record
-- (filled and cleared by KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL).
CREATE TABLE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO (
  CODIGO_EMPRESA  NUMBER(5),
  DATA            DATE,
  CHAVE           VARCHAR2(100),
  ESPECIE         VARCHAR2(10),
  DOCUMENTO       VARCHAR2(60),
  DESCRICAO_ERRO  VARCHAR2(4000)
);

-- The fiscal document models of the digital bookkeeping (EFD): "55" NF-e,
-- "65" NFC-e, "57" CT-e...
CREATE TABLE KORVA_FIS.MODELO_DOCUMENTO_EFD (
  ID_MODELO_DOCUMENTO_EFD  NUMBER(9) NOT NULL PRIMARY KEY,
  CODIGO                   VARCHAR2(5),
  DESCRICAO                VARCHAR2(100)
);

-- The documents a CT-e carries (the transported cargo's invoices and other
-- documents): MODELO "55" an NF-e by its key; "01"/"04" a paper invoice;
-- "00", "10", "99" other documents. The RETIRADA_* columns are filled when
-- the cargo is picked up elsewhere than at the sender.
CREATE TABLE KORVA_FIS.CTE_DOCUMENTO (
  ID_CTE_DOCUMENTO           NUMBER(12) NOT NULL PRIMARY KEY,
  ID_CTE                     NUMBER(12) NOT NULL,
  MODELO                     VARCHAR2(2),
  CHAVE_ACESSO               VARCHAR2(44),
  PIN_SUFRAMA                VARCHAR2(10),
  SERIE                      VARCHAR2(3),
  NUMERO_DOCUMENTO           VARCHAR2(20),
  DATA_EMISSAO               DATE,
  DATA_PREVISTA              DATE,
  VALOR_BASE_ICMS            NUMBER(15,2),
  VALOR_ICMS                 NUMBER(15,2),
  VALOR_BASE_ICMS_ST         NUMBER(15,2),
  VALOR_ICMS_ST              NUMBER(15,2),
  VALOR_PRODUTOS             NUMBER(15,2),
  VALOR_DOCUMENTO            NUMBER(15,2),
  CFOP                       VARCHAR2(4),
  DESCRICAO_OUTROS           VARCHAR2(100),
  RETIRADA_CNPJ              VARCHAR2(14),
  RETIRADA_NOME              VARCHAR2(60),
  RETIRADA_LOGRADOURO        VARCHAR2(60),
  RETIRADA_NUMERO            VARCHAR2(10),
  RETIRADA_BAIRRO            VARCHAR2(60),
  RETIRADA_CODIGO_MUNICIPIO  VARCHAR2(7),
  RETIRADA_MUNICIPIO         VARCHAR2(60),
  RETIRADA_UF                VARCHAR2(2)
);

-- Transport documents (CT-e): FECHADO 1 once closed for issue; the emitter's
-- tax number goes in the document manager's cookie.
CREATE TABLE KORVA_FIS.CTE (
  ID_CTE             NUMBER(12) NOT NULL PRIMARY KEY,
  CODIGO_EMPRESA     NUMBER(5),
  DATA_EMISSAO       DATE,
  ID_CTE_VIAGEM      NUMBER(12),
  NUMERO_DOCUMENTO   NUMBER(9),
  SERIE              VARCHAR2(3),
  ESPECIE            VARCHAR2(5),
  SITUACAO           VARCHAR2(1),
  FORMA_EMISSAO      NUMBER(2),
  FECHADO            NUMBER(1),
  DOCUMENTO_MANUAL   NUMBER(1) DEFAULT 0,
  CNPJ_EMITENTE      VARCHAR2(14),
  CHAVE_ACESSO       VARCHAR2(44),
  OBSERVACOES_GERAIS  VARCHAR2(2000)
);

-- Transport trips: the emitter, up to four vehicles (fleet equipment
-- codes); the trip's orders, each with the outgoing note it carries, the
-- CT-e issued for it, the CIOT registration of a transport contract and the
-- freight letter's values; its drivers (the lowest id is the first) and its
-- fuelling orders (cancelled with the date and user; invoiced once an
-- inbound note names them). A CT-e belongs to the order of its
-- ID_CTE_VIAGEM_PEDIDO.
CREATE TABLE KORVA_FIS.CTE_VIAGEM (
  ID_CTE_VIAGEM    NUMBER(12) NOT NULL PRIMARY KEY,
  CODIGO_EMPRESA   NUMBER(5),
  ID_EMITENTE      NUMBER(9),
  CODIGO_VEICULO   NUMBER(9),
  CODIGO_VEICULO2  NUMBER(9),
  CODIGO_VEICULO3  NUMBER(9),
  CODIGO_VEICULO4  NUMBER(9)
);
CREATE TABLE KORVA_FIS.CTE_VIAGEM_PEDIDO (
  ID_CTE_VIAGEM_PEDIDO            NUMBER(12) NOT NULL PRIMARY KEY,
  ID_CTE_VIAGEM                   NUMBER(12) NOT NULL,
  ID_CTE                          NUMBER(12),
  SEQUENCIAL_NOTA_SAIDA           NUMBER(12),
  REGISTRO_CIOT                   VARCHAR2(20),
  CARTA_FRETE_SEGURO_VALOR        NUMBER(15,2),
  CARTA_FRETE_PEDAGIO_VALOR       NUMBER(15,2),
  VALOR_INSS_SUBCONTRATADO        NUMBER(15,2),
  VALOR_SEST_SENAT_SUBCONTRATADO  NUMBER(15,2),
  VALOR_IRRF_SUBCONTRATADO        NUMBER(15,2)
);
CREATE TABLE KORVA_FIS.CTE_VIAGEM_MOTORISTA (
  ID_CTE_VIAGEM_MOTORISTA  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_CTE_VIAGEM            NUMBER(12) NOT NULL,
  ID_MOTORISTA             NUMBER(9)
);
CREATE TABLE KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO (
  ID_CTE_VIAGEM_ABASTECIMENTO  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_CTE_VIAGEM                NUMBER(12) NOT NULL,
  CODIGO_ORDEM_ABASTECIMENTO   NUMBER(12),
  ID_FORNECEDOR                NUMBER(9),
  CODIGO_VEICULO               NUMBER(9),
  QUANTIDADE                   NUMBER(12,3),
  COMPLETAR_TANQUE             NUMBER(1) DEFAULT 0,
  DATA_CANCELAMENTO            DATE,
  USUARIO_CANCELAMENTO         VARCHAR2(30),
  SEQUENCIAL_NOTA_ENTRADA      NUMBER(12)
);
ALTER TABLE KORVA_FIS.CTE ADD (
  ID_CTE_VIAGEM_PEDIDO  NUMBER(12)
);

-- The users allowed to print second copies of freight letters.
CREATE TABLE KORVA_FIS.PARAMETROS_USUARIO_2VIA (
  USUARIO  VARCHAR2(30) NOT NULL PRIMARY KEY
);

-- Cargo manifests (MDF-e); SITUACAO_FECHAMENTO 'F' once closed for issue.
CREATE TABLE KORVA_FIS.MDFE (
  ID_MDFE              NUMBER(12) NOT NULL PRIMARY KEY,
  CODIGO_EMPRESA       NUMBER(5),
  SEQUENCIAL_ROMANEIO  NUMBER(12),
  ID_CTE_VIAGEM        NUMBER(12),
  NUMERO_MDFE          NUMBER(9),
  SERIE                VARCHAR2(3),
  SITUACAO_MDFE        VARCHAR2(1),
  SITUACAO_FECHAMENTO  VARCHAR2(1),
  FORMA_EMISSAO        NUMBER(2),
  EMITENTE_CNPJ        VARCHAR2(14),
  CHAVE_ACESSO         VARCHAR2(44),
  INFORMACAO_COMPLEMENTAR  VARCHAR2(4000)
);

-- The billing dates of a company: SITUACAO P planned, A open, F closed.
CREATE TABLE KORVA_FIS.CONTROLE_DATA_FATURAMENTO (
  CODIGO_EMPRESA    NUMBER(5) NOT NULL,
  DATA_FATURAMENTO  DATE NOT NULL,
  SITUACAO          VARCHAR2(1)
);
