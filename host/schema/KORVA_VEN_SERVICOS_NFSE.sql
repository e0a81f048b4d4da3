-- The service invoices (NFS-e): the recipient's data copied onto the
-- invoice, the note's municipal service activity, the service items' ISS,
-- PIS/COFINS and withheld rates, and the company's municipal registration.

ALTER TABLE KORVA_NFE.NOTA_FISCAL ADD (
  NOME_DEST                VARCHAR2(100),
  ENDERECO_DEST            VARCHAR2(200),
  NUMERO_DEST              VARCHAR2(20),
  BAIRRO_DEST              VARCHAR2(60),
  CIDADE_DEST              VARCHAR2(100),
  CODIGO_CIDADE_DEST       VARCHAR2(7),
  UF_DEST                  VARCHAR2(2),
  PAIS_DEST                VARCHAR2(60),
  TELEFONE_DEST            VARCHAR2(20),
  CEP_DEST                 VARCHAR2(10),
  CPF_CNPJ_DEST            VARCHAR2(20),
  INSCRICAO_ESTADUAL_DEST  VARCHAR2(20),
  -- 'F' natural person, 'J' company.
  TIPO_DEST                VARCHAR2(1)
);

ALTER TABLE KORVA_MAT.NOTA_SAIDA ADD (
  CODIGO_ATIVIDADE_SERVICO  VARCHAR2(20)
);

-- Rates in percent; CSLL, PIS and COFINS of the withheld taxes.
ALTER TABLE KORVA_MAT.ITEM_NOTA_SERVICO ADD (
  ALIQUOTA_ISSQN_NFE  NUMBER(9,4),
  CSLL                NUMBER(9,4)
);

ALTER TABLE KORVA_FIS.EMPRESA ADD (
  INSCRICAO_MUNICIPAL  VARCHAR2(20)
);

ALTER TABLE KORVA_VEN.ENTIDADE ADD (
  INSCRICAO_MUNICIPAL  VARCHAR2(20)
);
