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

-- The correction letters (CC-e) issued for an NF-e, one row each.
CREATE TABLE KORVA_NFE.NOTA_FISCAL_CCE (
  ID_NOTA_FISCAL_CCE  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_NOTA_FISCAL      NUMBER(12) NOT NULL,
  SEQUENCIA           NUMBER(3),
  CORRECAO            VARCHAR2(1000),
  DATA_HORA           DATE,
  PROTOCOLO           VARCHAR2(30)
);

CREATE INDEX KORVA_NFE.IX_NOTA_FISCAL_CCE_NOTA ON KORVA_NFE.NOTA_FISCAL_CCE (ID_NOTA_FISCAL);
