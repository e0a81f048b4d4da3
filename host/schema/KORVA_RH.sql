-- KORVA_RH: people. Only the tables and columns the module reads so far.

CREATE TABLE KORVA_RH.FUNCIONARIO (
  USERNAME              VARCHAR2(30) NOT NULL PRIMARY KEY,
  CTE_PERMITIR_FATURAR  NUMBER(1)
);
