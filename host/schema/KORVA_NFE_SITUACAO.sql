-- The NF-e state columns that the manager's status blocks write (state,
-- transmission user, authorisation and cancellation data) and the origin of
-- the invoice that the regeneration reads. It extends KORVA_NFE.NOTA_FISCAL,
-- so it loads after KORVA_NFE.sql (its name sorts after it).

ALTER TABLE KORVA_NFE.NOTA_FISCAL ADD (
  SEQUENCIAL_NOTA                NUMBER(12),
  ORIGEM                         VARCHAR2(3),
  USUARIO_TRANSMISSAO            VARCHAR2(30),
  DATA_AUTORIZACAO               DATE,
  NUMERO_PROTOCOLO               VARCHAR2(30),
  ARQUIVO_NFE                    CLOB,
  XML_CANCELAMENTO               CLOB,
  NUMERO_PROTOCOLO_CANCELAMENTO  VARCHAR2(30),
  DATA_CANCELAMENTO              DATE
);
