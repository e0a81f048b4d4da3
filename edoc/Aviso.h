// The manager's warning box: the text as given, one OK button. Every form and
// dialog of the manager warns through it.
#pragma once
#include <string>

#include "platform/ui/Dialogs.h"

namespace nf::edoc {

inline void Aviso(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtWarning, ui::mbOK); }

}  // namespace nf::edoc
