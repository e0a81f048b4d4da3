// The manager's "Certificados" with the module's own service: one
// print-parameter window per selected invoice, each for its own company and
// invoice.
#include <gtest/gtest.h>

#include "certificates/ParametrosImpressaoCertificado.h"
#include "edoc/tests/GerenciadorFixture.h"
#include "host/SchemaLoader.h"
#include "platform/ui/Application.h"
#include "runtime/Library.h"

namespace {

using nf::certificados::TF_Rel_Nota_Avulsa_Certificado_Inspecao;
using nf::edoc::TF_eDoc;

class CertificadosGerenciadorTest : public edoctest::GerenciadorTest {};

TEST_F(CertificadosGerenciadorTest, EachSelectedInvoiceOpensItsOwnWindow) {
  host::LoadSchemas(fx->Session(), {"KORVA_VEN_CERTIFICADOS_AVULSOS"});
  fx->Seed("KORVA_FIS.EMPRESA", {{{"CODIGO_EMPRESA", 2}, {"RAZAO_SOCIAL", "Frigorífico Norte"}, {"UF", "PA"}}});
  fx->Seed("KORVA_VEN.PARAMETROS", {{{"CODIGO_EMPRESA", 2}, {"SERIE_CERTIFICADO", "7"}}});
  // Two authorised invoices of one load list, of two companies.
  SeedNota(1, "A", {{"SEQUENCIAL_NOTA", 501}, {"NUMERO_DOCUMENTO", 1001}});
  SeedNota(2, "A", {{"SEQUENCIAL_NOTA", 502}, {"NUMERO_DOCUMENTO", 2002}, {"CODIGO_EMPRESA", 2}});
  for (int i : {1, 2})
    fx->Seed("KORVA_MAT.NOTA_SAIDA",
             {{{"SEQUENCIAL_NOTA_SAIDA", 500 + i}, {"CODIGO_EMPRESA", i}, {"SEQUENCIAL_ROMANEIO", 77}}});
  nf::InsereClausulaIn(14, core::Variant(77));

  // The manager first, then the windows it opens from inside its run.
  host->Expect("F_eDoc", [](ui::TForm& form) {
    auto& f = static_cast<TF_eDoc&>(form);
    for (f.Q_Romaneio.First(); !f.Q_Romaneio.Eof(); f.Q_Romaneio.Next()) {
      f.Q_Romaneio.Edit();
      f.Q_Romaneio.FieldByName("SEL").SetAsInteger(1);
      f.Q_Romaneio.Post();
    }
    ui::Application()->Dispatch(f.BtnCertificados, [&f] { f.BtnCertificadosClick(f.BtnCertificados); });
    return ui::mrCancel;
  });
  std::vector<std::string> abertas;
  for (int n = 0; n < 2; ++n)
    host->Expect("F_Rel_Nota_Avulsa_Certificado_Inspecao", [&](ui::TForm& form) {
      auto& j = dynamic_cast<TF_Rel_Nota_Avulsa_Certificado_Inspecao&>(form);
      abertas.push_back(std::to_string(j.CodigoEmpresa()) + "/" + std::to_string(j.SequencialNotaSaida()) + "/" +
                        std::to_string(j.NotaSaida()) + " série " + j.edSerie->Text());
      return ui::mrCancel;
    });
  CriaGerenciador().gerenciarRomaneio();
  Libera();
  EXPECT_EQ(abertas, (std::vector<std::string>{"1/501/1001 série 1", "2/502/2002 série 7"}));
}

}  // namespace
