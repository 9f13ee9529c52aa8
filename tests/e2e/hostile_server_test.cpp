// A hostile server against the real program in a real terminal: error texts
// and names full of terminal sequences (ESC, OSC title and clipboard, C1
// controls raw and in UTF-8) never reach the terminal as sequences, and on an
// old server with a multi-byte character set a value that could be misread
// is refused with the reason. Everything dov writes to the terminal is
// recorded with tmux pipe-pane.
#include "tests/protocol/fake_server.h"
#include "tests/support/process.h"
#include "tests/support/tmux.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

using fake::Peer;
using testsupport::TmuxSession;

// Sets the window title, puts a text into the clipboard, clears the screen
// and sets colours with the C1 form of CSI, raw and in UTF-8.
const std::string kHostile =
    "\x1b]0;pwned\x07\x1b]52;c;cHduZWQ=\x07\x1b[2J\x9b" "31m\xc2\x9b" "32mend";
// The same as the terminal should show it.
const std::string kShown =
    "\uFFFD]0;pwned\uFFFD\uFFFD]52;c;cHduZWQ=\uFFFD\uFFFD[2J\uFFFD31m\uFFFD32mend";

using testsupport::ReadFile;

// Greets as server Version (with character set Charset), takes any login and
// the selection of the database, then plays Rest.
fake::Server::Script Serve(const std::string& version, std::uint8_t charset,
                           std::function<void(Peer&)> rest) {
  return [=](Peer& peer) {
    peer.Send(0, fake::Greeting(10, "ABCDefgh", 0x0004, version) +
                     std::string(1, static_cast<char>(charset)));
    if (!peer.Read()) return;
    peer.Send(2, fake::Ok());
    if (!fake::ReplyTo(peer, fake::Ok())) return;  // the database
    rest(peer);
    peer.WaitForClose();
  };
}

// dov in tmux against Server, its terminal output recorded from the first
// byte on.
class HostileServer : public ::testing::Test {
 protected:
  void Start(const fake::Server& server) {
    testsupport::CopyProgramTo(dir_.Path());
    const std::string cfg = dir_.WriteFile("dov.cfg", "MYHOST 127.0.0.1\nMYUSER u\n");
    chmod(cfg.c_str(), 0600);
    testsupport::TmuxOptions t;
    t.WorkDir = dir_.Path();
    t.Env["MYSQL_TCP_PORT"] = std::to_string(server.Port());
    t.OutputLog = Raw();
    t.TakeClipboard = true;  // so that an OSC 52 that got through would show
    term_ = std::make_unique<TmuxSession>("./dov; echo \"exit=$?\"; sleep 30", t);
  }
  std::string Raw() const { return dir_.Path() + "/terminal.raw"; }

  // Nothing of the hostile texts reached the terminal as a sequence.
  void ExpectNoSequence() const {
    const std::string raw = ReadFile(Raw());
    EXPECT_FALSE(raw.empty());
    for (const std::string& bad : {std::string("\x1b]0;"), std::string("\x1b]52;"),
                                   std::string("pwned\x07"), std::string("\x9b" "31m"),
                                   std::string("\xc2\x9b"), std::string("\x07\x1b[2J")}) {
      EXPECT_EQ(raw.find(bad), std::string::npos) << "found " << testing::PrintToString(bad);
    }
    EXPECT_NE(term_->Format("#{pane_title}"), "pwned");
    EXPECT_EQ(term_->Tmux({"list-buffers"}), "") << "nothing reached the clipboard";
  }

  testsupport::TempDir dir_;
  std::unique_ptr<TmuxSession> term_;
};

// The error arrives in place of the rows: GetData's line and the final
// report show it, filtered.
TEST_F(HostileServer, AnErrorInPlaceOfTheRows) {
  fake::Server server(Serve("3.23.58", 8, [](Peer& peer) {
    if (!peer.Read()) return;
    peer.Send(1, fake::ResultHeader(3));
    peer.Send(2, fake::Field("user", "Host"));
    peer.Send(3, fake::Field("user", "User"));
    peer.Send(4, fake::Field("user", "Password"));
    peer.Send(5, fake::End());
    peer.Send(6, fake::Error(1105, kHostile));
  }));
  Start(server);
  ASSERT_TRUE(term_->WaitForText("exit=1", 15000)) << term_->Capture();
  // The line GetData writes ends in a bare line feed, so the report may
  // start further right and wrap: look at the screen's text without line
  // ends.
  std::string screen = term_->Capture();
  screen.erase(std::remove(screen.begin(), screen.end(), '\n'), screen.end());
  EXPECT_NE(screen.find("connecting to db \u00bbmysql\u00ab" + kShown), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("EMySQL: MySQL:1105:Unknown Error:" + kShown + "exit=1"), std::string::npos)
      << screen;
  ExpectNoSequence();
}

// The error answers the list's query: the final report shows it, filtered.
TEST_F(HostileServer, AnErrorInTheFinalReport) {
  fake::Server server(
      Serve("3.23.58", 8, [](Peer& peer) { fake::ReplyTo(peer, fake::Error(1105, kHostile)); }));
  Start(server);
  ASSERT_TRUE(term_->WaitForText("exit=1", 15000)) << term_->Capture();
  const std::string screen = term_->Capture();
  EXPECT_NE(screen.find("EMySQL: MySQL:1105 " + kShown + "\n"), std::string::npos) << screen;
  ExpectNoSequence();
}

// Names full of sequences are listed harmlessly. The server is older than
// 4.1 and speaks gbk: deleting the account whose host ends in a gbk lead
// byte and a backslash is refused with the reason, and nothing is sent.
TEST_F(HostileServer, NamesInTheListAndAnOldMultiByteServer) {
  fake::Server server(Serve("4.0.27", 28, [](Peer& peer) {
    if (!peer.Read()) return;
    fake::SendResult(peer, {"Host", "User", "Password"},
                     {{"h\xBF\\", "' or 1=1 #", ""},
                      {"h1", kHostile, ""},
                      {"localhost", std::string("victim\0x", 8), ""}});
  }));
  Start(server);
  ASSERT_TRUE(term_->WaitForText("Press F1 for help", 15000)) << term_->Capture();
  EXPECT_NE(term_->Capture().find("]0;pwned"), std::string::npos) << "the name is listed";
  EXPECT_NE(term_->Capture().find(" victim\uFFFDx "), std::string::npos)
      << "a NUL byte shows as the placeholder";
  term_->SendKeys("DC");
  ASSERT_TRUE(term_->WaitForText("is not plain ASCII", 5000)) << term_->Capture();
  const std::string why =
      "\u00bbHost\u00ab is not plain ASCII: this server's character set could misread it";
  EXPECT_NE(term_->Capture().find(why), std::string::npos);
  term_->SendKeys("Space");
  ASSERT_TRUE(term_->WaitFor(
      [](const std::string& screen) { return screen.find("is not plain") == std::string::npos; }));
  term_->SendKeys("M-x");
  ASSERT_TRUE(term_->WaitForText("exit=0", 10000)) << term_->Capture();
  ExpectNoSequence();
  for (const fake::Packet& p : server.Received()) {
    EXPECT_EQ(p.Payload.find("delete"), std::string::npos) << p.Payload;
  }
}

}  // namespace
