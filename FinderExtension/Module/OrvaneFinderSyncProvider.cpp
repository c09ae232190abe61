/*
 * Hooks the badges and the file menu into nautilus through one GObject type that implements its
 * info, menu and column provider interfaces. updateFileInfo gives a file its emblem and label and
 * notes the info in ProviderState; infoReleased takes it out again when nautilus drops it. A
 * change in the mirror goes from the IPC queue to an idle callback, whose reload invalidates the
 * infos with a different badge, so that nautilus calls updateFileInfo again. Menu entries carry a
 * copy of the selection back to the menu's perform.
 */
#include "FinderExtension/Module/OrvaneFinderSyncProvider.h"

#include <sys/stat.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Common/IPC/IPCLocations.h"
#include "Common/IPC/OrvaneDriveIPCConfiguration.h"
#include "Common/Logger/DKLogger.h"
#include "FinderExtension/Badges/DKFinderBadge.h"
#include "FinderExtension/Badges/DKFinderSyncMirror.h"
#include "FinderExtension/Menus/DKFinderMenu.h"
#include "FinderExtension/Service/DKFinderSyncService.h"

namespace fs = std::filesystem;

namespace {

struct ProviderState;

// One file info nautilus handed us, held weakly: nautilus owns it, and its finalization tells us that
// nautilus no longer shows the file.
struct HeldInfo {
    // A plain pointer is enough: releaseAll removes the weak references before the state is
    // deleted, so no callback meets a dead state.
    ProviderState* state = nullptr;
    GObject* object = nullptr;
    std::string path;
    std::string folder;
    // The badge last handed to nautilus; reload compares the mirror's current badge with it to
    // find infos that need a new request.
    std::string badge;
    // Whether a badge was set (a file whose badge is never touched has none).
    bool badged = false;
};

// Lives as long as the provider; touched on the main thread only, but for the change flag.
struct ProviderState {
    std::shared_ptr<DKFinderSyncService> service;
    std::shared_ptr<DKFinderSyncMirror> mirror;
    std::unique_ptr<DKFinderMenu> menu;
    // Kept outside the menu so that each connect builds its menu with the same folders.
    DKFinderMenu::Folders folders = DKFinderMenu::Folders::standard();
    // Held by pointer because the address of each HeldInfo is the data of its weak reference and
    // must stay the same until that reference is removed or fires.
    std::map<std::string, std::unique_ptr<HeldInfo>> held;  // path -> info
    // Equals the number of entries in held for the folder; the first one touches the start marker
    // and the last one to go touches the end marker.
    std::map<std::string, int> shownFolders;                // folder -> infos held in it
    // Zero while no refresh timer runs.
    guint refreshSource = 0;
    // Shared with the IPC callbacks and idle callbacks, which may run after the provider went away.
    struct Alive {
        // Null once the provider is finalized; callbacks check it before they use the state.
        std::atomic<ProviderState*> state;
        // True from the moment a reload is queued until it starts, so further changes queue no
        // second one.
        std::atomic<bool> reloadPending = false;
    };
    std::shared_ptr<Alive> alive = std::make_shared<Alive>(this);

    void connect(const fs::path& portsFile, const fs::path& runtimeFolder);
    void disconnect();
    void releaseAll();
    void reload();
};

// Reading the marker's attributes is how the drive's daemon learns that the folder starts or stops to
// be shown; the answer itself does not matter.
void touchMarker(const std::string& folder, const char* prefix)
{
    fs::path path(folder);
    // The marker lies beside the folder: "/a/b" with "#start-observing-" gives
    // "/a/#start-observing-b". The root has no sibling, so its marker is inside it:
    // "/#start-observing-".
    fs::path marker = path.has_parent_path() && path != path.root_path()
                          ? path.parent_path() / (std::string(prefix) + path.filename().string())
                          : path / prefix;
    struct stat info {};
    (void)::stat(marker.c_str(), &info);
}

// Remembers the file URL nautilus shows for the path in the badge container.
void rememberURL(ProviderState* state, const std::string& path)
{
    // A path that cannot be turned into a URL, such as a relative one, is not remembered.
    if (char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr)) {
        state->mirror->badgeContainer().addURL(std::string(uri), path);
        g_free(uri);
    }
}

