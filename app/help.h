// The help window: every key of the list, the edit dialog and its text
// fields, where to find more, the version.
#pragma once

#include <string>
#include <vector>

namespace app {

// One line of the keys the help lists: the keys and what they do.
struct KeyHelp {
  const char* Keys;
  const char* Meaning;
};

// The keys of one place (the list, the dialog, a text field) under its
// title.
struct KeyHelpSection {
  const char* Title;
  std::vector<KeyHelp> Lines;
};

// Every key by the place where it acts, as the help window lists them in
// its columns. CtrlEnterApart: the terminal reports Ctrl-Enter apart from
// Enter, and the dialog names it as a save key too.
std::vector<KeyHelpSection> KeyHelpSections(bool ctrlEnterApart);

// The cells of the widest keys and of the widest meaning among Section's
// lines: where its columns stand, in the window and in the keys of --help.
struct KeyWidths {
  int Keys = 0;
  int Meanings = 0;
};
KeyWidths WidestLines(const KeyHelpSection& section);

// The help's own keys, listed across the window below the columns.
extern const KeyHelp kHelpKeys;

// Shows the help in a centred "[Help]" window over what is on the screen
// (the list or the edit dialog): a column of keys for each, sized to what
// it holds and within a screen of 80 x 25 below the title row. Waits for
// any key (keys typed before it are discarded; the key that closes it is
// consumed) and closes the window, restoring the screen beneath.
void ShowHelp();

// "Version " and the build's version and date: "Version 0.4.0, 2025-01-31".
std::string VersionLine();

}  // namespace app
