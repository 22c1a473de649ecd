// Function_Date: date-time values and their script functions.
//
// A date-time is a real: days since midnight of 30 December 1899, the time of day
// as the fraction. Before that day the value is the (negative) day minus the time
// of day, so -1.25 is 29 December 1899 at 06:00; every routine goes through the
// time stamp (day, milliseconds of the day) form below, which handles both signs.
// Valid dates run from 1 January 1 to 31 December 9999; outside that (and for NaN)
// the parts read as 0.
//
// [SECTION] Calendar
// [SECTION] Time stamps
// [SECTION] Local time and locale texts
// [SECTION] Registration
#include <chrono>
#include <cmath>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "bind/Function_Register.h"
#include "bind/Function_Support.h"

//-----------------------------------------------------------------------------
// [SECTION] Calendar
//-----------------------------------------------------------------------------
namespace {
// Every split of a date-time into day and time of day works in whole milliseconds, with this many
// to a day.
constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kEpochShift = 25569;  // 1970-01-01 minus 1899-12-30, in days
// Stamp accepts one day beyond each of these ends, then judges the rounded day against them.
constexpr double kFirstDay = -693593;   // 0001-01-01
constexpr double kLastDay = 2958465;    // 9999-12-31

// Gregorian rule: every fourth year is leap, except a century year not divisible by 400, so 1900
// is common and 2000 is leap.
bool IsLeap(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1 to 12 because it indexes the table directly. Callers pass either a checked month or
// one produced by CivilDate.
int DaysInMonth(int64_t y, int64_t m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

bool ValidDate(int64_t y, int64_t m, int64_t d) {
    // The month range is tested before DaysInMonth, and && stops at the first false test, so an
    // out-of-range month never indexes the table.
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}
bool ValidTime(int64_t h, int64_t mi, int64_t s) {
    // Seconds run from 0 to 59; there is no leap second.
    return h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0 && s < 60;
}

// Day number (days since 1899-12-30) of a valid civil date, and back
// (proleptic Gregorian calendar, era-based arithmetic).
int64_t DayNumber(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, which puts 29 February at the end of the shifted year and
    // moves January and February into the previous year. Tracing 1970-01-01: y becomes 1969, era
    // 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0, so the result is
    // 25569.
    y -= m <= 2;
    // Subtracting 399 makes the division floor for negative years. An era of 400 years holds
    // 146097 days.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + kEpochShift;
}

struct RDate {
    int64_t year = 0, month = 0, day = 0;
};

RDate CivilDate(int64_t dayNumber) {
    // This inverts DayNumber. Day 0 gives z 693899, era 4, doe 109511, yoe 299, doy 304 and mp 9,
    // hence day 30, month 12 and year 1899.
    int64_t z = dayNumber - kEpochShift + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    RDate out;
    out.day = doy - (153 * mp + 2) / 5 + 1;
    out.month = mp < 10 ? mp + 3 : mp - 9;
    out.year = yoe + era * 400 + (out.month <= 2);
    return out;
}

double EncodeDateTime(int64_t dayNumber, int64_t msOfDay) {
    double time = static_cast<double>(msOfDay) / kMsPerDay;
    // Before day 0 the time is subtracted, following the sign convention above: day -1 with
    // 21600000 ms gives -1.25.
    return dayNumber >= 0 ? dayNumber + time : dayNumber - time;
}
}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Time stamps
//-----------------------------------------------------------------------------
namespace {
// A date-time split into its day and the milliseconds of that day.
struct RStamp {
    bool valid = false;
    int64_t day = 0;
    int64_t ms = 0;
};

RStamp Stamp(double v) {
    RStamp s;
    // The negated test also rejects NaN. The one-day slack lets values just past either end be
    // judged by their rounded day, and it keeps the product small for llround.
    if (!(v >= kFirstDay - 1 && v <= kLastDay + 1)) return s;
    // Rounding to the nearest millisecond can carry into the next day: 0.9999999999 gives a total
    // of 86400000, so day 1 and ms 0.
    int64_t total = std::llround(std::fabs(v) * kMsPerDay);
    s.day = total / kMsPerDay;
    s.ms = total - s.day * kMsPerDay;
    // The magnitude is split first and the day negated afterwards, so -1.25 reads as day -1 with
    // ms 21600000, counted forward from that day's midnight.
    if (v < 0) s.day = -s.day;
    s.valid = s.day >= kFirstDay && s.day <= kLastDay;
    return s;
}

// The moment as milliseconds on one line (for moving and measuring); NaN stays NaN.
double Linear(double v) {
    // This is the same split as Stamp, but in doubles and without a range check. -1.25 gives day 1
    // and ms 21600000, then -86400000 + 21600000 = -64800000, which is 18 hours before the
    // midnight of day 0, or 06:00 on day -1.
    double total = std::round(std::fabs(v) * kMsPerDay);
    double day = std::trunc(total / kMsPerDay);
    double ms = total - day * kMsPerDay;
    return (v < 0 ? -day : day) * kMsPerDay + ms;
}

double FromLinear(double lin) {
    // floor, not trunc, puts a moment just before day 0 on day -1: -64800000 gives day -1 and
    // fraction 0.25, which encodes back to -1.25.
    double day = std::floor(lin / kMsPerDay);
    double time = (lin - day * kMsPerDay) / kMsPerDay;
    return day >= 0 ? day + time : day - time;
}

struct RParts {
    RDate date;
    int64_t hour = 0, minute = 0, second = 0, dayOfYear = 0, weekday = 0, dayNumber = 0;
};

// False (all parts 0) outside the valid range.
bool Decode(double v, RParts& p) {
    RStamp s = Stamp(v);
    if (!s.valid) return false;
    p.dayNumber = s.day;
    p.date = CivilDate(s.day);
    // ms is below 86400000, so integer division keeps hour within 0 to 23.
    p.hour = s.ms / 3600000;
    p.minute = s.ms / 60000 % 60;
    p.second = s.ms / 1000 % 60;
    p.dayOfYear = s.day - DayNumber(p.date.year, 1, 1) + 1;
    // Adding 7 before the second % undoes C++'s negative remainder. Day 0 gives ((-1) % 7 + 7) % 7
    // + 1 = 7, a Saturday, and day 1 gives 1.
    p.weekday = ((s.day - 1) % 7 + 7) % 7 + 1;  // 1899-12-31 was a Sunday
    return true;
}

int64_t IsoWeek(const RParts& p) {
    // Sunday, weekday 1, becomes 7, and Monday, weekday 2, becomes 1.
    int64_t isoWeekday = (p.weekday + 5) % 7 + 1;  // Monday 1 ... Sunday 7
    // The Thursday of the same ISO week decides which year the week belongs to. For a 1 January
    // that falls on a Friday (isoWeekday 5), the Thursday is the previous 31 December, so the week
    // counts as that earlier year's last week, 52 or 53.
    int64_t thursday = p.dayNumber - isoWeekday + 4;
    RDate t = CivilDate(thursday);
    return (thursday - DayNumber(t.year, 1, 1)) / 7 + 1;
}

// date_inc_month: the day clipped to the new month's length, the time kept.
// A result outside the valid years gives 0.
double IncMonth(double v, int64_t months) {
    RParts p;
    if (!Decode(v, p)) return 0;
    // Months are counted from year 0 so they can be added in one step. For the 31st of January
    // plus 1, the index is year * 12 + 1, which is February of the same year, and the day is then
    // clipped to 28 or 29.
    int64_t index = p.date.year * 12 + (p.date.month - 1) + months;
    int64_t y = index / 12, m = index % 12 + 1;
    // An index below 12 gives a y of 0 or less, and m may then fall outside 1 to 12. This test
    // therefore has to come before DaysInMonth.
    if (y < 1 || y > 9999) return 0;
    int64_t d = std::min<int64_t>(p.date.day, DaysInMonth(y, m));
    // The time of day is taken again from the original value's stamp, so hours and minutes survive
    // the month change.
    return EncodeDateTime(DayNumber(y, m, d), Stamp(v).ms);
}

double Span(double a, double b, double daysPerUnit) {
    // The difference is absolute, so argument order does not matter. 30.4375 is 365.25 / 12, and
    // 1.5 days measured in units of 1/24 day gives 36.
    return std::fabs(Linear(a) - Linear(b)) / kMsPerDay / daysPerUnit;
}

double Compare(double a, double b) {
    // If either value is NaN, both tests fail and the result is 0, as for equal values.
    return a < b ? -1 : (a > b ? 1 : 0);
}

double DatePart(const RValue* a, int i, int64_t (*part)(const RParts&)) {
    RParts p;
    // Argument i is read as a real, and any value Decode rejects gives 0 instead of a part.
    return Decode(a[i].val, p) ? static_cast<double>(part(p)) : 0;
}
}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Local time and locale texts
//-----------------------------------------------------------------------------
namespace {
double Now() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // % keeps the sign of a negative count, so a clock set before 1970 gives a negative remainder;
    // it is replaced by 0 below.
    int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    // The day number is built from the local calendar fields, so the result is in local time, not
    // UTC.
    int64_t day = DayNumber(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return EncodeDateTime(day, ((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * 1000 + (ms < 0 ? 0 : ms));
}

const std::locale& UserLocale() {
    // std::locale("") throws std::runtime_error when the environment names a locale the library
    // lacks, and the classic locale is used instead. The static is built once, on first use.
    static const std::locale loc = [] {
        try {
            return std::locale("");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return loc;
}

// %x (short date) and %X (long time) of the user's locale; "" for an invalid date.
std::string LocaleText(double v, bool date, bool time) {
    RParts p;
    if (!Decode(v, p)) return {};
    std::tm tm{};
    tm.tm_year = static_cast<int>(p.date.year - 1900);
    tm.tm_mon = static_cast<int>(p.date.month - 1);
    tm.tm_mday = static_cast<int>(p.date.day);
    tm.tm_hour = static_cast<int>(p.hour);
    tm.tm_min = static_cast<int>(p.minute);
    tm.tm_sec = static_cast<int>(p.second);
    // tm_wday counts from 0 for Sunday, so weekday 1 becomes 0. tm_yday likewise counts from 0.
    tm.tm_wday = static_cast<int>(p.weekday - 1);
    tm.tm_yday = static_cast<int>(p.dayOfYear - 1);
    std::ostringstream out;
    // %x and %X are formatted by the imbued locale, so the text follows the user's settings.
    out.imbue(UserLocale());
    if (date) out << std::put_time(&tm, "%x");
    if (date && time) out << ' ';
    if (time) out << std::put_time(&tm, "%X");
    return out.str();
}
}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Registration
//-----------------------------------------------------------------------------
void RegisterDateFunctions() {
    AddFunctions({
        {"date_current_datetime", [](RValue& r, RInst, RInst, int, RArgs) { r.SetReal(Now()); }, 0},
        {"date_current_date", [](RValue& r, RInst, RInst, int, RArgs) { r.SetReal(std::trunc(Now())); }, 0},
        {"date_current_time",
         [](RValue& r, RInst, RInst, int, RArgs) {
             // The part after trunc is the time of day; this holds because the current moment is
             // after day 0, where the fraction is positive.
             double now = Now();
             r.SetReal(now - std::trunc(now));
         },
         0},
        {"date_create_datetime",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             // If any part is invalid, r is not set at all.
             int64_t y = ArgCount(a, 0), mo = ArgCount(a, 1), d = ArgCount(a, 2);
             int64_t h = ArgCount(a, 3), mi = ArgCount(a, 4), s = ArgCount(a, 5);
             // ((h * 60 + mi) * 60 + s) * 1000 is the ms of the day: 06:00:00 gives 21600000, a
             // quarter day.
             if (ValidDate(y, mo, d) && ValidTime(h, mi, s))
                 r.SetReal(EncodeDateTime(DayNumber(y, mo, d), ((h * 60 + mi) * 60 + s) * 1000));
         },
         6},
        {"date_create_date",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             int64_t y = ArgCount(a, 0), mo = ArgCount(a, 1), d = ArgCount(a, 2);
             if (ValidDate(y, mo, d)) r.SetReal(static_cast<double>(DayNumber(y, mo, d)));
         },
         3},
        {"date_create_time",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             int64_t h = ArgCount(a, 0), mi = ArgCount(a, 1), s = ArgCount(a, 2);
             // The seconds are divided by 86400, so 06:00:00 gives 21600 / 86400 = 0.25.
             if (ValidTime(h, mi, s)) r.SetReal(((h * 60 + mi) * 60 + s) / 86400.0);
         },
         3},
        {"date_valid_datetime",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             // Both parts must be valid, and the bool is stored as 1 or 0.
             r.SetReal(ValidDate(ArgCount(a, 0), ArgCount(a, 1), ArgCount(a, 2)) &&
                       ValidTime(ArgCount(a, 3), ArgCount(a, 4), ArgCount(a, 5)));
         },
         6},
        {"date_valid_date",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(ValidDate(ArgCount(a, 0), ArgCount(a, 1), ArgCount(a, 2)));
         },
         3},
        {"date_valid_time",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(ValidTime(ArgCount(a, 0), ArgCount(a, 1), ArgCount(a, 2)));
         },
         3},
        {"date_inc_year",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(IncMonth(a[0].val, ArgCount(a, 1) * 12)); },
         2},
        {"date_inc_month",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(IncMonth(a[0].val, ArgCount(a, 1))); }, 2},
        {"date_inc_week",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(a[0].val + 7.0 * ArgCount(a, 1)); }, 2},
        {"date_inc_day", [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(a[0].val + ArgCount(a, 1)); },
         2},
        {"date_inc_hour",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             // Hours are added on the linear form so a step across day 0 comes out right. -1.25
             // plus 24 hours is -64800000 + 86400000 = 21600000 ms, which FromLinear gives as
             // 0.25.
             r.SetReal(FromLinear(Linear(a[0].val) + 3600000.0 * ArgCount(a, 1)));
         },
         2},
        {"date_inc_minute",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(FromLinear(Linear(a[0].val) + 60000.0 * ArgCount(a, 1)));
         },
         2},
        {"date_inc_second",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(FromLinear(Linear(a[0].val) + 1000.0 * ArgCount(a, 1)));
         },
         2},
        {"date_get_year",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(DatePart(a, 0, [](const RParts& p) { return p.date.year; }));
         },
         1},
        {"date_get_month",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(DatePart(a, 0, [](const RParts& p) { return p.date.month; }));
         },
         1},
        {"date_get_day",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(DatePart(a, 0, [](const RParts& p) { return p.date.day; }));
         },
         1},
        {"date_get_hour",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(DatePart(a, 0, [](const RParts& p) { return p.hour; }));
         },
         1},
        {"date_get_minute",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(DatePart(a, 0, [](const RParts& p) { return p.minute; }));
         },
         1},
        {"date_get_second",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(DatePart(a, 0, [](const RParts& p) { return p.second; }));
         },
         1},
        {"date_get_week", [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(DatePart(a, 0, IsoWeek)); },
         1},
        {"date_get_weekday",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(DatePart(a, 0, [](const RParts& p) { return p.weekday; }));
         },
         1},
        {"date_get_day_of_year",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(DatePart(a, 0, [](const RParts& p) { return p.dayOfYear; }));
         },
         1},
        {"date_get_hour_of_year",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             // At 03:00 on day 2 of the year this gives (2 - 1) * 24 + 3 = 27.
             r.SetReal(DatePart(a, 0, [](const RParts& p) { return (p.dayOfYear - 1) * 24 + p.hour; }));
         },
         1},
        {"date_get_minute_of_year",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(DatePart(
                 a, 0, [](const RParts& p) { return ((p.dayOfYear - 1) * 24 + p.hour) * 60 + p.minute; }));
         },
         1},
        {"date_get_second_of_year",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(DatePart(a, 0, [](const RParts& p) {
                 return (((p.dayOfYear - 1) * 24 + p.hour) * 60 + p.minute) * 60 + p.second;
             }));
         },
         1},
        {"date_year_span",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(Span(a[0].val, a[1].val, 365.25)); }, 2},
        {"date_month_span",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(Span(a[0].val, a[1].val, 30.4375)); }, 2},
        {"date_week_span",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(Span(a[0].val, a[1].val, 7)); }, 2},
        {"date_day_span",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(Span(a[0].val, a[1].val, 1)); }, 2},
        {"date_hour_span",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(Span(a[0].val, a[1].val, 1.0 / 24)); }, 2},
        {"date_minute_span",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(Span(a[0].val, a[1].val, 1.0 / 1440)); }, 2},
        {"date_second_span",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(Span(a[0].val, a[1].val, 1.0 / 86400)); }, 2},
        {"date_compare_datetime",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             // The comparison is made on the linear line because the stored reals do not order by
             // time before day 0. -1.5 is day -1 at 12:00, which is later than -1.25, day -1 at
             // 06:00, even though -1.5 < -1.25.
             r.SetReal(Compare(Linear(a[0].val), Linear(a[1].val)));
         },
         2},
        {"date_compare_date",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             // Only the day part is compared, so -1.25 and -1.5 count as equal.
             r.SetReal(Compare(Stamp(a[0].val).day, Stamp(a[1].val).day));
         },
         2},
        {"date_compare_time",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             // Only the milliseconds of the day are compared: -1.25 and 0.25 both hold 21600000
             // and count as equal.
             r.SetReal(Compare(Stamp(a[0].val).ms, Stamp(a[1].val).ms));
         },
         2},
        {"date_date_of", [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(std::trunc(a[0].val)); }, 1},
        {"date_time_of",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(a[0].val - std::trunc(a[0].val)); }, 1},
        {"date_datetime_string",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             // The time is added only when the time of day is not midnight, so a whole-day value
             // prints the date alone.
             r.SetString(LocaleText(a[0].val, true, Stamp(a[0].val).ms != 0));
         },
         1},
        {"date_date_string",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetString(LocaleText(a[0].val, true, false)); }, 1},
        {"date_time_string",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetString(LocaleText(a[0].val, false, true)); }, 1},
        {"date_days_in_month",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(DatePart(
                 a, 0, [](const RParts& p) -> int64_t { return DaysInMonth(p.date.year, p.date.month); }));
         },
         1},
        {"date_days_in_year",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(
                 DatePart(a, 0, [](const RParts& p) -> int64_t { return IsLeap(p.date.year) ? 366 : 365; }));
         },
         1},
        {"date_leap_year",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(DatePart(a, 0, [](const RParts& p) -> int64_t { return IsLeap(p.date.year); }));
         },
         1},
        {"date_is_today",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             RStamp s = Stamp(a[0].val);
             // Today is the local day taken from Now, and an invalid argument is never today.
             r.SetReal(s.valid && s.day == Stamp(Now()).day);
         },
         1},
    });
}
