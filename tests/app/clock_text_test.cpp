// The clock's text: weekday, date, hour, blinking separator, minutes; the
// time separator found in a locale's time format; the date in the locale's
// short form, with the program's own locale left alone.
#include "app/clock.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <string>

namespace {

std::tm MakeTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  std::mktime(&t);  // fills in the weekday
  return t;
}

const std::string kDot(app::kClockBlink);

TEST(ClockText, WednesdayAtFivePastNineBlinksOnOddSeconds) {
  std::tm t = MakeTime(2001, 4, 4, 9, 5, 0);  // a Wednesday
  ASSERT_EQ(t.tm_wday, 3);
  EXPECT_EQ(app::ClockText(t, 0, "04/04/01", ':'), "Wed, 04/04/01 09:05");
  EXPECT_EQ(app::ClockText(t, 1, "04/04/01", ':'), "Wed, 04/04/01 09" + kDot + "05");
  EXPECT_EQ(app::ClockText(t, 58, "04.04.2001", '.'), "Wed, 04.04.2001 09.05");
  EXPECT_EQ(app::ClockText(t, 59, "04.04.2001", '.'), "Wed, 04.04.2001 09" + kDot + "05");
}

TEST(ClockText, EnglishWeekdaysAndTwoDigitHoursAndMinutes) {
  const struct {
    int Day, Hour, Minute;
    const char* Expected;
  } cases[] = {
      {1, 0, 0, "Sun, D 00:00"},   {2, 23, 59, "Mon, D 23:59"}, {3, 12, 7, "Tue, D 12:07"},
      {4, 1, 30, "Wed, D 01:30"},  {5, 10, 10, "Thu, D 10:10"}, {6, 9, 9, "Fri, D 09:09"},
      {7, 18, 45, "Sat, D 18:45"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Expected);
    std::tm t = MakeTime(2001, 4, c.Day, c.Hour, c.Minute, 0);  // 1 April 2001 was a Sunday
    EXPECT_EQ(app::ClockText(t, 0, "D", ':'), c.Expected);
  }
}

TEST(ClockText, TimeSeparatorOfALocalesTimeFormat) {
  const struct {
    const char* Format;
    char Expected;
  } cases[] = {
      {"%H:%M:%S", ':'},      {"%H.%M.%S", '.'},  {"%-H.%M", '.'},       {"%OH-%OM", '-'},
      {"%I:%M:%S %p", ':'},   {"%T", ':'},        {"%R", ':'},           {"%r", ':'},
      {"", ':'},              {"%H", ':'},        {"%%%H,%M", ','},      {"%H\xC3\xA4%M", ':'},
      {"%H%M", ':'},          {"%", ':'},         {"at %k h %M", ':'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Format);
    EXPECT_EQ(app::TimeSeparatorOf(c.Format), c.Expected);
  }
}

TEST(ClockLocale, CLocaleGivesTheShortUsDateAndAColon) {
  std::tm t = MakeTime(2001, 4, 4, 9, 5, 0);
  app::ClockLocale c("C");
  EXPECT_EQ(c.Date(t), "04/04/01");
  EXPECT_EQ(c.Separator(), ':');
  // A locale that is not installed falls back to the C conventions.
  app::ClockLocale missing("xx_NOWHERE.UTF-8");
  EXPECT_EQ(missing.Date(t), "04/04/01");
  EXPECT_EQ(missing.Separator(), ':');
}

TEST(ClockLocale, TheEnvironmentsLocaleStaysOutOfTheProgram) {
  std::string before = std::setlocale(LC_ALL, nullptr);
  {
    app::ClockLocale fromEnvironment("");
    std::tm t = MakeTime(2001, 4, 4, 9, 5, 0);
    EXPECT_FALSE(fromEnvironment.Date(t).empty());
  }
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

}  // namespace
