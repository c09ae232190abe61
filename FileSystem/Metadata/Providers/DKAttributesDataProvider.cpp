/*
 * Answers attribute look-ups in a fixed order: the local copy by lstat(), then the stored item
 * with its in-memory changes, then the hooks for a name found in neither place. The two entry
 * points that take a checked copy join this chain further down, which saves a second lstat().
 * Writes are split the same way, going to the copy on disk when there is one and to the composer
 * for a stored item without one. A look-up or write that finds a local copy drops the composed
 * attributes of its path, so the two do not compete.
 */
#include "FileSystem/Metadata/Providers/DKAttributesDataProvider.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"
#include "Platform/FileSystem/PosixError.h"

namespace {

// The sum is cut to the system clock's own tick, so a clock coarser than nanoseconds loses the
// last digits of a file's time.
std::chrono::system_clock::time_point timeOf(const struct timespec& time)
{
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(time.tv_sec) +
                                                                        std::chrono::nanoseconds(time.tv_nsec)));
}

// The local copy of a drive path: plain components only, below the cache folder.
std::optional<std::filesystem::path> localCopy(const std::filesystem::path& root, const std::string& path)
{
    auto joined = CloudPath::appendingPlainComponents(root.native(), path);
    if (!joined)
        return std::nullopt;
    return std::filesystem::path(std::move(*joined));
}

}  // namespace

// Every line of the provider goes to its own logger (the shared one when it has none).
#define ATTRIBUTES_LOG(level, message, params) DKLOG_TO(m_logger, level, message, params)

// A null composer is replaced here, so the methods use m_attributesComposer without checking it.
// Hooks may stay empty and are tested before they are called.
DKAttributesDataProvider::DKAttributesDataProvider(MetadataStorage& metadataDb, std::filesystem::path cachePath, Hooks hooks,
                                                   std::shared_ptr<DKLogger> logger,
                                                   std::unique_ptr<DKAttributesComposer> attributesComposer)
    : m_metadataDb(metadataDb),
      m_cachePath(std::move(cachePath)),
      m_hooks(std::move(hooks)),
      m_logger(std::move(logger)),
      m_attributesComposer(attributesComposer ? std::move(attributesComposer) : DKAttributesComposer::attributesComposer())
{
}

void DKAttributesDataProvider::clearComposedAttributesForPath(const std::string& path)
{
    m_attributesComposer->removeComposedAttributesAtPath(path);
}

void DKAttributesDataProvider::willListContentsOfDirectoryAtPath(const std::string& path)
{
    if (m_hooks.willRefreshDirectoryAtPath)
        m_hooks.willRefreshDirectoryAtPath(path);
}

Expected<std::optional<FileSystemItemAttributes>> DKAttributesDataProvider::attributesOfItemAtPath(const std::string& path)
{
    auto local = localCopy(m_cachePath, path);
    // A path without a place below the cache folder is refused before the disk or the storage is
    // asked.
    if (!local)
        return std::unexpected(posixError(EINVAL, "Refused a path that is not plain"));
    struct stat status {};
    if (::lstat(local->c_str(), &status) == 0)
        return std::optional<FileSystemItemAttributes>(attributesOfLocalCopy(path, *local, status));
    // Only a missing copy leads on to the storage. Another failure, such as EACCES, says nothing
    // about whether a copy exists, so it is returned as the error.
    if (errno != ENOENT)
        return std::unexpected(posixError(errno, "Cannot read the attributes of " + path));
    return attributesOfStoredItemAtPath(path);
}

FileSystemItemAttributes DKAttributesDataProvider::attributesOfLocalCopy(const std::string& path,
                                                                         const std::filesystem::path& local,
                                                                         const struct stat& status)
{
    // From here on the file on disk holds the truth. Attributes left in memory would come back,
    // outdated, over the stored item once the local copy is gone.
    clearComposedAttributesForPath(path);
    FileSystemItemAttributes attributes;
    // The mode is split in two: 0100644 gives the file type 0100000 and the permissions 0644. The
    // mask 07777 also keeps the set-user-ID, set-group-ID and sticky bits.
    attributes.fileType = status.st_mode & S_IFMT;
    attributes.posixPermissions = status.st_mode & 07777;
    attributes.size = static_cast<std::uint64_t>(status.st_size);
    attributes.modificationDate = timeOf(status.st_mtim);
    attributes.creationDate = timeOf(status.st_ctim);
    if (S_ISDIR(status.st_mode)) {
        // A folder's date is the cloud's, written back to the local folder when they differ.
        auto stored = m_metadataDb.itemAtPath(path, MetadataUsageContext::attributes);
        // A missing or zero stored date leaves the local folder's own time in the answer.
        if (stored && stored->modificationDate() && *stored->modificationDate() != 0) {
            const auto seconds = static_cast<std::int64_t>(*stored->modificationDate());
            auto date = std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
            // The stored date has lost its fraction by now: 1000.7 became 1000. A local time of
            // 1000.25 therefore differs, is set to 1000 exactly, and compares equal at the next
            // look-up, which then writes nothing.
            if (date != attributes.modificationDate) {
                // The first entry is the access time, which UTIME_OMIT leaves alone. The result is
                // ignored, so the cloud's date is reported even if it could not be written.
                struct timespec times[2] = {{UTIME_OMIT, UTIME_OMIT}, {seconds, 0}};
                (void)::utimensat(AT_FDCWD, local.c_str(), times, AT_SYMLINK_NOFOLLOW);
                attributes.modificationDate = date;
            }
        }
    }
    return attributes;
}

