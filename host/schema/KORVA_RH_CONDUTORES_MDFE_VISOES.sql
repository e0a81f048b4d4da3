-- The manifest's (MDF-e) actions after the issue: the drivers that may be
-- added to an authorised manifest (employees whose function is one of the
-- site's driver functions) and the rows the manifest's e-mail addresses come
-- from. It extends tables of KORVA_FIS_MDFE_VISOES.sql, so it loads with the
-- views, after it.

-- The site's driver functions: employee function codes separated by commas.
ALTER TABLE KORVA.CONFIG_KORVA ADD (
  CODIGO_FUNCAO_MOTORISTA  VARCHAR2(100)
);

ALTER TABLE KORVA_RH.FUNCIONARIO ADD (
  CODIGO_FUNCAO  NUMBER(9)
);

-- A driver added to a manifest names the employee's entity.
ALTER TABLE KORVA_FIS.MDFE_MOTORISTA ADD (
  ID_ENTIDADE  NUMBER(9)
);

CREATE SEQUENCE KORVA_FIS.SQ_MDFE_MOTORISTA START WITH 1 INCREMENT BY 1;

-- The issuer's entity, and the recipient of a document of the manifest that
-- is neither a CT-e nor an NF-e of the system.
ALTER TABLE KORVA_FIS.MDFE ADD (
  EMITENTE_ID_ENTIDADE  NUMBER(9)
);

ALTER TABLE KORVA_FIS.MDFE_DOCUMENTO ADD (
  DESTINATARIO_ID_ENTIDADE  NUMBER(9)
);
