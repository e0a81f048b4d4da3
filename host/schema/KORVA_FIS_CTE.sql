-- The CT-e road: the CT-e row's issue, state and cancellation columns, its
-- category, the groups of its TX2 text (service components, cargo,
-- insurance, previous documents, multimodal, complemented CT-es, toll
-- vouchers, vehicles and drivers), the freight letters and their print
-- register, the voided number ranges, the receivables of a CT-e and the
-- sequences of batches and voidings. It
-- extends KORVA_FIS.CTE and KORVA_FIN.TITULO_RECEBER, so it loads after
-- those files (its name sorts after them).

ALTER TABLE KORVA_FIS.CTE ADD (
  ID_CATEGORIA_CTE               NUMBER(9),
  EMITENTE_ID_ENTIDADE           NUMBER(9),
  REMETENTE_ID_ENTIDADE          NUMBER(9),
  EXPEDIDOR_ID_ENTIDADE          NUMBER(9),
  RECEBEDOR_ID_ENTIDADE          NUMBER(9),
  DESTINATARIO_ID_ENTIDADE       NUMBER(9),
  TOMADOR_ID_ENTIDADE            NUMBER(9),
  -- 0 sender, 1 dispatcher, 2 receiver, 3 recipient, 4 another taker.
  TOMADOR_PAPEL                  NUMBER(1),
  -- 0 normal, 1 complement, 2 annulment, 3 substitute.
  TIPO_CTE                       NUMBER(1),
  TIPO_SERVICO                   NUMBER(1),
  -- The layout: '3.00', '4.00', anything else the older one.
  VERSAO_MODAL                   VARCHAR2(10),
  USUARIO_TRANSMISSAO            VARCHAR2(30),
  CONTINGENCIA_DATA              DATE,
  CONTINGENCIA_JUSTIFICATIVA     VARCHAR2(256),
  DATA_AUTORIZACAO               DATE,
  NUMERO_PROTOCOLO               VARCHAR2(30),
  ARQUIVO_CTE                    CLOB,
  ARQUIVO_TX2                    CLOB,
  NUMERO_PROTOCOLO_CANCELAMENTO  VARCHAR2(30),
  JUSTIFICATIVA_CANCELAMENTO     VARCHAR2(256),
  USUARIO_CANCELAMENTO           VARCHAR2(30),
  XML_CANCELAMENTO               CLOB,
  DATA_CANCELAMENTO              DATE,
  ID_NOTA_FISCAL                 NUMBER(12),
  -- The service's total, the amount receivable and the cargo's value.
  VALOR_PREST_SERVICO_TOTAL      NUMBER(15,2),
  VALOR_PRESTACAO_SERVICO_TOTAL  NUMBER(15,2),
  VALOR_TOTAL_CARGA              NUMBER(15,2)
);

-- DOCUMENTO_MANUAL 1: typed by hand, not issued through the manager;
-- DOCUMENTO_EMITIDO_FORA_SISTEMA 1: issued elsewhere (cancelled in the
-- database only).
CREATE TABLE KORVA_FIS.CATEGORIA_CTE (
  ID_CATEGORIA_CTE                NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO                       VARCHAR2(60),
  DOCUMENTO_MANUAL                NUMBER(1) DEFAULT 0,
  DOCUMENTO_EMITIDO_FORA_SISTEMA  NUMBER(1) DEFAULT 0
);

CREATE SEQUENCE KORVA_FIS.SQ_CTE_NUMERO_LOTE START WITH 1 INCREMENT BY 1;

-- The components of the service's price.
CREATE TABLE KORVA_FIS.CTE_COMPONENTE (
  ID_CTE_COMPONENTE  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_CTE             NUMBER(12) NOT NULL,
  NOME               VARCHAR2(60),
  VALOR              NUMBER(15,2)
);

-- The cargo's quantities: unit code, measure type and quantity.
CREATE TABLE KORVA_FIS.CTE_CARGA (
  ID_CTE_CARGA  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_CTE        NUMBER(12) NOT NULL,
  UNIDADE       VARCHAR2(2),
  TIPO_MEDIDA   VARCHAR2(20),
  QUANTIDADE    NUMBER(15,4)
);

-- Cargo insurance rows; RESPONSAVEL_SEGURO 4 is the carrier's own.
CREATE TABLE KORVA_FIS.CTE_SEGURO (
  ID_CTE_SEGURO       NUMBER(12) NOT NULL PRIMARY KEY,
  ID_CTE              NUMBER(12) NOT NULL,
  RESPONSAVEL_SEGURO  NUMBER(1),
  SEGURADORA          VARCHAR2(60),
  NUMERO_APOLICE      VARCHAR2(20),
  NUMERO_AVERBACAO    VARCHAR2(40),
  SITUACAO_AVERBACAO  VARCHAR2(1),
  VALOR_CARGA         NUMBER(15,2)
);

-- The emitter of the previous transport documents and their keys.
CREATE TABLE KORVA_FIS.CTE_DOCUMENTO_ANTERIOR (
  ID_CTE_DOCUMENTO_ANTERIOR  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_CTE                     NUMBER(12) NOT NULL,
  EMISSOR_CNPJ               VARCHAR2(20),
  EMISSOR_IE                 VARCHAR2(20),
  EMISSOR_UF                 VARCHAR2(2),
  EMISSOR_NOME               VARCHAR2(60),
  CHAVE_ACESSO               VARCHAR2(44)
);

