/*
 * Decodes, checks and encodes the status sub-document. Decoding keeps two forms of the lists and
 * the steps: typed values for the mocks to use and the raw JSON for encode to write back. The
 * status itself stays JSON, so checkStatusInfo verifies its keys here and later readers can rely
 * on their kinds.
 */
#include "Components/UIKit/TestHarness/StatusScenario.h"

#include "Components/UIKit/TestHarness/ScenarioDecoding.h"

using namespace scenariodecoding;

namespace {

constexpr const char* kArea = "statusScenario";

// Checks kinds and, for syncError alone, a range; extra keys are not rejected.
Expected<void> checkStatusInfo(const nlohmann::json& info)
{
    constexpr const char* kInfoArea = "statusScenario.statusInfo";
    TRY(requireObject(info, kInfoArea));
    for (const char* key : {"syncing", "syncDisabled", "connected", "limitedAccess"})
        TRY(requireBoolean(info, kInfoArea, key));
    for (const char* key : {"allSkippedFiles", "newSkippedFiles", "uploading", "remainingBytes"}) {
        auto value = TRY(require(info, kInfoArea, key));
        if (!value->is_number_integer())
            return makeUnexpected(error(wrongKind, kInfoArea, key, "is not an integer"));
    }
    auto syncError = TRY(require(info, kInfoArea, "syncError"));
    // The kind is tested first because get would throw on a text or an object. 5 passes; 6, -1 and
    // 2.0 are refused.
    if (!syncError->is_number_integer() || syncError->get<std::int64_t>() < 0 || syncError->get<std::int64_t>() > 5)
        return makeUnexpected(error(wrongKind, kInfoArea, "syncError", "is not a sync error from 0 to 5"));
    return {};
}

Expected<std::vector<SkippedFilesEntry>> decodeEntries(const nlohmann::json& list, const char* key)
{
    std::vector<SkippedFilesEntry> entries;
    for (const auto& item : list) {
        auto entry = SkippedFilesEntry::decode(item);
        // The first entry that fails ends the whole list, and its error is wrapped with the key of
        // the list it came from.
        if (!entry)
            return makeUnexpected(entryError(kArea, key, entry.error()));
        entries.push_back(std::move(*entry));
    }
    return entries;
}

}  // namespace

nlohmann::json StatusScenario::defaultStatusInfo()
{
    return {{"syncing", false},        {"syncDisabled", false}, {"syncError", 0}, {"allSkippedFiles", 0},
            {"newSkippedFiles", 0},    {"uploading", 0},        {"remainingBytes", 0}, {"connected", true},
            {"limitedAccess", false}};
}

Expected<StatusScenario> StatusScenario::decode(const nlohmann::json& json)
{
    TRY(requireObject(json, kArea));
    StatusScenario scenario;
    // Copied out of the document, so the scenario does not depend on the caller's JSON staying
    // alive.
    scenario.statusInfo = *TRY(require(json, kArea, "statusInfo"));
    TRY(checkStatusInfo(scenario.statusInfo));
    scenario.m_newSkippedFilesDocument = *TRY(requireList(json, kArea, "newSkippedFiles"));
    // Decoded from the saved copy, which keeps the entries and the JSON written by encode in step.
    scenario.newSkippedFiles = TRY(decodeEntries(scenario.m_newSkippedFilesDocument, "newSkippedFiles"));
    scenario.m_seenSkippedFilesDocument = *TRY(requireList(json, kArea, "seenSkippedFiles"));
    scenario.seenSkippedFiles = TRY(decodeEntries(scenario.m_seenSkippedFilesDocument, "seenSkippedFiles"));
    scenario.unstableConnection = TRY(requireBoolean(json, kArea, "unstableConnection"));
    // The raw value is saved whole, so steps that the reader leaves out still appear when the
    // scenario is encoded.
    if (auto steps = json.find("steps"); steps != json.end())
        scenario.m_stepsDocument = *steps;
    scenario.steps = ScenarioSteps::read(json, kArea);
    return scenario;
}

nlohmann::ordered_json StatusScenario::encode() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // Goes through text to turn the sorted JSON type into the ordered one. The nine keys therefore
    // come out alphabetically, "allSkippedFiles" first, whatever order was read.
    json["statusInfo"] = nlohmann::ordered_json::parse(statusInfo.dump());
    // Written from the document saved by decode, not from the entry vector.
    json["newSkippedFiles"] = nlohmann::ordered_json::parse(m_newSkippedFilesDocument.dump());
    json["seenSkippedFiles"] = nlohmann::ordered_json::parse(m_seenSkippedFilesDocument.dump());
    json["unstableConnection"] = unstableConnection;
    // Null stands for no steps, so the optional key is left out.
    if (!m_stepsDocument.is_null())
        json["steps"] = nlohmann::ordered_json::parse(m_stepsDocument.dump());
    return json;
}

const std::shared_ptr<const StatusScenario>& StatusScenario::defaultScenario()
{
    static const std::shared_ptr<const StatusScenario> scenario = [] {
        // Made non-const so the status can be filled in, then shared as const.
        auto made = std::make_shared<StatusScenario>();
        made->statusInfo = defaultStatusInfo();
        return std::shared_ptr<const StatusScenario>(std::move(made));
    }();
    return scenario;
}
