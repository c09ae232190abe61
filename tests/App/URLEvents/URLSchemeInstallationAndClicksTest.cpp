// The application's side of its URL schemes and notification clicks: the desktop entry and the defaults
// list written by the installation check (in a temporary home), and which notification clicks open an
// address, and a click reported by a notification service on the session bus.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include <systemd/sd-bus.h>

#include "App/Installation/OVInstallationURLSchemeValidator.h"
#include "App/Notifications/UserNotificationCenter.h"
#include "App/Notifications/UserNotificationClickHandler.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

// Exercises URL scheme registration and notification clicks against real files and a real session
// bus. The installation tests build a bundle in a temporary folder, run the validator on it, then
// read back the desktop entry and defaults list it left on disk. The click test feeds responses
// straight into a notification centre and counts what the handler opens. The last two tests post
// through a fake service that runs the bus on its own thread, so test and service share state
// under a mutex, and answers can be held back to keep a post waiting.
TEST(URLSchemeInstallation, WritesTheDesktopEntryAndBothDefaultsKeepingOtherEntries)
{
    TemporaryFolder folder;
    // The space, dollar sign and quotes in the folder name make the Exec line need both quoting
    // and escaping. The dollar sign becomes \$ by the quoting rule and then \\$ in the file.
    auto bundle = folder.path() / "my $app \"dir\"";
    std::filesystem::create_directories(bundle);
    std::ofstream(bundle / "OrvaneConnect") << "program";
    OVInstallationContext context{bundle, folder.path() / "support"};
    // This folder is not created here, so reading the entry back also shows that the validator
    // makes missing folders.
    auto applications = folder.path() / "share" / "applications";
    auto mimeAppsList = folder.path() / "config" / "mimeapps.list";
    std::filesystem::create_directories(mimeAppsList.parent_path());
    // The old orvane default must be replaced in place, the missing orvanecollab line must appear
    // right after it, and the lines of other types must survive untouched.
    std::ofstream(mimeAppsList) << "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
                                               "x-scheme-handler/orvane=old.desktop\nx-scheme-handler/https=browser.desktop\n";
    OVInstallationValidatorCommandsCollector collector;
    OVInstallationURLSchemeValidator validator(applications, mimeAppsList);
    ASSERT_TRUE(validator.validate(context, collector));
    // The check does its work directly and leaves no command for a later step.
    EXPECT_EQ(collector.commandsCount(), 0u);

    auto entry = readWholeFile(applications / "com.orvane.OrvaneConnect.desktop");
    ASSERT_TRUE(entry);
    EXPECT_NE(entry->find("MimeType=x-scheme-handler/orvane;x-scheme-handler/orvanecollab;"
                          "application/vnd.openxmlformats-officedocument.wordprocessingml.document;"
                          "application/vnd.openxmlformats-officedocument.presentationml.presentation;"
                          "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;"
                          "application/vnd.ms-excel.sheet.macroEnabled.12;\n"),
              std::string::npos)
        << *entry;
    // The quoting rule's backslashes are themselves escaped in a desktop entry.
    EXPECT_NE(entry->find("Exec=\"" + folder.path().string() + "/my \\\\$app \\\\\"dir\\\\\"/OrvaneConnect\" %U\n"), std::string::npos)
        << *entry;
    auto list = readWholeFile(mimeAppsList);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
                     "x-scheme-handler/orvane=com.orvane.OrvaneConnect.desktop\n"
                     "x-scheme-handler/orvanecollab=com.orvane.OrvaneConnect.desktop\n"
                     "x-scheme-handler/https=browser.desktop\n");
    // A second check changes nothing.
    ASSERT_TRUE(validator.validate(context, collector));
    EXPECT_EQ(readWholeFile(mimeAppsList).value_or(""), *list);

    // A list without the section gets one; a path with a line break gets no entry.
    EXPECT_EQ(OVInstallationURLSchemeValidator::mimeAppsListWithDefaults("[Added Associations]\na=b\n"),
              "[Added Associations]\na=b\n\n[Default Applications]\n"
              "x-scheme-handler/orvane=com.orvane.OrvaneConnect.desktop\n"
              "x-scheme-handler/orvanecollab=com.orvane.OrvaneConnect.desktop\n");
    // An entry is a file of lines, so a line break inside the path would end the Exec line early.
    EXPECT_FALSE(OVInstallationURLSchemeValidator::desktopEntry("/opt/a\nb/OrvaneConnect"));
    // A percent sign starts a field code such as %U in an Exec line, so a literal one is doubled:
    // /opt/100%/ is written as /opt/100%%/.
    EXPECT_NE(OVInstallationURLSchemeValidator::desktopEntry("/opt/100%/OrvaneConnect")->find("/opt/100%%/"), std::string::npos);
}

