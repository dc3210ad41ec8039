/*
 * Converts record kinds to and from their stored names, formats and parses the UTC timestamp text
 * used in records, and gathers the local user and host name. Kinds are looked up linearly in one
 * table, so each name maps both ways.
 */
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include "store/history_store.h"

namespace store {

namespace {

constexpr std::array<std::pair<RecordKind, std::string_view>, 6> kKindNames{{
    {RecordKind::Connect, "connect"},
    {RecordKind::Upload, "upload"},
    {RecordKind::Write, "write"},
    {RecordKind::Download, "download"},
    {RecordKind::Run, "run"},
    {RecordKind::Outcome, "outcome"},
}};

// Reads exactly `digits` decimal digits at `at`.
std::optional<int> digitsAt(std::string_view text, std::size_t at, std::size_t digits) {
    // Reading past the end is refused, so callers can probe fixed offsets of short text without
    // checking its length first.
    if (at + digits > text.size()) return std::nullopt;
    int value = 0;
    const char* first = text.data() + at;
    const auto [end, error] = std::from_chars(first, first + digits, value);
    // from_chars stops at the first character that is not a digit. Requiring it to consume the
    // whole field rejects partly numeric fields such as "1x".
    if (error != std::errc{} || end != first + digits) return std::nullopt;
    return value;
}

} // namespace

std::string_view kindName(RecordKind kind) {
    for (const auto& [each, name] : kKindNames)
        if (each == kind) return name;
    // Only reached for a value outside the six enumerators.
    return "unknown";
}

std::optional<RecordKind> kindNamed(std::string_view name) {
    for (const auto& [kind, each] : kKindNames)
        if (each == name) return kind;
    return std::nullopt;
}

std::string utcText(TimePoint time) {
    using namespace std::chrono;
    // Flooring to days leaves a time of day in [0, 24h), also before 1970. Example: 1500 ms before
    // the epoch gives day -1 plus 86398500 ms, i.e. "1969-12-31T23:59:58.500Z".
    const auto day = floor<days>(time);
    const year_month_day date{day};
    // hh_mm_ss over milliseconds yields a three-digit subsecond count, matching %03d.
    const hh_mm_ss clock{time - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), int(clock.hours().count()), int(clock.minutes().count()),
                  int(clock.seconds().count()), int(clock.subseconds().count()));
    return text;
}

std::optional<TimePoint> parseUtcText(std::string_view text) {
    using namespace std::chrono;
    // One trailing 'Z' is dropped, so "…Z" and the bare form parse alike.
    if (!text.empty() && text.back() == 'Z') text.remove_suffix(1);
    const auto year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    // The digit checks have already confirmed the text reaches index 9, so text[4] and text[7] are
    // in range.
    if (!year || !month || !day || text[4] != '-' || text[7] != '-') return std::nullopt;
    const year_month_day date{std::chrono::year{*year}, std::chrono::month(unsigned(*month)),
                              std::chrono::day(unsigned(*day))};
    // Dates that do not exist, such as 2026-02-30, are refused.
    if (!date.ok()) return std::nullopt;
    TimePoint time{sys_days{date}};
    // Ten characters is a date alone, giving its midnight UTC.
    if (text.size() == 10) return time;
    const auto hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2);
    // A 'T' or a space separates date and time. Hours and minutes are range-checked here because
    // they are added as durations, which would otherwise carry silently.
    if ((text[10] != 'T' && text[10] != ' ') || !hour || !minute || text[13] != ':' || *hour > 23 || *minute > 59)
        return std::nullopt;
    time += hours{*hour} + minutes{*minute};
    if (text.size() == 16) return time;
    const auto second = digitsAt(text, 17, 2);
    // A second of 60 is accepted and carries into the next minute.
    if (text[16] != ':' || !second || *second > 60) return std::nullopt;
    time += seconds{*second};
    if (text.size() == 19) return time;
    const auto millis = digitsAt(text, 20, 3);
    // Milliseconds need exactly three digits with nothing after them.
    if (text[19] != '.' || !millis || text.size() != 23) return std::nullopt;
    return time + milliseconds{*millis};
}

Origin localOrigin() {
    Origin origin;
    // The effective user's password entry is preferred, and USER is used only when that lookup
    // yields no name.
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name)
        origin.user = entry->pw_name;
    else if (const char* user = std::getenv("USER"))
        origin.user = user;
    // The buffer is zeroed and one byte held back, so the name stays terminated even if
    // gethostname truncates without writing a terminator.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) origin.host = host;
    return origin;
}

} // namespace store
