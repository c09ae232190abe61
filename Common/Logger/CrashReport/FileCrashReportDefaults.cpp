/*
 * Stores values as members of a single JSON object and reads the file again on each access instead
 * of caching it. A write reads, changes and replaces the whole file under a file lock, then
 * compares every observed key with the value its observer last saw. A repeating timer runs the
 * same comparison, which is how changes by other processes are noticed. Instances must be owned by
 * a shared_ptr, because the timer and the observation tokens hold weak references.
 */
#include "Common/Logger/CrashReport/FileCrashReportDefaults.h"

#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// Holds an exclusive flock for its lifetime; closing the descriptor releases it.
class LockedFile {
public:
    explicit LockedFile(const fs::path& path)
    {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~LockedFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    int m_fd = -1;
};
}

std::shared_ptr<FileCrashReportDefaults> FileCrashReportDefaults::create(fs::path file)
{
    return std::make_shared<FileCrashReportDefaults>(std::move(file));
}

FileCrashReportDefaults::FileCrashReportDefaults(fs::path file)
    : m_file(std::move(file)), m_pollQueue(DispatchQueue::createSerial("com.orvane.crashreport.defaults"))
{
    std::error_code ec;
    fs::create_directories(m_file.parent_path(), ec);
}

// A missing file, text that does not parse (the false argument turns exceptions off) and a root
// that is not an object all give an empty object, so callers can look up keys directly. No lock is
// needed, since a rename swaps the file whole.
json FileCrashReportDefaults::readAll() const
{
    std::ifstream in(m_file, std::ios::binary);
    if (!in)
        return json::object();
    std::ostringstream text;
    text << in.rdbuf();
    json all = json::parse(text.str(), nullptr, false);
    return all.is_object() ? all : json::object();
}

std::optional<json> FileCrashReportDefaults::objectForKey(const std::string& key)
{
    json all = readAll();
    if (!all.contains(key))
        return std::nullopt;
    return all[key];
}

void FileCrashReportDefaults::update(const std::function<void(json&)>& change)
{
    {
        // The lock lives in a separate file because the rename below replaces the data file, and a
        // lock on that would stay with the replaced one.
        LockedFile lock(fs::path(m_file) += ".lock");
        json all = readAll();
        change(all);
        fs::path temporary = fs::path(m_file) += ".tmp";
        {
            // The inner scope closes the stream, and so flushes it, before the rename.
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << all.dump();
        }
        std::error_code ec;
        fs::rename(temporary, m_file, ec);
    }
    // Runs after the file lock is released: an observer that stores a value itself would otherwise
    // wait for a lock its own thread holds.
    notifyChanged();
}

void FileCrashReportDefaults::setObject(const std::string& key, const json& value)
{
    update([&](json& all) { all[key] = value; });
}

void FileCrashReportDefaults::removeObjectForKey(const std::string& key)
{
    update([&](json& all) { all.erase(key); });
}

void FileCrashReportDefaults::notifyChanged()
{
    // Works on a copy so that observers can add or drop observations while being called. An
    // observer dropped meanwhile may still get this one call.
    std::vector<std::shared_ptr<Observation>> observations;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [id, observation] : m_observations)
            observations.push_back(observation);
    }
    json all = readAll();
    for (auto& observation : observations) {
        std::optional<json> value;
        if (all.contains(observation->key))
            value = all[observation->key];
        {
            std::lock_guard lock(m_mutex);
            // Checked and updated under the mutex because a writer and the timer can get here
            // together. If the last seen value is 1 and the file holds 2, one of them reports 2
            // and the other finds it equal.
            if (observation->lastSeen == value)
                continue;
            observation->lastSeen = value;
        }
        observation->observer(value);
    }
}

void FileCrashReportDefaults::schedulePoll()
{
    std::weak_ptr<FileCrashReportDefaults> weak = weak_from_this();
    m_pollQueue->after(kPollInterval, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->notifyChanged();
        {
            // Stopping is decided under the mutex that observe() takes, so a new observation is
            // either seen here or finds m_polling false and starts the timer again.
            std::lock_guard lock(self->m_mutex);
            if (self->m_observations.empty()) {
                self->m_polling = false;
                return;
            }
        }
        self->schedulePoll();
    });
}

std::shared_ptr<void> FileCrashReportDefaults::observe(const std::string& key, Observer observer)
{
    auto observation = std::make_shared<Observation>(Observation{key, std::move(observer), std::nullopt});
    // The first call is made on the caller's thread, before registration. A change that slips in
    // between differs from lastSeen and is reported by the next check.
    observation->lastSeen = objectForKey(key);
    observation->observer(observation->lastSeen);
    int id;
    bool startPolling;
    {
        std::lock_guard lock(m_mutex);
        id = m_nextObservation++;
        m_observations[id] = observation;
        startPolling = !m_polling;
        m_polling = true;
    }
    if (startPolling)
        schedulePoll();
    std::weak_ptr<FileCrashReportDefaults> weak = weak_from_this();
    // The token holds a null pointer and exists for its deleter, which runs when the last copy
    // goes away. It tests as false even while the observation is active.
    return std::shared_ptr<void>(nullptr, [weak, id](void*) {
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->m_mutex);
            self->m_observations.erase(id);
        }
    });
}
