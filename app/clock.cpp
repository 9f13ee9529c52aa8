#include "app/clock.h"

#include "app/config.h"
#include "app/program.h"
#include "platform/process.h"
#include "platform/utf8.h"
#include "screen/screen.h"

#include <langinfo.h>

#include <algorithm>
#include <cstring>

namespace app {
namespace {

// The longest date text the clock shows: keeps the clock clear of the
// product name at the left end of the title row.
constexpr std::size_t kMaxDateLength = 40;
// Pause after each drawing, and the poll interval while waiting for the
// next second.
constexpr int kPauseAfterDrawingMs = 200;
constexpr int kPollMs = 32;
// No second has this value: the clock has not drawn yet.
constexpr int kUnsetSecond = -1;

void AppendTwoDigits(std::string& out, int value) {
  if (value < 0 || value > 99) value = 0;
  out += static_cast<char>('0' + value / 10);
  out += static_cast<char>('0' + value % 10);
}

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// A character that can stand between hours and minutes.
bool SeparatorCharacter(unsigned char c) { return c > 0x20 && c < 0x7F; }

// Sleeps Milliseconds in poll-sized steps, returning early once the clock is
// to stop.
void SleepUnlessStopped(int milliseconds) {
  for (int slept = 0; slept < milliseconds && !ClockStopped; slept += kPollMs) {
    platform::SleepMs(kPollMs < milliseconds - slept ? kPollMs : milliseconds - slept);
  }
}

}  // namespace

std::string ClockText(const std::tm& time, int second, std::string_view date, char separator) {
  static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  int day = time.tm_wday >= 0 && time.tm_wday < 7 ? time.tm_wday : 0;
  std::string text = kDays[day];
  text += ", ";
  text += date;
  text += ' ';
  AppendTwoDigits(text, time.tm_hour);
  if (second % 2 != 0) {
    text += kClockBlink;
  } else {
    text += separator;
  }
  AppendTwoDigits(text, time.tm_min);
  return text;
}

char TimeSeparatorOf(std::string_view format) {
  for (std::size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != '%') continue;
    std::size_t j = i + 1;
    // Flags, width and the E and O modifiers of a conversion.
    while (j < format.size() && std::strchr("_-0^#EO123456789", format[j]) != nullptr) ++j;
    if (j >= format.size()) return ':';
    char conversion = format[j];
    if (conversion == 'T' || conversion == 'R' || conversion == 'r') return ':';
    if (conversion == '%') {  // a literal percent sign, not a conversion
      i = j;
      continue;
    }
    if (j + 1 >= format.size()) return ':';
    unsigned char next = static_cast<unsigned char>(format[j + 1]);
    if (next == '%' || !SeparatorCharacter(next)) return ':';
    return static_cast<char>(next);
  }
  return ':';
}

ClockLocale::ClockLocale(const char* localeName) {
  locale_ = newlocale(LC_TIME_MASK, localeName, static_cast<locale_t>(nullptr));
  if (locale_ == nullptr) locale_ = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
  if (locale_ != nullptr) separator_ = TimeSeparatorOf(nl_langinfo_l(T_FMT, locale_));
}

ClockLocale::~ClockLocale() {
  if (locale_ != nullptr) freelocale(locale_);
}

std::string ClockLocale::Date(const std::tm& time) const {
  char buffer[256];
  std::size_t n = 0;
  if (locale_ != nullptr) {
    n = strftime_l(buffer, sizeof buffer, nl_langinfo_l(D_FMT, locale_), &time, locale_);
  }
  std::string_view raw(buffer, n);
  const char* codeset = locale_ != nullptr ? nl_langinfo_l(CODESET, locale_) : "";
  const bool utf8 = std::strcmp(codeset, "UTF-8") == 0;
  std::string shown;
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < raw.size() && count < kMaxDateLength;) {
    std::size_t start = pos;
    char32_t c = platform::NextCodePoint(raw, pos);
    if (platform::IsControl(c)) continue;
    if (c >= 0x80 && (!utf8 || platform::IsEscapedByte(c))) continue;
    shown.append(raw.substr(start, pos - start));
    ++count;
  }
  return shown;
}

void ClockThread(void*) {
  const ClockLocale locale;
  const std::uint8_t attr = Config.Colors.Normal;
  int lastSecond = kUnsetSecond;
  int second = 0;  // the first drawing shows the separator, not the dot
  std::size_t drawnLength = 0;
  do {
    std::tm now = LocalNow();
    if (lastSecond != kUnsetSecond) {
      for (;;) {
        second = now.tm_sec;
        if (second != lastSecond || ClockStopped) break;
        platform::SleepMs(kPollMs);
        now = LocalNow();
      }
    }
    lastSecond = second;
    std::string text = ClockText(now, second, locale.Date(now), locale.Separator());
    // A shorter text than the last one (a date without leading zeros) blanks
    // what the longer one left on its left.
    std::size_t length = static_cast<std::size_t>(screen::TextCells(text));
    if (length < drawnLength) text.insert(0, drawnLength - length, ' ');
    drawnLength = std::max(length, drawnLength);
    // Placed by the screen's width at the moment of writing: never where the
    // edge was before a resize, never into a screen being drawn again.
    screen::WriteRightAligned(1, 1, text, attr);
    SleepUnlessStopped(kPauseAfterDrawingMs);
  } while (!ClockStopped);
}

}  // namespace app
