-- KORVA_NFE: electronic fiscal documents (per-company document-manager
-- parameters, the NF-e document rows, the batch-number sequence). Only the
-- tables and columns the module reads so far.

-- One row per company: how the module reaches the document manager and
-- what it asks of it.
CREATE TABLE KORVA_NFE.PARAMETROS (
  CODIGO_EMPRESA              NUMBER(5) NOT NULL PRIMARY KEY,
  EDOC_USUARIO                VARCHAR2(100),
  EDOC_HOST                   VARCHAR2(200),
  EDOC_PORTA                  VARCHAR2(10),
  EDOC_GRUPO                  VARCHAR2(100),
  EDOC_SENHA                  VARCHAR2(200),
  EDOC_DELIMITADOR            VARCHAR2(5),
  EDOC_MOTIVOS_CONTINGENCIA   VARCHAR2(2000),
  EDOC_SERIE_SCAN             VARCHAR2(5),
  IMPRESSORAS_EDOC            VARCHAR2(2000),
  VERSAO_CTE_MODAL            VARCHAR2(10),
  QTD_DIAS_NOTIFICACAO        NUMBER(5),
  ENVIA_HASH_RESP_TECNICO     NUMBER(1),
  ID_CSRT_RESP_TECNICO        VARCHAR2(10),
  IDENTIFICACAO_AMBIENTE_NFE  NUMBER(1),
  ATIVA_CONTROLE_EPEC         NUMBER(1),
  CONTROLE_EPEC_INTERVALO     NUMBER(5),
  XML_USUARIO                 VARCHAR2(100),
  XML_HOST                    VARCHAR2(200),
  XML_PORTA                   VARCHAR2(10),
  XML_GRUPO                   VARCHAR2(100),
  XML_SENHA                   VARCHAR2(200),
  FUSO_HORARIO                VARCHAR2(10),
  -- The NF-e layout generation: '3...' for 3.x, anything else the later one.
  VERSAO_XML                  VARCHAR2(10),
  -- The responsible technician (the software house) of the NF-e.
  RESP_TEC_CNPJ               VARCHAR2(20),
  RESP_TEC_CONTATO            VARCHAR2(60),
  RESP_TEC_EMAIL              VARCHAR2(60),
  RESP_TEC_FONE               VARCHAR2(20)
);

