// The certificate layouts registered at module load, reached by routine name
// as the print exports reach them.
#include <gtest/gtest.h>

#include "certificates/tests/CertificadoFixture.h"

namespace nftest {
namespace {

using RegistroTest = CertificadoTest;

TEST_F(RegistroTest, EveryCertificateLayoutIsReachedByItsRoutineName) {
  struct Caso {
    const char* rotina;
    bool carimba;
  } casos[] = {
      {"ImprimeCertificadoSanitarioPelicor", true},     {"ImprimeCertificadoSanitarioNebrasco", true},
      {"ImprimeCertificadoSanitarioNebrascoEstrelo", true}, {"ImprimeCertificadoSanitarioNebrascoCumbari", true},
      {"ImprimeCertificadoSanitarioNebrascoPalvera", true}, {"ImprimeCertificadoSanitarioLagoral", true},
      {"ImprimeCertificadoSanitarioSerrito", true},     {"ImprimeCertificadoSanitarioOstrevo", true},
      {"ImprimeCertificadoSanitarioDolvane", true},     {"ImprimeCertificadoSanitarioFenzaro", true},
      {"ImprimeCertificadoSanitarioVerrasco", true},    {"ImprimeCertificadoSanitarioTavesso", false},
      {"ImprimeCertificadoSanitarioTavessoPara", false}, {"ImprimeCertificadoSanitarioAmbrino", false},
  };
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET DATA_FATURAMENTO = TO_DATE('15/03/2026','DD/MM/YYYY')");
  Pedido({5001, 1});
  int numero = 0, carimbado = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.rotina);
    NovoTrabalho();
    form->RDprint2->Abortar();
    form->RDprint2->Abrir();
    Preenche({.numeroDocumento = ++numero});
    host::TF_CertificadoInspecao* variavel = form;
    nf::ChamaRotinaCertificado(c.rotina, &variavel);
    EXPECT_NE((Texto() + form->RDprint2->Text()).find("PRODUTO 01"), std::string::npos);
    if (c.carimba) carimbado = numero;
    EXPECT_EQ(Carimbo(500101 * 10), "C/" + std::to_string(carimbado));
  }
}

}  // namespace
}  // namespace nftest
