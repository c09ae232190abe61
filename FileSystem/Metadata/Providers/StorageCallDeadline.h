// One deadline for every request a file-system call makes of the service. The kernel waits for the call
// (and holds the folder's lock during a look-up or create in it), so a call that needs several requests
// shares one request's time-out among them instead of waiting that long for each, and a call whose
// request went unanswered asks nothing more: the next request would only wait for the same stalled
// service. What a call hands to the background (batched deletes, uploads, refreshes) runs on other
// threads, outside the call's deadline.
#pragma once

#include <chrono>
#include <optional>

// Thread: the scope belongs to the thread that opens it (one per file-system call); scopes nest, and
// only the outermost one counts, so a call that makes another call shares its own deadline with it.
class StorageCallDeadline {
public:
    using Clock = std::chrono::steady_clock;

    // Opens the call's scope on this thread, unless one is open already.
    StorageCallDeadline();
    ~StorageCallDeadline();
    StorageCallDeadline(const StorageCallDeadline&) = delete;
    StorageCallDeadline& operator=(const StorageCallDeadline&) = delete;

    // What a request sent now on this thread may wait, given the time-out it would have on its own: the
    // time-out when no call's scope is open; within a call, what is left of one time-out counted from the
    // call's first request (at most the given one), and none once the call's time is up or one of its
    // requests went unanswered: nothing is sent then.
    static std::optional<std::chrono::duration<double>> timeoutForNextRequest(std::chrono::duration<double> timeout);
    // The service did not answer a request of this thread's call (time-out, lost connection).
    static void requestWentUnanswered();
    // Whether a file-system call's scope is open on this thread.
    static bool isInCall();
    // Whether a wait of `waited` for the service gave it a real share of one request's `timeout`. A
    // request (or question) left unanswered within less, the rest of a call whose other requests took
    // most of its time, tells nothing of the service: it may have answered every one of them.
    static bool isRealShare(std::chrono::duration<double> waited, std::chrono::duration<double> timeout);
    static constexpr double kRealShareOfTimeout = 0.5;

private:
    struct Call {
        std::optional<Clock::time_point> deadline;  // set by the call's first request
        bool unanswered = false;
    };
    static thread_local Call* t_call;

    Call m_call;
    bool m_outermost = false;
};
