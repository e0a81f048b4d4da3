// "nfhost gui": the demo's road on screen through the Qt front end. The
// invoice browser and whatever it opens appear as windows; after it, the
// host's certificate window (the certificate form filled from the demo's
// orders, with the host's print button) prints through the module's export
// and shows the printed pages.
//
// Without a display (no DISPLAY, WAYLAND_DISPLAY nor QT_QPA_PLATFORM) the
// command says so and runs the console demo instead. With --shots DIR the
// road runs unattended (on Qt's offscreen platform when there is no
// display): each window is driven through its widgets, saved as
// DIR/<name>.png when a clerk would see it and closed; the command fails
// when a window is not reached, a click changes nothing or a window shows
// unpainted. With NF_GUI_XDOTOOL set on an X server the clicks go through
// the X server (xdotool). This is how the README's pictures are made.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace host {

// "nfhost gui [--data DIR] [--shots DIR]": the process exit code.
int GuiCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const std::string& modulePath);

}  // namespace host
