// The daemon's alerts: the texts of every refusal the cloud and desktop-sync file systems report, the
// placing of arguments, translations taking over, and the throttled presentation.
#include <gtest/gtest.h>

#include <mutex>

#include "FileSystem/Diagnostics/Alerts/DKLockingNotificationSender.h"
#include "FileSystem/Diagnostics/Alerts/DaemonAlertMessages.h"
#include "Components/Alerts/PresentationHandler.h"
#include "Components/Strings/PositionalFormatter.h"
#include "Platform/Localization/LocalizedStrings.h"
#include "tests/support/WaitFor.h"

using namespace daemonalerts;
using namespace std::chrono_literals;

namespace {

// Expected wherever a right is missing, whichever operation was refused; the operation itself
// shows only in the message text. It is the built-in English wording, so it also appears while
// other tables are translated.
const std::string kLackPermission = "Contact admin or folder owner for permission.";
// Adjacent literals join into one string with nothing between them, so the break after "/ " relies
// on the space inside the first literal. Every refused-name row compares against this whole text.
const std::string kNameCannotContain =
    "Remove leading or trailing spaces, trailing periods, control characters, multibyte unicode characters, or * ? / "
    "\\ : < > \" | ";
// The first and last name are the parts the expected texts show; the id and the mail address
// appear in none of them.
const OVFileLockOwner kOwner{"7", "Ada", "Lovelace", "ada@example.com"};

// One refusal and the texts it must show. The message is already built when a row is constructed,
// so every factory call of a table runs before the first comparison.
struct TextCase {
    std::string name;
    MessageProvider message;
    std::string messageText;
    std::string informativeText;
};

// Compares rows with non-fatal expectations, so one wrong text does not hide the rows after it;
// the row's name is streamed to tell which one failed. The button check expects exactly one button
// with the default label, so no translation of that label may be installed while a table is
// checked.
void expectTexts(const std::vector<TextCase>& cases)
{
    // The bindings follow the order in which TextCase declares its members. Swapping its string
    // members would still compile and would compare the wrong texts.
    for (const auto& [name, message, messageText, informativeText] : cases) {
        EXPECT_EQ(message.messageText, messageText) << name;
        EXPECT_EQ(message.informativeText, informativeText) << name;
        EXPECT_EQ(message.buttons, std::vector<AlertButton>{{"OK"}}) << name;
    }
}

// Installs a translation table for the test's duration. Its end installs an empty table before removing
// it, as a switch back to English would: fixed texts read under the translation are read again.
class InstalledTable {
public:
    // The entries are needed only during the call, but the table's name is kept because the
    // destructor uses it again.
    InstalledTable(std::string table, const nlohmann::json& entries) : m_table(std::move(table))
    {
        // A fatal assertion cannot be used in a constructor, since it expands to a return with a
        // value, so a failed installation is recorded and the test goes on.
        EXPECT_TRUE(LocalizedStrings::main().installTable(m_table, entries));
    }
    ~InstalledTable()
    {
        EXPECT_TRUE(LocalizedStrings::main().installTable(m_table, nlohmann::json::object()));
        LocalizedStrings::main().removeTable(m_table);
    }

private:
    std::string m_table;
};

}  // namespace

