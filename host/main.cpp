// nfhost: the host program of the Notas Fiscais module, on the embedded
// database or on the host's own database through ODBC (--database,
// host/HostDatabase.h). `nfhost help` lists its commands and options.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "host/ConsoleUi.h"
#include "host/Demo.h"
#include "host/GuiCommand.h"
#include "host/ModuleSession.h"
#include "host/PrintCommand.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"

#ifndef NF_MODULE_PATH
// Used only when the build defines no NF_MODULE_PATH. It has no slash, so dlopen looks it up on
// the loader's search path and not in the current folder.
#define NF_MODULE_PATH "libnotasfiscais.so"
#endif

namespace {

namespace fs = std::filesystem;

// The module beside the program (build tree) or in the installed tree's lib/;
// the build's own path otherwise.
std::string ModulePath() {
  // The error_code overloads report failure without throwing, so an unreadable /proc/self/exe
  // leads to the built-in path at the end.
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // For a program at /opt/nf/bin/nfhost the candidates are /opt/nf/lib/libnotasfiscais.so, then
    // /opt/nf/bin/libnotasfiscais.so. The first regular file wins, so a module in lib/ hides one
    // beside the program.
    for (fs::path p : {exe.parent_path().parent_path() / "lib" / "libnotasfiscais.so",
                       exe.parent_path() / "libnotasfiscais.so"})
      if (fs::is_regular_file(p, ec)) return p.string();
  }
  // Returned without a look at the disk: a module missing here shows up only when a command loads
  // it.
  return NF_MODULE_PATH;
}

// Gives the default data folder as text for the help pages. Finding it can throw when the
// environment names no home; the sentence returned then stands in the folder's place, so the help
// still prints in full.
std::string DataFolderForHelp() {
  try {
    return host::DefaultDataDirectory();
  } catch (const std::exception&) {
    return "none: XDG_DATA_HOME and HOME are unset, give --data DIR";
  }
}

// Shared by the general help and the help of demo and print. main takes both options out of the
// argument list before a command sees it, so they work the same for every command.
const char* const kAnswers =
    "  --answer \"TEXT=BUTTON\"  answer the message box whose text is TEXT with the\n"
    "                          button BUTTON (its caption: OK, Sim, Yes, Não, No...),\n"
    "                          or, for TEXT the name of a modal form, click its\n"
    "                          button (or check box) captioned BUTTON; several\n"
    "                          actions separated by \";\" run in order, \"#N\" picks\n"
    "                          row N of the form's grid, \"NAME=TEXT\" types TEXT\n"
    "                          into the form's field NAME (an edit, memo or combo);\n"
    "                          for TEXT the title of a file or folder dialog, the\n"
    "                          path to give it; may be repeated\n"
    "  --answers FILE          TEXT=BUTTON answers, one a line\n";

// Kept out of kAnswers because Help prints its -h line between the option list and this paragraph.
const char* const kAnswersNote =
    "At a terminal, boxes, forms and dialogs without an answer are asked at the\n"
    "terminal; without one, a box without an answer stops the command with an\n"
    "error naming it and a non-zero exit, a form without one is closed and a\n"
    "dialog cancelled.\n";

// Takes the stream because it serves two cases: standard output when help was asked for, standard
// error with exit code 2 when the command is missing or unknown.
void Help(std::ostream& out) {
  out << "nfhost: the host program of the Notas Fiscais module on the embedded database\n"
         "(or, with --database, on the host's own database through ODBC)\n"
         "\n"
         "usage: nfhost COMMAND [OPTIONS]\n"
         "       nfhost help [COMMAND]\n"
         "\n"
         "Commands:\n"
         "  demo    open the demo database (created and seeded on first use), report\n"
         "          what it holds, then drive the module as the host does\n"
         "  print   fill the host's certificate form from the demo database and call\n"
         "          one print export\n"
         "  gui     the demo's road on screen: the module's windows, then the host's\n"
         "          certificate window (the console demo when there is no display)\n"
         "  help    this text, or the options of one command\n"
         "\n"
         "Options of every command:\n"
      << kAnswers
      << "  -h, --help              the options of the command\n"
      << kAnswersNote
      << "\n"
         "Data folder (--data DIR), default: "
      << DataFolderForHelp()
      << "\n"
         "Database (--database embedded|odbc:\"CONNECTION\", else NF_DATABASE or database= in\n"
         "notasfiscais.conf), default: embedded\n";
}