// The installed package: its entry in the system's applications folder starts the program. A start writes
// no entry of the same name for the user (it would hide the package's and take the application out of the
// menu), removes the hidden one an earlier start wrote, keeps a user's own, and still sets the defaults.
TEST(URLSchemeInstallation, LeavesThePackagesEntryInTheMenu)
{
    auto packageEntry = readWholeFile(ORVANE_PACKAGE_DESKTOP_ENTRY);
    ASSERT_TRUE(packageEntry);
    const std::string installedProgram = "/usr/lib/orvane-connect/OrvaneConnect";
    // The loop below replaces this path in the entry's text, and std::string::replace throws when
    // find returned npos, so the path has to be present.
    ASSERT_NE(packageEntry->find("Exec=" + installedProgram + " "), std::string::npos);
    struct Case {
        const char* name;
        bool packageStartsThisProgram;
        // A function rather than a string, because the program's path lies in a temporary folder
        // that exists only once the loop body runs.
        std::function<std::string(const std::filesystem::path& program)> userEntryBefore;  // empty: none
        bool userEntryAfter;  // the one before, or ours for a program the package does not start
    };
    const Case cases[] = {
        {"the hidden entry of an earlier start",
         true,
         [](const std::filesystem::path& program) { return *OVInstallationURLSchemeValidator::desktopEntry(program); },
         false},
        {"no entry", true, [](const std::filesystem::path&) { return std::string(); }, false},
        {"the user's own copy of the package's entry", true, [&](const std::filesystem::path&) { return *packageEntry; }, true},
        {"a package entry for another program", false, [](const std::filesystem::path&) { return std::string(); }, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder folder;
        auto bundle = folder.path() / "usr/lib/orvane-connect";
        std::filesystem::create_directories(bundle);
        std::ofstream(bundle / "OrvaneConnect") << "program";
        auto systemApplications = folder.path() / "usr/share/applications";
        std::filesystem::create_directories(systemApplications);
        // The package's entry names the fixed installed path. Pointing it at the temporary bundle
        // makes it start this program; left as it is, it belongs to a different program, which is
        // what the last case needs.
        auto entry = *packageEntry;
        if (testCase.packageStartsThisProgram)
            entry.replace(entry.find(installedProgram), installedProgram.size(), (bundle / "OrvaneConnect").string());
        std::ofstream(systemApplications / "com.orvane.OrvaneConnect.desktop") << entry;
        auto applications = folder.path() / "home/.local/share/applications";
        auto userEntry = applications / "com.orvane.OrvaneConnect.desktop";
        auto before = testCase.userEntryBefore(bundle / "OrvaneConnect");
        if (!before.empty()) {
            std::filesystem::create_directories(applications);
            std::ofstream(userEntry) << before;
        }
        auto mimeAppsList = folder.path() / "home/.config/mimeapps.list";
        OVInstallationContext context{bundle, folder.path() / "support"};
        OVInstallationValidatorCommandsCollector collector;
        // The first system folder does not exist, so the search has to go on to the second one to
        // find the package's entry.
        OVInstallationURLSchemeValidator validator(applications, mimeAppsList, std::vector{folder.path() / "nowhere", systemApplications});
        ASSERT_TRUE(validator.validate(context, collector));

        auto after = readWholeFile(userEntry);
        EXPECT_EQ(after.has_value(), testCase.userEntryAfter);
        // Contents are compared when the user had an entry before. In the last case the entry is
        // newly written, and its presence is enough.
        if (after && !before.empty()) {
            EXPECT_EQ(*after, before);
        }
        // Neither the list nor its folder existed, so the section starts the file with no blank
        // line before it. The defaults are the same whether the menu entry is the package's or the
        // user's.
        EXPECT_EQ(readWholeFile(mimeAppsList).value_or(""), "[Default Applications]\n"
                                                             "x-scheme-handler/orvane=com.orvane.OrvaneConnect.desktop\n"
                                                             "x-scheme-handler/orvanecollab=com.orvane.OrvaneConnect.desktop\n");
    }
}

TEST(NotificationClicks, OpenOnlyHTTPSHelpAddressesAndShowSkippedFiles)
{
    std::vector<std::string> opened;
    int skippedShown = 0;
    // The handler gets its two effects as callbacks, so a click changes a counter or a list here
    // and no browser is started. They capture locals by reference, which are declared earlier and
    // so outlive the handler.
    auto handler = std::make_shared<UserNotificationClickHandler>(UserNotificationClickHandler::helpHostsForDomain("orvane.com"),
                                                                  [&] { ++skippedShown; },
                                                                  [&](const std::string& url) { opened.push_back(url); });
    UserNotificationCenter center;
    int completions = 0;
    auto click = [&](nlohmann::json userInfo) {
        center.didReceiveNotificationResponse({"t", "b", std::move(userInfo)}, [&] { ++completions; });
    };
    // Without a delegate the click only completes.
    click({{"notificationRedirectPath", "https://help.orvane.com/a"}});
    EXPECT_TRUE(opened.empty());
    center.setDelegate(handler);

    struct Case {
        std::string address;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"https://help.orvane.com/connected-folders", true},
        {"https://HELP.orvane.com:443/x?y=1", true},
        {"https%3A%2F%2Fhelp.orvane.com%2Fa", true},           // percent-encoded: decoded first
        {"https://help.orvane.com/a b", true},                 // a space: encoded for a query
        {"https%3A%2F%2Fevil.com%2F%40help.orvane.com", false},
        {"http://help.orvane.com/a", false},
        {"https://evil.com/a", false},
        {"https://help.orvane.com.evil.com/", false},
        {"https://acme.orvane.com/a", false},
        {"https://evil.com@help.orvane.com/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.address);
        // The count is taken before each click, so a case is judged by its own change and not by
        // what earlier cases opened.
        auto before = opened.size();
        click({{"notificationRedirectPath", testCase.address}});
        EXPECT_EQ(opened.size(), before + (testCase.opens ? 1 : 0));
    }
    // The type wins over the address: the skipped files are shown, and the list checked below has
    // no extra entry for this click.
    click({{"notificationType", "skippedFiles"}, {"notificationRedirectPath", "https://help.orvane.com/a"}});
    EXPECT_EQ(skippedShown, 1);
    click(nlohmann::json::object());
    // A number where text is expected must be ignored without throwing.
    click({{"notificationRedirectPath", 5}});
    // Addresses are opened in their processed form: the encoded one decoded, the space as %20, and
    // the upper-case host with its port unchanged.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://help.orvane.com/connected-folders", "https://HELP.orvane.com:443/x?y=1",
                                                "https://help.orvane.com/a", "https://help.orvane.com/a%20b"}));
    // Completion runs once per click whatever the outcome: 13 cases, plus the click without a
    // delegate and the three after the loop, make 17.
    EXPECT_EQ(completions, static_cast<int>(cases.size()) + 4);
}

