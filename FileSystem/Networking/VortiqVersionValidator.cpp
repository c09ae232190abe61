/*
 * Splits a version into text components, checks each as a number, and gives the first reason for
 * refusal. The order is missing, malformed, then too old, so only well-formed versions are
 * compared with the minimum.
 */
#include "FileSystem/Networking/VortiqVersionValidator.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace {

std::vector<std::string> componentsOf(const VersionNumber& version)
{
    std::vector<std::string> components;
    // An empty separator would match at every start without moving on, and the loop below would
    // never end.
    if (version.separator.empty())
        return {version.description};
    std::size_t start = 0;
    while (true) {
        auto end = version.description.find(version.separator, start);
        // Empty parts are kept: "2..1" gives "2", "" and "1", and isInteger then refuses the empty
        // one.
        components.push_back(version.description.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return components;
        start = end + version.separator.size();
    }
}

// A signed 64-bit decimal: an optional "+" or "-", then digits only, within range.
bool isInteger(const std::string& text)
{
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    std::int64_t value = 0;
    // from_chars accepts "-" but not "+", so a plus is dropped first. The digits check above has
    // already refused empty text and double signs such as "+-5"; what remains for from_chars to
    // catch is overflow, as in "9223372036854775808".
    std::string_view signedText = text.front() == '+' ? std::string_view(text).substr(1) : std::string_view(text);
    auto [end, error] = std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
    return error == std::errc() && end == signedText.data() + signedText.size();
}

bool isWellFormed(const VersionNumber& version)
{
    auto components = componentsOf(version);
    if (components.size() < 2 || components.size() > 4)
        return false;
    for (const auto& component : components)
        if (!isInteger(component))
            return false;
    return true;
}

}  // namespace

std::string VersionValidationFailureReason::errorDescription() const
{
    std::string text = version ? version->description : std::string();
    switch (kind) {
    case Kind::invalidVersion: return "Version '" + text + "' is invalid.";
    case Kind::unsupportedVersion: return "Version '" + text + "' is not supported.";
    case Kind::missingVersion: return "Version is missing.";
    }
    return {};
}

bool VersionValidationFailureReason::operator==(const VersionValidationFailureReason& other) const
{
    if (kind != other.kind)
        return false;
    if (kind == Kind::missingVersion)
        return true;
    if (!version || !other.version)
        return !version && !other.version;
    // Compared as text, so "2.0" and "2.00" differ here although their numbers are equal.
    return componentsOf(*version) == componentsOf(*other.version);
}

std::optional<VersionValidationFailureReason> VortiqVersionValidator::validate(
    const std::optional<VersionNumber>& version) const
{
    using Kind = VersionValidationFailureReason::Kind;
    if (!version)
        return VersionValidationFailureReason{Kind::missingVersion, std::nullopt};
    // "2" has one component and is invalid, "1.9.9" is well formed but unsupported, and "2.0.0"
    // passes because the minimum itself is accepted.
    if (!isWellFormed(*version))
        return VersionValidationFailureReason{Kind::invalidVersion, version};
    if (*version < minimumVortiqVersion())
        return VersionValidationFailureReason{Kind::unsupportedVersion, version};
    return std::nullopt;
}
