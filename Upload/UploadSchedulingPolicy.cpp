// The scheduling rules of uploads.
#include "Upload/UploadSchedulingPolicy.h"

#include <algorithm>
#include <random>

#include "Upload/UploadCommands.h"
#include "Upload/UploadEvents.h"
#include "Upload/UploadPaths.h"

namespace upload {

struct UploadResultHolder {
    UploadResult result;
    bool fileRemoved = false;  // ended by its file's removal (also when no longer noted as removed while running)
};

namespace {

using Upload = UploadSchedulingPolicy::Upload;

Error missingMetadata()
{
    return Error::make(kUploadSchedulingPolicyErrorDomain, 0, "The upload is not running (missingMetadata)");
}

cqrs::CommandPtr start(const Upload& upload)
{
    StartUploadCommand c;
    c.id = upload.id, c.cloudPath = upload.cloudPath, c.versionPath = upload.versionPath, c.groupId = upload.groupId;
    c.entryId = upload.entryId, c.attributes = upload.attributes;
    return command(std::move(c));
}

cqrs::CommandPtr abort(const Upload& upload, bool removal = false)
{
    AbortUploadCommand c;
    c.id = upload.id, c.cloudPath = upload.cloudPath, c.versionPath = upload.versionPath, c.removal = removal;
    return command(std::move(c));
}

bool isNewFile(const Upload& upload) { return !upload.entryId || upload.entryId->empty(); }

bool isPassing(UploadFailureReason reason)
{
    return reason == UploadFailureReason::internalServerError || reason == UploadFailureReason::tooManyRequests;
}

}  // namespace

UploadSchedulingPolicy::UploadSchedulingPolicy(RetryScheduler retryScheduler, RandomSource random, StrayRemover strayRemover,
                                               MoveWatch moveWatch)
    : m_retryScheduler(std::move(retryScheduler)), m_random(std::move(random)), m_strayRemover(std::move(strayRemover)),
      m_moveWatch(std::move(moveWatch))
{
    if (!m_random) {
        auto engine = std::make_shared<std::minstd_rand>(std::random_device{}());
        m_random = [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
    }
}

std::chrono::milliseconds UploadSchedulingPolicy::retryDelay(std::int64_t failedAttempt, double random)
{
    auto exponent = std::clamp<std::int64_t>(failedAttempt - 1, 0, 16);
    auto base = std::min(kFirstRetryDelay * (std::int64_t(1) << exponent), kMaximumRetryDelay);
    auto factor = 0.5 + 0.5 * std::clamp(random, 0.0, 1.0);
    return std::chrono::milliseconds(static_cast<std::int64_t>(static_cast<double>(base.count()) * factor));
}

cqrs::CommandPtr UploadSchedulingPolicy::startUpload(Upload& upload)
{
    upload.sentPath = upload.cloudPath;
    return start(upload);
}

void UploadSchedulingPolicy::removeStrayItems(const std::string& id)
{
    auto found = m_strayItems.find(id);
    if (found == m_strayItems.end())
        return;
    auto items = std::move(found->second);
    m_strayItems.erase(found);
    if (m_strayRemover)
        for (const auto& item : items)
            m_strayRemover(item);
}

void UploadSchedulingPolicy::noteOwnVersion(const std::string& cloudPath, const std::string& replaced, const std::string& left)
{
    if (replaced.empty() || left.empty() || replaced == left)
        return;
    const auto key = lowercasedPath(cloudPath);
    auto [own, added] = m_ownVersions.try_emplace(key);
    if (added) {
        m_ownVersionsOrder.push_back(key);
        if (m_ownVersionsOrder.size() > kOwnVersionsKept) {
            m_ownVersions.erase(m_ownVersionsOrder.front());
            m_ownVersionsOrder.pop_front();
        }
    }
    // An upload that replaced a version other than the one the last left (a newer one the drive took
    // from the cloud) begins a new line of versions.
    if (own->second.left != replaced || own->second.replaced.size() >= kReplacedVersionsKept)
        own->second.replaced.clear();
    own->second.replaced.insert(replaced);
    own->second.left = left;
}

void UploadSchedulingPolicy::noteRemoval(const std::string& path, bool folder)
{
    m_removals.emplace_back(path, folder);
    if (m_removals.size() > kAbortedAfterRemovalKept)
        m_removals.pop_front();
}

bool UploadSchedulingPolicy::wasRemovedLately(const std::string& path) const
{
    return std::any_of(m_removals.begin(), m_removals.end(), [&](const auto& removal) {
        return removal.second ? hasCaseInsensitivePathPrefix(path, removal.first) : equalIgnoringCase(path, removal.first);
    });
}

cqrs::CommandPtr UploadSchedulingPolicy::stopRemoved(const Upload& upload)
{
    m_removedWhileRunning.insert(upload.id);
    m_awaitingRetry.erase(upload.id);
    // A new file's request the service may carry out yet: its answer names the entry to delete.
    return abort(upload, isNewFile(upload) && !m_hiddenWhileRunning.contains(upload.id));
}

std::optional<cqrs::CommandPtr> UploadSchedulingPolicy::takeNext()
{
    if (m_pending.empty())
        return std::nullopt;
    auto next = std::move(m_pending.front());
    m_pending.pop_front();
    std::erase_if(m_pending, [&](const Upload& upload) { return upload.id == next.id; });
    auto& started = m_uploading[next.id] = std::move(next);
    return startUpload(started);
}

template <class E>
Expected<std::vector<cqrs::CommandPtr>> UploadSchedulingPolicy::end(const E& event, const UploadResultHolder& holder)
{
    auto found = m_uploading.find(event.id);
    if (found == m_uploading.end())
        return makeUnexpected(missingMetadata());
    ReportUploadFinishedCommand finished;
    finished.id = event.id, finished.cloudPath = event.cloudPath, finished.versionPath = event.versionPath;
    // A success names where its request made the item: the file may have moved since the request was
    // sent, and the success (not sent again) is its item's under the path the file left.
    if (holder.result.base == UploadResult::Case::succeeded && !found->second.sentPath.empty())
        finished.cloudPath = found->second.sentPath;
    finished.result = holder.result, finished.attributes = found->second.attributes;
    const bool hidden = m_hiddenWhileRunning.erase(event.id) > 0;
    const bool removed = m_removedWhileRunning.erase(event.id) > 0;
    finished.fileRemoved = removed || holder.fileRemoved;
    if (removed && !hidden && isNewFile(found->second) && holder.result.base == UploadResult::Case::aborted) {
        m_abortedAfterRemoval[event.id] = found->second.sentPath;
        m_abortedAfterRemovalOrder.push_back(event.id);
        if (m_abortedAfterRemovalOrder.size() > kAbortedAfterRemovalKept) {
            m_abortedAfterRemoval.erase(m_abortedAfterRemovalOrder.front());
            m_abortedAfterRemovalOrder.pop_front();
        }
    }
    const std::string replaced = found->second.entryId.value_or("");
    m_uploading.erase(found);
    m_awaitingRetry.erase(event.id);
    m_enqueuedAfterRemoval.erase(event.id);
    m_awaitingMove.erase(event.id);
    m_sentOverOwnEntry.erase(event.id);
    // Sent under its own path, or given up: what its earlier requests left under old paths goes.
    if constexpr (std::is_same_v<E, UploadSuceededEvent> || std::is_same_v<E, UploadAbortedEvent>)
        removeStrayItems(event.id);
    if constexpr (std::is_same_v<E, UploadSuceededEvent>) {
        noteOwnVersion(event.cloudPath, replaced, event.payload.entryId);
        for (auto& upload : m_pending)
            if (equalIgnoringCase(upload.cloudPath, event.cloudPath)) {
                upload.groupId = event.payload.groupId;
                upload.entryId = event.payload.entryId;
            }
    }
    std::vector<cqrs::CommandPtr> commands{command(std::move(finished))};
    if (!m_uploadsPaused)
        if (auto next = takeNext())
            commands.push_back(*next);
    return commands;
}

Expected<std::vector<cqrs::CommandPtr>> UploadSchedulingPolicy::succeeded(const UploadSuceededEvent& event)
{
    const auto* e = &event;
    auto found = m_uploading.find(e->id);
    if (auto aborted = m_abortedAfterRemoval.find(e->id); found == m_uploading.end() && aborted != m_abortedAfterRemoval.end()) {
        // The request answered after its removal's abort had ended the upload: what it made goes.
        auto item = StrayItem{e->payload.conflictPath.value_or(aborted->second), e->payload.entryId};
        m_abortedAfterRemoval.erase(aborted);
        if (m_strayRemover)
            m_strayRemover(item);
        return std::vector<cqrs::CommandPtr>{};
    }
    if (found != m_uploading.end() && m_removedWhileRunning.contains(e->id) &&
        (!found->second.entryId || found->second.entryId->empty())) {
        // A new file removed once its request was too far to stop: the item it made goes again. (An
        // update of a cloud file is left to the file's own delete, which the removal scheduled.) One
        // that took a temporary name keeps it.
        if (!m_hiddenWhileRunning.contains(e->id))
            m_strayItems[e->id].push_back(StrayItem{e->payload.conflictPath.value_or(found->second.sentPath), e->payload.entryId});
        m_removedWhileRunning.erase(e->id);  // answered: no later answer to wait for
        UploadAbortedEvent aborted;
        aborted.id = e->id, aborted.cloudPath = e->cloudPath, aborted.versionPath = e->versionPath;
        return end(aborted, UploadResultHolder{UploadResult::aborted(), true});
    }
    if (found != m_uploading.end() && !equalIgnoringCase(found->second.sentPath, found->second.cloudPath)) {
        // Its file moved while the request ran: the request made the version under the old path,
        // where the file no longer is, and the new path still holds what the move took there. The
        // version is sent again under the new path, over the entry it was to replace (the move took
        // that entry to the new name); what the first request made is removed once that succeeded.
        auto& upload = found->second;
        m_strayItems[e->id].push_back(StrayItem{e->payload.conflictPath.value_or(upload.sentPath), e->payload.entryId});
        return std::vector<cqrs::CommandPtr>{startUpload(upload)};
    }
    return end(*e, UploadResultHolder{UploadResult::succeeded(e->payload)});
}

Expected<std::vector<cqrs::CommandPtr>> UploadSchedulingPolicy::run(const cqrs::EventPtr& event)
{
    if (auto e = event->as<UploadEnqueuedEvent>()) {
        Upload upload{e->id, e->cloudPath, e->versionPath, e->groupId, e->entryId, e->attributes, {}};
        if (upload.entryId && !upload.entryId->empty())
            if (auto own = m_ownVersions.find(lowercasedPath(upload.cloudPath));
                own != m_ownVersions.end() && own->second.replaced.contains(*upload.entryId))
                upload.entryId = own->second.left;
        if (wasRemovedLately(e->cloudPath))
            m_enqueuedAfterRemoval.insert(e->id);
        if (static_cast<std::int64_t>(m_uploading.size()) >= kConcurrentUploadsLimit || m_uploadsPaused) {
            m_pending.push_back(std::move(upload));
            return std::vector<cqrs::CommandPtr>{};
        }
        auto& started = m_uploading[upload.id] = upload;
        return std::vector<cqrs::CommandPtr>{startUpload(started)};
    }
    if (auto e = event->as<UploadFailedEvent>()) {
        auto found = m_uploading.find(e->id);
        if (found == m_uploading.end())
            return makeUnexpected(missingMetadata());
        if (m_removedWhileRunning.contains(e->id)) {
            UploadAbortedEvent aborted;
            aborted.id = e->id, aborted.cloudPath = e->cloudPath, aborted.versionPath = e->versionPath;
            return end(aborted, UploadResultHolder{UploadResult::aborted()});
        }
        if (isPassing(e->reason) && e->attempt < kAllowedFailedAttempts) {
            if (!m_retryScheduler)
                return std::vector<cqrs::CommandPtr>{startUpload(found->second)};
            m_awaitingRetry[e->id] = e->attempt;
            m_retryScheduler(retryDelay(e->attempt, m_random()), e->id, e->attempt);
            return std::vector<cqrs::CommandPtr>{};
        }
        // The request went to a path its file (or folder) had left: its answer, the old folder gone from
        // the cloud for one, says nothing of the file's new path, where it is sent again at once.
        if (!equalIgnoringCase(found->second.sentPath, found->second.cloudPath))
            return std::vector<cqrs::CommandPtr>{startUpload(found->second)};
        // Sent again under the new path over the entry the move was thought to take there, after a first
        // request made the version under the old path: the cloud carried that request out before the move,
        // which took the version it made to the new path. Sent once more, over that entry.
        if (auto stray = m_strayItems.find(e->id); stray != m_strayItems.end() && !stray->second.empty() &&
            !stray->second.back().entryId.empty() && found->second.entryId != stray->second.back().entryId &&
            m_sentOverOwnEntry.insert(e->id).second) {
            found->second.entryId = stray->second.back().entryId;
            return std::vector<cqrs::CommandPtr>{startUpload(found->second)};
        }
        return end(*e, UploadResultHolder{UploadResult::failed(e->reason)});
    }
    if (auto e = event->as<UploadAbortedEvent>())
        return end(*e, UploadResultHolder{UploadResult::aborted()});
    if (auto e = event->as<UploadSuceededEvent>()) {
        auto found = m_uploading.find(e->id);
        // Answered while a move of its file (or folder) is under way in the cloud, with the request sent
        // under the path the move leaves: the cloud may have carried it out after the move. It waits
        // for the move's outcome.
        if (found != m_uploading.end() && m_retryScheduler && m_moveWatch.underWay && !m_removedWhileRunning.contains(e->id) &&
            equalIgnoringCase(found->second.sentPath, found->second.cloudPath) && m_moveWatch.underWay(found->second.sentPath)) {
            m_awaitingMove[e->id] = std::make_shared<const UploadSuceededEvent>(*e);
            m_retryScheduler(kMoveCheckInterval, e->id, kMoveCheck);
            return std::vector<cqrs::CommandPtr>{};
        }
        return succeeded(*e);
    }
    auto removeMatching = [&](auto matches) {
        std::vector<cqrs::CommandPtr> commands;
        std::vector<std::shared_ptr<const UploadSuceededEvent>> answered;
        for (const auto& [id, upload] : m_uploading) {
            if (!matches(upload.cloudPath))
                continue;
            // Its answer came already and waits for a move: the removed file's success is undone as one
            // answered after the removal is.
            if (auto awaiting = m_awaitingMove.find(id); awaiting != m_awaitingMove.end()) {
                answered.push_back(awaiting->second);
                m_awaitingMove.erase(awaiting);
                m_removedWhileRunning.insert(id);
                continue;
            }
            commands.push_back(stopRemoved(upload));
        }
        std::erase_if(m_pending, [&](const Upload& upload) { return matches(upload.cloudPath); });
        for (const auto& answer : answered)
            if (auto handled = succeeded(*answer))
                commands.insert(commands.end(), handled->begin(), handled->end());
        return commands;
    };
    if (auto e = event->as<UploadVersionRemovedEvent>()) {
        // The version was cancelled or replaced: a queued one is never sent, a running one is stopped
        // (its transfer is cancelled and it ends as aborted).
        std::erase_if(m_pending, [&](const Upload& upload) { return upload.id == e->id; });
        auto running = m_uploading.find(e->id);
        if (running == m_uploading.end()) {
            m_enqueuedAfterRemoval.erase(e->id);
            return std::vector<cqrs::CommandPtr>{};
        }
        if (m_removedWhileRunning.contains(e->id))
            return std::vector<cqrs::CommandPtr>{};  // its file's removal has stopped it already
        // Its answer came already: the upload ended with it, whatever the move waited for does (a newer
        // version follows the file).
        if (auto awaiting = m_awaitingMove.find(e->id); awaiting != m_awaitingMove.end()) {
            auto answer = awaiting->second;
            return end(*answer, UploadResultHolder{UploadResult::succeeded(answer->payload)});
        }
        m_awaitingRetry.erase(e->id);
        if (m_enqueuedAfterRemoval.erase(e->id) > 0) {
            // Started as its file was removed, and stopped by that removal: as one running at the removal.
            std::erase_if(m_removals, [&](const auto& removal) {
                return !removal.second && equalIgnoringCase(removal.first, running->second.cloudPath);
            });
            return std::vector<cqrs::CommandPtr>{stopRemoved(running->second)};
        }
        return std::vector<cqrs::CommandPtr>{abort(running->second)};
    }
    if (auto e = event->as<FileRemovedEvent>()) {
        noteRemoval(e->path, false);
        if (e->hidden.value_or(false))
            for (const auto& [id, upload] : m_uploading)
                if (equalIgnoringCase(upload.cloudPath, e->path) && !m_removedWhileRunning.contains(id))
                    m_hiddenWhileRunning.insert(id);
        return removeMatching([&](const std::string& path) { return equalIgnoringCase(path, e->path); });
    }
    if (auto e = event->as<FileMovedEvent>()) {
        auto rewrite = [&](Upload& upload) {
            if (equalIgnoringCase(upload.cloudPath, e->sourcePath))
                upload.cloudPath = e->targetPath;
        };
        for (auto& [id, upload] : m_uploading)
            rewrite(upload);
        std::for_each(m_pending.begin(), m_pending.end(), rewrite);
        if (m_moveWatch.reached)
            m_moveWatch.reached(e->sourcePath);
        return answersAfterMoves();
    }
    if (auto e = event->as<UploadVersionMovedEvent>()) {
        // The move of one upload's file, by the upload: a file moved just as its upload was enqueued may
        // reach this policy before the enqueue did, which then still named the old path.
        auto rewrite = [&](Upload& upload) {
            if (upload.id == e->id)
                upload.cloudPath = e->targetPath;
        };
        for (auto& [id, upload] : m_uploading)
            rewrite(upload);
        std::for_each(m_pending.begin(), m_pending.end(), rewrite);
        return std::vector<cqrs::CommandPtr>{};
    }
    if (auto e = event->as<DirectoryMovedEvent>()) {
        auto rewrite = [&](Upload& upload) {
            if (hasCaseInsensitivePathPrefix(upload.cloudPath, e->sourcePath))
                upload.cloudPath = movedPath(upload.cloudPath, e->sourcePath, e->targetPath);
        };
        for (auto& [id, upload] : m_uploading)
            rewrite(upload);
        std::for_each(m_pending.begin(), m_pending.end(), rewrite);
        if (m_moveWatch.reached)
            m_moveWatch.reached(e->sourcePath);
        return answersAfterMoves();
    }
    if (auto e = event->as<DirectoryRemovedEvent>()) {
        noteRemoval(e->path, true);
        return removeMatching([&](const std::string& path) { return hasCaseInsensitivePathPrefix(path, e->path); });
    }
    if (event->as<UploadsPausedEvent>()) {
        m_uploadsPaused = true;
        return std::vector<cqrs::CommandPtr>{};
    }
    if (event->as<UploadsResumedEvent>()) {
        m_uploadsPaused = false;
        auto free = kConcurrentUploadsLimit - static_cast<std::int64_t>(m_uploading.size());
        std::vector<cqrs::CommandPtr> commands;
        while (!m_pending.empty() && static_cast<std::int64_t>(commands.size()) < free)
            commands.push_back(*takeNext());
        return commands;
    }
    return makeUnexpected(unhandledEventError(*event));
}

std::vector<cqrs::CommandPtr> UploadSchedulingPolicy::answersAfterMoves()
{
    std::vector<std::shared_ptr<const UploadSuceededEvent>> moved;
    for (const auto& [id, answer] : m_awaitingMove)
        if (auto running = m_uploading.find(id);
            running != m_uploading.end() && !equalIgnoringCase(running->second.sentPath, running->second.cloudPath))
            moved.push_back(answer);
    std::vector<cqrs::CommandPtr> commands;
    for (const auto& answer : moved) {
        m_awaitingMove.erase(answer->id);
        if (auto handled = succeeded(*answer))
            commands.insert(commands.end(), handled->begin(), handled->end());
    }
    return commands;
}

std::vector<cqrs::CommandPtr> UploadSchedulingPolicy::retryDue(const std::string& id, std::int64_t attempt)
{
    if (attempt == kMoveCheck) {
        // An answer waiting for a move: handled once the file has moved, or once no move of it is under
        // way any more (the move did not happen).
        auto answer = m_awaitingMove.find(id);
        if (answer == m_awaitingMove.end())
            return {};
        auto running = m_uploading.find(id);
        const bool moved = running != m_uploading.end() && !equalIgnoringCase(running->second.sentPath, running->second.cloudPath);
        if (!moved && running != m_uploading.end() && m_moveWatch.underWay && m_moveWatch.underWay(running->second.sentPath)) {
            m_retryScheduler(kMoveCheckInterval, id, kMoveCheck);
            return {};
        }
        auto event = answer->second;
        m_awaitingMove.erase(answer);
        auto handled = succeeded(*event);
        return handled ? *handled : std::vector<cqrs::CommandPtr>{};
    }
    auto awaiting = m_awaitingRetry.find(id);
    auto running = m_uploading.find(id);
    if (awaiting == m_awaitingRetry.end() || awaiting->second != attempt || running == m_uploading.end())
        return {};
    m_awaitingRetry.erase(awaiting);
    return {startUpload(running->second)};
}

}  // namespace upload