namespace {

// A notification service on the session bus: answers "Notify" with a new id, records the actions it was
// given, and reports a click ("ActionInvoked" with "default") to the sender when asked.
class FakeNotificationService {
public:
    // Returns null when the bus cannot be opened or the name is already owned, so the caller can
    // skip. The filter is added before the thread starts, because from then on the bus connection
    // belongs to that thread.
    static std::unique_ptr<FakeNotificationService> start()
    {
        auto service = std::unique_ptr<FakeNotificationService>(new FakeNotificationService());
        if (sd_bus_open_user(&service->m_bus) < 0 ||
            sd_bus_request_name(service->m_bus, "org.freedesktop.Notifications", 0) < 0 ||
            sd_bus_add_filter(service->m_bus, nullptr, &FakeNotificationService::onMessage, service.get()) < 0)
            return nullptr;
        service->m_thread = std::thread([raw = service.get()] { raw->run(); });
        return service;
    }
    ~FakeNotificationService()
    {
        // The flag has to be set before joining, since the loop ends by reading it, at the latest
        // after its 20 ms wait. The bus is closed after the join because the loop uses it until
        // then.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        sd_bus_flush_close_unref(m_bus);
    }

    // The sender is the client's name on the bus, kept so that a later click signal can be
    // addressed to it.
    struct Posted {
        std::uint32_t id;
        std::string sender;
        std::vector<std::string> actions;
    };
    std::vector<Posted> posted()
    {
        std::lock_guard lock(m_mutex);
        return m_posted;
    }
    // While held, Notify calls are recorded but answered only when released (a slow service).
    void holdAnswers(bool hold)
    {
        std::lock_guard lock(m_mutex);
        m_holding = hold;
    }
    // Sends "ActionInvoked" (id, "default") to the client, on the service's thread.
    void click(const Posted& notification)
    {
        std::lock_guard lock(m_mutex);
        m_clicks.push_back(notification);
    }

private:
    FakeNotificationService() = default;

