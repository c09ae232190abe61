/*
 * Turns the stored counts and flags into one status and one line of text, and converts them to and
 * from JSON. status and statusDescription each walk the same ranking of conditions, so a change to
 * the order in one must be made in the other too. The text comes either from fixed lines, loaded
 * on first use and kept, or, while files upload, from a format filled with the count and the size
 * that sizeOf works out.
 */
#include "Services/SyncStatusService/OVSyncStatusInfo.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

#include "Platform/Localization/LocalizedStrings.h"

namespace {

// The highest integer that decode casts to SyncError; it has to follow the enum when a value is
// added.
constexpr int kLastSyncError = 5;

// The fixed lines, looked up once per process.
struct FixedLines {
    std::string syncDisabled;
    std::string offline;
    std::string updating;
    std::string limitedAccess;
    std::map<SyncError, std::string> errors;
};

const FixedLines& fixedLines()
{
    // The first call fills the static, and C++ makes concurrent first callers wait for it. Later
    // calls get the same texts, even if the language changes while the process runs.
    static const FixedLines lines = [] {
        auto text = [](const char* key, const char* english) {
            return localizedString(OVSyncStatusInfo::kStringTable, key, english);
        };
        FixedLines made;
        made.syncDisabled = text("com.orvane.widget.status.syncDisabled", "Offline");
        made.offline = text("com.orvane.widget.status.offline", "No connection");
        made.updating = text("com.orvane.widget.status.updating", "Updating...");
        made.limitedAccess = text("com.orvane.widget.status.limitedAccess", "Offline with limited access");
        made.errors = {
            {SyncError::none, text("com.orvane.widget.status.upToDate", "Sync completed")},
            {SyncError::filesLimit,
             text("com.orvane.widget.status.filesLimitReached", "Sync fewer folders for better performance.")},
            {SyncError::insufficientSpace,
             text("com.orvane.widget.status.insufficientSpace", "Not enough disk space to update files")},
            {SyncError::lowDiskSpace,
             text("com.orvane.widget.status.lowDiskSpace", "Disk space has reached the threshold configured by admin")},
            {SyncError::invalidCertificate,
             text("com.orvane.widget.status.invalidCertificate", "Unable to connect, contact your admin.")},
            {SyncError::missingSnapshot, text("com.orvane.widget.status.noSnapshot", "Synchronisation error.")},
        };
        return made;
    }();
    return lines;
}

// Fills a printf-style format with the three arguments in order: an integer, a floating-point number and
// a text. The conversions the format holds decide how each is shown; a format without conversions (the
// English default) comes back unchanged.
std::string fillFormat(const std::string& format, std::int64_t count, double size, const std::string& unit)
{
    std::string result;
    for (size_t index = 0; index < format.size(); ++index) {
        char character = format[index];
        // A "%" at the very end starts no conversion and is kept as text.
        if (character != '%' || index + 1 == format.size()) {
            result += character;
            continue;
        }
        // "%%", or a conversion with optional flags, width, precision and length ("%ld", "%.1f", "%@").
        size_t end = index + 1;
        if (format[end] == '%') {
            result += '%';
            index = end;
            continue;
        }
        // Skips everything that may stand between "%" and the conversion letter, so end stops on
        // the letter.
        while (end < format.size() && std::string_view("-+ #0123456789.hlLqjzt$").find(format[end]) != std::string_view::npos)
            ++end;
        // The text ran out before a conversion letter, so the rest is copied as it stands.
        if (end == format.size()) {
            result += format.substr(index);
            break;
        }
        std::string conversionText = format.substr(index, end - index);
        char conversion = format[end];
        char buffer[128];
        std::string piece;
        if (conversion == 'd' || conversion == 'i' || conversion == 'u') {
            // The count is printed as long long whatever length the format names, since "%d" would
            // not match a 64-bit argument. Flags and width are dropped as well.
            std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(count));
            piece = buffer;
        } else if (conversion == 'f' || conversion == 'g' || conversion == 'e') {
            // Rebuilds the conversion from flags, width and precision only. Length letters must
            // go, because "%Lf" would make snprintf read a long double where a double is passed.
            std::string numeric = "%";
            for (char c : conversionText.substr(1))
                if (std::string_view("-+ #0123456789.").find(c) != std::string_view::npos)
                    numeric += c;
            numeric += conversion;
            std::snprintf(buffer, sizeof buffer, numeric.c_str(), size);
            piece = buffer;
        } else if (conversion == '@' || conversion == 's') {
            // Inserted directly, as "%@" is no conversion that snprintf knows.
            piece = unit;
        } else {
            // An unknown conversion stays visible in the result and uses up no value.
            piece = format.substr(index, end - index + 1);
        }
        result += piece;
        index = end;
    }
    return result;
}

}  // namespace

