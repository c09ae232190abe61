/*
 * Ties a descriptor's lifetime to an object, which closes it on destruction unless it was only
 * borrowed.
 */
#include "FileSystem/Volume/VFS/FileHandle.h"

#include <fcntl.h>
#include <unistd.h>

#include "Platform/FileSystem/PositionalIO.h"

FileHandle::FileHandle(int fileDescriptor, Ownership ownership)
    : m_fileDescriptor(fileDescriptor), m_ownership(ownership)
{
}

FileHandle::~FileHandle()
{
    // A negative number stands for no open file and is never passed to close.
    if (m_ownership == Ownership::closesOnDestruction && m_fileDescriptor >= 0)
        ::close(m_fileDescriptor);
}

std::unique_ptr<FileHandle> FileHandle::fileHandleForMode(int mode, const std::filesystem::path& path)
{
    int flags = mode == 0 ? O_RDONLY : mode == 1 ? O_WRONLY : O_RDWR;
    // Without O_CREAT a missing file fails here, even for writing. O_CLOEXEC keeps programs the
    // process starts from inheriting the descriptor.
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<FileHandle>(fd);
}

ssize_t FileHandle::atomicReadDataOfLength(std::size_t length, off_t offset, char* buffer) const
{
    // The offset travels with the call, so parallel reads do not disturb each other.
    return readAllAt(m_fileDescriptor, buffer, length, offset);
}

Error FileHandleError::unableToOpenHandle(const std::string& path)
{
    std::string description = "Unable to open handle for path " + path;
    return Error::make(kDomain, static_cast<int>(Code::unableToOpenHandle), description,
                       nlohmann::json{{Error::kLocalizedDescriptionKey, description}});
}
