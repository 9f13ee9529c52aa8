#include "app/main_list.h"

#include "app/config.h"
#include "app/delete_user.h"
#include "app/edit_dialog.h"
#include "app/help.h"
#include "app/program.h"
#include "app/server_accounts.h"
#include "app/user_table.h"
#include "platform/cp437.h"
#include "screen/screen.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace app {
namespace {

// Rows of the list window: the screen height minus 7 (18 on 25 rows). Set by
// DrawMainScreen.
int PageSize = 18;

// The shade of the background (code page 437's light shade, 0xB0).
const char32_t kShade = platform::Cp437ToUnicode(0xB0);

// A row: a blank, the user name in at most 16 cells, at least one blank, the
// host in the 32 cells up to the interior's edge; short values are padded,
// the user to column 18 and the host to column 48.
constexpr int kUserCells = 16;
constexpr int kUserEnd = 18;
constexpr int kHostEnd = 48;

// Clears the list window's interior and draws as many users as the page
// holds from slot First, up to slot Last.
void DrawRows(int first, int last) {
  screen::CurrentAttr = Config.Colors.Normal;
  screen::ClearWindow();
  for (int row = 1; row <= PageSize && first + row - 1 <= last; ++row) {
    DrawRow(first + row - 1, row);
  }
}

// The loop's position in the table and on the screen.
struct ListPosition {
  int Current = 0;  // slot of the highlighted user; 0 only while the table is empty
  int BarRow = 1;   // interior row of the bar, 1 to PageSize
  // The users the page was drawn from: UserCount then, not counting a new
  // user that AddUser has put into the table while it is being edited.
  int Listed = 0;
  // Whether the bar row shows the bar colour now. The bar is painted only
  // over unpainted cells: painting twice with COLORINVERS 0 (invert) would
  // take the bar off again.
  bool BarPainted = false;

  // The slot shown on the first row.
  int First() const { return Current - BarRow + 1; }

  void FirstPage() { ShowAmong(UserCount, 1, 1); }
  // Puts the bar on Slot (kept within the table) and draws the page again,
  // starting at First as far as the page can: it always shows Slot, and
  // never ends below the last user while users above it are off the page.
  void Show(int slot, int first) { ShowAmong(UserCount, slot, first); }
  // The same for a list of the users of slots 1 to Count.
  void ShowAmong(int count, int slot, int first) {
    Listed = count;
    BarPainted = false;
    if (count < 1) {
      Current = 0;
      BarRow = 1;
      DrawRows(1, 0);
      return;
    }
    slot = std::clamp(slot, 1, count);
    int lastFirst = std::max(1, count - PageSize + 1);
    first = std::clamp(first, std::max(1, slot - PageSize + 1), std::min(slot, lastFirst));
    Current = slot;
    BarRow = slot - first + 1;
    DrawRows(first, count);
  }
  // The whole main screen drawn again (after a change of the screen's
  // size): the same user highlighted when it was, the page recomputed for
  // the page size now.
  void DrawAgain() {
    const bool bar = BarPainted;
    DrawMainScreen();
    ShowAmong(Listed, Current, First());
    if (bar) PaintBar();
    DrawCounter(Listed);
  }
  void DrawCounter(int count) const {
    screen::WriteAbsolute(screen::ScreenWidth - 7, screen::ScreenHeight, CounterText(Current, count),
                          Config.Colors.Normal);
  }
  // After the table changed: the bar on the account Host and User, found
  // by name (slots move when the table is loaded again), else on the slot
  // it was on.
  void ShowAccount(const std::string& host, const std::string& user) {
    int slot = FindUser(host, user);
    Show(slot > 0 ? slot : Current, First());
  }
  void PaintBar() {
    if (BarPainted) return;
    screen::ColorCells(1, BarRow, kListWidth, Config.Colors.Invers);
    BarPainted = true;
  }
  void UnpaintBar() {
    screen::ColorCells(1, BarRow, kListWidth, Config.Colors.Normal);
    DrawRow(Current, BarRow);  // a marked row gets its own colour back
    BarPainted = false;
  }
};

}  // namespace

RowKind RowKindOf(const UserRecord& user) {
  if (user.IsRole) return RowKind::Role;
  return IsSystemAccount(user) ? RowKind::System : RowKind::Normal;
}

std::string RowText(const UserRecord& user, RowKind kind) {
  std::string text(1, ' ');
  text += screen::FitText(user.User, kUserCells);
  text = screen::PadText(text, kUserEnd);
  constexpr int kHostCells = kListWidth - kUserEnd;
  if (kind == RowKind::Role) {
    text += kRoleMark;
  } else if (kind == RowKind::System) {
    text += screen::FitText(user.Host, kHostCells - screen::TextCells(kSystemMark) - 1) + " " +
            std::string(kSystemMark);
  } else {
    text += screen::FitText(user.Host, kHostCells);
  }
  return screen::PadText(text, kHostEnd);
}

std::uint8_t RowAttr(RowKind kind) {
  const ColorScheme& colors = Config.Colors;
  switch (kind) {
    case RowKind::Role: return colors.NormalHi2;
    case RowKind::System: return colors.NormalHi1;
    case RowKind::Normal: break;
  }
  return colors.Normal;
}

std::string CounterText(int current, int count) {
  auto threeDigits = [](int n) {
    std::string s = std::to_string(n < 0 ? 0 : n);
    if (s.size() < 3) s.insert(0, 3 - s.size(), '0');
    return s;
  };
  return threeDigits(current) + "/" + threeDigits(count);
}