// The two copies are compared as exact text, so another spelling of the same location only costs a
// fresh lstat().
Expected<std::optional<FileSystemItemAttributes>> DKAttributesDataProvider::attributesOfItemWithLocalCopyAtPath(
    const std::string& path, const std::filesystem::path& checkedCopy, const struct stat& status)
{
    // The caller looked at another copy than this provider reads: that one is looked at as usual.
    if (auto own = localCopy(m_cachePath, path); !own || own->native() != checkedCopy.native())
        return attributesOfItemAtPath(path);
    return std::optional<FileSystemItemAttributes>(attributesOfLocalCopy(path, checkedCopy, status));
}

Expected<std::optional<FileSystemItemAttributes>> DKAttributesDataProvider::attributesOfItemWithoutLocalCopyAtPath(
    const std::string& path, const std::filesystem::path& checkedCopy)
{
    // The caller looked at another copy than this provider reads: that one is looked at as usual.
    if (auto own = localCopy(m_cachePath, path); !own || own->native() != checkedCopy.native())
        return attributesOfItemAtPath(path);
    return attributesOfStoredItemAtPath(path);
}

Expected<std::optional<FileSystemItemAttributes>> DKAttributesDataProvider::attributesOfStoredItemAtPath(const std::string& path)
{
    // Composed attributes are looked up by the stored item's path, so they count only while the
    // storage still holds the item.
    if (auto stored = m_metadataDb.itemAtPath(path, MetadataUsageContext::attributes))
        return std::optional<FileSystemItemAttributes>(m_attributesComposer->composedAttributesForFileSystemItem(*stored));
    return attributesOfUnstoredItemAtPath(path);
}

Expected<std::optional<FileSystemItemAttributes>> DKAttributesDataProvider::attributesOfUnstoredItemAtPath(const std::string& path)
{
    // Asked before the parent is listed, so an observation command ends here as an empty answer
    // without error and causes no listing.
    if (m_hooks.handleObservationCommand && m_hooks.handleObservationCommand(path))
        return std::optional<FileSystemItemAttributes>();
    // The storage is asked a second time only after the hook reports a listing, since nothing else
    // here could have added the item. Without the hook, or when it returns false, the answer is
    // ENOENT at once.
    if (m_hooks.listParentPathForPath && m_hooks.listParentPathForPath(path))
        if (auto stored = m_metadataDb.itemAtPath(path, MetadataUsageContext::attributes))
            return std::optional<FileSystemItemAttributes>(m_attributesComposer->composedAttributesForFileSystemItem(*stored));
    return std::unexpected(posixError(ENOENT, "No item at " + path));
}

Status DKAttributesDataProvider::setAttributes(const FileSystemItemAttributes& attributes, const std::string& path)
{
    ATTRIBUTES_LOG(DKLoggerLevelDebug, "Set attributes of item at path", (nlohmann::json{{"path", path}}));
    auto local = localCopy(m_cachePath, path);
    if (!local)
        return std::unexpected(posixError(EINVAL, "Refused a path that is not plain"));
    struct stat status {};
    if (::lstat(local->c_str(), &status) != 0) {
        if (auto stored = m_metadataDb.itemAtPath(path, MetadataUsageContext::attributes)) {
            // The stored item is the base for a first change; later ones build on what the
            // composer already keeps.
            m_attributesComposer->setComposedAttributes(attributes, *stored);
            return {};
        }
    }
    // Cleared before the first write, so the old in-memory values are gone even when a write below
    // fails.
    clearComposedAttributesForPath(path);
    // The size has to come before the date, because truncate() can itself set the modification
    // time to now and would overwrite the requested one.
    if (attributes.size && ::truncate(local->c_str(), static_cast<off_t>(*attributes.size)) != 0) {
        auto error = posixError(errno, "Set attributes failed");
        ATTRIBUTES_LOG(DKLoggerLevelError, "Set attributes failed", (nlohmann::json{{"path", path}, {"error", error.code}}));
        return std::unexpected(error);
    }
    if (attributes.modificationDate) {
        const auto since = attributes.modificationDate->time_since_epoch();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
        // What remains after the whole seconds: 12.5 s is passed as 12 seconds and 500000000
        // nanoseconds.
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds);
        struct timespec times[2] = {{UTIME_OMIT, UTIME_OMIT}, {seconds.count(), nanoseconds.count()}};
        if (::utimensat(AT_FDCWD, local->c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
            return std::unexpected(posixError(errno, "Set attributes failed"));
    }
    return {};
}
