// The line editor on the console's cell buffer, driven by keys typed into a
// pipe as a terminal sends them: a table of key sequences and what the
// field, the result, the flags and the cursor are afterwards; then copying
// and pasting through the clipboard's outside world.
#include "app/line_editor.h"

#include "tests/app/edit_test_support.h"

namespace app {
namespace {

using namespace edittest;

// The field under test: 16 cells at (5, 3) of the whole screen.
constexpr int kX = 5, kY = 3, kWidth = 16;
constexpr std::uint8_t kEditAttr = 0x0F, kNormalAttr = 0x5E;

std::string Padded(const std::string& s, int width = kWidth) {
  std::string out = s.substr(0, static_cast<std::size_t>(width));
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

class LineEditor : public EditTest {
 protected:
  // Puts Text in the field (plain fields start from the screen) and edits
  // it with Keys. With More, the input stays open for further calls.
  std::string Edit(const std::string& text, const std::string& keys, bool masked = false,
                   const std::string& start = "", bool more = false) {
    screen::WriteAt(kX, kY, Padded(text), 0x1F);
    if (more) {
      Type(keys);
    } else {
      TypeAll(keys);
    }
    return EditLine(kX, kY, kEditAttr, kNormalAttr, kWidth, masked, start);
  }
  std::string EditMore(const std::string& text, const std::string& keys) {
    return Edit(text, keys, false, "", true);
  }
  static std::string Field() { return platform::ReadChars(kX, kY, kWidth); }
  // The cursor's column inside the field, from 0.
  static int CursorOffset() { return screen::CursorColumn() - kX; }
};

struct KeyCase {
  const char* Name;
  std::string Text;    // what the field shows at the start
  std::string Keys;
  std::string Result;  // what EditLine returns
  std::string Field;   // what the field shows afterwards (padded to 16)
  int Cursor;          // the cursor's offset in the field afterwards
};

TEST_F(LineEditor, KeyTable) {
  const std::string full = "abcdefghijklmnop";
  const std::vector<KeyCase> cases = {
      {"first key replaces the old text", "root", "x" + kEnter, "x", "x", 1},
      {"Right first, then x inserts", "root", kRight + "x" + kEnter, "rxoot", "rxoot", 2},
      {"overwrite mode after Ins", "root", kIns + "xy" + kEnter, "xyot", "xyot", 2},
      {"sixteen characters fill the field; more are ignored", "", full + "qr" + kEnter, full, full,
       15},
      {"Backspace at the end erases the last character, cursor stays", "",
       full + kBackspace + kEnter, "abcdefghijklmno", "abcdefghijklmno", 15},
      {"Backspace twice at the end of a full field", "", full + kBackspace + kBackspace + kEnter,
       "abcdefghijklmn", "abcdefghijklmn", 14},
      {"Backspace inside pulls the rest left", "abcd", kRight + kRight + kBackspace + kEnter, "acd",
       "acd", 1},
      {"Backspace on the first cell does nothing", "abcd", kBackspace + kEnter, "abcd", "abcd", 0},
      {"Enter trims blanks at both ends", "  abc  ", kEnter, "abc", "  abc  ", 0},
      {"End on a full field, then Del erases the last character", full, kEnd + kDel + kEnter,
       "abcdefghijklmno", "abcdefghijklmno", 15},
      {"End goes behind the last character", "ab c", kEnd + "x" + kEnter, "ab cx", "ab cx", 5},
      {"Left from behind a full field", full, kEnd + kLeft + "x" + kEnter, "abcdefghijklmnxo",
       "abcdefghijklmnxo", 15},
      {"Del pulls the rest left", "abcd", kDel + kEnter, "bcd", "bcd", 0},
      {"Ctrl-T deletes the word and the blanks after it", "ab cd", kCtrlT + kEnter, "cd", "cd", 0},
      {"Ctrl-T on blanks deletes them, the word and its blanks", "ab  cd  ef",
       kRight + kRight + kCtrlT + kEnter, "abef", "abef", 2},
      {"Ctrl-Right lands on the next word", "ab  cd ef", kCtrlRight + "X" + kEnter, "ab  Xcd ef",
       "ab  Xcd ef", 5},
      {"Ctrl-Right without a next word lands on the last cell", "ab", kCtrlRight + "X" + kEnter,
       "ab             X", "ab             X", 15},
      {"Ctrl-Left lands on the word's first character", "ab cd", kEnd + kCtrlLeft + "X" + kEnter,
       "ab Xcd", "ab Xcd", 4},
      {"Ctrl-Left twice reaches the first word", "ab cd", kEnd + kCtrlLeft + kCtrlLeft + kEnter,
       "ab cd", "ab cd", 0},
      {"Home goes to the first cell", "abc", kEnd + kHome + "X" + kEnter, "Xabc", "Xabc", 1},
      {"Alt-Y blanks the field", "root", kRight + kAltY + "ab" + kEnter, "ab", "ab", 2},
      {"Alt-Backspace gives back the text from the start", "root",
       "x" + kAltBackspace + kEnter, "root", "root", 1},
      {"Esc returns the edited text", "root", kEnd + "x" + kEsc, "rootx", "rootx", 5},
      {"Ctrl-Enter returns the edited text", "root", kEnd + "x" + kCtrlEnter, "rootx", "rootx", 5},
      {"keys without a meaning do nothing", "ab", kF1 + kUp + kAltX + "\x01" + kEnter, "ab", "ab",
       0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    std::string result = Edit(c.Text, c.Keys);
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(Field(), Padded(c.Field));
    EXPECT_EQ(CursorOffset(), c.Cursor);
    bool esc = c.Keys.size() >= 1 && c.Keys.back() == '\x1b';
    bool ctrlEnter = c.Keys.back() == '\n';
    EXPECT_EQ(LeaveRequested, esc || ctrlEnter);
    EXPECT_EQ(SaveRequested, ctrlEnter);
  }
}

TEST_F(LineEditor, FieldIsLeftInTheNormalColourWithTheCursorHidden) {
  screen::WriteAt(1, kY, std::string(40, '.'), 0x1F);
  Edit("ab", "c" + kEnter);
  for (int x = kX; x < kX + kWidth; ++x) EXPECT_EQ(platform::ReadCell(x, kY).Attr, kNormalAttr) << x;
  EXPECT_EQ(platform::ReadCell(kX - 1, kY).Attr, 0x1F);  // nothing outside the field
  EXPECT_EQ(platform::ReadCell(kX + kWidth, kY).Ch, '.');
  EXPECT_FALSE(platform::CursorVisible());
}

TEST_F(LineEditor, FlagsAreClearedWhenEditingStarts) {
  LeaveRequested = true;
  SaveRequested = true;
  Edit("ab", kEnter);
  EXPECT_FALSE(LeaveRequested);
  EXPECT_FALSE(SaveRequested);
}

TEST_F(LineEditor, MaskedFieldShowsAsterisksAndReturnsItsText) {
  const std::string sixteen = "pa55word-secret!";
  struct Case {
    const char* Name;
    std::string Start, Keys, Result, Mask;
  } cases[] = {
      {"untouched: the start text", sixteen, kEnter, sixteen, std::string(16, '*')},
      {"first key replaces", sixteen, "z" + kEnter, "z", "*"},
      {"blanks inside are masked too", " a b", kEnter, "a b", " ***"},
      {"a start text longer than the field is cut", "*0123456789ABCDEF0123", kEnter,
       "*0123456789ABCDE", std::string(16, '*')},
      {"editing works on the held text", "abc", kEnd + kBackspace + "Z" + kEnter, "abZ", "***"},
      {"Alt-Backspace gives back the start text", "abc", "x" + kAltBackspace + kEnter, "abc",
       "***"},
      {"Alt-Y then Enter gives the empty text", "abc", kAltY + kEnter, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    // The screen under the field holds something else: a masked field never
    // reads it.
    std::string result = Edit("SCREEN", c.Keys, true, c.Start);
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(Field(), Padded(c.Mask));
  }
}

TEST_F(LineEditor, MaskOfMarksFirstToLastNonBlank) {
  EXPECT_EQ(MaskOf("", 4), "    ");
  EXPECT_EQ(MaskOf(" a b ", 6), " ***  ");
  EXPECT_EQ(MaskOf("abcdef", 4), "****");
  EXPECT_EQ(TrimField("\t a b \x01"), "a b");
  EXPECT_EQ(TrimField("   "), "");
}

TEST_F(LineEditor, CtrlInsCopiesTheTrimmedFieldEverywhere) {
  Edit("  r\x82ot  ", kCtrlIns + kEnter);  // CP437 0x82 is e with acute
  ASSERT_EQ(emitted_.size(), 1u);
  // OSC 52 with the base64 of the UTF-8 text "réot".
  EXPECT_EQ(emitted_[0], "\x1b]52;c;csOpb3Q=\x07");
  ASSERT_EQ(toolCopies_.size(), 1u);
  EXPECT_EQ(toolCopies_[0], "r\xc3\xa9ot");
  // The process copy pastes it back when no tool answers.
  EXPECT_EQ(platform::GetClipboard(), "r\x82ot");
}

TEST_F(LineEditor, CopyCharacter224CopiesToo) {
  Edit("ab", "\xce\xb1" + kEnter);  // Greek alpha arrives as CP437 224
  ASSERT_EQ(emitted_.size(), 1u);
  EXPECT_EQ(Field(), Padded("ab"));
}

TEST_F(LineEditor, MaskedFieldIsNeverCopied) {
  Edit("", kCtrlIns + kEnter, true, "secret");
  EXPECT_TRUE(emitted_.empty());
  EXPECT_TRUE(toolCopies_.empty());
  EXPECT_EQ(platform::GetClipboard(), "");
}

TEST_F(LineEditor, PasteOverwritesAndSkipsControlCharacters) {
  struct Case {
    const char* Name;
    std::string Text, Keys, Result;
  } cases[] = {
      {"a, tab, b side by side", "xyz", Paste("a\tb") + kEnter, "abz"},
      {"overwrites in insert mode too", "12345", kRight + Paste("ab") + kEnter, "1ab45"},
      {"characters without a CP437 code are dropped", "", Paste("\xe2\x82\xac\xc3\xa9!") + kEnter,
       "\x82!"},
      {"stops at the end of the field, cursor on the last cell", "", Paste("0123456789abcdefXYZ") +
                                                                        "!" + kEnter,
       "0123456789abcde!"},
      {"line breaks are skipped", "", Paste("ab\r\ncd") + kEnter, "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    EXPECT_EQ(Edit(c.Text, c.Keys), c.Result);
  }
}

// A Shift-Ins that is a key of its own (no paste came with it) takes the
// desktop's clipboard when its tool answers, else the process copy.
TEST_F(LineEditor, ShiftInsKeyTakesTheToolsTextOrTheProcessCopy) {
  toolText_ = std::string("from tool");
  EXPECT_EQ(Edit("", kShiftIns + kEnter), "from tool");

  TearDown();
  SetUp();
  platform::PutClipboard("copied");
  EXPECT_EQ(Edit("", kShiftIns + kEnter), "copied");
}

// A paste is what the terminal's clipboard held: a later Shift-Ins key
// without a paste gives it again, and so does the same text pasted twice.
TEST_F(LineEditor, APastedTextBecomesTheProcessCopy) {
  EXPECT_EQ(EditMore("", Paste("one") + kEnter), "one");
  EXPECT_EQ(EditMore("", kShiftIns + kEnter), "one");
  EXPECT_EQ(EditMore("", Paste("one") + kEnter), "one");
  // A later copy wins over an earlier paste.
  platform::PutClipboard("two");
  EXPECT_EQ(EditMore("", kShiftIns + kEnter), "two");
  // The same text pasted again after another copy is still the paste.
  EXPECT_EQ(EditMore("", Paste("one") + kEnter), "one");
  EXPECT_EQ(Edit("", Paste("three") + kEnter), "three");
}

TEST_F(LineEditor, PasteTextIsCutAtNulAnd255Characters) {
  EditMore("", kEnter);  // PasteText asks about the key the editor read last
  toolText_ = std::string(300, 'a');
  EXPECT_EQ(PasteText().size(), 255u);
  toolText_ = std::string("ab\0cd", 5);
  EXPECT_EQ(PasteText(), "ab");
}

TEST_F(LineEditor, ShiftInsWithNoClipboardAtAllChangesNothing) {
  EXPECT_EQ(Edit("root", kRight + kShiftIns + kEnter), "root");
}

}  // namespace
}  // namespace app
