// The rules asked about every upload: validators (a reason to refuse it, or none), throttlers (a delay
// before it may go on, or none) and their groups. Groups ask members in order: validators answer the
// first reason, throttlers the largest delay.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Upload/FileAttributes.h"
#include "Upload/UploadHostInterfaces.h"
#include "Upload/UploadReasons.h"
#include "Platform/Dispatch/Mutex.h"

namespace upload {

struct UploadInfo {
    std::string path;  // the cloud path
    std::string versionPath;
    FileAttributes attributes;
    bool isRetried = false;
};

class UploadValidator {
public:
    virtual ~UploadValidator() = default;
    virtual std::optional<UploadValidationFailureReason> validate(const UploadInfo& info) = 0;
};
using UploadValidatorPtr = std::shared_ptr<UploadValidator>;

class UploadThrottler {
public:
    virtual ~UploadThrottler() = default;
    // Seconds to wait before the upload may go on, or none.
    virtual std::optional<double> delay(const UploadInfo& info) = 0;
};
using UploadThrottlerPtr = std::shared_ptr<UploadThrottler>;

// Thread-safe: members are fixed at construction.
class UploadValidatorGroup final : public UploadValidator {
public:
    explicit UploadValidatorGroup(std::vector<UploadValidatorPtr> validators) : m_validators(std::move(validators)) {}
    std::optional<UploadValidationFailureReason> validate(const UploadInfo& info) override;

private:
    std::vector<UploadValidatorPtr> m_validators;
};

class UploadThrottlerGroup final : public UploadThrottler {
public:
    explicit UploadThrottlerGroup(std::vector<UploadThrottlerPtr> throttlers) : m_throttlers(std::move(throttlers)) {}
    std::optional<double> delay(const UploadInfo& info) override;

private:
    std::vector<UploadThrottlerPtr> m_throttlers;
};

// missingVersion when the prepared copy is gone.
class VersionPathValidator final : public UploadValidator {
public:
    explicit VersionPathValidator(std::shared_ptr<OVUploadFileManagerProtocol> fileManager) : m_fileManager(std::move(fileManager)) {}
    std::optional<UploadValidationFailureReason> validate(const UploadInfo& info) override;

private:
    std::shared_ptr<OVUploadFileManagerProtocol> m_fileManager;
};

// nameTooLong above maxFilenameLength characters, else the host's invalidFilename.
class FilenameValidator final : public UploadValidator {
public:
    FilenameValidator(std::size_t maxFilenameLength, std::shared_ptr<OVFilenameValidation> filenameValidation)
        : m_maxFilenameLength(maxFilenameLength), m_filenameValidation(std::move(filenameValidation)) {}
    std::optional<UploadValidationFailureReason> validate(const UploadInfo& info) override;

private:
    std::size_t m_maxFilenameLength;
    std::shared_ptr<OVFilenameValidation> m_filenameValidation;
};

// fileTooLarge above the configuration's "maxFileSize" mebibytes (none or 0: no limit).
class CloudFileSizeLimitValidator final : public UploadValidator {
public:
    explicit CloudFileSizeLimitValidator(std::shared_ptr<OVCloudConfigurationProvider> provider) : m_provider(std::move(provider)) {}
    std::optional<UploadValidationFailureReason> validate(const UploadInfo& info) override;

private:
    std::shared_ptr<OVCloudConfigurationProvider> m_provider;
};

// pathTooLong when the folder holding the file has more than maxPathLength characters.
class PathValidator final : public UploadValidator {
public:
    explicit PathValidator(std::size_t maxPathLength) : m_maxPathLength(maxPathLength) {}
    std::optional<UploadValidationFailureReason> validate(const UploadInfo& info) override;

private:
    std::size_t m_maxPathLength;
};

// invalidParent for a file directly in "/Shared" or "/Private" (exact letter case).
class ParentValidator final : public UploadValidator {
public:
    std::optional<UploadValidationFailureReason> validate(const UploadInfo& info) override;
};

// invalidFileHeader when the host refuses the file's contents.
class ContentsValidator final : public UploadValidator {
public:
    explicit ContentsValidator(std::shared_ptr<OVFileHeaderValidation> headerValidation) : m_headerValidation(std::move(headerValidation)) {}
    std::optional<UploadValidationFailureReason> validate(const UploadInfo& info) override;

private:
    std::shared_ptr<OVFileHeaderValidation> m_headerValidation;
};

// excludedExtension for the configuration's "excludedExtensions" (letter case ignored, as on the
// drive), throttledExtension for a path uploaded again within its extension's "syncInterval".
// Thread-safe: the attributes cache is guarded by m_mutex.
class ExtensionValidator final : public UploadValidator {
public:
    explicit ExtensionValidator(std::shared_ptr<OVCloudConfigurationProvider> provider) : m_provider(std::move(provider)) {}
    std::optional<UploadValidationFailureReason> validate(const UploadInfo& info) override;

private:
    std::shared_ptr<OVCloudConfigurationProvider> m_provider;
    Mutex m_mutex;
    std::map<std::string, FileAttributes> m_attributesCache GUARDED_BY(m_mutex);  // by path
};

// 30 seconds for an empty file.
class FileSizeThrottler final : public UploadThrottler {
public:
    static constexpr double kEmptyFileDelay = 30.0;  // seconds: an empty file is often filled right after
    std::optional<double> delay(const UploadInfo& info) override;
};

}  // namespace upload
