// The SQL of the manifest's (MDF-e) road: the tag queries of its TX2 text,
// each built from a table of named fields (the layout's alias and its
// source), the grid and selection queries, and the checks of the send.
#pragma once
#include <string>

namespace nf::edoc::sqlmdfe {

// One field of a tag query: the alias (tag, underscore, the layout's field
// number) and the SQL expression it is read from.
struct TCampoTag {
  const char* alias;
  const char* fonte;
};

// "SELECT <fonte> <alias>, ..., <chave> FROM ..." (`resto` from FROM on).
std::string Seleciona(const TCampoTag* campos, size_t quantos, const std::string& chave, const std::string& resto);

// The header (:ID_MDFE, :hashCSRT) and the fourteen groups, each bound with
// :ID_MDFE and the parameters named; the last column is the row key.
const std::string& Q_TagsMDFe();
const std::string& Q_TagsMDFeMunicipioCarregamento();
const std::string& Q_TagsMDFePercurso();
const std::string& Q_TagsMunicipioDescarga();
const std::string& Q_TagsMDFeCTe();  // + :CODIGO_MUNICIPIO_IBGE
const std::string& Q_TagsMDFeCT();   // + :CODIGO_MUNICIPIO_IBGE
const std::string& Q_TagsMDFeNFe();  // + :CODIGO_MUNICIPIO_IBGE
const std::string& Q_TagsMDFeNF();   // + :CODIGO_MUNICIPIO_IBGE
const std::string& Q_TagsMDFeLacre();
const std::string& Q_TagsMDFeModalRodoviario();  // + :NT_2021_001
const std::string& Q_TagsMDFeCiotRodoviario();
const std::string& Q_TagsMDFeCondutor();
const std::string& Q_TagsMDFeReboque();
const std::string& Q_TagsMDFeValePedagio();  // + :NT_2021_001
const std::string& Q_TagsMDFeContratante();  // + :NT_2022_001
const std::string& Q_TagsMDFeSeguro();
const std::string& Q_TagsMDFeAverbacao();  // :ID_MDFE_SEGURO
const std::string& Q_TagsMDFeInfPag();     // + :NT_2021_001, :NT_2021_002, :NT_2022_001
const std::string& Q_TagsMDFeComp();
const std::string& Q_TagsMDFeInfPrazo();

// The grid (key list 16) and the selection (key list 1).
extern const char* const Q_MDFe;
extern const char* const Q_MDFeSelecionado;
// The first invoice of the manifest's load list that blocks its send
// (:ID_MDFE, :SEQUENCIAL_ROMANEIO).
extern const char* const Q_NotaRomaneioMDFe;

}  // namespace nf::edoc::sqlmdfe
