// The menu's decisions for local items and items in connected folders, from the mirror's state alone:
// which entries a selection gets (one table), that a shown menu is reported as opened with its load time
// and items, and which event each click reports (another table). The service has no client here, so no
// request leaves; the module test sends them through a real IPC server.
#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "FinderExtension/Analytics/OVAnalytics.h"
#include "FinderExtension/Badges/DKFinderSyncMirror.h"
#include "FinderExtension/Menus/DKFinderMenu.h"
#include "FinderExtension/Service/DKFinderSyncService.h"
#include "tests/FinderExtension/FinderTestDrives.h"
#include "tests/support/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

// The three states of the connected-folders setting. `none` sends nothing, which differs from a
// setting of false: in the table "Docs" keeps its Disconnect entry under `none` and loses it under
// `disabledForTheUser`.
enum class Configuration { enabled, disabledForTheUser, none };

// One row of the table. `labels` is the whole expected menu in order, so an added, missing or
// moved entry fails the row; an empty list also means that no opened event is expected. `name`
// becomes part of the test's name and must be unique, with letters, digits or underscores.
struct MenuCase {
    const char* name;
    std::vector<std::pair<const char*, bool>> selection;  // below the home folder; directory or not
    Configuration configuration;
    std::vector<std::string> labels;  // "(off)" marks a disabled entry
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// MenuCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const MenuCase& entry, std::ostream* out) { *out << entry.name; }

// Hands facts straight to the mirror and catches analytics in `sent`, so a test body can ask the
// menu at once, without waiting for an answer.
class FinderMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder for the drive's volume is an ordinary directory here. "Holder" is itself
        // unconnected and holds the connected "Inner", which gives the child-folder row its case.
        for (const char* folder : {"Plain", "Holder/Inner", "Docs/Sub", "Docs/.work/x", "Support/OrvaneConnect",
                                   "Locked", "Orvane/Work/A"})
            fs::create_directories(home / folder);
        std::ofstream(home / "notes.txt") << "n";
        std::ofstream(home / "Docs" / "a.txt") << "a";
        // The link's target, "Plain", gets a Connect entry when selected itself, so the empty menu
        // expected for "Link" comes from its being a link.
        fs::create_directory_symlink(home / "Plain", home / "Link");
        ::chmod((home / "Locked").c_str(), 0500);
        mirror->finderSyncServiceDidReceiveMountedDrives(finderTestDrives("d1", "Work", mount.string(), "/Shared"));
        // Maps two local folders to cloud folders of the drive. "Docs" stands for "/Shared/Docs",
        // so the local "Docs/a.txt" is reported as "/Shared/Docs/a.txt".
        mirror->finderSyncServiceDidReceiveConnectedFolders(
            {{"driveId", "d1"},
             {"connectedFolders", {{{"localPath", (home / "Docs").string()}, {"cloudPath", "/Shared/Docs"}},
                                   {{"localPath", (home / "Holder" / "Inner").string()}, {"cloudPath", "/Shared/Inner"}}}}});
    }
    void configure(Configuration configuration)
    {
        if (configuration == Configuration::none)
            return;
        // The comparison becomes the JSON boolean: `enabled` sends true, `disabledForTheUser`
        // sends the same structure with false.
        mirror->finderSyncServiceDidReceiveCloudConfiguration(
            {{"acme.orvane.test", {{"7", {{"connectedFoldersEnabled", configuration == Configuration::enabled}}}}}});
    }
    // Puts the children of a submenu right after their parent, one level deep. A parent "P" with
    // an enabled "A" and a disabled "B" gives "P", "A", "B (off)".
    std::vector<std::string> labels(const std::vector<DKFinderMenuItem>& entries)
    {
        std::vector<std::string> texts;
        for (const auto& entry : entries) {
            texts.push_back(entry.title + (entry.enabled ? "" : " (off)"));
            for (const auto& child : entry.submenu)
                texts.push_back(child.title + (child.enabled ? "" : " (off)"));
        }
        return texts;
    }
    // Takes the directory flag from the caller and does not look at the disk, so a row has to
    // state the kind its path has in SetUp.
    std::vector<DKSelectedItemsProvider::SelectedURL> select(const std::vector<std::pair<const char*, bool>>& entries)
    {
        std::vector<DKSelectedItemsProvider::SelectedURL> items;
        for (const auto& [path, directory] : entries)
            items.push_back({(home / path).string(), directory});
        return items;
    }
    // Returns the events of one kind in the order they were sent. The event is JSON text inside
    // the parameters, hence the second parse. The kind is compared whole:
    // "ContextMenuAnalyticsEvent" does not also match the "Opened..." events.
    std::vector<nlohmann::json> fired(const char* kind)
    {
        std::vector<nlohmann::json> found;
        for (const auto& params : sent)
            if (params.value("kind", "") == kind)
                found.push_back(nlohmann::json::parse(params.value("data", "{}")));
        return found;
    }

    // Members are built in this order and destroyed in reverse. The paths need `folder`, and
    // `menu` takes `mirror`, `service` and the address of `analytics`, so it has to stay last.
    TemporaryFolder folder{"orvane-finder-menu"};
    fs::path home = folder.path() / "home" / "ann";
    fs::path mount = home / "Orvane" / "Work";
    std::shared_ptr<DKFinderSyncService> service = DKFinderSyncService::create(
        DKDataConnectorIPCConfigurationFile(folder.path() / "ipcPorts.json", folder.path()));
    // The mirror gets an empty weak pointer, so it has no service to ask; what it knows comes from
    // the receive calls made in the tests.
    std::shared_ptr<DKFinderSyncMirror> mirror = std::make_shared<DKFinderSyncMirror>(std::weak_ptr<DKFinderSyncService>());
    std::vector<nlohmann::json> sent;
    finderextension::OVAnalytics analytics{[this](const std::string& method, const nlohmann::json& params) {
        EXPECT_EQ(method, "analytics_fireEvent");
        sent.push_back(params);
    }};
    // The first folder is the parent of `home`, the second is the one that the support-folder rows
    // select or lie above.
    DKFinderMenu menu{mirror, service, {folder.path() / "home", home / "Support" / "OrvaneConnect"}, &analytics};
};

