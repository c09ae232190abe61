// Refuses to upload an Office Open XML document ("docx", "pptx", "xlsx") whose cached copy does not start
// with a ZIP or compound-document header, so that a truncated or half-written document never replaces a
// good one. A file that cannot be read counts as valid.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Common/Logger/Logger.h"
#include "Upload/UploadHostInterfaces.h"

class OrvaneDriveFSFileVerifier {
public:
    enum class HeaderTest : int { unreadable = 0, notTested = 1, valid = 2, invalid = 3 };

    // logger: may be null.
    explicit OrvaneDriveFSFileVerifier(std::shared_ptr<Logger> logger) : m_logger(std::move(logger)) {}

    HeaderTest testFileHeader(const std::filesystem::path& path) const;
    // True for every result but `invalid`.
    bool fileHeaderValid(const std::filesystem::path& path) const { return testFileHeader(path) != HeaderTest::invalid; }
    static bool isNormalMSFileHeader(const unsigned char bytes[4]);
    static bool isPasswordProtectedMSFileHeader(const unsigned char bytes[4]);

private:
    // Set once in the constructor.
    const std::shared_ptr<Logger> m_logger;
};

// Thread-safe: stateless.
class DKFileHeaderValidation final : public upload::OVFileHeaderValidation {
public:
    // The local cache copy of a cloud path (the cache folder manager's mapping).
    using LocalCachePath = std::function<std::filesystem::path(const std::string& cloudPath)>;

    DKFileHeaderValidation(LocalCachePath localCachePath, std::shared_ptr<Logger> logger);

    bool validateHeader(const std::string& cloudPath) override;

private:
    // Set once in the constructor.
    const LocalCachePath m_localCachePath;
    const OrvaneDriveFSFileVerifier m_fileVerifier;
};
