/*
 * Moves a file's cache copy to the same relative path below a folder named after the drive. keep()
 * maps the cloud path into both folders, tries numbered names until it finds a free one, then
 * renames, or copies and removes when the folders are on different disks. Having no copy to move
 * is an empty answer, not an error.
 */
#include "FileSystem/Transfers/DaemonTransfers/CancelledUploadsFolder.h"

#include <cerrno>
#include <system_error>

#include "FileSystem/ReadPath/Cache/CachePaths.h"
#include "Platform/FileSystem/PosixError.h"

namespace {

constexpr int kMostTwins = 1000;  // " (2)" to " (1000)": a folder holding more of one name is not waited for

// A drive name is one folder name: no separator, never "." or "..".
std::string folderNameOf(std::string name)
{
    for (auto& character : name)
        if (character == '/')
            character = '_';
    // Comes after the separators are replaced. "a/b" becomes "a_b", an empty name "_" and ".."
    // becomes "_..", so the drive's folder stays directly below the given one.
    if (name.empty() || name == "." || name == "..")
        name = "_" + name;
    return name;
}

Error moveError(const std::error_code& code, const std::string& message)
{
    return posixError(code.value() ? code.value() : EIO, message + ": " + code.message());
}

}  // namespace

CancelledUploadsFolder::CancelledUploadsFolder(std::filesystem::path folder, const std::string& driveName,
                                               std::filesystem::path cacheFolder)
    : m_driveFolder(std::move(folder) / folderNameOf(driveName)), m_cacheFolder(std::move(cacheFolder))
{
}

Expected<std::optional<std::filesystem::path>> CancelledUploadsFolder::keep(const std::string& cloudPath) const
{
    auto copy = CachePaths::join(m_cacheFolder, cloudPath);
    if (!copy)
        return makeUnexpected(copy.error());
    std::error_code code;
    // symlink_status does not follow links, so a symbolic link counts as no copy, as a folder or a
    // missing file does.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(*copy, code)))
        return std::optional<std::filesystem::path>();
    auto target = CachePaths::join(m_driveFolder, cloudPath);
    if (!target)
        return makeUnexpected(target.error());
    std::filesystem::create_directories(target->parent_path(), code);
    if (code)
        return makeUnexpected(moveError(code, "Unable to make the folder of cancelled uploads"));
    const auto stem = target->stem().string();
    const auto extension = target->extension().string();
    // The first round tries the plain name, later ones number it: "report.txt", then "report
    // (2).txt". Just the last extension is split off, so "x.tar.gz" becomes "x.tar (2).gz".
    for (int twin = 1; twin <= kMostTwins; ++twin) {
        auto candidate = twin == 1 ? *target : target->parent_path() / (stem + " (" + std::to_string(twin) + ")" + extension);
        // A link whose target is gone still counts as taken, since a rename onto it would replace
        // the link.
        if (std::filesystem::exists(std::filesystem::symlink_status(candidate, code)))
            continue;
        std::filesystem::rename(*copy, candidate, code);
        if (code == std::errc::cross_device_link) {
            // Another disk: a copy that never replaces, then the cache copy goes.
            code.clear();
            std::filesystem::copy_file(*copy, candidate, std::filesystem::copy_options::none, code);
            // Removed after a complete copy only; when copying fails the cache copy stays.
            if (!code)
                std::filesystem::remove(*copy, code);
        }
        if (code)
            return makeUnexpected(moveError(code, "Unable to move the copy to the cancelled uploads"));
        return std::optional<std::filesystem::path>(candidate);
    }
    return makeUnexpected(posixError(EEXIST, "Every free name in the cancelled uploads is taken"));
}
