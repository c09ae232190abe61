// The user's Exit: without a connected drive the application ends at once; with one the quit alert comes
// first, its text naming what has not synced yet, and only its first button ends the application.
#include <gtest/gtest.h>

#include "App/StatusBar/AppUserQuit.h"
#include "Components/Alerts/AlertDisplay.h"

namespace {

// Stands in for the alert window: present() only stores the message and its completion, so the
// test decides through answer() when, and with which button, the alert closes.
class RecordingAlerts final : public AlertDisplay {
public:
    void present(const MessageProvider& message, Completion completion) override
    {
        shown.push_back(message);
        pending = std::move(completion);
    }
    void dismissCurrent() override {}
    void answer(int response)
    {
        // The completion is taken out before it runs, so one that presents another alert can store
        // a new completion without losing it, and a second answer() finds nothing to call. A
        // moved-from std::function has no guaranteed state, hence the explicit reset.
        auto completion = std::move(pending);
        pending = {};
        if (completion)
            completion(response);
    }

    std::vector<MessageProvider> shown;
    Completion pending;
};

using Unsynced = std::optional<std::map<std::string, std::uint64_t>>;

}  // namespace

TEST(AppUserQuit, AsksWithTheTextOfThePendingUploadsAndOnlyTheQuitButtonQuits)
{
    struct Case {
        std::string name;
        // No value means no connected drive; an empty map means drives are connected but nothing
        // waits to sync. Only the second leads to an alert.
        Unsynced connected;
        std::optional<std::string> message;  // none: no alert, the application ends at once
    };
    // One drive is named in the text; with two, only the sum appears: 2 + 5 = 7 files.
    const std::vector<Case> cases = {
        {"no connected drive", std::nullopt, std::nullopt},
        {"all synced", std::map<std::string, std::uint64_t>{}, "Quitting will disconnect all drives."},
        {"one drive", std::map<std::string, std::uint64_t>{{"Demo", 3}},
         "If you disconnect 'Demo', 3 files will resume syncing the next time you connect."},
        {"two drives", std::map<std::string, std::uint64_t>{{"Demo", 2}, {"Work", 5}},
         "If you quit, 7 files will resume syncing the next time you connect."},
    };
    for (const auto& c : cases) {
        for (const int response : {MessageProvider::kFirstButtonResponse, MessageProvider::kFirstButtonResponse + 1,
                                   MessageProvider::kAbortResponse}) {
            SCOPED_TRACE(c.name + " / " + std::to_string(response));
            auto alerts = std::make_shared<RecordingAlerts>();
            int terminated = 0;
            AppUserQuit::quit([&] { return c.connected; }, alerts, [&] { ++terminated; });
            if (!c.message) {
                EXPECT_TRUE(alerts->shown.empty());
                EXPECT_EQ(terminated, 1);
                continue;
            }
            ASSERT_EQ(alerts->shown.size(), 1u);
            // The two text fields are joined, so the case holds whichever of them carries the
            // sentence.
            const auto text = alerts->shown[0].messageText + alerts->shown[0].informativeText;
            EXPECT_NE(text.find(*c.message), std::string::npos) << text;
            EXPECT_EQ(alerts->shown[0].buttons,
                      (std::vector<AlertButton>{{"Disconnect and quit application", false}, {"Cancel", false}}));
            EXPECT_EQ(terminated, 0);  // nothing ends before the answer
            alerts->answer(response);
            EXPECT_EQ(terminated, response == MessageProvider::kFirstButtonResponse ? 1 : 0);
        }
    }
}

TEST(AppUserQuit, WithoutWindowsTheApplicationEndsWithoutAsking)
{
    int terminated = 0;
    // Three files are still unsynced, but with a null alert display there is nobody to ask, so
    // this must not hold up the exit.
    AppUserQuit::quit([] { return Unsynced(std::map<std::string, std::uint64_t>{{"Demo", 3}}); }, nullptr, [&] { ++terminated; });
    EXPECT_EQ(terminated, 1);
}
