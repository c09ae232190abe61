// A bounded window of latency samples (value, type, code) whose mean the hybrid routing reads to choose
// between backends.
#pragma once

#include <deque>
#include <string>

#include "Platform/Dispatch/DispatchQueue.h"

// Thread-safe: samples live on the counter's own serial queue.
class AverageCounter {
public:
    struct Sample {
        double value = 0;
        std::string type;
        int code = 0;
    };

    AverageCounter(long limit, std::string info);

    // Appends a sample asynchronously; the oldest goes when more than `limit` are kept. Never blocks.
    void push(double value, int code);
    // Drops every sample (after earlier pushes); waits until done.
    void reset();
    // The mean of the kept values, 0 without samples; waits for earlier pushes.
    double average() const;
    std::deque<Sample> values() const;
    long limit() const { return m_limit; }
    const std::string& info() const { return m_info; }

private:
    // Set once in the constructor.
    const long m_limit;
    const std::string m_info;
    // Only on m_serialQueue (declared first so the queue, which drains on destruction, goes first).
    std::deque<Sample> m_values;
    const DispatchQueuePtr m_serialQueue;
};
