#include "app/main_list.h"

#include "app/config.h"
#include "app/delete_user.h"
#include "app/edit_dialog.h"
#include "app/help.h"
#include "app/program.h"
#include "app/user_table.h"
#include "platform/cp437.h"
#include "screen/screen.h"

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

void PadTo(std::string& text, int cells) {
  int have = screen::TextCells(text);
  if (have < cells) text.append(static_cast<std::size_t>(cells - have), ' ');
}

// The loop's position in the table and on the screen.
struct ListPosition {
  int Current = 0;  // slot of the highlighted user; 0 only while the table is empty
  int BarRow = 1;   // interior row of the bar, 1 to PageSize
  // Whether the bar row shows the bar colour now. The bar is painted only
  // over unpainted cells: painting twice with COLORINVERS 0 (invert) would
  // take the bar off again.
  bool BarPainted = false;

  void FirstPage() {
    Current = UserCount > 0 ? 1 : 0;
    BarRow = 1;
    DrawPage();
    BarPainted = false;
  }
  void PaintBar() {
    if (BarPainted) return;
    screen::ColorCells(1, BarRow, kListWidth, Config.Colors.Invers);
    BarPainted = true;
  }
  void UnpaintBar() {
    screen::ColorCells(1, BarRow, kListWidth, Config.Colors.Normal);
    BarPainted = false;
  }
};

}  // namespace

std::string RowText(const UserRecord& user) {
  std::string text = " " + screen::FitText(user.User, kUserCells);
  PadTo(text, kUserEnd);
  text += screen::FitText(user.Host, kListWidth - kUserEnd);
  PadTo(text, kHostEnd);
  return text;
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

void DrawPage() {
  screen::CurrentAttr = Config.Colors.Normal;
  screen::ClearWindow();
  int last = UserCount < PageSize ? UserCount : PageSize;
  for (int i = 1; i <= last; ++i) DrawRow(i, i);
}

void DrawRow(int index, int row) {
  if (index < 1 || index > UserCount || !Users[index]) return;
  screen::WriteAt(1, row, RowText(*Users[index]), Config.Colors.Normal);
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
  DrawMainScreen();
  ListPosition pos;
  pos.FirstPage();
  screen::HideCursor();
  for (;;) {
    pos.PaintBar();
    screen::WriteAbsolute(screen::ScreenWidth - 7, screen::ScreenHeight,
                          CounterText(pos.Current, UserCount), colors.Normal);
    // Keys typed while the loop was busy are dropped: the bar never runs
    // ahead of the screen.
    while (screen::KeyAvailable()) screen::GetKey();
    const screen::KeyEvent key = screen::GetKey();

    if (key.Char == screen::keys::Enter) {
      // The bar stays painted under the dialog. A save reloads the table;
      // when another client changed the number of users meanwhile, the
      // rows on screen no longer match their slots: start again at the top.
      if (pos.Current < 1) continue;
      int countBefore = UserCount;
      if (EditUser(pos.Current, false) && UserCount != countBefore) pos.FirstPage();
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
      case screen::keys::Del:
        if (UserCount <= 1) break;
        pos.UnpaintBar();
        if (DeleteUser(pos.Current)) pos.FirstPage();
        break;
      case screen::keys::Ins:
        pos.UnpaintBar();
        if (AddUser()) pos.FirstPage();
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
