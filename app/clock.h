// The clock at the right end of the title row: weekday, date and time,
// redrawn once a second by a thread of its own, with a separator that blinks.
#pragma once

#include <ctime>
#include <locale.h>
#include <string>
#include <string_view>

namespace app {

// The body of the clock thread (started by StartClock with no argument):
// draws the clock on screen row 1, its last character in column
// ScreenWidth - 1, in the colour Normal, at once and then within about 32 ms
// of each new second, until ClockStopped is set. It writes only with
// WriteRightAligned (neither the cursor nor CurrentAttr moves; never while
// the screen is drawn again after a resize, always at the present width)
// and polls ClockStopped at least every 32 ms.
void ClockThread(void* arg);

// The separator shown in place of the time separator on odd seconds: the
// small centred dot (code page 437's 0xFA).
inline constexpr std::string_view kClockBlink = "\u00B7";

// The clock's text for Time: the English weekday abbreviation, ", ", Date,
// a blank, the hour (00-23), Separator (kClockBlink instead when Second is
// odd) and the minutes. Second is passed apart because the first drawing
// uses the separator whatever the time (see ClockThread).
std::string ClockText(const std::tm& time, int second, std::string_view date, char separator);

// The time separator of a time format such as the locale's T_FMT: the first
// character that follows the first conversion ("%H.%M.%S" gives '.').
// ':' when the format gives none, uses %T, %R or %r, or the character found
// is a blank or not printable ASCII.
char TimeSeparatorOf(std::string_view timeFormat);

// The date and time conventions of LC_TIME as the environment sets it
// (LC_ALL, LC_TIME, LANG), kept apart from the program's own locale, which
// stays "C". Falls back to the C conventions when the environment names a
// locale that is not installed.
class ClockLocale {
 public:
  // LocaleName "" reads the environment; any other name is taken as it is.
  explicit ClockLocale(const char* localeName = "");
  ~ClockLocale();
  ClockLocale(const ClockLocale&) = delete;
  ClockLocale& operator=(const ClockLocale&) = delete;

  // The date of Time in the locale's short form (%x), UTF-8, at most 40
  // characters; control characters are dropped, and so are bytes beyond
  // ASCII when the locale's code set is not UTF-8.
  std::string Date(const std::tm& time) const;
  // The locale's time separator (see TimeSeparatorOf).
  char Separator() const { return separator_; }

 private:
  locale_t locale_ = nullptr;
  char separator_ = ':';
};

}  // namespace app
