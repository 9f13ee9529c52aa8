// Text from outside the program (the server's messages) made fit for output
// that bypasses the screen (plain lines on standard output, the final
// report): nothing in it can move the cursor, change colours, set the
// window title or the clipboard, or start any other terminal sequence. Texts
// drawn in screen cells need not pass here: the screen draws such
// characters as its marked placeholder.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Text (bytes meant as UTF-8) with every control character replaced by
// U+FFFD, the screen's kPlaceholder (platform/cell_width.h), in UTF-8: C0
// (below 0x20, tab and line feed included), DEL (0x7F) and C1 (U+0080 to
// U+009F, whose UTF-8 forms are C2 80 to C2 9F). Every byte that is not part
// of a well-formed UTF-8 sequence (raw 0x80 to 0xFF among them) becomes one
// placeholder too. The result is well-formed UTF-8;
// everything else is kept as it stands.
std::string SafeText(std::string_view text);

}  // namespace platform
