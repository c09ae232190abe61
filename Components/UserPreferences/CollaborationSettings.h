// One user's co-editing settings at one domain: whether co-editing is on, the preferred integration (its
// unique identifier) and, per office application, whether to ask, always or never co-edit. The user
// preferences keep them in their dictionary form under "collaborationSettings", keyed by user at domain.
#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

enum class CollaborativeApplication : int { word = 0, excel = 1, powerPoint = 2 };
enum class CollaborationOption : int { ask = 0, always = 1, never = 2 };

namespace collaborativeapplication {
// Only 0 to 2 are values.
std::optional<CollaborativeApplication> fromRawValue(std::int64_t value);
// word, excel, powerPoint: the order every loop over applications walks.
const CollaborativeApplication (&all())[3];
}  // namespace collaborativeapplication

namespace collaborationoption {
std::optional<CollaborationOption> fromRawValue(std::int64_t value);
constexpr CollaborationOption defaultOption = CollaborationOption::ask;
}  // namespace collaborationoption

using CollaborationOptions = std::map<CollaborativeApplication, CollaborationOption>;

// Immutable value; a change makes a new object. Thread-safe.
class CollaborationSettings {
public:
    static constexpr const char* kErrorDomain = "com.orvane.collaborationSettings.coding";

    CollaborationSettings(bool collaborationEnabled, std::optional<std::string> preferredIntegration,
                          std::map<CollaborativeApplication, CollaborationOption> collaborationOptions);
    // On, ask for all three applications, no preferred integration.
    static CollaborationSettings defaultSettings();
    static CollaborationSettings makeForTesting(bool enabled, CollaborationOption word, CollaborationOption excel,
                                                CollaborationOption powerPoint);

    bool collaborationEnabled() const { return m_collaborationEnabled; }
    const std::optional<std::string>& preferredIntegration() const { return m_preferredIntegration; }
    const std::map<CollaborativeApplication, CollaborationOption>& collaborationOptions() const { return m_collaborationOptions; }
    std::optional<CollaborationOption> option(CollaborativeApplication application) const;

    // The same settings with one application's option set (added or replaced).
    CollaborationSettings updatingOption(CollaborationOption option, CollaborativeApplication application) const;
    // The same settings with every option replaced by the given ones.
    CollaborationSettings updatingOptions(CollaborationOptions options) const;
    // The same settings with another preferred integration (none: not set).
    CollaborationSettings updatingPreferredIntegration(std::optional<std::string> preferredIntegration) const;

    // The dictionary form {"collaborationEnabled", "preferredIntegration" (only when present),
    // "collaborationOptions": flat [application, option, ...] pairs}.
    nlohmann::json encode() const;
    // Settings of a dictionary form; an error (kErrorDomain) for a missing or wrong-typed key, an odd
    // number of option integers, or an application or option outside 0 to 2. A later pair of the same
    // application replaces an earlier one; "preferredIntegration" may be null.
    static Expected<CollaborationSettings> decode(const nlohmann::json& dictionary);

    // Compares the flag, the preference and the entries of word, excel and powerPoint.
    bool operator==(const CollaborationSettings& other) const;

private:
    bool m_collaborationEnabled;
    std::optional<std::string> m_preferredIntegration;
    std::map<CollaborativeApplication, CollaborationOption> m_collaborationOptions;
};

// The application's option, the default (ask) when the settings have none for it.
CollaborationOption optionOf(const CollaborationSettings& settings, CollaborativeApplication application);

using OVCollaborationSettings = CollaborationSettings;
