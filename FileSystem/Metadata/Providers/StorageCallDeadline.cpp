/*
 * Keeps a per-thread pointer to the outermost scope's Call, through which the static functions
 * reach the shared deadline and the unanswered flag without being handed the scope. Nested scopes
 * leave that pointer alone.
 */
#include "FileSystem/Metadata/Providers/StorageCallDeadline.h"

thread_local StorageCallDeadline::Call* StorageCallDeadline::t_call = nullptr;

StorageCallDeadline::StorageCallDeadline()
{
    if (!t_call) {
        t_call = &m_call;
        m_outermost = true;
    }
}

StorageCallDeadline::~StorageCallDeadline()
{
    if (m_outermost)
        t_call = nullptr;
}

std::optional<std::chrono::duration<double>> StorageCallDeadline::timeoutForNextRequest(std::chrono::duration<double> timeout)
{
    if (!t_call)
        return timeout;
    if (t_call->unanswered)
        return std::nullopt;
    const auto now = Clock::now();
    // With a 30 s time-out, the first request fixes the deadline; one sent 12 s later may wait 18
    // s, and one sent after 29.97 s gets none.
    if (!t_call->deadline)
        t_call->deadline = now + std::chrono::duration_cast<Clock::duration>(timeout);
    const std::chrono::duration<double> left = *t_call->deadline - now;
    // Less than this left is no time to get an answer in.
    constexpr std::chrono::milliseconds kShortestWait{50};
    if (left < kShortestWait)
        return std::nullopt;
    return std::min(left, timeout);
}

void StorageCallDeadline::requestWentUnanswered()
{
    if (t_call)
        t_call->unanswered = true;
}

bool StorageCallDeadline::isInCall()
{
    return t_call != nullptr;
}

bool StorageCallDeadline::isRealShare(std::chrono::duration<double> waited, std::chrono::duration<double> timeout)
{
    return waited >= timeout * kRealShareOfTimeout;
}
