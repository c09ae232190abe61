// Fakes and helpers for the locking engine's tests: a scripted request executor that can hold its answers
// (to keep a request in flight), recording logger, metrics and storage listener, a manual clock, and
// bounded waits on conditions.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Locking/FileLockingLogger.h"
#include "Locking/FileLockingMetricsAggregator.h"
#include "Locking/FileLocksRequestExecutor.h"
#include "Locking/FileLocksStorage.h"
#include "Locking/FileLocksStorageListener.h"
#include "tests/support/WaitFor.h"

namespace locking::test {

using namespace std::chrono_literals;

// Also the default bound for waitUntil and ResultRecorder::waitForCount; a wait ends as soon as
// its condition holds, so a generous bound costs a passing test nothing.
inline constexpr auto kWaitTimeout = 10s;  // bound of every wait; reached only when a test fails

// Polls the predicate until it holds or the bound passes; answers its last value.
inline bool waitUntil(const std::function<bool()>& predicate, std::chrono::steady_clock::duration timeout = kWaitTimeout)
{
    // The cast truncates towards zero, so a bound of 1500 microseconds becomes 1 millisecond and
    // one below a millisecond becomes 0.
    return waitFor(predicate, std::chrono::duration_cast<std::chrono::milliseconds>(timeout));
}

// A fixed point in time for test locks: 2024-01-01 00:00:00 UTC.
inline TimePoint testEpoch()
{
    return TimePoint(std::chrono::seconds(1704067200));
}

// The time the engine sees; moves only when the test advances it.
class ManualClock {
public:
    // Rebuilds the time point from the raw tick count, which is what the atomic stores, so the
    // engine can read the time on one thread while the test advances it on another.
    TimePoint now() const { return TimePoint(TimePoint::duration(m_ticks.load())); }
    void advance(Seconds seconds)
    {
        // Converts to the tick unit of TimePoint before adding, since m_ticks counts those units
        // and not seconds. From the start value, advance(360s) makes now() answer 1704067560
        // seconds after the Unix epoch.
        m_ticks += std::chrono::duration_cast<TimePoint::duration>(seconds).count();
    }
    // The provider captures this and reads the clock on each call, so it sees later advances; the
    // clock must outlive whatever holds the provider.
    CurrentDateProvider provider() { return [this] { return now(); }; }

private:
    std::atomic<TimePoint::rep> m_ticks{testEpoch().time_since_epoch().count()};
};

inline FileLockOwner ann()
{
    return FileLockOwner{"u-1", "Ann", "Lee", std::string("ann@example.test")};
}

// Collects results handed to completions, from any thread.
template <typename T>
class ResultRecorder {
public:
    // The returned function refers to this recorder, so the recorder must outlive every completion
    // it was given to, held answers included. It may be called many times; each call appends one
    // result.
    std::function<void(T)> callback()
    {
        return [this](T value) {
            std::lock_guard lock(m_mutex);
            m_results.push_back(std::move(value));
            // Notifying with the mutex still held keeps a waiter from returning, and its test from
            // destroying the condition variable, while notify_all is still running.
            m_changed.notify_all();
        };
    }
    bool waitForCount(std::size_t count, std::chrono::steady_clock::duration timeout = kWaitTimeout)
    {
        std::unique_lock lock(m_mutex);
        // The predicate is checked before sleeping, so results that arrived earlier count and a
        // count of 0 returns at once. More results than asked for also satisfy it; on timeout the
        // answer is false unless the count was reached by then.
        return m_changed.wait_for(lock, timeout, [&] { return m_results.size() >= count; });
    }
    std::vector<T> results() const
    {
        // Hands out a copy, so the caller can walk it without the mutex while further results
        // arrive.
        std::lock_guard lock(m_mutex);
        return m_results;
    }
    std::size_t count() const
    {
        std::lock_guard lock(m_mutex);
        return m_results.size();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<T> m_results;
};

// Answers the five requests from scripts (per operation, in order), or by default: lock -> a local lock
// "token-N" with a 360 s timeout, unlock -> unlocked, renew -> the lock with the same token, fetchStatus ->
// unlocked, fetchStatuses -> nothing locked. While holding, answers wait until released.
class FakeLockExecutor : public FileLocksRequestExecutor {
public:
    enum class Op { lock, unlock, renew, fetchStatus, fetchStatuses };
    struct Call {
        Op op;
        std::string argument;  // the path, the directory or the lock's path
        // Set for unlock and renew, which are given a lock; empty for lock, fetchStatus and
        // fetchStatuses.
        std::optional<FileLock> lock;
    };
    struct Answer {
        FileLockRequestResult<FileLockStatus> result;
        std::optional<int> httpStatus;
    };
    struct DirectoryAnswer {
        FileLockRequestResult<FileLockStatusesByName> result;
        std::optional<int> httpStatus;
    };

