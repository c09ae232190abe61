// A cloud folder of a drive kept for offline use (a subscription), or a path below one with its own state,
// with its status. Shared by the application, the file-system daemon and the file-manager extension, which
// exchange it in its dictionary form {"path", "status"} over IPC.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Models/SubscribedPathStatus.h"
#include "Platform/Error.h"

// A value; holds no lock: whoever shares lists of them between threads guards them.
class SubscribedPath {
public:
    static constexpr const char* kErrorDomain = "com.orvane.subscribedPath.coding";

    // Normalises the path (normalizedPath) and stores the three values.
    SubscribedPath(std::string path, SubscribedPathStatus status, std::vector<std::string> excludedPaths);
    // Status pending, no excluded paths.
    explicit SubscribedPath(std::string path);
    static SubscribedPath subscribedPathWithPath(std::string path);
    static SubscribedPath subscribedPathWithPath(std::string path, SubscribedPathStatus status);
    // From the dictionary form: "path" missing or not a text gives ""; "status" missing, not an integer or
    // outside 0 to 12 gives none; no excluded paths.
    static SubscribedPath subscribedPathWithDictionary(const nlohmann::json& dictionary);

    // One trailing "/" removed when the path is longer than one character ("/" stays), then NFC. Every
    // place that compares offline paths normalises through this one function.
    static std::string normalizedPath(std::string_view path);

    void setStatus(SubscribedPathStatus status) { m_status = status; }

    const std::string& path() const { return m_path; }
    SubscribedPathStatus status() const { return m_status; }
    const std::vector<std::string>& excludedPaths() const { return m_excludedPaths; }

    // {"path", "status"}; the excluded paths are not part of the dictionary form.
    nlohmann::json toDictionary() const;
    // {"path", "status", "excludedPaths"}.
    nlohmann::json encode() const;
    // Every key required, "status" 0 to 12; the values are stored as they stand (the path is not normalised).
    static Expected<SubscribedPath> decodeFrom(const nlohmann::json& json);

    // Equal when the paths are equal ignoring case (canonically equivalent spellings included); status and
    // excluded paths do not count.
    bool operator==(const SubscribedPath& other) const;
    std::size_t hash() const;
    // The key under which equal paths meet: lower-cased, precomposed.
    std::string comparisonKey() const;

private:
    struct Stored {};
    SubscribedPath(Stored, std::string path, SubscribedPathStatus status, std::vector<std::string> excludedPaths);

    std::string m_path;
    SubscribedPathStatus m_status;
    std::vector<std::string> m_excludedPaths;
};

template <>
struct std::hash<SubscribedPath> {
    std::size_t operator()(const SubscribedPath& path) const noexcept { return path.hash(); }
};
