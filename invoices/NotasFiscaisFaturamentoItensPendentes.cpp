// The billing item editor's steps that this version does not have: the ICMS
// relief, the DIFAL for final consumers, the monophasic fuel ICMS and the
// PIS/COFINS values and revenue nature. Each says so and does nothing; the
// unit that brings them replaces this file.
#include "invoices/NotasFiscaisFaturamentoItensDetalhe.h"
#include "platform/core/Exceptions.h"

namespace nf::notas {

using F = TF_NotasFiscaisFaturamentoItensDetalhe;

void F::Indisponivel(const char* passo) {
  throw core::ENotAvailable("O passo " + std::string(passo) + " não está disponível nesta versão do módulo.");
}

void F::CalculaDesoneracao() { Indisponivel("CalculaDesoneracao"); }
void F::CarregaBeneficioFiscal() { Indisponivel("CarregaBeneficioFiscal"); }
void F::habilitarDIFAL() { Indisponivel("habilitarDIFAL"); }
void F::ExibeTributacaoMonofasica(bool) { Indisponivel("ExibeTributacaoMonofasica"); }
void F::CarregaAliquotasMonofasicas() { Indisponivel("CarregaAliquotasMonofasicas"); }
void F::CalculaICMSMonofasico() { Indisponivel("CalculaICMSMonofasico"); }
void F::edtAliquotaDesoneracaoEnter(ui::TObject*) { Indisponivel("edtAliquotaDesoneracaoEnter"); }
void F::edtAliquotaDesoneracaoExit(ui::TObject*) { Indisponivel("edtAliquotaDesoneracaoExit"); }
void F::BEdt_adRemICMSRetenEnter(ui::TObject*) { Indisponivel("BEdt_adRemICMSRetenEnter"); }
void F::BEdt_adRemICMSRetenExit(ui::TObject*) { Indisponivel("BEdt_adRemICMSRetenExit"); }
void F::Edt_adRemICMSRetEnter(ui::TObject*) { Indisponivel("Edt_adRemICMSRetEnter"); }
void F::Edt_adRemICMSRetExit(ui::TObject*) { Indisponivel("Edt_adRemICMSRetExit"); }
void F::DBEdit31Exit(ui::TObject*) { Indisponivel("DBEdit31Exit"); }
void F::DBEdit32Exit(ui::TObject*) { Indisponivel("DBEdit32Exit"); }
void F::DBEdit6Exit(ui::TObject*) { Indisponivel("DBEdit6Exit"); }
void F::DBEdit35Exit(ui::TObject*) { Indisponivel("DBEdit35Exit"); }
void F::edtNaturezaReceitaExit(ui::TObject*) { Indisponivel("edtNaturezaReceitaExit"); }
void F::edtNaturezaReceitaKeyDown(ui::TObject*, uint16_t&, ui::TShiftState) {
  Indisponivel("edtNaturezaReceitaKeyDown");
}
void F::btnNaturezaReceitaClick(ui::TObject*) { Indisponivel("btnNaturezaReceitaClick"); }
void F::btnCalculoDifal1Click(ui::TObject*) { Indisponivel("btnCalculoDifal1Click"); }

}  // namespace nf::notas
