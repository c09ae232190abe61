/*
 * Builds the recents area of a test scenario, either from its JSON or from the built-in sample
 * list, and writes it back as JSON. The default is encoded, overlaid with the keys a test gives
 * and decoded again, so encode must write what decode accepts. Decoding stops at the first problem
 * and returns no partial scenario.
 */
#include "Components/UIKit/TestHarness/RecentsScenario.h"

#include "Common/Models/Drive.h"
#include "Components/UIKit/TestHarness/ScenarioDecoding.h"
#include "Platform/Identifiers/UUIDString.h"

using namespace scenariodecoding;

namespace {

constexpr const char* kArea = "recentsScenario";

// All entries share one drive object and one timestamp, so neither tells them apart; the file
// extension does.
std::vector<RecentsEntry> sampleEntries()
{
    auto drive = Drive::make("Drive 1", makeUUIDString(), "some/mount/point", "some/offline/path", "testUser",
                             "sample.example.com", "https://actual.sample.example.com", makeUUIDString(), "", std::nullopt);
    drive->mountStatus = false;
    const auto now = RecentsEntry::Clock::now();
    std::vector<RecentsEntry> made;
    for (const char* extension :
         {".pdf",  ".doc",    ".docx",   ".xls",    ".xlsx",    ".ppt",  ".pptx",  ".dwg",  ".psd",  ".ini",     ".txt",
          ".log",  ".jpg",    ".png",    ".bmp",    ".gif",     ".mp3",  ".wav",   ".flac", ".mp4",  ".mov",     ".avi",
          ".wmv",  ".c",      ".cpp",    ".swift",  ".html",    ".css",  ".js",    ".m",    ".h",    ".zip",     ".rar",
          ".7z",   ".gdoc",   ".gdraw",  ".gsheet", ".gslides", ".odt",  ".pages", ".odp",  ".key",  ".numbers", ".indd",
          ".ai",   ".csv",    ".ods",    ".weird",  ".xd",      ".lol",  ".wtf",   ".rampampampam"})
        made.push_back(RecentsEntry::transferedFile(std::string("/mock/file") + extension, std::nullopt, now,
                                                    TransferOrigin::online(), drive));
    return made;
}

}  // namespace

Expected<RecentsScenario> RecentsScenario::decode(const nlohmann::json& json)
{
    TRY(requireObject(json, kArea));
    RecentsScenario scenario;
    for (const auto& item : *TRY(requireList(json, kArea, "entries"))) {
        auto entry = RecentsEntry::decodeFrom(item);
        if (!entry)
            return makeUnexpected(entryError(kArea, "entries", entry.error()));
        scenario.entries.push_back(std::move(*entry));
    }
    scenario.requireDrives = TRY(requireBoolean(json, kArea, "requireDrives"));
    if (auto found = json.find("error"); found != json.end()) {
        // A value that is not an integer takes the same path as an unknown code: "error": null or
        // "error": "-1" is rejected, not treated as absent.
        auto code = found->is_number_integer() ? recentsOperationErrorCodeFromRawValue(found->get<int>()) : std::nullopt;
        // The namespace is spelled out because plain "error" names the data member inside this
        // class.
        if (!code)
            return makeUnexpected(scenariodecoding::error(wrongKind, kArea, "error", "is not -1, -2 or -3"));
        scenario.error = *code;
    }
    return scenario;
}

nlohmann::ordered_json RecentsScenario::encode() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // Each entry passes through text so that it enters the list as an ordered_json value.
    for (const auto& entry : entries)
        list.push_back(nlohmann::ordered_json::parse(entry.encode().dump()));
    json["entries"] = std::move(list);
    json["requireDrives"] = requireDrives;
    // The key is left out when there is no error, since decode would reject a null.
    if (error)
        json["error"] = static_cast<int>(*error);
    return json;
}

const std::shared_ptr<const RecentsScenario>& RecentsScenario::defaultScenario()
{
    // The static is initialised once, even when several threads call first; later calls return the
    // same object.
    static const std::shared_ptr<const RecentsScenario> scenario = [] {
        auto made = std::make_shared<RecentsScenario>();
        made->entries = sampleEntries();
        return std::shared_ptr<const RecentsScenario>(std::move(made));
    }();
    return scenario;
}