const char* toString(SyncStatus status)
{
    switch (status) {
    case SyncStatus::updating: return "updating";
    case SyncStatus::error: return "error";
    case SyncStatus::offline: return "offline";
    case SyncStatus::limitedAccess: return "limitedAccess";
    case SyncStatus::syncDisabled: return "syncDisabled";
    case SyncStatus::upToDate: return "upToDate";
    }
    // Reached only by an integer cast to SyncStatus that matches none of its values.
    return "unknown";
}

// The parameters are in another order than the members and the JSON keys, and neighbouring ones
// share a type, so the compiler does not notice two swapped counts or flags.
OVSyncStatusInfo::OVSyncStatusInfo(std::int64_t uploading, std::int64_t remainingBytes, SyncError syncError,
                               std::int64_t allSkippedFiles, std::int64_t newSkippedFiles, bool connected,
                               bool limitedAccess, bool syncDisabled, bool syncing)
    : m_syncing(syncing), m_syncDisabled(syncDisabled), m_syncError(syncError), m_allSkippedFiles(allSkippedFiles),
      m_newSkippedFiles(newSkippedFiles), m_uploading(uploading), m_remainingBytes(remainingBytes),
      m_connected(connected), m_limitedAccess(limitedAccess)
{
}

std::optional<OVSyncStatusInfo> OVSyncStatusInfo::decode(const nlohmann::json& encoded)
{
    if (!encoded.is_object())
        return std::nullopt;
    // Each key is checked before it is read, since operator[] on a const object needs the key to
    // exist. Types are strict: 1 is not taken for true, nor 3.0 for a count.
    for (const char* key : {"syncing", "syncDisabled", "connected", "limitedAccess"})
        if (!encoded.contains(key) || !encoded[key].is_boolean())
            return std::nullopt;
    for (const char* key : {"syncError", "allSkippedFiles", "newSkippedFiles", "uploading", "remainingBytes"})
        if (!encoded.contains(key) || !encoded[key].is_number_integer())
            return std::nullopt;
    // The range is tested on the wide integer, before the cast to the enum.
    auto error = encoded["syncError"].get<std::int64_t>();
    if (error < 0 || error > kLastSyncError)
        return std::nullopt;
    return OVSyncStatusInfo(encoded["uploading"].get<std::int64_t>(), encoded["remainingBytes"].get<std::int64_t>(),
                          static_cast<SyncError>(error), encoded["allSkippedFiles"].get<std::int64_t>(),
                          encoded["newSkippedFiles"].get<std::int64_t>(), encoded["connected"].get<bool>(),
                          encoded["limitedAccess"].get<bool>(), encoded["syncDisabled"].get<bool>(),
                          encoded["syncing"].get<bool>());
}

