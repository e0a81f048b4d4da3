-- Load lists and what the layouts that build their own item query read of
-- them and of their invoices, orders, products, customers and companies (the
-- Corvalho and Almerind layouts), and the manual certificate's product lines.
-- It extends tables of KORVA_FIS, KORVA_FIN, KORVA_MAT, KORVA_VEN and KORVA_VEN_PEDIDOS,
-- so it loads after those files (its name sorts after them).

-- A load list (KORVA_VEN.sql) also has its vehicle (KORVA_FRO.EQUIPAMENTO), its plate, the seal
-- and the departure date and time.
ALTER TABLE KORVA_VEN.ROMANEIO ADD (
  CODIGO_VEICULO       NUMBER(9),
  PLACA_VEICULO        VARCHAR2(10),
  NUMERO_LACRE         VARCHAR2(30),
  DATA_SAIDA           DATE
);

-- A product's certificate composition: the text printed in place of the
-- product's, a quantity factor and a weight percentage (0 or null: none).
CREATE TABLE KORVA_VEN.COMPOSICAO_CERTIFICADO (
  SEQUENCIAL_PRODUTO  NUMBER(9) NOT NULL,
  DESCRICAO           VARCHAR2(100),
  QUANTIDADE          NUMBER(15,3),
  PERCENTUAL          NUMBER(7,3)
);

-- The product lines typed on the host's manual certificate form.
CREATE TABLE KORVA_VEN.TEMP_CERTIFICADO_AVULSA (
  SEQUENCIA           NUMBER(9) NOT NULL PRIMARY KEY,
  SEQUENCIAL_PRODUTO  NUMBER(9) NOT NULL,
  PESO                NUMBER(15,3),
  VOLUME              NUMBER(15,3)
);

-- The invoice's number, state (G in issue, I issued, C cancelled), customer,
-- load list and brand.
ALTER TABLE KORVA_MAT.NOTA_SAIDA ADD (
  NOTA_SAIDA           NUMBER(9),
  SITUACAO             VARCHAR2(1),
  CODIGO_CLIENTE       NUMBER(9),
  MARCA                VARCHAR2(60)
);

ALTER TABLE KORVA_VEN.PEDIDO ADD (
  SEQUENCIAL_ROMANEIO  NUMBER(12)
);

-- The product's code, billing description, volume species and the SIF of
-- the plant that makes it.
ALTER TABLE KORVA_VEN.PRODUTO ADD (
  CODIGO_PRODUTO         NUMBER(9),
  DESCRICAO_FATURAMENTO  VARCHAR2(100),
  ESPECIE_VOLUME         VARCHAR2(30),
  SIF                    NUMBER(6)
);

ALTER TABLE KORVA_FIS.EMPRESA ADD (
  ENDERECO  VARCHAR2(200)
);

ALTER TABLE KORVA_FIN.CLIENTE ADD (
  RAZAO_SOCIAL  VARCHAR2(100),
  NUMERO        VARCHAR2(10)
);