-- The outgoing and entry invoices as electronic documents.
CREATE TABLE KORVA_NFE.NOTA_FISCAL (
  ID_NOTA_FISCAL           NUMBER(12) NOT NULL PRIMARY KEY,
  CODIGO_EMPRESA           NUMBER(5),
  NUMERO_NOTA              NUMBER(9),
  SERIE                    VARCHAR2(3),
  ESPECIE                  VARCHAR2(5),
  DATA_CRIACAO             DATE,
  TIPO_DOCUMENTO           NUMBER(2),
  ID_MODELO_DOCUMENTO_EFD  NUMBER(9),
  ID_ENTIDADE_DEST         NUMBER(9),
  ID_TRANSPORTADORA        NUMBER(9),
  CHAVE_ACESSO             VARCHAR2(44),
  SITUACAO                 VARCHAR2(1),
  FORMA_EMISSAO            NUMBER(2),
  NUMERO_DOCUMENTO         NUMBER(9),
  DATA_EMISSAO             DATE,
  DATA_SAIDA_ENTRADA       DATE,
  VALOR_TOTAL              NUMBER(15,2),
  USUARIO_CRIACAO          VARCHAR2(30),
  USUARIO_CANCELAMENTO     VARCHAR2(30),
  JUSTIFICATIVA_CONTINGENCIA  VARCHAR2(256),
  -- 0 hides the invoice from the manager (unless the site is in country 5860).
  VISUALIZAR               NUMBER(1) DEFAULT 1,
  -- The NF-e data the host's generation (korva_nfe.pkg_nota_fiscal.gerar_nfe)
  -- leaves on the row: identification, totals, transport, retention.
  SENHA_CHAVE_ACESSO       VARCHAR2(8),
  NATUREZA_OPERACAO        VARCHAR2(60),
  INDICADOR_PAGAMENTO      NUMBER(1),
  FINALIDADE_EMISSAO       NUMBER(1),
  INDICADOR_INTERMEDIADOR  NUMBER(1),
  DATA_CONTINGENCIA        DATE,
  CODIGO_MUNICIPIO_FG      VARCHAR2(7),
  CODIGO_CLIENTE           NUMBER(9),
  SEQUENCIAL_PEDIDO        NUMBER(12),
  CATEGORIA                NUMBER(9),
  FORMA_PGTO_SEFAZ         VARCHAR2(2),
  TIPO_DEVOLUCAO           VARCHAR2(1),
  VALOR_BASE_ICMS          NUMBER(15,2),
  VALOR_ICMS               NUMBER(15,2),
  VALOR_ICMS_DESONERADO    NUMBER(15,2),
  VALOR_BASE_ICMS_ST       NUMBER(15,2),
  VALOR_ICMS_ST            NUMBER(15,2),
  VALOR_FCP_ST             NUMBER(15,2),
  VALOR_FCP_ST_RET         NUMBER(15,2),
  QTD_BC_MONO              NUMBER(15,2),
  VALOR_ICMS_MONO          NUMBER(15,2),
  QTD_BC_MONO_RETEN        NUMBER(15,2),
  VALOR_ICMS_MONO_RETEN    NUMBER(15,2),
  QTD_BC_MONO_RET          NUMBER(15,2),
  VALOR_ICMS_MONO_RET      NUMBER(15,2),
  VALOR_PRODUTOS           NUMBER(15,2),
  VALOR_FRETE              NUMBER(15,2),
  VALOR_SEGURO             NUMBER(15,2),
  VALOR_DESCONTO           NUMBER(15,2),
  VALOR_II                 NUMBER(15,2),
  VALOR_IPI                NUMBER(15,2),
  VALOR_IPI_DEVOL          NUMBER(15,2),
  VALOR_PIS                NUMBER(15,2),
  VALOR_COFINS             NUMBER(15,2),
  VALOR_OUTROS             NUMBER(15,2),
  VALOR_TOTAL_TRIBUTOS     NUMBER(15,2),
  VALOR_FCP_UF_DEST        NUMBER(15,2),
  VALOR_ICMS_UF_DEST       NUMBER(15,2),
  VALOR_ICMS_UF_REMET      NUMBER(15,2),
  VALOR_FCP                NUMBER(15,2),
  MODALIDADE_FRETE         NUMBER(1),
  PLACA_VEICULO            VARCHAR2(10),
  UF_VEICULO               VARCHAR2(2),
  RNTC                     VARCHAR2(20),
  QUANTIDADE_VOLUMES       NUMBER(15),
  ESPECIE_VOLUMES          VARCHAR2(60),
  MARCA_VOLUMES            VARCHAR2(60),
  PESO_LIQUIDO             NUMBER(15,3),
  PESO_BRUTO               NUMBER(15,3),
  NUMERO_LACRE             VARCHAR2(60),
  VALOR_SERVICO_RET        NUMBER(15,2),
  VALOR_BC_RET             NUMBER(15,2),
  ALIQUOTA_ICMS_RET        NUMBER(9,4),
  VALOR_ICMS_RET           NUMBER(15,2),
  CFOP_RET                 VARCHAR2(4),
  MUNICIPIO_RET            VARCHAR2(7),
  INFORMACOES_COMPLEMENTARES  VARCHAR2(4000),
  UF_EMBARQUE              VARCHAR2(2),
  LOCAL_EMBARQUE           VARCHAR2(60),
  VALOR_CONTAINER          NUMBER(15,2),
  VALOR_DESCONTO_FATURA    NUMBER(15,2),
  -- The TX2 text of the last build.
  ARQUIVO_TX2              CLOB
);

CREATE INDEX KORVA_NFE.IX_NOTA_FISCAL_CHAVE ON KORVA_NFE.NOTA_FISCAL (CHAVE_ACESSO);

CREATE SEQUENCE KORVA_NFE.SQ_NUMERO_LOTE START WITH 1 INCREMENT BY 1;

