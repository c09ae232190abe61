/*
 * Converts both attribute structs to and from JSON through the to_json and from_json functions
 * that nlohmann::json finds by argument type. For a single item, a field is written only when it
 * is present, and a missing key reads back as none, so absent and zero stay distinct on a round
 * trip. The file-system struct has plain numbers instead: its keys are written unconditionally and
 * a missing one reads as 0.
 */
#include "Common/FileManager/FileAttributes.h"

namespace {

using Clock = std::chrono::system_clock;

double secondsSince1970(Clock::time_point date)
{
    // The double keeps the fraction: a date 1.5 s after the epoch gives 1.5, not 1.
    return std::chrono::duration<double>(date.time_since_epoch()).count();
}

Clock::time_point dateFromSeconds(double seconds)
{
    // The cast truncates to the clock's tick. Near present-day dates a double resolves only about
    // 0.2 microseconds, so a date with finer ticks may come back slightly different; don't rely on
    // exact equality after a round trip.
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
}

template <typename T>
void put(nlohmann::json& json, const char* key, const std::optional<T>& value)
{
    if (value)
        json[key] = *value;
}

template <typename T>
void take(const nlohmann::json& json, const char* key, std::optional<T>& value)
{
    // An explicit null counts as absent. A value of another type, such as a text where a number
    // belongs, makes get throw nlohmann's type_error.
    if (auto it = json.find(key); it != json.end() && !it->is_null())
        value = it->get<T>();
}

void putDate(nlohmann::json& json, const char* key, const std::optional<Clock::time_point>& value)
{
    if (value)
        json[key] = secondsSince1970(*value);
}

void takeDate(const nlohmann::json& json, const char* key, std::optional<Clock::time_point>& value)
{
    // Stricter than take: a date that is not a number is skipped and does not throw.
    if (auto it = json.find(key); it != json.end() && it->is_number())
        value = dateFromSeconds(it->get<double>());
}

}  // namespace

void to_json(nlohmann::json& json, const FileAttributes& attributes)
{
    // Without this, attributes with no present field would leave the value null rather than an
    // empty object.
    json = nlohmann::json::object();
    put(json, "NSFileType", attributes.type);
    put(json, "NSFileSize", attributes.size);
    // Written as a plain number, so mode 0600 appears in the JSON as 384.
    put(json, "NSFilePosixPermissions", attributes.posixPermissions);
    putDate(json, "NSFileModificationDate", attributes.modificationDate);
    putDate(json, "NSFileCreationDate", attributes.creationDate);
    put(json, "NSFileOwnerAccountID", attributes.ownerAccountID);
    put(json, "NSFileGroupOwnerAccountID", attributes.groupOwnerAccountID);
    put(json, "NSFileReferenceCount", attributes.referenceCount);
    put(json, "NSFileSystemNumber", attributes.systemNumber);
    put(json, "NSFileSystemFileNumber", attributes.systemFileNumber);
}

void from_json(const nlohmann::json& json, FileAttributes& attributes)
{
    // Clearing first keeps old fields of a reused target from surviving; a value that is no object
    // then yields attributes with every field absent.
    attributes = {};
    if (!json.is_object())
        return;
    take(json, "NSFileType", attributes.type);
    take(json, "NSFileSize", attributes.size);
    take(json, "NSFilePosixPermissions", attributes.posixPermissions);
    takeDate(json, "NSFileModificationDate", attributes.modificationDate);
    takeDate(json, "NSFileCreationDate", attributes.creationDate);
    take(json, "NSFileOwnerAccountID", attributes.ownerAccountID);
    take(json, "NSFileGroupOwnerAccountID", attributes.groupOwnerAccountID);
    take(json, "NSFileReferenceCount", attributes.referenceCount);
    take(json, "NSFileSystemNumber", attributes.systemNumber);
    take(json, "NSFileSystemFileNumber", attributes.systemFileNumber);
}

void to_json(nlohmann::json& json, const FileSystemAttributes& attributes)
{
    json = {{"NSFileSystemSize", attributes.systemSize},
            {"NSFileSystemFreeSize", attributes.systemFreeSize},
            {"NSFileSystemNodes", attributes.systemNodes},
            {"NSFileSystemFreeNodes", attributes.systemFreeNodes},
            {"NSFileSystemNumber", attributes.systemNumber}};
}

void from_json(const nlohmann::json& json, FileSystemAttributes& attributes)
{
    attributes = {};
    if (!json.is_object())
        return;
    // The default's type decides what value() returns, so it must stay 64 bits wide: a plain 0
    // would read sizes as int.
    attributes.systemSize = json.value("NSFileSystemSize", std::uint64_t{0});
    attributes.systemFreeSize = json.value("NSFileSystemFreeSize", std::uint64_t{0});
    attributes.systemNodes = json.value("NSFileSystemNodes", std::uint64_t{0});
    attributes.systemFreeNodes = json.value("NSFileSystemFreeNodes", std::uint64_t{0});
    attributes.systemNumber = json.value("NSFileSystemNumber", std::uint64_t{0});
}
