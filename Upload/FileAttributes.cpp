// Reading file attributes from the host's file-manager answer.
#include "Upload/FileAttributes.h"

#include <chrono>

#include <sys/stat.h>

#include "Upload/UploadHostInterfaces.h"

namespace upload {

FileAttributes FileAttributes::fromDictionary(const FileItemAttributes& dictionary)
{
    FileAttributes attributes;
    attributes.fileType = dictionary.fileType.value_or(kFileTypeRegular);
    attributes.fileSize = dictionary.fileSize ? static_cast<std::int64_t>(*dictionary.fileSize) : 0;
    attributes.modifiedDate = dictionary.modificationDate.value_or(std::chrono::system_clock::now());
    return attributes;
}

Expected<FileAttributes> fileAttributes(const std::string& path, OVUploadFileManagerProtocol& fileManager)
{
    auto dictionary = TRY(fileManager.attributesOfItem(path));
    return FileAttributes::fromDictionary(dictionary);
}

std::optional<LocalFileIdentity> localFileIdentity(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return LocalFileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace upload