class FinderMenuSelections : public FinderMenus, public ::testing::WithParamInterface<MenuCase> {};

// Must stand above kMenuCases: both are built at run time, in the order of their definitions in
// this file, and the table copies from this list.
const std::vector<std::string> kFolderEntries{"Share", "View link options", "Copy link (default options)", "Copy direct link",
                                              "View in cloud", "Search in this folder..."};

std::vector<std::string> folderEntriesAnd(const std::string& last)
{
    auto entries = kFolderEntries;
    entries.push_back(last);
    return entries;
}

// Rows are best read in groups that change one thing. "Plain" is offered Connect when the setting
// is on and nothing when it is off or absent; "Docs", already connected, keeps the same six
// entries throughout and varies in its last one.
const MenuCase kMenuCases[] = {
    {"PlainLocalFolder", {{"Plain", true}}, Configuration::enabled, {"Connect to Orvane..."}},
    {"LocalFolderHoldingAConnectedFolder", {{"Holder", true}}, Configuration::enabled,
     {"Child folder already connected to Orvane (off)"}},
    {"LocalFile", {{"notes.txt", false}}, Configuration::enabled, {}},
    {"TwoLocalFolders", {{"Plain", true}, {"Locked", true}}, Configuration::enabled, {}},
    {"TheSupportFolder", {{"Support/OrvaneConnect", true}}, Configuration::enabled, {}},
    {"AFolderAboveTheSupportFolder", {{"Support", true}}, Configuration::enabled, {}},
    {"AFolderTheOwnerMayNotWrite", {{"Locked", true}}, Configuration::enabled, {}},
    {"ALinkToAFolder", {{"Link", true}}, Configuration::enabled, {}},
    {"AFolderHoldingADrivesVolume", {{"Orvane", true}}, Configuration::enabled, {}},
    {"NoCloudConfigurationYet", {{"Plain", true}}, Configuration::none, {}},
    {"ConnectedFoldersOffForEveryUser", {{"Plain", true}}, Configuration::disabledForTheUser, {}},
    {"AFolderOnTheDriveBelowTheHomeFolder", {{"Orvane/Work/A", true}}, Configuration::enabled,
     {"Sync for offline access", "Share", "View link options", "Copy link (default options)", "Copy direct link",
      "View in cloud", "Search in this folder..."}},
    {"TheTopOfAConnectedFolder", {{"Docs", true}}, Configuration::enabled, folderEntriesAnd("Disconnect from Orvane (Work)")},
    {"TheTopWithoutConfigurationForTheUser", {{"Docs", true}}, Configuration::none,
     folderEntriesAnd("Disconnect from Orvane (Work)")},
    {"TheTopWhenTheUserMayNotConnect", {{"Docs", true}}, Configuration::disabledForTheUser, kFolderEntries},
    {"AFolderBelowTheTop", {{"Docs/Sub", true}}, Configuration::enabled,
     folderEntriesAnd("Parent folder already connected to Orvane (off)")},
    {"AFileInAConnectedFolder", {{"Docs/a.txt", false}}, Configuration::enabled,
     {"Share", "View link options", "Copy link (default options)", "Copy direct link", "View in cloud"}},
    {"TheEnginesWorkFolder", {{"Docs/.work/x", true}}, Configuration::enabled, {}},
};

}  // namespace

