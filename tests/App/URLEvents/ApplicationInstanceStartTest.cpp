// What a start decides about the instance lock, against a holder that is a real other process (flock(1)
// holding the lock file, its pid written as the application writes its own) and the real IPC server with
// the URL events' calls: no holder or a dead one's file lets the start go on; a running holder is asked to
// reopen (to show itself unless the login item started this one); a stopped or hung holder is named and left
// alone; a holder still coming up is waited for; a relaunch waits for the process it replaces.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "App/URLEvents/ApplicationInstanceStart.h"
#include "App/URLEvents/URLEventsCallsDelegate.h"
#include "App/URLEvents/URLEventsForwarder.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "tests/Services/DrivesService/DrivesIPCTestSupport.h"
#include "tests/Services/DrivesService/DrivesTestSupport.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
using Kind = ApplicationInstanceStart::Kind;
using Outcome = ApplicationInstanceStart::Outcome;

// Far above anything the cases wait for: reaching it would show as a failed elapsed-time check.
constexpr auto kStartUpLimit = std::chrono::milliseconds(120s);
// How long a holder may stay silent: short where its silence is the case, two call time-outs (as the
// application's own limit) where it answers, so that one slow answer on a busy machine is no silence.
constexpr auto kSilenceLimit = std::chrono::milliseconds(1s);
constexpr auto kAnsweringSilenceLimit = std::chrono::milliseconds(2 * URLEventsForwarder::kCallTimeout);

// The holder's side: the lock held by another process, its server, and what the server was asked.
class HolderWorld {
public:
    ~HolderWorld()
    {
        m_releaseMainQueue.set_value();
        if (m_holder.pid() > 0)
            ::kill(m_holder.pid(), SIGCONT);  // a stopped holder must take its SIGKILL
        for (int socket : m_rawSockets)
            ::close(socket);
    }

    const IPCLocations& locations() const { return m_locations; }
    std::filesystem::path lockFile() const { return m_locations.applicationSupportFolder / ApplicationInstanceLock::kFileName; }
    ChildProcess& holder() { return m_holder; }

    // Another process takes the lock and its pid is written into the file, as the application does.
    testing::AssertionResult holdLock()
    {
        std::filesystem::create_directories(m_locations.applicationSupportFolder);
        if (!m_holder.start("/bin/sh", {"-c", "exec flock -o \"$0\" sleep 600", lockFile().string()}, {"PATH=/usr/bin:/bin"},
                            m_folder.path() / "holder.txt"))
            return testing::AssertionFailure() << "flock could not be started";
        if (!waitFor([&] {
                auto lock = ApplicationInstanceLock::acquire(m_locations.applicationSupportFolder);
                return lock && !*lock;
            }))
            return testing::AssertionFailure() << "the holder did not take the lock";
        // In place: the lock belongs to the file flock opened, not to a new one at its name.
        std::ofstream record(lockFile(), std::ios::trunc);
        record << m_holder.pid() << "\n";
        record.close();
        if (record.fail())
            return testing::AssertionFailure() << "cannot write the holder's pid";
        return testing::AssertionSuccess();
    }

    // The holder's server with the URL events' calls, its ports stored.
    testing::AssertionResult serve()
    {
        m_ipc = std::make_unique<TestIPCServer>(m_folder.path());
        // Kept by the queue's blocks, which may run after the world went (a hung queue, released).
        m_calls = std::make_shared<URLEventsCallsDelegate>(std::weak_ptr<URLEventsListener>(), m_mainQueue,
                                                           [recorded = m_reopened](bool show) {
                                                               std::lock_guard lock(recorded->mutex);
                                                               recorded->shows.push_back(show);
                                                           });
        m_ipc->dispatcher->setDelegate(m_calls, URLEventsCallsDelegate::kPrefix);
        if (!m_ipc->start())
            return testing::AssertionFailure() << "the server did not start";
        m_ipc->configuration->storePorts();
        return testing::AssertionSuccess();
    }

    // The holder's main queue stops coming to its work (until the world goes).
    void hangMainQueue()
    {
        m_mainQueue->async([released = m_releaseMainQueue.get_future().share()] { (void)released.wait_for(120s); });
    }

