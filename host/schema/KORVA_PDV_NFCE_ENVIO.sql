-- KORVA_PDV, what the coupon's send and resend write besides its issue
-- columns: the cancellation's columns (a resend that finds the coupon
-- cancelled at the manager writes them), the coupon's receipts and the
-- payment forms' authority code.

ALTER TABLE KORVA_PDV.CUPOM ADD (
  CANCELAMENTO_DATA       DATE,
  CANCELAMENTO_MOTIVO     VARCHAR2(255),
  CANCELAMENTO_USER       VARCHAR2(60),
  CANCELAMENTO_PROTOCOLO  VARCHAR2(20),
  SITUACAO_WS_OFFLINE     VARCHAR2(1)
);

ALTER TABLE KORVA_PDV.FORMA_PAGAMENTO ADD (
  ATIVO                    NUMBER(1),
  -- the authority's payment code (tPag): "05" store credit
  CODIGO_FORMA_PGTO_SEFAZ  VARCHAR2(2)
);

-- The coupon's receipts, sent to the financial system once each.
CREATE TABLE KORVA_PDV.CUPOM_RECEBIMENTO (
  ID_CUPOM_RECEBIMENTO  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_CUPOM              NUMBER(12) NOT NULL,
  ID_FORMA_PAGAMENTO    NUMBER(9),
  VALOR                 NUMBER(15,2),
  RECEBIMENTO_ENVIADO   NUMBER(1)
);