// Runs as the weak reference's callback when nautilus finalizes the info, and is called directly
// by updateFileInfo when another object takes over the path. The GObject must not be used here,
// since it may already be going away.
void infoReleased(gpointer data, GObject* /*gone*/)
{
    auto* held = static_cast<HeldInfo*>(data);
    ProviderState* state = held->state;
    // Copied because erasing the entry below frees held, while the folder is still needed
    // afterwards.
    std::string folder = held->folder;
    auto found = state->held.find(held->path);
    // The entry is erased only if it is still this info, so that a newer info for the same path
    // would stay.
    if (found != state->held.end() && found->second.get() == held)
        state->held.erase(found);
    auto shown = state->shownFolders.find(folder);
    if (shown != state->shownFolders.end() && --shown->second <= 0) {
        state->shownFolders.erase(shown);
        // The folder is no longer shown: its children's badged URLs go; nautilus asks again when it
        // shows them again.
        if (state->mirror) {
            state->mirror->badgeContainer().resetUrlAtPath(folder);
            // The container compares paths without regard to case; a folder still shown whose name
            // differs only in case keeps its items.
            for (const auto& [path, other] : state->held)
                if (other->badged && other->folder != folder && !state->mirror->badgeContainer().urlForPath(path))
                    rememberURL(state, path);
        }
        DKLogDebug("End observing directory", (nlohmann::json{{"url", folder}}));
        touchMarker(folder, "#end-observing-");
    }
}

// Drops all infos without waiting for nautilus. The weak references go first: their data are the
// HeldInfo objects freed by the clear, and an info finalized later would otherwise call back with
// a dangling pointer.
void ProviderState::releaseAll()
{
    for (auto& [path, held] : held)
        g_object_weak_unref(held->object, infoReleased, held.get());
    held.clear();
    shownFolders.clear();
}

void ProviderState::reload()
{
    // Cleared before the badges are read, so a change arriving during the reload queues another
    // one instead of being lost.
    alive->reloadPending = false;
    DKLogDebug("Badges reload start", nullptr);
    // Collected first and invalidated after the loop, so nautilus is not called while held is
    // being walked.
    std::vector<GObject*> stale;
    // The items whose URL the badge container remembers: every held info is badged when nautilus first
    // asks for it, and forgotten with the rest of its folder when the folder is no longer shown.
    auto& badged = mirror->badgeContainer();
    for (auto& [path, held] : held) {
        if (!badged.urlForPath(path))
            continue;
        auto badge = mirror->badgeForPath(path);
        // With no badge from the mirror, or the same one as before, the info is left alone.
        if (badge && *badge != held->badge) {
            held->badge = *badge;
            stale.push_back(held->object);
        }
    }
    // Nautilus asks again for the info of every invalidated file (update_file_info).
    for (auto* object : stale)
        nautilus_file_info_invalidate_extension_info(NAUTILUS_FILE_INFO(object));
    DKLogDebug("Badges reload finish", (nlohmann::json{{"invalidated", stale.size()}}));
}

// Runs once on the main loop and owns its data, a heap copy of the shared pointer, which it
// deletes whether or not the provider still exists.
gboolean reloadFromIdle(gpointer data)
{
    auto* alive = static_cast<std::shared_ptr<ProviderState::Alive>*>(data);
    if (ProviderState* state = alive->get()->state.load())
        state->reload();
    delete alive;
    return G_SOURCE_REMOVE;
}

gboolean refreshFromTimer(gpointer data)
{
    static_cast<ProviderState*>(data)->service->refresh();
    return G_SOURCE_CONTINUE;
}

// Replaces any earlier connection, so it can be called again with another ports file. The mirror
// is made the service's delegate and gets its change handler before the service connects, so the
// first answers already find their receivers.
void ProviderState::connect(const fs::path& portsFile, const fs::path& runtimeFolder)
{
    disconnect();
    service = DKFinderSyncService::create(DKDataConnectorIPCConfigurationFile(portsFile, runtimeFolder));
    mirror = std::make_shared<DKFinderSyncMirror>(service);
    menu = std::make_unique<DKFinderMenu>(mirror, service, folders);
    service->setDelegate(mirror);
    // Changes arrive on the IPC callbacks queue; the badges are handed to nautilus on its main loop,
    // one reload for any number of changes before it runs.
    std::weak_ptr<Alive> weakAlive = alive;
    // Called on the IPC queue, so it touches only the shared atomics and leaves the maps to the
    // main thread. The exchange lets one caller through: five changes before the idle callback
    // runs queue one reload.
    mirror->setChangeHandler([weakAlive] {
        auto strong = weakAlive.lock();
        if (!strong || !strong->state.load() || strong->reloadPending.exchange(true))
            return;
        g_idle_add(reloadFromIdle, new std::shared_ptr<Alive>(strong));
    });
    service->connect();
    // The timer gets the bare state pointer, so disconnect must remove it before the state is
    // deleted.
    refreshSource = g_timeout_add(DKDataConnectorMonitor::kRefreshIntervalMilliseconds, refreshFromTimer, this);
}

