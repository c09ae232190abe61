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
    void startWaitingLocked();
    void runWorker(std::shared_ptr<DispatchWorkItem> item);
    void reapFinishedLocked();

    // Set once in the constructor.
    const std::string m_name;
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<DispatchWorkItem>> m_waiting;
    int m_maxConcurrent;
    int m_running = 0;
    bool m_suspended = false;
    std::vector<std::thread> m_threads;
    std::vector<std::thread::id> m_finishedThreads;
};
