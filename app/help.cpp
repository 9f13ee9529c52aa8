/*
 * Builds the help's key sections and draws the help window. KeyHelpSections gathers three sections
 * (list, dialog, text field). ShowHelp places them side by side, using WidestLines through Place
 * to size each column. It then sizes the window to fit the columns, the help-keys line, the about
 * texts and the version line. It paints everything, waits for a key and closes the window.
 */
#include "app/help.h"

#include "app/config.h"
#include "app/program.h"
#include "app/version.h"
#include "screen/screen.h"

#include <algorithm>
#include <vector>

namespace app {

// Not part of any section: ShowHelp writes it on its own row below the columns, starting at
// kFirstColumn.
const KeyHelp kHelpKeys{"F1 ?", "this help, in the list and in the dialog (? only in a Y/N field)"};

// A column each for the list, the dialog and its text fields.
std::vector<KeyHelpSection> KeyHelpSections(bool ctrlEnterApart) {
  KeyHelpSection list{"In the list:",
               {{"\u2191 \u2193", "select"},
                {"PgUp PgDn", "page"},
                {"Home End", "first, last"},
                {"Enter", "edit user"},
                {"Ins", "add new user"},
                {"Del", "delete user"},
                {"Alt-X", "quit program"}}};
  KeyHelpSection dialog{"In the dialog:",
                        {{"Enter Tab \u2193", "next field"}, {"Shift-Tab \u2191", "field before"}, {"Ctrl-S F2", "save"}}};
  // Listed only when the terminal tells Ctrl-Enter from Enter, so the help never names a key that
  // would act as Enter. It goes right after the other save keys.
  if (ctrlEnterApart) dialog.Lines.push_back({"Ctrl-Enter", "save"});
  for (KeyHelp line : std::initializer_list<KeyHelp>{{"Esc", "cancel"},
                                                     {"Y N Space", "yes, no, flip"},
                                                     {"F5", "All YES"},
                                                     {"F6", "All NO"},
                                                     {"F7", "Invert"},
                                                     {"F8", "Default user"}}) {
    dialog.Lines.push_back(line);
  }
  KeyHelpSection field{"In a text field:",
                {{"\u2190 \u2192", "move"},
                 {"Home End", "start, end"},
                 {"Ctrl-\u2190 \u2192", "word by word"},
                 {"Ins", "overwrite"},
                 {"Del", "delete"},
                 {"Backspace", "delete left"},
                 {"Ctrl-T", "delete word"},
                 {"Alt-Y", "blank field"},
                 {"Alt-Bksp", "undo field"},
                 {"Ctrl-Ins", "copy (Alt-C)"},
                 {"Shift-Ins", "paste (Alt-V)"}}};
  return {list, dialog, field};
}

namespace {

// Below the columns, across the window.
const char* const kAbout[] = {
    "To get the latest information or help about this product",
    "read the README file that comes with the program, and use",
    "the project's issue tracker for questions and problems.",
};

constexpr int kFirstColumn = 2;
constexpr int kColumnGap = 2;

// Where a section's keys and meanings stand in the window's interior.
struct Placed {
  int KeyColumn;
  int MeaningColumn;
  int Width;  // cells from KeyColumn to the end of the longest line
};

Placed Place(const KeyHelpSection& s, int column) {
  const KeyWidths widest = WidestLines(s);
  // A title wider than its lines widens the column. For example, keys of 11 cells and meanings of
  // 12 give 11 + 1 + 12 = 24 cells, with meanings starting 12 cells right of the keys.
  int width = std::max(widest.Keys + 1 + widest.Meanings, screen::TextCells(s.Title));
  return {column, column + widest.Keys + 1, width};
}

}  // namespace

KeyWidths WidestLines(const KeyHelpSection& section) {
  KeyWidths widest;
  for (const KeyHelp& l : section.Lines) {
    widest.Keys = std::max(widest.Keys, screen::TextCells(l.Keys));
    widest.Meanings = std::max(widest.Meanings, screen::TextCells(l.Meaning));
  }
  return widest;
}

std::string VersionLine() { return std::string("Version ") + kVersion + ", " + kBuildDate; }

void ShowHelp() {
  const ColorScheme& colors = Config.Colors;
  const std::vector<KeyHelpSection> sections = KeyHelpSections(screen::CtrlEnterApart());
  std::vector<Placed> placed;
  int column = kFirstColumn;
  std::size_t tallest = 0;
  for (const KeyHelpSection& s : sections) {
    placed.push_back(Place(s, column));
    // The next section starts after this one's width and a two-cell gap.
    column += placed.back().Width + kColumnGap;
    tallest = std::max(tallest, s.Lines.size());
  }
  // The interior: the columns (or the widest line below them) with a blank
  // on either side; the titles, the keys, a blank row, the help keys, a
  // blank row, the texts, a blank row, the version.
  int width = column - kColumnGap;
  int helpKeysWidth = screen::TextCells(kHelpKeys.Keys) + 1 + screen::TextCells(kHelpKeys.Meaning);
  width = std::max(width, kFirstColumn + helpKeysWidth);
  for (const char* text : kAbout) width = std::max(width, kFirstColumn + screen::TextCells(text));
  const int keysRow = 2;
  // The text-field section's 11 lines are always the tallest. Keys then fill rows 2 to 12, so
  // helpKeysRow is 14, aboutRow is 16 and versionRow is 16 + 3 + 1 = 20.
  const int helpKeysRow = keysRow + static_cast<int>(tallest) + 1;
  const int aboutRow = helpKeysRow + 2;
  const int versionRow = aboutRow + static_cast<int>(std::size(kAbout)) + 1;
  // The lambda copies the computed layout ([=]), so each time it runs it paints the same columns
  // and rows.
  screen::OpenPainted([=] {
    // One more than the last used column and row, so the interior reaches width and versionRow.
    screen::OpenCenteredWindow(width + 1, versionRow + 1, 0, colors.Help, "[Help]");
    for (std::size_t i = 0; i < sections.size(); ++i) {
      const Placed& p = placed[i];
      screen::WriteAt(p.KeyColumn, 1, sections[i].Title, colors.Help);
      int row = keysRow;
      for (const KeyHelp& l : sections[i].Lines) {
        screen::WriteAt(p.KeyColumn, row, l.Keys, colors.HelpHi);
        screen::WriteAt(p.MeaningColumn, row, l.Meaning, colors.Help);
        ++row;
      }
    }
    screen::WriteAt(kFirstColumn, helpKeysRow, kHelpKeys.Keys, colors.HelpHi);
    // The meaning follows its keys after one blank cell, as in the section columns.
    screen::WriteAt(kFirstColumn + screen::TextCells(kHelpKeys.Keys) + 1, helpKeysRow, kHelpKeys.Meaning,
                    colors.Help);
    int row = aboutRow;
    for (const char* text : kAbout) screen::WriteAt(kFirstColumn, row++, text, colors.Help);
    screen::WriteAt(kFirstColumn, versionRow, VersionLine(), colors.Help);
  });
  // The window stays on the screen until a key is read; only then is it closed and the screen
  // beneath restored.
  WaitForKey();
  screen::CloseWindow();
}

}  // namespace app