// Works on a state that was never connected too. The timer is stopped first because its callback
// uses the service without a check, and the change handler is cleared before the mirror is let go.
void ProviderState::disconnect()
{
    if (refreshSource)
        g_source_remove(refreshSource);
    refreshSource = 0;
    if (mirror)
        mirror->setChangeHandler(nullptr);
    menu.reset();
    mirror.reset();
    service.reset();
}

// Empty when the file has no location or its location has no local path, as with some remote
// files. The location and the raw string belong to the caller and are released here.
std::string pathOfInfo(NautilusFileInfo* file)
{
    GFile* location = nautilus_file_info_get_location(file);
    if (!location)
        return {};
    char* raw = g_file_get_path(location);
    std::string path = raw ? raw : "";
    g_free(raw);
    g_object_unref(location);
    return path;
}

// One item without a local path empties the whole selection, so the menu is never built for just a
// part of what the user selected.
std::vector<DKSelectedItemsProvider::SelectedURL> selectionOf(GList* files)
{
    std::vector<DKSelectedItemsProvider::SelectedURL> items;
    for (GList* node = files; node; node = node->next) {
        auto* file = NAUTILUS_FILE_INFO(node->data);
        auto path = pathOfInfo(file);
        if (path.empty())
            return {};
        items.push_back({path, nautilus_file_info_is_directory(file) != FALSE});
    }
    return items;
}

// What a click needs, copied when the menu is built. The weak pointer lets a menu item outlive the
// provider.
struct MenuAction {
    std::weak_ptr<ProviderState::Alive> alive;
    std::string identifier;
    std::vector<DKSelectedItemsProvider::SelectedURL> items;
};

// Does nothing when the provider has been finalized or has no menu at the moment of the click.
void menuItemActivated(NautilusMenuItem*, gpointer data)
{
    auto* action = static_cast<MenuAction*>(data);
    auto alive = action->alive.lock();
    ProviderState* state = alive ? alive->state.load() : nullptr;
    if (state && state->menu)
        state->menu->perform(action->identifier, action->items);
}

// Called by GLib when the signal's closure is destroyed, so the action is freed whether or not the
// entry was ever chosen.
void freeMenuAction(gpointer data, GClosure*) { delete static_cast<MenuAction*>(data); }

// Builds the entry and, by calling itself, its submenu. Only an enabled entry without a submenu
// gets a click handler; a parent entry just opens its children.
NautilusMenuItem* makeMenuItem(ProviderState* state, const DKFinderMenuItem& entry,
                               const std::vector<DKSelectedItemsProvider::SelectedURL>& items)
{
    std::string name = "OrvaneFinderSync::" + entry.identifier;
    NautilusMenuItem* item = nautilus_menu_item_new(name.c_str(), entry.title.c_str(), nullptr, nullptr);
    g_object_set(item, "sensitive", entry.enabled ? TRUE : FALSE, nullptr);
    if (!entry.submenu.empty()) {
        NautilusMenu* submenu = nautilus_menu_new();
        for (const auto& child : entry.submenu)
            nautilus_menu_append_item(submenu, makeMenuItem(state, child, items));
        nautilus_menu_item_set_submenu(item, submenu);
        // The item keeps its own reference to the submenu, so the one from its creation is
        // dropped.
        g_object_unref(submenu);
    } else if (entry.enabled) {
        g_signal_connect_data(item, "activate", G_CALLBACK(menuItemActivated),
                              new MenuAction{state->alive, entry.identifier, items}, freeMenuAction, GConnectFlags(0));
    }
    return item;
}

}  // namespace

struct _OrvaneFinderSyncProvider {
    GObject parent_instance;
    ProviderState* state;
};

static GType s_providerType = 0;
static GObjectClass* s_parentClass = nullptr;

