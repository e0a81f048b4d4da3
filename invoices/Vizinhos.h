// The invoice browser's neighbours that this version does not have yet: the
// header editor TF_NotasFiscaisDetalhe and the correction-letter window
// TF_CartaCorrecaoEletronica. Their units install them here when they land;
// until then each placeholder raises core::ENotAvailable saying the window
// is not available, and nothing is done in its place.
#pragma once
#include <cstdint>
#include <functional>

#include "forms/DetailGrid5.h"
#include "invoices/EditorItensNota.h"
#include "platform/ui/Component.h"

namespace nf::notas {

// Creates the header editor owned by `owner`; the browser keeps it for its
// whole life and frees it with itself.
using CriadorEditorNota = std::function<TF_DetailGrid5*(ui::TComponent* owner)>;
// nullptr restores the placeholder.
void SetCriadorEditorNota(CriadorEditorNota criador);
// A new header editor; nullptr while none is installed.
TF_DetailGrid5* CriaEditorNota(ui::TComponent* owner);
// What "Altera" raises while there is no header editor.
[[noreturn]] void EditorNotaIndisponivel();

// The correction letters of an NF-e: creates the window, runs its
// gerenciarCCE with the document's id and the count (set to the number of
// the document's correction letters), and releases the window in every
// case. Its own refusals end in the silent abort.
using CartaCorrecao = std::function<void(int32_t id_nota_fiscal, int16_t& qtdeCCe)>;
// nullptr restores the placeholder.
void SetCartaCorrecao(CartaCorrecao carta);
// Runs the installed window; the placeholder raises core::ENotAvailable
// "A carta de correção eletrônica não está disponível nesta versão do
// módulo.".
void GerenciaCartaCorrecao(int32_t id_nota_fiscal, int16_t& qtdeCCe);

}  // namespace nf::notas

namespace nf::notas {

// The item editors of the billing, manual and return tabs
// (TF_NotasFiscaisFaturamentoItensDetalhe, TF_NotasFiscaisAvulsasItensDetalhe,
// TF_NotasFiscaisDevolucaoItensDetalhe), which the header editor creates and
// opens on its item lists. The cattle item editor and the tax-line editor
// live beside the header editor and need no installing.
enum class EditorItens { faturamento, avulsa, devolucao };
using CriadorEditorItens = std::function<TF_EditorItensNota*(ui::TComponent* owner)>;
// nullptr restores the placeholder.
void SetCriadorEditorItens(EditorItens tipo, CriadorEditorItens criador);
// A new editor owned by `owner`; nullptr while none is installed.
TF_EditorItensNota* CriaEditorItens(EditorItens tipo, ui::TComponent* owner);
// What the tab's "&Modifica" raises while its editor is not installed
// (core::ENotAvailable naming the editor, e.g. "O editor de itens de
// faturamento não está disponível nesta versão do módulo.").
[[noreturn]] void EditorItensIndisponivel(EditorItens tipo);

}  // namespace nf::notas
