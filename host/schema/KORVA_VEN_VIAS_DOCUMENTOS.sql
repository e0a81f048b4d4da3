-- What the manager's documents button and the CT-e documents dialog read
-- beyond the other files: the commercial parameters of the service contract
-- and of the pending-stub report, the load list's distribution mark, the
-- representatives' commission type, the trip's subcontracting mark, the
-- CT-e a substitute replaces, the carriers' documents per payer, the return
-- vouchers and the stubs received. It extends KORVA_VEN.PARAMETROS,
-- KORVA_VEN.ROMANEIO, KORVA_FIN.REPRESENTANTE (KORVA_VEN_VIAS.sql),
-- KORVA_FIS.CTE_VIAGEM and KORVA_FIS.CTE, so its name sorts after their
-- files.

-- ID_MODELO_DOCUMENTO_CONTRATO: the service contract's template
-- (KORVA.MODELO_DOCUMENTO) of a subcontracted CT-e; IMPRIME_CANHOTO_PENDENTE_FAT
-- 1 prints, with the documents, the clients' invoices whose stub has not come
-- back CANHOTO_PENDENTE_DIAS days after they left.
ALTER TABLE KORVA_VEN.PARAMETROS ADD (
  ID_MODELO_DOCUMENTO_CONTRATO  NUMBER(12),
  IMPRIME_CANHOTO_PENDENTE_FAT  NUMBER(1),
  CANHOTO_PENDENTE_DIAS         NUMBER(5)
);

-- DISTRIBUIR 'C': the load list is distributed by the client himself.
ALTER TABLE KORVA_VEN.ROMANEIO ADD (
  DISTRIBUIR  VARCHAR2(1)
);

-- TIPO_COMISSAO 3: a representative whose duplicatas are the order's
-- instalments, without receivables.
ALTER TABLE KORVA_FIN.REPRESENTANTE ADD (
  TIPO_COMISSAO  NUMBER(2)
);

-- SUBCONTRATACAO 1: the trip is carried by a subcontracted carrier (the
-- CT-e's SUBCONTRATADO_ID_ENTIDADE).
ALTER TABLE KORVA_FIS.CTE_VIAGEM ADD (
  SUBCONTRATACAO  NUMBER(1)
);

-- The CT-e a substitute CT-e (TIPO_CTE 3) replaces.
ALTER TABLE KORVA_FIS.CTE ADD (
  ID_CTE_SUBSTITUIDO  NUMBER(12)
);

-- The declarations a payer asks of the carrier: templates of
-- KORVA.MODELO_DOCUMENTO printed with each CT-e of the company that the
-- entity pays.
CREATE TABLE KORVA_VEN.DOCUMENTOS_TRANSPORTADORA (
  ID_DOCUMENTOS_TRANSPORTADORA  NUMBER(12) NOT NULL PRIMARY KEY,
  CODIGO_EMPRESA                NUMBER(5),
  ID_ENTIDADE                   NUMBER(9),
  ID_MODELO_DOCUMENTO           NUMBER(12)
);

-- A return incident report: the goods of entry note SEQUENCIAL_NOTA_ENTRADA
-- came back; OPCAO_DEVOLUCAO 'C' gives the client a credit voucher for the
-- invoice ID_NOTA_FISCAL, VOUCHER_UTILIZADO 1 once it was used.
CREATE TABLE KORVA_VEN.BOLETIM_OCORRENCIA_DEV (
  ID_BOLETIM_OCORRENCIA_DEV  NUMBER(12) NOT NULL PRIMARY KEY,
  CODIGO_EMPRESA             NUMBER(5),
  SEQUENCIAL_NOTA_ENTRADA    NUMBER(12),
  ID_NOTA_FISCAL             NUMBER(12),
  CODIGO_CLIENTE             NUMBER(9),
  DATA_OCORRENCIA            DATE,
  OPCAO_DEVOLUCAO            VARCHAR2(1),
  VOUCHER_UTILIZADO          NUMBER(1) DEFAULT 0,
  VALOR_VOUCHER              NUMBER(15,2),
  MOTIVO                     VARCHAR2(200)
);

-- The stubs that came back signed, by outgoing note.
CREATE TABLE KORVA_MAT.NOTA_SAIDA_CANHOTO (
  SEQUENCIAL_NOTA_SAIDA  NUMBER(12) NOT NULL PRIMARY KEY,
  NUMERO_CANHOTO         VARCHAR2(20),
  DATA_RECEBIMENTO       DATE
);
