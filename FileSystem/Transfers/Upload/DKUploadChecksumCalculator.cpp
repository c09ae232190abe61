#include "FileSystem/Transfers/Upload/DKUploadChecksumCalculator.h"

#include "FileSystem/ReadPath/Cache/DKFileChecksumCalculator.h"

std::optional<std::string> DKUploadChecksumCalculator::checksumForFile(const std::string& path)
{
    return DKFileChecksumCalculator::checksumForFileWithPath(path);
}