// Messages come by two routes: messageForCloudAlert picks the text from an alert kind, a path and
// the service's description, while the remaining rows call the factory method for their situation
// directly. Either way the path is cut down to its last component, and some texts also name the
// parent: "/Shared/x.txt" gives 'x.txt' in 'Shared', while "/top.txt" has the parent '/'.
TEST(DaemonAlerts, TheCloudFileSystemsRefusalsShowTheirTexts)
{
    OVAlertsFactory factory;
    using Alert = OrvaneFuse::Alert;
    // Fatal, because several rows below rely on this text: a character lost where its two literals
    // join stops the test here instead of failing each of those rows.
    ASSERT_EQ(kNameCannotContain.size(), 124u);
    // A non-empty description replaces the default advice: creating "/Docs/New" shows "Quota
    // exceeded." when that is given, and "Please try again later." wording when it is empty.
    // Folders directly in /Private have an advice of their own. The batched delete takes folders
    // first and files second, but its text names files first: (3, 1) reads "1 file and 3 folders".
    // A zero count drops its part, and two zeros leave just "Unable to delete."
    expectTexts({
        {"file at the root", messageForCloudAlert(factory, Alert::lackOfPermissions, "/top.txt", ""),
         "Unable to create 'top.txt' in '/'.", kLackPermission},
        {"file directly in /Shared", messageForCloudAlert(factory, Alert::lackOfPermissions, "/Shared/x.txt", ""),
         "Unable to create 'x.txt' in 'Shared'.", kLackPermission},
        {"bad name", messageForCloudAlert(factory, Alert::itemNameCannotContain, "/Docs/bad:name.txt", ""),
         "Unable to create 'bad:name.txt'.", kNameCannotContain},
        {"folder in /Private", messageForCloudAlert(factory, Alert::unableToCreate, "/Private/New", ""),
         "Unable to create 'New' in 'Private'.",
         "Folders can't be created directly in '/Private'. Please choose another location."},
        {"folder the cloud refused", messageForCloudAlert(factory, Alert::unableToCreate, "/Docs/New", "Quota exceeded."),
         "Unable to create 'New'.", "Quota exceeded."},
        {"folder refused without a reason", messageForCloudAlert(factory, Alert::unableToCreate, "/Docs/New", ""),
         "Unable to create 'New'.", "Unable to create 'New' in 'Docs'. Please try again later."},
        {"move refused", messageForCloudAlert(factory, Alert::unableToMove, "/Docs/a.txt", "Locked."),
         "Cannot move file 'a.txt'.", "Locked."},
        {"rename refused", messageForCloudAlert(factory, Alert::unableToRename, "/Docs/a.txt", ""),
         "Cannot rename file 'a.txt'.", "Please try again later."},
        {"file removal without the right", messageForCloudAlert(factory, Alert::lackOfPermissionsToRemove, "/Docs/a.txt", ""),
         "Unable to delete 'a.txt'.", kLackPermission},
        {"move without the rights", messageForCloudAlert(factory, Alert::lackOfPermissionsToMove, "/Docs/a.txt", ""),
         "Cannot move file 'a.txt'.", kLackPermission},
        {"rename without the right", messageForCloudAlert(factory, Alert::lackOfPermissionsToRename, "/Docs/a.txt", ""),
         "Cannot rename file 'a.txt'.", kLackPermission},
        {"rename to a refused name", messageForCloudAlert(factory, Alert::itemNameCannotContainToRename, "/Docs/a.txt", ""),
         "Cannot rename file 'a.txt'.", kNameCannotContain},
        {"move under a refused name", messageForCloudAlert(factory, Alert::itemNameCannotContainToMove, "/Docs/a.txt", ""),
         "Cannot move file 'a.txt'.", kNameCannotContain},
        {"move between offline and online folders",
         messageForCloudAlert(factory, Alert::offlineCannotMoveBetweenFolders, "/Off/a.txt", ""),
         "You can\u2019t move content between these folders",
         "Files can only be moved between folders synced for offline access and between online folders. Copy the files "
         "instead."},
        {"excluded folder moved out of its offline folder",
         messageForCloudAlert(factory, Alert::offlineExcludeCannotMoveBetweenFolders, "/Off/Left", ""),
         "You can't move this folder",
         "This folder can only be moved to an offline folder in the Desktop App because it was excluded from sync. Use "
         "the Web UI to move the folder instead."},
        {"listing refused", factory.contentsOfDirectoryAlertUnableToList("/Docs/Secret", "Access denied."),
         "Unable to list contents in 'Secret'.", "Access denied."},
        {"new file closed in /Shared", factory.releaseFileAlertUnableToCreateAtPath("/Shared/n.txt"),
         "Files can't be created directly in '/Shared'.", "Please choose another location."},
        {"new file closed in /Private", factory.releaseFileAlertUnableToCreateAtPath("/Private/n.txt"),
         "Files can't be created directly in '/Private'.", "Please choose another location."},
        {"new file closed deeper in /Shared", factory.releaseFileAlertUnableToCreateAtPath("/Shared/Team/n.txt"), "",
         "Please choose another location."},
        {"folder removal refused", factory.removeDirectoryAlertLackOfPermissionsAtPath("/Docs/Sub"),
         "Unable to delete 'Sub'.", kLackPermission},
        {"batched delete refused", factory.deleteManagerAlertUnableToDeleteItemAtPath("/Docs/a.txt", "No."),
         "Unable to delete 'a.txt'.", "No."},
        {"batched deletes, nothing counted", factory.deleteManagerAlertUnableToDeleteFolders(0, 0), "Unable to delete.",
         "Please try again later."},
        {"batched deletes, files only", factory.deleteManagerAlertUnableToDeleteFolders(0, 3),
         "Unable to delete 3 files.", "Please try again later."},
        {"batched deletes, folders only", factory.deleteManagerAlertUnableToDeleteFolders(2, 0),
         "Unable to delete 2 folders.", "Please try again later."},
        {"batched deletes, both", factory.deleteManagerAlertUnableToDeleteFolders(2, 3),
         "Unable to delete 3 files and 2 folders.", "Please try again later."},
        {"batched deletes, one file", factory.deleteManagerAlertUnableToDeleteFolders(3, 1),
         "Unable to delete 1 file and 3 folders.", "Please try again later."},
    });
}

