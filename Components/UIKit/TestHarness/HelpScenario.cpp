/*
 * Reads two flags from the help part of a test document and writes them back; decode returns an
 * error instead of a half-filled value when either flag cannot be read.
 */
#include "Components/UIKit/TestHarness/HelpScenario.h"

#include "Components/UIKit/TestHarness/ScenarioDecoding.h"

using namespace scenariodecoding;

namespace {
constexpr const char* kArea = "helpScenario";
}

Expected<HelpScenario> HelpScenario::decode(const nlohmann::json& json)
{
    TRY(requireObject(json, kArea));
    HelpScenario scenario;
    scenario.logsEnabled = TRY(requireBoolean(json, kArea, "logsEnabled"));
    scenario.shouldContactSupportFail = TRY(requireBoolean(json, kArea, "shouldContactSupportFail"));
    return scenario;
}

nlohmann::ordered_json HelpScenario::encode() const
{
    // An ordered_json keeps insertion order, so the assignments below fix the order of the keys.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["logsEnabled"] = logsEnabled;
    json["shouldContactSupportFail"] = shouldContactSupportFail;
    return json;
}

const std::shared_ptr<const HelpScenario>& HelpScenario::defaultScenario()
{
    // Built on the first call; C++ guarantees that concurrent first calls still create one object.
    static const std::shared_ptr<const HelpScenario> scenario = std::make_shared<const HelpScenario>();
    return scenario;
}
