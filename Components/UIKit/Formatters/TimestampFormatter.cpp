/*
 * Writes dates in two ways: as an age relative to a reference time, and as an absolute local date
 * laid out by a pattern. The age takes the largest unit that fits at least once and fills its
 * count into a localized text. The absolute forms choose a localized pattern and pass it to one
 * small interpreter of date letters.
 */
#include "Components/UIKit/Formatters/TimestampFormatter.h"

#include <ctime>
#include <regex>

#include "Platform/Localization/LocalizedStrings.h"

namespace {

// Fills the format text's one integer argument; a text without one is used as it is.
std::string filled(const std::string& format, long count)
{
    // Matches such forms as "%d", "%lu", "%lld", "%@" and "%1$d"; only the first match is
    // replaced.
    static const std::regex argument("%(?:1\\$)?(?:l{0,2}[du]|@)");
    std::smatch match;
    if (!std::regex_search(format, match, argument))
        return format;
    // The count is spliced in as text, so a translation is never run as a printf format.
    return match.prefix().str() + std::to_string(count) + match.suffix().str();
}

std::tm localTime(std::chrono::system_clock::time_point date)
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return parts;
}

}  // namespace

std::string TimestampFormatter::string(Clock::time_point date, Clock::time_point reference)
{
    using namespace std::chrono;
    auto elapsed = reference - date;
    struct Unit {
        Clock::duration length;
        const char* key;
        const char* text;
        const char* singular;
        const char* plural;
    };
    const Unit units[] = {
        {hours(24), "com.orvane.widget.timestamp.days", "X day / days ago", "day", "days"},
        {hours(1), "com.orvane.widget.timestamp.hours", "X hour / hours ago", "hour", "hours"},
        {minutes(1), "com.orvane.widget.timestamp.minutes", "X minute / minutes ago", "minute", "minutes"},
    };
    // Largest unit first: with minutes in front, two hours would read as 120 minutes.
    for (const auto& unit : units) {
        // The division drops the remainder: 47 hours count as 1 day, 90 minutes as 1 hour. A date
        // after the reference gives counts of zero or less for each unit and ends at the seconds
        // text.
        long count = static_cast<long>(elapsed / unit.length);
        if (count < 1)
            continue;
        std::string text = localizedString("Widget", unit.key, unit.text, {count});
        // The built-in text names the forms for the translators; shown as it is it would read
        // "X hour / hours ago": without a translation the English form is written with the count.
        if (text == unit.text)
            return std::to_string(count) + " " + (count == 1 ? unit.singular : unit.plural) + " ago";
        return filled(text, count);
    }
    // Kept after the first lookup, unlike the unit texts above, which are looked up on each call.
    static const std::string seconds =
        localizedString("Widget", "com.orvane.widget.timestamp.seconds", "A few seconds ago");
    return seconds;
}

std::string TimestampTooltipFormatter::string(std::chrono::system_clock::time_point date,
                                              std::chrono::system_clock::time_point now)
{
    static const std::string withoutYear =
        localizedString("Generic", "com.orvane.generic.format.timestampWithoutYear", "MMM d, HH:mm");
    static const std::string withYear =
        localizedString("Generic", "com.orvane.generic.format.timestampWithYear", "MMM d, yyyy, HH:mm");
    // Both years are taken in local time, so around New Year the choice follows the user's time
    // zone, not UTC.
    return format(date, localTime(date).tm_year == localTime(now).tm_year ? withoutYear : withYear);
}

std::string TimestampTooltipFormatter::absoluteDate(std::chrono::system_clock::time_point date)
{
    static const std::string pattern =
        localizedString("Generic", "com.orvane.generic.format.absoluteDate", "MMM d, yyyy h:mm a");
    return format(date, pattern);
}

std::string TimestampTooltipFormatter::format(std::chrono::system_clock::time_point date, const std::string& pattern)
{
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    auto parts = localTime(date);
    auto two = [](int value) { return (value < 10 ? "0" : "") + std::to_string(value); };
    std::string out;
    for (std::size_t index = 0; index < pattern.size();) {
        char c = pattern[index];
        // Equal neighbouring characters form one field, and the run's length selects its width.
        std::size_t run = 1;
        while (index + run < pattern.size() && pattern[index + run] == c)
            ++run;
        // Quoted text is copied literally without its quotes, so letters in it are not read as
        // fields; an unclosed quote runs to the end of the pattern.
        if (c == '\'') {
            auto end = pattern.find('\'', index + 1);
            out += pattern.substr(index + 1, (end == std::string::npos ? pattern.size() : end) - index - 1);
            index = end == std::string::npos ? pattern.size() : end + 1;
            continue;
        }
        switch (c) {
        // tm_mon counts from 0. For March, "MMM" gives "Mar", "MM" gives "03" and "M" gives "3".
        case 'M': out += run >= 3 ? months[parts.tm_mon] : (run == 2 ? two(parts.tm_mon + 1) : std::to_string(parts.tm_mon + 1)); break;
        case 'd': out += run >= 2 ? two(parts.tm_mday) : std::to_string(parts.tm_mday); break;
        // tm_year counts from 1900: 124 gives "24" for "yy" and "2024" for other run lengths.
        case 'y': out += run == 2 ? two((parts.tm_year + 1900) % 100) : std::to_string(parts.tm_year + 1900); break;
        case 'H': out += run >= 2 ? two(parts.tm_hour) : std::to_string(parts.tm_hour); break;
        case 'h': {
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            int hour = parts.tm_hour % 12 == 0 ? 12 : parts.tm_hour % 12;
            out += run >= 2 ? two(hour) : std::to_string(hour);
            break;
        }
        // Minutes and seconds are padded to two digits even for a single letter.
        case 'm': out += two(parts.tm_min); break;
        case 's': out += two(parts.tm_sec); break;
        case 'a': out += parts.tm_hour < 12 ? "AM" : "PM"; break;
        // Spaces, punctuation and unknown letters are copied as they stand.
        default: out += pattern.substr(index, run); break;
        }
        index += run;
    }
    return out;
}
