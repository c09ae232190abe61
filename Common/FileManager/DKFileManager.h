// The real file manager: POSIX and std::filesystem operations behind `DKFileManagerProtocol`, with its
// own rules for moves (the destination's parent is created first), listings (names in NFC), folder
// removal and extended attributes.
#pragma once

#include "Common/FileManager/DKFileManagerProtocol.h"

// Stateless. Thread-safe: all methods.
//
// Parent preparation (file creation and both moves): when nothing exists at the destination's parent,
// it is created with intermediate folders and the immediate parent gets mode 0700 (the folder may hold
// private data; only this user needs it). Failures there are ignored: the operation that follows
// reports its own result.
class DKFileManager final : public DKFileManagerProtocol {
public:
    Status createDirectoryAtPath(const std::filesystem::path& path, bool withIntermediateDirectories,
                                 const std::optional<FileAttributes>& attributes) override;
    bool createFileAtPath(const std::filesystem::path& path, const std::optional<std::string>& contents,
                          const std::optional<FileAttributes>& attributes) override;
    Status createSymbolicLinkAtPath(const std::filesystem::path& path,
                                    const std::filesystem::path& destinationPath) override;
    Status copyItemAtPath(const std::filesystem::path& source, const std::filesystem::path& destination) override;
    Status moveItemAtPath(const std::filesystem::path& source, const std::filesystem::path& destination) override;
    Status moveItemAtPath(const std::filesystem::path& source, const std::filesystem::path& destination,
                          DKFileManagerMoveOptions options) override;
    Status removeItemAtPath(const std::filesystem::path& path) override;
    Status removeDirectoryAtPath(const std::filesystem::path& path) override;
    Status setAttributes(const FileAttributes& attributes, const std::filesystem::path& path) override;
    Expected<FileSystemAttributes> attributesOfFileSystemForPath(const std::filesystem::path& path) override;
    Expected<FileAttributes> attributesOfItemAtPath(const std::filesystem::path& path) override;
    Expected<std::string> valueOfExtendedAttribute(const std::string& name, const std::filesystem::path& path,
                                                   std::uint32_t position) override;
    Expected<std::vector<std::string>> contentsOfDirectoryAtPath(const std::filesystem::path& path) override;
    bool fileExistsAtPath(const std::filesystem::path& path, bool* isDirectory = nullptr) override;
    Expected<std::string> destinationOfSymbolicLinkAtPath(const std::filesystem::path& path) override;
    bool isWritableFileAtPath(const std::filesystem::path& path) override;

    // Mode of a parent folder that a file creation or a move creates.
    static constexpr unsigned kPreparedParentMode = 0700;
    // Mode of a file created without permissions in its attributes.
    static constexpr unsigned kDefaultFileMode = 0600;
};

// Errors in the POSIX domain with the error number as code.
Error errorWithPOSIXCode(int code);
Error errorWithPOSIXCode(int code, nlohmann::json userInfo);
