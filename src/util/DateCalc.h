#pragma once
// Day numbers, the Tokyo exchange trading calendar and the date texts.
//
// Day number: days since 1899-12-30 (1900-01-01 is 2, 2003-01-01 is 37622),
// proleptic Gregorian; 0 means no date. Texts are UTF-8. Nothing here raises:
// a text that is no date, or an impossible date, gives 0.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/State.h"
#include "platform/Status.h"

struct DateCalcStateType {
  // Reason the last IsTradingDay call gave ("日曜日", ..., "市場立会日" for a
  // trading day). Points to a fixed text.
  std::string_view HolidayReason;
};
inline DateCalcStateType DateCalcState;
inline const app::StateReset DateCalcStateReset{"util/DateCalc", [] { app::Renew(DateCalcState); }, app::AtFolderChange::KeepAll("the reason the last day test gave, a fixed text: nothing of a folder")};
inline std::string_view& HolidayReason = DateCalcState.HolidayReason;

// --- day numbers ------------------------------------------------------------
// True and the day number when (y, m, d) is a date of years 1..9999.
bool TryEncodeDay(int y, int m, int d, int32_t& day);
// The day number of (y, m, d); 0 when the date does not exist.
int32_t EncodeDay(int y, int m, int d);
void DecodeDay(int32_t day, int& y, int& m, int& d);
int DayOfWeekNo(int32_t day);  // 1 Sunday, 2 Monday, .. 7 Saturday
int VernalEquinoxDay(int y);   // day of March
int AutumnalEquinoxDay(int y); // day of September

// --- trading days -----------------------------------------------------------
bool IsTradingDay(int32_t d);            // sets HolidayReason
int32_t NextTradingDay(int32_t d);       // first trading day after d
int32_t PrevTradingDay(int32_t d);       // last trading day before d
int32_t TradingDayOnOrAfter(int32_t d);
int32_t TradingDayOnOrBefore(int32_t d);
int32_t AddTradingDays(int32_t d, int32_t n);
// Trading-day steps from b to a: negative when a < b.
int32_t TradingDayDiff(int32_t a, int32_t b);

// --- period boundaries ------------------------------------------------------
int32_t WeekFriday(int32_t d);
int32_t WeekFirstTradingDay(int32_t d);
int32_t WeekLastTradingDay(int32_t d);
int32_t NextWeekBarDate(int32_t d);
int32_t MonthFirstDay(int32_t d);
int32_t MonthLastDay(int32_t d);
int32_t MonthFirstTradingDay(int32_t d);
int32_t MonthLastTradingDay(int32_t d);
int32_t YearFirstDay(int32_t d);
int32_t YearLastDay(int32_t d);
int32_t YearFirstTradingDay(int32_t d);
int32_t YearLastTradingDay(int32_t d);
// d moved by n months; the day is lowered (up to three times) to fit the
// month; 0 when no date can be formed.
int32_t AddMonths(int32_t n, int32_t d);
int YearOf(int32_t d);
int YearOf2(int32_t d);  // year mod 100
int MonthOf(int32_t d);
int DayOf(int32_t d);

// --- date texts (empty for 0) -----------------------------------------------
std::string DateToYmd(int32_t d);       // "YY/M/D"
std::string DateToYymmdd(int32_t d);    // "YYMMDD"
std::string DateToYmdPad(int32_t d);    // "YY/MM/DD"
std::string DateToIso(int32_t d);       // "YYYY-MM-DD"
std::string DateToYyyymmdd(int32_t d);  // "YYYYMMDD"
std::string DateToYm(int32_t d);        // "YY/M"
std::string DateToMd(int32_t d);        // "MM/DD"
std::string DateToYy(int32_t d);        // "YY"
std::string DateToMm(int32_t d);        // "MM"
std::string DateToM(int32_t d);         // "M"
std::string DateToD(int32_t d);         // "D"
std::string DateToYyyy(int32_t d);      // "YYYY"
std::string DateToYmKanji(int32_t d);   // "YY年MM月"
std::string DateToKanji(int32_t d);     // "2023年4月1日"
// "00".."09" for 2000..2009, else y mod 100 without leading zero.
std::string YearToYy(int y);
// A time value (fraction of a day) as "1時間5分30秒"; zero parts are left out.
std::string ElapsedToKanji(double t);

// --- date parsers (0 for a text that is no date) ----------------------------
// "Y/M/D", "M/D/YYYY", "Y-M-D", "YYMMDD", "YYYYMMDD", ...; "0" and "1" give 0 and 1.
// The one reading of a date typed or read from a file: a date that does not
// exist (25/02/30, 23/4/31, 23/4/0) gives 0, never a neighbouring day.
int32_t StrToDay(const std::string& text);
// The message for a date text StrToDay does not take, naming it.
std::string BadDateMessage(const std::string& text);
// A date text of a file that names no day although it is written as one:
// digits (half- or full-width) that are not all zeros, which StrToDay does not
// take (25/02/30, 2023-13-01, 19990230). A reader refuses such a line by
// name; an empty text, "0" and a text without digits ("---") hold no date.
bool DateTextImpossible(const std::string& text);
int32_t YymmddDotToDay(const std::string& text);  // "23.4.1", "2023.04.01"
int32_t KanjiToDay(const std::string& text);      // "2023年4月1日", full-width digits allowed

// --- text helpers -----------------------------------------------------------
std::string StrRemoveAll(const std::string& text, const std::string& sub);
std::string DelCommas(const std::string& text);

// A date typed into a box or at a prompt: the one reader of typed dates.
// Read as NumberInputText reads it (full-width digits and "／" made
// half-width, blanks removed). Forms: YYMMDD and YY/M/D (month and day of
// one or two digits), and the same with a four-digit year (YYYYMMDD,
// YYYY/M/D). A two-digit year 46..99 is 19xx, 00..45 20xx; a four-digit
// year lies in 1900..2078 (what a stored day number holds). The date must be
// a day of the calendar. Anything else ("1", "01", "0001", "26/2/30",
// "260231", "abc", "") is refused with a text that names the box and what
// was typed; nothing read. Gives the day number. With `thisYear` (a prompt
// that says a date without a year is this year's) MMDD and M/D are taken
// too, in that year.
platform::Result<int32_t> ReadDate(const std::string& typed, const std::string& field, int thisYear = 0);
// "日付は YYMMDD か YY/MM/DD の形で、暦にある日を入力して下さい。"
std::string DateFormText(const std::string& field);
