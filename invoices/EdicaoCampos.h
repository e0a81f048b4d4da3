// What the invoice editors share about their data edits: the state test,
// the colours and key of a locked or searchable field, and the value an
// edit held when the user entered it, so that its exit reacts only to a
// changed value and a search's choice runs the exit as a typed value would.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/db/Query.h"
#include "platform/ui/DataAware.h"

namespace nf::notas {

inline constexpr uint16_t kF3 = 114;
// The system colour of menus, behind fields that cannot change.
inline constexpr ui::TColor kClMenu = static_cast<ui::TColor>(0x80000004);
// The system colour of inactive window borders, another grey of locked fields.
inline constexpr ui::TColor kClInactiveBorder = static_cast<ui::TColor>(0x8000000B);

inline bool Editando(const db::TDataSet& ds) {
  return ds.State() == db::TDataSetState::dsEdit || ds.State() == db::TDataSetState::dsInsert;
}

class ValoresAoEntrar {
public:
  void Lembra(const db::TDataSet* tabela, const ui::TDBEdit* edit) {
    valores_[edit] = tabela ? tabela->FieldByName(edit->DataField()).AsString() : std::string();
  }

  // True when the edit's value differs from the one remembered (or none
  // was); the value now becomes the remembered one.
  bool Mudou(const db::TDataSet& tabela, const ui::TDBEdit* edit) {
    auto lembrado = valores_.find(edit);
    std::string agora = tabela.FieldByName(edit->DataField()).AsString();
    bool mudou = lembrado == valores_.end() || lembrado->second != agora;
    valores_[edit] = agora;
    return mudou;
  }

  // A value chosen in a search: written into the row, then the edit's exit
  // runs as for a typed value.
  void Escolhe(db::TDataSet& tabela, ui::TDBEdit* edit, const core::Variant& valor) {
    if (valor.IsNull()) return;
    Lembra(&tabela, edit);
    if (!Editando(tabela)) tabela.Edit();
    tabela.FieldByName(edit->DataField()).SetValue(valor);
    if (edit->OnExit) edit->OnExit(edit);
  }

  void clear() { valores_.clear(); }

private:
  std::map<const ui::TDBEdit*, std::string> valores_;
};

}  // namespace nf::notas
