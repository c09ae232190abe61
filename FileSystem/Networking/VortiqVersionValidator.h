// Which appliance versions the daemon talks to: a version must be present, well formed (two to four
// signed decimal components) and at least 2.0.0. An appliance that fails is never contacted.
#pragma once

#include <optional>
#include <string>

#include "Common/BuildInfo/VersionNumber.h"

// Why a version was refused. Plain value.
struct VersionValidationFailureReason {
    enum class Kind { invalidVersion, unsupportedVersion, missingVersion };

    Kind kind = Kind::missingVersion;
    std::optional<VersionNumber> version;  // the offending version (none for missingVersion)

    // "Version '<v>' is invalid.", "Version '<v>' is not supported.", "Version is missing."
    std::string errorDescription() const;
    // The same kind, and versions whose components are equal one by one as text.
    bool operator==(const VersionValidationFailureReason& other) const;
};

// Stateless; thread-safe.
class VortiqVersionValidator {
public:
    static VersionNumber minimumVortiqVersion() { return VersionNumber{"2.0.0", "."}; }

    // None when the version is acceptable.
    std::optional<VersionValidationFailureReason> validate(const std::optional<VersionNumber>& version) const;
};
