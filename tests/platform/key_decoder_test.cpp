// The key decoder fed byte strings: every key the program uses, in every
// form the terminals send it, must give exactly its character (a Unicode
// code point) or its PC extended code, also when the bytes arrive split at
// any point; whatever is not a key is dropped whole.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// A key as the program sees it: the character, or 0 and the extended code;
// Shift as reported.
struct K {
  // Char is the code point of a character key, or 0 for an extended key; {{13}} sets only Char, so
  // Ext is 0 and Shift is false.
  char32_t Char;
  // Read only when Char is 0.
  int Ext = 0;
  bool Shift = false;
};

// Writes keys as one text line so a failure shows every key at once: each key is its decimal code
// point, then ",Ext" only when Char is 0, then "+shift" and "+paste[text]"; Shift-Tab reads
// "0,15+shift".
std::string Show(const std::vector<KeyEvent>& keys) {
  std::string s;
  for (const KeyEvent& k : keys) {
    if (!s.empty()) s += ' ';
    s += std::to_string(static_cast<std::uint32_t>(k.Char));
    if (k.Char == 0) s += "," + std::to_string(k.Ext);
    if (k.Shift) s += "+shift";
    if (k.Paste) s += "+paste[" + k.Text + "]";
  }
  return s;
}

// Expected keys go through the same Show as the decoded ones, so both are compared as identical
// text; an expected key never carries Paste.
std::string Show(const std::vector<K>& keys) {
  std::vector<KeyEvent> events;
  for (const K& k : keys) {
    KeyEvent e;
    e.Char = k.Char;
    // The largest Ext in the cases is 146, so the cast to a byte loses nothing.
    e.Ext = static_cast<std::uint8_t>(k.Ext);
    e.Shift = k.Shift;
    events.push_back(e);
  }
  return Show(events);
}

// Feeds Chunks one after the other, then lets the settle timeout pass.
std::vector<KeyEvent> Decode(const std::vector<std::string>& chunks) {
  // A fresh decoder for each call, so no state is carried from one case to the next.
  KeyDecoder d;
  std::vector<KeyEvent> out;
  for (const std::string& c : chunks) d.Feed(c, out);
  // Settle plays the timeout after the last chunk: a lone Esc or an unfinished sequence is decided
  // only here.
  d.Settle(out);
  return out;
}

// An empty Keys list means the bytes must give no key at all.
struct Case {
  const char* Name;
  std::string Bytes;
  std::vector<K> Keys;
};

