// The certificate layouts reached through their print exports, as a host
// reaches them.
#include <gtest/gtest.h>

#include "certificates/tests/CertificadoFixture.h"
#include "testkit/ModuleExports.h"

namespace nftest {
namespace {

using RegistroTest = CertificadoTest;

TEST_F(RegistroTest, EveryCertificateLayoutIsReachedByItsExport) {
  struct Caso {
    const char* exportacao;
    // False for the layouts that print without stamping. They stand last in the table, so jobs 12
    // to 14 must still find C/11, the stamp left by job 11.
    bool carimba;
  } casos[] = {
      {"ex_impressao_certificado_sanitario_pelicor", true},     {"ex_impressao_certificado_sanitario_nebrasco", true},
      {"ex_impressao_certificado_sanitario_nebrasco_estrelo", true}, {"ex_impressao_certificado_sanitario_nebrasco_cumbari", true},
      {"ex_ImpressaoCertificadoSanitarioNebrascoPalvera", true}, {"ex_impressao_certificado_sanitario_lagoral", true},
      {"ex_impressao_certificado_sanitario_serrito", true},     {"ex_impressao_certificado_sanitario_ostrevo", true},
      {"ex_impressao_certificado_sanitario_dolvanebeef", true},     {"ex_impressao_certificado_sanitario_fenzaro_alimentos", true},
      {"ex_impressao_certificado_sanitario_verrasco", true},    {"ex_impressao_certificado_sanitario_tavesso", false},
      {"ex_impressao_certificado_sanitario_tavesso_para", false}, {"ex_impressao_certificado_sanitario_ambrino", false},
  };
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET DATA_FATURAMENTO = TO_DATE('15/03/2026','DD/MM/YYYY')");
  Pedido({5001, 1});
  int numero = 0, carimbado = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.exportacao);
    NovoTrabalho();
    // The second printer has to start empty for each layout too. The search below reads its text
    // as well, so a product line left by an earlier layout would let one that printed nothing
    // pass.
    form->RDprint2->Abortar();
    form->RDprint2->Abrir();
    Preenche({.numeroDocumento = ++numero});
    // The export takes the address of a form pointer, so it gets a local one; the check after the
    // call catches an export that made it point elsewhere.
    host::TF_CertificadoInspecao* variavel = form;
    testkit::modulo::Imprime(c.exportacao, &variavel);
    EXPECT_EQ(variavel, form);  // the host's own variable, unchanged
    // Both texts are joined so that the table need not say which printer a layout writes to.
    EXPECT_NE((Texto() + form->RDprint2->Text()).find("PRODUTO 01"), std::string::npos);
    if (c.carimba) carimbado = numero;
    EXPECT_EQ(Carimbo(500101 * 10), "C/" + std::to_string(carimbado));
  }
}

}  // namespace
}  // namespace nftest