// Here one value carries the kind and its details, and the fields a row leaves out keep their
// defaults. Whether a lock owner is present, whether co-editing is active and whether the move is
// a rename together decide the wording.
TEST(DaemonAlerts, TheDesktopSyncRefusalsAndLockedFilesShowTheirTexts)
{
    OVAlertsFactory factory;
    using Kind = DKDesktopSyncAlert::Kind;
    // The parameter type is spelled out because the rows pass braced initialisers, from which an
    // auto parameter could not be deduced.
    auto alert = [&](DKDesktopSyncAlert value) { return messageForDesktopSyncAlert(factory, value); };
    // The verb follows the rename flag, and the name comes from the lock owner. Co-editing without
    // an owner means the user's own session, which the row for a move words as "You have already
    // started co-editing this file."
    const std::string coEditedRename = "File is being co-edited by Ada Lovelace. You will be unable to rename it for up to 5 "
                                       "minutes before the co-editing session has ended.";
    // For a locked file being opened, the owner and the last argument choose the message text: an
    // owner is named, no owner with true means the user's own lock, and no owner with false gives
    // the plain "Cannot open file". The advice is the same in all three. The move onto an excluded
    // folder takes its title from the path and the folder in its advice from the destination.
    expectTexts({
        {"bad file name", alert({.kind = Kind::createFileItemNameCannotContain, .path = "/Off/a:b"}),
         "Unable to create 'a:b'.", kNameCannotContain},
        {"bad folder name", alert({.kind = Kind::createDirectoryItemNameCannotContain, .path = "/Off/F."}),
         "Unable to create 'F.'.", kNameCannotContain},
        {"created over a file locked without names", alert({.kind = Kind::createFileLockedFile, .path = "/Off/a.doc"}),
         "Cannot create file 'a.doc'.", "It will open as read-only."},
        {"removal of a file another user locked",
         alert({.kind = Kind::removeItemFileLocked, .path = "/Off/a.doc", .lockOwner = kOwner}),
         "Cannot delete file 'a.doc'.",
         "File is locked by Ada Lovelace. If you want to delete it please contact user who locked the file, folder owner "
         "or an administrator."},
        {"removal of a file locked by nobody known",
         alert({.kind = Kind::removeItemFileLocked, .path = "/Off/a.doc"}), "Cannot delete file 'a.doc'.",
         "File is locked by another user."},
        {"removal refused", alert({.kind = Kind::removeItemLackOfPermissions, .path = "/Off/a.doc"}),
         "Unable to delete 'a.doc'.", kLackPermission},
        {"move between offline and online folders", alert({.kind = Kind::offlineCannotMoveBetweenFolders}),
         "You can\u2019t move content between these folders",
         "Files can only be moved between folders synced for offline access and between online folders. Copy the files "
         "instead."},
        {"move onto an excluded folder offline",
         alert({.kind = Kind::offlineCannotMoveToExcludedPath, .path = "/Off/A", .destination = "/Off/Excluded"}),
         "Cannot move file 'A'.",
         "The Desktop App is currently offline. Folder 'Excluded' already exists in the cloud. Please choose a different "
         "folder name."},
        {"rename of a co-edited file", alert({.kind = Kind::moveItemFileLocked, .path = "/Off/a.doc", .lockOwner = kOwner,
                                              .collaborationActive = true, .rename = true}),
         "Cannot rename file 'a.doc'.", coEditedRename},
        {"move of a file the user co-edits",
         alert({.kind = Kind::moveItemFileLocked, .path = "/Off/a.doc", .collaborationActive = true}),
         "Cannot move file 'a.doc'.",
         "You have already started co-editing this file. You will be unable to move it for up to 5 minutes before the "
         "co-editing session has ended."},
        {"cloud rename failed", alert({.kind = Kind::moveItemUnableToMove, .path = "/Off/a.doc", .rename = true, .description = "Conflict."}),
         "Cannot rename file 'a.doc'.", "Conflict."},
        {"open of a file another user locked", factory.openFileAlertForLockedFileAtPath("/Off/a.doc", kOwner, false),
         "'a.doc' is locked by 'Ada Lovelace'.", "It will open as read-only."},
        {"open of a file the user co-edits", factory.openFileAlertForLockedFileAtPath("/Off/a.doc", std::nullopt, true),
         "You have locked this file. To perform this action first unlock it.", "It will open as read-only."},
        {"open of a locked file without an owner", factory.openFileAlertForLockedFileAtPath("/Off/a.doc", std::nullopt, false),
         "Cannot open file 'a.doc'.", "It will open as read-only."},
    });
}