    // A ports file naming two sockets in the runtime folder. Listening: a connection is taken and never
    // answered; not listening: a dead process's sockets, nobody behind them.
    void writeRawPorts(bool listening, std::filesystem::file_time_type::duration age = {})
    {
        std::filesystem::create_directories(m_locations.runtimeFolder);
        nlohmann::json ports = nlohmann::json::object();
        for (const char* key : {"api", "notifications"}) {
            auto path = m_locations.runtimeFolder / (std::string("raw-") + key);
            std::filesystem::remove(path);
            int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
            EXPECT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
            if (listening) {
                EXPECT_EQ(::listen(socket, 16), 0);
                m_rawSockets.push_back(socket);
            } else {
                ::close(socket);  // the file stays
            }
            ports[key] = "ipc://" + path.string();
        }
        auto file = m_locations.applicationSupportFolder / OrvaneDriveIPCConfiguration::kPortsFileName;
        ASSERT_TRUE(writeFileAtomically(file, ports.dump(), 0600));
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - age);
    }

    std::vector<bool> reopened() const
    {
        std::lock_guard lock(m_reopened->mutex);
        return m_reopened->shows;
    }

private:
    TestFolder m_folder;
    IPCLocations m_locations = IPCLocations::underFolder(m_folder.path());
    ChildProcess m_holder;
    DispatchQueuePtr m_mainQueue = DispatchQueue::createSerial("com.orvane.tests.instanceStart.main");
    std::promise<void> m_releaseMainQueue;
    std::unique_ptr<TestIPCServer> m_ipc;
    std::shared_ptr<URLEventsCallsDelegate> m_calls;
    std::vector<int> m_rawSockets;
    struct Reopenings {
        std::mutex mutex;
        std::vector<bool> shows;  // guarded by mutex
    };
    std::shared_ptr<Reopenings> m_reopened = std::make_shared<Reopenings>();
};

// The state the holder is in when the start comes.
enum class Holder {
    none,                  // never started: no lock file
    died,                  // the file of a process that died (its id in it); nobody holds the lock
    answering,             // runs, its server answers
    comingUp,              // holds the lock; a dead process's ports file; its own server comes later
    stopped,               // SIGSTOP
    mainQueueHangs,        // its server answers "busy"
    serverAnswersNothing,  // its sockets take a connection and never answer
    replacedAndEnding,     // the process a relaunch replaces, still running and answering, then ending
    replacedNeverEnds,     // the same, never ending
};

struct Case {
    const char* name;
    Holder holder;
    Kind kind;
    Outcome outcome;
    std::vector<bool> reopened;  // what the holder was asked: one entry per reopening, its "show"
};

void PrintTo(const Case& testCase, std::ostream* stream) { *stream << testCase.name; }

class ApplicationInstanceStartTable : public ::testing::TestWithParam<Case> {};