    // Each request takes one answer from the front of its operation's queue, and an empty queue
    // means the default again. With two answers scripted for lock, the third lock request gets
    // "token-1", because scripted answers do not advance the token counter. Answers for
    // fetchStatuses go through scriptDirectory, as that request reads a queue of its own.
    void script(Op op, Answer answer)
    {
        std::lock_guard lock(m_mutex);
        m_scripts[op].push_back(std::move(answer));
    }
    void scriptDirectory(DirectoryAnswer answer)
    {
        std::lock_guard lock(m_mutex);
        m_directoryScripts.push_back(std::move(answer));
    }
    // Affects requests made afterwards. Turning holding off does not deliver what is already held;
    // that takes releaseHeld.
    void setHolding(bool holding)
    {
        std::lock_guard lock(m_mutex);
        m_holding = holding;
    }
    // Delivers the held answers, oldest first, on the calling thread.
    void releaseHeld()
    {
        std::deque<std::function<void()>> held;
        {
            std::lock_guard lock(m_mutex);
            // Takes the whole queue out under the mutex and runs the answers after letting it go.
            // A completion may therefore call the executor again without deadlocking on the
            // non-recursive mutex, and an answer held during the release waits for the next one.
            held.swap(m_held);
        }
        for (auto& answer : held)
            answer();
    }
    std::size_t heldCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_held.size();
    }
    std::vector<Call> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // Requests are recorded when they are made, so one whose answer is still held is counted too.
    std::size_t count(Op op) const
    {
        std::lock_guard lock(m_mutex);
        std::size_t total = 0;
        for (const auto& call : m_calls)
            total += call.op == op ? 1 : 0;
        return total;
    }
    void setLockedAt(TimePoint lockedAt) { m_lockedAt = lockedAt; }

