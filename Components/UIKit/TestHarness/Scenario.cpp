/*
 * Turns the "scenario" environment text into one immutable object that the mocks share, and can
 * write that object back as JSON. makeFrom looks up the text and hands it to decode, which begins
 * with a scenario full of defaults and replaces one area after another. An error in decode drops
 * the half-filled object, and makeFrom then logs the reason and falls back to the shared default.
 * decode and encode both walk subScenarioKeys, so the key list and the two branch chains have to
 * stay in step.
 */
#include "Components/UIKit/TestHarness/Scenario.h"

#include "Common/Logger/Logger.h"
#include "Components/UIKit/TestHarness/ScenarioDecoding.h"
#include "Platform/Process/ProcessEnvironment.h"

namespace {

// The same text as the domain in scenariodecoding, whose codes 1 to 4 also have the meanings used
// here, so errors of the document and of its areas can be handled alike.
constexpr const char* kErrorDomain = "com.orvane.ui.tests.scenario";

}  // namespace

// Every area gets its type's shared default object, so none of them depends on decode having
// filled it in. The three flags keep the false of their declarations.
Scenario::Scenario()
    : m_statusScenario(StatusScenario::defaultScenario()),
      m_drivesScenario(DrivesScenario::defaultScenario()),
      m_offlineFoldersScenario(OfflineFoldersScenario::defaultScenario()),
      m_recentsScenario(RecentsScenario::defaultScenario()),
      m_uploadScenario(UploadScenario::defaultScenario()),
      m_helpScenario(HelpScenario::defaultScenario()),
      m_preferencesScenario(PreferencesScenario::defaultScenario()),
      m_loginScenario(LoginScenario::defaultScenario()),
      m_skippedScenario(SkippedScenario::defaultScenario()),
      m_searchScenario(SearchScenario::defaultScenario()),
      m_onboardingTipScenario(OnboardingTipScenario::defaultScenario()),
      m_onboardingScenario(OnboardingScenario::defaultScenario()),
      m_collaborationScenario(CollaborationScenario::defaultScenario())
{
}

// A key added here also needs a branch in decode and one in encode. Without the first, decode
// would demand the key but leave the area at its default; without the second, encode would omit a
// key that decode requires.
const std::vector<std::string>& Scenario::subScenarioKeys()
{
    static const std::vector<std::string> keys = {
        "statusScenario",        "drivesScenario", "offlineFoldersScenario", "recentsScenario", "uploadScenario",
        "helpScenario",          "preferencesScenario", "loginScenario",     "skippedScenario", "searchScenario",
        "onboardingTipScenario", "onboardingScenario", "collaborationScenario"};
    return keys;
}

const std::shared_ptr<const Scenario>& Scenario::defaultScenario()
{
    // Uses new directly because the constructor is private and std::make_shared could not call it.
    static const std::shared_ptr<const Scenario> scenario(new Scenario());
    return scenario;
}