// The F_NotasFiscais and F_eDoc lines in this text are only a printed copy. The answers main
// really adds come from host::DemoAnswers, so a change there has to be repeated here by hand.
void HelpDemo(std::ostream& out) {
  out << "usage: nfhost demo [--data DIR] [--database embedded|odbc:CONNECTION] [--manager URL]\n"
         "                   [--manager-group G] [--manager-user U] [--manager-password P]\n"
         "                   [--verbose] [answers]\n"
         "\n"
         "Opens the demo database in DIR (default: "
      << DataFolderForHelp()
      << "), creating and seeding it on first use, prints its tables and rows,\n"
         "then starts a local document manager on 127.0.0.1, loads the module, hands\n"
         "it the session (DBSync) and opens the invoice browser (Ex_F_NotasFiscais):\n"
         "the demo's invoices are listed, \"e&Doc\" opens the manager for the one in\n"
         "issue and \"Envia\" sends it; the progress log and the invoice's new state\n"
         "are printed; then invoice 1000, charged by a boleto, is sent the same way and\n"
         "its boleto registered at a local PlugBoleto service, and invoice 997, whose\n"
         "slip the boleto form generates, stores and merges into Merge.pdf. Then it prints a\n"
         "certificate and a permit and ends (LibExit).\n"
         "At a terminal you walk the road yourself (tick the status boxes, Localiza,\n"
         "#N for the invoice, e&Doc, Envia, Sair); without one the demo answers:\n"
         "  F_NotasFiscais=Em Emissão;Emitida;Cancelada;&Localiza;#3;e&Doc;#4;e&Doc;#7;e&Doc;&Sair\n"
         "  F_eDoc=Envia;&Sair\n"
         "With --database odbc:\"CONNECTION\" (an ODBC connection string, DSN=... or\n"
         "DRIVER={...};...) it does the same on the host's own database, creating nothing\n"
         "there: it reads the tables and writes only the session rows DBSync reads.\n"
         "  --manager URL   use the document manager at http://HOST:PORT instead of a\n"
         "                  local one (or edoc_url in notasfiscais.conf); its group,\n"
         "                  user and password come from --manager-group, --manager-user\n"
         "                  and --manager-password or edoc_grupo, edoc_usuario and\n"
         "                  edoc_senha (keep the password in the file, not on the\n"
         "                  command line); the password is never printed nor kept\n"
         "  --verbose       also list every table with its rows and each window's\n"
         "                  components\n"
         "\n"
      << kAnswers << kAnswersNote;
}

// The module's print exports, as its table lists them, for "help print".
void ListaExportacoes(std::ostream& out) {
  std::vector<host::ModuleSession::PrintExport> tabela;
  // Listing means loading the module, which can fail on a machine where it is not installed. The
  // failure becomes a line of the help text, and main still returns 0 for the help.
  try {
    tabela = host::ExportacoesDoModulo(ModulePath());
  } catch (const std::exception& e) {
    out << "\nThe exports cannot be listed: " << e.what() << "\n";
    return;
  }
  out << "\nExports (" << tabela.size() << "; \"manual\" ones take the manual certificate form):\n";
  // Prints the names as the module's table spells them and in its order, so they can be copied as
  // the EXPORT argument.
  for (const auto& e : tabela) out << "  " << e.name << (e.manualForm ? "  (manual)" : "") << "\n";
}

