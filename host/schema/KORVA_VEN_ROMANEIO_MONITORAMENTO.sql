-- What the trip-monitoring form (Pathfind, Trafegus, Ravex over REST) reads
-- and writes: the console's login operator, the company's service ids, the
-- load list's trip ids and assistants, the orders' route ids, the Ravex ids
-- of places, customers, products and items, and the orders sent to Ravex.
-- It extends tables of KORVA_MAT, KORVA_VEN, KORVA_VEN_PEDIDOS and
-- KORVA_VEN_ROMANEIO, so it loads after those files (its name sorts after them).

-- The API's login operator (Pathfind's "operationCode").
ALTER TABLE KORVA_MAT.INTEGRACAO_API ADD (
  DURUDOZ  VARCHAR2(100)
);

-- The company's trip-monitoring services: the console API of each and the
-- Trafegus standard risk-management code, the Ravex company and shipper.
ALTER TABLE KORVA_VEN.PARAMETROS ADD (
  ID_API_CARGA_PATHFIND  NUMBER(9),
  ID_API_CARGA_TRAFEGUS  NUMBER(9),
  CODIGO_PGR_PADRAO      NUMBER(9),
  ID_API_RAVEX           NUMBER(9),
  ID_EMPRESA_RAVEX       NUMBER(9),
  ID_EMBARCADOR_RAVEX    NUMBER(9)
);

-- The load list's trip at each service, its two delivery assistants and
-- the routing service's route line.
ALTER TABLE KORVA_VEN.ROMANEIO ADD (
  ID_VIAGEM_TRAFEGUS       NUMBER(12),
  ID_VIAGEM_MONITORAMENTO  VARCHAR2(60),
  CODIGO_ENTREGADOR        NUMBER(9),
  CODIGO_ENTREGADOR2       NUMBER(9),
  POLYLINE_ROTEIRIZADOR    CLOB
);

-- The order's route and point of interest at Pathfind, its delivery place
-- and its Ravex id.
ALTER TABLE KORVA_VEN.PEDIDO ADD (
  ROTA_MONITORAMENTO_ID     VARCHAR2(60),
  ROTA_MONITORAMENTO_POI    VARCHAR2(60),
  SEQUENCIAL_LOCAL_ENTREGA  NUMBER(12),
  ID_INTEGRACAO_RAVEX       VARCHAR2(60)
);

ALTER TABLE KORVA_VEN.ITEM_PEDIDO ADD (
  ID_INTEGRACAO_RAVEX  VARCHAR2(60)
);

ALTER TABLE KORVA_VEN.PRODUTO ADD (
  ID_INTEGRACAO_RAVEX  VARCHAR2(60)
);

-- The vehicle's wheel type (00 to 05), its owner (the carrier) and its
-- Ravex ids (the vehicle's and its type's).
ALTER TABLE KORVA_FRO.EQUIPAMENTO ADD (
  TIPO_RODADO               VARCHAR2(2),
  ID_ENTIDADE_PROPRIETARIO  NUMBER(9),
  ID_INTEGRACAO_RAVEX       VARCHAR2(60),
  ID_TIPO_VEICULO_RAVEX     VARCHAR2(60)
);

ALTER TABLE KORVA_RH.FUNCIONARIO ADD (
  ID_MOTORISTA_TRAFEGUS  NUMBER(12)
);

-- The customer's Ravex ids: its state and city, itself and its type.
ALTER TABLE KORVA_FIN.CLIENTE ADD (
  SEQUENCIAL_TIPO_CLIENTE  NUMBER(9),
  ID_UF_RAVEX              VARCHAR2(60),
  ID_CIDADE_RAVEX          VARCHAR2(60),
  ID_INTEGRACAO_RAVEX      VARCHAR2(60),
  ID_TIPO_CLIENTE_RAVEX    VARCHAR2(60)
);

-- A customer's delivery places, with their Ravex state and city ids.
CREATE TABLE KORVA_FIN.LOCAL_ENTREGA (
  SEQUENCIAL_LOCAL_ENTREGA  NUMBER(12) NOT NULL PRIMARY KEY,
  CODIGO_CLIENTE            NUMBER(9),
  ENDERECO                  VARCHAR2(200),
  CIDADE                    VARCHAR2(100),
  UF                        VARCHAR2(2),
  ID_UF_RAVEX               VARCHAR2(60),
  ID_CIDADE_RAVEX           VARCHAR2(60)
);

-- Orders handed to Ravex: SITUACAO_INTEGRACAO 'E' sent.
CREATE TABLE KORVA_VEN.PEDIDO_INTEGRACAO (
  ID_PEDIDO_INTEGRACAO  NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_PEDIDO     NUMBER(12),
  SITUACAO_PEDIDO       VARCHAR2(1),
  SITUACAO_INTEGRACAO   VARCHAR2(1),
  NOME_ARQUIVO          VARCHAR2(100)
);

CREATE SEQUENCE KORVA_VEN.SQ_PEDIDO_INTEGRACAO START WITH 1 INCREMENT BY 1;

