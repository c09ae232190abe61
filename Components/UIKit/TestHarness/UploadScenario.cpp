/*
 * Converts upload entries between JSON and typed values. Decoding checks each key before reading
 * it and stops at the first entry that fails, so a scenario is either complete or an error.
 * Encoding writes the same keys and state names back, and both directions shift the timestamp
 * between the JSON's 2001 epoch and the system clock's 1970 one.
 */
#include "Components/UIKit/TestHarness/UploadScenario.h"

#include <cmath>

namespace {

constexpr const char* kDomain = "com.orvane.uitests.uploadScenario";
// 31 years with 8 leap days: 11323 days of 86400 seconds.
constexpr double kSecondsFrom1970To2001 = 978307200;
// Inclusive: 20 is accepted, 21 is not.
constexpr int kLastFailureReason = 20;

Error keyError(const std::string& key, const std::string& what)
{
    return Error::make(kDomain, 1, "\"" + key + "\": " + what);
}

Expected<CollaborationUpload> decodeEntry(const nlohmann::json& json)
{
    if (!json.is_object())
        return makeUnexpected(keyError("entries", "an entry is not an object"));
    // contains is asked before the subscript, because reading a missing key of a const object is
    // undefined.
    for (const char* key : {"path", "driveId"})
        if (!json.contains(key) || !json[key].is_string())
            return makeUnexpected(keyError(key, "missing or not a text"));
    // Infinity and NaN are refused since they cannot be converted to a clock duration below.
    if (!json.contains("timestamp") || !json["timestamp"].is_number() || !std::isfinite(json["timestamp"].get<double>()))
        return makeUnexpected(keyError("timestamp", "missing or not a number"));
    if (!json.contains("state") || !json["state"].is_object())
        return makeUnexpected(keyError("state", "missing or not an object"));
    const auto& state = json["state"];
    // A missing base becomes an empty text, which matches no state and ends in the error of the
    // last branch.
    const std::string base = state.value("base", std::string());
    CollaborationUpload upload;
    upload.path = json["path"].get<std::string>();
    upload.driveId = json["driveId"].get<std::string>();
    // A timestamp of 0 becomes 978307200 seconds after 1970, midnight UTC on 1 January 2001.
    upload.timestamp = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(json["timestamp"].get<double>() + kSecondsFrom1970To2001)));
    // The state names are compared letter for letter, in the spelling encode writes. Progress is
    // required for this state alone and is taken as given.
    if (base == "transfering") {
        if (!state.contains("progress") || !state["progress"].is_number())
            return makeUnexpected(keyError("progress", "missing or not a number"));
        upload.state = CollaborationUpload::State::transfering;
        upload.progress = state["progress"].get<double>();
    } else if (base == "failed") {
        // The reason must be a JSON integer: 3 passes, 3.0 is refused.
        if (!state.contains("reason") || !state["reason"].is_number_integer() || state["reason"].get<int>() < 0 ||
            state["reason"].get<int>() > kLastFailureReason)
            return makeUnexpected(keyError("reason", "missing or not a failure reason"));
        upload.state = CollaborationUpload::State::failed;
        upload.reason = state["reason"].get<int>();
    } else if (base == "transfered") {
        upload.state = CollaborationUpload::State::transfered;
    } else {
        return makeUnexpected(keyError("base", "not transfering, transfered or failed"));
    }
    return upload;
}

}  // namespace

Expected<UploadScenario> UploadScenario::decode(const nlohmann::json& json)
{
    if (!json.is_object() || !json.contains("entries") || !json["entries"].is_array())
        return makeUnexpected(keyError("entries", "missing or not an array"));
    UploadScenario scenario;
    // Entries keep their order from the document.
    for (const auto& entry : json["entries"]) {
        auto upload = decodeEntry(entry);
        if (!upload)
            return makeUnexpected(upload.error());
        scenario.entries.push_back(std::move(*upload));
    }
    return scenario;
}

nlohmann::ordered_json UploadScenario::encode() const
{
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const auto& upload : this->entries) {
        nlohmann::ordered_json state;
        // Writes just the field that belongs to the state, so a failed upload carries no progress
        // and a transferred one neither progress nor reason.
        switch (upload.state) {
        case CollaborationUpload::State::transfering:
            state = {{"base", "transfering"}, {"progress", upload.progress}};
            break;
        case CollaborationUpload::State::failed:
            state = {{"base", "failed"}, {"reason", upload.reason}};
            break;
        case CollaborationUpload::State::transfered:
            state = {{"base", "transfered"}};
            break;
        }
        // The reverse of the shift in decodeEntry: 978307260 seconds after 1970 is written as 60.
        double seconds = std::chrono::duration<double>(upload.timestamp.time_since_epoch()).count() - kSecondsFrom1970To2001;
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        entry["path"] = upload.path;
        entry["driveId"] = upload.driveId;
        entry["state"] = std::move(state);
        entry["timestamp"] = seconds;
        entries.push_back(std::move(entry));
    }
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["entries"] = std::move(entries);
    return json;
}

const std::shared_ptr<const UploadScenario>& UploadScenario::defaultScenario()
{
    // Built once, on first use; later calls return the same object.
    static const std::shared_ptr<const UploadScenario> scenario = std::make_shared<const UploadScenario>();
    return scenario;
}
