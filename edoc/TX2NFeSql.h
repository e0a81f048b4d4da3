// The SQL of the NF-e tag queries of the manager form. The header and item
// queries are built from their column tables (TX2NFeSql.cpp): one branch per
// layout generation (the NF-e parameter VERSAO_XML beginning with "3", or
// any other), joined by UNION ALL, of which only one returns rows; every
// column but the last is one TX2 field, the last is the row key.
#pragma once
#include <string>

namespace nf::edoc::sqlnfe {

// Header: :id_nota, :existeCST900, :existeCSTMonofasica, :impressora_edoc,
// :NAO_ENVIA_TRANSP, :AMBIENTE, :hashCSRT.
const std::string& Q_TagsNFe();
// Items ordered by nItem_H02: :id_nota_fiscal, :MODELO_DOC, :AMBIENTE, :EMPRESA.
const std::string& Q_TagsNFeItem();

// References, in the order they are written (each :id_nota).
extern const char* const Q_TagsNFeRefComplementoEntrada;
extern const char* const Q_nfRef_Exportacao_indireta;
extern const char* const Q_TagsNFeRefDevolucao;
extern const char* const Q_TagsNFeRefEntradaDocumentos;
extern const char* const Q_TagsNFeRefSaidaDocumentos;
extern const char* const Q_TagsNFeRefECF;
extern const char* const Q_TagsNFeRefCupom;
extern const char* const Q_TagsNFeRefNotasProdutor;
extern const char* const Q_TagsNFeRefDevolucaoExportIndireta;

extern const char* const Q_TagsNFeFatura;       // :id_nota, :ambiente
extern const char* const Q_TagsNFeDuplicatas;   // :id_nota
extern const char* const Q_TagsNFeExportacao;   // :id_nota
extern const char* const Q_ObsCont;             // :id_nota
extern const char* const Q_TagsNFeAutorizaXML;  // :id_nota

// Item groups (each :id_item_nota).
extern const char* const Q_TagsNFeItemDI;
extern const char* const Q_TagsNFeItemDIAdicoes;
extern const char* const Q_TagsNFeItemExportacao;
extern const char* const Q_DetExportIndireta;
extern const char* const Q_buscaDrawBack;
extern const char* const Q_TagsNFeItemIndicadorOrigemCombustivel;

// Payments.
extern const char* const Q_TagsNFePagamentoCartao;
extern const char* const Q_ParteNFe;
extern const char* const Q_Parte_YB;

// Helpers of the build.
extern const char* const Q_existeCST900;
extern const char* const Q_ExisteCST51;
extern const char* const Q_ExisteCSTMonofasica;
extern const char* const Q_ChaveNFe;             // :id_nota
extern const char* const Q_CategoriaNotaEntrada;  // :id_nota
extern const char* const Q_DadosPagamento;        // :id_nota
extern const char* const Q_VigenciaNotaTecnica;   // :nota, :empresa, :modelo, :versao, :ambiente

}  // namespace nf::edoc::sqlnfe
