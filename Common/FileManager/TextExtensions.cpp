/*
 * Checks e-mail texts, writes and reads dates as used in HTTP headers, and draws texts and values
 * from JSON. Reading a date tries three formats in turn through parseWith, with the C locale held
 * on the thread for all the attempts. Writing one takes its names from fixed tables and so needs
 * no locale change. Input that cannot be handled gives false, none or a fallback value.
 */
#include "Common/FileManager/TextExtensions.h"

#include <clocale>
#include <cstring>
#include <ctime>
#include <locale.h>
#include <regex>

namespace {

using Clock = std::chrono::system_clock;

// libstdc++'s regex matcher recurses per character; a text this long is no address and must not exhaust
// the stack.
constexpr size_t kLongestCheckedEmail = 1024;

// Indexed by tm_wday, where 0 is Sunday, as the months below are by tm_mon, where 0 is January;
// the order must stay.
constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Puts the C locale in force on this thread for the lifetime of the object, so that month and day
// names parse in English whatever locale the process has set.
class ScopedCLocale {
public:
    ScopedCLocale()
    {
        // uselocale changes this thread only, unlike setlocale. If newlocale fails, parsing goes
        // on in the locale already in force.
        m_locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        if (m_locale)
            m_previous = ::uselocale(m_locale);
    }
    ~ScopedCLocale()
    {
        // The previous locale must be back in force before the free, because freeing a locale
        // still in use is undefined.
        if (m_locale) {
            ::uselocale(m_previous);
            ::freelocale(m_locale);
        }
    }
    // A copy would free the same locale twice.
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t m_locale = static_cast<locale_t>(0);
    locale_t m_previous = static_cast<locale_t>(0);
};

const char* skipBlanks(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    return text;
}

// Seconds east of GMT for a zone text; none for a zone this parser does not know.
std::optional<long> zoneOffset(const std::string& zone)
{
    if (zone == "GMT" || zone == "UTC" || zone == "UT" || zone == "Z")
        return 0;
    // Sign and four digits: "+0530" gives 5 * 3600 + 30 * 60 = 19800, "-0800" gives -28800. The
    // digit check also ensures that std::stol below cannot throw.
    if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-') &&
        zone.find_first_not_of("0123456789", 1) == std::string::npos) {
        long hours = std::stol(zone.substr(1, 2));
        long minutes = std::stol(zone.substr(3, 2));
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        long offset = hours * 3600 + minutes * 60;
        return zone[0] == '-' ? -offset : offset;
    }
    return std::nullopt;
}

// Succeeds only when the text is used up apart from trailing blanks. With `zoned`, one zone word
// must follow the part that `format` covers; a missing zone fails too, since zoneOffset does not
// accept an empty word.
std::optional<Clock::time_point> parseWith(const std::string& text, const char* format, bool zoned)
{
    struct tm fields {};
    const char* rest = ::strptime(text.c_str(), format, &fields);
    if (!rest)
        return std::nullopt;
    rest = skipBlanks(rest);
    time_t seconds = 0;
    if (zoned) {
        const char* end = rest;
        while (*end && *end != ' ' && *end != '\t')
            ++end;
        auto offset = zoneOffset(std::string(rest, end));
        if (!offset || *skipBlanks(end) != '\0')
            return std::nullopt;
        // timegm takes the fields as GMT, so the offset comes off afterwards: 12:00:00 +0200
        // becomes 10:00:00 GMT.
        seconds = ::timegm(&fields) - *offset;
    } else {
        if (*rest != '\0')
            return std::nullopt;
        // Has mktime work out whether daylight saving time applies; the zero from the
        // initialization would claim that it does not.
        fields.tm_isdst = -1;
        seconds = ::mktime(&fields);
    }
    return Clock::from_time_t(seconds);
}

}  // namespace

bool isValidEmail(const std::string& text)
{
    // Compiled once, on the first call. regex_match needs the entire text to fit, so "user@host"
    // fails for want of a dot and a final part of at least two letters.
    static const std::regex pattern(R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,64})");
    return text.size() <= kLongestCheckedEmail && std::regex_match(text, pattern);
}

std::string RFC823Date(Clock::time_point date)
{
    // Floor rounds to the earlier second before 1970 as well: half a second before the epoch
    // becomes -1, written as "Wed, 31 Dec 1969 23:59:59 GMT".
    time_t seconds = Clock::to_time_t(std::chrono::floor<std::chrono::seconds>(date));
    struct tm fields {};
    ::gmtime_r(&seconds, &fields);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDayNames[fields.tm_wday],
                  fields.tm_mday, kMonthNames[fields.tm_mon], fields.tm_year + 1900, fields.tm_hour, fields.tm_min,
                  fields.tm_sec);
    return buffer;
}

std::optional<Clock::time_point> dateFromRFC1123(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    ScopedCLocale cLocale;
    if (auto date = parseWith(*text, "%a, %d %b %Y %H:%M:%S", true))
        return date;
    // The form with dashes and a two-digit year; strptime puts 69 to 99 in the 1900s and 00 to 68
    // in the 2000s.
    if (auto date = parseWith(*text, "%A, %d-%b-%y %H:%M:%S", true))
        return date;
    return parseWith(*text, "%a %b %e %H:%M:%S %Y", false);
}

std::string jsonString(const nlohmann::json& dictionary)
{
    try {
        // dump throws when a string in the value is not valid UTF-8.
        return dictionary.dump();
    } catch (const nlohmann::json::exception&) {
        return "{}";
    }
}

nlohmann::json ov_stringValueForKey(const nlohmann::json& dictionary, const std::string& key)
{
    if (!dictionary.is_object())
        return "";
    auto it = dictionary.find(key);
    if (it == dictionary.end() || it->is_null())
        return "";
    // Returned with its own JSON type: a stored 5 comes back as the number, not as "5".
    return *it;
}
