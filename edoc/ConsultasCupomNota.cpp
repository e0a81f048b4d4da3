// The manager's coupon, invoice, manifest and technical-note lookups.
#include "edoc/ConsultasCupomNota.h"

#include "platform/db/Query.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

using consulta::Texto;
using consulta::Numero;

// The first row's first column of `sql` with one parameter, on `banco`.
core::Variant Valor(const std::string& banco, const char* sql, const char* parametro, const core::Variant& valor) {
  // `sql` must name its parameter exactly as `parametro`, without the colon. The variant comes
  // back raw, and each caller turns it into a number or a text with Numero or Texto.
  return consulta::ValorEm(banco, "Query", sql, [&](db::TQuery& q) { q.ParamByName(parametro).SetValue(valor); });
}

// The database function does the whole choice of the date. Selecting it FROM DUAL gives a single
// row, so "no date" arrives as a Null column.
const char* const kVigencia =
    "SELECT korva_pdv.datavigencianotatecnica(:CODTECNICO, :EMPRESA, :MODELO_DOCUMENTO, :VERSAO, :AMBIENTE) AS "
    "DATA_VIGENCIA FROM DUAL";

// Shared by the two public variants, which differ only in the database name they pass.
core::TDateTime Vigencia(const std::string& banco, const std::string& codTecnico, const std::string& modelo,
                         const std::string& ambiente, double versao, double empresa) {
  db::TQuery q;
  consulta::PreparaEm(q, banco, "Query", kVigencia);
  q.ParamByName("CODTECNICO").SetAsString(codTecnico);
  q.ParamByName("MODELO_DOCUMENTO").SetAsString(modelo);
  q.ParamByName("AMBIENTE").SetAsString(ambiente);
  q.ParamByName("VERSAO").SetAsFloat(versao);
  q.ParamByName("EMPRESA").SetAsFloat(empresa);
  q.Open();
  // Null has to be caught before AsDateTime. The 0 returned here fails the lower bound of
  // notaTecnicaEmVigor, so a note without a date counts as not in force.
  if (q.Eof() || q.FieldByName("DATA_VIGENCIA").IsNull()) return 0;
  return q.FieldByName("DATA_VIGENCIA").AsDateTime();
}

// Serves both as the date given for an unknown MDF-e and as the strict lower bound of
// notaTecnicaEmVigor. The two uses depend on each other: because the bound is exclusive, the
// fallback date itself is never in force.
const core::TDateTime kInicio2021 = core::EncodeDate(2021, 1, 1);

}  // namespace

// Only the name of `conexao` is used; the query finds the connection through it.
double lerEmpresaCupom(db::TDatabase& conexao, double idCupom) {
  return Numero(Valor(conexao.DatabaseName(), "SELECT CODIGO_EMPRESA FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = :CUPOM",
                      "CUPOM", core::Variant(idCupom)));
}

double lerEmpresaNotaFiscal(double idNota) {
  return Numero(Valor(kDataBase, "SELECT CODIGO_EMPRESA FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :NOTA",
                      "NOTA", core::Variant(idNota)));
}

// The number returned is the key that lerCNPJIntermediadorCategoria and lerPerfilCategoria expect.
// A coupon without a category gives 0, which they then look up like any other key.
double lerCategoriaCupom(double idCupom) {
  return Numero(Valor(kDataBase,
                      "SELECT SEQUENCIAL_CATEGORIA_PEDIDO FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = :CUPOM", "CUPOM",
                      core::Variant(idCupom)));
}

// Reads the KORVA_PDV category table by SEQUENCIAL_CATEGORIA_PEDIDO. The invoice variants below
// read KORVA_VEN by ID_CATEGORIA_PEDIDO, so the two kinds of key must not be mixed.
std::string lerCNPJIntermediadorCategoria(double categoria) {
  return Texto(Valor(kDataBase,
                     "SELECT CNPJ_INTERMEDIADOR FROM KORVA_PDV.CATEGORIA_PEDIDO WHERE SEQUENCIAL_CATEGORIA_PEDIDO = "
                     ":CATEGORIA",
                     "CATEGORIA", core::Variant(categoria)));
}

