// Fuzzes the key decoder with whatever a terminal (or someone pasting into
// it) could send: the decoder must never read outside its input, must
// deliver only well-formed keys (characters as Unicode scalar values, no
// C1 control, no DEL), and must give the same keys however the bytes are
// split between reads. The same bytes go through the parser of the
// terminal's answers at start, which must take whole answers only, hand on
// every other byte in order, and not depend on the split either.
#include "platform/key_decoder.h"
#include "platform/terminal_query.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckKeys(const std::vector<platform::KeyEvent>& keys) {
  for (const platform::KeyEvent& k : keys) {
    if (k.Paste) {
      // A paste arrives as Shift-Ins with its text, never longer than kept.
      Check(k.Char == 0 && k.Ext == 0x52 && k.Shift);
      Check(k.Text.size() <= platform::KeyDecoder::kMaxPaste);
    } else {
      // A character key, or an extended key with its code.
      Check(k.Char != 0 || k.Ext != 0);
      Check(k.Text.empty());
      // A character is a Unicode scalar value and never a C1 control or DEL;
      // below 0x20 only the control keys (Ctrl with a letter, Esc, and Ctrl
      // with [ \ ] ^ _).
      Check(k.Char <= 0x10FFFF);
      Check(k.Char < 0xD800 || k.Char > 0xDFFF);
      Check(k.Char < 0x7F || k.Char >= 0xA0);
    }
  }
}

// The answers and the bytes handed on, fed whole and byte by byte.
void CheckReplies(std::string_view bytes) {
  platform::KeyboardReplies whole;
  std::string otherWhole;
  whole.Feed(bytes, otherWhole);
  whole.Finish(otherWhole);
  platform::KeyboardReplies single;
  std::string otherSingle;
  for (char b : bytes) single.Feed(std::string_view(&b, 1), otherSingle);
  single.Finish(otherSingle);
  Check(otherSingle == otherWhole);
  const platform::KeyboardAnswers& a = whole.Answers();
  const platform::KeyboardAnswers& b = single.Answers();
  Check(a.KittyFlags == b.KittyFlags && a.ModifyOtherKeys == b.ModifyOtherKeys &&
        a.Attributes == b.Attributes);
  Check(a.KittyFlags >= -1 && a.KittyFlags < 1000000);
  Check(a.ModifyOtherKeys >= -1 && a.ModifyOtherKeys < 1000000);
  // What is handed on is the input with whole answers taken out: its bytes
  // in order, and nothing when everything was answers.
  std::size_t at = 0;
  for (char c : otherWhole) {
    at = bytes.find(c, at);
    Check(at != std::string_view::npos);
    ++at;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  std::vector<platform::KeyEvent> whole;
  platform::KeyDecoder a;
  a.Feed(bytes, whole);
  a.Finish(whole);
  CheckKeys(whole);

  std::vector<platform::KeyEvent> single;
  platform::KeyDecoder b;
  for (std::uint8_t byte : bytes) b.Feed(byte, single);
  b.Finish(single);
  Check(single == whole);

  // Reads of varying sizes, the sizes taken from the data itself.
  std::vector<platform::KeyEvent> pieces;
  platform::KeyDecoder c;
  std::size_t pos = 0;
  while (pos < size) {
    std::size_t n = 1 + data[pos] % 7;
    if (n > size - pos) n = size - pos;
    c.Feed(bytes.substr(pos, n), pieces);
    pos += n;
  }
  c.Finish(pieces);
  Check(pieces == whole);

  CheckReplies(bytes);
  return 0;
}
