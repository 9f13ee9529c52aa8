// Key input read from a descriptor (a pipe standing in for the terminal):
// characters as code points and extended keys with their codes, Shift,
// pastes, the Esc timeout, the end of input, and that waiting for a key
// shows the screen.
#include "platform/keyboard.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/console_testing.h"
#include "platform/key_decoder.h"
#include "platform/signals.h"

namespace platform {
namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    TestConsole setup;
    setup.Output = [this](std::string_view bytes) {
      std::lock_guard<std::mutex> lock(mutex_);
      written_.append(bytes);
    };
    ResetConsoleForTesting(setup);
    ResetKeyboardForTesting(fds_[0], true);
  }
  void TearDown() override {
    ResetKeyboardForTesting(-1, false);
    ResetConsoleForTesting(TestConsole{});
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string Written() {
    std::lock_guard<std::mutex> lock(mutex_);
    return written_;
  }
  int fds_[2] = {-1, -1};
  std::mutex mutex_;
  std::string written_;
};

TEST_F(KeyboardTest, KeysComeOneByOneAsCharactersOrExtendedCodes) {
  // F1, then a character split over two reads, then Greek alpha.
  Type("\x1bOPj\xc3");
  EXPECT_TRUE(KeyAvailable());
  KeyEvent f1 = GetKey();
  EXPECT_TRUE(f1.Is(keys::F1));
  EXPECT_EQ(f1.Char, 0u);
  EXPECT_EQ(GetKey().Char, U'j');
  EXPECT_FALSE(KeyAvailable());  // half a character is no key yet
  Type("\xbc\xce\xb1");
  EXPECT_EQ(GetKey().Char, U'\u00FC');
  EXPECT_EQ(GetKey().Char, U'\u03B1');
  EXPECT_FALSE(KeyAvailable());
}

// Keys typed while the terminal was asked about its keyboard come first,
// then what is read; an Esc among them waits for its timeout as ever.
TEST_F(KeyboardTest, KeysTypedDuringTheStartQueryComeFirst) {
  AttachKeyboard(fds_[0], "a\x1b[Ab\x1b");
  Type("\x1b[B");
  std::vector<std::string> got;
  for (int i = 0; i < 5; ++i) {
    KeyEvent k = GetKey();
    got.push_back(k.Char != 0 ? std::to_string(k.Char) : "ext " + std::to_string(k.Ext));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"97", "ext 72", "98", "27", "ext 80"}));
}

TEST_F(KeyboardTest, ShiftComesFromTheKeysOwnReport) {
  Type("\x1b[2;2~\x1b[2~");
  KeyEvent shifted = GetKey();
  EXPECT_TRUE(shifted.Is(keys::Ins));
  EXPECT_TRUE(shifted.Shift);
  KeyEvent plain = GetKey();
  EXPECT_TRUE(plain.Is(keys::Ins));
  EXPECT_FALSE(plain.Shift);  // Shift released: plain Ins
}

TEST_F(KeyboardTest, PasteIsShiftInsWithItsText) {
  Type("\x1b[200~ab\xc3\xa9\xe2\x82\xac\tc\x1b[201~q");
  KeyEvent paste = GetKey();
  EXPECT_TRUE(paste.Is(keys::Ins));
  EXPECT_TRUE(paste.Paste);
  EXPECT_TRUE(paste.Shift);
  EXPECT_EQ(paste.Text, "ab\xc3\xa9\xe2\x82\xac\tc");  // UTF-8 as it came
  KeyEvent next = GetKey();
  EXPECT_EQ(next.Char, U'q');
  EXPECT_FALSE(next.Paste);
  EXPECT_EQ(next.Text, "");
}

TEST_F(KeyboardTest, LoneEscArrivesAfterAShortWait) {
  Type("\x1b");
  EXPECT_FALSE(KeyAvailable());  // it may be the start of a sequence
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(GetKey().Char, 27u);  // no more bytes come: it is the Esc key
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_LT(waited, std::chrono::seconds(2));
  // Polled as WaitForKey does: the Esc key is there a little later.
  Type("\x1b");
  EXPECT_FALSE(KeyAvailable());
  std::this_thread::sleep_for(std::chrono::milliseconds(KeyDecoder::kSettleMs + 20));
  EXPECT_TRUE(KeyAvailable());
  EXPECT_EQ(GetKey().Char, 27u);
}

TEST_F(KeyboardTest, WaitingForAKeyShowsTheScreen) {
  WriteCells(1, 1, "drawn", 0x1F);
  EXPECT_EQ(Written(), "");
  std::thread typist([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // GetKey showed the screen before it waited.
    EXPECT_NE(Written().find("drawn"), std::string::npos);
    // While it waits, the clock's cells reach the terminal.
    WriteCells(75, 1, "12:00", 0x1F);
    EXPECT_NE(Written().find("12:00"), std::string::npos);
    Type("k");
  });
  EXPECT_EQ(GetKey().Char, U'k');
  typist.join();
}

TEST_F(KeyboardTest, EndOfInputEndsTheProgram) {
  Type("a");
  close(fds_[1]);
  fds_[1] = -1;
  EXPECT_FALSE(InputEnded()) << "a key is still there";
  EXPECT_EQ(GetKey().Char, U'a');  // what came before the end is still read
  EXPECT_FALSE(KeyAvailable());
  EXPECT_TRUE(InputEnded());
  EXPECT_EXIT(GetKey(), ::testing::ExitedWithCode(1), "");
}

// A change of the terminal's size is no key: it comes first, as an event of
// its own, before the screen at the old size is shown and before the keys
// typed earlier, and once.
TEST_F(KeyboardTest, AResizeComesFirstAsAnEventOfItsOwn) {
  signals::TakeResize();
  Type("a");
  WriteCells(1, 1, "old size", 0x1F);
  signals::NoteResize();
  EXPECT_TRUE(ResizePending());
  EXPECT_TRUE(KeyAvailable());
  KeyEvent resize = GetKey();
  EXPECT_TRUE(resize.Resize);
  EXPECT_EQ(resize.Char, 0u);
  EXPECT_EQ(resize.Ext, 0);
  EXPECT_EQ(Written(), "") << "the screen at the old size is not shown";
  EXPECT_FALSE(ResizePending());
  KeyEvent a = GetKey();
  EXPECT_EQ(a.Char, U'a');
  EXPECT_FALSE(a.Resize);
  EXPECT_NE(Written(), "");
  EXPECT_FALSE(KeyAvailable());
}

// SIGWINCH wakes a key wait that has no key coming; the handler draws
// nothing.
TEST_F(KeyboardTest, SigwinchWakesAKeyWait) {
  signals::WatchResizes();
  signals::TakeResize();
  const pthread_t waiter = pthread_self();
  std::thread sender([waiter] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pthread_kill(waiter, SIGWINCH);
  });
  KeyEvent e = GetKey();
  sender.join();
  EXPECT_TRUE(e.Resize);
  EXPECT_FALSE(ResizePending());
  // The wake pipe is empty again: the next wait waits.
  Type("b");
  EXPECT_EQ(GetKey().Char, U'b');
}

}  // namespace
}  // namespace platform
