// The terminal's answers to the start-up queries: the parser fed the
// answers of kitty, xterm, tmux, a VTE terminal and a silent terminal, with
// keys typed in between, split at every offset; then the reading itself on
// a pseudo-terminal whose other side plays the terminal, bounded in time.
#include "platform/terminal_query.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

struct Parsed {
  KeyboardAnswers Answers;
  bool Complete = false;
  std::string Other;
};

Parsed Parse(const std::vector<std::string>& chunks) {
  KeyboardReplies r;
  Parsed p;
  for (const std::string& c : chunks) r.Feed(c, p.Other);
  p.Complete = r.Complete();
  r.Finish(p.Other);
  p.Answers = r.Answers();
  return p;
}

struct Case {
  const char* Name;
  std::string Bytes;
  int Kitty, Modify;
  bool Complete;
  std::string Other;   // what is handed on to the key decoder
  bool CtrlEnterApart;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // kitty (and foot): its flags, no modifyOtherKeys, the attributes.
      {"kitty", "\x1b[?1u\x1b[?62;c", 1, -1, true, "", true},
      // xterm: no kitty protocol, modifyOtherKeys 1, the attributes.
      {"xterm", "\x1b[>4;1m\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", -1, 1, true, "", true},
      {"xterm with modifyOtherKeys 2", "\x1b[>4;2m\x1b[?65;1c", -1, 2, true, "", true},
      {"xterm with modifyOtherKeys off", "\x1b[>4;0m\x1b[?65;1c", -1, 0, true, "", false},
      {"xterm's answer without a value", "\x1b[>4m\x1b[?65;1c", -1, 0, true, "", false},
      // tmux 3.3 and VTE answer the attributes only.
      {"tmux", "\x1b[?1;2c", -1, -1, true, "", false},
      {"VTE", "\x1b[?65;1;9c", -1, -1, true, "", false},
      // kitty with the protocol popped again (flags 0): Ctrl-Enter is Enter.
      {"kitty flags 0", "\x1b[?0u\x1b[?62c", 0, -1, true, "", false},
      {"kitty without flags", "\x1b[?u\x1b[?62c", 0, -1, true, "", false},
      // A silent or absent terminal: nothing.
      {"silent", "", -1, -1, false, "", false},
      // Keys typed while the answers came go on, in order, whole.
      {"keys around the answers", "a\x1b[?1ub\x1b[A\x1b[?62cc\x1b[B", 1, -1, true,
       "ab\x1b[Ac\x1b[B", true},
      {"Esc and Alt keys", "\x1b\x1bx\x1b[?1;2c", -1, -1, true, "\x1b\x1bx", false},
      {"a paste", "\x1b[200~x\x1b[201~\x1b[?1;2c", -1, -1, true, "\x1b[200~x\x1b[201~", false},
      // Other private sequences are no answers of ours: handed on whole.
      {"other private reports", "\x1b[?1;2$y\x1b[>1;2c\x1b[?62c", -1, -1, true,
       "\x1b[?1;2$y\x1b[>1;2c", false},
      {"xterm's answer for another resource", "\x1b[>1;2m\x1b[?62c", -1, -1, true, "\x1b[>1;2m", false},
      // After the attributes everything is the keys'.
      {"an answer after the attributes", "\x1b[?62c\x1b[?1u", -1, -1, true, "\x1b[?1u", false},
      // Answers cut short: handed on as they came.
      {"cut short", "\x1b[?1", -1, -1, false, "\x1b[?1", false},
      {"cut by a key", "\x1b[?1x\x1b[?62c", -1, -1, true, "\x1b[?1x", false},
      {"over-long", "\x1b[?" + std::string(80, '1') + "u\x1b[?62c", -1, -1, true,
       "\x1b[?" + std::string(80, '1') + "u", false},
      {"huge numbers stay bounded", "\x1b[?99999999999u\x1b[?62c", 999999, -1, true, "", true},
  };
  return cases;
}

void Check(const Case& c, const Parsed& p, const std::string& how) {
  EXPECT_EQ(p.Answers.KittyFlags, c.Kitty) << c.Name << how;
  EXPECT_EQ(p.Answers.ModifyOtherKeys, c.Modify) << c.Name << how;
  EXPECT_EQ(p.Complete, c.Complete) << c.Name << how;
  EXPECT_EQ(p.Answers.Attributes, c.Complete) << c.Name << how;
  EXPECT_EQ(p.Other, c.Other) << c.Name << how;
  EXPECT_EQ(p.Answers.CtrlEnterApart(), c.CtrlEnterApart) << c.Name << how;
}

