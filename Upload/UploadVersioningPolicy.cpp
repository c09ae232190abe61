// The versioning rules of uploads.
#include "Upload/UploadVersioningPolicy.h"

#include <algorithm>
#include <iterator>

#include "Common/CloudPath/CloudPath.h"
#include "Platform/Identifiers/UUIDString.h"
#include "Upload/UploadCommands.h"
#include "Upload/UploadEvents.h"
#include "Upload/UploadPaths.h"

namespace upload {

// Keeps the prepared versions of each cloud path in order and answers events with the commands
// that check, delay, enqueue, move or remove them. A version enters as pending, becomes ready or
// throttled, and is started when it heads its list and its path has no busy mark; a retry starts
// the newest instead. The mark names the version in flight, and its end passes the path to the
// next one. Lists, marks and the id-to-path map must change together, because events find versions
// through all three. Failed preparations are kept separately until they are made again or
// forgotten.
template <class V>
V* CaseInsensitivePathMap<V>::find(const std::string& path)
{
    auto found = m_entries.find(lowercasedPath(path));
    return found == m_entries.end() ? nullptr : &found->second.second;
}

// The key is the lowercased path, while the spelling of the latest call is kept beside it: setting
// "/Docs/A.txt" and then "/docs/a.txt" leaves one entry, which keys() returns as "/docs/a.txt".
template <class V>
void CaseInsensitivePathMap<V>::set(const std::string& path, V value)
{
    m_entries[lowercasedPath(path)] = {path, std::move(value)};
}

template <class V>
void CaseInsensitivePathMap<V>::erase(const std::string& path)
{
    m_entries.erase(lowercasedPath(path));
}

// Returns copies, so callers can erase or add entries while they loop over the result.
template <class V>
std::vector<std::string> CaseInsensitivePathMap<V>::keys() const
{
    std::vector<std::string> keys;
    for (const auto& [lower, entry] : m_entries)
        keys.push_back(entry.first);
    return keys;
}

template <class V>
std::vector<V*> CaseInsensitivePathMap<V>::values()
{
    std::vector<V*> values;
    for (auto& [lower, entry] : m_entries)
        values.push_back(&entry.second);
    return values;
}

// The member bodies are in this source file, so a map with another value type needs its own line
// here to link.
template class CaseInsensitivePathMap<std::vector<PreparedUpload>>;
template class CaseInsensitivePathMap<PreparedUpload>;
template class CaseInsensitivePathMap<UploadVersioningPolicy::UnpreparedUpload>;

namespace {

Error noPreparedVersionFound(const std::string& id)
{
    auto text = "No prepared version found for id " + id;
    return Error::make(kUploadVersioningPolicyErrorDomain, kNoPreparedVersionFound, text, {{Error::kLocalizedDescriptionKey, text}});
}

Error noVersionToRetryFound(const std::string& path)
{
    auto text = "No version to upload found for " + path;
    return Error::make(kUploadVersioningPolicyErrorDomain, kNoVersionToRetryFound, text, {{Error::kLocalizedDescriptionKey, text}});
}

cqrs::CommandPtr removeCommand(const PreparedUpload& version)
{
    RemoveUploadVersionCommand c;
    c.id = version.id, c.versionPath = version.versionPath;
    return command(std::move(c));
}

PreparedUpload versionFrom(const std::string& id, const std::string& cloudPath, const std::string& versionPath,
                           const std::optional<std::string>& groupId, const std::optional<std::string>& entryId,
                           const FileAttributes& attributes, PreparedUploadStatus status)
{
    return PreparedUpload{id, cloudPath, versionPath, attributes, groupId, entryId, status};
}

bool sameFolder(const std::string& a, const std::string& b)
{
    return equalIgnoringCase(CloudPath::parent(a), CloudPath::parent(b));
}

}  // namespace

std::vector<PreparedUpload> UploadVersioningPolicy::versions(const std::string& cloudPath)
{
    auto list = m_uploadVersions.find(cloudPath);
    return list ? *list : std::vector<PreparedUpload>{};
}

std::optional<PreparedUpload> UploadVersioningPolicy::uploadingVersion(const std::string& cloudPath)
{
    auto busy = m_uploadingVersions.find(cloudPath);
    return busy ? std::optional<PreparedUpload>(*busy) : std::nullopt;
}

// Goes from the id to its current path and from there to the list, so it finds a version after its
// file has moved. The pointer leads into the list's vector: adding or removing versions of that
// path can invalidate it. cloudPath is written only when the version is found.
PreparedUpload* UploadVersioningPolicy::findVersion(const std::string& id, std::string* cloudPath)
{
    auto mapped = m_cloudPathMap.find(id);
    if (mapped == m_cloudPathMap.end())
        return nullptr;
    auto list = m_uploadVersions.find(mapped->second);
    if (!list)
        return nullptr;
    auto found = std::find_if(list->begin(), list->end(), [&](const PreparedUpload& v) { return v.id == id; });
    if (found == list->end())
        return nullptr;
    if (cloudPath)
        *cloudPath = mapped->second;
    return &*found;
}

// Gives up the path's versions with this status, together with their id mappings. The commands are
// built before the erase because they need each version's id and copy path. The list itself stays
// in the map even when it ends up empty, so callers can still append to it.
UploadVersioningPolicy::List UploadVersioningPolicy::dropByStatus(const std::string& path, PreparedUploadStatus status)
{
    List commands;
    auto list = m_uploadVersions.find(path);
    if (!list)
        return commands;
    for (const auto& version : *list)
        if (version.status == status) {
            commands.push_back(removeCommand(version));
            m_cloudPathMap.erase(version.id);
        }
    std::erase_if(*list, [&](const PreparedUpload& v) { return v.status == status; });
    releaseBusyMarkIfGone(path);
    return commands;
}

// Sets the busy mark together with asking for the check, so the path counts as occupied from the
// check until the upload ends. The mark is a copy of the version: later changes to the list do not
// reach it, and it is matched to the list by id.
cqrs::CommandPtr UploadVersioningPolicy::start(const PreparedUpload& version, bool isRetried)
{
    m_uploadingVersions.set(version.cloudPath, version);
    ValidateUploadCommand c;
    c.id = version.id, c.cloudPath = version.cloudPath, c.versionPath = version.versionPath;
    c.attributes = version.attributes, c.isRetried = isRetried;
    return command(std::move(c));
}

// Looks at the front version only. A front that is still pending or throttled holds back ready
// versions behind it, which keeps the saves of a file in order.
std::optional<cqrs::CommandPtr> UploadVersioningPolicy::startFirstReady(const std::string& path, bool keepBusyMark)
{
    auto list = m_uploadVersions.find(path);
    if (!list || list->empty() || list->front().status != PreparedUploadStatus::ready)
        return std::nullopt;
    if (keepBusyMark && m_uploadingVersions.find(path)) {
        m_uploadingVersions.set(path, list->front());
        ValidateUploadCommand c;
        const auto& next = list->front();
        c.id = next.id, c.cloudPath = next.cloudPath, c.versionPath = next.versionPath, c.attributes = next.attributes;
        return command(std::move(c));
    }
    return start(list->front(), false);
}

// Without this, a mark whose version was dropped would keep the path occupied, since a version
// that becomes ready starts only on a path without a mark.
void UploadVersioningPolicy::releaseBusyMarkIfGone(const std::string& path)
{
    auto busy = m_uploadingVersions.find(path);
    if (!busy)
        return;
    auto list = m_uploadVersions.find(path);
    bool listed = list && std::any_of(list->begin(), list->end(), [&](const PreparedUpload& v) { return v.id == busy->id; });
    if (!listed)
        m_uploadingVersions.erase(path);
}

// Carries the list, the id mappings and the busy mark from one path to the other. The list and the
// mark are copied first, because the entries they come from are erased on the way.
UploadVersioningPolicy::List UploadVersioningPolicy::moveVersions(const std::string& source, const std::string& target)
{
    List commands;
    // A rename that changes only letter case, such as "/a.txt" to "/A.txt", has one key for both
    // paths. Clearing the target would then give up the very versions being moved.
    bool sameEntry = equalIgnoringCase(source, target);
    auto sourceBusy = m_uploadingVersions.find(source);
    std::optional<PreparedUpload> busy = sourceBusy ? std::optional<PreparedUpload>(*sourceBusy) : std::nullopt;
    auto sourceList = m_uploadVersions.find(source);
    std::vector<PreparedUpload> moved = sourceList ? *sourceList : std::vector<PreparedUpload>{};
    // Versions the move replaces at the target are given up, rows and cached copies alike.
    if (!sameEntry) {
        if (auto targetList = m_uploadVersions.find(target)) {
            for (const auto& version : *targetList) {
                commands.push_back(removeCommand(version));
                m_cloudPathMap.erase(version.id);
            }
        }
        m_uploadVersions.erase(target);
    }
    for (auto& version : moved) {
        m_cloudPathMap[version.id] = target;
        // The command takes version.cloudPath as its source, so the path is rewritten only after
        // the command is filled.
        MoveUploadVersionCommand c;
        c.id = version.id, c.versionPath = version.versionPath, c.sourcePath = version.cloudPath, c.targetPath = target;
        commands.push_back(command(std::move(c)));
        version.cloudPath = target;
    }
    // The source is erased before the target is set: with a case-only rename both are the same
    // entry, and the other order would delete the list just stored. The busy mark below is handled
    // in the same order.
    m_uploadVersions.erase(source);
    if (sourceList)
        m_uploadVersions.set(target, std::move(moved));
    if (busy) {
        m_uploadingVersions.erase(source);
        busy->cloudPath = target;
        m_uploadingVersions.set(target, *busy);
    }
    return commands;
}

// The new id is noted in m_repreparations so that the outcome, prepared or failed, can be matched
// by settleRepreparation. The note holds the path being read and the path the file has now; they
// start equal and differ once the file moves.
cqrs::CommandPtr UploadVersioningPolicy::prepareAgain(const UnpreparedUpload& unprepared, const std::string& path)
{
    // A new upload of the file, as the host's own request would make it, with the cloud entry the first
    // preparation was to update.
    PrepareUploadCommand c;
    c.id = makeUUIDString(), c.cloudPath = path, c.groupId = unprepared.groupId, c.entryId = unprepared.entryId;
    m_repreparations[c.id] = Repreparation{path, path, false};
    return command(std::move(c));
}

// Treats two kinds of preparation differently. One that is running keeps reading under its old
// path, so only its current path is updated and the move is caught up when it ends. One that
// failed has nothing running, so it is prepared again at once under the new path.
UploadVersioningPolicy::List UploadVersioningPolicy::followMove(const std::string& source, const std::string& target, bool folder)
{
    auto moves = [&](const std::string& path) {
        return folder ? hasCaseInsensitivePathPrefix(path, source) : equalIgnoringCase(path, source);
    };
    for (auto& [id, repreparation] : m_repreparations)
        if (!repreparation.gone && moves(repreparation.currentPath))
            repreparation.currentPath = folder ? movedPath(repreparation.currentPath, source, target) : target;
    List commands;
    for (const auto& path : m_unpreparedUploads.keys()) {
        if (!moves(path))
            continue;
        // Copied out, because the erase on the next line destroys the entry and prepareAgain still
        // needs its group and entry ids.
        auto unprepared = *m_unpreparedUploads.find(path);
        m_unpreparedUploads.erase(path);
        commands.push_back(prepareAgain(unprepared, folder ? movedPath(path, source, target) : target));
    }
    return commands;
}

// A running preparation is marked gone instead of being erased: its outcome still arrives, and the
// mark tells settleRepreparation to discard it. Failed preparations have no outcome left to wait
// for and are erased.
void UploadVersioningPolicy::forgetPreparations(const std::string& path, bool folder)
{
    auto below = [&](const std::string& candidate) {
        return folder ? hasCaseInsensitivePathPrefix(candidate, path) : equalIgnoringCase(candidate, path);
    };
    for (auto& [id, repreparation] : m_repreparations)
        if (below(repreparation.currentPath))
            repreparation.gone = true;
    for (const auto& key : m_unpreparedUploads.keys())
        if (below(key))
            m_unpreparedUploads.erase(key);
}

// Closes the note made by prepareAgain; an id without a note, as in a preparation the host asked
// for, yields no commands. It must run after the outcome has been stored, since it takes the
// stored version or failure back when the file is gone.
UploadVersioningPolicy::List UploadVersioningPolicy::settleRepreparation(const std::string& id, const std::string& preparedPath,
                                                                         bool prepared)
{
    auto found = m_repreparations.find(id);
    if (found == m_repreparations.end())
        return {};
    auto repreparation = found->second;
    m_repreparations.erase(found);
    List commands;
    if (repreparation.gone) {
        // Nothing is uploaded of a file that went while it was read.
        m_unpreparedUploads.erase(preparedPath);
        if (!prepared)
            return commands;
        if (auto list = m_uploadVersions.find(preparedPath)) {
            auto version = std::find_if(list->begin(), list->end(), [&](const PreparedUpload& v) { return v.id == id; });
            if (version != list->end()) {
                commands.push_back(removeCommand(*version));
                list->erase(version);
            }
        }
        m_cloudPathMap.erase(id);
        releaseBusyMarkIfGone(preparedPath);
        return commands;
    }
    // For example, a preparation of "/a.txt" whose file was moved to "/b.txt" meanwhile ends under
    // "/a.txt", and a move from "/a.txt" to "/b.txt" is issued. The stored version or failure then
    // follows like any other.
    if (!equalIgnoringCase(repreparation.currentPath, preparedPath)) {
        // The file moved on while it was read: the move is told again, after the outcome, so that this
        // policy and every other observer see them in that order.
        MoveFileCommand c;
        c.sourcePath = preparedPath, c.targetPath = repreparation.currentPath;
        commands.push_back(command(std::move(c)));
    }
    return commands;
}

Expected<std::vector<cqrs::CommandPtr>> UploadVersioningPolicy::run(const cqrs::EventPtr& event)
{
    if (auto e = event->as<UploadPreparationFailedEvent>()) {
        // Stored before settling, so that settling can erase it again if the file has gone. A
        // later failure of the same path replaces the earlier one.
        m_unpreparedUploads.set(e->cloudPath, UnpreparedUpload{e->id, e->groupId, e->entryId});
        return settleRepreparation(e->id, e->cloudPath, false);
    }
    if (auto e = event->as<UploadCacheRoomEvent>()) {
        // The file is prepared again (its newest contents, under its name and for its cloud entry as they
        // are now) only while the preparation that found no room is still the one its file waits for: one
        // cancelled, replaced by a newer preparation, moved (prepared again at the move) or removed since
        // has nothing left to prepare, and room reported twice prepares nothing twice.
        for (const auto& path : m_unpreparedUploads.keys()) {
            auto unprepared = *m_unpreparedUploads.find(path);
            if (unprepared.id != e->id)
                continue;
            m_unpreparedUploads.erase(path);
            return List{prepareAgain(unprepared, path)};
        }
        return List{};
    }
    if (auto e = event->as<UploadValidatedEvent>()) {
        // The check names the path its version had when it was asked for; a file moved since has the
        // version under its new path, found by the version's id, and the upload is sent there.
        if (auto version = findVersion(e->id)) {
            EnqueueUploadCommand c;
            c.id = version->id, c.cloudPath = version->cloudPath, c.versionPath = version->versionPath;
            c.groupId = version->groupId, c.entryId = version->entryId, c.attributes = version->attributes;
            return List{command(std::move(c))};
        }
        // Reached when the version was dropped while its check ran, for instance by a cancel or a
        // removal. Nothing is enqueued and the sender gets an error.
        return makeUnexpected(noPreparedVersionFound(e->id));
    }
    if (auto e = event->as<UploadPreparedEvent>()) {
        m_cloudPathMap[e->id] = e->cloudPath;
        // Failed versions go before the new one is appended. Left at the front of the list, a
        // failed version would block the new one, as only the front is started.
        auto commands = dropByStatus(e->cloudPath, PreparedUploadStatus::failed);
        auto version = versionFrom(e->id, e->cloudPath, e->versionPath, e->groupId, e->entryId, e->attributes,
                                   PreparedUploadStatus::pending);
        if (auto list = m_uploadVersions.find(e->cloudPath)) {
            // A repeated event for the same id must not list the version twice. The version waits
            // as pending until its ready event comes.
            if (std::none_of(list->begin(), list->end(), [&](const PreparedUpload& v) { return v.id == e->id; }))
                list->push_back(std::move(version));
        } else {
            m_uploadVersions.set(e->cloudPath, {std::move(version)});
        }
        // A newer preparation of the path takes the place of one that failed.
        m_unpreparedUploads.erase(e->cloudPath);
        // Comes last because settling looks the version up in the list, and because the move it
        // may issue has to follow the version's arrival.
        auto settled = settleRepreparation(e->id, e->cloudPath, true);
        commands.insert(commands.end(), settled.begin(), settled.end());
        return commands;
    }
    if (auto e = event->as<UploadReadyEvent>()) {
        std::string path;
        auto version = findVersion(e->id, &path);
        if (!version)
            return makeUnexpected(noPreparedVersionFound(e->id));
        // The throttled version keeps its place in the list and does not set the busy mark; the
        // delayed ready event takes it up again.
        if (e->delay) {
            *version = version->with(PreparedUploadStatus::throttled, e->modifiedDate);
            DelayUploadCommand c;
            c.id = e->id, c.delay = *e->delay;
            return List{command(std::move(c))};
        }
        auto id = e->id;
        // A version that is ready replaces the throttled ones of its path: an empty file waiting
        // out its delay is dropped once a filled save is ready.
        auto commands = dropByStatus(path, PreparedUploadStatus::throttled);
        // The lookup is repeated because the drop may have shifted or removed elements of the
        // vector the first pointer led into. It finds nothing if the version itself was throttled,
        // and then only the removals are returned.
        version = findVersion(id);
        if (!version)
            return commands;
        *version = version->with(PreparedUploadStatus::ready, e->modifiedDate);
        auto list = m_uploadVersions.find(path);
        // With v1 in flight, v2 becoming ready starts nothing here; the end of v1 clears the mark
        // and starts v2.
        if (!m_uploadingVersions.find(path) && list && list->front().id == id)
            commands.push_back(start(list->front(), false));
        return commands;
    }
    if (auto e = event->as<DelayedUploadReadyEvent>()) {
        std::string path;
        auto version = findVersion(e->id, &path);
        // Not an error: the version may have been cancelled or replaced during its delay.
        if (!version)
            return List{};
        // Any non-empty upload in flight, on whatever path, puts the delayed version off by the
        // same delay again. Its status stays throttled, so a newer ready version of its path can
        // still replace it in the meantime.
        for (auto* busy : m_uploadingVersions.values())
            if (busy->attributes.fileSize >= 1) {
                DelayUploadCommand c;
                c.id = e->id, c.delay = e->delay;
                return List{command(std::move(c))};
            }
        *version = version->with(PreparedUploadStatus::ready);
        auto list = m_uploadVersions.find(path);
        if (!m_uploadingVersions.find(path) && list && list->front().id == e->id)
            return List{start(list->front(), false)};
        return List{};
    }
    if (auto e = event->as<UploadCancelledEvent>()) {
        // A failed preparation carries no file size, so only a cancel of all versions covers it; a
        // cancel limited to empty or non-empty files leaves it waiting.
        if (e->options == CancelUploadOptions::all())
            forgetPreparations(e->cloudPath, false);
        auto list = m_uploadVersions.find(e->cloudPath);
        if (!list)
            return List{};
        // Sizes split at one byte: 0 counts as empty, 1 and above as non-empty. An option set
        // equal to none of the three covers nothing.
        auto covers = [&](const PreparedUpload& v) {
            if (e->options == CancelUploadOptions::emptyFiles())
                return v.attributes.fileSize == 0;
            if (e->options == CancelUploadOptions::nonEmptyFiles())
                return v.attributes.fileSize >= 1;
            return e->options == CancelUploadOptions::all();
        };
        List commands;
        for (const auto& version : *list)
            if (covers(version)) {
                m_cloudPathMap.erase(version.id);
                commands.push_back(removeCommand(version));
            }
        std::erase_if(*list, covers);
        // Once no version is left, the list and the mark go together. Otherwise the mark goes only
        // if its own version was among those cancelled.
        if (list->empty()) {
            m_uploadVersions.erase(e->cloudPath);
            m_uploadingVersions.erase(e->cloudPath);
        } else {
            releaseBusyMarkIfGone(e->cloudPath);
        }
        return commands;
    }
    if (auto e = event->as<UploadFinishedEvent>()) {
        // The end names the path its request went to; a file moved after the request's answer came has
        // its versions, and the mark of the one in flight, under the new path already.
        std::string path = e->cloudPath;
        if (auto mapped = m_cloudPathMap.find(e->id); mapped != m_cloudPathMap.end() && !equalIgnoringCase(mapped->second, path)) {
            // The mapped path is used only when the version is not listed under the path the event
            // names; the list is the stronger evidence.
            auto here = m_uploadVersions.find(path);
            if (!here || std::none_of(here->begin(), here->end(), [&](const PreparedUpload& v) { return v.id == e->id; }))
                path = mapped->second;
        }
        auto list = m_uploadVersions.find(path);
        auto busy = m_uploadingVersions.find(path);
        // Only the finish of the version in flight hands the path on; a version that was dropped from
        // the list meanwhile must not start a second upload of the path.
        bool wasInFlight = !busy || busy->id == e->id;
        List commands;
        if (e->result.base == UploadResult::Case::succeeded) {
            // The finished version leaves the map and the list without a removal command of its
            // own; only older versions get one here.
            m_cloudPathMap.erase(e->id);
            if (list) {
                // The versions prepared before the one the cloud now holds are older saves of the file:
                // sent after it, they would replace the newer bytes there. A path's versions go in their
                // order, so none is left as a rule; a retry after a move to another folder sends the
                // newest first.
                auto done = std::find_if(list->begin(), list->end(), [&](const PreparedUpload& v) { return v.id == e->id; });
                if (done != list->end()) {
                    // With v1, v2 and v3 listed and v2 finished, v1 gets a removal command, v1 and
                    // v2 leave the list, and v3 stays as the next to send.
                    for (auto older = list->begin(); older != done; ++older) {
                        m_cloudPathMap.erase(older->id);
                        commands.push_back(removeCommand(*older));
                    }
                    list->erase(list->begin(), std::next(done));
                }
                // A success must carry a payload: it is dereferenced without a check here and
                // below.
                const auto& payload = *e->result.payload;
                // The remaining versions were prepared against the cloud entry as it was before
                // this upload. They now have to name the entry the upload left, both here and,
                // through the command, in their stored form.
                for (auto& version : *list) {
                    version.groupId = payload.groupId;
                    version.entryId = payload.entryId;
                    ChangeUploadVersionCommand c;
                    c.id = version.id, c.newGroupId = payload.groupId, c.newEntryId = payload.entryId;
                    commands.push_back(command(std::move(c)));
                }
            }
            // A later preparation of the path that failed goes to the same cloud entry once it is made again.
            if (auto unprepared = m_unpreparedUploads.find(path)) {
                unprepared->groupId = e->result.payload->groupId;
                unprepared->entryId = e->result.payload->entryId;
            }
        } else if (list && list->size() > 1) {
            // A failed version is given up when others wait behind it. With v1 failed and v2
            // ready, v1 is removed and v2 starts below.
            m_cloudPathMap.erase(e->id);
            std::erase_if(*list, [&](const PreparedUpload& v) { return v.id == e->id; });
            RemoveUploadVersionCommand c;
            c.id = e->id, c.versionPath = e->versionPath;
            commands.push_back(command(std::move(c)));
        } else {
            // The only version is kept as failed, so its prepared copy remains for a retry.
            // Nothing else is listed, so the mark is cleared and no upload follows.
            if (list)
                for (auto& version : *list)
                    if (version.id == e->id)
                        version = version.with(PreparedUploadStatus::failed);
            if (wasInFlight)
                m_uploadingVersions.erase(path);
            return commands;
        }
        if (wasInFlight) {
            // The mark is cleared before the next start, which sets its own; clearing it
            // afterwards would leave a running upload unmarked. If the next version is not ready
            // yet, the path stays free and that version's ready event starts it.
            m_uploadingVersions.erase(path);
            if (auto next = startFirstReady(path, false))
                commands.push_back(*next);
        }
        return commands;
    }
    if (auto e = event->as<UploadInvalidatedEvent>()) {
        // As for a passed check: the version, and the mark of the one in flight, follow its file's moves.
        std::string path = e->cloudPath;
        if (auto mapped = m_cloudPathMap.find(e->id); mapped != m_cloudPathMap.end())
            path = mapped->second;
        // A version removed while its check ran is ignored without an error, unlike after a passed
        // check.
        auto list = m_uploadVersions.find(path);
        if (!list)
            return List{};
        auto version = std::find_if(list->begin(), list->end(), [&](const PreparedUpload& v) { return v.id == e->id; });
        if (version == list->end())
            return List{};
        auto busy = m_uploadingVersions.find(path);
        bool wasInFlight = !busy || busy->id == e->id;
        // The same rule as for a failed upload: a refused version gives way to those behind it,
        // while a sole version is kept as failed for a retry.
        if (list->size() > 1) {
            m_cloudPathMap.erase(e->id);
            // Built before the erase, which invalidates the iterator.
            auto removed = removeCommand(*version);
            list->erase(version);
            List commands{removed};
            if (wasInFlight) {
                m_uploadingVersions.erase(path);
                if (auto next = startFirstReady(path, false))
                    commands.push_back(*next);
            }
            return commands;
        }
        *version = version->with(PreparedUploadStatus::failed);
        if (wasInFlight)
            m_uploadingVersions.erase(path);
        return List{};
    }
    if (auto e = event->as<FileRemovedEvent>()) {
        forgetPreparations(e->path, false);
        List commands;
        if (auto list = m_uploadVersions.find(e->path))
            for (const auto& version : *list) {
                m_cloudPathMap.erase(version.id);
                commands.push_back(removeCommand(version));
            }
        // The whole list goes, so the mark can go too without comparing ids.
        m_uploadVersions.erase(e->path);
        m_uploadingVersions.erase(e->path);
        return commands;
    }
    if (auto e = event->as<FileMovedEvent>()) {
        // Asked before the move, which takes the list away from the source path.
        bool hadVersions = m_uploadVersions.find(e->sourcePath) != nullptr && !m_uploadVersions.find(e->sourcePath)->empty();
        auto commands = moveVersions(e->sourcePath, e->targetPath);
        // A move to another folder can change the outcome of the check: ParentValidator refuses
        // "/Shared/a.txt" but not "/Docs/a.txt". A retry is therefore asked for under the new
        // path. A rename within the folder asks for none.
        if (hadVersions && !sameFolder(e->sourcePath, e->targetPath)) {
            RetryUploadCommand c;
            c.path = e->targetPath;
            commands.push_back(command(std::move(c)));
        }
        auto prepared = followMove(e->sourcePath, e->targetPath, false);
        commands.insert(commands.end(), prepared.begin(), prepared.end());
        return commands;
    }
    if (auto e = event->as<DirectoryRemovedEvent>()) {
        forgetPreparations(e->path, true);
        List commands;
        // The loop runs over a copy of the keys, since it erases entries as it goes.
        for (const auto& path : m_uploadVersions.keys()) {
            if (!hasCaseInsensitivePathPrefix(path, e->path))
                continue;
            for (const auto& version : *m_uploadVersions.find(path)) {
                m_cloudPathMap.erase(version.id);
                commands.push_back(removeCommand(version));
            }
            m_uploadVersions.erase(path);
            // Must follow the erase of the list: the mark is released only when its version is no
            // longer listed.
            releaseBusyMarkIfGone(path);
        }
        return commands;
    }
    if (auto e = event->as<DirectoryMovedEvent>()) {
        List commands;
        // Moving adds entries under the target paths; the copied keys keep those out of the loop.
        // Unlike a single file's move to another folder, this asks for no retry.
        for (const auto& path : m_uploadVersions.keys()) {
            if (!hasCaseInsensitivePathPrefix(path, e->sourcePath))
                continue;
            auto target = movedPath(path, e->sourcePath, e->targetPath);
            auto moved = moveVersions(path, target);
            commands.insert(commands.end(), moved.begin(), moved.end());
        }
        // Runs once for the whole folder, as it goes through the preparations below the source
        // itself.
        auto prepared = followMove(e->sourcePath, e->targetPath, true);
        commands.insert(commands.end(), prepared.begin(), prepared.end());
        return commands;
    }
    if (auto e = event->as<UploadRetryRequestedEvent>()) {
        // An upload in flight already occupies the path, so the retry is dropped without an error.
        if (m_uploadingVersions.find(e->cloudPath))
            return List{};
        auto list = m_uploadVersions.find(e->cloudPath);
        if (!list || list->empty())
            return makeUnexpected(noVersionToRetryFound(e->cloudPath));
        // Takes the newest version, whatever its status, and passes over the older ones; if it
        // succeeds, the finish removes them. ExtensionValidator does not apply its sync interval
        // to an upload marked as retried.
        return List{start(list->back(), true)};
    }
    if (auto e = event->as<UploadVersionRestoredEvent>()) {
        m_cloudPathMap[e->id] = e->cloudPath;
        // Restored versions come in as failed, so none starts by itself. They wait for a retry,
        // and a new preparation of the path replaces them.
        auto version = versionFrom(e->id, e->cloudPath, e->versionPath, e->groupId, e->entryId, e->attributes,
                                   PreparedUploadStatus::failed);
        if (auto list = m_uploadVersions.find(e->cloudPath)) {
            if (std::none_of(list->begin(), list->end(), [&](const PreparedUpload& v) { return v.id == e->id; }))
                list->push_back(std::move(version));
        } else {
            m_uploadVersions.set(e->cloudPath, {std::move(version)});
        }
        return List{};
    }
    if (auto e = event->as<FileMigratedEvent>()) {
        // Only failed versions are given up; pending, throttled and ready ones go on as before.
        auto commands = dropByStatus(e->path, PreparedUploadStatus::failed);
        return commands;
    }
    // An event type without a branch above is an error, so a newly routed event needs its own
    // branch even if it calls for no command.
    return makeUnexpected(unhandledEventError(*event));
}

}  // namespace upload
