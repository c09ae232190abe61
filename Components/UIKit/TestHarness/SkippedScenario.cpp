/*
 * Converts the one-flag sub-document to and from JSON under the same key, so an encoded scenario
 * decodes to an equal value.
 */
#include "Components/UIKit/TestHarness/SkippedScenario.h"

#include "Components/UIKit/TestHarness/ScenarioDecoding.h"

using namespace scenariodecoding;

Expected<SkippedScenario> SkippedScenario::decode(const nlohmann::json& json)
{
    // Comes first because the key lookup below needs an object.
    TRY(requireObject(json, "skippedScenario"));
    SkippedScenario scenario;
    scenario.ignoreShouldFail = TRY(requireBoolean(json, "skippedScenario", "ignoreShouldFail"));
    return scenario;
}

nlohmann::ordered_json SkippedScenario::encode() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["ignoreShouldFail"] = ignoreShouldFail;
    return json;
}

const std::shared_ptr<const SkippedScenario>& SkippedScenario::defaultScenario()
{
    // Built on the first call; C++ makes this initialisation thread-safe.
    static const std::shared_ptr<const SkippedScenario> scenario = std::make_shared<const SkippedScenario>();
    return scenario;
}
