/*
 * Exercises UserDefaults suites stored as files in temporary folders, with several instances and
 * two processes working on the same suite. Instances opened with the same folder and name share
 * their stored values through the file, so most checks write through one instance and read through
 * another. Observers deliver on a dispatch queue, apart from the test's thread; Recorder collects
 * their calls under a mutex and lets the test wait for a certain one. The two-process test starts
 * this program again and runs UserDefaultsChild.WritesKeys in it, passing the folder in an
 * environment variable.
 */
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Platform/UserDefaults/UserDefaults.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/TemporaryFolder.h"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

constexpr auto kWaitLimit = 10s;  // bounded wait for observers and child processes
constexpr const char* kChildFolderVariable = "ORVANE_TEST_DEFAULTS_FOLDER";
constexpr int kWritesPerProcess = 40;

// With the default name, calls for the same folder open the same suite. ADD_FAILURE records the
// failure without leaving the function, so null is returned after it.
std::shared_ptr<UserDefaults> openSuite(const std::filesystem::path& folder, std::string name = "group.com.orvane.test")
{
    auto defaults = UserDefaults::create(std::move(name), folder);
    if (!defaults)
        ADD_FAILURE() << defaults.error().description();
    return defaults ? *defaults : nullptr;
}

// Collects observer calls and waits for a condition on them with a time limit.
class Recorder {
public:
    // The call is recorded before the notification, and both happen under the lock, so a waiting
    // test that wakes finds it in the list.
    UserDefaults::Observer observer()
    {
        return [this](const std::string& key, const json& value) {
            std::lock_guard lock(m_mutex);
            m_calls.emplace_back(key, value);
            m_changed.notify_all();
        };
    }
    // Returns at once when the condition already holds, so a call that came before the wait is not
    // missed; false means the limit passed. The condition runs with the mutex held and must not
    // call calls(), which would lock it again.
    bool waitFor(const std::function<bool(const std::vector<std::pair<std::string, json>>&)>& condition)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kWaitLimit, [&] { return condition(m_calls); });
    }
    // Looks through the whole record, not just the latest call. A removed key is reported with a
    // null value.
    bool waitForValue(const std::string& key, const json& value)
    {
        return waitFor([&](const auto& calls) {
            return std::any_of(calls.begin(), calls.end(), [&](const auto& call) { return call.first == key && call.second == value; });
        });
    }
    // Returns a copy, so the test can go through it while further calls arrive.
    std::vector<std::pair<std::string, json>> calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<std::string, json>> m_calls;
};

}  // namespace

