// Asking the locking engine within a file-system call. The engine may wait for the service (a lock status
// it does not know yet) and the kernel waits for the call, so the call waits for the answer no longer
// than what is left of its time for the service, nor longer than its caller's own bound. Both file
// systems of a mount (the cloud one and the desktop-sync one) ask their lock questions so.
#pragma once

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Common/CloudPath/CloudPath.h"
#include "FileSystem/Metadata/Providers/StorageCallDeadline.h"
#include "FileSystem/ReadPath/Manager/OrvaneFSManager.h"
#include "Platform/Dispatch/DispatchQueue.h"

// Asks `query` (a callable answering Answer, which may block for the service) about the file at `path`.
// Outside a file-system call it runs on the calling thread and is waited for whole. Within one, it runs
// on `queries` and is waited for no longer than what is left of the call's time for the service
// (`manager`'s request time-out), and no longer than `longest` when given: the question goes on in the
// background after that, and the answer is none. A question that had a real share of its time
// (StorageCallDeadline::isRealShare, against the request time-out or `longest` when shorter) and went
// unanswered marks the file's folder stalled, so the calls about the folder queued behind it ask nothing
// either for a while; while the folder is marked, nothing is asked and the answer is none at once.
// Thread-safe: any thread. `manager` is used on the calling thread only; the query may still run on
// `queries` after the call returned, so it holds what it needs itself.
template <typename Answer, typename Query>
std::optional<Answer> askLockingWithinStorageCall(DispatchQueue& queries, OrvaneFSManager& manager,
                                                  const std::string& path, Query query,
                                                  std::optional<std::chrono::duration<double>> longest = std::nullopt)
{
    if (!StorageCallDeadline::isInCall())
        return query();
    // The kernel queued this call behind one whose question about the folder went unanswered: the engine
    // would wait for the same stalled service, a whole time-out more. What the call asks next about the
    // folder is not sent either.
    const auto folder = CloudPath::parent(path);
    if (manager.isStalledFolder(folder))
        return std::nullopt;
    const auto timeout = manager.requestTimeout();
    const auto left = StorageCallDeadline::timeoutForNextRequest(timeout);
    if (!left)
        return std::nullopt;
    // The question's own time: one request's, or the caller's bound when that is shorter.
    const auto own = longest ? std::min(timeout, *longest) : timeout;
    const auto wait = std::min(*left, own);
    auto answer = std::make_shared<std::promise<Answer>>();
    auto answered = answer->get_future();
    queries.async([query = std::move(query), answer] { answer->set_value(query()); });
    if (answered.wait_for(wait) != std::future_status::ready) {
        StorageCallDeadline::requestWentUnanswered();
        // Only a question that had a real share of its time tells that the service stalls about the
        // folder; one that had the rest of a call whose listing took most of it tells nothing.
        if (StorageCallDeadline::isRealShare(wait, own))
            manager.noteStalledFolder(folder);
        return std::nullopt;
    }
    return answered.get();
}
