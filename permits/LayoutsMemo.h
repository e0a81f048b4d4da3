// The transit permits whose observation is the memo's lines (LayoutMemo.h):
// Corvalho North, Soderal, Ruvinel, Tavesso and Tavesso Para on RDprint2 with
// their footers as tables; Quelmar, Quelmar Morenal and Palvera on RDprint1,
// stamping the lots of the whole selection and handing the form their page
// sums, with the host form's footers (Quelmar Morenal's as a table). Bodies of
// ex_impressao_guia_transito_corvalhonorte, ex_impressao_guia_transito_soderal,
// ex_impressao_guia_transito_ruvinel, ex_impressao_guia_transito_tavesso,
// ex_impressao_guia_transito_tavesso_para, ex_ImpressaoGuiaTransitoQuelmar,
// ex_impressao_guia_transito_quelmar_morenal and
// ex_impressao_guia_transito_palvera.
#pragma once
#include "permits/LayoutMemo.h"
#include "platform/host/CertificadoInspecao.h"

namespace nf::guias {

// Today's date with a two-digit year; the memo filled up with " X" and cut
// to eight lines, which it keeps after the run.
const LayoutMemo& LayoutGuiaCorvalhoNorte();
// Sets RDprint2 to 68 lines at eight lines per inch and S17cpp; the billing
// date when no date is typed; the plant's SIF from the setting NF_SODERAL_SIF
// / soderal_sif (else the row's SIF); "DIVERSOS" decided afresh next time.
const LayoutMemo& LayoutGuiaSoderal();
// The second printer's layouts set RDprint2's pitch to S17cpp. Ruvinel's
// plant SIF comes from the setting NF_RUVINEL_SIF / ruvinel_sif (else the
// row's SIF).
const LayoutMemo& LayoutGuiaRuvinel();
const LayoutMemo& LayoutGuiaTavesso();
const LayoutMemo& LayoutGuiaTavessoPara();
const LayoutMemo& LayoutGuiaQuelmar();
const LayoutMemo& LayoutGuiaQuelmarMorenal();
// Nine item rows a page (15 to 23), so that neither items nor memo lines run
// into the footer.
const LayoutMemo& LayoutGuiaPalvera();

// The Quelmar footer: the certificate-data footer when the company prints its
// certificate data (IMPRIME_DADOS_CERTIFICADO 1) and adds no freight to the
// invoice (SOMA_FRETE_NOTA 0), read at each footer; else the Quelmar one.
void RodapeGuiaQuelmar(host::TF_CertificadoInspecao& form);

// Each prints on its layout's print component (the caller opened the job and
// closes it).
void ImprimeGuiaTransitoCorvalhoNorte(host::TF_CertificadoInspecao& form);
void ImprimeGuiaTransitoSoderal(host::TF_CertificadoInspecao& form);
void ImprimeGuiaTransitoRuvinel(host::TF_CertificadoInspecao& form);
void ImprimeGuiaTransitoTavesso(host::TF_CertificadoInspecao& form);
void ImprimeGuiaTransitoTavessoPara(host::TF_CertificadoInspecao& form);
void ImprimeGuiaTransitoQuelmar(host::TF_CertificadoInspecao& form);
void ImprimeGuiaTransitoQuelmarMorenal(host::TF_CertificadoInspecao& form);
void ImprimeGuiaTransitoPalvera(host::TF_CertificadoInspecao& form);

}  // namespace nf::guias
