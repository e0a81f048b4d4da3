// Small read-only lookups of the manager that the point-of-sale road, the
// NF-e text and the technical-note checks share: the company of a coupon or
// an invoice, the order category of a coupon, the intermediary CNPJ and
// profile of an order category, the company and model of an MDF-e, and the
// date from which a technical note of the tax authority is in force.
//
// Each lookup opens a query of its own, reads one value of the first row and
// frees the query. Those that take a connection run on the point-of-sale
// connection the caller passes; the others on "Data_Base". A missing row (or
// a Null value) gives 0 for numbers and "" for texts. Database failures reach
// the caller.
#pragma once
#include <string>

#include "platform/core/DateTime.h"
#include "platform/db/Database.h"

namespace nf::edoc {

double lerEmpresaCupom(db::TDatabase& conexao, double idCupom);
double lerEmpresaNotaFiscal(double idNota);
double lerCategoriaCupom(double idCupom);
std::string lerCNPJIntermediadorCategoria(double categoria);
std::string lerPerfilCategoria(double categoria);
std::string lerCNPJIntermediadorNota(double idNota);
std::string lerPerfilCategoriaNota(double idNota);
// False when the MDF-e does not exist (empresa and modelo untouched); the
// model is "58" when the manifest has none.
bool lerEmpresaModeloMDFe(double idMdfe, double& empresa, std::string& modelo);

// KORVA_PDV.DATAVIGENCIANOTATECNICA for the note, company, model, version
// and environment letter; 0 when the database answers Null.
core::TDateTime vigenciaNotaTecnica(db::TDatabase& conexao, const std::string& codTecnico,
                                    const std::string& modeloDocumento, const std::string& ambiente, double versao,
                                    double empresa);
core::TDateTime vigenciaNotaTecnicaBDE(const std::string& codTecnico, const std::string& modeloDocumento,
                                       const std::string& ambiente, double versao, double empresa);
// The same for the MDF-e's company and model, the environment being the
// first letter of `rotuloAmbiente` (the manager's environment label; "P"
// when empty). An MDF-e that does not exist gives 01/01/2021.
core::TDateTime vigenciaNotaTecnicaMDFe(const std::string& codigo, double versao, double idMdfe,
                                        const std::string& rotuloAmbiente);

// The in-force test of the callers: a date after 01/01/2021 that the server
// date has reached.
bool notaTecnicaEmVigor(core::TDateTime vigencia, core::TDateTime dataServidor);

}  // namespace nf::edoc
