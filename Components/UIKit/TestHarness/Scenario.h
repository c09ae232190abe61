// The world a user-interface test shows, handed to the application in the environment variable
// "scenario" as one JSON document: one sub-scenario per area and three flags. Every key is required; a
// document that lacks one, holds a wrong type or has a sub-scenario that does not decode is rejected as
// a whole and the default scenario runs. The document is decoded once, here: each of the thirteen
// sub-scenarios by its own type, starting from that type's default, so that a sub-scenario names only the
// keys it changes ({} is the area's default); the mocks read the typed areas and never the JSON.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Components/Authentication/TestHarness/LoginScenario.h"
#include "Components/Search/SearchScenario.h"
#include "Components/UIKit/TestHarness/CollaborationScenario.h"
#include "Components/UIKit/TestHarness/DrivesScenario.h"
#include "Components/UIKit/TestHarness/HelpScenario.h"
#include "Components/UIKit/TestHarness/OfflineFoldersScenario.h"
#include "Components/UIKit/TestHarness/OnboardingScenarios.h"
#include "Components/UIKit/TestHarness/PreferencesScenario.h"
#include "Components/UIKit/TestHarness/RecentsScenario.h"
#include "Components/UIKit/TestHarness/SkippedScenario.h"
#include "Components/UIKit/TestHarness/StatusScenario.h"
#include "Components/UIKit/TestHarness/UploadScenario.h"
#include "Platform/Error.h"

// Immutable once made; shared by every mock. Thread-safe: all methods.
class Scenario {
public:
    // The sub-scenario keys, in the document's order.
    static const std::vector<std::string>& subScenarioKeys();

    // The scenario of the environment's "scenario" document; the default one when it is missing or
    // rejected (a rejected document is logged with the decoder's reason first).
    static std::shared_ptr<const Scenario> makeFrom(const std::map<std::string, std::string>& environment);
    // The process environment as makeFrom takes it.
    static std::map<std::string, std::string> processEnvironment();
    // Decodes a document; the error names the first key that failed.
    static Expected<std::shared_ptr<const Scenario>> decode(const std::string& document);
    // Every sub-scenario at its default, the three flags false; one object for the process.
    static const std::shared_ptr<const Scenario>& defaultScenario();

    const std::shared_ptr<const StatusScenario>& statusScenario() const { return m_statusScenario; }
    const std::shared_ptr<const DrivesScenario>& drivesScenario() const { return m_drivesScenario; }
    const std::shared_ptr<const OfflineFoldersScenario>& offlineFoldersScenario() const { return m_offlineFoldersScenario; }
    const std::shared_ptr<const RecentsScenario>& recentsScenario() const { return m_recentsScenario; }
    const std::shared_ptr<const UploadScenario>& uploadScenario() const { return m_uploadScenario; }
    const std::shared_ptr<const HelpScenario>& helpScenario() const { return m_helpScenario; }
    const std::shared_ptr<const PreferencesScenario>& preferencesScenario() const { return m_preferencesScenario; }
    const std::shared_ptr<const LoginScenario>& loginScenario() const { return m_loginScenario; }
    const std::shared_ptr<const SkippedScenario>& skippedScenario() const { return m_skippedScenario; }
    const std::shared_ptr<const SearchScenario>& searchScenario() const { return m_searchScenario; }
    const std::shared_ptr<const OnboardingTipScenario>& onboardingTipScenario() const { return m_onboardingTipScenario; }
    const std::shared_ptr<const OnboardingScenario>& onboardingScenario() const { return m_onboardingScenario; }
    const std::shared_ptr<const CollaborationScenario>& collaborationScenario() const { return m_collaborationScenario; }
    bool generateAllAlerts() const { return m_generateAllAlerts; }
    bool generateAllNotifications() const { return m_generateAllNotifications; }
    bool updateAvailable() const { return m_updateAvailable; }
    // All sixteen keys, in the document's order, each sub-scenario through its own encoder.
    nlohmann::ordered_json encode() const;

private:
    Scenario();

    // Set once when made.
    std::shared_ptr<const StatusScenario> m_statusScenario;
    std::shared_ptr<const DrivesScenario> m_drivesScenario;
    std::shared_ptr<const OfflineFoldersScenario> m_offlineFoldersScenario;
    std::shared_ptr<const RecentsScenario> m_recentsScenario;
    std::shared_ptr<const UploadScenario> m_uploadScenario;
    std::shared_ptr<const HelpScenario> m_helpScenario;
    std::shared_ptr<const PreferencesScenario> m_preferencesScenario;
    std::shared_ptr<const LoginScenario> m_loginScenario;
    std::shared_ptr<const SkippedScenario> m_skippedScenario;
    std::shared_ptr<const SearchScenario> m_searchScenario;
    std::shared_ptr<const OnboardingTipScenario> m_onboardingTipScenario;
    std::shared_ptr<const OnboardingScenario> m_onboardingScenario;
    std::shared_ptr<const CollaborationScenario> m_collaborationScenario;
    bool m_generateAllAlerts = false;
    bool m_generateAllNotifications = false;
    bool m_updateAvailable = false;
};