void HelpPrint(std::ostream& out) {
  out << "usage: nfhost print EXPORT [--data DIR] [--database embedded|odbc:CONNECTION] [--empresa N]\n"
         "                    [--pedido N]... [--tipo 0|1|2] [--numero N] [--set COMPONENT=TEXT]...\n"
         "                    [--text FILE] [--escp FILE] [--cups QUEUE] [answers]\n"
         "\n"
         "Fills the host's certificate form from the demo database and calls the print\n"
         "export EXPORT (for example ex_impressao_guia_transito_nebrasco).\n"
         "  --data DIR         the demo database folder (default: "
      << DataFolderForHelp()
      << ")\n"
         "  --database odbc:\"CONNECTION\"  print from the host's own database through ODBC\n"
         "                     (nothing is seeded there)\n"
         "  --empresa N        the company (default 1)\n"
         "  --pedido N         an order to print (repeatable; default: every order)\n"
         "  --tipo 0|1|2       0 permit, 1 certificate (default), 2 additional certificate\n"
         "  --numero N         the document number\n"
         "  --set COMPONENT=TEXT  fill an edit, memo or check box (\"1\"/\"0\") of the form\n"
         "  --text FILE        write the pages as text to FILE (default: standard output)\n"
         "  --escp FILE        write the pages as ESC/P bytes to FILE\n"
         "  --cups QUEUE       send the pages raw to the CUPS queue QUEUE\n"
         "The lots the export stamps are kept only when the pages went out (text,\n"
         "ESC/P file, CUPS job); otherwise nothing is written to the database.\n"
         "\n"
      << kAnswers << kAnswersNote;
  // Comes last because it loads the module: the usage text is already written when that fails.
  ListaExportacoes(out);
}

void HelpGui(std::ostream& out) {
  out << "usage: nfhost gui [--data DIR] [--shots DIR]\n"
         "\n"
         "Runs the demo's road on screen: the invoice browser (Ex_F_NotasFiscais) and\n"
         "what it opens as windows, then the host's certificate window, whose Imprimir\n"
         "button prints through the module and shows the pages. Without a display\n"
         "(DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM) it runs the console demo.\n"
         "  --data DIR    the demo database folder (default: "
      << DataFolderForHelp()
      << ")\n"
         "  --shots DIR   unattended: the road is walked through the windows' widgets\n"
         "                and each window is saved as DIR/<window>.png (off screen\n"
         "                without a display; NF_GUI_XDOTOOL=1 clicks through X)\n";
}

// Compares the whole argument. main applies it to the command word and to each option after it.
bool IsHelp(const std::string& a) { return a == "--help" || a == "-h"; }

}  // namespace

