// The nautilus module as nautilus drives it: file infos (a fake NautilusFileInfo that records emblems,
// attributes and invalidations) asked for their badges and menus, while a real IPC server plays the
// application and publishes changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "FinderExtension/Module/OrvaneFinderSyncProvider.h"
#include "tests/FinderExtension/FinderTestDrives.h"
#include "tests/support/FakeApplicationIPC/FakeApplicationIPC.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

namespace fs = std::filesystem;

// A file info as nautilus would hand it: a location and a kind; it records what the module sets.
struct FakeFileInfo {
    // Has to stay the first member: GObject treats a pointer to the instance as a pointer to its
    // parent, and the casts in this file rely on the two addresses being equal.
    GObject parent_instance;
    // A reference owned by the info, taken in makeInfo and dropped in fakeFinalize.
    GFile* location;
    gboolean directory;
    // Held by pointer because GObject hands out zero-filled memory and runs no C++ constructor or
    // destructor. makeInfo creates the containers and fakeFinalize deletes them.
    std::vector<std::string>* emblems;
    std::map<std::string, std::string>* attributes;
    // Starts at 0 through GObject's zero-filled memory. The fake just counts up; a test that wants
    // a fresh start sets it back itself.
    int invalidations;
};
struct FakeFileInfoClass {
    GObjectClass parent_class;
};

