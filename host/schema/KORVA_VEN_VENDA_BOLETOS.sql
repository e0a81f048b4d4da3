-- What the bank-slip form reads and writes: the receivables with their
-- charge species, wallets, accounts, banks and customers, the relation of a
-- receivable to its orders and outgoing invoices, the charge instructions,
-- the stored slips and the credit-bureau items that may carry one. It
-- extends tables of KORVA_FIN, KORVA_FIS and KORVA_VEN and is read with
-- columns that KORVA_VEN_PEDIDOS, KORVA_VEN_SAIDAS and
-- KORVA_VEN_VENDA_POS_EMISSAO add, so it loads after KORVA_VEN and
-- KORVA_VEN_PEDIDOS (its name sorts after them).

-- A receivable as the slip shows it. SITUACAO_APROVACAO 'A' (or null) is an
-- approved receivable; CODIGO_EMPRESA_LOCAL the branch that issued it;
-- LINHA_DIGITAVEL_BOLETO the digitable line of its latest generated slip.
ALTER TABLE KORVA_FIN.TITULO_RECEBER ADD (
  NUMERO_TITULO             VARCHAR2(30),
  CODIGO_CLIENTE            NUMBER(9),
  CODIGO_EMPRESA_LOCAL      NUMBER(5),
  DATA_EMISSAO              DATE,
  DATA_VENCIMENTO_ORIGINAL  DATE,
  DESCONTO                  NUMBER(9,4),
  DATA_DESCONTO             DATE,
  MORA_DIARIA               NUMBER(15,4),
  MULTA                     NUMBER(9,4),
  BANCO_CORRESPONDENTE      NUMBER(5),
  SITUACAO_APROVACAO        VARCHAR2(1),
  CODIGO_INDICE             NUMBER(5),
  LINHA_DIGITAVEL_BOLETO    VARCHAR2(60)
);

-- A receivable's orders and outgoing invoices: SEQUENCIAL_NOTA_SAIDA null
-- when the receivable is linked through the order only.
CREATE TABLE KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (
  SEQUENCIAL_TITULO_RECEBER  NUMBER(12) NOT NULL,
  SEQUENCIAL_PEDIDO          NUMBER(12),
  SEQUENCIAL_NOTA_SAIDA      NUMBER(12)
);

-- The installment text a slip prints for a receivable.
CREATE TABLE KORVA_FIN.PARCELA (
  SEQUENCIAL_TITULO_RECEBER  NUMBER(12) NOT NULL PRIMARY KEY,
  PARCELA                    VARCHAR2(10)
);

-- Slip settings of a charge species. IMPRESSAO_VENCIMENTO_FAT 'O' prints the
-- original due date; NAO_EMITE_BOLETO_FATURAMENTO 1 keeps the slip out of
-- the billing's notice and print; CARTEIRA the wallet code at the bank.
ALTER TABLE KORVA_FIN.ESPECIE_COBRANCA ADD (
  CARTEIRA                      VARCHAR2(5),
  MULTA                         NUMBER(9,4),
  PERCENTUAL_MORA_DIARIA        NUMBER(9,4),
  VALOR_MINIMO_BOLETO           NUMBER(15,2),
  TAXA_ADICIONAL                NUMBER(15,2),
  IMPRESSAO_VENCIMENTO_FAT      VARCHAR2(1),
  NAO_EMITE_BOLETO_FATURAMENTO  NUMBER(1),
  TIPO_IDENTIFICADOR_BOLETO     NUMBER(2),
  COBRANCA_REGISTRADA           NUMBER(1)
);

-- A bank's wallet: what the slip prints for it, the document species
-- ("DM", "DMI"), the days until protest and the collection kind.
CREATE TABLE KORVA_FIN.CARTEIRA (
  CODIGO_BANCO        NUMBER(5) NOT NULL,
  CARTEIRA            VARCHAR2(5) NOT NULL,
  CARTEIRA_IMPRESSAO  VARCHAR2(10),
  ESPECIE_BOLETO      VARCHAR2(5),
  DIAS_PROTESTO       NUMBER(3),
  TIPO_COBRANCA       NUMBER(1),
  CONSTRAINT PK_CARTEIRA PRIMARY KEY (CODIGO_BANCO, CARTEIRA)
);