const std::vector<Case>& Cases() {
  // Built once on first use and shared by the three tests that walk the table. kitty reports
  // modifiers as one plus a bit mask: 5 is Ctrl, 69 adds Caps Lock (64), 133 adds Num Lock (128),
  // and 33 is the Meta bit; the lock bits must be ignored, while Super (9) and Ctrl-Alt (7) make
  // the key dropped.
  static const std::vector<Case> cases = {
      // Enter and Ctrl-Enter
      {"Enter", "\r", {{13}}},
      {"Ctrl-Enter as LF", "\n", {{10}}},
      {"Ctrl-Enter kitty", "\x1b[13;5u", {{10}}},
      {"Ctrl-Enter modifyOtherKeys", "\x1b[27;5;13~", {{10}}},
      {"Shift-Enter kitty", "\x1b[13;2u", {{13, 0, true}}},
      // The save keys: Ctrl-S (raw mode keeps it from flow control), F2
      {"Ctrl-S", "\x13", {{19}}},
      {"Ctrl-S kitty", "\x1b[115;5u", {{19}}},
      {"Ctrl-S modifyOtherKeys", "\x1b[27;5;115~", {{19}}},
      {"F2 CSI Q", "\x1b[Q", {{0, 60}}},
      {"F2 VT220", "\x1b[12~", {{0, 60}}},
      {"F2 Linux console", "\x1b[[B", {{0, 60}}},
      // Moving through the dialog's fields
      {"Tab kitty", "\x1b[9u", {{9}}},
      {"Shift-Tab kitty", "\x1b[9;2u", {{0, 15, true}}},
      {"Shift-Tab modifyOtherKeys", "\x1b[27;2;9~", {{0, 15, true}}},
      // The help key in the list and the Y/N fields
      {"question mark", "?", {{'?'}}},
      {"question mark kitty", "\x1b[63u", {{'?'}}},
      // Esc and Backspace
      {"Esc alone", "\x1b", {{27}}},
      {"Esc kitty", "\x1b[27u", {{27}}},
      {"Backspace DEL", "\x7f", {{8}}},
      {"Backspace BS", "\b", {{8}}},
      {"Backspace kitty", "\x1b[127u", {{8}}},
      // Ctrl-T
      {"Ctrl-T", "\x14", {{20}}},
      {"Ctrl-T kitty", "\x1b[116;5u", {{20}}},
      {"Ctrl-T kitty with Caps Lock", "\x1b[116;69u", {{20}}},
      {"Ctrl-T kitty with Num Lock", "\x1b[116;133u", {{20}}},
      {"Ctrl-T modifyOtherKeys", "\x1b[27;5;116~", {{20}}},
      {"Ctrl-Shift-T kitty", "\x1b[116;6u", {{20, 0, true}}},
      // Characters
      {"Space", " ", {{32}}},
      {"y", "y", {{121}}},
      {"N", "N", {{78}}},
      {"Tab", "\t", {{9}}},
      // UTF-8 characters of two, three and four bytes: their code points,
      // whatever the screen can show of them.
      {"e acute", "\xc3\xa9", {{0xE9}}},
      {"u umlaut", "\xc3\xbc", {{0xFC}}},
      {"Greek alpha (no longer the copy key)", "\xce\xb1", {{0x3B1}}},
      {"c caron", "\xc4\x8d", {{0x10D}}},
      {"Cyrillic i", "\xd0\xb8", {{0x438}}},
      {"light shade", "\xe2\x96\x91", {{0x2591}}},
      {"euro sign", "\xe2\x82\xac", {{0x20AC}}},
      {"Han (wide)", "\xe6\x97\xa5", {{0x65E5}}},
      {"combining acute", "\xcc\x81", {{0x301}}},
      {"emoji (four bytes)", "\xf0\x9f\x98\x80", {{0x1F600}}},
      {"the last code point", "\xf4\x8f\xbf\xbf", {{0x10FFFF}}},
      {"kitty text key", "\x1b[233u", {{0xE9}}},
      {"kitty text key beyond Latin-1", "\x1b[12354u", {{0x3042}}},
      {"kitty text key with Shift", "\x1b[252;2u", {{0xFC, 0, true}}},
      {"modifyOtherKeys text key with Shift", "\x1b[27;2;945~", {{0x3B1, 0, true}}},
      // Cursor keys
      {"Up CSI", "\x1b[A", {{0, 72}}},
      {"Up SS3", "\x1bOA", {{0, 72}}},
      {"Down CSI", "\x1b[B", {{0, 80}}},
      {"Down SS3", "\x1bOB", {{0, 80}}},
      {"Right CSI", "\x1b[C", {{0, 77}}},
      {"Right SS3", "\x1bOC", {{0, 77}}},
      {"Left CSI", "\x1b[D", {{0, 75}}},
      {"Left SS3", "\x1bOD", {{0, 75}}},
      {"Shift-Up", "\x1b[1;2A", {{0, 72, true}}},
      {"Home CSI H", "\x1b[H", {{0, 71}}},
      {"Home CSI 1~", "\x1b[1~", {{0, 71}}},
      {"Home SS3", "\x1bOH", {{0, 71}}},
      {"Home CSI 7~", "\x1b[7~", {{0, 71}}},
      {"End CSI F", "\x1b[F", {{0, 79}}},
      {"End CSI 4~", "\x1b[4~", {{0, 79}}},
      {"End SS3", "\x1bOF", {{0, 79}}},
      {"End CSI 8~", "\x1b[8~", {{0, 79}}},
      {"PgUp", "\x1b[5~", {{0, 73}}},
      {"PgDn", "\x1b[6~", {{0, 81}}},
      {"Ins", "\x1b[2~", {{0, 82}}},
      {"Del", "\x1b[3~", {{0, 83}}},
      {"Ctrl-Left", "\x1b[1;5D", {{0, 115}}},
      {"Ctrl-Right", "\x1b[1;5C", {{0, 116}}},
      {"Ctrl-Left rxvt", "\x1bOd", {{0, 115}}},
      {"Ctrl-Right rxvt", "\x1bOc", {{0, 116}}},
      {"Ctrl-Ins", "\x1b[2;5~", {{0, 146}}},
      {"Ctrl-Ins rxvt", "\x1b[2^", {{0, 146}}},
      {"Shift-Ins", "\x1b[2;2~", {{0, 82, true}}},
      {"Shift-Ins rxvt", "\x1b[2$", {{0, 82, true}}},
      {"Shift-Del", "\x1b[3;2~", {{0, 83, true}}},
      {"Shift-Tab", "\x1b[Z", {{0, 15, true}}},
      // Function keys
      {"F1 SS3", "\x1bOP", {{0, 59}}},
      {"F1 CSI P", "\x1b[P", {{0, 59}}},
      {"F1 CSI 11~", "\x1b[11~", {{0, 59}}},
      {"F1 Linux console", "\x1b[[A", {{0, 59}}},
      {"F2 SS3", "\x1bOQ", {{0, 60}}},
      {"F3 kitty", "\x1b[13~", {{0, 61}}},
      {"F4 SS3", "\x1bOS", {{0, 62}}},
      {"F5", "\x1b[15~", {{0, 63}}},
      {"F5 Linux console", "\x1b[[E", {{0, 63}}},
      {"F6", "\x1b[17~", {{0, 64}}},
      {"F7", "\x1b[18~", {{0, 65}}},
      {"F8", "\x1b[19~", {{0, 66}}},
      {"F5 kitty with Num Lock", "\x1b[15;129~", {{0, 63}}},
      {"F8 kitty with Caps Lock", "\x1b[19;65~", {{0, 66}}},
      {"F10", "\x1b[21~", {{0, 68}}},
      {"F11", "\x1b[23~", {{0, 133}}},
      {"F12", "\x1b[24~", {{0, 134}}},
      {"Shift-F1", "\x1b[1;2P", {{0, 84, true}}},
      {"Ctrl-F1", "\x1b[1;5P", {{0, 94}}},
      // Alt combinations
      {"Alt-X ESC", "\x1bx", {{0, 45}}},
      {"Alt-Shift-X ESC", "\x1bX", {{0, 45}}},
      {"Alt-X kitty", "\x1b[120;3u", {{0, 45}}},
      {"Alt-X modifyOtherKeys", "\x1b[27;3;120~", {{0, 45}}},
      {"Alt-X Meta bit", "\x1b[120;33u", {{0, 45}}},
      {"Alt-Y ESC", "\x1by", {{0, 21}}},
      {"Alt-Y kitty", "\x1b[121;3u", {{0, 21}}},
      {"Alt-Backspace ESC DEL", "\x1b\x7f", {{0, 14}}},
      {"Alt-Backspace ESC BS", "\x1b\b", {{0, 14}}},
      {"Alt-Backspace kitty", "\x1b[127;3u", {{0, 14}}},
      {"Alt-Backspace modifyOtherKeys", "\x1b[27;3;127~", {{0, 14}}},
      {"Alt-O alone", "\x1bO", {{0, 24}}},
      {"Alt-C ESC", "\x1b" "c", {{0, 46}}},
      {"Alt-C kitty", "\x1b[99;3u", {{0, 46}}},
      {"Alt-C modifyOtherKeys", "\x1b[27;3;99~", {{0, 46}}},
      {"Alt-V ESC", "\x1bv", {{0, 47}}},
      {"Alt-V kitty", "\x1b[118;3u", {{0, 47}}},
      // xterm without "meta sends escape" sets the eighth bit: Alt-X comes
      // as the character U+00F8 and stays a typed character.
      {"o slash (xterm's Alt-X without meta sends escape)", "\xc3\xb8", {{0xF8}}},
      {"Alt-1", "\x1b" "1", {{0, 0x78}}},
      // kitty's keypad keys
      {"keypad 0", "\x1b[57399u", {{'0'}}},
      {"keypad Enter", "\x1b[57414u", {{13}}},
      {"keypad Left", "\x1b[57417u", {{0, 75}}},
      {"keypad Ins with Shift", "\x1b[57425;2u", {{0, 82, true}}},
      {"keypad PgUp", "\x1b[57421u", {{0, 73}}},
      {"keypad PgDn", "\x1b[57422u", {{0, 81}}},
      {"keypad End", "\x1b[57424u", {{0, 79}}},
      {"SS3 keypad Enter", "\x1bOM", {{13}}},
      {"SS3 keypad 7", "\x1bOw", {{'7'}}},
      // Not keys, or not PC keys: dropped whole
      {"NUL (Ctrl-Space)", std::string("\0", 1), {}},
      {"malformed UTF-8", "\xc3\x28", {{'('}}},
      {"UTF-8 cut short by a character", "a\xe2\x96" "b", {{'a'}, {'b'}}},
      {"stray continuation byte", "\xa9", {}},
      {"overlong UTF-8", "\xc0\xaf", {}},
      {"overlong three bytes", "\xe0\x80\xaf", {}},
      {"encoded surrogate", "\xed\xa0\x80", {}},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", {}},
      {"not UTF-8 at all", "\xff\xfe", {}},
      {"C1 control NEL in UTF-8", "\xc2\x85", {}},
      {"C1 control CSI in UTF-8", "\xc2\x9b", {}},
      {"kitty C1 code", "\x1b[155u", {}},
      {"kitty Ctrl with a non-ASCII letter", "\x1b[252;5u", {}},
      {"kitty Alt with a non-ASCII letter", "\x1b[252;3u", {}},
      {"unknown CSI ~ key", "\x1b[99~", {}},
      {"device attributes reply", "\x1b[?1;2c", {}},
      {"cursor position report", "\x1b[12;40R", {}},
      {"kitty flags reply", "\x1b[?1u", {}},
      {"modifyOtherKeys reply", "\x1b[>4;1m", {}},
      {"focus in", "\x1b[I", {}},
      {"code out of range", "\x1b[99999999u", {}},
      {"modifier out of range", "\x1b[1;300D", {}},
      {"Super modifier", "\x1b[1;9D", {}},
      {"kitty key release", "\x1b[116;5:3u", {}},
      {"kitty F13", "\x1b[57376u", {}},
      {"Ctrl-Alt-X kitty", "\x1b[120;7u", {}},
      {"Alt with a non-ASCII letter", "\x1b\xc3\xa9", {}},
      {"intermediate byte", "\x1b[1 q", {}},
      {"over-long parameters", "\x1b[" + std::string(40, '1') + "u", {}},
      {"Linux console bracket with junk", "\x1b[[Z", {}},
      // Streams of several keys
      {"mixed stream", "ab\x1b[Ac\x1b[1;5D\r", {{'a'}, {'b'}, {0, 72}, {'c'}, {0, 115}, {13}}},
      {"two Escs", "\x1b\x1b", {{27}, {27}}},
      {"Esc then a sequence", "\x1b\x1b[B", {{27}, {0, 80}}},
      {"sequence cut by a control byte", "\x1b[1;\r", {{13}}},
      {"sequence cut by ESC", "\x1b[1;\x1b[D", {{0, 75}}},
  };
  return cases;
}

