-- What the expedition file and the carrier e-mail read after an invoice is
-- issued: the client's expedition layouts (a format letter and an ordered
-- list of fields with their masks), the client's and the carrier's e-mail
-- options, the auto-texts of both notices and the company's billing
-- mailbox, and notification process 7 (the expedition file's notice). It
-- extends tables of KORVA, KORVA_FIN, KORVA_FIS, KORVA_VEN and
-- KORVA_NOTIFICACAO, so it loads after them (its name sorts after them).

-- ENVIAR_ARQUIVO_EXPEDICAO_EMAIL 1: the client receives, with each invoice,
-- the file of what was shipped to it, in its layout.
ALTER TABLE KORVA_FIN.CLIENTE ADD (
  ENVIAR_ARQUIVO_EXPEDICAO_EMAIL  NUMBER(1) DEFAULT 0,
  ID_LAYOUT_ARQUIVO_EXP_REC       NUMBER(9)
);

-- A file layout. FORMATO: T comma-delimited, P semicolon-delimited, F fixed
-- text, J JSON, E Excel (csv), I pipe-delimited. EXPEDICAO 1: usable for
-- expedition files (0: reception only).
CREATE TABLE KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC (
  ID_LAYOUT_ARQUIVO_EXP_REC  NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO                  VARCHAR2(100),
  FORMATO                    VARCHAR2(1),
  ATIVO                      NUMBER(1) DEFAULT 1,
  EXPEDICAO                  NUMBER(1) DEFAULT 1,
  RECEPCAO                   NUMBER(1) DEFAULT 0
);

-- The layout's fields: the field code (a column of
-- KORVA_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC), its mask and its position.
CREATE TABLE KORVA_VEN.LAYOUT_EXP_REC_CAMPOS (
  ID_LAYOUT_EXP_REC_CAMPOS   NUMBER(12) NOT NULL PRIMARY KEY,
  ID_LAYOUT_ARQUIVO_EXP_REC  NUMBER(9) NOT NULL,
  CAMPO                      VARCHAR2(60),
  FORMATO                    VARCHAR2(100),
  ORDEM                      NUMBER(4)
);

CREATE SEQUENCE KORVA_VEN.SQ_LAYOUT_EXP_REC_CAMPOS START WITH 1 INCREMENT BY 1;

-- The company's auto-text (KORVA.AUTO_TEXTO) of the expedition file's notice.
ALTER TABLE KORVA_VEN.PARAMETROS ADD (
  ID_AUTO_TEXTO_EXPED_FAT_EMAIL  NUMBER(9)
);

-- ENVIAR_EMAIL_TRANSPORTADORA 1: the carrier is told by e-mail which
-- invoices of a load list it carries, in the text of its auto-text.
ALTER TABLE KORVA_VEN.TRANSPORTADORA ADD (
  ENVIAR_EMAIL_TRANSPORTADORA  NUMBER(1) DEFAULT 0,
  ID_AUTO_TEXTO                NUMBER(9)
);

-- The sender of the company's billing notices.
ALTER TABLE KORVA_FIS.EMPRESA ADD (
  MAIL_FATURAMENTO_SAIDA  VARCHAR2(200)
);

-- The host's notification process of the expedition file's notice; its
-- default sender is the site's to set.
INSERT INTO KORVA.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, DESCRICAO)
VALUES (7, 'Arquivo Expedição');
