// The invoice browser's neighbours that this version does not have yet: the
// header editor TF_NotasFiscaisDetalhe and the correction-letter window
// TF_CartaCorrecaoEletronica. Their units install them here when they land;
// until then each placeholder raises core::ENotAvailable saying the window
// is not available, and nothing is done in its place.
#pragma once
#include <cstdint>
#include <functional>

#include "forms/DetailGrid5.h"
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

// The tax-line editor (TF_NotasFiscaisTributacaoDetalhe) the header editor
// creates; nullptr while none is installed.
using CriadorEditorTributacao = std::function<TF_DetailGrid5*(ui::TComponent* owner)>;
void SetCriadorEditorTributacao(CriadorEditorTributacao criador);
TF_DetailGrid5* CriaEditorTributacao(ui::TComponent* owner);
// What the tax-line buttons raise while there is no tax-line editor: "O
// editor de tributação de impostos não está disponível nesta versão do
// módulo.".
[[noreturn]] void EditorTributacaoIndisponivel();
// What the item tabs' "&Modifica" raise: "Os itens da nota fiscal não estão
// disponíveis nesta versão do módulo.".
[[noreturn]] void EditorItensIndisponivel();

}  // namespace nf::notas