    void lock(const std::string& path, StatusCompletion completion) override
    {
        answer(Op::lock, path, std::nullopt, std::move(completion), [this, path] {
            // The increment comes first, so the first default lock is "token-1". The answer is
            // built when the request is made, not when it is released, so a held answer keeps the
            // token and lockedAt of that moment.
            return Answer{FileLockStatus::locked(FileLock(path, "token-" + std::to_string(++m_tokens), 360s, m_lockedAt)),
                          200};
        });
    }
    void unlock(const FileLock& lock, StatusCompletion completion) override
    {
        answer(Op::unlock, lock.path(), lock, std::move(completion), [] { return Answer{FileLockStatus::unlocked(), 200}; });
    }
    void renew(const FileLock& lock, StatusCompletion completion) override
    {
        // Returns a copy of the given lock as it is: m_lockedAt is not consulted, so a default
        // renewal leaves the lock's time as it was.
        answer(Op::renew, lock.path(), lock, std::move(completion), [lock] { return Answer{FileLockStatus::locked(lock), 200}; });
    }
    void fetchStatus(const std::string& path, StatusCompletion completion) override
    {
        answer(Op::fetchStatus, path, std::nullopt, std::move(completion),
               [] { return Answer{FileLockStatus::unlocked(), 200}; });
    }
    // Follows the same steps as answer(), written out again because the scripts, the result and
    // the completion have directory types.
    void fetchStatuses(const std::string& directory, StatusesCompletion completion) override
    {
        std::optional<DirectoryAnswer> scripted;
        bool holding;
        {
            std::lock_guard lock(m_mutex);
            m_calls.push_back(Call{Op::fetchStatuses, directory, std::nullopt});
            if (!m_directoryScripts.empty()) {
                scripted = std::move(m_directoryScripts.front());
                m_directoryScripts.pop_front();
            }
            holding = m_holding;
        }
        DirectoryAnswer reply = scripted ? std::move(*scripted) : DirectoryAnswer{FileLockStatusesByName{}, 200};
        // The lambda is mutable because it moves the result out of its own copy of the reply, so
        // it must run once only; deliverOrHold and releaseHeld keep to that.
        auto deliver = [completion = std::move(completion), reply = std::move(reply)]() mutable {
            completion(std::move(reply.result), reply.httpStatus);
        };
        deliverOrHold(holding, std::move(deliver));
    }

private:
    // Shared path of the four single-status requests: record the call, take a scripted answer if
    // there is one, otherwise build the default, then deliver or hold it.
    void answer(Op op, const std::string& argument, std::optional<FileLock> lock, StatusCompletion completion,
                const std::function<Answer()>& byDefault)
    {
        std::optional<Answer> scripted;
        bool holding;
        {
            // Recording the call, taking the script and reading m_holding happen under one lock,
            // so concurrent requests cannot take the same scripted answer. The mutex is released
            // before the reply is built and delivered.
            std::lock_guard guard(m_mutex);
            m_calls.push_back(Call{op, argument, std::move(lock)});
            // operator[] creates an empty queue the first time an operation is seen, which then
            // counts as having no script.
            auto& script = m_scripts[op];
            if (!script.empty()) {
                scripted = std::move(script.front());
                script.pop_front();
            }
            holding = m_holding;
        }
        Answer reply = scripted ? std::move(*scripted) : byDefault();
        auto deliver = [completion = std::move(completion), reply = std::move(reply)]() mutable {
            completion(std::move(reply.result), reply.httpStatus);
        };
        deliverOrHold(holding, std::move(deliver));
    }
    void deliverOrHold(bool holding, std::function<void()> deliver)
    {
        if (holding) {
            std::lock_guard lock(m_mutex);
            m_held.push_back(std::move(deliver));
            return;
        }
        // Runs the completion on the requesting thread, before the request call returns, and
        // without m_mutex, so the completion may issue the next request directly.
        deliver();
    }

    mutable std::mutex m_mutex;
    std::map<Op, std::deque<Answer>> m_scripts;
    std::deque<DirectoryAnswer> m_directoryScripts;
    std::deque<std::function<void()>> m_held;
    std::vector<Call> m_calls;
    bool m_holding = false;
    // Atomic because the default lock answer increments it after answer() has released m_mutex.
    std::atomic<int> m_tokens{0};
    TimePoint m_lockedAt = testEpoch();
};

// Keeps every line.
class RecordingLogger : public FileLockingLogger {
public:
    using FileLockingLogger::debug;
    using FileLockingLogger::error;
    using FileLockingLogger::info;
    using FileLockingLogger::verbose;
    using FileLockingLogger::warning;

    struct Line {
        std::string level;
        std::string message;
        nlohmann::json parameters;
    };

    // The source location is dropped in all five overrides, so a recorded line is compared by
    // level, message and parameters.
    void info(const std::string& message, const nlohmann::json& parameters, Location) override { add("info", message, parameters); }
    void warning(const std::string& message, const nlohmann::json& parameters, Location) override
    {
        add("warning", message, parameters);
    }
    void error(const std::string& message, const nlohmann::json& parameters, Location) override { add("error", message, parameters); }
    void debug(const std::string& message, const nlohmann::json& parameters, Location) override { add("debug", message, parameters); }
    void verbose(const std::string& message, const nlohmann::json& parameters, Location) override
    {
        add("verbose", message, parameters);
    }

