// Runs operations with at most `maxConcurrentOperationCount` at once, in submission order. Operations can
// be cancelled before they start; the queue can be suspended and waited on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Dispatch/DispatchWorkItem.h"
#include "Platform/Dispatch/Mutex.h"

class OperationQueue {
public:
    explicit OperationQueue(std::string name, int maxConcurrentOperationCount = 1);
    // Cancels the waiting operations and waits for the running ones.
    ~OperationQueue();

    // Thread-safe: all methods.
    std::shared_ptr<DispatchWorkItem> addOperation(std::function<void()> operation);
    void cancelAllOperations();
    void setSuspended(bool suspended);
    bool isSuspended() const;
    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;
    // Waiting and running operations.
    size_t operationCount() const;
    void waitUntilAllOperationsAreFinished();
    const std::string& name() const { return m_name; }

private:
    void startWaitingLocked() REQUIRES(m_mutex);
    void runWorker(std::shared_ptr<DispatchWorkItem> item);
    void reapFinishedLocked() REQUIRES(m_mutex);

    // Set once in the constructor.
    const std::string m_name;
    mutable Mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<std::shared_ptr<DispatchWorkItem>> m_waiting GUARDED_BY(m_mutex);
    int m_maxConcurrent GUARDED_BY(m_mutex);
    int m_running GUARDED_BY(m_mutex) = 0;
    bool m_suspended GUARDED_BY(m_mutex) = false;
    std::vector<std::thread> m_threads GUARDED_BY(m_mutex);
    std::vector<std::thread::id> m_finishedThreads GUARDED_BY(m_mutex);
};
