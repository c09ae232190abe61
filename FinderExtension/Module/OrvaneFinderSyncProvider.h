// The GObject that nautilus loads from the module: it gives every file of a drive, offline folder or
// connected folder its badge (an emblem and the badge label as a string attribute for the list view's
// column), and adds the extension's entries to file menus. Nautilus calls it on GTK's main thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <glib-object.h>
// The header declares the module entry points without C linkage of its own.
extern "C" {
#include <nautilus-extension.h>
}

G_BEGIN_DECLS

#define ORVANE_TYPE_FINDER_SYNC_PROVIDER (orvane_finder_sync_provider_get_type())
G_DECLARE_FINAL_TYPE(OrvaneFinderSyncProvider, orvane_finder_sync_provider, ORVANE, FINDER_SYNC_PROVIDER, GObject)

// The name of the string attribute that holds the badge label.
#define ORVANE_FINDER_SYNC_BADGE_ATTRIBUTE "OrvaneFinderSync::badge"

// Registers the type in the module (nautilus) or statically (module null: tests).
void orvane_finder_sync_provider_register(GTypeModule* module);

G_END_DECLS

// Tests: connects the provider to the ports file at `portsFile` (endpoints only from `runtimeFolder`)
// instead of the user's own.
void orvane_finder_sync_provider_use_ports_file(OrvaneFinderSyncProvider* provider,
                                                const std::filesystem::path& portsFile,
                                                const std::filesystem::path& runtimeFolder);
// Tests: local items count as the user's own under `usersFolder`, and `supportFolder` is never offered to
// connect (instead of the machine's own folders).
void orvane_finder_sync_provider_use_folders(OrvaneFinderSyncProvider* provider, const std::filesystem::path& usersFolder,
                                             const std::filesystem::path& supportFolder);
// Runs the reload of the shown items' badges now (it runs from the main loop after every change).
void orvane_finder_sync_provider_reload_badges(OrvaneFinderSyncProvider* provider);
// The number of file infos the provider holds (weakly) and of folders it counts as shown.
std::size_t orvane_finder_sync_provider_held_count(OrvaneFinderSyncProvider* provider);
std::size_t orvane_finder_sync_provider_shown_folder_count(OrvaneFinderSyncProvider* provider);
// The file URLs the badge container remembers for the badged items, in no defined order.
std::vector<std::string> orvane_finder_sync_provider_badged_urls(OrvaneFinderSyncProvider* provider);
