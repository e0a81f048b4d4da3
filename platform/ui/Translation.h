// The three-language translation: a dispatcher with the active language
// (1 Portuguese, 2 Spanish, 3 English) and per-form translators that follow
// it.
//
// A translator (TsiLang) is a component of its form holding entries of
// component name, property and three texts, and named strings (IDS_0...).
// An empty text means the language has none of its own: the Portuguese text
// is used. It registers with the module's dispatcher when created and leaves
// it when freed; it applies the active language when its form finishes
// construction and whenever the dispatcher's language changes. An entry
// whose component is not on the form is skipped (a descendant may have
// removed it); an entry naming a property the component lacks raises
// EComponentError, a fault of the entry table.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <array>
#include <string>
#include <vector>

#include "platform/ui/Component.h"

namespace ui {

class TsiLang;

class TsiLangDispatcher : public TComponent {
public:
  explicit TsiLangDispatcher(TComponent* owner);
  ~TsiLangDispatcher() override;
  std::string className() const override { return "TsiLangDispatcher"; }

  // "Portuguese", "Spanish", "English".
  std::vector<std::string> LangNames{"Portuguese", "Spanish", "English"};
  int ActiveLanguage() const { return active_; }
  // 1 to 3; anything else raises EComponentError "Invalid language: n".
  void SetActiveLanguage(int language);

  void Register(TsiLang* t);
  void Unregister(TsiLang* t);

private:
  int active_ = 1;
  std::vector<TsiLang*> translators_;
};

// The module's dispatcher (never null; a process-wide instance that no
// component owns). The data module refers to it as siLangDispatcher_Main.
TsiLangDispatcher& ModuleLangDispatcher();

class TsiLang : public TComponent {
public:
  // Registers with the module's dispatcher.
  explicit TsiLang(TComponent* owner);
  ~TsiLang() override;
  std::string className() const override { return "TsiLang"; }

  struct Entry {
    std::string Component;  // "" or the form's own name: the form itself
    std::string Property;   // "Caption", "Hint", "Text"
    std::array<std::string, 3> Texts;
  };
  void Add(const std::string& component, const std::string& property,
           const std::string& pt, const std::string& es, const std::string& en);
  void AddString(const std::string& id, const std::string& pt, const std::string& es,
                 const std::string& en);

  // The named string in the active language (Portuguese when the language
  // has none); "" when the id is unknown.
  std::string GetText(const std::string& id) const;
  int ActiveLanguage() const { return language_; }
  // Applies the texts of that language to the owner's components.
  void ApplyLanguage(int language);

  void AfterConstruction() override;

private:
  std::string Pick(const std::array<std::string, 3>& texts, int language) const;
  std::vector<Entry> entries_;
  std::vector<std::pair<std::string, std::array<std::string, 3>>> strings_;
  int language_ = 1;
  TsiLangDispatcher* dispatcher_ = nullptr;
};

}  // namespace ui
#pragma GCC visibility pop
