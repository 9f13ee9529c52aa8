// How the program's messages show a name: between » and «.
#pragma once

#include <string>
#include <string_view>

namespace app {

// Text framed by » and «, as every message shows names, fields and files.
inline std::string Framed(std::string_view text) { return "»" + std::string(text) + "«"; }

}  // namespace app
