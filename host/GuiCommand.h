// "nfhost gui": the demo's road on screen through the Qt front end. The
// invoice browser and whatever it opens appear as windows; after it, the
// host's certificate window (the certificate form filled from the demo's
// orders, with the host's print button) prints through the module's export
// and shows the printed pages.
//
// Without a display (no DISPLAY, WAYLAND_DISPLAY nor QT_QPA_PLATFORM) the
// command says so and runs the console demo instead. With --shots DIR the
// road runs unattended on Qt's offscreen platform: each window is saved as
// DIR/<form name>.png when it opens and then closed (the certificate window
// prints once first); this is how the README's pictures are made.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace host {

// "nfhost gui [--data DIR] [--shots DIR]": the process exit code.
int GuiCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const std::string& modulePath);

}  // namespace host