-- NUMERO_DOCUMENTO_BOLETO: the slip's document number is the order's ('P'),
-- the invoice's ('N') or the receivable's own (anything else).
-- TIPO_NUMERACAO_BOLETO 'B' takes the beneficiary code from the bank.
ALTER TABLE KORVA_FIN.BANCO ADD (
  NUMERO_DOCUMENTO_BOLETO  VARCHAR2(1),
  LOCAL_PAGAMENTO          VARCHAR2(200),
  CODIGO_EMPRESA_BANCO     VARCHAR2(20),
  DIGITO_EMPRESA_BANCO     VARCHAR2(2)
);

-- The charge account's slip settings: beneficiary and guarantor, bank
-- codes, printing switches, the slip observation's variables switch
-- (GERAR_OBS_PADRAO_VARIAVEIS 1 writes whole sentences for them) and the
-- registration service's print kind.
ALTER TABLE KORVA_FIN.CONTA_CORRENTE ADD (
  CODIGO_EMPRESA                  NUMBER(5),
  ID_TIPO_CONTA                   VARCHAR2(5),
  NOME_CEDENTE                    VARCHAR2(100),
  NOME_BENEFICIARIO               VARCHAR2(100),
  CODIGO_CEDENTE                  VARCHAR2(20),
  DIGITO_CEDENTE                  VARCHAR2(2),
  CODIGO_EMPRESA_BANCO            VARCHAR2(20),
  IDENTIFICACAO_EMPRESA_COBRANCA  VARCHAR2(30),
  CODIGO_CONVENIO_PAGAMENTO       VARCHAR2(20),
  OPERACAO_DAYCOVAL               VARCHAR2(10),
  PREFIXO_BOLETO                  VARCHAR2(10),
  CIP                             VARCHAR2(3),
  USO_BANCO_COBRANCA              VARCHAR2(20),
  ACEITE_COBRANCA                 VARCHAR2(1),
  BOLETO_RESPONSABILIDADE         VARCHAR2(1),
  IMPRIME_ENDERECO_CEDENTE        NUMBER(1),
  IMPRIME_DIGITO_VERIFICADOR      NUMBER(1),
  NOSSO_NUMERO_REGRA_PADRAO       NUMBER(1),
  LINHA_DIGITAVEL_RECIB_PAGADOR   NUMBER(1),
  UTILIZA_COBREBEMX               NUMBER(1),
  GERAR_OBS_PADRAO_VARIAVEIS      NUMBER(1),
  TIPO_IMPRESSAO_PLUGBOLETO       NUMBER(1),
  ENDERECO                        VARCHAR2(60),
  NUMERO                          VARCHAR2(20),
  BAIRRO                          VARCHAR2(60),
  CIDADE                          VARCHAR2(60),
  UF                              VARCHAR2(2),
  CEP                             VARCHAR2(10),
  IMPRIME_SACADOR_AVALISTA        NUMBER(1),
  SACADOR_AVALISTA                VARCHAR2(100),
  SACADOR_AVALISTA_CNPJ           VARCHAR2(20)
);

-- Bank 707's operation and beneficiary code per account.
CREATE TABLE KORVA_FIN.PARAMETROS_COBRANCA (
  SEQUENCIAL_CONTA_CORRENTE  NUMBER(9) NOT NULL PRIMARY KEY,
  OPERACAO                   VARCHAR2(10),
  CODIGO_CEDENTE             VARCHAR2(20),
  DIGITO_CEDENTE             VARCHAR2(2)
);

-- The customer's own daily interest (UTILIZA_MORA_DIARIA 1) and the
-- district of its billing address.
ALTER TABLE KORVA_FIN.CLIENTE ADD (
  TIPO_PESSOA             VARCHAR2(1),
  BAIRRO_COBRANCA         VARCHAR2(60),
  UTILIZA_MORA_DIARIA     NUMBER(1),
  PERCENTUAL_MORA_DIARIA  NUMBER(9,4)
);

-- Charge instructions: the customer's standing one, those of a receivable
-- and their kinds. A kind with CAMPO_MODIFICACAO 'A' and TIPO_COMPLEMENTO
-- 'N' changes the abatement by the number in the complement (subtracted
-- for TIPO_MODIFICACAO 'S'); INSTRUCAO_BANCO.NAO_ENVIAR 1 keeps a kind off
-- one bank's slips.
CREATE TABLE KORVA_FIN.INSTRUCAO_CLIENTE (
  CODIGO_CLIENTE  NUMBER(9) NOT NULL PRIMARY KEY,
  COMPLEMENTO     VARCHAR2(200)
);

