/*
 * Turns the co-editing part of a test document into a value and back. decode stops at the first
 * key that fails and returns its error, so a caller gets a complete value or none; encode writes
 * the fields out again under the same keys. defaultScenario shares one object holding the fields'
 * initial values.
 */
#include "Components/UIKit/TestHarness/CollaborationScenario.h"

#include "Components/UIKit/TestHarness/ScenarioDecoding.h"

using namespace scenariodecoding;

namespace {
constexpr const char* kArea = "collaborationScenario";
}

Expected<CollaborationScenario> CollaborationScenario::decode(const nlohmann::json& json)
{
    TRY(requireObject(json, kArea));
    CollaborationScenario scenario;
    scenario.enabled = TRY(requireBoolean(json, kArea, "enabled"));
    for (const auto& [path, record] : TRY(requireMap(json, kArea, "locks"))->items()) {
        auto lock = OVRemoteFileLock::fromJson(record);
        if (!lock)
            return makeUnexpected(entryError(kArea, "locks", lock.error()));
        scenario.locks.emplace(path, std::move(*lock));
    }
    scenario.defaultApplication = TRY(requireBoolean(json, kArea, "defaultApplication"));
    // An explicit null ends up like a missing key: windows stays null, and encode then leaves
    // "windows" out.
    if (auto windows = json.find("windows"); windows != json.end())
        scenario.windows = *windows;
    return scenario;
}

nlohmann::ordered_json CollaborationScenario::encode() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["enabled"] = enabled;
    json["locks"] = nlohmann::ordered_json::object();
    // Each record goes through text, which rebuilds it as an ordered_json under its path.
    for (const auto& [path, lock] : locks)
        json["locks"][path] = nlohmann::ordered_json::parse(lock.toJson().dump());
    json["defaultApplication"] = defaultApplication;
    if (!windows.is_null())
        json["windows"] = nlohmann::ordered_json::parse(windows.dump());
    return json;
}

const std::shared_ptr<const CollaborationScenario>& CollaborationScenario::defaultScenario()
{
    static const std::shared_ptr<const CollaborationScenario> scenario = std::make_shared<const CollaborationScenario>();
    return scenario;
}
