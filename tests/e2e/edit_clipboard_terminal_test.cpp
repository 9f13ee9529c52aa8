// Copy and paste in the edit dialog in a real terminal: Ctrl-Ins and Alt-C
// hand the field to the terminal's clipboard and primary selection with
// OSC 52 (tmux keeps it as a paste buffer when set-clipboard is on), a
// bracketed paste types its text without control characters, a Shift-Ins
// key of its own pastes what the program last copied or was pasted, and
// Alt-V the process copy.
#include "tests/e2e/main_list_fixture.h"

namespace mainlist {
namespace {

class EditClipboardTerminal : public LegacyListTest {
 protected:
  // Starts dov on two users with tmux taking OSC 52, opens the dialog for a
  // new user, types Text into its Host field and copies it with CopyKey.
  // What tmux received as its paste buffer.
  std::string CopyFromANewHostField(const std::string& text, const std::string& copyKey,
                                    const DovTerminalOptions& options = {}) {
    FillAccounts(NumberedAccounts(2));
    TmuxSession& t = StartDov("001/002", options);
    t.Tmux({"set-option", "-g", "set-clipboard", "on"});
    t.SendKeys("IC");
    EXPECT_TRUE(t.WaitForText(kHelpLine)) << t.Capture();
    t.WaitStable();
    t.SendLiteral(text);
    t.WaitStable();
    t.SendKeys(copyKey);
    std::string buffer;
    EXPECT_TRUE(t.WaitFor([&](const std::string&) {
      buffer = t.Tmux({"show-buffer"});
      return !buffer.empty();
    })) << "no OSC 52 reached tmux";
    return buffer;
  }
};

TEST_F(EditClipboardTerminal, CopyReachesTheTerminalAndPasteComesBack) {
  // The field is trimmed when copied.
  EXPECT_EQ(CopyFromANewHostField("  copy \xc3\xa9 me", "C-IC"), "copy \xc3\xa9 me");
  TmuxSession& t = Dov().Term();
  // The field and the cursor are as they were.
  Screen s(t.WaitStable());
  EXPECT_EQ(s.Text(13, 7, 14), "  copy \xc3\xa9 me   ");

  // A bracketed paste into the User field: the tab is skipped.
  t.SendKeys("Enter");
  t.WaitStable();
  t.Paste("ab\tcd");
  ASSERT_TRUE(t.WaitFor([](const std::string& c) { return Screen(c).Text(13, 8, 5) == "abcd "; }))
      << t.Capture();

  // Shift-Ins as a key of its own in the Pass field: the last paste.
  t.SendKeys("Enter");
  t.WaitStable();
  t.SendKeys("S-IC");
  EXPECT_TRUE(t.WaitFor([](const std::string& c) { return Screen(c).Text(13, 9, 5) == "**** "; }))
      << t.Capture();
  // Ctrl-Ins in a masked field copies nothing.
  t.Tmux({"delete-buffer"});  // the copy from above

  t.SendKeys("C-IC");
  t.WaitStable(300);
  EXPECT_EQ(t.Tmux({"list-buffers"}), "");
  t.SendKeys("Escape");
  ASSERT_TRUE(t.WaitFor([](const std::string& c) { return c.find(kHelpLine) == std::string::npos; }));
}

// Alt-C copies (VTE keeps Ctrl-Ins for itself): the process copy, and OSC
// 52 for both the clipboard and the primary selection, so that the
// terminal's own Shift-Ins paste brings it back. Alt-V pastes the process
// copy in any terminal.
TEST_F(EditClipboardTerminal, AltCAndAltVRoundTrip) {
  DovTerminalOptions o;
  o.RecordOutput = true;
  EXPECT_EQ(CopyFromANewHostField("db.example", "M-c", o), "db.example");
  TmuxSession& t = Dov().Term();
  EXPECT_NE(Dov().Output().find("\x1b]52;cp;ZGIuZXhhbXBsZQ==\x07"), std::string::npos);
  // Alt-V in the User field: the process copy.
  t.SendKeys("Tab");
  t.WaitStable();
  t.SendKeys("M-v");
  ASSERT_TRUE(t.WaitFor([](const std::string& c) { return Screen(c).Text(13, 8, 11) == "db.example "; }))
      << t.Capture();
  // The terminal's own paste of what was copied, into the Pass field.
  t.SendKeys("Tab");
  t.WaitStable();
  t.Tmux({"paste-buffer", "-p", "-t", t.Format("#{pane_id}")});
  EXPECT_TRUE(t.WaitFor([](const std::string& c) { return Screen(c).Text(13, 9, 11) == "********** "; }))
      << t.Capture();
  t.SendKeys("Escape");
  ASSERT_TRUE(t.WaitFor([](const std::string& c) { return c.find(kHelpLine) == std::string::npos; }));
}

}  // namespace
}  // namespace mainlist
