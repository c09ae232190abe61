/*
 * Answers the engine's checksum requests through the file cache's calculator, returning its result
 * unchanged.
 */
#include "FileSystem/Upload/DKUploadChecksumCalculator.h"

#include "FileSystem/Cache/DKFileChecksumCalculator.h"

std::optional<std::string> DKUploadChecksumCalculator::checksumForFile(const std::string& path)
{
    return DKFileChecksumCalculator::checksumForFileWithPath(path);
}
