// Start-up and the ends of the program as the operator sees them in a real
// terminal: the progress lines, a server error reported below the screen,
// and the terminal given back sane.
#include "tests/support/dov_terminal.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"
#include "tests/support/tmux.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using testsupport::DovTerminal;
using testsupport::DovTerminalOptions;
using testsupport::TmuxSession;

using testsupport::ReadFile;

// Runs dov from Folder in tmux, then records the terminal's settings with
// stty into Folder/stty.after once dov has ended.
std::unique_ptr<TmuxSession> StartWithSttyAfter(const testsupport::TempDir& dir,
                                                const testsupport::Sandbox& server) {
  testsupport::TmuxOptions t;
  t.WorkDir = dir.Path();
  t.Env["MYSQL_TCP_PORT"] = std::to_string(server.Port);
  t.Env["MYSQL_UNIX_PORT"] = server.Socket;
  return std::make_unique<TmuxSession>(
      "stty -a > stty.before; ./dov; echo \"exit=$?\"; stty -a > stty.after; sleep 30", t);
}

TEST(StartupTerminal, ServerErrorIsReportedBelowTheLinesAndTheTerminalIsSane) {
  const testsupport::Sandbox& server = testsupport::ModernServer();
  testsupport::RunSql(server,
                      "drop user if exists 'nodb'@'127.0.0.1';"
                      "create user 'nodb'@'127.0.0.1' identified via mysql_native_password "
                      "using ''");
  testsupport::TempDir dir;
  testsupport::CopyProgramTo(dir.Path());
  std::string cfg = dir.WriteFile("dov.cfg", "MYHOST 127.0.0.1\nMYUSER nodb\n");
  chmod(cfg.c_str(), 0600);
  auto term = StartWithSttyAfter(dir, server);
  ASSERT_TRUE(term->WaitForText("exit=1", 15000)) << term->Capture();
  std::string screen = term->Capture();
  std::string expected = "reading \u00bb" + cfg + "\u00ab\n" +
                         "connecting to mysqld at \u00bb127.0.0.1\u00ab\n" +
                         "connecting to db \u00bbmysql\u00ab\n" +
                         "EMySQL: MySQL:1044 Access denied for user 'nodb'@'127.0.0.1' to "
                         "database 'mysql'\n" +
                         "exit=1";
  EXPECT_NE(screen.find(expected), std::string::npos) << screen;
  ASSERT_TRUE(term->WaitFor([&](const std::string&) {
    return !ReadFile(dir.Path() + "/stty.after").empty();
  }));
  EXPECT_EQ(ReadFile(dir.Path() + "/stty.after"), ReadFile(dir.Path() + "/stty.before"));
  testsupport::RunSql(server, "drop user 'nodb'@'127.0.0.1'");
}

TEST(StartupTerminal, ConfigurationErrorsInTheirColours) {
  testsupport::TempDir dir;
  testsupport::CopyProgramTo(dir.Path());
  std::string cfg = dir.WriteFile("dov.cfg", "COLORHELP 300\n");
  chmod(cfg.c_str(), 0600);
  auto term = StartWithSttyAfter(dir, testsupport::ModernServer());
  ASSERT_TRUE(term->WaitForText("exit=1", 15000)) << term->Capture();
  std::vector<std::string> rows = term->CaptureLines(true);
  // Line output keeps the terminal's own colours for the console's start
  // colour (light grey on black) and its black background: the error line is
  // light red, the upper-cased line and "terminating" are back in the
  // terminal's colours.
  auto colourOfRow = [&](const std::string& text) {
    for (const std::string& row : rows) {
      std::vector<testsupport::CapturedCell> cells = testsupport::ParseColouredRow(row);
      std::string plain;
      for (const auto& c : cells) plain += c.Text;
      if (plain.rfind(text, 0) == 0) return std::make_pair(cells[0].Fg, cells[0].Bg);
    }
    ADD_FAILURE() << "no row starts with " << text;
    return std::make_pair(-2, -2);
  };
  const std::pair<int, int> lightRed{testsupport::AnsiForeground(0x0C), -1};
  const std::pair<int, int> terminals{-1, -1};
  EXPECT_EQ(colourOfRow("Unknown or wrong token line 1 in file"), lightRed);
  EXPECT_EQ(colourOfRow("COLORHELP 300"), terminals);
  EXPECT_EQ(colourOfRow("terminating"), terminals);
  ASSERT_TRUE(term->WaitFor([&](const std::string&) {
    return !ReadFile(dir.Path() + "/stty.after").empty();
  }));
  EXPECT_EQ(ReadFile(dir.Path() + "/stty.after"), ReadFile(dir.Path() + "/stty.before"));
}

}  // namespace
