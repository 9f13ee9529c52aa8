// The line editor on the console's cell buffer, driven by keys typed into a
// pipe as a terminal sends them: a table of key sequences and what the
// result, the field, the flags and the cursor are afterwards; values longer
// than the field, scrolling with their edge marks; Unicode values; then
// copying and pasting through the clipboard's outside world.
#include "app/line_editor.h"
#include "app/user_record.h"

#include "platform/utf8.h"
#include "tests/app/edit_test_support.h"

namespace app {
namespace {

using namespace edittest;

// The field under test: 16 cells at (5, 3) of the whole screen.
constexpr int kX = 5, kY = 3, kWidth = 16;
constexpr std::uint8_t kEditAttr = 0x0F, kNormalAttr = 0x5E;

const std::string L(kMoreLeft);
const std::string R(kMoreRight);

// Text filled up with blanks to Width characters.
std::string Padded(const std::string& s, int width = kWidth) {
  std::string out = s;
  int cells = static_cast<int>(platform::CharacterCount(s));
  if (cells < width) out.append(static_cast<std::size_t>(width - cells), ' ');
  return out;
}

class LineEditor : public EditTest {
 protected:
  // Edits Start with Keys. With More, the input stays open for further
  // calls.
  std::string Edit(const std::string& start, const std::string& keys, bool masked = false,
                   bool more = false) {
    screen::WriteAt(1, kY, std::string(40, '.'), 0x1F);  // the field's surroundings
    if (more) {
      Type(keys);
    } else {
      TypeAll(keys);
    }
    return EditLine(kX, kY, kEditAttr, kNormalAttr, kWidth, masked, start);
  }
  std::string EditMore(const std::string& start, const std::string& keys) {
    return Edit(start, keys, false, true);
  }
  // Edits Start with Keys typed at once, then Enter once the field shows
  // Shown while being edited; the field's cells and the cursor's offset at
  // that moment are in Seen and SeenCursor.
  std::string EditUntilShown(const std::string& start, const std::string& keys,
                             const std::string& shown, bool masked = false) {
    screen::WriteAt(1, kY, std::string(40, '.'), 0x1F);
    TypeScript({{"", keys}, {shown, kEnter}});
    std::string result = EditLine(kX, kY, kEditAttr, kNormalAttr, kWidth, masked, start);
    JoinTypist();
    EXPECT_EQ(snapshots_.size(), 1u) << "the field never showed " << shown << "; it shows " << Field();
    if (!snapshots_.empty()) seen_ = TextAt(snapshots_[0], kX, kY, kWidth);
    return result;
  }
  static std::string Field() { return platform::ReadChars(kX, kY, kWidth); }
  // The cursor's column inside the field, from 0.
  static int CursorOffset() { return screen::CursorColumn() - kX; }
  std::string seen_;
};

struct KeyCase {
  const char* Name;
  std::string Start;
  std::string Keys;
  std::string Result;  // what EditLine returns
  std::string Field;   // what the field shows afterwards (padded to 16)
  int Cursor;          // the cursor's offset in the field at the last key
};

TEST_F(LineEditor, KeyTable) {
  const std::string full = "abcdefghijklmnop";
  const std::vector<KeyCase> cases = {
      {"first key replaces the old text", "root", "x" + kEnter, "x", "x", 1},
      {"Right first, then x inserts", "root", kRight + "x" + kEnter, "rxoot", "rxoot", 2},
      {"overwrite mode after Ins", "root", kIns + "xy" + kEnter, "xyot", "xyot", 2},
      {"overwrite mode at the end appends", "ab", kIns + kEnd + "xy" + kEnter, "abxy", "abxy", 4},
      {"Backspace at the end of a full field erases the last character", "",
       full + kBackspace + kEnter, "abcdefghijklmno", "abcdefghijklmno", 15},
      {"Backspace twice", "", full + kBackspace + kBackspace + kEnter, "abcdefghijklmn",
       "abcdefghijklmn", 14},
      {"Backspace inside pulls the rest left", "abcd", kRight + kRight + kBackspace + kEnter, "acd",
       "acd", 1},
      {"Backspace on the first cell does nothing", "abcd", kBackspace + kEnter, "abcd", "abcd", 0},
      {"Enter trims blanks at both ends", "  abc  ", kEnter, "abc", "  abc  ", 0},
      {"End on a full field, then Backspace erases the last character", full,
       kEnd + kBackspace + kEnter, "abcdefghijklmno", "abcdefghijklmno", 15},
      {"End then Del: nothing behind the last character", "abc", kEnd + kDel + kEnter, "abc", "abc",
       3},
      {"End goes behind the last character", "ab c", kEnd + "x" + kEnter, "ab cx", "ab cx", 5},
      {"Left from behind a full field inserts before its last character", full,
       kEnd + kLeft + "x" + kEnter, "abcdefghijklmnoxp", "abcdefghijklmno" + R, 15},
      {"Right stops behind the last character", "ab", kRight + kRight + kRight + "x" + kEnter, "abx",
       "abx", 3},
      {"Del pulls the rest left", "abcd", kDel + kEnter, "bcd", "bcd", 0},
      {"Ctrl-T deletes the word and the blanks after it", "ab cd", kCtrlT + kEnter, "cd", "cd", 0},
      {"Ctrl-T on blanks deletes them, the word and its blanks", "ab  cd  ef",
       kRight + kRight + kCtrlT + kEnter, "abef", "abef", 2},
      {"Ctrl-Right lands on the next word", "ab  cd ef", kCtrlRight + "X" + kEnter, "ab  Xcd ef",
       "ab  Xcd ef", 5},
      {"Ctrl-Right without a next word goes behind the last character", "ab",
       kCtrlRight + "X" + kEnter, "abX", "abX", 3},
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
      {"keys without a meaning do nothing", "ab", kF1 + kF5 + kAltX + "\x01" + kEnter, "ab", "ab",
       0},
      // Unicode: any printable character is typed, kept and shown, one per
      // cell; what the screen cannot show in one cell is kept exactly.
      {"jürgen", "", "j\xc3\xbcrgen" + kEnter, "j\xc3\xbcrgen", "j\xc3\xbcrgen", 6},
      {"Greek alpha is typed, not the copy key", "ab", "\xce\xb1" + kEnter, "\xce\xb1", "\xce\xb1",
       1},
      {"overwriting a two-byte character", "\xc4\x8d" "e\xc5\x88" "ek", kIns + kRight + kRight + "\xc4\x9b" + kEnter,
       "\xc4\x8d" "e\xc4\x9b" "ek", "\xc4\x8d" "e\xc4\x9b" "ek", 3},
      {"a combining mark is a character of its own", "", "e\xcc\x81x" + kLeft + kBackspace + kEnter,
       "ex", "ex", 1},
      {"wide characters, one cell each", "", "\xe6\x97\xa5\xe6\x9c\xac" + kEnter,
       "\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac", 2},
      {"bytes that are not UTF-8 stay as they are", "m\xfcller", kRight + kRight + "x" + kEnter,
       "m\xfcxller", "m\xfcxller", 3},
      {"Ctrl-Right over Cyrillic words", "\xd0\xb8\xd0\xb2\xd0\xb0\xd0\xbd \xd1\x8f",
       kCtrlRight + "X" + kEnter, "\xd0\xb8\xd0\xb2\xd0\xb0\xd0\xbd X\xd1\x8f",
       "\xd0\xb8\xd0\xb2\xd0\xb0\xd0\xbd X\xd1\x8f", 6},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    std::string result = Edit(c.Start, c.Keys);
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(Field(), Padded(c.Field));
    EXPECT_EQ(CursorOffset(), c.Cursor);
    bool esc = c.Keys.size() >= 1 && c.Keys.back() == '\x1b';
    bool ctrlEnter = c.Keys.back() == '\n';
    EXPECT_EQ(LeaveRequested, esc || ctrlEnter);
    EXPECT_EQ(SaveRequested, ctrlEnter);
  }
}

// Every key that leaves a field, and how the flags tell it; the value is
// returned as edited in every case.
TEST_F(LineEditor, KeysThatLeaveTheField) {
  struct Case {
    const char* Name;
    std::string Key;
    bool Leave, Save, Back;
  } cases[] = {
      {"Enter", kEnter, false, false, false},
      {"Tab", kTab, false, false, false},
      {"Down", kDown, false, false, false},
      {"Shift-Tab", kShiftTab, false, false, true},
      {"Shift-Tab kitty", "\x1b[9;2u", false, false, true},
      {"Up", kUp, false, false, true},
      {"Esc", kEsc, true, false, false},
      {"Ctrl-Enter", kCtrlEnter, true, true, false},
      {"Ctrl-Enter kitty", "\x1b[13;5u", true, true, false},
      {"Ctrl-S", kCtrlS, true, true, false},
      {"Ctrl-S kitty", "\x1b[115;5u", true, true, false},
      {"F2", kF2, true, true, false},
      {"F2 VT220", "\x1b[12~", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    LeaveRequested = SaveRequested = BackRequested = true;
    EXPECT_EQ(Edit("ab", kEnd + "x" + c.Key), "abx");
    EXPECT_EQ(LeaveRequested, c.Leave);
    EXPECT_EQ(SaveRequested, c.Save);
    EXPECT_EQ(BackRequested, c.Back);
    EXPECT_EQ(Field(), Padded("abx"));
    EXPECT_FALSE(platform::CursorVisible());
  }
}

// Keys the field has no use for go to the dialog's handler, which may take
// them; the field goes on as it was (cursor, mode, value). Characters,
// "?" among them, are typed and never handed on.
TEST_F(LineEditor, KeysWithoutUseGoToTheDialog) {
  std::vector<std::string> handed;
  DialogKeys dialog = [&](const screen::KeyEvent& key, bool* value) {
    EXPECT_EQ(value, nullptr);
    handed.push_back(key.Char != 0 ? "char " + std::to_string(key.Char) : "ext " + std::to_string(key.Ext));
    if (key.Is(screen::keys::F1)) {
      // Draws over the field and gives the screen back, as the help does.
      screen::OpenCenteredWindow(20, 5, 0, 0x2F, "[x]");
      screen::CloseWindow();
      return true;
    }
    return false;
  };
  screen::WriteAt(1, kY, std::string(40, '.'), 0x1F);
  TypeAll(kIns + kRight + kF1 + "?x" + kF5 + "\x01" + kEnter);
  EXPECT_EQ(EditLine(kX, kY, kEditAttr, kNormalAttr, kWidth, false, "ab?", dialog), "a?x");
  EXPECT_EQ(handed, (std::vector<std::string>{"ext 59", "ext 63", "char 1"}));
}

// A value longer than the field: the field keeps its 16 cells and scrolls
// with the cursor; the first cell shows kMoreLeft when there is more to the
// left, the last kMoreRight when there is more to the right; every key acts
// on the whole value.
TEST_F(LineEditor, ValuesLongerThanTheFieldScroll) {
  const std::string twenty = "abcdefghijklmnopqrst";
  const std::string words = "alpha beta gamma delta";
  const struct {
    const char* Name;
    std::string Start, Keys;
    std::string Shown;   // the field while edited, after Keys
    int Cursor;          // the cursor's offset in the field then
    std::string Result;
  } cases[] = {
      {"typing past the edge scrolls", "", twenty, L + "ghijklmnopqrst ", 15, twenty},
      {"a long start value shows its start and the right mark", twenty, kRight,
       "abcdefghijklmno" + R, 1, twenty},
      {"End goes to the value's end", twenty, kEnd, L + "ghijklmnopqrst ", 15, twenty},
      {"Home comes back to its start", twenty, kEnd + kHome, "abcdefghijklmno" + R, 0, twenty},
      {"Left past the left edge scrolls, both marks show", twenty, kEnd + Repeat(kLeft, 16),
       L + "efghijklmnopqr" + R, 1, twenty},
      {"inserting in the middle pushes the rest out of view", twenty, kRight + kRight + "XY",
       "abXYcdefghijklm" + R, 4, "abXY" + twenty.substr(2)},
      {"overwriting in the middle", twenty, kIns + kRight + "XY", "aXYdefghijklmno" + R, 3,
       "aXY" + twenty.substr(3)},
      {"Backspaces at the end scroll back", twenty, kEnd + kBackspace + kBackspace + kBackspace +
                                                        kBackspace + kBackspace,
       "abcdefghijklmno ", 15, twenty.substr(0, 15)},
      {"Del at the start pulls hidden characters into view", twenty, kDel + kDel + kDel + kDel,
       "efghijklmnopqrst", 0, twenty.substr(4)},
      {"Ctrl-Right crosses the right edge", words, kCtrlRight + kCtrlRight + kCtrlRight,
       L + "a beta gamma d" + R, 14, words},
      {"Ctrl-Left crosses the left edge", words, kEnd + kCtrlLeft + kCtrlLeft + kCtrlLeft + kCtrlLeft,
       "alpha beta gamm" + R, 0, words},
      {"Ctrl-T deletes a word, the view follows", words, kEnd + kCtrlLeft + kCtrlT,
       L + "ha beta gamma  ", 15, "alpha beta gamma "},
      {"Alt-Y empties the whole value", twenty, kEnd + kAltY + "z", "z               ", 1, "z"},
      {"masked: one asterisk per character in view", "p\xc3\xa4sswort-0123456789", kEnd,
       L + std::string(14, '*') + " ", 15, "p\xc3\xa4sswort-0123456789"},
      {"masked: blanks count as characters", " secret with blanks  ", kRight,
       std::string(15, '*') + R, 1, " secret with blanks  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    bool masked = std::string(c.Name).rfind("masked", 0) == 0;
    std::string result = EditUntilShown(c.Start, c.Keys, c.Shown, masked);
    EXPECT_EQ(seen_, c.Shown);
    EXPECT_EQ(CursorOffset(), c.Cursor);
    EXPECT_EQ(result, masked ? c.Result : TrimField(c.Result));
    // Left alone, the field shows the value's start again.
    EXPECT_EQ(Field(), FieldImage(c.Result, kWidth, masked));
    EXPECT_EQ(platform::ReadCell(kX - 1, kY).Ch, U'.') << "nothing outside the field";
    EXPECT_EQ(platform::ReadCell(kX + kWidth, kY).Ch, U'.') << "nothing outside the field";
  }
}

TEST_F(LineEditor, FieldImageShowsTheStartAndTheRightMark) {
  EXPECT_EQ(FieldImage("root", 6, false), "root  ");
  EXPECT_EQ(FieldImage("abcdefgh", 6, false), "abcde" + R);
  EXPECT_EQ(FieldImage("abcdef", 6, false), "abcdef");
  EXPECT_EQ(FieldImage("abcdefgh", 6, true), "*****" + R);
  EXPECT_EQ(FieldImage(" a b", 6, true), "****  ");
  EXPECT_EQ(FieldImage("\xc4\x8d\xc4\x8d", 3, false), "\xc4\x8d\xc4\x8d ");
  EXPECT_EQ(FieldImage("abc", 2, false), "ab");  // too narrow for marks
  EXPECT_EQ(FieldImage("", 3, true), "   ");
  EXPECT_EQ(TrimField("\t a b \x01"), "a b");
  EXPECT_EQ(TrimField("   "), "");
}

TEST_F(LineEditor, FieldIsLeftInTheNormalColourWithTheCursorHidden) {
  Edit("ab", "c" + kEnter);
  for (int x = kX; x < kX + kWidth; ++x) EXPECT_EQ(platform::ReadCell(x, kY).Attr, kNormalAttr) << x;
  EXPECT_EQ(platform::ReadCell(kX - 1, kY).Attr, 0x1F);  // nothing outside the field
  EXPECT_EQ(platform::ReadCell(kX + kWidth, kY).Ch, U'.');
  EXPECT_FALSE(platform::CursorVisible());
}

TEST_F(LineEditor, FlagsAreClearedWhenEditingStarts) {
  LeaveRequested = true;
  SaveRequested = true;
  Edit("ab", kEnter);
  EXPECT_FALSE(LeaveRequested);
  EXPECT_FALSE(SaveRequested);
}

// A placeholder for a password the server keeps is no text to edit: while
// the field holds it, characters and pastes replace it, deleting keys
// empty the field, and moving keys change nothing; once it is gone, the
// field edits as any other, and the same asterisks typed again are a
// password, not the placeholder.
TEST_F(LineEditor, APlaceholderIsReplacedOrEmptiedWhole) {
  const std::string stars(kPasswordSet);
  struct Case {
    const char* Name;
    std::string Keys, Result;
    bool Kept;
  } cases[] = {
      {"left alone", kEnter, stars, true},
      {"moving keys keep it", kEnd + kLeft + kHome + kEnter, stars, true},
      {"a character replaces it", "x" + kEnter, "x", false},
      {"after moving, a character still replaces it", kEnd + kLeft + "x" + kEnter, "x", false},
      {"Backspace at its end empties the field", kEnd + kBackspace + kEnter, "", false},
      {"Del empties the field", kDel + kEnter, "", false},
      {"Ctrl-T empties the field", kCtrlT + kEnter, "", false},
      {"then typing starts afresh", kEnd + kBackspace + "ab" + kBackspace + kEnter, "a", false},
      {"a paste replaces it", kEnd + Paste("p\u00e4ss") + kEnter, "p\u00e4ss", false},
      {"asterisks typed are a password like any other", "**" + kEnter, "**", false},
      {"so are exactly its asterisks", stars + kEnter, stars, false},
      {"Alt-Backspace brings it back", "x" + kAltBackspace + kEnter, stars, true},
      {"and it empties whole again", "x" + kAltBackspace + kBackspace + kEnter, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    TypeAll(c.Keys);
    bool kept = !c.Kept;
    EXPECT_EQ(EditLine(kX, kY, kEditAttr, kNormalAttr, kWidth, true, stars, {}, true, &kept), c.Result);
    EXPECT_EQ(kept, c.Kept);
  }
}

TEST_F(LineEditor, MaskedFieldShowsAsterisksAndReturnsItsTextExactly) {
  const std::string sixteen = "pa55word-secret!";
  struct Case {
    const char* Name;
    std::string Start, Keys, Result, Mask;
  } cases[] = {
      {"untouched: the start text", sixteen, kEnter, sixteen, std::string(16, '*')},
      {"first key replaces", sixteen, "z" + kEnter, "z", "*"},
      {"blanks are characters too, kept at both ends", " a b ", kEnter, " a b ", "*****"},
      {"a start text longer than the field is kept whole", "*0123456789ABCDEF0123", kEnter,
       "*0123456789ABCDEF0123", std::string(15, '*') + R},
      {"a typed password with a trailing blank keeps it", "", "p\xc3\xa4ss " + kEnter,
       "p\xc3\xa4ss ", "*****"},
      {"editing works on the held text", "abc", kEnd + kBackspace + "Z" + kEnter, "abZ", "***"},
      {"Alt-Backspace gives back the start text", "abc", "x" + kAltBackspace + kEnter, "abc",
       "***"},
      {"Alt-Y then Enter gives the empty text", "abc", kAltY + kEnter, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    std::string result = Edit(c.Start, c.Keys, true);
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(Field(), Padded(c.Mask));
  }
}

TEST_F(LineEditor, CtrlInsCopiesTheTrimmedFieldEverywhere) {
  Edit("  r\xc3\xa9ot  ", kCtrlIns + kEnter);
  ASSERT_EQ(emitted_.size(), 1u);
  // OSC 52 with the base64 of the UTF-8 text "réot".
  EXPECT_EQ(emitted_[0], "\x1b]52;cp;csOpb3Q=\x07");
  ASSERT_EQ(toolCopies_.size(), 1u);
  EXPECT_EQ(toolCopies_[0], "r\xc3\xa9ot");
  // The process copy pastes it back when no tool answers.
  EXPECT_EQ(platform::GetClipboard(), "r\xc3\xa9ot");
}

// Alt-C copies as Ctrl-Ins does (VTE keeps Ctrl-Ins for itself); Alt-V
// pastes the process copy, whatever the desktop's clipboard holds, as
// typed; nothing when there is none.
TEST_F(LineEditor, AltCCopiesAndAltVPastesTheProcessCopy) {
  toolText_ = std::string("from the desktop");
  EXPECT_EQ(EditMore("  one two ", kAltC + kEnter), "one two");
  ASSERT_EQ(emitted_.size(), 1u);
  EXPECT_EQ(emitted_[0], "\x1b]52;cp;b25lIHR3bw==\x07");
  EXPECT_EQ(platform::ProcessCopy(), "one two");
  EXPECT_EQ(EditMore("", kAltV + kEnter), "one two");
  EXPECT_EQ(EditMore("12", kEnd + kAltV + kAltV + kEnter), "12one twoone two");
  platform::NotePastedText("a\tb\nc");
  EXPECT_EQ(Edit("xyz", kAltV + kEnter), "abc") << "the first key replaces the value; controls skipped";
  TearDown();
  SetUp();
  EXPECT_EQ(Edit("root", kAltV + kEnter), "root") << "nothing to paste: the field stays";
  TearDown();
  SetUp();
  EXPECT_EQ(Edit("root", kShiftIns + kEnter), "root");
}

TEST_F(LineEditor, CopyTakesTheWholeValueAlsoOutOfView) {
  const std::string host = "db-\xc4\x8d" "0123456789.very-long-domain-name.example";  // 44 characters
  Edit(host, kCtrlIns + kEnter);
  ASSERT_EQ(toolCopies_.size(), 1u);
  EXPECT_EQ(toolCopies_[0], host);
  EXPECT_EQ(platform::GetClipboard(), host);
}

TEST_F(LineEditor, MaskedFieldIsNeverCopied) {
  Edit("secret", kCtrlIns + kEnter, true);
  EXPECT_TRUE(emitted_.empty());
  EXPECT_TRUE(toolCopies_.empty());
  EXPECT_EQ(platform::GetClipboard(), "");
}

TEST_F(LineEditor, PasteGoesInAsTypedWithoutControlCharacters) {
  struct Case {
    const char* Name;
    std::string Start, Keys, Result;
  } cases[] = {
      {"as the first key it replaces the value", "xyz", Paste("a\tb") + kEnter, "ab"},
      {"inserts at the cursor in insert mode", "12345", kRight + Paste("ab") + kEnter, "1ab2345"},
      {"overwrites in overwrite mode, on past the end", "12345",
       kIns + kRight + kRight + kRight + Paste("abcd") + kEnter, "123abcd"},
      {"any script; control characters and escape sequences' introducers are skipped", "",
       Paste("\xe2\x82\xac\xc3\xa9!\xc2\x85\x1b[31m") + kEnter, "\xe2\x82\xac\xc3\xa9![31m"},
      {"bytes that are not UTF-8 are skipped", "", Paste("a\xff" "b") + kEnter, "ab"},
      {"a text longer than the field goes in whole", "", Paste("0123456789abcdefXYZ") + "!" + kEnter,
       "0123456789abcdefXYZ!"},
      {"line breaks are skipped", "", Paste("ab\r\ncd") + kEnter, "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    EXPECT_EQ(Edit(c.Start, c.Keys), c.Result);
  }
}

TEST_F(LineEditor, AValueNeverGrowsBeyondTheEditorsLimit) {
  // The second paste goes in at the start, as far as the limit allows.
  TypeScript({{"", Paste(std::string(40000, 'a')) + kHome + Paste(std::string(40000, 'b')) + "c" + kEnter}});
  std::string result = EditLine(kX, kY, kEditAttr, kNormalAttr, kWidth, false, "");
  JoinTypist();
  EXPECT_EQ(result, std::string(kMaxValueLength - 40000, 'b') + std::string(40000, 'a'));
}

// A Shift-Ins that is a key of its own (no paste came with it) takes the
// desktop's clipboard when its tool answers, else the process copy.
TEST_F(LineEditor, ShiftInsKeyTakesTheToolsTextOrTheProcessCopy) {
  toolText_ = std::string("from tool \xc3\xa9");
  EXPECT_EQ(Edit("", kShiftIns + kEnter), "from tool \xc3\xa9");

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

// A password pasted into the masked field goes in, but is never kept for
// another field: Alt-V and a Shift-Ins key in the next field insert nothing
// of it.
TEST_F(LineEditor, APastedPasswordIsNeverTheProcessCopy) {
  EXPECT_EQ(Edit("", Paste("s3cret") + kEnter, true, true), "s3cret");
  EXPECT_EQ(platform::ProcessCopy(), "");
  EXPECT_EQ(EditMore("root", kAltV + kEnter), "root");
  EXPECT_EQ(Edit("root", kShiftIns + kEnter), "root");
}

TEST_F(LineEditor, PasteTextIsCutAtNulOnly) {
  screen::KeyEvent shiftIns;
  shiftIns.Ext = screen::keys::Ins;
  shiftIns.Shift = true;
  toolText_ = std::string(300, 'a');
  EXPECT_EQ(PasteText(shiftIns, false).size(), 300u);
  toolText_ = std::string("ab\0cd", 5);
  EXPECT_EQ(PasteText(shiftIns, false), "ab");
  screen::KeyEvent paste = shiftIns;
  paste.Paste = true;
  paste.Text = std::string("xy\0z", 4);
  EXPECT_EQ(PasteText(paste, false), "xy");
}

TEST_F(LineEditor, ShiftInsWithNoClipboardAtAllChangesNothing) {
  EXPECT_EQ(Edit("root", kRight + kShiftIns + kEnter), "root");
}

}  // namespace
}  // namespace app
