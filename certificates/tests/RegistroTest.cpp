// The certificate layouts registered at module load, reached by routine name
// as the print exports reach them.
#include <gtest/gtest.h>

#include "certificates/tests/CertificadoFixture.h"

namespace nftest {
namespace {

using RegistroTest = CertificadoTest;

TEST_F(RegistroTest, EveryCertificateLayoutIsReachedByItsRoutineName) {
  const char* rotinas[] = {
      "ImprimeCertificadoSanitarioPelicor",         "ImprimeCertificadoSanitarioNebrasco",
      "ImprimeCertificadoSanitarioNebrascoEstrelo", "ImprimeCertificadoSanitarioNebrascoCumbari",
      "ImprimeCertificadoSanitarioNebrascoPalvera", "ImprimeCertificadoSanitarioLagoral",
      "ImprimeCertificadoSanitarioSerrito",
  };
  Pedido({5001, 1});
  int numero = 0;
  for (const char* r : rotinas) {
    SCOPED_TRACE(r);
    NovoTrabalho();
    Preenche({.numeroDocumento = ++numero});
    host::TF_CertificadoInspecao* variavel = form;
    nf::ChamaRotinaCertificado(r, &variavel);
    EXPECT_NE(Texto().find("PRODUTO 01"), std::string::npos);
    EXPECT_EQ(Carimbo(500101 * 10), "C/" + std::to_string(numero));
  }
}

}  // namespace
}  // namespace nftest