TEST(KeyboardReplies, AnswersOfEachTerminal) {
  for (const Case& c : Cases()) Check(c, Parse({c.Bytes}), "");
}

TEST(KeyboardReplies, SplitAtEveryOffset) {
  for (const Case& c : Cases()) {
    for (std::size_t at = 1; at < c.Bytes.size(); ++at) {
      Check(c, Parse({c.Bytes.substr(0, at), c.Bytes.substr(at)}), " split at " + std::to_string(at));
    }
    std::vector<std::string> bytes;
    for (char b : c.Bytes) bytes.emplace_back(1, b);
    Check(c, Parse(bytes), " byte by byte");
  }
}

TEST(KeyboardReplies, QueriesInTheirOrder) {
  EXPECT_EQ(kKeyboardQueries, "\x1b[?u\x1b[?4m\x1b[c");
}

// The other side of a pseudo-terminal plays the terminal: it reads the
// queries the test writes for the program and answers after a delay.
class ReadAnswers : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    termios raw{};
    ASSERT_EQ(tcgetattr(slave_, &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &raw), 0);
  }
  void TearDown() override {
    if (terminal_.joinable()) terminal_.join();
    close(slave_);
    close(master_);
  }
  // Answers Bytes DelayMs after the call.
  void AnswerLater(const std::string& bytes, int delayMs) {
    terminal_ = std::thread([this, bytes, delayMs] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      if (!bytes.empty()) {
        ssize_t n = write(master_, bytes.data(), bytes.size());
        (void)n;
      }
    });
  }
  // ReadKeyboardAnswers with a bound of WaitMs; how long it took.
  KeyboardAnswers Read(int waitMs, std::string& typedAhead, long& tookMs) {
    auto start = std::chrono::steady_clock::now();
    KeyboardAnswers a = ReadKeyboardAnswers(slave_, waitMs, typedAhead);
    tookMs = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start)
                                   .count());
    return a;
  }
  int master_ = -1;
  int slave_ = -1;
  std::thread terminal_;
};

TEST_F(ReadAnswers, KittyAnswersInPiecesAndTheRestIsLeftForTheKeys) {
  // The answers in two writes, a key typed between them.
  terminal_ = std::thread([this] {
    ssize_t n = write(master_, "\x1b[?1u" "q\x1b[?6", 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    n = write(master_, "2c\r", 3);
    (void)n;
  });
  std::string typed;
  long took = 0;
  KeyboardAnswers a = Read(10000, typed, took);
  EXPECT_EQ(a.KittyFlags, 1);
  EXPECT_TRUE(a.Attributes);
  EXPECT_TRUE(a.CtrlEnterApart());
  EXPECT_EQ(typed, "q\r");
  EXPECT_LT(took, 9000) << "done as soon as the attributes came, not at the bound";
}

TEST_F(ReadAnswers, TmuxAnswersTheAttributesOnly) {
  AnswerLater("\x1b[?1;2c", 20);
  std::string typed;
  long took = 0;
  KeyboardAnswers a = Read(10000, typed, took);
  EXPECT_TRUE(a.Attributes);
  EXPECT_FALSE(a.CtrlEnterApart());
  EXPECT_EQ(typed, "");
  EXPECT_LT(took, 9000);
}

// A terminal that answers nothing holds the start up no longer than the
// bound; what it sent meanwhile is kept for the keys.
TEST_F(ReadAnswers, ASilentTerminalEndsTheWaitAtTheBound) {
  AnswerLater("x\x1b[?1", 10);
  std::string typed;
  long took = 0;
  KeyboardAnswers a = Read(200, typed, took);
  EXPECT_FALSE(a.Attributes);
  EXPECT_FALSE(a.CtrlEnterApart());
  EXPECT_EQ(typed, "x\x1b[?1");
  EXPECT_GE(took, 190);
  EXPECT_LT(took, 5000);
}

// Input that ends (a terminal gone away) ends the wait at once.
TEST(ReadAnswersFromAPipe, EndOfInputEndsTheWait) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "k", 1), 1);
  close(fds[1]);
  std::string typed;
  auto start = std::chrono::steady_clock::now();
  KeyboardAnswers a = ReadKeyboardAnswers(fds[0], 5000, typed);
  auto took = std::chrono::steady_clock::now() - start;
  close(fds[0]);
  EXPECT_FALSE(a.Attributes);
  EXPECT_EQ(typed, "k");
  EXPECT_LT(took, std::chrono::seconds(4));
}

}  // namespace
}  // namespace platform