// Each text is looked up in its own table, so a message can mix translated and default parts. The
// translated format also decides the order of the arguments, which the code passes in a fixed
// order.
TEST(DaemonAlerts, TranslationsTakeOverAndPlaceTheArgumentsThemselves)
{
    // Argument 1 is the item and argument 2 its folder. For "/Docs/a.txt" the translation puts
    // 'Docs' first and 'a.txt' second, the reverse of the English text.
    InstalledTable create("Create", {{"com.orvane.create.alert.item.inPath.failed", "In '%2$@' kann '%1$@' nicht entstehen."}});
    // The button label lives in a table separate from the message. Both tables must be in place
    // before the message is built below, and they are taken out in reverse order when the test
    // ends.
    InstalledTable generic("Generic", {{"com.orvane.generic.buttons.ok", "Gut"}});
    auto message = OVAlertsFactory().createFileAlertLackOfPermissionsAtPath("/Docs/a.txt");
    EXPECT_EQ(message.messageText, "In 'Docs' kann 'a.txt' nicht entstehen.");
    EXPECT_EQ(message.informativeText, kLackPermission);  // no entry in the permission table: the default
    EXPECT_EQ(message.buttons, std::vector<AlertButton>{{"Gut"}});

    // Exercises the formatter alone, with no tables or factory involved.
    struct Case {
        std::string format;
        std::vector<FormatArgument> arguments;
        std::string expected;
    };
    // A numbered placeholder does not use up an argument for the plain ones: with the single
    // argument "a", %3$@ stays as written because there is no third argument, and the following %@
    // still receives the first. Surplus arguments are ignored, a lone % at the end is kept, and
    // inserted text is not scanned again, so an argument "%@" comes out unchanged.
    for (const auto& [format, arguments, expected] : std::vector<Case>{
             {"'%1$@' is locked by '%2$@ %3$@'.", {"f", "A", "B"}, "'f' is locked by 'A B'."},
             {"%@ and %@", {"one", "two"}, "one and two"},
             {"%2$@ before %1$@", {"one", "two"}, "two before one"},
             {"100%% of %@", {"x"}, "100% of x"},
             {"missing %3$@ and %@", {"a"}, "missing %3$@ and a"},
             {"Unable to create 'X' in 'Y'.", {"a", "b"}, "Unable to create 'X' in 'Y'."},
             {"trailing %", {}, "trailing %"},
             {"%1$@%1$@", {"%@"}, "%@%@"},
         })
        EXPECT_EQ(PositionalFormatter::fill(format, arguments), expected) << format;
}