    std::vector<Line> lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // The lines with this message.
    std::vector<Line> find(const std::string& message) const
    {
        // Must not lock m_mutex here: lines() takes it to make the copy that is searched, and the
        // mutex is not recursive. The match is on the whole message, whatever the level.
        std::vector<Line> found;
        for (auto& line : lines())
            if (line.message == message)
                found.push_back(line);
        return found;
    }
    bool contains(const std::string& message) const { return !find(message).empty(); }

private:
    void add(const char* level, const std::string& message, const nlohmann::json& parameters)
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(Line{level, message, parameters});
    }
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
};

// Keeps every started action, collected status and event, as text: "start lock /a", "collect lock /a
// success", "collect lock /a failure", "event lockingStorageHit /a".
class RecordingMetrics : public FileLockingMetricsAggregator {
public:
    ActionMarker startAction(const LockingAction& action) override
    {
        auto name = std::string(toString(action.kind)) + " " + action.path;
        add("start " + name);
        // The marker captures the name by value, so it does not depend on the action still
        // existing, but it also captures this: the metrics object must outlive the marker. No
        // "collect" entry appears until the marker's callback runs.
        return ActionMarker{[this, name](const ActionStatus& status) {
            add("collect " + name + (status.succeeded ? " success" : " failure"));
        }};
    }
    void report(const LockingEvent& event) override
    {
        // An event without a path is stored with no trailing space, which matters because count()
        // compares whole entries: "start lock /a" does not match "start lock /ab".
        add("event " + std::string(toString(event.kind)) + (event.path.empty() ? "" : " " + event.path));
    }
    std::vector<std::string> entries() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    std::size_t count(const std::string& entry) const
    {
        std::size_t total = 0;
        for (auto& e : entries())
            total += e == entry ? 1 : 0;
        return total;
    }

private:
    void add(std::string entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// Keeps every report as text, the statuses in the JSON form sent to other processes.
class RecordingListener : public FileLocksStorageListener {
public:
    void didStoreLockStatus(const FileLockStatus& status, const std::string& path, const FileLocksStoragePolicy& policy,
                            TimePoint) override
    {
        // nlohmann::json turns a list of pairs that start with strings into an object, so tests
        // can look fields up by name. The time argument is left out, so reports compare equal
        // whenever they were made.
        add({{"report", "status"}, {"path", path}, {"status", status.toJson()}, {"policy", policy.toJson()}});
    }
    void didStoreLockStatuses(const FileLockStatusesByName& statuses, const std::string& directory,
                              const FileLocksStoragePolicy& policy, TimePoint) override
    {
        // Starting from object() makes an empty directory report {} for its statuses; a
        // default-constructed value would stay null.
        nlohmann::json byName = nlohmann::json::object();
        for (const auto& [name, status] : statuses)
            byName[name] = status.toJson();
        add({{"report", "statuses"}, {"directory", directory}, {"statuses", byName}, {"policy", policy.toJson()}});
    }
    void didClearLockStatus(const std::string& path) override { add({{"report", "clear"}, {"path", path}}); }
    void didClearRemoteLockStatuses() override { add({{"report", "clearRemote"}}); }

    // Reports come back in the order the listener was called, all four kinds in one list, so a
    // test can check the sequence of stores and clears.
    std::vector<nlohmann::json> reports() const
    {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }

private:
    void add(nlohmann::json report)
    {
        std::lock_guard lock(m_mutex);
        m_reports.push_back(std::move(report));
    }
    mutable std::mutex m_mutex;
    std::vector<nlohmann::json> m_reports;
};

}  // namespace locking::test