TEST(UserDefaults, EveryValueTypeIsSeenByAnotherInstanceAndFilesArePrivate)
{
    TemporaryFolder home;
    // Neither of these two folders exists yet; the suite has to create both, and their modes are
    // checked at the end.
    auto folder = home / "config" / "Orvane";
    auto writer = openSuite(folder);
    auto reader = openSuite(folder);
    ASSERT_TRUE(writer && reader);
    auto date = PropertyList::dateFromMicrosecondsSinceReferenceDate(734'567'890'123'456);
    json values = {{"text", "héllo"},     {"flag", true},
                   {"count", -7},         {"ratio", 0.5},
                   {"date", PropertyList::makeDate(date)},
                   {"data", PropertyList::makeData(std::string_view("\x01\x02", 2))},
                   {"list", {1, "a"}},    {"map", {{"nested", {{"deep", 1}}}}}};
    for (const auto& [key, value] : values.items())
        ASSERT_TRUE(writer->setObject(key, value)) << key;

    // The reader was opened before the writes, so it must pick up changes made after its creation.
    // Comparing the whole dictionary also shows that no extra keys appear.
    EXPECT_EQ(reader->dictionaryRepresentation(), values);
    EXPECT_EQ(reader->stringForKey("text"), "héllo");
    EXPECT_TRUE(reader->boolForKey("flag"));
    EXPECT_EQ(reader->integerForKey("count"), -7);
    EXPECT_EQ(reader->doubleForKey("ratio"), 0.5);
    EXPECT_EQ(reader->dateForKey("date"), date);
    EXPECT_EQ(reader->dataForKey("data"), (PropertyList::Bytes{1, 2}));
    EXPECT_EQ(reader->arrayForKey("list"), values["list"]);
    EXPECT_EQ(reader->dictionaryForKey("map"), values["map"]);
    // A stored value of another type counts as absent; the array is not converted.
    EXPECT_FALSE(reader->dictionaryForKey("list"));
    EXPECT_FALSE(reader->stringForKey("missing"));

    ASSERT_TRUE(writer->removeObject("text"));
    EXPECT_TRUE(reader->objectForKey("text").is_null());

    struct stat status {};
    ASSERT_EQ(::stat(writer->filePath().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // The parent folder created on the way must be as private as the suite's own.
    ASSERT_EQ(::stat((home / "config").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(UserDefaults, RegisteredDefaultsAnswerUntilAValueIsStored)
{
    TemporaryFolder home;
    auto defaults = openSuite(home.path());
    defaults->registerDefaults({{"level", 400}, {"enabled", true}});
    EXPECT_EQ(defaults->integerForKey("level"), 400);
    ASSERT_TRUE(defaults->setObject("level", 600));
    EXPECT_EQ(defaults->integerForKey("level"), 600);
    // Stored and registered values are merged: the stored 600 hides the registered 400, while
    // "enabled" comes from the registered ones.
    EXPECT_EQ(defaults->dictionaryRepresentation(), (json{{"level", 600}, {"enabled", true}}));
    ASSERT_TRUE(defaults->removeObject("level"));
    EXPECT_EQ(defaults->integerForKey("level"), 400);
    // Registered values stay in memory.
    EXPECT_TRUE(openSuite(home.path())->objectForKey("enabled").is_null());
}

TEST(UserDefaults, RefusesBadSuiteNamesAndValuesWithoutPropertyListForm)
{
    TemporaryFolder home;
    for (const char* name : {"", ".hidden", "a/b", ".."})
        EXPECT_FALSE(UserDefaults::create(name, home.path())) << name;

    auto defaults = openSuite(home.path());
    ASSERT_TRUE(defaults->setObject("kept", 1));
    // A null hidden inside a dictionary and an integer above the signed 64-bit range.
    for (const json& value : {json{{"inner", nullptr}}, json(std::numeric_limits<std::uint64_t>::max())}) {
        auto stored = defaults->setObject("bad", value);
        ASSERT_FALSE(stored);
        EXPECT_EQ(stored.error().code, UserDefaults::kUnsupportedValue);
    }
    // A new instance reads the suite again: the refused writes left no "bad" key and did not
    // disturb the earlier value.
    EXPECT_EQ(openSuite(home.path())->dictionaryRepresentation(), (json{{"kept", 1}}));
}

TEST(UserDefaults, UnreadableFileIsKeptAsideBeforeTheNextWrite)
{
    TemporaryFolder home;
    auto defaults = openSuite(home.path());
    std::ofstream(defaults->filePath()) << "not a property list";
    // Reading a broken file gives an empty suite and no error.
    EXPECT_TRUE(defaults->dictionaryRepresentation().empty());
    ASSERT_TRUE(defaults->setObject("fresh", "value"));
    EXPECT_EQ(defaults->dictionaryRepresentation(), (json{{"fresh", "value"}}));
    auto aside = defaults->filePath();
    // The suffix is joined to the file name itself, as += adds no separator, so the copy lies next
    // to the original.
    aside += ".unreadable";
    std::ifstream kept(aside);
    std::string contents((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents, "not a property list");
}

TEST(UserDefaults, ObserverOfOneInstanceSeesWritesOfAnother)
{
    TemporaryFolder home;
    auto observed = openSuite(home.path());
    auto writer = openSuite(home.path());
    // Stored before any observer exists, so the keyed observer can get "old" only as its initial
    // value.
    ASSERT_TRUE(writer->setObject("crashReportConfiguration", json{{"deviceID", "old"}}));
    // Both observers share one serial queue, so their calls run one after another; the order
    // checks below depend on that.
    auto queue = DispatchQueue::createSerial("com.orvane.test.defaults.observer");

    Recorder keyed;
    Recorder everything;
    observed->addObserver("crashReportConfiguration", queue, keyed.observer(),
                          UserDefaults::Delivery::initialAndNewValues);
    // The empty key subscribes to changes of any key. The token is needed to remove this observer
    // later.
    auto everythingToken = observed->addObserver("", queue, everything.observer());
    EXPECT_TRUE(keyed.waitForValue("crashReportConfiguration", json{{"deviceID", "old"}}));

    ASSERT_TRUE(writer->setObject("crashReportConfiguration", json{{"deviceID", "new"}}));
    ASSERT_TRUE(writer->setObject("other", 1));
    EXPECT_TRUE(keyed.waitForValue("crashReportConfiguration", json{{"deviceID", "new"}}));
    EXPECT_TRUE(everything.waitForValue("other", 1));
    ASSERT_TRUE(writer->removeObject("crashReportConfiguration"));
    EXPECT_TRUE(keyed.waitForValue("crashReportConfiguration", nullptr));
    EXPECT_TRUE(everything.waitForValue("crashReportConfiguration", nullptr));  // delivered after the keyed one

    // The keyed observer heard only its key; a removed observer hears nothing more.
    for (const auto& call : keyed.calls())
        EXPECT_EQ(call.first, "crashReportConfiguration");
    observed->removeObserver(everythingToken);
    // Counted after the removal. If the observer were still active, the two writes that follow
    // would raise the number.
    auto countBefore = everything.calls().size();
    ASSERT_TRUE(writer->setObject("other", 2));
    ASSERT_TRUE(writer->setObject("crashReportConfiguration", "last"));
    // Notifications keep their order, so once the later change arrived the earlier one was handled.
    EXPECT_TRUE(keyed.waitForValue("crashReportConfiguration", "last"));
    EXPECT_EQ(everything.calls().size(), countBefore);
}

// Run as a child process by the next test: writes its share of keys into the suite.
TEST(UserDefaultsChild, WritesKeys)
{
    // The variable is set only for the child, so a normal run of all tests skips this one.
    const char* folder = std::getenv(kChildFolderVariable);
    if (!folder)
        GTEST_SKIP() << "runs only as the child of TwoProcessesWritingOneSuiteKeepEveryValue";
    auto defaults = openSuite(folder);
    ASSERT_TRUE(defaults);
    for (int index = 0; index < kWritesPerProcess; ++index)
        ASSERT_TRUE(defaults->setObject("child." + std::to_string(index), index));
}

TEST(UserDefaults, TwoProcessesWritingOneSuiteKeepEveryValueAndTheObserverFires)
{
    TemporaryFolder home;
    auto defaults = openSuite(home.path());
    ASSERT_TRUE(defaults);
    auto queue = DispatchQueue::createSerial("com.orvane.test.defaults.processes");
    Recorder recorder;
    // Waits for the child's last key, child.39, and is registered before the child starts so that
    // its write cannot come too early.
    defaults->addObserver("child." + std::to_string(kWritesPerProcess - 1), queue, recorder.observer());

    ChildProcess child;
    const auto report = home.path() / "child.out";
    ASSERT_TRUE(startThisTestProgram(child, "UserDefaultsChild.WritesKeys",
                                     environmentWith({std::string(kChildFolderVariable) + "=" + home.path().string()}),
                                     report));

    // These writes may overlap with the child's. Both processes change the same file, so a write
    // that put back an outdated copy would lose keys of the other.
    for (int index = 0; index < kWritesPerProcess; ++index)
        ASSERT_TRUE(defaults->setObject("parent." + std::to_string(index), index));
    // Once the child has exited with 0, its 40 writes are done and the suite can be compared. On
    // failure the child's own output is shown.
    ASSERT_EQ(child.waitForExit(std::chrono::seconds(60)), 0) << std::ifstream(report).rdbuf();

    // A fresh instance is used, so the 80 values must come from the file and not from what the
    // writing instance holds in memory.
    auto values = openSuite(home.path())->dictionaryRepresentation();
    for (int index = 0; index < kWritesPerProcess; ++index) {
        EXPECT_EQ(values["parent." + std::to_string(index)], index);
        EXPECT_EQ(values["child." + std::to_string(index)], index);
    }
    EXPECT_TRUE(recorder.waitForValue("child." + std::to_string(kWritesPerProcess - 1), kWritesPerProcess - 1));
}

TEST(UserDefaults, DefaultFolderFollowsXdgConfigHome)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string previous = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/orvane-config-test", 1);
    EXPECT_EQ(UserDefaults::defaultFolder(), std::filesystem::path("/tmp/orvane-config-test/Orvane"));
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    // The XDG rules demand an absolute path, so a relative one is ignored: the result still ends
    // in Orvane but does not lie under "relative".
    EXPECT_EQ(UserDefaults::defaultFolder().filename(), "Orvane");
    EXPECT_NE(UserDefaults::defaultFolder().parent_path().filename(), "relative");
    // An unset variable differs from an empty one, so it is unset again and not restored as empty
    // text.
    if (saved)
        ::setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}
