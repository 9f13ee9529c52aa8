// The command line: the options read, what is refused, and the texts of
// --help and --version.
#include "app/command_line.h"

#include "app/help.h"
#include "app/version.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace app {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, OptionsAndWhatIsRefused) {
  const struct {
    std::vector<std::string> Args;
    Action What;
    std::string ConfigFile;
    std::string Error;
  } cases[] = {
      {{}, Action::Run, "", ""},
      {{"-c", "my.cfg"}, Action::Run, "my.cfg", ""},
      {{"--config", "/etc/x/dov.cfg"}, Action::Run, "/etc/x/dov.cfg", ""},
      {{"--config=rel/dir/a.cfg"}, Action::Run, "rel/dir/a.cfg", ""},
      {{"-c", "a.cfg", "-c", "b.cfg"}, Action::Run, "b.cfg", ""},
      {{"-c", "--help"}, Action::Run, "--help", ""},  // the option's argument, whatever it is
      {{"--help"}, Action::Help, "", ""},
      {{"-h"}, Action::Help, "", ""},
      {{"--version"}, Action::Version, "", ""},
      {{"-V"}, Action::Version, "", ""},
      {{"-c", "a.cfg", "--version", "--bogus"}, Action::Version, "", ""},  // the first decides
      {{"--help", "--version"}, Action::Help, "", ""},
      {{"--bogus"}, Action::Error, "", "unknown argument \u00bb--bogus\u00ab"},
      {{"dov.cfg"}, Action::Error, "", "unknown argument \u00bbdov.cfg\u00ab"},
      {{"-x", "--help"}, Action::Error, "", "unknown argument \u00bb-x\u00ab"},
      {{"--config"}, Action::Error, "", "option --config needs a file name"},
      {{"-c"}, Action::Error, "", "option -c needs a file name"},
      {{"-c", ""}, Action::Error, "", "option -c needs a file name"},
      {{"--config="}, Action::Error, "", "option --config= needs a file name"},
      {{"-cfile"}, Action::Error, "", "unknown argument \u00bb-cfile\u00ab"},
      // The argument is shown, never played to the terminal.
      {{"\x1b]2;t\a\r"}, Action::Error, "",
       "unknown argument \u00bb\uFFFD]2;t\uFFFD\uFFFD\u00ab"},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const std::string& a : c.Args) trace += "[" + a + "] ";
    SCOPED_TRACE(trace);
    CommandLine cl = ParseCommandLine(c.Args);
    EXPECT_EQ(cl.What, c.What);
    if (c.What == Action::Run) {
      EXPECT_EQ(cl.ConfigFile, c.ConfigFile);
    }
    EXPECT_EQ(cl.Error, c.Error);
  }
}

TEST(CommandLine, VersionNamesTheBuildsVersionAndDate) {
  EXPECT_TRUE(std::regex_match(kVersion, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"))) << kVersion;
  EXPECT_TRUE(std::regex_match(kBuildDate, std::regex("20[0-9]{2}-[01][0-9]-[0-3][0-9]"))) << kBuildDate;
  EXPECT_EQ(VersionText(), std::string("dov ") + kVersion + " (built " + kBuildDate + ")\n");
}

// The help names what an operator needs without the manual page: the
// options, the places of dov.cfg in their order, every key of the file,
// the keys of the screens, the environment and the exit codes.
TEST(CommandLine, HelpNamesOptionsPlacesKeysEnvironmentAndExitCodes) {
  // The usage line as it stands; the help and the messages about a wrong
  // argument end in it.
  EXPECT_EQ(UsageText(), "usage: dov [-c FILE] [-h] [-V]\n");
  std::string help = HelpText("/etc/dov");
  EXPECT_EQ(help.rfind(UsageText(), 0), 0u);
  for (const char* want :
       {"-c, --config FILE", "-h, --help", "-V, --version", "MYHOST", "MYUSER", "MYPASSWORD",
        "MYPORT", "MYSOCKET", "MYTLS mode", "DISABLED", "PREFERRED", "REQUIRED", "VERIFY_CA",
        "VERIFY_IDENTITY", "MYTLSCA", "MYTLSCERT", "MYTLSKEY", "MYSERVERKEY", "REQUEST", "USERPRIV", "COLORNORMAL", "COLORNORMALHI1", "COLORNORMALHI2", "COLORINVERS", "COLOREDIT",
        "COLORHELP", "COLORHELPHI", "COLOREDITWIN", "COLOREDITWINHI", "COLORERROR", "COLORERRORHI",
        "Alt-X", "Ctrl-Enter", "F1", "MYSQL_UNIX_PORT", "MYSQL_TCP_PORT", "Exit codes: 0"}) {
    EXPECT_NE(help.find(want), std::string::npos) << want;
  }
  // Every key of the help window, with what it does, as the window says it.
  for (const KeyHelpSection& section : KeyHelpSections(false)) {
    const std::size_t title = help.find(section.Title);
    ASSERT_NE(title, std::string::npos) << section.Title;
    for (const KeyHelp& line : section.Lines) {
      std::size_t at = help.find(std::string("  ") + line.Keys + " ", title);
      ASSERT_NE(at, std::string::npos) << line.Keys;
      std::size_t meaning = help.find(line.Meaning, at);
      EXPECT_LT(meaning, help.find('\n', at)) << line.Keys << ": " << line.Meaning;
    }
  }
  for (const char* key : {"Ctrl-S F2", "Shift-Tab", "F5", "F8", "PgUp PgDn", "Home End", "Alt-C", "Alt-V",
                          "F1 ?", "80x25"}) {
    EXPECT_NE(help.find(key), std::string::npos) << key;
  }
  std::size_t beside = help.find("the folder of the dov program");
  std::size_t user = help.find("$XDG_CONFIG_HOME/dov (default ~/.config/dov)");
  std::size_t system = help.find("/etc/dov.");
  ASSERT_NE(beside, std::string::npos);
  ASSERT_NE(user, std::string::npos);
  ASSERT_NE(system, std::string::npos);
  EXPECT_LT(beside, user);
  EXPECT_LT(user, system);
  EXPECT_NE(HelpText("/opt/dov/etc").find("/opt/dov/etc."), std::string::npos);
  // Fits a terminal of 80 columns.
  std::size_t start = 0;
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  }
}

}  // namespace
}  // namespace app
