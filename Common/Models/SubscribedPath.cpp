// Subscribed paths: normalisation, the dictionary and JSON forms, equality ignoring case.
#include "Common/Models/SubscribedPath.h"

#include "Common/CloudPath/CloudPath.h"
#include "Common/Unicode/Unicode.h"

std::string SubscribedPath::normalizedPath(std::string_view path)
{
    return Unicode::precomposed(CloudPath::withoutOneTrailingSlash(path));
}

SubscribedPath::SubscribedPath(std::string path, SubscribedPathStatus status, std::vector<std::string> excludedPaths)
    : m_path(normalizedPath(path))
    , m_status(status)
    , m_excludedPaths(std::move(excludedPaths))
{
}

SubscribedPath::SubscribedPath(std::string path)
    : SubscribedPath(std::move(path), SubscribedPathStatus::pending, {})
{
}

SubscribedPath::SubscribedPath(Stored, std::string path, SubscribedPathStatus status,
                               std::vector<std::string> excludedPaths)
    : m_path(std::move(path))
    , m_status(status)
    , m_excludedPaths(std::move(excludedPaths))
{
}

SubscribedPath SubscribedPath::subscribedPathWithPath(std::string path)
{
    return SubscribedPath(std::move(path));
}

SubscribedPath SubscribedPath::subscribedPathWithPath(std::string path, SubscribedPathStatus status)
{
    return SubscribedPath(std::move(path), status, {});
}

SubscribedPath SubscribedPath::subscribedPathWithDictionary(const nlohmann::json& dictionary)
{
    std::string path;
    auto status = SubscribedPathStatus::none;
    if (dictionary.is_object()) {
        if (auto found = dictionary.find("path"); found != dictionary.end() && found->is_string())
            path = found->get<std::string>();
        if (auto found = dictionary.find("status"); found != dictionary.end() && found->is_number_integer()) {
            auto value = found->is_number_unsigned() && found->get<std::uint64_t>() > 12 ? 13 : found->get<std::int64_t>();
            status = subscribedPathStatusFromInteger(value).value_or(SubscribedPathStatus::none);
        }
    }
    return SubscribedPath(std::move(path), status, {});
}

nlohmann::json SubscribedPath::toDictionary() const
{
    return {{"path", m_path}, {"status", static_cast<int>(m_status)}};
}

nlohmann::json SubscribedPath::encode() const
{
    return {{"path", m_path}, {"status", static_cast<int>(m_status)}, {"excludedPaths", m_excludedPaths}};
}

Expected<SubscribedPath> SubscribedPath::decodeFrom(const nlohmann::json& json)
{
    auto fail = [](const std::string& message) {
        return makeUnexpected(Error::make(kErrorDomain, -1, "Cannot decode subscribed path: " + message));
    };
    if (!json.is_object())
        return fail("not an object");
    auto path = json.find("path");
    if (path == json.end() || !path->is_string())
        return fail("missing or non-text \"path\"");
    auto status = json.find("status");
    if (status == json.end() || !status->is_number_integer())
        return fail("missing or non-integer \"status\"");
    auto value = status->is_number_unsigned() && status->get<std::uint64_t>() > 12 ? 13 : status->get<std::int64_t>();
    auto known = subscribedPathStatusFromInteger(value);
    if (!known)
        return fail("\"status\" outside 0 to 12");
    auto excluded = json.find("excludedPaths");
    if (excluded == json.end() || !excluded->is_array())
        return fail("missing or non-array \"excludedPaths\"");
    std::vector<std::string> excludedPaths;
    for (const auto& entry : *excluded) {
        if (!entry.is_string())
            return fail("non-text entry in \"excludedPaths\"");
        excludedPaths.push_back(entry.get<std::string>());
    }
    return SubscribedPath(Stored{}, path->get<std::string>(), *known, std::move(excludedPaths));
}

std::string SubscribedPath::comparisonKey() const
{
    return Unicode::lowercasedPrecomposed(m_path);
}

bool SubscribedPath::operator==(const SubscribedPath& other) const
{
    return comparisonKey() == other.comparisonKey();
}

std::size_t SubscribedPath::hash() const
{
    return std::hash<std::string>{}(comparisonKey());
}