-- The multimodal CT-es of a service of type 4.
CREATE TABLE KORVA_FIS.CTE_MULTIMODAL (
  ID_CTE_MULTIMODAL  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_CTE             NUMBER(12) NOT NULL,
  CHAVE_ACESSO       VARCHAR2(44)
);

-- The CT-es a complement (type 1) complements, with their components.
CREATE TABLE KORVA_FIS.CTE_COMPLEMENTO (
  ID_CTE_COMPLEMENTO  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_CTE              NUMBER(12) NOT NULL,
  CHAVE_ACESSO        VARCHAR2(44)
);
CREATE TABLE KORVA_FIS.CTE_COMPLEMENTO_COMPONENTE (
  ID_CTE_COMPLEMENTO_COMPONENTE  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_CTE_COMPLEMENTO             NUMBER(12) NOT NULL,
  NOME                           VARCHAR2(60),
  VALOR                          NUMBER(15,2)
);

-- Toll vouchers.
CREATE TABLE KORVA_FIS.CTE_VALE_PEDAGIO (
  ID_CTE_VALE_PEDAGIO  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_CTE               NUMBER(12) NOT NULL,
  CNPJ_FORNECEDOR      VARCHAR2(20),
  NUMERO_COMPRA        VARCHAR2(20),
  CNPJ_PAGADOR         VARCHAR2(20)
);

-- The vehicles (TRACAO 1 the traction unit) and the drivers of a CT-e.
CREATE TABLE KORVA_FIS.CTE_VEICULO (
  ID_CTE_VEICULO      NUMBER(12) NOT NULL PRIMARY KEY,
  ID_CTE              NUMBER(12) NOT NULL,
  TRACAO              NUMBER(1) DEFAULT 0,
  PLACA               VARCHAR2(10),
  RENAVAM             VARCHAR2(20),
  TARA                NUMBER(9),
  CAPACIDADE_KG       NUMBER(12),
  CAPACIDADE_M3       NUMBER(9),
  TIPO_PROPRIEDADE    VARCHAR2(1),
  TIPO_VEICULO        VARCHAR2(1),
  TIPO_RODADO         VARCHAR2(2),
  TIPO_CARROCERIA     VARCHAR2(2),
  UF                  VARCHAR2(2),
  PROPRIETARIO_UF     VARCHAR2(2)
);
CREATE TABLE KORVA_FIS.CTE_MOTORISTA (
  ID_CTE_MOTORISTA  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_CTE            NUMBER(12) NOT NULL,
  NOME              VARCHAR2(60),
  CPF               VARCHAR2(14)
);

-- The freight letter of a CT-e (the payment document of a subcontracted
-- carrier) and its print register: a letter with a register row has been
-- printed.
CREATE TABLE KORVA_FIS.CTE_CARTA_FRETE (
  SEQUENCIAL_CARTA_FRETE  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_CTE                  NUMBER(12) NOT NULL,
  TOTAL_SUBCONTRATACAO    NUMBER(15,2),
  VALOR_SUBCONTRATACAO    NUMBER(15,2),
  QUANTIDADE_ENTREGUE     NUMBER(15,4),
  PERCENTUAL_TOLERANCIA   NUMBER(7,4),
  TIPO_TOLERANCIA         VARCHAR2(1),
  OUTROS_DESCONTOS        NUMBER(15,2)
);
CREATE TABLE KORVA_FIS.CTE_CARTA_FRETE_EMISSAO (
  ID_CTE_CARTA_FRETE_EMISSAO  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_CTE_CARTA_FRETE          NUMBER(12) NOT NULL,
  USUARIO                     VARCHAR2(30),
  DATA                        DATE
);
CREATE SEQUENCE KORVA_FIS.SQ_CTE_CARTA_FRETE_EMISSAO START WITH 1 INCREMENT BY 1;

-- The receivables of a CT-e.
CREATE TABLE KORVA_FIS.CTE_TITULO_RECEBER (
  ID_CTE                     NUMBER(12) NOT NULL,
  SEQUENCIAL_TITULO_RECEBER  NUMBER(12) NOT NULL
);

-- What was received on a title (KORVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS).
ALTER TABLE KORVA_FIN.TITULO_RECEBER ADD (
  VALOR_RECEBIDO  NUMBER(15,2)
);

-- The voided ranges of CT-e numbers (only those with a protocol were
-- accepted by the tax authority).
CREATE TABLE KORVA_FIS.CTE_INUTILIZACAO (
  ID_CTE_INUTILIZACAO  NUMBER(12) NOT NULL PRIMARY KEY,
  SERIE                VARCHAR2(3),
  NUMERO_INICIAL       NUMBER(9),
  NUMERO_FINAL         NUMBER(9),
  MOTIVO               VARCHAR2(256),
  CODIGO_EMPRESA       NUMBER(5),
  ID_ENTIDADE_EMIT     NUMBER(9),
  NUMERO_PROTOCOLO     VARCHAR2(30),
  DATA_CRIACAO         DATE,
  USUARIO_CRIACAO      VARCHAR2(30)
);
CREATE SEQUENCE KORVA_FIS.SQ_CTE_INUTILIZACAO START WITH 1 INCREMENT BY 1;