// Works in a fixed order: collect the answers, settle help requests, install the console's dialog
// and modal services, run one command, then let termina adjust its exit code. Returns 2 for an
// unusable answer, an unknown command or none; otherwise the code comes from the command.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  nfhost::ConsoleAnswers answers;
  std::vector<std::string> rest;
  try {
    for (size_t i = 0; i < args.size(); ++i) {
      // An answer option counts only with a value after it; as the last argument it goes to rest
      // like any other word. Since these pairs are removed first, they may stand before the
      // command: --answer "X=OK" demo leaves just demo in rest.
      if ((args[i] == "--answer" || args[i] == "--answers") && i + 1 < args.size()) {
        if (args[i] == "--answer")
          answers.Add(args[i + 1]);
        else
          answers.AddFile(args[i + 1]);
        // Steps over the value, which would otherwise be read as the command or as one of its
        // options.
        ++i;
      } else {
        rest.push_back(args[i]);
      }
    }
  } catch (const core::Exception& e) {
    // An answer that cannot be taken ends the program as a usage error, before any command has
    // started.
    std::cerr << "nfhost: " << e.what() << "\n";
    return 2;
  }

  const std::string command = rest.empty() ? "" : rest[0];
  // With rest empty, begin() + 1 would lie past the end, so both iterators are then end() and
  // options stays empty. For "print EX --tipo 0" the command is print and options holds the other
  // three words.
  std::vector<std::string> options(rest.empty() ? rest.end() : rest.begin() + 1, rest.end());
  bool wantsHelp = false;
  // A help flag counts at any position, so "print EX --help" shows the options and prints nothing.
  for (const auto& o : options) wantsHelp = wantsHelp || IsHelp(o);
  // A leading flag works like the word help: "nfhost --help print" gives the same page as "nfhost
  // help print". Only the first word after it is taken as the topic.
  if (command == "help" || IsHelp(command)) {
    const std::string topic = options.empty() ? "" : options[0];
    if (topic == "demo") HelpDemo(std::cout);
    else if (topic == "print") HelpPrint(std::cout);
    else if (topic == "gui") HelpGui(std::cout);
    else if (topic.empty()) Help(std::cout);
    else {
      // The general help goes to standard error here, so a script reading standard output gets
      // nothing from a mistyped topic.
      std::cerr << "nfhost: no command \"" << topic << "\"\n";
      Help(std::cerr);
      return 2;
    }
    return 0;
  }
  // These three checks come before the services are installed and before the command runs, so
  // asking for help never starts the command itself. An unknown command with a help flag passes
  // them all and ends in the error at the bottom.
  if (command == "demo" && wantsHelp) {
    HelpDemo(std::cout);
    return 0;
  }
  if (command == "print" && wantsHelp) {
    HelpPrint(std::cout);
    return 0;
  }
  if (command == "gui" && wantsHelp) {
    HelpGui(std::cout);
    return 0;
  }

  // Null means nobody can be asked; it is also what switches on the demo's own answers below. Only
  // standard input is tested, so a run with its output redirected still counts as being at a
  // terminal.
  std::istream* terminal = isatty(STDIN_FILENO) ? &std::cin : nullptr;
  bool verbose = false;
  for (const auto& o : options) verbose = verbose || o == "--verbose";
  // The demo reads it itself (its table counts); for the others it is the
  // console's alone.
  std::vector<std::string> sem = options;
  // Removes every occurrence, so print and gui, which get sem, do not meet an option that is not
  // theirs; demo gets the untouched options.
  if (command != "demo") sem.erase(std::remove(sem.begin(), sem.end(), std::string("--verbose")), sem.end());
  // Without a person at a terminal the demo's road walks on its own answers
  // (the ones given on the command line win).
  if (!terminal && (command == "demo" || command == "gui"))
    for (const std::string& a : host::DemoAnswers(host::DemoUsesLocalManager(options)))
      if (!answers.Find(a.substr(0, a.rfind('=')))) answers.Add(a);
  // Both services must be in place before a command loads the module, whose boxes and forms are
  // answered through them.
  ui::SetDialogService(std::make_shared<nfhost::ConsoleDialogService>(std::cout, answers, terminal));
  ui::SetModalHost(std::make_shared<nfhost::ConsoleModalHost>(std::cout, answers, terminal, verbose));
  // A box or window left without an answer stops the command, whatever the
  // module did with the error it raised.
  auto termina = [&answers](int codigo) {
    // The command runs while the argument of termina is evaluated, so Failure() is read here after
    // the command has finished.
    if (answers.Failure().empty()) return codigo;
    // Pushes out the command's buffered output first, so the message follows it when both streams
    // share a screen.
    std::cout.flush();
    std::cerr << "nfhost: " << answers.Failure() << "\n";
    // A command that returned 0 although a box went unanswered ends with 1; a code such as 2 is
    // kept.
    return codigo == 0 ? 1 : codigo;
  };
  if (command == "demo") return termina(host::DemoCommand(options, std::cout, std::cerr, ModulePath()));
  if (command == "print") return termina(host::PrintCommand(sem, std::cout, std::cerr, ModulePath()));
  // The front end installs its own boxes and modal host while it runs; the
  // console ones stay for the demo without a display.
  if (command == "gui") return termina(host::GuiCommand(sem, std::cout, std::cerr, ModulePath()));
  // With no command at all only the help is shown; a mistyped one is named first. Both cases end
  // with 2.
  if (!command.empty()) std::cerr << "nfhost: no command \"" << command << "\"\n";
  Help(std::cerr);
  return 2;
}
