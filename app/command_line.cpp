/*
 * Parses the program's arguments into a CommandLine and builds the texts for --help and --version.
 * ParseCommandLine reads the arguments left to right and returns as soon as help, version or an
 * error decides the outcome; otherwise the result is Run with the last configuration file given.
 * HelpText combines the usage line, the settings description, the key list that KeysText formats
 * from the help window's sections, and the exit codes.
 */
#include "app/command_line.h"

#include "app/framed.h"
#include "app/help.h"
#include "app/version.h"
#include "platform/safe_text.h"
#include "screen/screen.h"

namespace app {
namespace {

// Error results carry only the message; ConfigFile stays empty.
CommandLine Failed(std::string error) {
  CommandLine cl;
  cl.What = CommandLine::Action::Error;
  cl.Error = std::move(error);
  return cl;
}

// The keys as the help window lists them, two to a line.
std::string KeysText() {
  std::string out = "Keys, as the help window lists them:\n";
  // Each section is laid out with its own key and meaning widths from WidestLines, so the columns
  // line up within a section but not across sections.
  for (const KeyHelpSection& section : KeyHelpSections(false)) {
    const auto [keys, meanings] = WidestLines(section);
    out += std::string(section.Title) + "\n";
    // Two entries share a row; five entries give rows (0,1), (2,3) and (4), and the last holds
    // only its keys and an unpadded meaning.
    for (std::size_t i = 0; i < section.Lines.size(); i += 2) {
      const KeyHelp& left = section.Lines[i];
      out += "  " + screen::PadText(left.Keys, keys) + "  ";
      if (i + 1 == section.Lines.size()) {
        out += std::string(left.Meaning) + "\n";
        break;
      }
      const KeyHelp& right = section.Lines[i + 1];
      // The left meaning is padded to the section's widest meaning so that the right column starts
      // at the same place on every row.
      out += screen::PadText(left.Meaning, meanings) + "   " + screen::PadText(right.Keys, keys) + "  " + right.Meaning + "\n";
    }
  }
  // The help key itself is appended after all the sections rather than taken from them.
  return out + std::string(kHelpKeys.Keys) + "  " + kHelpKeys.Meaning +
         "\n"
         "Ctrl-Enter saves too where the terminal reports it apart from Enter (not in\n"
         "VTE terminals or tmux). While the terminal is smaller than 80x25, dov shows\n"
         "a line saying so, and only Alt-X (quit, from anywhere) and Ctrl-C act.\n";
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  // Arguments are read in order, so an earlier bad argument wins: "-x -h" is an error, not help.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      cl.What = CommandLine::Action::Help;
      return cl;
    }
    if (a == "-V" || a == "--version") {
      cl.What = CommandLine::Action::Version;
      return cl;
    }
    std::string file;
    if (a == "-c" || a == "--config") {
      // The next argument is taken as the file name whatever it is, so "-c -h" names a file called
      // "-h".
      if (i + 1 >= args.size()) return Failed("option " + a + " needs a file name");
      file = args[++i];
    } else if (a.rfind("--config=", 0) == 0) {
      // Nine is the length of "--config=", so "--config=a.cfg" gives "a.cfg".
      file = a.substr(9);
    } else {
      return Failed("unknown argument " + Framed(platform::SafeText(a)));
    }
    // Covers both "--config=" and -c followed by an empty argument.
    if (file.empty()) return Failed("option " + a + " needs a file name");
    // A later -c replaces an earlier one, so the last one given is used.
    cl.ConfigFile = file;
  }
  // With no arguments at all the result is Run with an empty ConfigFile.
  return cl;
}

std::string UsageText() { return "usage: dov [-c FILE] [-h] [-V]\n"; }

std::string VersionText() {
  return std::string("dov ") + kVersion + " (built " + kBuildDate + ")\n";
}

// SystemConfigDir is placed between the user folder and the sentence that follows, as the last
// place dov.cfg is looked for.
std::string HelpText(const std::string& systemConfigDir) {
  return UsageText() +
         "\n"
         "dov maintains the accounts of a MySQL or MariaDB server from a full-screen\n"
         "text console: a list of every user and host; add, edit (password and the\n"
         "fourteen global privileges) and delete. Every change goes to the server at\n"
         "once.\n"
         "\n"
         "Options:\n"
         "  -c, --config FILE  read the settings from FILE\n"
         "  -h, --help         show this help and exit\n"
         "  -V, --version      show the version and exit\n"
         "\n"
         "Settings: without -c, dov.cfg is read from the first of these that is there:\n"
         "the folder of the dov program, $XDG_CONFIG_HOME/dov (default ~/.config/dov),\n" +
         systemConfigDir +
         ". One key and its value a line; \";\" starts a comment.\n"
         "  MYHOST host         the server (empty or localhost: its local socket)\n"
         "  MYUSER name         the login user\n"
         "  MYPASSWORD secret   the login password (keep the file chmod 600)\n"
         "  MYPORT n            the server's TCP port\n"
         "  MYSOCKET path       the server's Unix socket\n"
         "  MYTLS mode          TLS over TCP: DISABLED, PREFERRED (the default: TLS when\n"
         "                      the server offers it), REQUIRED, VERIFY_CA (a trusted\n"
         "                      certificate), VERIFY_IDENTITY (one that names MYHOST)\n"
         "  MYTLSCA file        the CAs VERIFY_* trust (default: the system's)\n"
         "  MYTLSCERT file      a client certificate (accounts with REQUIRE X509)\n"
         "  MYTLSKEY file       its key (default: in MYTLSCERT's file)\n"
         "  MYSERVERKEY file    the server's RSA public key, for MySQL's\n"
         "                      caching_sha2_password without TLS; REQUEST: ask the\n"
         "                      server for it\n"
         "  USERPRIV list       privileges of a new account: SELECT INSERT UPDATE DELETE\n"
         "                      CREATE DROP RELOAD SHUTDOWN PROCESS FILE GRANT\n"
         "                      REFERENCES INDEX ALTER\n"
         "  COLORNORMAL n ...   the screen's colours, PC attributes 0-255 ($hex too):\n"
         "                      COLORNORMAL COLORNORMALHI1 COLORNORMALHI2 COLORINVERS\n"
         "                      COLOREDIT COLORHELP COLORHELPHI COLOREDITWIN\n"
         "                      COLOREDITWINHI COLORERROR COLORERRORHI\n"
         "\n" +
         KeysText() +
         "\n"
         "Environment: MYSQL_HOST, MYSQL_PWD, MYSQL_TCP_PORT, MYSQL_UNIX_PORT, and\n"
         "USER, LOGNAME or LOGIN for the login user when MYUSER is empty.\n"
         "\n"
         "Exit codes: 0 after Alt-X; 1 after a wrong setting, a login that fails (the\n"
         "reason below \"Unable to open MySQL session.\") or a server error; 2 for a\n"
         "wrong command line.\n";
}

}  // namespace app