std::string lerPerfilCategoria(double categoria) {
  return Texto(Valor(kDataBase,
                     "SELECT IDENTIFICACAO_PERFIL FROM KORVA_PDV.CATEGORIA_PEDIDO WHERE SEQUENCIAL_CATEGORIA_PEDIDO "
                     "= :CATEGORIA",
                     "CATEGORIA", core::Variant(categoria)));
}

// Goes from the invoice to its category in one inner join, so an invoice whose CATEGORIA is Null
// or unmatched yields no row and therefore "".
std::string lerCNPJIntermediadorNota(double idNota) {
  return Texto(Valor(kDataBase,
                     "SELECT CP.CNPJ_INTERMEDIADOR\n"
                     "  FROM KORVA_VEN.CATEGORIA_PEDIDO CP, KORVA_NFE.NOTA_FISCAL NF\n"
                     " WHERE NF.ID_NOTA_FISCAL = :NOTA_FISCAL\n"
                     "   AND CP.ID_CATEGORIA_PEDIDO = NF.CATEGORIA",
                     "NOTA_FISCAL", core::Variant(idNota)));
}

std::string lerPerfilCategoriaNota(double idNota) {
  return Texto(Valor(kDataBase,
                     "SELECT CP.IDENTIFICACAO_PERFIL\n"
                     "  FROM KORVA_VEN.CATEGORIA_PEDIDO CP, KORVA_NFE.NOTA_FISCAL NF\n"
                     " WHERE NF.ID_NOTA_FISCAL = :NOTA\n"
                     "   AND CP.ID_CATEGORIA_PEDIDO = NF.CATEGORIA",
                     "NOTA", core::Variant(idNota)));
}

bool lerEmpresaModeloMDFe(double idMdfe, double& empresa, std::string& modelo) {
  db::TQuery q;
  consulta::Prepara(q, "Query",
      "select codigo_empresa, nvl(t.modelo_codigo_documento, '58') modelo\n"
      "  from korva_fis.mdfe t\n"
      " where t.id_mdfe = :p_id_mdfe");
  q.ParamByName("p_id_mdfe").SetAsFloat(idMdfe);
  q.Open();
  // Leaving before the outputs are assigned is what keeps the caller's values intact for a missing
  // manifest.
  if (q.Eof()) return false;
  empresa = Numero(q.FieldByName("codigo_empresa").Value());
  modelo = q.FieldByName("modelo").AsString();
  return true;
}

core::TDateTime vigenciaNotaTecnica(db::TDatabase& conexao, const std::string& codTecnico,
                                    const std::string& modeloDocumento, const std::string& ambiente, double versao,
                                    double empresa) {
  return Vigencia(conexao.DatabaseName(), codTecnico, modeloDocumento, ambiente, versao, empresa);
}

core::TDateTime vigenciaNotaTecnicaBDE(const std::string& codTecnico, const std::string& modeloDocumento,
                                       const std::string& ambiente, double versao, double empresa) {
  return Vigencia(kDataBase, codTecnico, modeloDocumento, ambiente, versao, empresa);
}

core::TDateTime vigenciaNotaTecnicaMDFe(const std::string& codigo, double versao, double idMdfe,
                                        const std::string& rotuloAmbiente) {
  double empresa = 0;
  std::string modelo;
  // This date makes notaTecnicaEmVigor answer false whatever the server date is, since it demands
  // a later one.
  if (!lerEmpresaModeloMDFe(idMdfe, empresa, modelo)) return kInicio2021;
  // A label such as "Homologação" is passed on as "H". The empty case is tested first so that the
  // database function gets a letter.
  std::string ambiente = rotuloAmbiente.empty() ? "P" : rotuloAmbiente.substr(0, 1);
  return vigenciaNotaTecnicaBDE(codigo, modelo, ambiente, versao, empresa);
}

bool notaTecnicaEmVigor(core::TDateTime vigencia, core::TDateTime dataServidor) {
  // With a server date of 31/03/2021 a note dated 01/04/2021 is not in force, and from 01/04/2021
  // on it is. A date of 0 fails the first comparison.
  return vigencia > kInicio2021 && vigencia <= dataServidor;
}

}  // namespace nf::edoc
