// The TX2 document text that every fiscal document travels in to the
// document manager: field lines "NAME=value" written from tag queries,
// command lines that open and close groups, and the batch envelope
// ("NumLote=" n, "Formato=tx2", the documents in order).
//
// A tag query's every column but the last is one field; the last is the
// row key and never becomes a line. A Null column writes no line; a column
// that is blank after normalisation writes "NAME=". Names are the column
// names as the database reports them (unquoted aliases in upper case).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "edoc/Documentos.h"
#include "platform/core/StringList.h"
#include "platform/db/DataSet.h"

namespace nf::edoc {

// The field lines of the current row of `tagQuery` (open) appended to
// `linhas`. Fewer than two columns write nothing. Values: split at CR, LF or
// CR LF, each line trimmed of blanks and control characters, joined by one
// blank and trimmed again. No number or date formatting of its own.
void adicionarTagsTX2(core::TStringList& linhas, db::TDataSet& tagQuery);
// The same rule for a query of the point-of-sale connection (a second
// database, not "Data_Base").
void adicionarTagsTX2FD(core::TStringList& linhas, db::TDataSet& tagQuery);

// The next value of KORVA_NFE.SQ_NUMERO_LOTE, appended as "NumLote=" n (a
// plain integer) and returned. A missing sequence raises "Sequence
// KORVA_NFE.SQ_NUMERO_LOTE não existe!".
int64_t gerarNumeroLote(core::TStringList& linhas);

// A batch of documents: "NumLote=" n, "Formato=tx2", then each document's
// lines in the order given, and "ignorarmodo=true" last when asked (the
// single re-send). `numeroLote` receives n when not null.
core::TStringList montarLoteTX2(const std::vector<const core::TStringList*>& documentos, bool ignorarModo = false,
                                int64_t* numeroLote = nullptr);

// The text to store or send: every line, the last included, followed by
// CR LF.
std::string TextoTX2(const core::TStringList& linhas);

// The SQL of the CT-e document-reference tag queries (parameter :ID_CTE).
extern const char* const kSqlTagsCTeInfNFe;
extern const char* const kSqlTagsCTeInfOutros;

// The CT-e's document-reference groups appended to cte.CTe: per referenced
// invoice "incluirInfNFe" (an NF-e by its key) or "incluirInfNF" (a model
// 01/04 invoice), its fields and the matching "salvar..." line; then per
// other document "incluirInfOutros" ... "salvarInfOutros". Database errors
// pass on to the caller; nothing is appended for a CT-e without documents.
void montarDocumentosTX2CTe(TCTe& cte);

}  // namespace nf::edoc
