// The placeholders of the browser's neighbours.
#include "invoices/Vizinhos.h"

#include "platform/core/Exceptions.h"

namespace nf::notas {

namespace {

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
  if (!Carta())
    throw core::ENotAvailable("A carta de correção eletrônica não está disponível nesta versão do módulo.");
  Carta()(id_nota_fiscal, qtdeCCe);
}

}  // namespace nf::notas

namespace nf::notas {

namespace {

CriadorEditorTributacao& Tributacao() {
  static CriadorEditorTributacao c;
  return c;
}

}  // namespace

void SetCriadorEditorTributacao(CriadorEditorTributacao criador) { Tributacao() = std::move(criador); }

TF_DetailGrid5* CriaEditorTributacao(ui::TComponent* owner) { return Tributacao() ? Tributacao()(owner) : nullptr; }

void EditorTributacaoIndisponivel() {
  throw core::ENotAvailable("O editor de tributação de impostos não está disponível nesta versão do módulo.");
}

void EditorItensIndisponivel() {
  throw core::ENotAvailable("Os itens da nota fiscal não estão disponíveis nesta versão do módulo.");
}

}  // namespace nf::notas