-- The items of an NF-e as the host's generation left them (korva_nfe.
-- pkg_item_nota.gerar_item_nfe): one column per layout field, named after
-- it, in the layout's units; a field the item does not use stays Null.
-- CST_ICMS is the origin and situation (or the simplified-regime code) in
-- three digits; the commercial DUN-14, the shipped and package quantities,
-- the drawback number and the client's order item serve the text's rules.
CREATE TABLE KORVA_NFE.ITEM_NOTA (
  ID_ITEM_NOTA                NUMBER(12) NOT NULL PRIMARY KEY,
  ID_NOTA_FISCAL              NUMBER(12) NOT NULL,
  NUMERO_ITEM                 NUMBER(6),
  CST_ICMS                    VARCHAR2(3),
  NUMERO_DRAWBACK             VARCHAR2(20),
  CPROD_I02                   VARCHAR2(120),
  XPROD_I04                   VARCHAR2(120),
  NCM_I05                     VARCHAR2(120),
  CEST_I05C                   VARCHAR2(120),
  INDESCALA_I05D              VARCHAR2(120),
  CNPJFAB_I05E                VARCHAR2(120),
  CBENEF_I05F                 VARCHAR2(120),
  EXTIPI_I06                  VARCHAR2(120),
  CFOP_I08                    VARCHAR2(120),
  VPROD_I11                   NUMBER(15,2),
  UTRIB_I13                   VARCHAR2(120),
  QTRIB_I14                   NUMBER(15,4),
  VFRETE_I15                  NUMBER(15,2),
  VSEG_I16                    NUMBER(15,2),
  VDESC_I17                   NUMBER(15,2),
  VOUTRO_I17A                 NUMBER(15,2),
  INFADPROD_V01               VARCHAR2(120),
  ORIG_N11                    VARCHAR2(120),
  CST_N12                     VARCHAR2(120),
  MODBC_N13                   VARCHAR2(120),
  VBC_N15                     NUMBER(15,2),
  PICMS_N16                   NUMBER(9,4),
  VICMS_N17                   NUMBER(15,2),
  VBCFCP_N17A                 NUMBER(15,2),
  PFCP_N17B                   NUMBER(9,4),
  VFCP_N17C                   NUMBER(15,2),
  VBCFCPST_N23A               NUMBER(15,2),
  PFCPST_N23B                 NUMBER(9,4),
  VFCPST_N23D                 NUMBER(15,2),
  PST_N26A                    NUMBER(9,4),
  VICMSSUBSTITUTO_N26B        NUMBER(15,2),
  VBCFCPSTRET_N27A            NUMBER(15,2),
  PFCPSTRET_N27B              NUMBER(9,4),
  VFCPSTRET_N27D              NUMBER(15,2),
  VICMSDESON_N28A             NUMBER(15,2),
  QBCMONO_N37A                NUMBER(15,4),
  ADREMICMS_N38               NUMBER(9,4),
  VICMSMONO_N39               NUMBER(15,2),
  MODBCST_N18                 VARCHAR2(120),
  PMVAST_N19                  NUMBER(9,4),
  VBCST_N21                   NUMBER(15,2),
  PICMSST_N22                 NUMBER(9,4),
  VICMSST_N23                 NUMBER(15,2),
  QBCMONORETEN_N39A           NUMBER(15,4),
  ADREMICMSRETEN_N40          NUMBER(9,4),
  VICMSMONORETEN_N41          NUMBER(15,2),
  PREDADREM_N47               NUMBER(9,4),
  MOTREDADREM_N48             VARCHAR2(120),
  PREDBC_N14                  NUMBER(9,4),
  PREDBCST_N20                NUMBER(9,4),
  MOTDESICMS_N28              VARCHAR2(120),
  VICMSOP_N16A                NUMBER(15,2),
  PDIF_N16B                   NUMBER(9,4),
  VICMSDIF_N16C               NUMBER(15,2),
  VICMSMONOOP_N41A            NUMBER(15,2),
  PDIF_N42                    NUMBER(9,4),
  VICMSMONODIF_N43            NUMBER(15,2),
  VBCSTRET_N26                NUMBER(15,2),
  VICMSSTRET_N27              NUMBER(15,2),
  VBCSTDEST_N31               NUMBER(15,2),
  VICMSSTDEST_N32             NUMBER(15,2),
  VICMSDESON_N27A             NUMBER(15,2),
  QBCMONORET_N43A             NUMBER(15,4),
  ADREMICMSRET_N44            NUMBER(9,4),
  VICMSMONORET_N45            NUMBER(15,2),
  CSOSN_N12A                  VARCHAR2(120),
  PCREDSN_N29                 NUMBER(9,4),
  VCREDICMSSN_N30             NUMBER(15,2),
  CENQ_O06                    VARCHAR2(120),
  CST_O09                     VARCHAR2(120),
  VBC_O10                     NUMBER(15,2),
  PIPI_O13                    NUMBER(9,4),
  VIPI_O14                    NUMBER(15,2),
  VBC_P02                     NUMBER(15,2),
  VDESPADU_P03                NUMBER(15,2),
  VII_P04                     NUMBER(15,2),
  VIOF_P05                    NUMBER(15,2),
  CST_Q06                     VARCHAR2(120),
  VBC_Q07                     NUMBER(15,2),
  PPIS_Q08                    NUMBER(9,4),
  VPIS_Q09                    NUMBER(15,2),
  QBCPROD_Q10                 NUMBER(15,4),
  VALIQPROD_Q11               NUMBER(9,4),
  CST_S06                     VARCHAR2(120),
  VBC_S07                     NUMBER(15,2),
  PCOFINS_S08                 NUMBER(9,4),
  VCOFINS_S11                 NUMBER(15,2),
  QBCPROD_S09                 NUMBER(15,4),
  VALIQPROD_S10               NUMBER(9,4),
  VTOTTRIB_M02                NUMBER(15,2),
  DESCANP_LA03                VARCHAR2(120),
  PBIO_LA17                   NUMBER(9,4),
  NRECOPI_LB01                VARCHAR2(120),
  VBCUFDEST_NA03              NUMBER(15,2),
  VBCFCPUFDEST_NA04           NUMBER(15,2),
  PFCPUFDEST_NA05             NUMBER(9,4),
  PICMSUFDEST_NA07            NUMBER(9,4),
  PICMSINTER_NA09             NUMBER(9,4),
  PICMSINTERPART_NA11         NUMBER(9,4),
  VFCPUFDEST_NA13             NUMBER(15,2),
  VICMSUFDEST_NA15            NUMBER(15,2),
  VICMSUFREMET_NA17           NUMBER(15,2),
  CEAN_I03                    VARCHAR2(14),
  DUN14                       VARCHAR2(14),
  CBARRA_I03A                 VARCHAR2(30),
  UCOM_I09                    VARCHAR2(6),
  QCOM_I10                    NUMBER(15,4),
  QTD_EMBALAGEM               NUMBER(15,4),
  VUNCOM_I10A                 NUMBER(21,10),
  CEANTRIB_I12                VARCHAR2(14),
  CBARRATRIB_I71              VARCHAR2(30),
  VUNTRIB_I14A                NUMBER(21,10),
  CPRODANP                    VARCHAR2(9),
  UFCONS                      VARCHAR2(2),
  XPED                        VARCHAR2(15),
  QTD_EXPEDIDA                NUMBER(15,4),
  NUMERO_ITEM_PEDIDO_CLIENTE  NUMBER(6)
);