namespace {

GType fakeFileInfoType();
// An unchecked cast, valid for objects created by makeInfo and no others.
FakeFileInfo* asFake(NautilusFileInfo* info) { return reinterpret_cast<FakeFileInfo*>(info); }

// Returns a new reference, as the interface's contract gives the caller one to release. Without
// the ref, that release would take away the one the fake owns.
GFile* fakeGetLocation(NautilusFileInfo* info) { return G_FILE(g_object_ref(asFake(info)->location)); }
gboolean fakeIsDirectory(NautilusFileInfo* info) { return asFake(info)->directory; }
// Appends without looking for duplicates, so two updates with no clearing between them leave two
// emblems.
void fakeAddEmblem(NautilusFileInfo* info, const char* emblem) { asFake(info)->emblems->push_back(emblem); }
void fakeAddStringAttribute(NautilusFileInfo* info, const char* name, const char* value)
{
    (*asFake(info)->attributes)[name] = value;
}
// Forgets what the module had set, as an invalidated file is to be asked for again. The next
// update therefore starts from nothing, and the tests can compare with a list of exactly one
// emblem.
void fakeInvalidate(NautilusFileInfo* info)
{
    auto* fake = asFake(info);
    ++fake->invalidations;
    fake->emblems->clear();
    fake->attributes->clear();
}

// Fills the five slots that these tests rely on. If the module starts to use another function of
// the interface, it needs its fake here.
void fakeInterfaceInit(gpointer iface, gpointer)
{
    auto* file = static_cast<NautilusFileInfoInterface*>(iface);
    file->get_location = fakeGetLocation;
    file->is_directory = fakeIsDirectory;
    file->add_emblem = fakeAddEmblem;
    file->add_string_attribute = fakeAddStringAttribute;
    file->invalidate_extension_info = fakeInvalidate;
}

// Runs when the last reference goes, after GObject has told the holders of weak references. The
// own fields are released first and the parent's finalize is called last, since it ends the
// GObject part of the instance.
void fakeFinalize(GObject* object)
{
    auto* fake = reinterpret_cast<FakeFileInfo*>(object);
    g_object_unref(fake->location);
    delete fake->emblems;
    delete fake->attributes;
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

void fakeClassInit(gpointer klass, gpointer) { G_OBJECT_CLASS(klass)->finalize = fakeFinalize; }

// Registers the type at the first call and returns the stored id afterwards, because a type name
// can be registered once per process and the tests of this program share one.
GType fakeFileInfoType()
{
    static GType type = 0;
    if (!type) {
        // The sizes tell GObject how much memory to reserve for the class and for each instance;
        // being taken with sizeof, they follow when a field is added.
        static const GTypeInfo info = {sizeof(FakeFileInfoClass), nullptr, nullptr, fakeClassInit, nullptr, nullptr,
                                       sizeof(FakeFileInfo), 0, nullptr, nullptr};
        static const GInterfaceInfo iface = {fakeInterfaceInit, nullptr, nullptr};
        type = g_type_register_static(G_TYPE_OBJECT, "OrvaneTestFakeFileInfo", &info, GTypeFlags(0));
        // Attached before the first instance exists, so that each fake passes the
        // NAUTILUS_FILE_INFO cast and has the functions above.
        g_type_add_interface_static(type, NAUTILUS_TYPE_FILE_INFO, &iface);
    }
    return type;
}

// Gives the caller one reference to release. The path need not exist, since creating a GFile
// touches no disk; several tests use files that were never made.
FakeFileInfo* makeInfo(const fs::path& path, bool directory)
{
    auto* fake = static_cast<FakeFileInfo*>(g_object_new(fakeFileInfoType(), nullptr));
    fake->location = g_file_new_for_path(path.c_str());
    fake->directory = directory;
    fake->emblems = new std::vector<std::string>();
    fake->attributes = new std::map<std::string, std::string>();
    return fake;
}

// Nothing else runs a main loop here, so work the module has queued on the default context happens
// when this is called. FALSE keeps it from blocking: it returns once nothing is ready.
void iterateMainLoop()
{
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// `name` and `label` are copies, while `item` is borrowed and is valid until the list given to
// flatten is freed. Clicks must come before that.
struct MenuEntry {
    std::string name;
    std::string label;
    bool sensitive;
    NautilusMenuItem* item;
};

// The menu's entries, submenus flattened after their parent.
std::vector<MenuEntry> flatten(GList* items)
{
    std::vector<MenuEntry> entries;
    // A null list is GLib's empty list, so a selection without a menu simply yields no entries.
    for (GList* node = items; node; node = node->next) {
        auto* item = NAUTILUS_MENU_ITEM(node->data);
        char* name = nullptr;
        char* label = nullptr;
        // Must be a gboolean: g_object_get writes an int through the pointer, which is more than a
        // bool can hold.
        gboolean sensitive = FALSE;
        NautilusMenu* submenu = nullptr;
        // Hands out copies of the two strings and a reference to the submenu, which are released
        // below. The final null ends the argument list.
        g_object_get(item, "name", &name, "label", &label, "sensitive", &sensitive, "menu", &submenu, nullptr);
        entries.push_back({name, label, sensitive != FALSE, item});
        g_free(name);
        g_free(label);
        if (submenu) {
            GList* children = nautilus_menu_get_items(submenu);
            for (auto& child : flatten(children))
                entries.push_back(child);
            // Drops the references of this list. The child items stay alive through their submenu,
            // which the parent item still holds, so the borrowed pointers remain usable.
            nautilus_menu_item_list_free(children);
            g_object_unref(submenu);
        }
    }
    return entries;
}

// Starts a fresh fake application and a fresh provider for each test. The provider learns about
// drives, synced paths and folders over IPC, so tests first wait for an emblem that proves the
// answers have arrived.
class FinderModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = FakeApplicationIPC::start(folder.path());
        ASSERT_TRUE(fake);
        fs::create_directories(mount / "A" / "B");
        // The replies are set before the provider is given the ports file, so whatever it asks for
        // on connecting finds its answer ready.
        fake->setReply("drives_mounted", finderTestDrives("d1", "Work", mount.string(), "/Shared"));
        // One subscribed path gives two badges: "A/B" itself gets the checkmark, and its parent
        // "A" the partly-synced emblem.
        fake->setReply("offline_loadSubscribedPaths",
                       nlohmann::json{{"driveId", "d1"}, {"subscribedPaths", {{{"path", "/Shared/A/B"}, {"status", 1}}}}});
        // A connected folder outside the mount. It exists here just as a path in the reply; the
        // test that needs the directory creates it.
        fake->setReply("offline_loadConnectedFolders",
                       nlohmann::json{{"driveId", "d1"},
                                      {"connectedFolders", {{{"localPath", (folder.path() / "Local").string()},
                                                             {"cloudPath", "/Shared/Local"}}}}});
        fake->setReply("cloud_configurations_load_configurations",
                       nlohmann::json{{"acme.orvane.test", {{"7", {{"connectedFoldersEnabled", true}}}}}});
        fake->setReply("drives_load_vortiq_synced_folders", nlohmann::json{{"driveId", "d1"}, {"folders", {"/Shared/V"}}});
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before the provider is told of it.
        std::ofstream(folder.path() / "ipcPorts.json")
            << nlohmann::json{{"api", fake->apiEndpoint()}, {"notifications", fake->notifyEndpoint()}}.dump();
        // Comes before the object is created from the type. SetUp runs for each test, so this call
        // is repeated within one process.
        orvane_finder_sync_provider_register(nullptr);
        provider = ORVANE_FINDER_SYNC_PROVIDER(g_object_new(ORVANE_TYPE_FINDER_SYNC_PROVIDER, nullptr));
        orvane_finder_sync_provider_use_ports_file(provider, folder.path() / "ipcPorts.json", folder.path());
    }
    // The infos go first, so that their release is noticed by a provider that still exists.
    void TearDown() override
    {
        for (auto* info : infos)
            g_object_unref(info);
        g_object_unref(provider);
    }
    // Keeps the reference in `infos` until TearDown, so such a file counts as shown for the whole
    // test. A test that has to release a file earlier calls makeInfo and drops the reference
    // itself.
    FakeFileInfo* info(const fs::path& path, bool directory = false)
    {
        infos.push_back(makeInfo(path, directory));
        return infos.back();
    }
    void update(FakeFileInfo* file)
    {
        // The module answers at once and never calls the completion back.
        GClosure* done = g_cclosure_new(G_CALLBACK(+[] {}), nullptr, nullptr);
        // A new closure has a floating reference. ref makes the count 2, sink takes the floating
        // one away and leaves 1, which is ours until the unref at the end.
        g_closure_ref(done);
        g_closure_sink(done);
        NautilusOperationHandle* handle = nullptr;
        EXPECT_EQ(nautilus_info_provider_update_file_info(NAUTILUS_INFO_PROVIDER(provider), NAUTILUS_FILE_INFO(file),
                                                          done, &handle),
                  NAUTILUS_OPERATION_COMPLETE);
        g_closure_unref(done);
    }
    // Asks as nautilus does until the expected emblem comes (the application's answers are on their way).
    bool updateUntilEmblem(FakeFileInfo* file, const std::string& emblem)
    {
        // Each pass first lets arrived answers in, then clears the emblems and asks again; without
        // the clearing, emblems of earlier passes would pile up. The result is false when the wait
        // runs out.
        return waitFor([&] {
            iterateMainLoop();
            file->emblems->clear();
            update(file);
            return !file->emblems->empty() && file->emblems->back() == emblem;
        });
    }

    // Declared first and so destroyed last, after the fake application that was started in it.
    TemporaryFolder folder{"orvane-finder-module"};
    fs::path mount = folder.path() / "mnt";
    std::unique_ptr<FakeApplicationIPC> fake;
    OrvaneFinderSyncProvider* provider = nullptr;
    std::vector<FakeFileInfo*> infos;
};

}  // namespace

