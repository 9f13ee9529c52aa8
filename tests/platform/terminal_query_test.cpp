// The terminal's answers to the start-up queries: the parser fed the
// answers of kitty, xterm, tmux, a VTE terminal and a silent terminal, with
// keys typed in between, split at every offset; the end of input ending
// the wait. (Reading from a real terminal: terminal_modes_test.cpp.)
#include "platform/terminal_query.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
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
