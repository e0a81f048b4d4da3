// The browser's neighbours as the load installs them.
#include "invoices/Vizinhos.h"

#include <iterator>

#include "platform/core/Exceptions.h"

namespace nf::notas {

namespace {

// Keeps the installed creators and runs them on request. Each slot is a static inside a function,
// built at its first use, so an installer finds it ready whatever the order of static
// initialisation. The setters replace a slot's content, and an empty function stands for nothing
// installed. Editors then come back as nullptr and the caller raises the matching message, while
// the correction letters raise on their own.
CriadorEditorNota& Editor() {
  static CriadorEditorNota c;
  return c;
}

CartaCorrecao& Carta() {
  static CartaCorrecao c;
  return c;
}

}  // namespace

void SetCriadorEditorNota(CriadorEditorNota criador) { Editor() = std::move(criador); }

TF_DetailGrid5* CriaEditorNota(ui::TComponent* owner) { return Editor() ? Editor()(owner) : nullptr; }

void EditorNotaIndisponivel() {
  throw core::ENotAvailable("O editor de notas fiscais não está disponível nesta versão do módulo.");
}

void SetCartaCorrecao(CartaCorrecao carta) { Carta() = std::move(carta); }

void GerenciaCartaCorrecao(int32_t id_nota_fiscal, int16_t& qtdeCCe) {
  if (!Carta()) throw core::EInternalError("the correction-letter window was not installed at load");
  Carta()(id_nota_fiscal, qtdeCCe);
}

}  // namespace nf::notas

namespace nf::notas {

namespace {

struct EditorItensVizinho {
  EditorItens tipo;
  const char* indisponivel;
};
// One entry for each EditorItens value: the table's size is also the number of creator slots
// below. Messages are found by `tipo`, so the order of the entries does not matter.
const EditorItensVizinho kEditoresItens[] = {
    {.tipo = EditorItens::faturamento,
     .indisponivel = "O editor de itens de faturamento não está disponível nesta versão do módulo."},
    {.tipo = EditorItens::avulsa,
     .indisponivel = "O editor de itens de notas avulsas e de serviços não está disponível nesta versão do módulo."},
    {.tipo = EditorItens::devolucao,
     .indisponivel = "O editor de itens de devolução não está disponível nesta versão do módulo."},
};

CriadorEditorItens& Criador(EditorItens tipo) {
  static CriadorEditorItens c[std::size(kEditoresItens)];
  // The enumerator is the index, so the values must run from 0 without gaps and stay below the
  // table's size.
  return c[static_cast<size_t>(tipo)];
}

}  // namespace

void SetCriadorEditorItens(EditorItens tipo, CriadorEditorItens criador) { Criador(tipo) = std::move(criador); }

TF_EditorItensNota* CriaEditorItens(EditorItens tipo, ui::TComponent* owner) {
  return Criador(tipo) ? Criador(tipo)(owner) : nullptr;
}

void EditorItensIndisponivel(EditorItens tipo) {
  for (const EditorItensVizinho& e : kEditoresItens)
    if (e.tipo == tipo) throw core::ENotAvailable(e.indisponivel);
  throw core::EInternalError("unknown item editor");
}

}  // namespace nf::notas