TEST_F(FinderModuleTest, FilesGetEmblemsAndLabelsAndChangesInvalidateThem)
{
    auto* a = info(mount / "A", true);
    // Also the sign that the drive and its subscribed paths are known, so the files after it need
    // a single update.
    ASSERT_TRUE(updateUntilEmblem(a, "orvane-badge-partially-sync"));
    EXPECT_EQ((*a->attributes)[ORVANE_FINDER_SYNC_BADGE_ATTRIBUTE], "Partially synced for offline access");

    auto* b = info(mount / "A" / "B", true);
    update(b);
    EXPECT_EQ(*b->emblems, std::vector<std::string>{"orvane-badge-checkmark"});
    EXPECT_EQ((*b->attributes)[ORVANE_FINDER_SYNC_BADGE_ATTRIBUTE], "Synced for offline access");

    // Lies on the drive like "A", yet gets neither an emblem nor an attribute.
    auto* hidden = info(mount / ".fuse_hidden0001");
    update(hidden);
    EXPECT_TRUE(hidden->emblems->empty());
    EXPECT_TRUE(hidden->attributes->empty());

    auto* local = info(folder.path() / "Local" / "x" / "y.txt");
    ASSERT_TRUE(updateUntilEmblem(local, "orvane-badge-checkmark"));  // the connected folders come late
    // The emblem is the same as for a synced folder; the text is what tells a connected folder
    // apart.
    EXPECT_EQ((*local->attributes)[ORVANE_FINDER_SYNC_BADGE_ATTRIBUTE], "Connected folder");
    // Loading may have invalidated this file already. Counting starts again here, so the later
    // check for 0 speaks of the upload alone.
    local->invalidations = 0;

    // Has no badge at first, so the upload brings a real change from nothing to the upload emblem.
    auto* upload = info(mount / "u.bin");
    update(upload);
    EXPECT_TRUE(upload->emblems->empty());
    // An upload starts: the application publishes it, the module invalidates only that file's info.
    ASSERT_TRUE(waitFor([&] {
        // Published again on each pass, so the test does not depend on the module already
        // listening at the first message.
        fake->publish("upload_status", {{"created", {{{"driveId", "d1"}, {"path", "/Shared/u.bin"}}}},
                                        {"finished", nlohmann::json::array()}});
        iterateMainLoop();
        return upload->invalidations > 0;
    }, std::chrono::seconds(10), std::chrono::milliseconds(50)));
    // The invalidation emptied the fake's emblems, so exactly one is expected after asking again.
    update(upload);
    EXPECT_EQ(*upload->emblems, std::vector<std::string>{"orvane-badge-upload"});
    // Files whose badge stayed are left alone.
    EXPECT_EQ(b->invalidations, 0);
    EXPECT_EQ(local->invalidations, 0);

    // The upload is skipped: the error badge.
    ASSERT_TRUE(waitFor([&] {
        // The counter was not set back, so it still holds the invalidation from the upload's
        // start; the wait below asks for more than 1.
        fake->publish("upload_status", {{"created", nlohmann::json::array()},
                                        {"finished", {{{"driveId", "d1"}, {"path", "/Shared/u.bin"}, {"skipped", true}}}}});
        iterateMainLoop();
        return upload->invalidations > 1;
    }, std::chrono::seconds(10), std::chrono::milliseconds(50)));
    update(upload);
    EXPECT_EQ(*upload->emblems, std::vector<std::string>{"orvane-badge-error"});
    EXPECT_EQ((*upload->attributes)[ORVANE_FINDER_SYNC_BADGE_ATTRIBUTE], "Skipped");
}