// Each case's bytes are fed as one chunk.
TEST(KeyDecoder, EveryFormGivesItsPcKey) {
  for (const Case& c : Cases()) {
    EXPECT_EQ(Show(Decode({c.Bytes})), Show(c.Keys)) << c.Name;
  }
}

// Splits each case at every inner offset into two chunks, so "\x1b[A" becomes "\x1b" and "[A",
// then "\x1b[" and "A", and finally feeds it byte by byte; the decoder must keep a partial
// sequence across Feed calls and emit nothing early.
TEST(KeyDecoder, SplitAtEveryOffsetGivesTheSameKeys) {
  for (const Case& c : Cases()) {
    std::string want = Show(c.Keys);
    // Starting at 1 and stopping before the size leaves neither chunk empty; a one-byte case skips
    // this loop.
    for (std::size_t at = 1; at < c.Bytes.size(); ++at) {
      EXPECT_EQ(Show(Decode({c.Bytes.substr(0, at), c.Bytes.substr(at)})), want)
          << c.Name << " split at " << at;
    }
    std::vector<std::string> bytes;
    for (char b : c.Bytes) bytes.emplace_back(1, b);
    EXPECT_EQ(Show(Decode(bytes)), want) << c.Name << " byte by byte";
  }
}

// A 'z' after each case must come out as exactly one more key: a sequence ends at its final byte,
// and a dropped one does not swallow what follows.
TEST(KeyDecoder, NothingIsSwallowedAfterAKey) {
  for (const Case& c : Cases()) {
    // In the table an Esc followed by a letter, as in "\x1bx", is an Alt key, so for these cases
    // the z would not arrive as a key of its own.
    if (c.Bytes == "\x1b" || c.Bytes == "\x1bO" || c.Bytes == "\x1b\x1b") continue;  // a letter would join them
    std::vector<K> want = c.Keys;
    want.push_back({'z'});
    EXPECT_EQ(Show(Decode({c.Bytes + "z"})), Show(want)) << c.Name;
  }
}

