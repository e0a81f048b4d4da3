-- Entities (customers, suppliers, people) and the employee's own entity, as
-- far as the notification dialog reads them. It extends KORVA_RH, so it
-- loads after that file (its name sorts after it).

CREATE TABLE KORVA_VEN.ENTIDADE (
  ID_ENTIDADE      NUMBER(9) NOT NULL PRIMARY KEY,
  CODIGO_ENTIDADE  NUMBER(9),
  NOME             VARCHAR2(200),
  CPF_CNPJ         VARCHAR2(20),
  TIPO_ENTIDADE    VARCHAR2(1)
);

-- New addresses stored from the notification dialog.
CREATE SEQUENCE KORVA_VEN.SQ_ENTIDADE_EMAIL START WITH 1 INCREMENT BY 1;

ALTER TABLE KORVA_RH.FUNCIONARIO ADD (
  ID_ENTIDADE  NUMBER(9)
);