TEST_F(FinderModuleTest, ApplianceSyncedFoldersLoadAtConnectionAndTheirUpdatesInvalidateOnlyTheFilesWhoseBadgeMoves)
{
    auto* inside = info(mount / "V" / "doc.txt");
    // Once this badge is there, the files below are asked a single time.
    ASSERT_TRUE(updateUntilEmblem(inside, "orvane-badge-vortiq-synced"));  // the drive's last load
    EXPECT_EQ((*inside->attributes)[ORVANE_FINDER_SYNC_BADGE_ATTRIBUTE], "Stored in Vortiq");
    auto* a = info(mount / "A", true);
    update(a);
    EXPECT_EQ(*a->emblems, std::vector<std::string>{"orvane-badge-partially-sync"});
    auto* b = info(mount / "A" / "B", true);
    update(b);
    EXPECT_EQ(*b->emblems, std::vector<std::string>{"orvane-badge-checkmark"});
    // "/Shared/Vx/doc.txt" begins with the text "/Shared/V" but does not lie in that folder. It
    // must stay without a badge, so folders have to be matched by whole path parts.
    auto* neighbour = info(mount / "Vx" / "doc.txt");
    update(neighbour);
    EXPECT_TRUE(neighbour->emblems->empty());
    auto* wide = info(mount / "Wide" / "x.txt");
    update(wide);
    EXPECT_TRUE(wide->emblems->empty());

    ASSERT_TRUE(waitFor([&] {
        // One message changes three files in different ways: "Wide" gains a badge, "V" loses its
        // badge, and "A" changes from partly synced to the appliance one. The wait ends when all
        // three were invalidated.
        fake->publish("drives_vortiq_synced_folders_update",
                      {{"driveId", "d1"}, {"added", {"/Shared/Wide", "/Shared/A"}}, {"removed", {"/Shared/V"}}});
        iterateMainLoop();
        return wide->invalidations > 0 && inside->invalidations > 0 && a->invalidations > 0;
    }, std::chrono::seconds(10), std::chrono::milliseconds(50)));
    update(wide);
    EXPECT_EQ(*wide->emblems, std::vector<std::string>{"orvane-badge-vortiq-synced"});
    update(inside);
    EXPECT_TRUE(inside->emblems->empty());
    // Reading through operator[] gives "" both for an attribute set to empty and for one not set,
    // so either passes.
    EXPECT_EQ((*inside->attributes)[ORVANE_FINDER_SYNC_BADGE_ATTRIBUTE], "");
    update(a);  // the appliance badge comes before the partly-synced one, a sync status before it
    EXPECT_EQ(*a->emblems, std::vector<std::string>{"orvane-badge-vortiq-synced"});
    // "A/B" lies inside the newly added "A", but its own sync status comes first, so its badge
    // does not move and it must not be invalidated.
    EXPECT_EQ(b->invalidations, 0);
    EXPECT_EQ(neighbour->invalidations, 0);
}

