-- Entities (customers, suppliers, people) and the employee's own entity, as
-- far as the notification dialog reads them. It extends KORVA_RH, so it
-- loads after that file (its name sorts after it).

CREATE TABLE KORVA_VEN.ENTIDADE (
  ID_ENTIDADE      NUMBER(9) NOT NULL PRIMARY KEY,
  CODIGO_ENTIDADE  NUMBER(9),
  NOME             VARCHAR2(200),
  CPF_CNPJ         VARCHAR2(20),
  TIPO_ENTIDADE    VARCHAR2(1),
  -- Address and registrations (UF 'EX' for a foreign entity; INDICADOR_IE
  -- 1 contributor, 2 exempt, 9 not a contributor).
  LOGRADOURO          VARCHAR2(60),
  NUMERO              VARCHAR2(60),
  COMPLEMENTO         VARCHAR2(60),
  BAIRRO              VARCHAR2(60),
  CODIGO_MUNICIPIO    VARCHAR2(7),
  MUNICIPIO           VARCHAR2(60),
  UF                  VARCHAR2(2),
  CEP                 VARCHAR2(10),
  CODIGO_PAIS         VARCHAR2(4),
  PAIS                VARCHAR2(60),
  TELEFONE            VARCHAR2(20),
  INSCRICAO_ESTADUAL  VARCHAR2(20),
  INDICADOR_IE        NUMBER(1),
  INSCRICAO_SUFRAMA   VARCHAR2(9)
);

-- New addresses stored from the notification dialog.
CREATE SEQUENCE KORVA_VEN.SQ_ENTIDADE_EMAIL START WITH 1 INCREMENT BY 1;

ALTER TABLE KORVA_RH.FUNCIONARIO ADD (
  ID_ENTIDADE  NUMBER(9)
);
