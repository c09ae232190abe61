// File-state identity by case-insensitive path.
#include "Services/DrivesService/FileState.h"

#include "Common/Unicode/Unicode.h"

std::optional<VFSType> vfsTypeFromValue(std::int64_t value)
{
    if (value == 0)
        return VFSType::online;
    if (value == 1)
        return VFSType::offline;
    return std::nullopt;
}

std::shared_ptr<FileState> FileState::fileWithPath(std::string path, std::string appName, VFSType vfsType)
{
    auto file = std::make_shared<FileState>();
    file->path = std::move(path);
    file->appName = std::move(appName);
    file->vfsType = vfsType;
    return file;
}

std::string FileState::key() const
{
    return Unicode::lowercased(path);
}