// Counts the infos the provider knows while references are dropped one by one; a strong reference
// in the provider would keep the counts from falling.
TEST_F(FinderModuleTest, FileInfosAreHeldWeaklyAndFoldersCountAsShownUntilAllAreReleased)
{
    auto* a = info(mount / "A", true);
    ASSERT_TRUE(updateUntilEmblem(a, "orvane-badge-partially-sync"));
    // Made without `info`, so the test owns the sole lasting references and can let these two go.
    auto* first = makeInfo(mount / "A" / "one.txt", false);
    auto* second = makeInfo(mount / "A" / "two.txt", false);
    update(first);
    update(second);
    // "A", "one.txt" and "two.txt". They lie in two folders: "A" in mnt, the two files in mnt/A.
    EXPECT_EQ(orvane_finder_sync_provider_held_count(provider), 3u);
    EXPECT_EQ(orvane_finder_sync_provider_shown_folder_count(provider), 2u);  // mnt and mnt/A
    g_object_unref(first);
    // "two.txt" still keeps mnt/A shown.
    EXPECT_EQ(orvane_finder_sync_provider_shown_folder_count(provider), 2u);
    g_object_unref(second);  // nautilus released every item of mnt/A
    // What remains is "A", held by the fixture, and with it the folder mnt.
    EXPECT_EQ(orvane_finder_sync_provider_held_count(provider), 1u);
    EXPECT_EQ(orvane_finder_sync_provider_shown_folder_count(provider), 1u);
}

TEST_F(FinderModuleTest, EachBadgedFilesURLIsRememberedUntilItsFolderIsNoLongerShown)
{
    auto url = [](const fs::path& path) { return "file://" + path.string(); };  // plain names: nothing escaped
    // Sorted here, so the test does not depend on the order in which the provider returns its
    // URLs.
    auto badged = [&] {
        auto urls = orvane_finder_sync_provider_badged_urls(provider);
        std::sort(urls.begin(), urls.end());
        return urls;
    };
    auto* a = info(mount / "A", true);
    ASSERT_TRUE(updateUntilEmblem(a, "orvane-badge-partially-sync"));
    auto* first = makeInfo(mount / "A" / "one.txt", false);
    auto* second = makeInfo(mount / "A" / "two.txt", false);
    // Another folder whose name differs only in case: the volume tells them apart.
    auto* other = makeInfo(mount / "a" / "three.txt", false);
    // Gets no badge, so its URL must not turn up although its folder is shown.
    auto* hidden = makeInfo(mount / "a" / ".fuse_hidden0002", false);
    for (auto* file : {first, second, other, hidden})
        update(file);
    // The sort compares bytes, so "A" comes before "a", and a folder's URL before those of the
    // files in it.
    EXPECT_EQ(badged(), (std::vector<std::string>{url(mount / "A"), url(mount / "A" / "one.txt"),
                                                  url(mount / "A" / "two.txt"), url(mount / "a" / "three.txt")}));
    g_object_unref(first);
    EXPECT_EQ(badged().size(), 4u);  // mnt/A is still shown
    g_object_unref(second);
    // With the last file of mnt/A both its URLs go at once, also that of "one.txt", which was
    // released earlier. The URL of "A" itself stays, because it belongs to mnt.
    EXPECT_EQ(badged(), (std::vector<std::string>{url(mount / "A"), url(mount / "a" / "three.txt")}));
    g_object_unref(hidden);
    g_object_unref(other);
    EXPECT_EQ(badged(), std::vector<std::string>{url(mount / "A")});
}

