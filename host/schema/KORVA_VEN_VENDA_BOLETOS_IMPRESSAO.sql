-- What the bank-slip form's printing, outside engine and e-mail notice read
-- besides the slip tables: the user's emission mode, the bank's HTML
-- receipt for the outside engine and the finance settings' notice text. It
-- extends tables of KORVA_RH, KORVA_FIN and KORVA_VEN_VENDA_BOLETOS, so it
-- loads after them (its name sorts after them).

-- 'V': the user views the documents the module would print.
ALTER TABLE KORVA_RH.FUNCIONARIO ADD (
  MODO_EMISSAO_DOCUMENTO_EDOC  VARCHAR2(1)
);

-- The bank's own receipt layout for the outside boleto engine.
ALTER TABLE KORVA_FIN.BANCO ADD (
  HTML_BOLETO_COBREBEMX  CLOB
);

-- The subject and message (KORVA.AUTO_TEXTO) of the slip's e-mail notice.
ALTER TABLE KORVA_FIN.PARAMETROS ADD (
  ID_AUTO_TEXTO  NUMBER(9)
);
