-- The events the authority registered for an NF-e (cancellation,
-- correction letters and the others) as the events query keeps them, the
-- correction letters the invoice browser counts, and who issued an NF-e. It
-- extends KORVA_NFE.NOTA_FISCAL, so it loads after KORVA_NFE.sql (its name
-- sorts after it).

-- EMITENTE 0: the company issued the document itself; anything else: a
-- document of a third party kept in the table.
ALTER TABLE KORVA_NFE.NOTA_FISCAL ADD (
  EMITENTE  NUMBER(1) DEFAULT 0
);

-- One row per event of an NF-e; HANDLE_EDOC is the document manager's id of
-- the event. XML is the event's document as the manager gave it.
CREATE TABLE KORVA_NFE.NOTA_FISCAL_EVENTOS (
  ID_NOTA_FISCAL_EVENTOS  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_NOTA_FISCAL          NUMBER(12) NOT NULL,
  HANDLE_EDOC             NUMBER(15),
  DATA_HORA               DATE,
  TIPO                    VARCHAR2(60),
  PROTOCOLO               VARCHAR2(30),
  SITUACAO                VARCHAR2(60),
  MOTIVO                  VARCHAR2(1000),
  XML                     CLOB
);

CREATE INDEX KORVA_NFE.IX_NOTA_FISCAL_EVENTOS_NOTA ON KORVA_NFE.NOTA_FISCAL_EVENTOS (ID_NOTA_FISCAL);

CREATE SEQUENCE KORVA_NFE.SQ_NOTA_FISCAL_EVENTOS START WITH 1 INCREMENT BY 1;

-- The correction letters (CC-e) issued for an NF-e, one row each, as the
-- correction-letter window registers them: the event's sequence number
-- within its invoice, the text as typed, the authority's protocol, and the
-- last mailing of the event's XML. The window's insert gives neither the
-- creation date nor its user: the defaults do.
CREATE TABLE KORVA_NFE.NOTA_FISCAL_CCE (
  ID_NOTA_FISCAL_CCE    NUMBER(12) NOT NULL PRIMARY KEY,
  ID_NOTA_FISCAL        NUMBER(12) NOT NULL,
  TEXTO_CORRECAO        VARCHAR2(4000),
  SEQUENCIAL_EVENTO     NUMBER(3),
  DATA_REGISTRO_EVENTO  DATE,
  XML                   CLOB,
  NUMERO_PROTOCOLO      VARCHAR2(30),
  DATA_CRIACAO          DATE DEFAULT SYSDATE,
  USUARIO_CRIACAO       VARCHAR2(30) DEFAULT USER,
  DATA_ULTIMO_EMAIL     DATE,
  USUARIO_ULTIMO_EMAIL  VARCHAR2(30)
);

CREATE INDEX KORVA_NFE.IX_NOTA_FISCAL_CCE_NOTA ON KORVA_NFE.NOTA_FISCAL_CCE (ID_NOTA_FISCAL);

CREATE SEQUENCE KORVA_NFE.SQ_NOTA_FISCAL_CCE START WITH 1 INCREMENT BY 1;

-- The state code of the NF-e at the tax authority (cUF, the key's first two
-- digits), which the correction letter names as its authority.
ALTER TABLE KORVA_NFE.NOTA_FISCAL ADD (
  UF  NUMBER(2)
);