CREATE INDEX KORVA_NFE.IX_ITEM_NOTA_NOTA ON KORVA_NFE.ITEM_NOTA (ID_NOTA_FISCAL);

-- The documents an NF-e refers to, by kind: CE entry complement, EI
-- indirect export, DV return, EN entry documents, SA outgoing documents,
-- EC fiscal-printer coupons, CU coupons (NFC-e), PR producer notes, DX
-- return of an indirect export.
CREATE TABLE KORVA_NFE.NOTA_FISCAL_REFERENCIA (
  ID_NOTA_FISCAL_REFERENCIA  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_NOTA_FISCAL             NUMBER(12) NOT NULL,
  TIPO                       VARCHAR2(2) NOT NULL,
  CHAVE_ACESSO               VARCHAR2(44),
  CHAVE_CTE                  VARCHAR2(44),
  CODIGO_UF                  VARCHAR2(2),
  AAMM                       VARCHAR2(4),
  CNPJ                       VARCHAR2(14),
  CPF                        VARCHAR2(11),
  IE                         VARCHAR2(20),
  MODELO                     VARCHAR2(2),
  SERIE                      VARCHAR2(3),
  NUMERO                     VARCHAR2(9),
  NUMERO_ECF                 VARCHAR2(3),
  COO                        VARCHAR2(6)
);