    // Called from sd_bus_process on the service's thread, for each incoming message. Returning 0
    // passes the message on to sd-bus's normal handling, while a positive value marks it as
    // handled.
    static int onMessage(sd_bus_message* message, void* userData, sd_bus_error*)
    {
        auto* self = static_cast<FakeNotificationService*>(userData);
        if (!sd_bus_message_is_method_call(message, "org.freedesktop.Notifications", "Notify"))
            return 0;
        const char *application = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        std::uint32_t replaces = 0;
        char** actions = nullptr;
        // Reads the leading fields of the call and then the action list; the rest stays unread.
        // The strings point into the message, but the action array and its elements are allocated
        // for the caller, hence the frees below.
        if (sd_bus_message_read(message, "susss", &application, &replaces, &icon, &summary, &body) < 0 ||
            sd_bus_message_read_strv(message, &actions) < 0)
            return sd_bus_reply_method_errorf(message, "org.freedesktop.DBus.Error.InvalidArgs", "bad call");
        Posted posted{0, sd_bus_message_get_sender(message), {}};
        for (char** action = actions; action && *action; ++action) {
            posted.actions.push_back(*action);
            free(*action);
        }
        free(actions);
        {
            std::lock_guard lock(self->m_mutex);
            // Incremented before use, so the first id is 1; the notification protocol does not
            // allow 0 as an id.
            posted.id = ++self->m_nextId;
            self->m_posted.push_back(posted);
            // The call is already recorded at this point, so a test can see it while the client
            // still waits. The extra reference keeps the message alive after this callback, and
            // returning 1 stops sd-bus from answering it with an error itself.
            if (self->m_holding) {
                self->m_held.emplace_back(sd_bus_message_ref(message), posted.id);
                return 1;
            }
        }
        return sd_bus_reply_method_return(message, "u", posted.id);
    }

    void run()
    {
        while (!m_stop) {
            // Handles everything already queued before looking at the test's requests. No lock is
            // held here, because onMessage takes the same non-recursive mutex.
            while (sd_bus_process(m_bus, nullptr) > 0) {
            }
            std::vector<Posted> clicks;
            std::vector<std::pair<sd_bus_message*, std::uint32_t>> answers;
            {
                // The queues are swapped out under the lock and worked through after it is
                // released, so a test thread never waits on bus traffic. Held answers stay put
                // until the hold is lifted.
                std::lock_guard lock(m_mutex);
                clicks.swap(m_clicks);
                if (!m_holding)
                    answers.swap(m_held);
            }
            // Each held pair owns one message reference, which is dropped once the answer is sent.
            for (auto& [call, id] : answers) {
                sd_bus_reply_method_return(call, "u", id);
                sd_bus_message_unref(call);
            }
            for (const auto& click : clicks) {
                sd_bus_message* signal = nullptr;
                // The signal goes to the client that posted the notification instead of being
                // broadcast. Unreferencing afterwards also covers a failed creation, since sd-bus
                // accepts null there.
                if (sd_bus_message_new_signal(m_bus, &signal, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                              "ActionInvoked") >= 0 &&
                    sd_bus_message_set_destination(signal, click.sender.c_str()) >= 0 &&
                    sd_bus_message_append(signal, "us", click.id, "default") >= 0)
                    sd_bus_send(m_bus, signal, nullptr);
                sd_bus_message_unref(signal);
            }
            sd_bus_wait(m_bus, 20'000);  // microseconds: the test's clicks are picked up this quickly
        }
    }

    sd_bus* m_bus = nullptr;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    // Guards the id counter, the three queues and the holding flag, which the test and service
    // threads share. The bus pointer is not covered, as the service's thread alone uses it while
    // running.
    std::mutex m_mutex;
    std::uint32_t m_nextId = 0;
    std::vector<Posted> m_posted;
    std::vector<Posted> m_clicks;
    bool m_holding = false;
    std::vector<std::pair<sd_bus_message*, std::uint32_t>> m_held;
};

class RecordingDelegate final : public UserNotificationCenterDelegate {
public:
    void userNotificationCenterDidReceiveNotification(UserNotificationCenter&, const UserNotification& notification,
                                                      std::function<void()> completion) override
    {
        {
            // The call may come from a thread other than the test's, so tests take this same mutex
            // before reading the list. The lock ends before the completion runs.
            std::lock_guard lock(mutex);
            received.push_back(notification);
        }
        if (completion)
            completion();
    }
    std::mutex mutex;
    std::vector<UserNotification> received;
};

// A notification centre with a recording delegate, over a fake notification service on the session bus.
class NotificationService : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus (the test scripts run one)";
        service = FakeNotificationService::start();
        if (!service)
            GTEST_SKIP() << "cannot own the notification service's name on this bus";
        center.setDelegate(delegate);
    }
    // Members are destroyed in reverse order, so the centre goes before the service it talks to.
    std::unique_ptr<FakeNotificationService> service;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    UserNotificationCenter center;
};

}  // namespace

