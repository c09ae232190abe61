// The world a user-interface test shows, handed to the application in the environment variable
// "scenario" as one JSON document: one sub-scenario per area and three flags. Every key is required; a
// document that lacks one, or holds a wrong type, is rejected as a whole and the default scenario runs.
// The sub-scenarios are kept as their JSON objects here and read by the mocks of their areas.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Immutable once made; shared by every mock. Thread-safe: all methods.
class OVTestScenario {
public:
    // The sub-scenario keys, in the document's order.
    static const std::vector<std::string>& subScenarioKeys();

    // The scenario of the environment's "scenario" document; the default one when it is missing or
    // rejected (a rejected document is logged with the decoder's reason first).
    static std::shared_ptr<const OVTestScenario> makeFrom(const std::map<std::string, std::string>& environment);
    // The process environment as makeFrom takes it.
    static std::map<std::string, std::string> processEnvironment();
    // Decodes a document; the error names the first key that failed.
    static Expected<std::shared_ptr<const OVTestScenario>> decode(const std::string& document);
    // Every sub-scenario at its default, the three flags false; one object for the process.
    static const std::shared_ptr<const OVTestScenario>& defaultScenario();

    // The sub-scenario object under its key ("statusScenario", ...); an empty object for the default.
    const nlohmann::json& subScenario(const std::string& key) const;
    bool generateAllAlerts() const { return m_generateAllAlerts; }
    bool generateAllNotifications() const { return m_generateAllNotifications; }
    bool updateAvailable() const { return m_updateAvailable; }
    // All sixteen keys, in the document's order.
    nlohmann::ordered_json encode() const;

private:
    OVTestScenario() = default;

    // Set once when made.
    std::map<std::string, nlohmann::json> m_subScenarios;
    bool m_generateAllAlerts = false;
    bool m_generateAllNotifications = false;
    bool m_updateAvailable = false;
};