-- The instalments of an NF-e's invoice.
CREATE TABLE KORVA_NFE.NOTA_FISCAL_DUPLICATA (
  ID_NOTA_FISCAL_DUPLICATA  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_NOTA_FISCAL            NUMBER(12) NOT NULL,
  NUMERO_DUPLICATA          NUMBER(3),
  DATA_VENCIMENTO           DATE,
  VALOR                     NUMBER(15,2)
);

-- Entities allowed to download the NF-e's XML.
CREATE TABLE KORVA_NFE.NOTA_FISCAL_AUTORIZA_XML (
  ID_NOTA_FISCAL_AUTORIZA_XML  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_NOTA_FISCAL               NUMBER(12) NOT NULL,
  ID_ENTIDADE                  NUMBER(9) NOT NULL
);

-- The import declaration of an item and its additions.
CREATE TABLE KORVA_NFE.ITEM_NOTA_DI (
  ID_ITEM_NOTA        NUMBER(12) NOT NULL PRIMARY KEY,
  NUMERO_DI           VARCHAR2(15),
  DATA_DI             DATE,
  LOCAL_DESEMBARACO   VARCHAR2(60),
  UF_DESEMBARACO      VARCHAR2(2),
  UF_TERCEIRO         VARCHAR2(2),
  DATA_DESEMBARACO    DATE,
  VIA_TRANSPORTE      NUMBER(2),
  VALOR_AFRMM         NUMBER(15,2),
  TIPO_INTERMEDIO     NUMBER(1),
  CNPJ                VARCHAR2(20),
  CODIGO_EXPORTADOR   VARCHAR2(60)
);

CREATE TABLE KORVA_NFE.ITEM_NOTA_DI_ADICAO (
  ID_ITEM_NOTA_DI_ADICAO  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_ITEM_NOTA            NUMBER(12) NOT NULL,
  NUMERO_ADICAO           NUMBER(3),
  CODIGO_FABRICANTE       VARCHAR2(60),
  VALOR_DESCONTO          NUMBER(15,2),
  NUMERO_DRAWBACK         VARCHAR2(20)
);

-- Drawback and export registry of the item's container.
CREATE TABLE KORVA_NFE.ITEM_NOTA_EXPORTACAO (
  ID_ITEM_NOTA      NUMBER(12) NOT NULL PRIMARY KEY,
  NUMERO_DRAWBACK   VARCHAR2(20),
  NUMERO_REGISTRO   VARCHAR2(20),
  CHAVE_NFE         VARCHAR2(44),
  QUANTIDADE        NUMBER(15,4)
);

-- Indirect export: the entry invoices whose goods the item exports.
CREATE TABLE KORVA_NFE.ITEM_NOTA_EXPORT_INDIRETA (
  ID_ITEM_NOTA_EXPORT_INDIRETA  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_ITEM_NOTA                  NUMBER(12) NOT NULL,
  NUMERO_REGISTRO               VARCHAR2(20),
  CHAVE_NFE_ENTRADA             VARCHAR2(44),
  QUANTIDADE                    NUMBER(15,4)
);

-- The origin of a fuel item.
CREATE TABLE KORVA_NFE.ITEM_NOTA_ORIGEM_COMBUSTIVEL (
  ID_ITEM_NOTA_ORIGEM_COMB  NUMBER(12) NOT NULL PRIMARY KEY,
  ID_ITEM_NOTA              NUMBER(12) NOT NULL,
  INDICADOR_IMPORTACAO      NUMBER(1),
  CODIGO_UF_ORIGEM          VARCHAR2(2),
  PERCENTUAL_ORIGEM         NUMBER(9,4)
);