// Answers at once, so every return reports the operation as complete. An info is held even when
// the mirror has no badge for it, because holding it is what counts its folder as shown.
static NautilusOperationResult updateFileInfo(NautilusInfoProvider* provider, NautilusFileInfo* file, GClosure*,
                                              NautilusOperationHandle**)
{
    ProviderState* state = ORVANE_FINDER_SYNC_PROVIDER(provider)->state;
    auto path = pathOfInfo(file);
    if (path.empty() || !state->mirror)
        return NAUTILUS_OPERATION_COMPLETE;
    auto badge = state->mirror->badgeForPath(path);

    auto found = state->held.find(path);
    // The same path can come with a new object. The old info is then released by hand, its weak
    // reference first, so that its later finalization does not reach freed memory. If it was the
    // folder's only info, the count goes from 1 to 0 and back to 1, touching the end marker and
    // then the start marker.
    if (found == state->held.end() || found->second->object != G_OBJECT(file)) {
        if (found != state->held.end()) {
            g_object_weak_unref(found->second->object, infoReleased, found->second.get());
            infoReleased(found->second.get(), nullptr);
        }
        auto held = std::make_unique<HeldInfo>();
        held->state = state;
        held->object = G_OBJECT(file);
        held->path = path;
        held->folder = fs::path(path).parent_path().string();
        // A folder not yet in the map starts at 0, so only its first info touches the marker:
        // three files give a count of 3 and one touch.
        if (state->shownFolders[held->folder]++ == 0) {
            DKLogDebug("beginObservingDirectoryAtURL", (nlohmann::json{{"path", held->folder}}));
            touchMarker(held->folder, "#start-observing-");
        }
        // The address stays valid after the move into the map, since only the owning pointer
        // moves. The old iterator may point to an erased entry, so it is set anew from the
        // insertion.
        g_object_weak_ref(G_OBJECT(file), infoReleased, held.get());
        found = state->held.emplace(path, std::move(held)).first;
    }
    if (!badge)
        return NAUTILUS_OPERATION_COMPLETE;
    rememberURL(state, path);
    found->second->badged = true;
    found->second->badge = *badge;
    DKLogDebug("[BADGE] set", (nlohmann::json{{"badge", *badge}, {"path", path}}));
    auto emblem = DKFinderBadge::emblemName(*badge);
    if (!emblem.empty())
        nautilus_file_info_add_emblem(file, emblem.c_str());
    // Fills the attribute that the column from getColumns shows; it is set even for a badge
    // without an emblem.
    nautilus_file_info_add_string_attribute(file, ORVANE_FINDER_SYNC_BADGE_ATTRIBUTE,
                                            state->mirror->labelForBadge(*badge).c_str());
    return NAUTILUS_OPERATION_COMPLETE;
}

// Has nothing to cancel, because updateFileInfo never leaves an operation running.
static void cancelUpdate(NautilusInfoProvider*, NautilusOperationHandle*) {}

// The list and its items pass to nautilus. Each clickable entry keeps its own copy of the
// selection, so the action applies to the files selected when the menu was built.
static GList* getFileItems(NautilusMenuProvider* provider, GList* files)
{
    ProviderState* state = ORVANE_FINDER_SYNC_PROVIDER(provider)->state;
    if (!state->menu)
        return nullptr;
    auto items = selectionOf(files);
    GList* result = nullptr;
    for (const auto& entry : state->menu->itemsForSelection(items))
        result = g_list_append(result, makeMenuItem(state, entry, items));
    return result;
}

static GList* getColumns(NautilusColumnProvider*)
{
    return g_list_append(nullptr, nautilus_column_new("OrvaneFinderSync::badge_column", ORVANE_FINDER_SYNC_BADGE_ATTRIBUTE,
                                                      "Orvane status", "The item's Orvane sync status"));
}

static void infoProviderInit(gpointer iface, gpointer)
{
    auto* info = static_cast<NautilusInfoProviderInterface*>(iface);
    info->update_file_info = updateFileInfo;
    info->cancel_update = cancelUpdate;
}

static void menuProviderInit(gpointer iface, gpointer)
{
    static_cast<NautilusMenuProviderInterface*>(iface)->get_file_items = getFileItems;
}

static void columnProviderInit(gpointer iface, gpointer)
{
    static_cast<NautilusColumnProviderInterface*>(iface)->get_columns = getColumns;
}

// The shared pointer is cleared first so that reloads still queued do nothing, then the weak
// references and the timer go, and only then the state they point to. The parent's finalize comes
// last, as self must not be used after it.
static void providerFinalize(GObject* object)
{
    auto* self = ORVANE_FINDER_SYNC_PROVIDER(object);
    self->state->alive->state.store(nullptr);
    self->state->releaseAll();
    self->state->disconnect();
    delete self->state;
    s_parentClass->finalize(object);
}