TEST_P(FinderMenuSelections, OffersTheEntriesOfTheSelectionAndReportsEveryMenuShown)
{
    const auto& entry = GetParam();
    // Comes before the menu is asked for, since the entries are decided from what the mirror holds
    // at that moment.
    configure(entry.configuration);
    EXPECT_EQ(labels(menu.itemsForSelection(select(entry.selection))), entry.labels);
    // Asking for the entries is what counts as showing the menu, so the single call above gives
    // one event, or none when the list is empty.
    EXPECT_EQ(fired("OpenedContextMenuAnalyticsEvent").size(), entry.labels.empty() ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, FinderMenuSelections, ::testing::ValuesIn(kMenuCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Asks for two menus in a row, one on the drive and one local, and compares what their events
// hold.
TEST_F(FinderMenus, AnOpenedMenuIsReportedWithTheDriveTheLoadTimeAndTheItemsCloudAndLocalPaths)
{
    configure(Configuration::enabled);
    ASSERT_FALSE(menu.itemsForSelection(select({{"Docs/a.txt", false}})).empty());
    auto opened = fired("OpenedContextMenuAnalyticsEvent");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["name"], "opened_context_menu");
    EXPECT_EQ(opened[0]["module"], "context_menu");
    EXPECT_EQ(opened[0]["driveID"], "d1");
    // Compares the whole array, so a second item or an additional key fails too. The extension is
    // written without its dot.
    EXPECT_EQ(opened[0]["itemsSelected"],
              (nlohmann::json{{{"type", "file"}, {"cloud_path", "/Shared/Docs/a.txt"}, {"local_path", (home / "Docs" / "a.txt").string()},
                               {"extension", "txt"}}}));
    // The load time is sent as text. Reading it as a string throws if it ever becomes a JSON
    // number, and stod throws if the text does not start with a number.
    auto loadTime = opened[0]["loadTime"].get<std::string>();
    EXPECT_GE(std::stod(loadTime), 0.0) << loadTime;
    EXPECT_NE(loadTime.find('.'), std::string::npos) << loadTime;  // milliseconds with their fraction

    // A local folder belongs to no drive: the event has no drive id.
    ASSERT_FALSE(menu.itemsForSelection(select({{"Plain", true}})).empty());
    // `fired` goes through everything sent since the start, so the first event is still at 0 and
    // the new one is at 1.
    opened = fired("OpenedContextMenuAnalyticsEvent");
    ASSERT_EQ(opened.size(), 2u);
    // Asked with contains, because operator[] on a non-const JSON object would add the missing key
    // as null.
    EXPECT_FALSE(opened[1].contains("driveID"));
    EXPECT_EQ(opened[1]["itemsSelected"][0]["type"], "folder");
    EXPECT_FALSE(opened[1]["itemsSelected"][0].contains("extension"));
}

TEST_F(FinderMenus, ConnectAndDisconnectClicksAreReportedAlsoWhenTheDriveIsGone)
{
    configure(Configuration::enabled);
    // True although the service has no client: the result does not tell that a request reached the
    // application.
    EXPECT_TRUE(menu.perform("connectFolder", select({{"Plain", true}})));
    auto docs = select({{"Docs", true}});
    EXPECT_TRUE(menu.perform("disconnectFolder", docs));
    // The drive goes before the click: nothing can be sent, the click is reported without a drive.
    mirror->finderSyncServiceDidReceiveMountedDrives(nlohmann::json::object());
    // The same selection that succeeded before now fails, so the path is looked up at the click
    // and not when the selection was made.
    EXPECT_FALSE(menu.perform("disconnectFolder", docs));

    auto clicks = fired("ContextMenuAnalyticsEvent");
    // Three events for two successful clicks: the failed one counts as well.
    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_EQ(clicks[0]["name"], "clicked_connected_folder");
    EXPECT_EQ(clicks[0]["menuItemLabel"], "Connect to Orvane...");
    EXPECT_FALSE(clicks[0].contains("driveID"));
    EXPECT_EQ(clicks[1]["name"], "clicked_disconnected_folder");
    EXPECT_EQ(clicks[1]["menuItemLabel"], "Disconnect from Orvane (Work)");
    EXPECT_EQ(clicks[1]["driveID"], "d1");
    EXPECT_EQ(clicks[1]["itemsSelected"][0]["cloud_path"], "/Shared/Docs");
    EXPECT_EQ(clicks[2]["name"], "clicked_disconnected_folder");
    EXPECT_FALSE(clicks[2].contains("driveID"));
}

namespace {

// One click on a single selected item. `identifier` also names the test, so it must be unique
// among the rows.
struct ClickCase {
    const char* identifier;
    const char* selection;  // below the home folder
    bool directory;
    const char* eventName;  // "" when the click reports nothing
    const char* label;
};

void PrintTo(const ClickCase& entry, std::ostream* out) { *out << entry.identifier; }

// These tests do not call configure, so the rows hold with no cloud configuration in the mirror.
class FinderMenuClicks : public FinderMenus, public ::testing::WithParamInterface<ClickCase> {};

// The four offline identifiers share one title and differ in their event name. Items come both
// from the drive's volume and from the connected folder, and both kinds must lead to drive "d1".
const ClickCase kClickCases[] = {
    {"subscribe", "Orvane/Work/A", true, "clicked_sync_for_offline_access", "Sync for offline access"},
    {"unsubscribe", "Orvane/Work/A", true, "clicked_unsync_for_offline_access", "Sync for offline access"},
    {"include", "Orvane/Work/A", true, "clicked_include_for_offline_access", "Sync for offline access"},
    {"exclude", "Orvane/Work/A", true, "clicked_exclude_for_offline_access", "Sync for offline access"},
    {"viewLinkOptions", "Docs/a.txt", false, "clicked_share_link", "View link options"},
    {"copyLink", "Docs/a.txt", false, "clicked_copy_link_default_options", "Copy link (default options)"},
    {"copyDirectLink", "Docs/a.txt", false, "clicked_copy_direct_link", "Copy direct link"},
    {"viewInCloud", "Orvane/Work/A", true, "clicked_view_in_cloud", "View in cloud"},
    {"searchInFolder", "Docs/Sub", true, "clicked_search_in_folder", "Search in this folder..."},
    {"manageOfflineFolders", "Orvane/Work", true, "", ""},
};

}  // namespace

TEST_P(FinderMenuClicks, EachClickReportsItsEventWithTheEntrysTitleAndTheItemsDrive)
{
    const auto& click = GetParam();
    // Performs the click without asking for the entries first: an identifier and a selection are
    // enough.
    EXPECT_TRUE(menu.perform(click.identifier, select({{click.selection, click.directory}})));
    auto clicks = fired("ContextMenuAnalyticsEvent");
    // Returns before the checks below, which read clicks[0]; the row's empty label is therefore
    // not compared.
    if (std::string(click.eventName).empty()) {
        EXPECT_TRUE(clicks.empty());
        return;
    }
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0]["name"], click.eventName);
    EXPECT_EQ(clicks[0]["module"], "context_menu");
    EXPECT_EQ(clicks[0]["menuItemLabel"], click.label);
    EXPECT_EQ(clicks[0]["driveID"], "d1");
    ASSERT_EQ(clicks[0]["itemsSelected"].size(), 1u);
    EXPECT_EQ(clicks[0]["itemsSelected"][0]["local_path"], (home / click.selection).string());
}

INSTANTIATE_TEST_SUITE_P(Table, FinderMenuClicks, ::testing::ValuesIn(kClickCases),
                         [](const auto& info) { return std::string(info.param.identifier); });
