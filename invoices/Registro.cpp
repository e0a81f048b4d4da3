// The invoice unit's registration at module load.
#include "invoices/Registro.h"

#include "invoices/NotasFiscais.h"
#include "invoices/NotasFiscaisDetalhe.h"
#include "invoices/NotasFiscaisFaturamentoItensDetalhe.h"
#include "invoices/Vizinhos.h"
#include "platform/ui/Application.h"
#include "runtime/Lifecycle.h"

namespace nf::notas {

void RegistraNotasFiscais() {
  SetCriadorNotasFiscais([](ui::TComponent* owner, ui::TForm*& ref) {
    auto* f = new TF_NotasFiscais(owner);
    ref = f;
    f->AfterConstruction();
  });
  SetCriadorEditorNota(CriaNotasFiscaisDetalhe);
  SetCriadorEditorItens(EditorItens::faturamento, CriaNotasFiscaisFaturamentoItensDetalhe);
}

}  // namespace nf::notas
