// The invoice unit's registration at module load.
#include "invoices/Registro.h"

#include "edoc/CartaCorrecaoEletronica.h"
#include "invoices/NotasFiscais.h"
#include "invoices/NotasFiscaisAvulsasItensDetalhe.h"
#include "invoices/NotasFiscaisDetalhe.h"
#include "invoices/NotasFiscaisDevolucaoItensDetalhe.h"
#include "invoices/NotasFiscaisFaturamentoItensDetalhe.h"
#include "invoices/Vizinhos.h"
#include "platform/ui/Application.h"
#include "platform/ui/Owned.h"
#include "runtime/Lifecycle.h"

namespace nf::notas {

// Hands the browser's creator and those of the editors and the correction-letter window to the
// setters that keep them. Nothing is created during the call itself: each lambda or function runs
// later, when a caller asks for the form. The three item editors share one setter and are told
// apart by the EditorItens value.
void RegistraNotasFiscais() {
  SetCriadorNotasFiscais([](ui::TComponent* owner, ui::TForm*& ref) {
    auto* f = new TF_NotasFiscais(owner);
    // The caller's reference is set before AfterConstruction, so code run there can already reach
    // the form through it.
    ref = f;
    f->AfterConstruction();
  });
  SetCriadorEditorNota(CriaNotasFiscaisDetalhe);
  SetCriadorEditorItens(EditorItens::faturamento, CriaNotasFiscaisFaturamentoItensDetalhe);
  SetCriadorEditorItens(EditorItens::devolucao, CriaNotasFiscaisDevolucaoItensDetalhe);
  SetCriadorEditorItens(EditorItens::avulsa, CriaNotasFiscaisAvulsasItensDetalhe);
  // The correction letters: the window is released however gerenciarCCE
  // ends, its silent abort included.
  SetCartaCorrecao([](int32_t id_nota_fiscal, int16_t& qtdeCCe) {
    // The global must hold the new window before the next line, which reads it to build the guard.
    ui::Application()->CreateForm(edoc::F_CartaCorrecaoEletronica);
    ui::Owned<edoc::TF_CartaCorrecaoEletronica> janela(edoc::F_CartaCorrecaoEletronica, ui::ReleaseLater);
    janela->gerenciarCCE(id_nota_fiscal, qtdeCCe);
  });
}

}  // namespace nf::notas
