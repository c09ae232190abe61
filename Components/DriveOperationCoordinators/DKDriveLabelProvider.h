// Picks a drive's label: the preferred label when it is valid and unused, else the account's subdomain,
// numbered "acme (2)", "acme (3)" ... when taken. Every answer is one plain path component.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Components/DriveOperationCoordinators/DKDriveLabelValidator.h"

// Thread-safe when isUnique is.
class DKDriveLabelProvider {
public:
    static constexpr int kMaxNumberedCandidates = 10'000;  // bounds the search for a free number
    DKDriveLabelProvider(std::function<bool(const std::string&)> isUnique, DKDriveLabelValidator validator = DKDriveLabelValidator());

    std::optional<std::string> labelWithSubdomain(const std::optional<std::string>& subdomain,
                                                  const std::optional<std::string>& preferredLabel) const;

private:
    // Set once in the constructor.
    const std::function<bool(const std::string&)> m_isUnique;
    const DKDriveLabelValidator m_validator;
};