void DrawMainScreen() {
  const ColorScheme& colors = Config.Colors;
  const int w = screen::ScreenWidth;
  const int h = screen::ScreenHeight;
  screen::CurrentAttr = colors.Normal;
  screen::ClearWindow();
  screen::CloseAllWindows();
  screen::FillArea(1, 2, w, h, colors.Normal, kShade);
  screen::FillArea(1, 1, w, 1, colors.Normal, ' ');
  screen::FillArea(1, h, w, h, colors.Normal, ' ');
  screen::WriteAt(2, 1, "Ulvent", colors.NormalHi1);
  screen::WriteAt(2, h, "Press F1 for help", colors.NormalHi2);
  PageSize = h - 7;
  screen::OpenCenteredWindow(kListWidth + 1, PageSize + 1, 0, colors.Normal, "");
}

void DrawRow(int index, int row) {
  if (index < 1 || index > UserCount || !Users[index]) return;
  const UserRecord& user = *Users[index];
  const RowKind kind = RowKindOf(user);
  screen::WriteAt(1, row, RowText(user, kind), RowAttr(kind));
}

bool AddUser() {
  if (UserCount >= MaxUsers) {
    ErrorBox("The user list is full (" + std::to_string(MaxUsers) + " users)");
    return false;
  }
  ++UserCount;
  Users[UserCount] = std::make_unique<UserRecord>(Config.DefaultUser);
  if (EditUser(UserCount, true)) return true;
  Users[UserCount].reset();
  --UserCount;
  return false;
}

void MainLoop() {
  const ColorScheme& colors = Config.Colors;
  // Lives as long as the list window and its painter (CleanUp closes it).
  static ListPosition pos;
  pos = ListPosition{};
  pos.Current = UserCount > 0 ? 1 : 0;
  pos.Listed = UserCount;
  // The main screen and the list window, drawn again from the table and the
  // bar's place whenever the screen's size changes.
  screen::OpenPainted([] { pos.DrawAgain(); });
  screen::HideCursor();
  for (;;) {
    pos.PaintBar();
    pos.DrawCounter(UserCount);
    // Keys typed while the loop was busy are dropped: the bar never runs
    // ahead of the screen.
    while (screen::KeyAvailable()) screen::GetKey();
    const screen::KeyEvent key = screen::GetKey();

    if (key.Char == screen::keys::Enter) {
      // The bar stays painted under the dialog. A save, or a refusal of
      // the server, loads the table again, where another client may have
      // added or removed users meanwhile: the page is drawn anew and the
      // bar goes to the edited user wherever it now stands.
      if (pos.Current < 1) continue;
      if (EditUser(pos.Current, false)) pos.ShowAccount(LastSaved.Host, LastSaved.User);
      continue;
    }
    if (key.Char == '?') {
      ShowHelp();
      continue;
    }
    if (key.Char != 0) continue;
    if (key.Is(screen::keys::AltX)) break;
    switch (key.Ext) {
      case screen::keys::Down:
        if (pos.Current >= UserCount) break;
        pos.UnpaintBar();
        ++pos.Current;
        if (pos.BarRow >= PageSize) {
          screen::CurrentAttr = colors.Normal;
          screen::DeleteLine();  // the cursor stands on the interior's first row
          DrawRow(pos.Current, pos.BarRow);
        } else {
          ++pos.BarRow;
        }
        break;
      case screen::keys::Up:
        if (pos.Current <= 1) break;
        pos.UnpaintBar();
        --pos.Current;
        if (pos.BarRow <= 1) {
          screen::CurrentAttr = colors.Normal;
          screen::InsertLine();
          DrawRow(pos.Current, 1);
        } else {
          --pos.BarRow;
        }
        break;
      case screen::keys::Home:
        if (pos.Current <= 1) break;
        pos.UnpaintBar();
        pos.FirstPage();
        break;
      case screen::keys::End:
        if (pos.Current >= UserCount) break;
        pos.UnpaintBar();
        pos.Show(UserCount, UserCount);
        break;
      case screen::keys::PgDn:
        if (pos.Current >= UserCount) break;
        pos.UnpaintBar();
        pos.Show(pos.Current + PageSize, pos.First() + PageSize);
        break;
      case screen::keys::PgUp:
        if (pos.Current <= 1) break;
        pos.UnpaintBar();
        pos.Show(pos.Current - PageSize, pos.First() - PageSize);
        break;
      case screen::keys::Del: {
        if (UserCount <= 1) break;
        pos.UnpaintBar();
        // The bar goes to the user after the deleted one, or before it
        // when it was the last. When the server refused the drop, the
        // account is still in the table loaded again: the bar stays on it.
        const UserRecord& victim = *Users[pos.Current];
        const UserRecord& next = *Users[pos.Current < UserCount ? pos.Current + 1 : pos.Current - 1];
        const std::string victimHost = victim.Host, victimUser = victim.User;
        const std::string host = next.Host, user = next.User;
        if (!DeleteUser(pos.Current)) break;
        const bool kept = FindUser(victimHost, victimUser) > 0;
        pos.ShowAccount(kept ? victimHost : host, kept ? victimUser : user);
        break;
      }
      case screen::keys::Ins:
        pos.UnpaintBar();
        if (AddUser()) pos.ShowAccount(LastSaved.Host, LastSaved.User);
        break;
      case screen::keys::F1:
        ShowHelp();
        break;
      default:
        break;
    }
  }
  screen::ShowCursor();
}

}  // namespace app
