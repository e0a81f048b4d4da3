// The invoice browser's neighbours in other units: the header editor
// TF_NotasFiscaisDetalhe and the correction-letter window
// TF_CartaCorrecaoEletronica (edoc/), which the invoice unit's registration
// installs here at load (invoices/Registro.cpp); tests may install their
// own. A neighbour that is not installed raises, and nothing is done in its
// place.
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
// Runs the installed window; without one (the load installs it) raises
// core::EInternalError.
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
