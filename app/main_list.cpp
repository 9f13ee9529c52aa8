#include "app/main_list.h"

#include "app/config.h"
#include "app/delete_user.h"
#include "app/edit_dialog.h"
#include "app/help.h"
#include "app/program.h"
#include "app/user_table.h"
#include "platform/safe_text.h"
#include "screen/screen.h"

#include <cstdint>
#include <memory>

namespace app {
namespace {

// Rows of the list window: the screen height minus 7 (18 on 25 rows). Set by
// DrawMainScreen.
int PageSize = 18;

// The shade of the background (code page 437, light shade).
constexpr char kShade = static_cast<char>(0xB0);

// Key bytes: the first byte of a key, and the extended codes behind a 0.
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kExtended = 0;
constexpr std::uint8_t kUp = 0x48;
constexpr std::uint8_t kDown = 0x50;
constexpr std::uint8_t kHome = 0x47;
constexpr std::uint8_t kIns = 0x52;
constexpr std::uint8_t kDel = 0x53;
constexpr std::uint8_t kF1 = 0x3B;
constexpr std::uint8_t kAltX = 0x2D;

// Where a row text is padded to: a blank and the user name end at column 18,
// the host at column 48.
constexpr std::size_t kUserEnd = 18;
constexpr std::size_t kHostEnd = 48;

std::uint8_t UpperCase(std::uint8_t key) {
  return key >= 'a' && key <= 'z' ? static_cast<std::uint8_t>(key - 'a' + 'A') : key;
}

void PadTo(std::string& text, std::size_t length) {
  if (text.size() < length) text.append(length - text.size(), ' ');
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
  // Names are the server's bytes: control characters, NUL among them, show
  // as a visible placeholder.
  std::string text = " " + platform::SafeText(user.User);
  PadTo(text, kUserEnd);
  text += platform::SafeText(user.Host);
  PadTo(text, kHostEnd);
  if (text.size() > static_cast<std::size_t>(kListWidth)) text.resize(kListWidth);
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
    std::uint8_t key = UpperCase(screen::GetKey());
    std::uint8_t code = 0;
    if (key == kExtended) code = screen::GetKey();

    if (key == kEnter) {
      // The bar stays painted under the dialog. A save reloads the table;
      // when another client changed the number of users meanwhile, the
      // rows on screen no longer match their slots: start again at the top.
      if (pos.Current < 1) continue;
      int countBefore = UserCount;
      if (EditUser(pos.Current, false) && UserCount != countBefore) pos.FirstPage();
      continue;
    }
    if (key != kExtended) continue;
    if (code == kAltX) break;
    switch (code) {
      case kDown:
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
      case kUp:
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
      case kHome:
        if (pos.Current <= 1) break;
        pos.UnpaintBar();
        pos.FirstPage();
        break;
      case kDel:
        if (UserCount <= 1) break;
        pos.UnpaintBar();
        if (DeleteUser(pos.Current)) pos.FirstPage();
        break;
      case kIns:
        pos.UnpaintBar();
        if (AddUser()) pos.FirstPage();
        break;
      case kF1:
        ShowHelp();
        break;
      default:
        break;
    }
  }
  screen::ShowCursor();
}

}  // namespace app