// Feed holds the Esc and reports Pending, since more bytes could turn it into a sequence; only
// Settle makes it the Esc key (27) and clears Pending.
TEST(KeyDecoder, LoneEscWaitsForTheTimeout) {
  KeyDecoder d;
  std::vector<KeyEvent> out;
  d.Feed("\x1b", out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(d.Pending());
  d.Settle(out);
  EXPECT_EQ(Show(out), "27");
  EXPECT_FALSE(d.Pending());
}

TEST(KeyDecoder, IncompleteSequenceIsDroppedAtTheTimeout) {
  // A CSI start, a CSI with parameters, SS3 with a digit, two of three UTF-8 bytes and the Linux
  // console prefix: after Settle each gives nothing, and the decoder is back at rest, so the q
  // that follows is plain 113.
  for (std::string partial : {"\x1b[", "\x1b[1;5", "\x1bO5", "\xe2\x96", "\x1b[["}) {
    KeyDecoder d;
    std::vector<KeyEvent> out;
    d.Feed(partial, out);
    // Printing out on failure shows any key given too early.
    EXPECT_TRUE(d.Pending()) << Show(out);
    d.Settle(out);
    EXPECT_TRUE(out.empty()) << Show(out);
    d.Feed("q", out);
    EXPECT_EQ(Show(out), "113");
  }
}

// Between the start and end markers every byte is kept raw, Tab, CR, LF, an escape sequence and
// the invalid 0xFF included, and the whole comes as one Shift-Ins with Paste set; the x after the
// end is an ordinary key. Splitting at every offset checks that markers cut in two are still
// found.
TEST(KeyDecoder, BracketedPasteIsShiftInsWithItsText) {
  std::string bytes = "\x1b[200~host\xc3\xa9\t1\r\n\x1b[A\xff\x1b[201~x";
  std::string want = "0,82+shift+paste[host\xc3\xa9\t1\r\n\x1b[A\xff] 120";  // bytes as they came
  EXPECT_EQ(Show(Decode({bytes})), want);
  for (std::size_t at = 1; at < bytes.size(); ++at) {
    EXPECT_EQ(Show(Decode({bytes.substr(0, at), bytes.substr(at)})), want) << "split at " << at;
  }
}

// Inside a paste the decoder is InPaste but not Pending, so Settle flushes nothing: the held
// "\x1b[20" stays unresolved until "1~" completes the end marker, and it never enters the text.
TEST(KeyDecoder, PasteWaitsForItsEndAcrossTimeouts) {
  KeyDecoder d;
  std::vector<KeyEvent> out;
  d.Feed("\x1b[200~abc\x1b[20", out);
  EXPECT_TRUE(d.InPaste());
  EXPECT_FALSE(d.Pending());
  d.Settle(out);  // a pause inside a paste changes nothing
  d.Feed("1~", out);
  EXPECT_EQ(Show(out), "0,82+shift+paste[abc]");
}

// A paste longer than kMaxPaste is cut to kMaxPaste bytes; the first byte 'S' survives, so the
// tail is what gets dropped, and there is still one event.
TEST(KeyDecoder, LongPasteKeepsItsStart) {
  std::string text(KeyDecoder::kMaxPaste + 1000, 'a');
  text[0] = 'S';
  std::vector<KeyEvent> out = Decode({"\x1b[200~" + text + "\x1b[201~"});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].Text.size(), KeyDecoder::kMaxPaste);
  EXPECT_EQ(out[0].Text[0], 'S');
}

// Unlike Settle, Finish ends a paste in progress: the text so far goes out as a paste event, the
// half-received marker "\x1b[2" is discarded, and InPaste turns false.
TEST(KeyDecoder, EndOfInputDeliversAPasteInProgress) {
  KeyDecoder d;
  std::vector<KeyEvent> out;
  d.Feed("\x1b[200~abc\x1b[2", out);
  d.Finish(out);
  EXPECT_EQ(Show(out), "0,82+shift+paste[abc]");
  EXPECT_FALSE(d.InPaste());
}

}  // namespace
}  // namespace platform
