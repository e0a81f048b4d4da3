// Data-aware combo, navigator and control grid.
#include "forms/DataControls.h"

#include "platform/core/ScopeGuard.h"

namespace nf {

// Binds a combo box to one dataset field and gives a panel insert and delete buttons. A data
// change runs Load, which copies the field into the text; a change in the combo runs Store, which
// edits the dataset and writes the text back. The loading_ flag keeps the two from re-entering
// each other.
TDBComboBox::TDBComboBox(ui::TComponent* owner) : ui::TComboBox(owner) {
  link_.OnDataChange = [this] { Load(); };
  OnChange = [this](ui::TObject*) {
    Store();
    if (OnValueChange) OnValueChange(this);
  };
}

void TDBComboBox::SetDataSource(db::TDataSource* ds) {
  link_.SetDataSource(ds);
  Load();
}

void TDBComboBox::SetDataField(const std::string& f) {
  link_.FieldName = f;
  Load();
}

void TDBComboBox::Load() {
  if (loading_) return;
  loading_ = true;
  db::TField* f = Field();
  SetText(f ? f->AsString() : std::string());
  loading_ = false;
}

void TDBComboBox::Store() {
  if (loading_) return;
  db::TField* f = Field();
  if (!f) return;
  std::string texto = Text();
  loading_ = true;
  // Clears the flag even if Edit or SetAsString throws; left set, it would block later loads and
  // stores.
  core::ScopeGuard carregado([this] { loading_ = false; });
  link_.Edit();
  f->SetAsString(texto);
}

TDBNavigator::TDBNavigator(ui::TComponent* owner) : ui::TPanel(owner) {
  BtnInsert = new ui::TSpeedButton(owner);
  BtnInsert->Name = "nbInsert";
  BtnInsert->SetParent(this);
  BtnInsert->Hint = "Insert record";
  BtnDelete = new ui::TSpeedButton(owner);
  BtnDelete->Name = "nbDelete";
  BtnDelete->SetParent(this);
  BtnDelete->Hint = "Delete record";
  BtnInsert->OnClick = [this](ui::TObject*) {
    if (DataSource && DataSource->DataSet()) DataSource->DataSet()->Insert();
  };
  BtnDelete->OnClick = [this](ui::TObject*) {
    db::TDataSet* ds = DataSource ? DataSource->DataSet() : nullptr;
    // The dsInsert test lets a new row be deleted even if the dataset reports empty.
    if (ds && ds->Active() && (!ds->IsEmpty() || ds->State() == db::TDataSetState::dsInsert)) ds->Delete();
  };
}

}  // namespace nf
