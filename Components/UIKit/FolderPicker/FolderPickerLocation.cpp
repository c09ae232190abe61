/*
 * Places a chosen folder among the drives by comparing paths as lists of components. The search
 * for the containing drive builds on the subpath test, and the cloud path is built from the
 * components left below the mount point. The work is done on the path text, so symbolic links are
 * not resolved.
 */
#include "Components/UIKit/FolderPicker/FolderPickerLocation.h"

#include <filesystem>

#include <unicode/unistr.h>

#include "Common/CloudPath/CloudPath.h"

namespace {

// "/a/./b/../c/" gives "a", "c"; the root alone gives an empty list, so any path counts as lying
// inside it.
std::vector<std::string> components(const std::string& path)
{
    std::vector<std::string> parts;
    for (const auto& part : std::filesystem::path(path).lexically_normal())
        if (!part.empty() && part != "/" && part != ".")
            parts.push_back(part.string());
    return parts;
}

// Unicode case folding, so letters outside ASCII match too.
std::string folded(const std::string& text)
{
    auto unicode = icu::UnicodeString::fromUTF8(text);
    unicode.foldCase();
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

}  // namespace

bool FolderPickerLocation::isSubpath(const std::string& path, const std::string& folder)
{
    auto pathParts = components(path);
    auto folderParts = components(folder);
    if (pathParts.size() < folderParts.size())
        return false;
    for (std::size_t index = 0; index < folderParts.size(); ++index)
        if (folded(pathParts[index]) != folded(folderParts[index]))
            return false;
    return true;
}

std::shared_ptr<const Drive> FolderPickerLocation::driveContaining(const std::string& path, const std::string& root,
                                                                    const Drives& drives)
{
    // Null entries in the list are skipped.
    for (const auto& drive : drives)
        if (drive && isSubpath(path, (std::filesystem::path(root) / drive->driveName).string()))
            return drive;
    return nullptr;
}

std::optional<std::pair<std::shared_ptr<const Drive>, std::string>>
FolderPickerLocation::cloudLocation(const std::string& path, const std::string& root, const Drives& drives)
{
    auto drive = driveContaining(path, root, drives);
    if (!drive || drive->mountPoint.empty() || !isSubpath(path, drive->mountPoint))
        return std::nullopt;
    // The subpath test above guarantees enough components to erase. Counting them, not characters,
    // matters because the letter case may differ: mount point "/m/Work" and path "/M/work/a/b"
    // leave "a", "b".
    auto below = components(path);
    below.erase(below.begin(), below.begin() + static_cast<long>(components(drive->mountPoint).size()));
    std::string cloudPath = drive->cloudStartPath.empty() ? "/" : drive->cloudStartPath;
    for (const auto& part : below)
        cloudPath = CloudPath::join(cloudPath, part);
    return std::pair{drive, cloudPath};
}

bool FolderPickerLocation::shouldEnable(const std::string& path, const std::string& root, const Drives& drives)
{
    return driveContaining(path, root, drives) != nullptr;
}
