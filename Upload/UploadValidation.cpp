// The validators and throttlers of the upload domain.
#include "Upload/UploadValidation.h"

#include <algorithm>
#include <chrono>

#include "Common/CloudPath/CloudPath.h"
#include "Upload/UploadPaths.h"

namespace upload {

// Checks an upload against the limits and host rules before it goes on, and works out how long it
// should wait. Each validator returns a reason or none, and the group stops at the first reason,
// so the order given at construction decides which one is reported. Throttlers are all asked and
// the longest delay wins. Limits taken from the cloud configuration are read again on each check,
// and a missing or malformed entry means no limit. Only ExtensionValidator keeps state between
// checks.
std::optional<UploadValidationFailureReason> UploadValidatorGroup::validate(const UploadInfo& info)
{
    for (const auto& validator : m_validators)
        if (auto reason = validator->validate(info))
            return reason;
    return std::nullopt;
}

// Delays are not added up: members answering 30, none and 5 give 30. None is returned only when no
// member asks for a delay.
std::optional<double> UploadThrottlerGroup::delay(const UploadInfo& info)
{
    std::optional<double> largest;
    for (const auto& throttler : m_throttlers)
        if (auto delay = throttler->delay(info); delay && (!largest || *delay > *largest))
            largest = delay;
    return largest;
}

std::optional<UploadValidationFailureReason> VersionPathValidator::validate(const UploadInfo& info)
{
    if (m_fileManager->fileExists(info.versionPath))
        return std::nullopt;
    return UploadValidationFailureReason::missingVersion;
}

std::optional<UploadValidationFailureReason> FilenameValidator::validate(const UploadInfo& info)
{
    if (graphemeCount(CloudPath::lastComponent(info.path)) > m_maxFilenameLength)
        return UploadValidationFailureReason::nameTooLong;
    if (!m_filenameValidation->validateFilename(info.path))
        return UploadValidationFailureReason::invalidFilename;
    return std::nullopt;
}

std::optional<UploadValidationFailureReason> CloudFileSizeLimitValidator::validate(const UploadInfo& info)
{
    auto configuration = m_provider->cloudConfiguration();
    if (!configuration.is_object())
        return std::nullopt;
    auto limit = configuration.find("maxFileSize");
    if (limit == configuration.end() || !limit->is_number_integer() || limit->get<std::int64_t>() < 1)
        return std::nullopt;
    // The limit is in mebibytes and the file size in bytes: a limit of 10 allows 10485760 bytes,
    // and a file of exactly that size still passes.
    constexpr std::int64_t kMebibyte = 1024 * 1024;
    if (info.attributes.fileSize > limit->get<std::int64_t>() * kMebibyte)
        return UploadValidationFailureReason::fileTooLarge;
    return std::nullopt;
}

std::optional<UploadValidationFailureReason> PathValidator::validate(const UploadInfo& info)
{
    // The folder's path only: the name's length is the file-name rule's.
    if (graphemeCount(CloudPath::parent(info.path)) > m_maxPathLength)
        return UploadValidationFailureReason::pathTooLong;
    return std::nullopt;
}

std::optional<UploadValidationFailureReason> ParentValidator::validate(const UploadInfo& info)
{
    // The service's own folders, by their exact names: /shared/a.txt is an ordinary folder's file.
    auto parent = CloudPath::parent(info.path);
    for (const char* invalid : {"/Shared", "/Private"})
        if (parent == invalid)
            return UploadValidationFailureReason::invalidParent;
    return std::nullopt;
}

std::optional<UploadValidationFailureReason> ContentsValidator::validate(const UploadInfo& info)
{
    if (!m_headerValidation->validateHeader(info.path))
        return UploadValidationFailureReason::invalidFileHeader;
    return std::nullopt;
}

std::optional<UploadValidationFailureReason> ExtensionValidator::validate(const UploadInfo& info)
{
    auto extension = lowercasedPath(CloudPath::pathExtension(info.path));
    auto configuration = m_provider->cloudConfiguration();
    if (!configuration.is_object())
        return std::nullopt;
    if (auto excluded = configuration.find("excludedExtensions"); excluded != configuration.end() && excluded->is_array()) {
        for (const auto& entry : *excluded)
            if (entry.is_string() && lowercasedPath(entry.get<std::string>()) == extension)
                return UploadValidationFailureReason::excludedExtension;
    }
    // A retried upload leaves here, so it is neither held back by the interval nor recorded in the
    // cache. The exclusion list above still applies to it.
    auto rules = configuration.find("syncIntervalForFileExtensions");
    if (rules == configuration.end() || !rules->is_array() || info.isRetried)
        return std::nullopt;
    for (const auto& rule : *rules) {
        if (!rule.is_object() || !rule.contains("fileExtension") || !rule["fileExtension"].is_string() ||
            !rule.contains("syncInterval") || !rule["syncInterval"].is_number())
            continue;
        if (lowercasedPath(rule["fileExtension"].get<std::string>()) != extension)
            continue;
        auto interval = std::chrono::duration<double>(rule["syncInterval"].get<double>());
        // The lock covers both the lookup and the store, so two checks of one path cannot both
        // pass on the same old entry.
        MutexLock lock(m_mutex);
        // The interval counts from the modification date of the version that last passed, not from
        // the time of its check. With 60 seconds and a version modified at 12:00:00, a check at
        // 12:00:40 is refused and one at 12:01:05 passes. A refusal leaves the cache as it is, so
        // frequent saves do not push the window forward.
        auto cached = m_attributesCache.find(info.path);
        if (cached != m_attributesCache.end() &&
            std::chrono::system_clock::now() - cached->second.modifiedDate < interval)
            return UploadValidationFailureReason::throttledExtension;
        m_attributesCache[info.path] = info.attributes;
    }
    return std::nullopt;
}

std::optional<double> FileSizeThrottler::delay(const UploadInfo& info)
{
    if (info.attributes.fileSize > 0)
        return std::nullopt;
    return kEmptyFileDelay;
}

}  // namespace upload
