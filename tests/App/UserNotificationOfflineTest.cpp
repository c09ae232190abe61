// The offline folders' notices: the singular or plural form of a default text is kept for the count, and
// the disk-space texts fill their values in order.
#include <gtest/gtest.h>

#include "App/Notifications/UserNotification.h"
#include "App/Notifications/UserNotificationOfflinePresenter.h"
#include "tests/support/WaitFor.h"

// textForCount settles every "A / B" pair in a text with the same count: 1 takes the left form,
// the larger counts here the right one. "this / those folder / folders" with 2 therefore becomes
// "those folders", and an X in the chosen form becomes the number. A text without a pair comes
// back unchanged.
TEST(UserNotificationOffline, DefaultTextsKeepTheFormOfTheCount)
{
    struct Case {
        std::string text;
        std::size_t count;
        std::string shown;
    };
    for (const auto& [text, count, shown] : std::vector<Case>{
             {"Folder / X folders will be accessible offline.", 1, "Folder will be accessible offline."},
             {"Folder / X folders will be accessible offline.", 3, "3 folders will be accessible offline."},
             {"Folder / X folders is / are accessible online.", 1, "Folder is accessible online."},
             {"Folder / X folders is / are accessible online.", 2, "2 folders are accessible online."},
             {"Files in this / those folder / folders will no longer occupy disk space on your computer.", 2,
              "Files in those folders will no longer occupy disk space on your computer."},
             {"Skipped files from the unsynced folder / folders were moved to desktop.", 1,
              "Skipped files from the unsynced folder were moved to desktop."},
             {"No alternatives here.", 5, "No alternatives here."},
         })
        EXPECT_EQ(UserNotification::textForCount(text, count), shown) << text << " " << count;

    EXPECT_EQ(UserNotification::internetConnectionRequired().body, "Go online to sync and unsync folders for offline access.");
    // The threshold is a fraction of one shown as a whole percentage, so 0.904 reads as 90% and 1
    // as 100%.
    auto low = UserNotification::lowDiskSpaceWithThreshold(0.904, 1024);
    EXPECT_EQ(low.title, "Synchronization has been paused.");
    EXPECT_NE(low.body.find("'90%'"), std::string::npos) << low.body;
    // An X left in the body would mean that one of its values was not filled in.
    EXPECT_EQ(low.body.find('X'), std::string::npos) << low.body;
    EXPECT_NE(UserNotification::lowDiskSpaceWithThreshold(1, 0).body.find("'100%'"), std::string::npos);
    // The title names just the last component of the path.
    EXPECT_EQ(UserNotification::syncingNotAllowedWithPath("/Shared/Big", 10).title, "Folder Big cannot be synced");
}

TEST(UserNotificationOffline, PresenterPostsNoticesAndAnswersQuestionsWithTheirDefault)
{
    // The notices arrive on another thread, so posted is shared under this mutex. Both are
    // declared before the presenter and thus outlive it and its queue.
    std::mutex mutex;
    std::vector<std::string> posted;
    UserNotificationOfflinePresenter presenter([&](const UserNotification& notification) {
        std::lock_guard lock(mutex);
        posted.push_back(notification.title);
    });
    presenter.showSubscribedPathNotification(2);
    // The flag is checked right after the question, without a wait: the default answer has to be
    // given before the call returns.
    bool asked = false;
    presenter.askRemoveCloudFolder("Work", [&](auto choice) {
        asked = true;
        EXPECT_EQ(choice, DKOfflineServiceNotifications::RemoveCloudFolderChoice::keepInCloud);
    });
    EXPECT_TRUE(asked);
    // The default answer to the picker is an empty choice, meaning that no folder was picked.
    bool picked = false;
    presenter.pickConnectedFolder("/home/u/Work", [&](auto choice) {
        picked = true;
        EXPECT_FALSE(choice.has_value());
    });
    EXPECT_TRUE(picked);
    // The post runs on the presenter's queue.
    EXPECT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return !posted.empty();
    }));
    // Taken only after the wait, whose condition locks the same non-recursive mutex. It is also
    // released before the presenter is destroyed, so a late post cannot block on it.
    std::lock_guard lock(mutex);
    EXPECT_EQ(posted, std::vector<std::string>{"2 folders will be accessible offline."});
}
