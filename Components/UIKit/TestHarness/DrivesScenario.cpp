/*
 * Reads the drives part of a test document into typed fields and keeps the document itself beside
 * them. decode gives up at the first error, with two lenient spots: an out-of-range delay becomes
 * zero, and reading the steps cannot fail it. encode answers from the kept document, not from the
 * fields, which is why defaultScenario builds its value by decoding a document too.
 */
#include "Components/UIKit/TestHarness/DrivesScenario.h"

#include "Common/Logger/Logger.h"
#include "Components/UIKit/TestHarness/ScenarioDecoding.h"

using namespace scenariodecoding;

namespace {

constexpr const char* kArea = "drivesScenario";

// Seconds between 0 and an hour; anything else is no delay.
Expected<std::chrono::milliseconds> delayOf(const nlohmann::json& json, const char* key)
{
    double seconds = TRY(requireNumber(json, kArea, key));
    // Written as a negation so that NaN, for which the comparison is false, also lands here. Both
    // ends are allowed: 0 and 3600 pass, -1 and 3600.5 do not.
    if (!(seconds >= 0) || seconds > DrivesScenario::kLongestDelaySeconds) {
        Logger::sharedLogger()->error("Test harness: a drive delay not between 0 and 3600 s is none", {{"key", key}});
        return std::chrono::milliseconds(0);
    }
    // The multiplication comes before the cast, so fractions of a second survive: 1.5 gives 1500
    // ms, while 0.0005 gives 0.5 and is cut to 0.
    return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000));
}

// An object of drive UUIDs to lists.
Expected<nlohmann::json> listsByDrive(const nlohmann::json& json, const char* key)
{
    const auto* map = TRY(requireMap(json, kArea, key));
    // Checks only that each drive holds a list; the entries inside are passed on unchecked.
    for (const auto& [uuid, list] : map->items())
        if (!list.is_array())
            return makeUnexpected(error(wrongKind, kArea, key, "holds a drive whose value is not a list"));
    return *map;
}

Expected<DrivesScenario::PendingDrive> pendingDriveOf(const nlohmann::json& json)
{
    constexpr const char* kPendingArea = "drivesScenario.pendingDrives";
    TRY(requireObject(json, kPendingArea));
    DrivesScenario::PendingDrive pending;
    // Pairs each key with the member it fills, so both texts share one check; an empty text
    // passes.
    for (auto [key, field] : {std::pair{"driveID", &pending.driveID}, std::pair{"driveName", &pending.driveName}}) {
        auto value = TRY(require(json, kPendingArea, key));
        if (!value->is_string())
            return makeUnexpected(error(wrongKind, kPendingArea, key, "is not a text"));
        *field = value->get<std::string>();
    }
    if (auto domain = json.find("domain"); domain != json.end()) {
        if (!domain->is_string())
            return makeUnexpected(error(wrongKind, kPendingArea, "domain", "is not a text"));
        pending.domain = domain->get<std::string>();
    }
    return pending;
}

}  // namespace

Expected<DrivesScenario> DrivesScenario::decode(const nlohmann::json& json)
{
    TRY(requireObject(json, kArea));
    DrivesScenario scenario;
    // Copied whole before any field is read, so encode also returns keys that decode ignores, and
    // a delay as written: 5000 stays 5000 there although the field holds 0.
    scenario.m_document = json;
    for (const auto& item : *TRY(requireList(json, kArea, "drives"))) {
        auto drive = Drive::decodeFrom(item);
        if (!drive)
            return makeUnexpected(entryError(kArea, "drives", drive.error()));
        scenario.drives.push_back(std::move(*drive));
    }
    for (const auto& item : *TRY(requireList(json, kArea, "pendingDrives")))
        scenario.pendingDrives.push_back(TRY(pendingDriveOf(item)));
    for (const auto& [uuid, count] : TRY(requireMap(json, kArea, "pendingUploads"))->items()) {
        // A count written as 2.0 is refused, since the parser stores it as a floating-point
        // number; a negative integer passes.
        if (!count.is_number_integer())
            return makeUnexpected(error(wrongKind, kArea, "pendingUploads", "holds a count that is not an integer"));
        scenario.pendingUploads[uuid] = count.get<std::int64_t>();
    }
    scenario.hosts = TRY(listsByDrive(json, "hosts"));
    scenario.connectedFolders = TRY(listsByDrive(json, "connectedFolders"));
    scenario.shouldHostRefreshFail = TRY(requireBoolean(json, kArea, "shouldHostRefreshFail"));
    scenario.connectingDelay = TRY(delayOf(json, "connectingDelay"));
    scenario.disconnectingDelay = TRY(delayOf(json, "disconnectingDelay"));
    scenario.shouldForceEject = TRY(requireBoolean(json, kArea, "shouldForceEject"));
    if (auto unsynced = json.find("unsyncedFiles"); unsynced != json.end()) {
        if (!unsynced->is_number_integer())
            return makeUnexpected(error(wrongKind, kArea, "unsyncedFiles", "is not an integer"));
        scenario.unsyncedFiles = unsynced->get<std::int64_t>();
    }
    if (auto advanced = json.find("advanced"); advanced != json.end())
        scenario.advanced = *advanced;
    scenario.steps = ScenarioSteps::read(json, kArea);
    return scenario;
}

// A field changed after decoding does not show up here. The kept document is a nlohmann::json,
// which sorts its keys, so they come out alphabetically.
nlohmann::ordered_json DrivesScenario::encode() const { return nlohmann::ordered_json::parse(m_document.dump()); }

const std::shared_ptr<const DrivesScenario>& DrivesScenario::defaultScenario()
{
    static const std::shared_ptr<const DrivesScenario> scenario = [] {
        nlohmann::json document = {{"drives", nlohmann::json::array()},
                                   {"pendingDrives", nlohmann::json::array()},
                                   {"pendingUploads", nlohmann::json::object()},
                                   {"hosts", nlohmann::json::object()},
                                   {"connectedFolders", nlohmann::json::object()},
                                   {"shouldHostRefreshFail", false},
                                   {"connectingDelay", 0},
                                   {"disconnectingDelay", 0},
                                   {"shouldForceEject", false}};
        // Going through decode fills the kept document, so the default encodes with its nine keys;
        // the fallback, a plain DrivesScenario, would encode as an empty object.
        return std::make_shared<const DrivesScenario>(decode(document).value_or(DrivesScenario{}));
    }();
    return scenario;
}
