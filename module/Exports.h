// The module's entry points as the host sees them (extern "C", exact names).
//
// Host contract: load the module (the load routine registers every unit, then
// runs the start block), call DBSync with its session handle before any
// export that touches the database, call the other exports any number of
// times, call LibExit before unloading. The session handle stays the host's:
// it must stay alive until LibExit or the next DBSync. Failures reach the host
// as C++ exceptions (core::Exception), as the original raised them to its
// host. Hosts find the exports with dlsym; this header is for the module's
// own tests and tools.
#pragma once
#include <vector>

#include "platform/db/SessionHandle.h"

namespace host {
class TF_CertificadoInspecao;
class TF_CertificadoInspecaoAvulsa;
}  // namespace host

extern "C" {
// `applicationHandle` is not used; `session` is the host's session handle.
void DBSync(void* applicationHandle, host::SessionHandle* session);
void LibExit();
// `ignored` is not used; `modal` true shows the browser modally.
void Ex_F_NotasFiscais(void* ignored, bool modal);
}

namespace nf {

struct ExportacaoImpressao {
  const char* exportacao;  // the export's exact name
  const char* rotina;      // the print routine it calls
  bool avulsa;             // takes the manual-certificate form
};
// The 38 print exports, certificates first, in the order of the export table:
// C(export, namespace, routine) takes the certificate form, A(...) the manual
// one. The module defines each export from it; a host reads the same table
// compiled into itself (the module keeps no symbol of it).
#define NF_PRINT_EXPORTS(C, A)                                                                                      \
  A(ex_impressao_certificado_sanitario_avulso_almerind, certificados, ImprimeCertificadoSanitarioAvulsoAlmerind)    \
  C(ex_impressao_certificado_sanitario_corvalho, certificados, ImprimeCertificadoSanitarioCorvalho)                 \
  C(ex_impressao_certificado_sanitario_corvalhonorte, certificados, ImprimeCertificadoSanitarioCorvalhoNorte)       \
  C(ex_impressao_certificado_sanitario_almerind, certificados, ImprimeCertificadoSanitarioAlmerind)                 \
  C(ex_impressao_certificado_sanitario_pelicor, certificados, ImprimeCertificadoSanitarioPelicor)                   \
  C(ex_impressao_certificado_sanitario_nebrasco, certificados, ImprimeCertificadoSanitarioNebrasco)                 \
  C(ex_impressao_certificado_sanitario_nebrasco_estrelo, certificados, ImprimeCertificadoSanitarioNebrascoEstrelo)  \
  C(ex_impressao_certificado_sanitario_nebrasco_cumbari, certificados, ImprimeCertificadoSanitarioNebrascoCumbari)  \
  C(ex_ImpressaoCertificadoSanitarioNebrascoPalvera, certificados, ImprimeCertificadoSanitarioNebrascoPalvera)      \
  C(ex_impressao_certificado_sanitario_tavesso, certificados, ImprimeCertificadoSanitarioTavesso)                   \
  C(ex_impressao_certificado_sanitario_tavesso_para, certificados, ImprimeCertificadoSanitarioTavessoPara)          \
  C(ex_impressao_certificado_sanitario_ambrino, certificados, ImprimeCertificadoSanitarioAmbrino)                   \
  C(ex_impressao_certificado_sanitario_lagoral, certificados, ImprimeCertificadoSanitarioLagoral)                   \
  C(ex_impressao_certificado_sanitario_ostrevo, certificados, ImprimeCertificadoSanitarioOstrevo)                   \
  C(ex_impressao_certificado_sanitario_serrito, certificados, ImprimeCertificadoSanitarioSerrito)                   \
  C(ex_impressao_certificado_sanitario_verrasco, certificados, ImprimeCertificadoSanitarioVerrasco)                 \
  C(ex_impressao_certificado_sanitario_dolvanebeef, certificados, ImprimeCertificadoSanitarioDolvane)               \
  C(ex_impressao_certificado_sanitario_fenzaro_alimentos, certificados, ImprimeCertificadoSanitarioFenzaro)         \
  A(ex_impressao_guia_transito_avulso_almerind, guias, ImprimeGuiaTransitoAvulsoAlmerind)                           \
  C(ex_impressao_guia_transito_corvalho, guias, ImprimeGuiaTransitoCorvalho)                                        \
  C(ex_impressao_guia_transito_corvalhonorte, guias, ImprimeGuiaTransitoCorvalhoNorte)                              \
  C(ex_impressao_guia_transito_lumbrava, guias, ImprimeGuiaTransitoLumbrava)                                        \
  C(ex_impressao_guia_transito_almerindbeef, guias, ImprimeGuiaTransitoAlmerind)                                    \
  C(ex_ImpressaoGuiaTransitoPelicor, guias, ImprimeGuiaTransitoPelicor)                                             \
  C(ex_impressao_guia_transito_soderal, guias, ImprimeGuiaTransitoSoderal)                                          \
  C(ex_impressao_guia_transito_nebrasco, guias, ImprimeGuiaTransitoNebrasco)                                        \
  C(ex_impressao_guia_transito_nebrasco_estrelo, guias, ImprimeGuiaTransitoNebrascoEstrelo)                         \
  C(ex_ImpressaoGuiaTransitoNebrascoPalvera, guias, ImprimeGuiaTransitoNebrascoPalvera)                             \
  C(ex_impressao_guia_transito_ruvinel, guias, ImprimeGuiaTransitoRuvinel)                                          \
  C(ex_impressao_guia_transito_tavesso, guias, ImprimeGuiaTransitoTavesso)                                          \
  C(ex_impressao_guia_transito_tavesso_para, guias, ImprimeGuiaTransitoTavessoPara)                                 \
  C(ex_ImpressaoGuiaTransitoQuelmar, guias, ImprimeGuiaTransitoQuelmar)                                             \
  C(ex_impressao_guia_transito_quelmar_morenal, guias, ImprimeGuiaTransitoQuelmarMorenal)                           \
  C(ex_impressao_guia_transito_palvera, guias, ImprimeGuiaTransitoPalvera)                                          \
  C(ex_impressao_guia_transito_ostrevo, guias, ImprimeGuiaTransitoOstrevo)                                          \
  C(ex_impressao_guia_transito_verrasco, guias, ImprimeGuiaTransitoVerrasco)                                        \
  C(ex_impressao_guia_transito_dolvanebeef, guias, ImprimeGuiaTransitoDolvane)                                      \
  C(ex_impressao_guia_transito_fenzaro_alimentos, guias, ImprimeGuiaTransitoFenzaro)

inline const std::vector<ExportacaoImpressao>& ExportacoesImpressao() {
#define NF_ROW_C(exp, ns, rotina) {#exp, #rotina, false},
#define NF_ROW_A(exp, ns, rotina) {#exp, #rotina, true},
  static const std::vector<ExportacaoImpressao> table = {NF_PRINT_EXPORTS(NF_ROW_C, NF_ROW_A)};
#undef NF_ROW_C
#undef NF_ROW_A
  return table;
}

}  // namespace nf
