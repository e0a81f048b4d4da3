// The SQL of the RPS (the NFS-e's TX2 text): the print data, the tag queries
// of the standard shape and of the municipality Vessaro, its invoice
// (receivable) groups and service items. Every alias is the field's name in
// the text (quoted: the manager reads the names as written); the last column
// of a tag query is its key and writes no line.
#pragma once

namespace nf::edoc::sqlnfse {

// :ID_NOTA_FISCAL. One text DADOSIMPRESSAO, Null without receivables.
extern const char* const Q_DadosImpressaoNFSe;
// :ID_NOTA_FISCAL, :DADOS_IMPRESSAO. One row, for a company whose city,
// upper-cased, is not 'VESSARO'.
extern const char* const Q_TagsNFSe;
// :ID_NOTA_FISCAL, :DADOS_IMPRESSAO. One row, for a company in Vessaro.
extern const char* const Q_TagsNFSeVessaro;
// :ID_NOTA_FISCAL. The receivables with their count CONT.
extern const char* const Q_FaturaNFSe;
// :ID_NOTA_FISCAL. The service items in their sequence.
extern const char* const Q_ItensNFSeVessaro;

}  // namespace nf::edoc::sqlnfse
