// Label choice.
#include "Components/DriveOperationCoordinators/DKDriveLabelProvider.h"

#include "Components/DriveOperationCoordinators/PathComponentValidator.h"

DKDriveLabelProvider::DKDriveLabelProvider(std::function<bool(const std::string&)> isUnique, DKDriveLabelValidator validator)
    : m_isUnique(std::move(isUnique)), m_validator(validator)
{
}

std::optional<std::string> DKDriveLabelProvider::labelWithSubdomain(const std::optional<std::string>& subdomain,
                                                                    const std::optional<std::string>& preferredLabel) const
{
    // The subdomain comes from the service: it names a folder only when it is one plain component.
    std::optional<std::string> base;
    if (subdomain && PathComponentValidator::isPlainComponent(*subdomain))
        base = subdomain;
    bool usable = preferredLabel && m_validator.isValid(*preferredLabel) == DKDriveLabelValidationResult::valid;
    if (usable && m_isUnique(*preferredLabel))
        return preferredLabel;
    if (!base)
        return std::nullopt;
    if (m_isUnique(*base))
        return base;
    for (int number = 2; number < kMaxNumberedCandidates; ++number) {
        auto candidate = *base + " (" + std::to_string(number) + ")";
        if (m_isUnique(candidate))
            return candidate;
    }
    return std::nullopt;
}
