// Translation dispatcher and translators.
#include "platform/ui/Translation.h"

#include <algorithm>

#include "platform/core/Text.h"

namespace ui {

// Spreads one active language over the translators registered with the dispatcher.
// SetActiveLanguage calls ApplyLanguage on each, which looks up its entries' components on the
// owner and sets their text properties. Translators register on creation and leave on destruction,
// so the dispatcher holds plain pointers.
TsiLangDispatcher::TsiLangDispatcher(TComponent* owner) : TComponent(owner) {}

TsiLangDispatcher::~TsiLangDispatcher() = default;

TsiLangDispatcher& ModuleLangDispatcher() {
  // Created on first use and not deleted, so a translator freed late in shutdown can still
  // unregister.
  static TsiLangDispatcher* d = [] {
    auto* x = new TsiLangDispatcher(nullptr);
    x->Name = "siLangDispatcher_Main";
    return x;
  }();
  return *d;
}

void TsiLangDispatcher::SetActiveLanguage(int language) {
  if (language < 1 || language > 3)
    throw EComponentError("Invalid language: " + std::to_string(language));
  active_ = language;
  // Setting texts may create a translator, which registers itself; looping over a copy keeps the
  // iteration valid.
  auto copy = translators_;
  for (TsiLang* t : copy) t->ApplyLanguage(language);
}

void TsiLangDispatcher::Register(TsiLang* t) {
  if (std::find(translators_.begin(), translators_.end(), t) == translators_.end())
    translators_.push_back(t);
}

void TsiLangDispatcher::Unregister(TsiLang* t) {
  translators_.erase(std::remove(translators_.begin(), translators_.end(), t), translators_.end());
}

TsiLang::TsiLang(TComponent* owner) : TComponent(owner), dispatcher_(&ModuleLangDispatcher()) {
  dispatcher_->Register(this);
}

TsiLang::~TsiLang() {
  if (dispatcher_) dispatcher_->Unregister(this);
}

void TsiLang::Add(const std::string& component, const std::string& property, const std::string& pt,
                  const std::string& es, const std::string& en) {
  entries_.push_back({component, property, {pt, es, en}});
}

void TsiLang::AddString(const std::string& id, const std::string& pt, const std::string& es,
                        const std::string& en) {
  strings_.push_back({id, {pt, es, en}});
}

std::string TsiLang::Pick(const std::array<std::string, 3>& texts, int language) const {
  // Languages count from 1, so the caller must pass 1 to 3. With {"Sim", "Sí", ""}, language 3
  // falls back to "Sim".
  const std::string& t = texts[language - 1];
  return t.empty() ? texts[0] : t;
}

std::string TsiLang::GetText(const std::string& id) const {
  // Ids match without regard to case, and the first of two equal ids wins.
  for (auto& [name, texts] : strings_)
    if (core::SameText(name, id)) return Pick(texts, language_);
  return "";
}

void TsiLang::ApplyLanguage(int language) {
  // Stored before the owner check, so GetText follows the language even without a form.
  language_ = language;
  TComponent* form = Owner();
  if (!form) return;
  for (const Entry& e : entries_) {
    TComponent* target = (e.Component.empty() || core::SameText(e.Component, form->Name))
                             ? form
                             : form->FindComponent(e.Component);
    if (!target) continue;
    if (!target->SetTextProperty(e.Property, Pick(e.Texts, language)))
      throw EComponentError("Component " + e.Component + " has no property " + e.Property);
  }
}

// Catches up with a language chosen before this translator existed.
void TsiLang::AfterConstruction() { ApplyLanguage(dispatcher_->ActiveLanguage()); }

}  // namespace ui
