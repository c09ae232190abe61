// The thread and libcurl multi handle behind one URL session. Internal to the URL-loading layer.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Modules/Networking/Internal/URLLoading/URLSession.h"

struct TransferState;

// Thread-safe: enqueue, cancel, invalidate. Everything else runs on the engine's own thread, which also
// calls the delegate and the tasks' completion handlers.
class URLSessionEngine : public std::enable_shared_from_this<URLSessionEngine> {
public:
    URLSessionEngine(URLSessionConfiguration configuration, std::shared_ptr<URLSessionDelegate> delegate);
    ~URLSessionEngine();

    void start();
    void enqueue(URLSessionTaskPtr task);
    void cancel(URLSessionTaskPtr task);
    // No new tasks; the thread ends once the running ones finished.
    void invalidate();

private:
    void run();
    void startTransfer(const URLSessionTaskPtr& task);
    void finishTransfer(void* easy, int curlCode);
    void completeTask(const URLSessionTaskPtr& task, std::optional<Bytes> body, std::optional<Error> error);

    // Set once in the constructor.
    const URLSessionConfiguration m_configuration;
    const std::shared_ptr<URLSessionDelegate> m_delegate;
    void* m_multi = nullptr;

    // Guarded by m_mutex.
    std::mutex m_mutex;
    std::deque<URLSessionTaskPtr> m_pending;
    std::vector<URLSessionTaskPtr> m_cancelled;
    bool m_invalidated = false;
    std::thread m_thread;

    // Engine thread only.
    std::map<void*, std::unique_ptr<TransferState>> m_transfers;
};
