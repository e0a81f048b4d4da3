-- The expedition file's views: the fields a layout may name, the layout's
-- fields as the manager reads them, and the shipped records of an invoice
-- (one row per box read at expedition, one column per field code). They
-- read tables of several schemas, so the loader creates them after every
-- table ("_VISOES" files load last).

-- The fields a layout may name, with the label the file and the manager's
-- lines give them. The label chooses how a value is rendered: "Texto Fixo"
-- fields write their mask, "Zeros" fields a run of zeros, "Data" fields a
-- date and "Hora" fields a time.
CREATE OR REPLACE VIEW KORVA_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP AS
SELECT 'NUMERO_NOTA' CAMPO, 'Número Nota' DESCRICAO, 0 PERMITE_EDICAO FROM DUAL
UNION ALL SELECT 'SEQUENCIAL_PEDIDO', 'Pedido', 0 FROM DUAL
UNION ALL SELECT 'CODIGO_PRODUTO', 'Código Produto', 0 FROM DUAL
UNION ALL SELECT 'DESCRICAO_PRODUTO', 'Descrição Produto', 0 FROM DUAL
UNION ALL SELECT 'NUMERO_CAIXA', 'Número Caixa', 0 FROM DUAL
UNION ALL SELECT 'LOTE', 'Lote', 0 FROM DUAL
UNION ALL SELECT 'PESO_LIQUIDO', 'Peso Líquido', 0 FROM DUAL
UNION ALL SELECT 'PESO_BRUTO', 'Peso Bruto', 0 FROM DUAL
UNION ALL SELECT 'QUANTIDADE', 'Quantidade', 0 FROM DUAL
UNION ALL SELECT 'DATA_PRODUCAO', 'Data Produção', 0 FROM DUAL
UNION ALL SELECT 'DATA_EXPEDICAO', 'Data Expedição', 0 FROM DUAL
UNION ALL SELECT 'HORA_EXPEDICAO', 'Hora Expedição', 0 FROM DUAL
UNION ALL SELECT 'TEXTO_FIXO_1', 'Texto Fixo 1', 1 FROM DUAL
UNION ALL SELECT 'TEXTO_FIXO_2', 'Texto Fixo 2', 1 FROM DUAL
UNION ALL SELECT 'ZEROS_1', 'Zeros 1', 1 FROM DUAL
UNION ALL SELECT 'ZEROS_2', 'Zeros 2', 1 FROM DUAL;

-- The layout's fields as Q_LayoutArquivoCampos reads them.
CREATE OR REPLACE VIEW KORVA_VEN.V_ARQUIVO_EXPEDICAO AS
SELECT C.ID_LAYOUT_ARQUIVO_EXP_REC,
       C.CAMPO,
       C.FORMATO,
       C.ORDEM
  FROM KORVA_VEN.LAYOUT_EXP_REC_CAMPOS C;

-- One row per box of the invoice's order items (KORVA_VEN.ITEM_PEDIDO_LOTE),
-- the box's own product when it has one. The fixed-text and zeros fields
-- hold nothing: the layout's mask gives their text.
CREATE OR REPLACE VIEW KORVA_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC AS
SELECT NF.ID_NOTA_FISCAL,
       NF.NUMERO_DOCUMENTO NUMERO_NOTA,
       NS.SEQUENCIAL_PEDIDO,
       P.CODIGO_PRODUTO,
       P.DESCRICAO DESCRICAO_PRODUTO,
       L.NUMERO_CAIXA,
       L.ID_LOTE LOTE,
       L.PESO PESO_LIQUIDO,
       L.PESO + L.PESO_EMBALAGEM PESO_BRUTO,
       L.QUANTIDADE,
       L.DATA_PRODUCAO,
       L.DATA_MOVIMENTACAO DATA_EXPEDICAO,
       L.DATA_MOVIMENTACAO HORA_EXPEDICAO,
       TO_CHAR(NULL) TEXTO_FIXO_1,
       TO_CHAR(NULL) TEXTO_FIXO_2,
       TO_CHAR(NULL) ZEROS_1,
       TO_CHAR(NULL) ZEROS_2
  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_MAT.NOTA_SAIDA NS, KORVA_VEN.ITEM_PEDIDO IP,
       KORVA_VEN.ITEM_PEDIDO_LOTE L, KORVA_VEN.PRODUTO P
 WHERE NS.SEQUENCIAL_NOTA_SAIDA = NF.SEQUENCIAL_NOTA
   AND IP.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO
   AND L.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO
   AND P.SEQUENCIAL_PRODUTO = NVL(L.SEQUENCIAL_PRODUTO, IP.SEQUENCIAL_PRODUTO);
