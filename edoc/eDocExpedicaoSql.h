// The SQL of the manager form's queries for the expedition file and the
// carrier e-mail (form definition data, shared by the form and its tests).
// "Key N" is the list under key N of KORVA.CLAUSULA_IN.
#pragma once

namespace nf::edoc::sql {

// Expedition file.
extern const char* const Q_ClienteExpedicao;      // :ID_ENTIDADE
extern const char* const Q_VerificaLayoutExp;     // :id_layout_parameto
extern const char* const Q_LayoutArquivoCampos;   // :ID_LAYOUT_ARQUIVO_EXP_REC
extern const char* const Q_LocalizaFormatoCampo;  // :ID_LAYOUT_ARQUIVO_EXP_REC, :VALOR
extern const char* const Q_FormatoLayout;         // :ID_LAYOUT_ARQUIVO_EXP_REC
// The columns of the shipped-records view (no row).
extern const char* const Q_ColunasDadosExpedicao;
// The lines the data query ends with, after its field lines.
extern const char* const kFimDadosExpedicao[4];
extern const char* const Q_AutoTextoExpedicao;    // :CODIGO_EMPRESA
extern const char* const Q_PedidoNotaExpedicao;   // :ID_NOTA_FISCAL
extern const char* const qryInserirNotificacoes;
extern const char* const qryInserirAnexoNotificacao;
// The conversions by mask.
extern const char* const Q_FormatarNumeroMascara;  // :VALOR, :MASCARA
extern const char* const Q_FormatarDataMascara;    // :VALOR, :MASCARA
extern const char* const Q_PreencherCampoTexto;    // :VALOR, :TAMANHO

// Carrier e-mail.
extern const char* const Q_Transportadora;     // key 15
extern const char* const qryAutoTexto;         // :ID_AUTO_TEXTO
extern const char* const Q_DadosEmailTransp;   // :SEQUENCIAL_TRANSPORTADORA, :CODIGO_EMPRESA
extern const char* const Q_InserirNotificacao;

}  // namespace nf::edoc::sql
