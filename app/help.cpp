#include "app/help.h"

#include "app/config.h"
#include "app/program.h"
#include "platform/cp437.h"
#include "screen/screen.h"

namespace app {
namespace {

struct KeyLine {
  std::string Key;
  const char* Meaning;
};

// Interior rows 1 to 5: the key in column 2, what it does in column 9.
const KeyLine kKeys[] = {
    {platform::Cp437Text("\x18\x19"), "select"},  // arrow up, arrow down
    {"Enter", "edit user"},
    {"Del", "delete user"},
    {"Ins", "add new user"},
    {"Alt-X", "quit program"},
};

struct TextLine {
  int Row;
  const char* Text;
};

constexpr TextLine kTexts[] = {
    {7, "To get the latest information or help about this product"},
    {8, "read the README file that comes with the program, and use"},
    {9, "the project's issue tracker for questions and problems."},
    {11, "Version 0.3, 2001-04-04"},
};

}  // namespace

void ShowHelp() {
  const ColorScheme& colors = Config.Colors;
  screen::OpenCenteredWindow(60, 12, 0, colors.Help, "[Help]");
  int row = 1;
  for (const KeyLine& k : kKeys) {
    screen::WriteAt(2, row, k.Key, colors.HelpHi);
    screen::WriteAt(9, row, k.Meaning, colors.Help);
    ++row;
  }
  for (const TextLine& t : kTexts) screen::WriteAt(2, t.Row, t.Text, colors.Help);
  WaitForKey();
  screen::CloseWindow();
}

}  // namespace app
