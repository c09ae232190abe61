/*
 * Serves a recents list, or an error, that is fixed at construction from two JSON scenarios; load
 * then repeats it. A recognized error code wins over entries, a scenario without entries gets the
 * built-in samples, and the drives scenario counts just when the recents scenario asks for it
 * through requireDrives.
 */
#include "Components/Recents/RecentsFilesProviderMock.h"

#include "Common/Logger/Logger.h"
#include "Common/Models/Drive.h"
#include "Components/Recents/RecentsOperationErrorCode.h"
#include "Platform/Identifiers/UUIDString.h"

namespace {

// The drives of the drives scenario: none, some but none mounted, or one mounted at least.
enum class ScenarioDrives { none, noneMounted, mounted };

// A drive without mountStatus counts as unmounted, and so does an element that is no object. One
// mounted drive suffices: the statuses false, true give mounted.
ScenarioDrives scenarioDrives(const nlohmann::json& drivesScenario)
{
    auto drives = drivesScenario.is_object() ? drivesScenario.find("drives") : drivesScenario.end();
    if (!drivesScenario.is_object() || drives == drivesScenario.end() || !drives->is_array() || drives->empty())
        return ScenarioDrives::none;
    for (const auto& drive : *drives)
        if (drive.is_object() && drive.value("mountStatus", false) == true)
            return ScenarioDrives::mounted;
    return ScenarioDrives::noneMounted;
}

}  // namespace

const std::vector<RecentsEntry>& RecentsFilesProviderMock::sampleEntries()
{
    // Built on the first call and then shared, so the identifiers and the time stay the same for
    // the life of the process.
    static const std::vector<RecentsEntry> entries = [] {
        auto drive = Drive::make("Drive 1", makeUUIDString(), "some/mount/point", "some/offline/path", "testUser",
                                 "sample.example.com", "https://actual.sample.example.com", makeUUIDString(), "", std::nullopt);
        drive->mountStatus = false;
        const auto now = RecentsEntry::Clock::now();
        std::vector<RecentsEntry> made;
        for (const char* extension :
             {".pdf",  ".doc",    ".docx",   ".xls",    ".xlsx",  ".ppt",  ".pptx", ".dwg",  ".psd",  ".ini",    ".txt",
              ".log",  ".jpg",    ".png",    ".bmp",    ".gif",   ".mp3",  ".wav",  ".flac", ".mp4",  ".mov",    ".avi",
              ".wmv",  ".c",      ".cpp",    ".swift",  ".html",  ".css",  ".js",   ".m",    ".h",    ".zip",    ".rar",
              ".7z",   ".gdoc",   ".gdraw",  ".gsheet", ".gslides", ".odt", ".pages", ".odp", ".key", ".numbers", ".indd",
              ".ai",   ".csv",    ".ods",    ".weird",  ".xd",    ".lol",  ".wtf",  ".rampampampam"})
            made.push_back(RecentsEntry::transferedFile(std::string("/mock/file") + extension, std::nullopt, now,
                                                        TransferOrigin::online(), drive));
        return made;
    }();
    return entries;
}

RecentsFilesProviderMock::RecentsFilesProviderMock(const nlohmann::json& recentsScenario, const nlohmann::json& drivesScenario)
    : m_notifier(RefreshNotifier::create()), m_sections{{}}
{
    const bool isObject = recentsScenario.is_object();
    if (isObject && recentsScenario.contains("error") && recentsScenario["error"].is_number_integer()) {
        // A number that matches no code is ignored, and the scenario is read on as if it had no
        // error.
        if (auto code = recentsOperationErrorCodeFromRawValue(recentsScenario["error"].get<int>())) {
            m_error = makeRecentsError(*code);
            return;
        }
    }
    // Tests for the key alone: an entries value that is not an array gives an empty list further
    // down, not the samples.
    if (!isObject || !recentsScenario.contains("entries")) {
        m_sections = {sampleEntries()};
        return;
    }
    if (recentsScenario.value("requireDrives", false) == true) {
        switch (scenarioDrives(drivesScenario)) {
        case ScenarioDrives::none:
            m_error = Error{kRecentsTestErrorDomain, -2, ""};
            return;
        case ScenarioDrives::noneMounted:
            m_error = Error{kRecentsTestErrorDomain, -3, ""};
            return;
        case ScenarioDrives::mounted:
            break;
        }
    }
    std::vector<RecentsEntry> entries;
    if (recentsScenario["entries"].is_array())
        for (const auto& json : recentsScenario["entries"]) {
            auto entry = RecentsEntry::decodeFrom(json);
            // A bad entry costs its own row only: of three entries with one lacking its path, two
            // are listed.
            if (!entry) {
                Logger::sharedLogger()->error("recents scenario: entry left out: " + entry.error().description());
                continue;
            }
            entries.push_back(std::move(*entry));
        }
    m_sections = {std::move(entries)};
}

void RecentsFilesProviderMock::load(const ResultsPage&, Completion completion)
{
    // Completes before returning, on the caller's thread, so a caller must not hold a lock that
    // its completion takes.
    completion(m_sections, m_error);
}
