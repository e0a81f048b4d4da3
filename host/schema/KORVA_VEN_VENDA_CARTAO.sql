-- What the card-payment checkout reads and writes: an order's payment link
-- (its id, short address and the checkout's order number), its card
-- situation, the console API its charge species calls, and the card
-- history's event time and link. It extends tables of KORVA_FIN, KORVA_VEN
-- and KORVA_VEN_TRANSFERENCIA (the order's number and SITUACAO), so it loads
-- after those files (its name sorts after them).

-- CARTAO_SITUACAO: P link issued, payment pending; A authorised or
-- captured; R refused; C cancelled, expired or voided. SITUACAO becomes E
-- when a link is issued.
ALTER TABLE KORVA_VEN.PEDIDO ADD (
  ID_LINK            VARCHAR2(100),
  URL_LINK           VARCHAR2(500),
  ORDER_NUMBER_LINK  VARCHAR2(100),
  CARTAO_SITUACAO    VARCHAR2(1),
  DATA_ENTREGA       DATE,
  DATA_ALTERACAO     DATE,
  -- The order's pre-authorisation share, in percent (the sales
  -- parameters' one when its link was created).
  PERC_PRE_AUTORIZACAO  NUMBER(7,2)
);

-- The share above the order's total that a card pre-authorises, in percent
-- (weights are settled at invoicing); copied to the order when its link is
-- created.
ALTER TABLE KORVA_VEN.PARAMETROS ADD (
  PERC_PRE_AUTORIZACAO_CARTAO  NUMBER(7,2)
);

-- An item's value (the card link's product description shows it).
ALTER TABLE KORVA_VEN.ITEM_PEDIDO ADD (
  VALOR_TOTAL  NUMBER(15,2)
);

-- TIPO_INTEGRACAO_API 1: the card goes through the checkout API of the
-- integration console whose key is ID_INTEGRACAO_API.
ALTER TABLE KORVA_FIN.ESPECIE_COBRANCA ADD (
  ID_INTEGRACAO_API  NUMBER(9)
);

-- OPERACAO: A link issued, V captured, C cancelled or refused, F
-- authorisation confirmed by the order-number query, P payment confirmed by
-- the link's payment query. DATA_EVENTO when it happened at the checkout.
ALTER TABLE KORVA_VEN.HISTORICO_TRANSACAO_CARTAO ADD (
  DATA_EVENTO          DATE,
  LINK_PREAUTORIZACAO  VARCHAR2(500)
);

CREATE SEQUENCE KORVA_VEN.SQ_HISTORICO_TRANSACAO_CARTAO START WITH 1 INCREMENT BY 1;

-- The payment-link notices queued for the customer
-- (KORVA_VEN.PKG_PEDIDO.INSERIR_NOTIFICACAO_LINK_PGTO).
CREATE TABLE KORVA_VEN.NOTIFICACAO_LINK_PAGAMENTO (
  ID_NOTIFICACAO_LINK_PAGAMENTO  NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_PEDIDO              NUMBER(12) NOT NULL,
  URL_LINK                       VARCHAR2(500),
  DATA                           DATE
);

CREATE SEQUENCE KORVA_VEN.SQ_NOTIFICACAO_LINK_PAGAMENTO START WITH 1 INCREMENT BY 1;
