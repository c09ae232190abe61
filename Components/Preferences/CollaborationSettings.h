// One user's co-editing settings on one domain: whether co-editing is on, the preferred integration (its
// unique identifier) and the option of each office application. Stored in the user preferences as a
// dictionary whose "collaborationOptions" is a flat array of pairs (application, option).
#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// The settings window's copy of these types lives in its own namespace, so that it never collides with
// the open-file side's types of the same names in one program.
namespace coediting {

enum class CollaborativeApplication : int { word = 0, excel = 1, powerPoint = 2 };
enum class CollaborationOption : int { ask = 0, always = 1, never = 2 };

using CollaborationOptions = std::map<CollaborativeApplication, CollaborationOption>;

// A value: every change makes a copy.
struct CollaborationSettings {
    bool collaborationEnabled = true;
    std::optional<std::string> preferredIntegration;
    CollaborationOptions collaborationOptions;

    bool operator==(const CollaborationSettings&) const = default;

    // Co-editing on, every application on ask, no preferred integration.
    static CollaborationSettings defaultSettings();
    // The dictionary form; "preferredIntegration" only when there is one.
    nlohmann::json toJson() const;
    // Refuses a dictionary without "collaborationEnabled" (boolean) or "collaborationOptions" (an even
    // number of integers 0-2); a later pair for an application replaces an earlier one.
    [[nodiscard]] static Expected<CollaborationSettings> fromJson(const nlohmann::json& json);
};

// The application's option, ask when it has none.
CollaborationOption optionOf(const CollaborationSettings& settings, CollaborativeApplication application);

}  // namespace coediting
