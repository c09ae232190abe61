/*
 * Assembles the preferences from four keys of a test document and writes them back. Apart from the
 * launch flag, each value is decoded and encoded by its own type; this code finds the objects and
 * reports failures. The first failure ends decode, so later keys are not looked at.
 */
#include "Components/UIKit/TestHarness/PreferencesScenario.h"

#include "Components/UIKit/TestHarness/ScenarioDecoding.h"

using namespace scenariodecoding;

namespace {
constexpr const char* kArea = "preferencesScenario";
}

Expected<PreferencesScenario> PreferencesScenario::decode(const nlohmann::json& json)
{
    TRY(requireObject(json, kArea));
    PreferencesScenario scenario;
    auto proxy = OVProxySettings::fromJson(*TRY(requireMap(json, kArea, "proxySettings")));
    // Tested by hand instead of with TRY, so that the type's own error is wrapped with the key it
    // belongs to. The test must come before the dereference below.
    if (!proxy)
        return makeUnexpected(entryError(kArea, "proxySettings", proxy.error()));
    scenario.proxySettings = *proxy;
    auto throttling = OVBandwidthThrottling::fromJson(*TRY(requireMap(json, kArea, "bandwidthThrottling")));
    if (!throttling)
        return makeUnexpected(entryError(kArea, "bandwidthThrottling", throttling.error()));
    scenario.bandwidthThrottling = *throttling;
    scenario.isAutoLaunchEnabled = TRY(requireBoolean(json, kArea, "isAutoLaunchEnabled"));
    auto collaboration = CollaborationSettings::decode(*TRY(requireMap(json, kArea, "collaborationSettings")));
    if (!collaboration)
        return makeUnexpected(entryError(kArea, "collaborationSettings", collaboration.error()));
    scenario.collaborationSettings = *collaboration;
    return scenario;
}

nlohmann::ordered_json PreferencesScenario::encode() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["proxySettings"] = proxySettings.toJson();
    // Dumped and parsed again to get an ordered_json; the order inside the object is the one its
    // text has.
    json["bandwidthThrottling"] = nlohmann::ordered_json::parse(bandwidthThrottling.toJson().dump());
    json["isAutoLaunchEnabled"] = isAutoLaunchEnabled;
    json["collaborationSettings"] = nlohmann::ordered_json::parse(collaborationSettings.encode().dump());
    return json;
}

const std::shared_ptr<const PreferencesScenario>& PreferencesScenario::defaultScenario()
{
    static const std::shared_ptr<const PreferencesScenario> scenario = std::make_shared<const PreferencesScenario>();
    return scenario;
}
