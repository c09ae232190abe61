/*
 * Decides which of several file systems answers a call of the mounted volume. A volume path is
 * first turned into a composed cloud path below the start path; the manager then offers it to its
 * file systems, and the first one whose action returns true settles the call. Moves, folder
 * removals and listings add a second pass, in which the action returns false so that further file
 * systems can join in. Threads share two pieces of state, each under its own lock: the cache of
 * transformed paths and the spellings of names made through the volume, which creates and moves
 * fill and listings read.
 */
#include "FileSystem/Volume/VFS/DKOrvaneVFS.h"

#include <cerrno>
#include <iterator>
#include <set>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/GeneralActionsLogger.h"
#include "Common/Logger/Logger.h"
#include "Common/Unicode/Unicode.h"
#include "FileSystem/Volume/VFS/DKVFSUserData.h"
#include "Platform/FUSE/GMUserFileSystem.h"
#include "Platform/FileSystem/PosixError.h"

namespace {

// The answer when no registered file system takes a path.
Error noFileSystem() { return posixError(ENOENT); }

Error nameTooLong() { return posixError(ENAMETOOLONG); }

// Counts the units the text would take in UTF-16, where a character above U+FFFF needs two. The
// letter a, the euro sign and an emoji are 1 + 3 + 4 = 8 bytes but 1 + 1 + 2 = 4 units.
std::size_t utf16Length(const std::string& text)
{
    // The loop below relies on correct lead bytes, so text that is not valid UTF-8 is measured in
    // bytes instead.
    if (!Unicode::isValidUTF8(text))
        return text.size();
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

}  // namespace

DKOrvaneVFS::DKOrvaneVFS(std::shared_ptr<DKOrvaneVFSManager> manager,
                         std::shared_ptr<OVLogItemsManagerProtocol> logItemsManager,
                         std::shared_ptr<DKApplicationProviderProtocol> applicationProvider,
                         CloudStartPathProvider cloudStartPath, GeneralActionsLog generalActionsLog)
    : m_manager(std::move(manager)), m_logItemsManager(std::move(logItemsManager)),
      m_applicationProvider(std::move(applicationProvider)), m_cloudStartPath(std::move(cloudStartPath)),
      m_generalActionsLog(std::move(generalActionsLog))
{
    if (!m_generalActionsLog)
        m_generalActionsLog = [](const std::string& line) { GeneralActionsLogger::system(line); };
}

// The limit itself is still allowed; one unit more is too long. Callers answer ENAMETOOLONG before
// any file system is asked.
bool DKOrvaneVFS::pathTooLong(const std::string& path)
{
    if (utf16Length(path) <= kMaximumPathLength)
        return false;
    Logger::sharedLogger()->info("[OrvaneVFS] Path too long", {{"path", path}});
    return true;
}

// With start path "/Team", the volume path "/Docs//a/" becomes "/Team/Docs/a". The result is a
// copy, because another thread may clear the cache as soon as the lock is gone.
std::string DKOrvaneVFS::transformedPathFor(const std::string& volumePath)
{
    {
        // Readers share the lock, so calls for known paths do not hold each other up. It is
        // released before the work below, and the writer lock is taken only to store.
        ReaderMutexLock lock(m_pathCacheMutex);
        if (auto found = m_pathCache.find(volumePath); found != m_pathCache.end())
            return found->second;
    }
    std::string start = m_cloudStartPath ? m_cloudStartPath() : std::string();
    // Components joined from the root: no doubled and no trailing separator; the root alone becomes the
    // start path.
    auto parts = CloudPath::componentsFromRoot(CloudPath::withLeadingSlash(start));
    auto below = CloudPath::components(volumePath);
    parts.insert(parts.end(), below.begin(), below.end());
    // Composing makes both Unicode spellings of a name one cloud path: e followed by U+0301 and
    // the single character U+00E9 route to the same item.
    std::string transformed = Unicode::precomposed(CloudPath::withComponents(parts));
    WriterMutexLock lock(m_pathCacheMutex);
    // A full cache is emptied whole, which costs only recomputation. Two threads may work out the
    // same path at once; emplace then keeps the first entry.
    if (m_pathCache.size() >= kPathCacheLimit)
        m_pathCache.clear();
    m_pathCache.emplace(volumePath, transformed);
    return transformed;
}

// Keeps the bytes a name was made with when composing changes them; contentsOfDirectoryAtPath
// shows them again. The key is the lower-cased cloud path, so a path in another letter case finds
// the entry too.
void DKOrvaneVFS::rememberSpelling(const std::string& cloudPath, const std::string& volumePath)
{
    const std::string name = CloudPath::lastComponent(volumePath);
    MutexLock lock(m_spellingsMutex);
    // A composed name needs no entry, but an older entry under the same key has to go, or it would
    // outlive the name it belonged to.
    if (Unicode::isPrecomposed(name)) {
        m_madeSpellings.erase(Unicode::lowercased(cloudPath));
        return;
    }
    if (m_madeSpellings.size() >= kPathCacheLimit)
        m_madeSpellings.clear();
    m_madeSpellings[Unicode::lowercased(cloudPath)] = name;
}

void DKOrvaneVFS::forgetSpelling(const std::string& cloudPath)
{
    MutexLock lock(m_spellingsMutex);
    if (!m_madeSpellings.empty())
        m_madeSpellings.erase(Unicode::lowercased(cloudPath));
}

void DKOrvaneVFS::writeGeneralAction(const std::string& line)
{
    m_generalActionsLog(line);
}

void DKOrvaneVFS::logItem(const std::string& path, DKItemLogActionType actionType, const UserData& userData)
{
    logItemOfOpen(path, actionType, dynamic_cast<const DKVFSUserData*>(userData.get()));
}

void DKOrvaneVFS::logItemOfOpen(const std::string& path, DKItemLogActionType actionType, const DKVFSUserData* open)
{
    if (!m_localReadEventsEnabled || !m_logItemsManager || !m_logItemsManager->isLoggableWithPath(path))
        return;
    std::optional<DKApplicationInformation> application;
    // The application is looked up from the process of the current context, not from the open
    // record. If it is unknown, the name stays empty and the entry is still written.
    if (m_applicationProvider)
        application = m_applicationProvider->applicationInformationForPID(GMUserFileSystem::currentContext().processID);
    std::string applicationName = application ? CloudPath::lastComponent(application->applicationPath) : std::string();
    writeGeneralAction("Logging operation at path " + path + " application: " + applicationName +
                       " action: " + std::to_string(static_cast<int>(actionType)));
    std::optional<std::string> groupId;
    std::optional<std::string> entryId;
    if (open) {
        groupId = open->groupId();
        entryId = open->entryId();
    }
    m_logItemsManager->addWithPath(path, groupId, entryId, applicationName, actionType);
}

// Runs the call on the first file system that takes the path and hands its answer back. An error
// is an answer too: no other file system is tried after it.
template <typename Result, typename Call, typename Fallback>
Result DKOrvaneVFS::routeFirst(const std::string& path, Call&& call, Fallback&& fallback)
{
    // The fallback is made only when no file system took the path: every call of the volume passes here,
    // and an error costs its message.
    std::optional<Result> result;
    m_manager->executeAction(
        [&](DKOrvaneVFSProtocol& vfs) {
            result.emplace(call(vfs));
            return true;
        },
        path, false);
    if (!result)
        return fallback();
    return std::move(*result);
}

template <typename Result, typename Call>
Result DKOrvaneVFS::routeFirst(const std::string& path, Call&& call)
{
    return routeFirst<Result>(path, std::forward<Call>(call), [] { return Result(makeUnexpected(noFileSystem())); });
}

// Covers calls that need nothing but the transformed path: the same string picks the file system
// and goes into the call. The return type is deduced, so this definition has to stay above its
// users.
template <typename Call>
auto DKOrvaneVFS::routed(const std::string& volumePath, Call&& call)
{
    const std::string cloudPath = transformedPathFor(volumePath);
    using Result = decltype(call(std::declval<DKOrvaneVFSProtocol&>(), cloudPath));
    return routeFirst<Result>(cloudPath,
                              [&](DKOrvaneVFSProtocol& vfs) { return call(vfs, cloudPath); });
}

Status DKOrvaneVFS::moveItemAtPath(const std::string& source, const std::string& destination, FuseMoveOptions options)
{
    if (pathTooLong(destination))
        return makeUnexpected(nameTooLong());
    std::string from = transformedPathFor(source);
    std::string to = transformedPathFor(destination);
    writeGeneralAction("Move item at path " + from + " to " + to);

    bool moved = false;
    // Starts as true so that an unknown kind counts as a folder, and no move entry is written for
    // it.
    bool isFolder = true;
    Status outcome = makeUnexpected(noFileSystem());
    m_manager->executeAction(
        [&](DKOrvaneVFSProtocol& vfs) {
            // A refusal is kept as the outcome and the search goes on. If no later file system
            // takes the move, the caller gets this refusal instead of ENOENT.
            if (auto blocked = vfs.blockMoveItemAtPath(from, to)) {
                outcome = makeUnexpected(*blocked);
                return false;  // the next file system that claims the move may take it
            }
            // The action ends the search even when the move fails, so a failed move is not
            // repeated elsewhere.
            outcome = vfs.moveItemAtPath(from, to, options);
            moved = outcome.has_value();
            if (moved)
                isFolder = vfs.isDirectoryAtPath(to).value_or(isFolder);
            return true;
        },
        from, to, false);
    if (!moved)
        return outcome;
    // Forget before remember: when the names differ only in letter case or composition, both paths
    // share one key, and the other order would erase the entry just made.
    forgetSpelling(from);
    rememberSpelling(to, destination);
    // Reached only after a successful move. The results are dropped and the action returns false,
    // so a failure here does not change the outcome.
    m_manager->executeAction(
        [&](DKOrvaneVFSProtocol& vfs) {
            (void)vfs.moveCachedItemAtPath(from, to);
            return false;
        },
        from, to, true);
    if (!isFolder)
        logItem(to, DKItemLogActionType::move);
    return outcome;
}

Status DKOrvaneVFS::removeDirectoryAtPath(const std::string& path)
{
    std::string cloudPath = transformedPathFor(path);
    writeGeneralAction("Remove directory at path " + cloudPath);
    // Logged before the removal is tried, so a failed removal leaves an entry as well.
    logItem(cloudPath, DKItemLogActionType::remove);
    Status result = routeFirst<Status>(cloudPath,
                                       [&](DKOrvaneVFSProtocol& vfs) { return vfs.removeDirectoryAtPath(cloudPath); });
    // The extension pass follows only a successful removal, and its results do not change the
    // answer.
    if (result) {
        forgetSpelling(cloudPath);
        m_manager->executeAction(
            [&](DKOrvaneVFSProtocol& vfs) {
                (void)vfs.removeDirectoryAtPathExtension(cloudPath);
                return false;
            },
            cloudPath, true);
    }
    return result;
}

Status DKOrvaneVFS::removeItemAtPath(const std::string& path)
{
    std::string cloudPath = transformedPathFor(path);
    writeGeneralAction("Remove item at path " + cloudPath);
    logItem(cloudPath, DKItemLogActionType::remove);
    Status result = routeFirst<Status>(cloudPath,
                                       [&](DKOrvaneVFSProtocol& vfs) { return vfs.removeItemAtPath(cloudPath); });
    // Otherwise a later item of the same name could be listed with the bytes of the removed one.
    if (result)
        forgetSpelling(cloudPath);
    return result;
}

Status DKOrvaneVFS::createDirectoryAtPath(const std::string& path, const FuseSetAttributes& attributes)
{
    std::string cloudPath = transformedPathFor(path);
    // Measured with the start path included, and before anything is logged or created.
    if (pathTooLong(cloudPath))
        return makeUnexpected(nameTooLong());
    writeGeneralAction("Create directory at path " + cloudPath);
    logItem(cloudPath, DKItemLogActionType::create);
    Status result = routeFirst<Status>(cloudPath, [&](DKOrvaneVFSProtocol& vfs) {
        return vfs.createDirectoryAtPath(cloudPath, attributes);
    });
    // Needs the volume path as well: cloudPath is already composed and no longer has the bytes the
    // name was made with.
    if (result)
        rememberSpelling(cloudPath, path);
    return result;
}

Expected<DKFuseDelegateProtocol::UserData> DKOrvaneVFS::createFileAtPath(const std::string& path,
                                                                         const FuseSetAttributes& attributes,
                                                                         int flags)
{
    std::string cloudPath = transformedPathFor(path);
    if (pathTooLong(cloudPath))
        return makeUnexpected(nameTooLong());
    writeGeneralAction("Create file at path " + cloudPath);
    logItem(cloudPath, DKItemLogActionType::create);
    auto result = routeFirst<Expected<UserData>>(cloudPath, [&](DKOrvaneVFSProtocol& vfs) {
        return vfs.createFileAtPath(cloudPath, attributes, flags);
    });
    if (result)
        rememberSpelling(cloudPath, path);
    return result;
}

Status DKOrvaneVFS::linkItemAtPath(const std::string& path, const std::string& otherPath)
{
    std::string cloudPath = transformedPathFor(path);
    if (pathTooLong(cloudPath))
        return makeUnexpected(nameTooLong());
    std::string cloudOtherPath = transformedPathFor(otherPath);
    // Both names are the link's: the first file system that claims the two of them makes it. A temporary
    // file of an online folder belongs to the desktop-sync side and its ordinary names to the cloud side,
    // which refuses every link (EPERM), so a link between the two is refused too, not made in the cache
    // where nothing would upload it.
    std::optional<Status> result;
    m_manager->executeAction(
        [&](DKOrvaneVFSProtocol& vfs) {
            // Returning false passes the link on to the next file system that takes the first
            // path. If none takes both, result stays empty and the answer is ENOENT.
            if (!vfs.executableForPath(cloudOtherPath))
                return false;
            result.emplace(vfs.linkItemAtPath(cloudPath, cloudOtherPath));
            return true;
        },
        cloudPath, false);
    if (!result)
        return makeUnexpected(noFileSystem());
    return std::move(*result);
}

Status DKOrvaneVFS::createSymbolicLinkAtPath(const std::string& path, const std::string& destinationPath)
{
    std::string cloudPath = transformedPathFor(path);
    if (pathTooLong(cloudPath))
        return makeUnexpected(nameTooLong());
    // The target is not a drive path: composed, never given the start path.
    std::string target = Unicode::precomposed(destinationPath);
    Status result = routeFirst<Status>(cloudPath, [&](DKOrvaneVFSProtocol& vfs) {
        return vfs.createSymbolicLinkAtPath(cloudPath, target);
    });
    if (result)
        rememberSpelling(cloudPath, path);
    return result;
}

Expected<std::string> DKOrvaneVFS::destinationOfSymbolicLinkAtPath(const std::string& path)
{
    return routed(path, [&](DKOrvaneVFSProtocol& vfs, const std::string& cloudPath) {
        return vfs.destinationOfSymbolicLinkAtPath(cloudPath);
    });
}

Expected<DKFuseDelegateProtocol::UserData> DKOrvaneVFS::openFileAtPath(const std::string& path, int mode)
{
    std::string cloudPath = transformedPathFor(path);
    writeGeneralAction("Open file at path " + cloudPath);
    auto result = routeFirst<Expected<UserData>>(cloudPath,
                                                 [&](DKOrvaneVFSProtocol& vfs) { return vfs.openFileAtPath(cloudPath, mode); });
    if (!result)
        return result;
    logItem(cloudPath, DKItemLogActionType::open, *result);
    if (auto data = std::dynamic_pointer_cast<DKVFSUserData>(*result)) {
        // Reads an open serves from its own copy of the file never reach readFileAtPath: the open tells
        // its first one. The opens of the mount end before its file system does.
        data->setFirstReadObserver([this, cloudPath](const DKVFSUserData& open) {
            logItemOfOpen(cloudPath, DKItemLogActionType::read, &open);
        });
        // Armed here and taken by readFileAtPath, so that a series of reads on one open is logged
        // once.
        data->setFirstReadAfterOpen(true);
        writeGeneralAction("Open path " + cloudPath + " handle id " + data->handleId());
    }
    return result;
}

void DKOrvaneVFS::releaseFileAtPath(const std::string& path, const UserData& userData)
{
    std::string cloudPath = transformedPathFor(path);
    writeGeneralAction("Close file at path " + cloudPath);
    if (auto data = std::dynamic_pointer_cast<DKVFSUserData>(userData))
        writeGeneralAction("Close path " + cloudPath + " handle id " + data->handleId());
    // The ids are read from the record before the file system releases it, since the release may
    // change the record.
    logItem(cloudPath, DKItemLogActionType::close, userData);
    m_manager->executeAction(
        [&](DKOrvaneVFSProtocol& vfs) {
            vfs.releaseFileAtPath(cloudPath, userData);
            return true;
        },
        cloudPath, false);
}

Status DKOrvaneVFS::flushFileAtPath(const std::string& path, const UserData& userData)
{
    std::string cloudPath = transformedPathFor(path);
    // No file system for the path means nothing to flush, so the answer is success; the usual
    // ENOENT would reach the program as an error from close.
    return routeFirst<Status>(
        cloudPath, [&](DKOrvaneVFSProtocol& vfs) { return vfs.flushFileAtPath(cloudPath, userData); }, [] { return Status{}; });
}

Expected<std::size_t> DKOrvaneVFS::readFileAtPath(const std::string& path, const UserData& userData, char* buffer,
                                                  std::size_t size, off_t offset)
{
    std::string cloudPath = transformedPathFor(path);
    if (auto data = std::dynamic_pointer_cast<DKVFSUserData>(userData); data && data->takeFirstReadAfterOpen())
        logItem(cloudPath, DKItemLogActionType::read, userData);
    return routeFirst<Expected<std::size_t>>(cloudPath, [&](DKOrvaneVFSProtocol& vfs) {
        return vfs.readFileAtPath(cloudPath, userData, buffer, size, offset);
    });
}

Expected<std::size_t> DKOrvaneVFS::writeFileAtPath(const std::string& path, const UserData& userData,
                                                   const char* buffer, std::size_t size, off_t offset)
{
    return routed(path, [&](DKOrvaneVFSProtocol& vfs, const std::string& cloudPath) {
        return vfs.writeFileAtPath(cloudPath, userData, buffer, size, offset);
    });
}

// Works in three steps: one file system gives the names, filters may change the list, and a last
// pass drops repeated names and picks the spelling to show.
Expected<std::vector<std::string>> DKOrvaneVFS::contentsOfDirectoryAtPath(const std::string& path)
{
    std::string cloudPath = transformedPathFor(path);
    writeGeneralAction("Contents of directory at path " + cloudPath);
    std::vector<std::string> contents;
    std::optional<Error> error;
    m_manager->executeAction(
        [&](DKOrvaneVFSProtocol& vfs) {
            // The names with the error they came with (stored names while the network is unreachable),
            // which tells the filters below what to show.
            auto listed = vfs.contentsAndErrorOfDirectoryAtPath(cloudPath, error);
            contents.insert(contents.end(), std::make_move_iterator(listed.begin()), std::make_move_iterator(listed.end()));
            return true;
        },
        cloudPath, false);
    m_manager->executeAction(
        [&](DKOrvaneVFSProtocol& vfs) {
            // A filter gets the list as the one before left it; an empty optional means no change.
            // The action returns false so the next one gets its turn.
            if (auto filtered = vfs.contentsOfDirectoryAtPathFilter(contents, cloudPath, error))
                contents = std::move(*filtered);
            return false;
        },
        cloudPath, true);
    // Names are listed as the file systems give them (a cloud name as the service keeps it), and a name
    // made through the volume with the bytes it was made with: on Linux the kernel compares names byte
    // for byte, so a program that lists what it made finds the bytes it made the name with. Either
    // spelling reaches the same item, since every path is composed before it is routed. Two spellings of
    // one name are listed once.
    std::set<std::string> seen;
    std::vector<std::string> listed;
    listed.reserve(contents.size());
    bool anyMade = false;
    {
        MutexLock lock(m_spellingsMutex);
        // Noted once so that a listing with no made names skips the lower-casing and the lock for
        // each name. A name made during the loop may then show its made spelling only in the next
        // listing.
        anyMade = !m_madeSpellings.empty();
    }
    auto madeSpelling = [this](const std::string& key) -> std::optional<std::string> {
        MutexLock lock(m_spellingsMutex);
        auto made = m_madeSpellings.find(key);
        return made == m_madeSpellings.end() ? std::nullopt : std::optional<std::string>(made->second);
    };
    for (auto& name : contents) {
        // The composed form is the key for duplicates: the first spelling in the list stays, later
        // ones are skipped.
        auto precomposed = Unicode::isPrecomposed(name) ? name : Unicode::precomposed(name);
        if (!seen.insert(precomposed).second)
            continue;
        if (anyMade) {
            auto made = madeSpelling(Unicode::lowercased(CloudPath::join(cloudPath, precomposed)));
            // The key ignores letter case, so an entry for "café" also turns up for "CAFÉ".
            // Comparing the composed forms accepts only an entry that differs from the listed name
            // in composition alone.
            if (made && Unicode::precomposed(*made) == precomposed) {
                listed.push_back(std::move(*made));
                continue;
            }
        }
        listed.push_back(std::move(name));
    }
    contents = std::move(listed);
    // A failed listing still answers the names the filters added; with none, the error.
    if (error && contents.empty())
        return makeUnexpected(*error);
    // An empty folder listed without an error ends here as a success with no names.
    return contents;
}

// The open record goes along untouched, null included, so the file system can work on the open
// file instead of the path.
Status DKOrvaneVFS::setAttributes(const FuseSetAttributes& attributes, const std::string& path,
                                  const UserData& userData)
{
    return routed(path, [&](DKOrvaneVFSProtocol& vfs, const std::string& cloudPath) {
        return vfs.setAttributes(attributes, cloudPath, userData);
    });
}

Expected<FuseItemAttributes> DKOrvaneVFS::attributesOfItemAtPath(const std::string& path, const UserData& userData)
{
    return routed(path, [&](DKOrvaneVFSProtocol& vfs, const std::string& cloudPath) {
        return vfs.attributesOfItemAtPath(cloudPath, userData);
    });
}

Expected<FuseVolumeAttributes> DKOrvaneVFS::attributesOfFileSystemForPath(const std::string& path)
{
    return routed(path, [&](DKOrvaneVFSProtocol& vfs, const std::string& cloudPath) {
        return vfs.attributesOfFileSystemForPath(cloudPath);
    });
}

Expected<std::vector<std::string>> DKOrvaneVFS::extendedAttributesOfItemAtPath(const std::string& path)
{
    return routed(path, [&](DKOrvaneVFSProtocol& vfs, const std::string& cloudPath) {
        return vfs.extendedAttributesOfItemAtPath(cloudPath);
    });
}

Expected<std::string> DKOrvaneVFS::valueOfExtendedAttribute(const std::string& name, const std::string& path,
                                                            std::uint32_t position)
{
    return routed(path, [&](DKOrvaneVFSProtocol& vfs, const std::string& cloudPath) {
        return vfs.valueOfExtendedAttribute(name, cloudPath, position);
    });
}

// Only the item path is transformed; the attribute name and value keep their bytes.
Status DKOrvaneVFS::setExtendedAttribute(const std::string& name, const std::string& path, const std::string& value,
                                         std::uint32_t position, FuseXattrOptions options)
{
    return routed(path, [&](DKOrvaneVFSProtocol& vfs, const std::string& cloudPath) {
        return vfs.setExtendedAttribute(name, cloudPath, value, position, options);
    });
}

Status DKOrvaneVFS::removeExtendedAttribute(const std::string& name, const std::string& path)
{
    return routed(path, [&](DKOrvaneVFSProtocol& vfs, const std::string& cloudPath) {
        return vfs.removeExtendedAttribute(name, cloudPath);
    });
}

// Mode, offset and length go through unchanged, so limits on them are up to the file system that
// takes the path.
Status DKOrvaneVFS::preallocateFileAtPath(const std::string& path, const UserData& userData, int mode, off_t offset,
                                          off_t length)
{
    return routed(path, [&](DKOrvaneVFSProtocol& vfs, const std::string& cloudPath) {
        return vfs.preallocateFileAtPath(cloudPath, userData, mode, offset, length);
    });
}