TEST_F(NotificationService, AClickOnTheServiceReachesTheDelegateWithTheNotification)
{

    ASSERT_TRUE(center.scheduleNotification({"Plain", "no user information", nlohmann::json::object()}));
    UserNotification help{"Help", "see the page", {{"notificationRedirectPath", "https://help.orvane.com/a"}}};
    ASSERT_TRUE(center.scheduleNotification(help));
    // No waiting is needed: the service records a call before answering it, and scheduling returns
    // after the answer.
    auto posted = service->posted();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_TRUE(posted[0].actions.empty());  // nothing to do on a click: no action offered
    // Actions come as pairs of key and label, so this is one action: key "default", shown as
    // "Open".
    EXPECT_EQ(posted[1].actions, (std::vector<std::string>{"default", "Open"}));

    // Signals go out in the order queued, so this click is delivered ahead of the next. Once
    // "Help" has arrived, a list of exactly one shows that this one was dropped.
    service->click(posted[0]);  // not clickable: ignored
    service->click(posted[1]);
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(delegate->mutex);
        return !delegate->received.empty();
    }));
    std::lock_guard lock(delegate->mutex);
    ASSERT_EQ(delegate->received.size(), 1u);
    EXPECT_EQ(delegate->received[0].title, "Help");
    EXPECT_EQ(delegate->received[0].userInfo, help.userInfo);
}

// Guards against a post blocking the reading of signals: a click must get through while another
// thread waits for its Notify answer.
TEST_F(NotificationService, AClickArrivesWhileAnotherPostWaitsForASlowService)
{
    UserNotification first{"First", "clickable", {{"notificationType", "skippedFiles"}}};
    // Posted before answers are held, so this call returns and its id is known to the centre when
    // the click comes.
    ASSERT_TRUE(center.scheduleNotification(first));

    service->holdAnswers(true);
    std::atomic<bool> secondReturned = false;
    std::thread second([&] {
        center.scheduleNotification({"Second", "waits for the service", nlohmann::json::object()});
        secondReturned = true;
    });
    // Two recorded calls mean the second has reached the service and is now being held.
    ASSERT_TRUE(waitFor([&] { return service->posted().size() == 2; }));
    service->click(service->posted()[0]);
    // The click is read and handed on while the second post still waits for its answer.
    EXPECT_TRUE(waitFor([&] {
        std::lock_guard lock(delegate->mutex);
        return !delegate->received.empty();
    }, std::chrono::milliseconds(1500)));
    // Without this check, the click might have arrived merely because the second post had already
    // finished.
    EXPECT_FALSE(secondReturned);
    // Released before the join, because the second thread is still waiting for this answer.
    service->holdAnswers(false);
    second.join();
    std::lock_guard lock(delegate->mutex);
    ASSERT_EQ(delegate->received.size(), 1u);
    EXPECT_EQ(delegate->received[0].title, "First");
}
