// The header editor's statements.
#pragma once

namespace nf::notas::sql {

// Namespace-scope constants have internal linkage by default, so `extern` is what makes every
// includer refer to the one definition of each text. Both the pointer and the characters are
// const: a caller can hand a statement to a query but can't repoint or edit it.
extern const char* const Q_Parametros;
extern const char* const Q_Tributacao_Saida;
extern const char* const ModifyTributacao;
extern const char* const InsertTributacao;
extern const char* const DeleteTributacao;
extern const char* const Q_Desconto_Nota;
extern const char* const ModifyDesconto;
extern const char* const Q_Totais_S_Atualizar;
extern const char* const Q_ModalidadeFrete;
extern const char* const Q_NotaSaidaDocumentos;
extern const char* const QValidarUNMedida;
extern const char* const ArquivoTextoNFe;
extern const char* const RelacionamentoEntidade;
extern const char* const UtilizaNFe;
extern const char* const Categoria;
extern const char* const PesquisaCategoria;
extern const char* const PesquisaTransportadora;
extern const char* const PesquisaIndice;
// The text can't grow in place, so the caller builds a new string from it plus the code. Whoever
// edits the statement must keep it open at the end: a clause added after the last comparison would
// receive the appended value instead.
extern const char* const PesquisaPdv;  // ends with the company's code, appended
extern const char* const PesquisaEmpresa;
extern const char* const PesquisaEstado;
extern const char* const PesquisaCliente;
extern const char* const PesquisaFornecedor;
// These two end with the partner's code (or NULL), appended.
extern const char* const PesquisaPropriedadeCliente;
extern const char* const PesquisaPropriedadeFornecedor;
extern const char* const Pdv;
extern const char* const PesquisaNotaReferencia;
extern const char* const NotaReferenciaPorId;
extern const char* const NotaReferenciaPorNumero;
extern const char* const SituacaoNota;
extern const char* const ValidarNota;
extern const char* const TipoImpostoSaida;
extern const char* const GeraTributacao;
extern const char* const ValidaNCM;
extern const char* const UsuarioAlteraNotas;

}  // namespace nf::notas::sql