Expected<std::shared_ptr<const Scenario>> Scenario::decode(const std::string& document)
{
    // The last argument turns parse exceptions off: malformed text gives a discarded value, tested
    // next, instead of a throw.
    auto root = nlohmann::json::parse(document, nullptr, false);
    if (root.is_discarded())
        return makeUnexpected(Error::make(kErrorDomain, 1, "The scenario is not JSON"));
    if (!root.is_object())
        return makeUnexpected(Error::make(kErrorDomain, 2, "The scenario is not a JSON object"));
    // Held as non-const only while it is being filled; callers receive it as const.
    std::shared_ptr<Scenario> scenario(new Scenario());
    // The list's order, not the document's, decides which error is reported: if "helpScenario" and
    // "drivesScenario" are both missing, the message names "drivesScenario". The flags are checked
    // after all areas.
    for (const auto& key : subScenarioKeys()) {
        auto found = root.find(key);
        if (found == root.end())
            return makeUnexpected(Error::make(kErrorDomain, 3, "Missing key \"" + key + "\""));
        if (!found->is_object())
            return makeUnexpected(Error::make(kErrorDomain, 4, "\"" + key + "\" is not an object"));
        const auto& given = *found;
        // TRY leaves decode with the area's error. Given keys replace the default's whole value
        // and are not merged deeper: {"requireDrives": true} under "recentsScenario" keeps the 52
        // sample entries, while an "entries" list replaces all of them.
        if (key == "statusScenario")
            scenario->m_statusScenario = TRY(scenariodecoding::decodeOverDefault<StatusScenario>(given, key));
        else if (key == "drivesScenario")
            scenario->m_drivesScenario = TRY(scenariodecoding::decodeOverDefault<DrivesScenario>(given, key));
        else if (key == "offlineFoldersScenario")
            scenario->m_offlineFoldersScenario = TRY(scenariodecoding::decodeOverDefault<OfflineFoldersScenario>(given, key));
        else if (key == "helpScenario")
            scenario->m_helpScenario = TRY(scenariodecoding::decodeOverDefault<HelpScenario>(given, key));
        else if (key == "preferencesScenario")
            scenario->m_preferencesScenario = TRY(scenariodecoding::decodeOverDefault<PreferencesScenario>(given, key));
        else if (key == "loginScenario")
            scenario->m_loginScenario = TRY(scenariodecoding::decodeOverDefault<LoginScenario>(given, key));
        else if (key == "skippedScenario")
            scenario->m_skippedScenario = TRY(scenariodecoding::decodeOverDefault<SkippedScenario>(given, key));
        else if (key == "collaborationScenario")
            scenario->m_collaborationScenario = TRY(scenariodecoding::decodeOverDefault<CollaborationScenario>(given, key));
        else if (key == "recentsScenario")
            scenario->m_recentsScenario = TRY(scenariodecoding::decodeOverDefault<RecentsScenario>(given, key));
        else if (key == "uploadScenario")
            scenario->m_uploadScenario = TRY(scenariodecoding::decodeOverDefault<UploadScenario>(given, key));
        else if (key == "searchScenario")
            scenario->m_searchScenario = TRY(scenariodecoding::decodeOverDefault<SearchScenario>(given, key));
        else if (key == "onboardingTipScenario")
            scenario->m_onboardingTipScenario = TRY(scenariodecoding::decodeOverDefault<OnboardingTipScenario>(given, key));
        else if (key == "onboardingScenario")
            scenario->m_onboardingScenario = TRY(scenariodecoding::decodeOverDefault<OnboardingScenario>(given, key));
    }
    // Pairs each key with a pointer to its member, so one loop body checks and stores all three
    // flags. Numbers do not pass as booleans: 1 is rejected with code 4.
    for (auto [key, flag] : {std::pair{"generateAllAlerts", &Scenario::m_generateAllAlerts},
                             std::pair{"generateAllNotifications", &Scenario::m_generateAllNotifications},
                             std::pair{"updateAvailable", &Scenario::m_updateAvailable}}) {
        auto found = root.find(key);
        if (found == root.end())
            return makeUnexpected(Error::make(kErrorDomain, 3, std::string("Missing key \"") + key + "\""));
        if (!found->is_boolean())
            return makeUnexpected(Error::make(kErrorDomain, 4, std::string("\"") + key + "\" is not a boolean"));
        (*scenario).*flag = found->get<bool>();
    }
    return std::shared_ptr<const Scenario>(std::move(scenario));
}

// Never fails: a missing variable gives the default silently, a rejected document gives it after a
// log entry. A test that unexpectedly shows default data should therefore be checked against the
// log.
std::shared_ptr<const Scenario> Scenario::makeFrom(const std::map<std::string, std::string>& environment)
{
    auto found = environment.find("scenario");
    if (found == environment.end())
        return defaultScenario();
    auto decoded = decode(found->second);
    if (!decoded) {
        Logger::sharedLogger()->error("Test scenario rejected; the default scenario is used",
                                      {{"error", decoded.error().message}});
        return defaultScenario();
    }
    return *decoded;
}

std::map<std::string, std::string> Scenario::processEnvironment() { return currentProcessEnvironment(); }

// Writes all the keys that decode demands, including areas still at their default. ordered_json
// keeps insertion order, so the output follows subScenarioKeys and then the flags.
nlohmann::ordered_json Scenario::encode() const
{
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    for (const auto& key : subScenarioKeys()) {
        // The search area alone is dumped and parsed again, which turns its encoder's result into
        // an ordered_json value.
        if (key == "statusScenario")
            document[key] = m_statusScenario->encode();
        else if (key == "drivesScenario")
            document[key] = m_drivesScenario->encode();
        else if (key == "offlineFoldersScenario")
            document[key] = m_offlineFoldersScenario->encode();
        else if (key == "helpScenario")
            document[key] = m_helpScenario->encode();
        else if (key == "preferencesScenario")
            document[key] = m_preferencesScenario->encode();
        else if (key == "loginScenario")
            document[key] = m_loginScenario->encode();
        else if (key == "skippedScenario")
            document[key] = m_skippedScenario->encode();
        else if (key == "collaborationScenario")
            document[key] = m_collaborationScenario->encode();
        else if (key == "recentsScenario")
            document[key] = m_recentsScenario->encode();
        else if (key == "uploadScenario")
            document[key] = m_uploadScenario->encode();
        else if (key == "searchScenario")
            document[key] = nlohmann::ordered_json::parse(m_searchScenario->encode().dump());
        else if (key == "onboardingTipScenario")
            document[key] = m_onboardingTipScenario->encode();
        else if (key == "onboardingScenario")
            document[key] = m_onboardingScenario->encode();
    }
    // Written even when false, because decode treats a missing flag as an error.
    document["generateAllAlerts"] = m_generateAllAlerts;
    document["generateAllNotifications"] = m_generateAllNotifications;
    document["updateAvailable"] = m_updateAvailable;
    return document;
}