TEST_F(FinderModuleTest, MenusOfferThePartsItemsAndEachReachesTheApplication)
{
    auto* a = info(mount / "A", true);
    ASSERT_TRUE(updateUntilEmblem(a, "orvane-badge-partially-sync"));
    // Subscribed by the reply in SetUp, hence the check mark in the first label and the
    // "unsubscribe" name of the entry clicked below.
    auto* b = info(mount / "A" / "B", true);

    // The list borrows the info. g_list_free releases just the list's nodes, while the returned
    // items are freed with their references by nautilus_menu_item_list_free.
    GList* files = g_list_append(nullptr, b);
    GList* items = nautilus_menu_provider_get_file_items(NAUTILUS_MENU_PROVIDER(provider), files);
    auto entries = flatten(items);
    std::vector<std::string> labels;
    for (const auto& entry : entries)
        labels.push_back(entry.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"✓ Sync for offline access", "Share", "View link options",
                                                "Copy link (default options)", "Copy direct link", "View in cloud",
                                                "Search in this folder..."}));
    // The items are activated while the list still owns them; after it is freed, `entries` holds
    // dangling item pointers beside its copied names.
    for (const auto& entry : entries)
        if (entry.name == "OrvaneFinderSync::unsubscribe" || entry.name == "OrvaneFinderSync::copyLink")
            nautilus_menu_item_activate(entry.item);
    nautilus_menu_item_list_free(items);
    g_list_free(files);
    // Waits until both requests have arrived, in whichever order. Each comparison adds 0 or 1, so
    // two matching calls give 2.
    ASSERT_TRUE(fake->waitFor([](const auto& calls) {
        int found = 0;
        for (const auto& call : calls)
            found += call.method == "offline_unsubscribePath" || call.method == "uiaction_copy_link_action";
        return found == 2;
    }, std::chrono::seconds(10)));
    auto unsubscribe = fake->callsOf("offline_unsubscribePath");
    // The application is given the cloud path, not the local one, and a list even for a single
    // path.
    EXPECT_EQ(unsubscribe[0].params, (nlohmann::json{{"paths", {"/Shared/A/B"}}, {"driveId", "d1"}}));
    auto copy = fake->callsOf("uiaction_copy_link_action");
    EXPECT_EQ(copy[0].params, (nlohmann::json{{"driveId", "d1"}, {"path", "/Shared/A/B"}, {"type", true}}));

    // The drive's own folder offers only the offline manager; a file outside every drive nothing.
    auto* root = info(mount, true);
    files = g_list_append(nullptr, root);
    items = nautilus_menu_provider_get_file_items(NAUTILUS_MENU_PROVIDER(provider), files);
    entries = flatten(items);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].label, "Manage offline folders");
    EXPECT_TRUE(entries[0].sensitive);
    nautilus_menu_item_list_free(items);
    g_list_free(files);

    auto* outside = info(folder.path() / "notes.txt");
    files = g_list_append(nullptr, outside);
    // Null is the empty list, so there are no items to free.
    EXPECT_EQ(nautilus_menu_provider_get_file_items(NAUTILUS_MENU_PROVIDER(provider), files), nullptr);
    g_list_free(files);
}

