// The rule a drive label meets (it is also the name of the drive's mount folder): at most 250 UTF-8
// bytes; the first character a letter of any script or an ASCII digit; no later character among
// backspace, "*", '"', ":", "?", "<", ">", ",", "|", "/", "\"; and never a NUL.
#pragma once

#include <cstdint>
#include <string>

enum class DKDriveLabelValidationResult : int { valid = 0, invalidStructure = 1, invalidLength = 2 };

// Immutable; thread-safe.
class DKDriveLabelValidator {
public:
    static constexpr std::int64_t kDefaultMaxByteLength = 250;
    explicit DKDriveLabelValidator(std::int64_t maxByteLength = kDefaultMaxByteLength);
    static DKDriveLabelValidator defaultDriveLabelValidator() { return DKDriveLabelValidator(); }

    DKDriveLabelValidationResult isValid(const std::string& label) const;
    std::int64_t maxByteLength() const { return m_maxByteLength; }

private:
    // Set once in the constructor.
    const std::int64_t m_maxByteLength;
};