TEST_P(ApplicationInstanceStartTable, DecidesAsTheHolderAllows)
{
    const auto& testCase = GetParam();
    HolderWorld world;
    const bool silentHolder = testCase.holder == Holder::mainQueueHangs || testCase.holder == Holder::serverAnswersNothing ||
                              testCase.holder == Holder::comingUp;
    ApplicationInstanceStart::Limits limits{kStartUpLimit, silentHolder ? kSilenceLimit : kAnsweringSilenceLimit, kStartUpLimit};
    ApplicationInstanceStart::Request request{testCase.kind, {}, std::nullopt};
    switch (testCase.holder) {
    case Holder::none:
        break;
    case Holder::died: {
        ChildProcess ended;
        ASSERT_TRUE(ended.start("/bin/true", {}, {}, "/dev/null"));
        ASSERT_TRUE(ended.waitForExit(20s));
        std::filesystem::create_directories(world.locations().applicationSupportFolder);
        ASSERT_TRUE(writeFileAtomically(world.lockFile(), std::to_string(ended.pid()) + "\n", 0600));
        break;
    }
    case Holder::answering:
    case Holder::mainQueueHangs:
    case Holder::replacedAndEnding:
    case Holder::replacedNeverEnds:
        ASSERT_TRUE(world.holdLock());
        ASSERT_TRUE(world.serve());
        if (testCase.holder == Holder::mainQueueHangs)
            world.hangMainQueue();
        if (testCase.holder == Holder::replacedNeverEnds)
            limits.relaunchWait = 1s;
        break;
    case Holder::comingUp:
        world.writeRawPorts(false, std::chrono::hours(1));  // before the holder took the lock
        ASSERT_TRUE(world.holdLock());
        break;
    case Holder::stopped:
        ASSERT_TRUE(world.holdLock());
        ASSERT_TRUE(world.serve());
        ::kill(world.holder().pid(), SIGSTOP);
        ASSERT_TRUE(waitFor([&] { return ApplicationInstanceStart::isStopped(world.holder().pid()); }));
        break;
    case Holder::serverAnswersNothing:
        ASSERT_TRUE(world.holdLock());
        world.writeRawPorts(true);
        break;
    }
    if (testCase.kind == Kind::relaunch)
        request.relaunchedFrom = testCase.holder == Holder::answering ? ::getpid() : world.holder().pid();

    auto started = std::chrono::steady_clock::now();
    auto decided = std::async(std::launch::async, [&] { return ApplicationInstanceStart::begin(world.locations(), request, limits); });
    if (testCase.holder == Holder::comingUp) {
        // Longer than the silence that would count as a hang, were the dead process's sockets its own.
        std::this_thread::sleep_until(started + 3 * kSilenceLimit + URLEventsForwarder::kCallTimeout);
        ASSERT_EQ(decided.wait_for(0s), std::future_status::timeout) << "decided before the holder's server came up";
        ASSERT_TRUE(world.serve());
    }
    if (testCase.holder == Holder::replacedAndEnding) {
        // Far longer than a hand-over to a running holder takes: the relaunch still waits, asking nothing.
        std::this_thread::sleep_until(started + 3s);
        ASSERT_EQ(decided.wait_for(0s), std::future_status::timeout) << "the relaunch did not wait for the process it replaces";
        EXPECT_TRUE(world.reopened().empty()) << "the relaunch handed over to the process it replaces";
        world.holder().killGroup();
    }
    ASSERT_EQ(decided.wait_for(kStartUpLimit), std::future_status::ready);
    auto result = decided.get();
    auto elapsed = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(ApplicationInstanceStart::toString(result.outcome), std::string(ApplicationInstanceStart::toString(testCase.outcome)));
    EXPECT_LT(elapsed, kStartUpLimit / 4) << "decided only at the start-up limit";
    EXPECT_EQ(world.reopened(), testCase.reopened);
    if (testCase.outcome == Outcome::first) {
        EXPECT_TRUE(result.lock) << "the start goes on without the lock";
        EXPECT_EQ(ApplicationInstanceLock::recordedHolder(world.locations().applicationSupportFolder), ::getpid());
        auto again = ApplicationInstanceLock::acquire(world.locations().applicationSupportFolder);
        ASSERT_TRUE(again);
        EXPECT_FALSE(*again) << "the lock is not held";
    } else {
        EXPECT_FALSE(result.lock);
        EXPECT_EQ(result.holder, world.holder().pid());
        EXPECT_TRUE(world.holder().isRunning()) << "the holder was not left alone";
    }
    if (testCase.holder == Holder::stopped) {
        EXPECT_TRUE(ApplicationInstanceStart::isStopped(world.holder().pid())) << "the stopped holder was woken";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Holders, ApplicationInstanceStartTable,
    ::testing::Values(Case{"NoneEver", Holder::none, Kind::byUser, Outcome::first, {}},
                      Case{"AProcessThatDied", Holder::died, Kind::byUser, Outcome::first, {}},
                      Case{"RunningByUserShows", Holder::answering, Kind::byUser, Outcome::handedOver, {true}},
                      Case{"RunningByLoginItemShowsNothing", Holder::answering, Kind::byLoginItem, Outcome::handedOver, {false}},
                      Case{"RunningAndNotTheReplacedOne", Holder::answering, Kind::relaunch, Outcome::handedOver, {false}},
                      Case{"ComingUpIsWaitedFor", Holder::comingUp, Kind::byUser, Outcome::handedOver, {true}},
                      Case{"Stopped", Holder::stopped, Kind::byUser, Outcome::holderStopped, {}},
                      Case{"MainQueueHangs", Holder::mainQueueHangs, Kind::byUser, Outcome::holderNotAnswering, {}},
                      Case{"ServerAnswersNothing", Holder::serverAnswersNothing, Kind::byUser, Outcome::holderNotAnswering, {}},
                      Case{"RelaunchWaitsForTheEnd", Holder::replacedAndEnding, Kind::relaunch, Outcome::first, {}},
                      Case{"RelaunchGivesUpOnOneThatNeverEnds", Holder::replacedNeverEnds, Kind::relaunch,
                           Outcome::relaunchNotReleased, {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
