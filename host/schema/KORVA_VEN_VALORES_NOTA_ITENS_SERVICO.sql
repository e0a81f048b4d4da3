-- What the manual item editor's relief base reads of the invoice: the
-- point of sale it was issued at (beside SEQUENCIAL_PDV) and its fiscal
-- coupon.
ALTER TABLE KORVA_MAT.NOTA_SAIDA ADD (
  SEQUENCIAL_PONTO_VENDA  NUMBER(9),
  ID_CUPOM                NUMBER(12)
);