// The return value tells at once whether a message was let through, while the presentation itself
// happens on a queue. The test therefore checks both: the result of each call, and later the list
// of what was shown.
TEST(DaemonAlerts, ThePresentationHandlerDropsMessagesWithinTheQuietPeriod)
{
    // A hand-moved clock: the handlers read it by reference through the lambda below, so time
    // passes only where the test adds to it and no real waiting is needed.
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    // The queue appends to the list while the test thread reads or clears it, so every access to
    // it takes this lock.
    std::mutex mutex;
    std::vector<std::string> shown;
    // Makes a handler with a queue of its own; all handlers made here write to the same list and
    // read the same clock.
    auto forwarding = [&](std::chrono::steady_clock::duration interval) {
        return PresentationHandler::makeForwarding(
            [&](const MessageProvider& message) {
                std::lock_guard lock(mutex);
                shown.push_back(message.messageText);
            },
            interval, DispatchQueue::createSerial("test.daemon.alerts"), [&] { return now; });
    };
    auto message = [](std::string text) {
        MessageProvider provider;
        provider.messageText = std::move(text);
        provider.addButtonWithTitle("OK");
        return provider;
    };
    // What was forwarded once `count` messages were (forwarding keeps the order of the messages let through).
    auto forwarded = [&](std::size_t count) {
        // The lock is taken anew for each poll, which lets the queue append between polls.
        EXPECT_TRUE(waitFor([&] {
            std::lock_guard lock(mutex);
            return shown.size() >= count;
        }));
        // The list is copied under a fresh lock and returned whole, not cut to the count, so a
        // surplus message already shown makes the comparison fail.
        std::lock_guard lock(mutex);
        return shown;
    };

    auto handler = forwarding(PresentationHandler::kDefaultThrottleTimeInterval);
    EXPECT_TRUE(handler->runWithMessageProvider(message("first")));
    now += 3s;
    EXPECT_FALSE(handler->runWithMessageProvider(message("3 s later")));
    now += 2s;
    // Exactly 5 s still counts as within the quiet period.
    EXPECT_FALSE(handler->runWithMessageProvider(message("5 s after the first")));
    now += 1s;
    // The period runs from the last message let through, not from the last attempt. Were the
    // dropped message at 5 s to restart it, this one would come only 1 s later and be dropped too.
    EXPECT_TRUE(handler->runWithMessageProvider(message("6 s after the first")));
    now += 20s;
    EXPECT_TRUE(handler->runWithMessageProvider(message("much later")));
    // Had a dropped message gone out, it would stand before the last one.
    EXPECT_EQ(forwarded(3), (std::vector<std::string>{"first", "6 s after the first", "much later"}));

    {
        // All three expected messages have arrived by now, so the next count starts from an empty
        // list.
        std::lock_guard lock(mutex);
        shown.clear();
    }
    // A zero interval turns throttling off. The clock does not move during the loop, so three
    // equal messages at the same instant all pass, which also shows that repeated texts are not
    // filtered.
    auto never = forwarding(std::chrono::steady_clock::duration::zero());
    for (int count = 0; count < 3; ++count)
        EXPECT_TRUE(never->runWithMessageProvider(message("again")));
    EXPECT_EQ(forwarded(3).size(), 3u);
}

namespace {

// The lock notifications name the file by its last component and the owner by first and last name.
TEST(DKLockingNotificationSender, PostsTheLockNotificationsWithTheirTexts)
{
    std::vector<std::pair<std::string, std::string>> posted;
    // The callback stands in for the desktop's notifications. The list is read below without any
    // waiting, so the sender has to post before each call returns.
    DKLockingNotificationSender sender([&](const std::string& title, const std::string& body) { posted.emplace_back(title, body); });
    sender.sendLockExpired("/Team/Docs/report.docx");
    sender.sendFileAlreadyLocked("/Team/Docs/plan.xlsx", OVFileLockOwner{"7", "Ada", "Byron", "ada@example.com"});
    // An owner with no names gives the same body as no owner at all in the next call: the "by
    // '...'" part is left out instead of showing empty quotes.
    sender.sendFileAlreadyLocked("/Team/Docs/plan.xlsx", OVFileLockOwner{});
    sender.sendFileAlreadyLocked("/plan.xlsx");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Lock expired", "Your lock on report.docx was released due to a loss in connection to the cloud."},
        {"File is locked", "plan.xlsx is currently locked for editing by 'Ada Byron'. Any changes made must be saved to a different location."},
        {"File is locked", "plan.xlsx is currently locked for editing. Any changes made must be saved to a different location."},
        {"File is locked", "plan.xlsx is currently locked for editing. Any changes made must be saved to a different location."},
    };
    // Comparing the whole list also fixes the order and the number of notifications: one per call.
    EXPECT_EQ(posted, expected);
    DKLockingNotificationSender silent(nullptr);
    silent.sendLockExpired("/a");  // nothing to post through: nothing happens
}

}  // namespace