TEST_F(FinderModuleTest, PartnerActionsOfTheSelectionJoinTheMenuAndAClickSendsItsEntryBack)
{
    // Has more fields than the menu shows. They matter at the end, where the entry sent back must
    // equal this object. A `collaborationDefault` of 1 puts it at the top of the menu as well.
    const nlohmann::json coEdit{{"appId", "gdocs"}, {"entryActionId", "docsEdit"}, {"text", "Co-edit in Docs"}, {"actionType", "open"},
                                {"collaboration", true}, {"collaborationDefault", 1}, {"enabled", true}, {"lockOwner", nlohmann::json::object()},
                                {"sizeLimitation", ""}, {"collaborationProviderName", "Google"}, {"iconURL", ""}, {"tooltip", ""}};
    // Disabled, so it must appear as "(off)" and not be left out.
    const nlohmann::json shareIt{{"appId", "sharer"}, {"entryActionId", "send"}, {"text", "Send with Sharer"}, {"actionType", "share"},
                                 {"collaboration", false}, {"collaborationDefault", 0}, {"enabled", false}};
    // An action type of "unknown" does not drop the entry: "Sign" is still expected in the menu.
    const nlohmann::json other{{"appId", "sign"}, {"entryActionId", "sign"}, {"text", "Sign"}, {"actionType", "unknown"},
                               {"collaboration", false}, {"collaborationDefault", 0}, {"enabled", true}};
    // Set before the menu is asked for, because the question to the application goes out while the
    // menu is being built.
    fake->setReply("uiaction_load_integration_actions", nlohmann::json{{"partnerIntegrationActions", {coEdit, shareIt, other}}});
    auto* a = info(mount / "A", true);
    ASSERT_TRUE(updateUntilEmblem(a, "orvane-badge-partially-sync"));
    std::ofstream(mount / "A" / "report.docx") << "report";
    auto* report = info(mount / "A" / "report.docx");

    GList* files = g_list_append(nullptr, report);
    GList* items = nautilus_menu_provider_get_file_items(NAUTILUS_MENU_PROVIDER(provider), files);
    auto entries = flatten(items);
    std::vector<std::string> labels;
    for (const auto& entry : entries)
        labels.push_back(entry.label + (entry.sensitive ? "" : " (off)"));
    // The default co-editing action at the top, then the open-with submenu, the other action, and the
    // share action after the link entries.
    EXPECT_EQ(labels, (std::vector<std::string>{"Co-edit in Docs", "Open with", "Co-edit in Docs", "Sign", "Share", "View link options",
                                                "Copy link (default options)", "Copy direct link", "Send with Sharer (off)",
                                                "View in cloud"}));
    auto asked = fake->callsOf("uiaction_load_integration_actions");
    ASSERT_FALSE(asked.empty());
    // Looks at the latest request, since the number of earlier ones is left open. The selection is
    // sent as cloud paths.
    EXPECT_EQ(asked.back().params, (nlohmann::json{{"driveId", "d1"}, {"selectedItems", {"/Shared/A/report.docx"}}}));
    ASSERT_EQ(entries.size(), labels.size());
    // The first entry is the one at the top of the menu; its twin in the submenu carries the same
    // label.
    nautilus_menu_item_activate(entries[0].item);
    nautilus_menu_item_list_free(items);
    g_list_free(files);
    // The entry goes back unchanged, by its kind.
    ASSERT_TRUE(fake->waitFor([](const auto& calls) {
        for (const auto& call : calls)
            if (call.method == "uiaction_collaboration_action")
                return true;
        return false;
    }, std::chrono::seconds(10)));
    auto coEditing = fake->callsOf("uiaction_collaboration_action");
    // Compared as a whole, so a dropped key, an empty text left out or a changed type would fail.
    EXPECT_EQ(coEditing[0].params, (nlohmann::json{{"integrationAction", coEdit}, {"driveId", "d1"}}));
    // The click is reported as a partner-integration event naming the partner's entry.
    nlohmann::json reported;
    // `reported` stays null until the event is found, which is also the condition for ending the
    // wait. The event is text inside the parameters and is parsed again.
    ASSERT_TRUE(fake->waitFor([&](const auto& calls) {
        for (const auto& call : calls)
            if (call.method == "analytics_fireEvent" && call.params.value("kind", "") == "PartnerIntegrationAnalyticsEvent")
                reported = nlohmann::json::parse(call.params.value("data", "{}"));
        return !reported.is_null();
    }, std::chrono::seconds(10)));
    EXPECT_EQ(reported["name"], "clicked_partner_integration");
    EXPECT_EQ(reported["driveID"], "d1");
    EXPECT_EQ(reported["menuItemLabel"], "Co-edit in Docs");
    EXPECT_EQ(reported["appId"], "gdocs");
    EXPECT_EQ(reported["entryActionId"], "docsEdit");
    EXPECT_EQ(reported["itemsSelected"][0]["cloud_path"], "/Shared/A/report.docx");

    // Without an answer in time the menu comes without partner actions.
    fake->setReply("uiaction_load_integration_actions", std::nullopt);
    files = g_list_append(nullptr, report);
    items = nautilus_menu_provider_get_file_items(NAUTILUS_MENU_PROVIDER(provider), files);
    entries = flatten(items);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].label, "Share");
    nautilus_menu_item_list_free(items);
    g_list_free(files);
}

