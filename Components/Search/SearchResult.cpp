/*
 * Converts one search hit between JSON and SearchResult. decode checks the required fields first
 * and returns an error for them, then reads the optional ones, leaving the default wherever a
 * value is absent or of the wrong kind. encode writes the same keys, so its output can be read by
 * decode.
 */
#include "Components/Search/SearchResult.h"
#include "Common/CloudPath/CloudPath.h"

namespace {

Error decodingError(const std::string& message) { return Error::make(SearchResult::kErrorDomain, 1, message); }

}  // namespace

Expected<SearchResult> SearchResult::decode(const nlohmann::json& json)
{
    if (!json.is_object())
        return makeUnexpected(decodingError("a result is not an object"));
    auto path = json.find("path");
    if (path == json.end() || !path->is_string())
        return makeUnexpected(decodingError("a result lacks \"path\""));
    auto modified = json.find("lastModifiedTimestamp");
    if (modified == json.end() || !modified->is_number())
        return makeUnexpected(decodingError("a result lacks \"lastModifiedTimestamp\""));
    SearchResult result;
    result.path = path->get<std::string>();
    // The number is read as a double, so integers and fractions are both accepted: 1500 becomes
    // 1.5 seconds after the epoch.
    result.lastModified = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double, std::milli>(modified->get<double>())));
    if (auto entryId = json.find("entryId"); entryId != json.end() && entryId->is_string())
        result.entryId = entryId->get<std::string>();
    // Only the exact word "folder" changes the kind; a missing, unknown or non-string type stays a
    // file.
    if (auto type = json.find("type"); type != json.end() && type->is_string() && type->get<std::string>() == "folder")
        result.kind = Kind::folder;
    // An author needs both names as strings. With only "firstName" present, owner stays empty
    // instead of being half filled.
    if (auto owner = json.find("owner"); owner != json.end() && owner->is_object()) {
        auto first = owner->find("firstName");
        auto last = owner->find("lastName");
        if (first != owner->end() && first->is_string() && last != owner->end() && last->is_string())
            result.owner = Owner{first->get<std::string>(), last->get<std::string>()};
    }
    return result;
}

nlohmann::json SearchResult::encode() const
{
    auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(lastModified.time_since_epoch()).count();
    nlohmann::json json = nlohmann::json::object();
    json["path"] = path;
    // A missing id is written as null, which decode skips because it is not a string, so it comes
    // back as missing.
    json["entryId"] = entryId ? nlohmann::json(*entryId) : nlohmann::json(nullptr);
    json["lastModifiedTimestamp"] = milliseconds;
    json["type"] = kind == Kind::folder ? "folder" : "file";
    // Without an author the key is omitted altogether.
    if (owner)
        json["owner"] = {{"firstName", owner->firstName}, {"lastName", owner->lastName}};
    return json;
}

std::string SearchResult::name() const { return CloudPath::lastComponent(path); }
