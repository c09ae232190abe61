/*
 * Finds installed desktop applications through GIO and copies what it learns into plain
 * DesktopApplication values. The lookups by file kind, desktop id and file path all pass through
 * one conversion helper and release their GIO references once the copy is made, so callers have
 * nothing to free. Only the lookup by file kind skips the entry whose id is m_ownDesktopId; the
 * other two would return it.
 */
#include "Components/OpenFileManager/ApplicationsProvider.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace {

// Empty items are dropped: "Office;;Viewer;" gives "Office" and "Viewer", so the trailing
// separator common in desktop files adds nothing. A null list gives an empty result.
std::vector<std::string> splitList(const char* list, char separator)
{
    std::vector<std::string> items;
    if (!list)
        return items;
    std::string text(list);
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

std::optional<DesktopApplication> describe(GAppInfo* info)
{
    if (!info || !G_IS_DESKTOP_APP_INFO(info))
        return std::nullopt;
    auto* desktop = G_DESKTOP_APP_INFO(info);
    DesktopApplication application;
    if (const char* id = g_app_info_get_id(info))
        application.desktopId = id;
    if (const char* file = g_desktop_app_info_get_filename(desktop))
        application.filePath = file;
    if (const char* name = g_app_info_get_display_name(info))
        application.displayName = name;
    application.categories = splitList(g_desktop_app_info_get_categories(desktop), ';');
    // GIO returns a null-terminated array, or null when the entry declares no types, which leaves
    // mimeTypes empty.
    if (const char* const* types = g_app_info_get_supported_types(info))
        for (; *types; ++types)
            application.mimeTypes.emplace_back(*types);
    return application;
}

}  // namespace

std::optional<DesktopApplication> ApplicationsProvider::defaultApplication(FileExtension kind) const
{
    auto type = fileextension::mimeType(kind);
    if (!type)
        return std::nullopt;
    // FALSE also accepts a handler that does not support URIs. When the default is missing, cannot
    // be described or is the own entry, the search goes on through all handlers of the type.
    if (GAppInfo* info = g_app_info_get_default_for_type(type->c_str(), FALSE)) {
        auto application = describe(info);
        g_object_unref(info);
        if (application && application->desktopId != std::optional<std::string>(m_ownDesktopId))
            return application;
    }
    std::optional<DesktopApplication> found;
    GList* all = g_app_info_get_all_for_type(type->c_str());
    // Stops at the first acceptable entry in the order GIO lists them. An empty GList is a null
    // pointer, which both this loop and g_list_free_full accept.
    for (GList* item = all; item && !found; item = item->next) {
        auto application = describe(G_APP_INFO(item->data));
        if (application && application->desktopId != std::optional<std::string>(m_ownDesktopId))
            found = std::move(application);
    }
    g_list_free_full(all, g_object_unref);
    return found;
}

std::optional<DesktopApplication> ApplicationsProvider::applicationWithDesktopId(const std::string& desktopId)
{
    GDesktopAppInfo* info = g_desktop_app_info_new(desktopId.c_str());
    if (!info)
        return std::nullopt;
    auto application = describe(G_APP_INFO(info));
    g_object_unref(info);
    return application;
}

std::optional<DesktopApplication> ApplicationsProvider::applicationWithFile(const std::string& path)
{
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(path.c_str());
    if (!info)
        return std::nullopt;
    auto application = describe(G_APP_INFO(info));
    g_object_unref(info);
    return application;
}