TEST_F(FinderModuleTest, LocalFoldersAreConnectedAndConnectedFoldersDisconnectedFromTheMenuAndEachMenuAndClickIsReported)
{
    // Set before the first menu, with the temporary folder as the upper folder, so that "Plain"
    // and "Local" lie below it.
    orvane_finder_sync_provider_use_folders(provider, folder.path(), folder.path() / "support");
    fs::create_directories(folder.path() / "Plain");
    fs::create_directories(folder.path() / "Local" / "x");
    auto* inside = info(folder.path() / "Local" / "x", true);
    ASSERT_TRUE(updateUntilEmblem(inside, "orvane-badge-checkmark"));  // the connected folders have arrived
    // Opens one menu, stores its labels and clicks its last entry if that one is enabled. A call
    // can therefore cause two events, the opening and the click. The click comes before the list
    // is freed.
    auto menuOf = [&](FakeFileInfo* file, std::vector<std::string>& labels) {
        GList* files = g_list_append(nullptr, file);
        GList* items = nautilus_menu_provider_get_file_items(NAUTILUS_MENU_PROVIDER(provider), files);
        auto entries = flatten(items);
        labels.clear();
        for (const auto& entry : entries)
            labels.push_back(entry.label + (entry.sensitive ? "" : " (off)"));
        // Connect and Disconnect are last in their menus. The check for emptiness has to come
        // first, as back() on an empty vector is undefined.
        if (!entries.empty() && entries.back().sensitive)
            nautilus_menu_item_activate(entries.back().item);
        nautilus_menu_item_list_free(items);
        g_list_free(files);
    };

    std::vector<std::string> labels;
    menuOf(info(folder.path() / "Plain", true), labels);
    EXPECT_EQ(labels, std::vector<std::string>{"Connect to Orvane..."});
    ASSERT_TRUE(fake->waitFor([](const auto& calls) {
        for (const auto& call : calls)
            if (call.method == "offline_connectFolder")
                return true;
        return false;
    }, std::chrono::seconds(10)));
    // Connecting sends the local path alone: the folder does not belong to a drive yet.
    EXPECT_EQ(fake->callsOf("offline_connectFolder")[0].params, (nlohmann::json{{"path", (folder.path() / "Plain").string()}}));

    menuOf(info(folder.path() / "Local", true), labels);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back(), "Disconnect from Orvane (Work)");
    ASSERT_TRUE(fake->waitFor([](const auto& calls) {
        for (const auto& call : calls)
            if (call.method == "offline_disconnectFolder")
                return true;
        return false;
    }, std::chrono::seconds(10)));
    // The value under "cloudPath" is the folder's place in the mounted drive, mnt/Local, and not
    // "/Shared/Local".
    EXPECT_EQ(fake->callsOf("offline_disconnectFolder")[0].params,
              (nlohmann::json{{"localPath", (folder.path() / "Local").string()}, {"cloudPath", (mount / "Local").string()},
                              {"driveId", "d1"}}));
    // The last entry is disabled, so this menu is opened without a click and adds one event.
    menuOf(inside, labels);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back(), "Parent folder already connected to Orvane (off)");

    // Three menus opened and two clicks, each reported to the application's analytics as it happened.
    std::vector<std::string> reported;
    ASSERT_TRUE(fake->waitFor([&](const auto& calls) {
        // The condition runs anew over the calls recorded so far, so the list is emptied first;
        // otherwise the events of earlier passes would be counted twice.
        reported.clear();
        for (const auto& call : calls)
            if (call.method == "analytics_fireEvent")
                reported.push_back(call.params.value("kind", "") + " " +
                                   nlohmann::json::parse(call.params.value("data", "{}")).value("name", ""));
        return reported.size() >= 5;
    }, std::chrono::seconds(10)));
    // Waiting for at least five and then comparing the whole list also catches an additional event
    // that has arrived by then. The order is opening, click, opening, click, opening.
    EXPECT_EQ(reported, (std::vector<std::string>{"OpenedContextMenuAnalyticsEvent opened_context_menu",
                                                  "ContextMenuAnalyticsEvent clicked_connected_folder",
                                                  "OpenedContextMenuAnalyticsEvent opened_context_menu",
                                                  "ContextMenuAnalyticsEvent clicked_disconnected_folder",
                                                  "OpenedContextMenuAnalyticsEvent opened_context_menu"}));
}