CREATE TABLE KORVA_FIN.INSTRUCAO_COBRANCA (
  ID_INSTRUCAO_COBRANCA  NUMBER(9) NOT NULL PRIMARY KEY,
  DESCRICAO              VARCHAR2(60),
  CAMPO_MODIFICACAO      VARCHAR2(1),
  TIPO_COMPLEMENTO       VARCHAR2(1),
  TIPO_MODIFICACAO       VARCHAR2(1)
);

CREATE TABLE KORVA_FIN.INSTRUCAO_TITULO (
  SEQUENCIAL_TITULO_RECEBER  NUMBER(12) NOT NULL,
  ID_INSTRUCAO_COBRANCA      NUMBER(9) NOT NULL,
  COMPLEMENTO                VARCHAR2(60)
);

CREATE TABLE KORVA_FIN.INSTRUCAO_BANCO (
  CODIGO_BANCO           NUMBER(5) NOT NULL,
  ID_INSTRUCAO_COBRANCA  NUMBER(9) NOT NULL,
  NAO_ENVIAR             NUMBER(1)
);

-- Financial settings of the slips: the delivery receipt and the outside
-- engine's image folder.
ALTER TABLE KORVA_FIN.PARAMETROS ADD (
  IMPRIME_COMPROVANTE_ENTREGA  NUMBER(1),
  CAMINHO_IMAGENS_COBREBEMX    VARCHAR2(250)
);

-- Sales settings of the slips.
ALTER TABLE KORVA_VEN.PARAMETROS ADD (
  VALOR_MINIMO_BOLETO         NUMBER(15,2),
  TAXA_ADICIONAL              NUMBER(15,2),
  DESCONTO_ABATIMENTO_BOLETO  NUMBER(1)
);

ALTER TABLE KORVA_FIS.EMPRESA ADD (
  EMAIL_FINANCEIRO  VARCHAR2(200)
);

-- One row per generated slip; the newest by DATA_CRIACAO is the
-- receivable's current slip.
CREATE TABLE KORVA_FIN.TITULO_RECEBER_BOLETO (
  ID_TITULO_RECEBER_BOLETO   NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_TITULO_RECEBER  NUMBER(12) NOT NULL,
  NOME_ARQUIVO               VARCHAR2(250),
  BOLETO_IMPRESSO            BLOB,
  USUARIO_CRIACAO            VARCHAR2(30),
  DATA_CRIACAO               DATE,
  ORIGEM                     VARCHAR2(1),
  VALOR_BOLETO               NUMBER(15,2),
  LINHA_INSTRUCAO_1          VARCHAR2(70),
  LINHA_INSTRUCAO_2          VARCHAR2(70),
  LINHA_INSTRUCAO_3          VARCHAR2(70),
  LINHA_INSTRUCAO_4          VARCHAR2(70),
  LINHA_INSTRUCAO_5          VARCHAR2(70),
  LINHA_INSTRUCAO_6          VARCHAR2(70),
  LINHA_INSTRUCAO_7          VARCHAR2(70),
  LINHA_INSTRUCAO_8          VARCHAR2(70),
  MENSAGEM_COMPLETA          CLOB,
  JUSTIFICATIVA              VARCHAR2(4000)
);

CREATE SEQUENCE KORVA_FIN.SQ_TITULO_RECEBER_BOLETO START WITH 1 INCREMENT BY 1;

CREATE INDEX KORVA_FIN.IX_TITULO_RECEBER_BOLETO_TIT ON KORVA_FIN.TITULO_RECEBER_BOLETO (SEQUENCIAL_TITULO_RECEBER);

-- A credit-bureau (Serasa PEFIN) item that carries its own slip.
CREATE TABLE KORVA_FIN.SERASA_PEFIN_ITEM (
  ID_SERASA_PEFIN_ITEM       NUMBER(12) NOT NULL PRIMARY KEY,
  SEQUENCIAL_TITULO_RECEBER  NUMBER(12),
  BOLETO_IMPRESSO            BLOB,
  NOME_ARQUIVO               VARCHAR2(250),
  LINHA_DIGITAVEL            VARCHAR2(60),
  LINHA_INSTRUCAO_1          VARCHAR2(70),
  LINHA_INSTRUCAO_2          VARCHAR2(70),
  LINHA_INSTRUCAO_3          VARCHAR2(70),
  LINHA_INSTRUCAO_4          VARCHAR2(70),
  LINHA_INSTRUCAO_5          VARCHAR2(70),
  LINHA_INSTRUCAO_6          VARCHAR2(70),
  LINHA_INSTRUCAO_7          VARCHAR2(70),
  LINHA_INSTRUCAO_8          VARCHAR2(70),
  LOCAL_PAGAMENTO            VARCHAR2(70)
);