static void providerClassInit(gpointer klass, gpointer)
{
    // Kept so that providerFinalize can pass the call on to the parent class.
    s_parentClass = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
    G_OBJECT_CLASS(klass)->finalize = providerFinalize;
}

static void providerInstanceInit(GTypeInstance* instance, gpointer)
{
    auto* self = reinterpret_cast<OrvaneFinderSyncProvider*>(instance);
    // GObject hands out zeroed memory and runs no C++ constructors, so the state is a separate
    // object made here and deleted in providerFinalize.
    self->state = new ProviderState();
    auto locations = IPCLocations::fromEnvironment();
    DKLogVerbose("Setting up Finder Sync Service", nullptr);
    self->state->connect(locations.finderExtensionFolder / OrvaneDriveIPCConfiguration::kPortsFileName,
                         locations.runtimeFolder);
}

GType orvane_finder_sync_provider_get_type(void) { return s_providerType; }

// Registers the type once; later calls return early. With a module the type is bound to it, and
// without one (null) it is registered statically, with the same three interfaces.
void orvane_finder_sync_provider_register(GTypeModule* module)
{
    if (s_providerType)
        return;
    static const GTypeInfo info = {sizeof(OrvaneFinderSyncProviderClass), nullptr, nullptr, providerClassInit, nullptr,
                                   nullptr, sizeof(OrvaneFinderSyncProvider), 0, providerInstanceInit, nullptr};
    static const GInterfaceInfo infoProvider = {infoProviderInit, nullptr, nullptr};
    static const GInterfaceInfo menuProvider = {menuProviderInit, nullptr, nullptr};
    static const GInterfaceInfo columnProvider = {columnProviderInit, nullptr, nullptr};
    if (module) {
        s_providerType = g_type_module_register_type(module, G_TYPE_OBJECT, "OrvaneFinderSyncProvider", &info, GTypeFlags(0));
        g_type_module_add_interface(module, s_providerType, NAUTILUS_TYPE_INFO_PROVIDER, &infoProvider);
        g_type_module_add_interface(module, s_providerType, NAUTILUS_TYPE_MENU_PROVIDER, &menuProvider);
        g_type_module_add_interface(module, s_providerType, NAUTILUS_TYPE_COLUMN_PROVIDER, &columnProvider);
    } else {
        s_providerType = g_type_register_static(G_TYPE_OBJECT, "OrvaneFinderSyncProvider", &info, GTypeFlags(0));
        g_type_add_interface_static(s_providerType, NAUTILUS_TYPE_INFO_PROVIDER, &infoProvider);
        g_type_add_interface_static(s_providerType, NAUTILUS_TYPE_MENU_PROVIDER, &menuProvider);
        g_type_add_interface_static(s_providerType, NAUTILUS_TYPE_COLUMN_PROVIDER, &columnProvider);
    }
}

void orvane_finder_sync_provider_use_ports_file(OrvaneFinderSyncProvider* provider, const fs::path& portsFile,
                                                const fs::path& runtimeFolder)
{
    // The held infos carry badges from the old mirror, so they are dropped before connect replaces
    // it; files count as shown again when nautilus next asks for them.
    provider->state->releaseAll();
    provider->state->connect(portsFile, runtimeFolder);
}

void orvane_finder_sync_provider_use_folders(OrvaneFinderSyncProvider* provider, const fs::path& usersFolder,
                                             const fs::path& supportFolder)
{
    auto* state = provider->state;
    // Stored even when there is no menu, so the next connect uses them. An existing menu is
    // replaced because its folders are fixed at construction, and the new one starts without the
    // last menu's partner actions.
    state->folders = DKFinderMenu::Folders{usersFolder, supportFolder};
    if (state->menu)
        state->menu = std::make_unique<DKFinderMenu>(state->mirror, state->service, state->folders);
}

// Reloads directly in the caller's thread, without the idle callback, so it belongs on the main
// thread.
void orvane_finder_sync_provider_reload_badges(OrvaneFinderSyncProvider* provider) { provider->state->reload(); }

std::size_t orvane_finder_sync_provider_held_count(OrvaneFinderSyncProvider* provider)
{
    return provider->state->held.size();
}

std::size_t orvane_finder_sync_provider_shown_folder_count(OrvaneFinderSyncProvider* provider)
{
    return provider->state->shownFolders.size();
}

std::vector<std::string> orvane_finder_sync_provider_badged_urls(OrvaneFinderSyncProvider* provider)
{
    auto& mirror = provider->state->mirror;
    return mirror ? mirror->badgeContainer().badgedURLs() : std::vector<std::string>();
}
