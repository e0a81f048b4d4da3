// The data-aware radio group.
#include "invoices/RadioGrupoDados.h"

#include "platform/core/ScopeGuard.h"

namespace nf::notas {

// Ties the selected radio item to a database field: a data change selects the item through Load,
// and a click writes its value through Store. Both set loading_ while they work, so neither sets
// off the other. Captions and Values run in parallel, so items must be added through AddItem.
TDBRadioGroup::TDBRadioGroup(ui::TComponent* owner) : ui::TRadioGroup(owner) {
  link_.OnDataChange = [this] { Load(); };
  OnClick = [this](ui::TObject*) { Store(); };
}

void TDBRadioGroup::SetDataSource(db::TDataSource* ds) {
  link_.SetDataSource(ds);
  Load();
}

void TDBRadioGroup::SetDataField(const std::string& f) {
  link_.FieldName = f;
  Load();
}

void TDBRadioGroup::AddItem(const std::string& caption, const std::string& value) {
  Items.Add(caption);
  Values.push_back(value);
}

void TDBRadioGroup::Load() {
  if (loading_) return;
  loading_ = true;
  core::ScopeGuard pronto([this] { loading_ = false; });
  db::TField* f = link_.Field();
  int item = -1;
  if (f && !f->IsNull()) {
    std::string v = f->AsString();
    // With duplicate values the last match wins; without a match nothing is selected.
    for (size_t i = 0; i < Values.size(); ++i)
      if (Values[i] == v) item = static_cast<int>(i);
  }
  SetItemIndex(item);
}

void TDBRadioGroup::Store() {
  if (loading_ || ItemIndex() < 0 || ItemIndex() >= static_cast<int>(Values.size())) return;
  db::TField* f = link_.Field();
  if (!f || !link_.Edit()) {
    Load();  // the field cannot change: the group shows what it holds
    return;
  }
  loading_ = true;
  core::ScopeGuard pronto([this] { loading_ = false; });
  f->SetAsString(Values[ItemIndex()]);
}

}  // namespace nf::notas