nlohmann::ordered_json OVSyncStatusInfo::encode() const
{
    // ordered_json keeps the order of insertion. The error is written as an integer, which is what
    // decode asks for; the status is not stored, as it follows from these fields.
    nlohmann::ordered_json ordered = {
        {"syncing", m_syncing},
        {"syncDisabled", m_syncDisabled},
        {"syncError", static_cast<int>(m_syncError)},
        {"allSkippedFiles", m_allSkippedFiles},
        {"newSkippedFiles", m_newSkippedFiles},
        {"uploading", m_uploading},
        {"remainingBytes", m_remainingBytes},
        {"connected", m_connected},
        {"limitedAccess", m_limitedAccess},
    };
    return ordered;
}

SyncStatus OVSyncStatusInfo::status() const
{
    if (m_syncDisabled)
        return SyncStatus::syncDisabled;
    if (!m_connected)
        return SyncStatus::offline;
    // Activity hides an error: with 3 uploads and filesLimit set the status is updating, and it
    // turns to error once the uploads and the batch have ended.
    if (m_uploading >= 1 || m_syncing)
        return SyncStatus::updating;
    if (m_syncError != SyncError::none)
        return SyncStatus::error;
    if (m_limitedAccess)
        return SyncStatus::limitedAccess;
    return SyncStatus::upToDate;
}

std::pair<double, std::string> OVSyncStatusInfo::sizeOf(std::int64_t bytes)
{
    struct Unit {
        const char* name;
        double divisor;
        double precision;
    };
    // Largest unit first, as the first value of at least 1 wins. The precision is the factor used
    // in rounding: 10 keeps one decimal, 1 keeps none.
    static constexpr Unit kUnits[] = {{"GB", 1e9, 10}, {"MB", 1e6, 10}, {"KB", 1e3, 1}};
    for (const auto& unit : kUnits) {
        double value = std::round(static_cast<double>(bytes) * unit.precision / unit.divisor) / unit.precision;
        if (value >= 1)
            return {value, unit.name};
    }
    // Zero and other counts too small for a whole KB end here, so a running upload does not show a
    // size of 0.
    return {1, "KB"};
}

std::string OVSyncStatusInfo::statusDescription() const
{
    const auto& lines = fixedLines();
    if (m_syncDisabled)
        return lines.syncDisabled;
    if (!m_connected)
        return lines.offline;
    if (m_uploading > 0) {
        auto [size, unit] = sizeOf(m_remainingBytes);
        // The count is passed to the lookup as well as to fillFormat. The English default holds no
        // "%", so it leaves fillFormat unchanged and is completed by the replacements below.
        auto format = localizedString(kStringTable, "com.orvane.widget.status.updatingItems", "X files / file syncing (Y Z)",
                                     {static_cast<std::int64_t>(m_uploading)});
        auto line = fillFormat(format, m_uploading, size, unit);
        // The built-in text names its values by letters: X the count (with "file" or "files" by it), Y Z
        // the size and its unit.
        if (auto at = line.find("X files / file"); at != std::string::npos)
            line.replace(at, 14, std::to_string(m_uploading) + (m_uploading == 1 ? " file" : " files"));
        // With 3 files and 2500000 bytes the default text ends up as "3 files syncing (2.5 MB)". 5
        // is the length of "(Y Z)", as 14 is that of "X files / file" above.
        if (auto at = line.find("(Y Z)"); at != std::string::npos) {
            char sizeText[64];
            std::snprintf(sizeText, sizeof sizeText, "(%.1f %s)", size, unit.c_str());
            line.replace(at, 5, sizeText);
        }
        // A whole size reads without its decimal ("1 MB", not "1.0 MB").
        for (auto found = line.find(".0"); found != std::string::npos; found = line.find(".0"))
            line.erase(found, 2);
        return line;
    }
    // A batch without counted uploads has no number or size to show, hence the plain line.
    if (m_syncing)
        return lines.updating;
    // Limited access is mentioned only when there is no error, as in status.
    if (m_syncError == SyncError::none)
        return m_limitedAccess ? lines.limitedAccess : lines.errors.at(SyncError::none);
    auto found = lines.errors.find(m_syncError);
    return found != lines.errors.end() ? found->second : lines.errors.at(SyncError::none);
}
