// The module as nautilus loads it: the shared object opened at run time, its three entry points, and the
// provider type it lists with the three provider interfaces.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <glib-object.h>
extern "C" {
#include <nautilus-extension.h>
}

#include "tests/support/TemporaryFolder.h"

namespace {

// The smallest type module: nautilus's own loads the shared object; here it is already open.
struct TestTypeModule {
    GTypeModule parent;
};
struct TestTypeModuleClass {
    GTypeModuleClass parent;
};

gboolean moduleLoad(GTypeModule*) { return TRUE; }
void moduleUnload(GTypeModule*) {}
void moduleClassInit(gpointer klass, gpointer)
{
    G_TYPE_MODULE_CLASS(klass)->load = moduleLoad;
    G_TYPE_MODULE_CLASS(klass)->unload = moduleUnload;
}

GType testTypeModuleType()
{
    static GType type = 0;
    if (!type) {
        static const GTypeInfo info = {sizeof(TestTypeModuleClass), nullptr, nullptr, moduleClassInit, nullptr, nullptr,
                                       sizeof(TestTypeModule), 0, nullptr, nullptr};
        type = g_type_register_static(G_TYPE_TYPE_MODULE, "OrvaneTestTypeModule", &info, GTypeFlags(0));
    }
    return type;
}

}  // namespace

TEST(FinderModuleEntry, NautilusFindsTheEntryPointsAndAProviderOfBadgesMenusAndColumns)
{
    TemporaryFolder home{"orvane-finder-entry"};
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.path().c_str(), 1);

    void* handle = dlopen(ORVANE_FINDER_SYNC_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto initialize = reinterpret_cast<void (*)(GTypeModule*)>(dlsym(handle, "nautilus_module_initialize"));
    auto listTypes = reinterpret_cast<void (*)(const GType**, int*)>(dlsym(handle, "nautilus_module_list_types"));
    auto shutdown = reinterpret_cast<void (*)()>(dlsym(handle, "nautilus_module_shutdown"));
    ASSERT_TRUE(initialize && listTypes && shutdown);

    auto* module = G_TYPE_MODULE(g_object_new(testTypeModuleType(), nullptr));
    ASSERT_TRUE(g_type_module_use(module));
    initialize(module);
    const GType* types = nullptr;
    int count = 0;
    listTypes(&types, &count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(g_type_name(types[0]), "OrvaneFinderSyncProvider");
    EXPECT_TRUE(g_type_is_a(types[0], NAUTILUS_TYPE_INFO_PROVIDER));
    EXPECT_TRUE(g_type_is_a(types[0], NAUTILUS_TYPE_MENU_PROVIDER));
    EXPECT_TRUE(g_type_is_a(types[0], NAUTILUS_TYPE_COLUMN_PROVIDER));

    // Without a running application the provider still comes up, and lists its badge column.
    GObject* provider = G_OBJECT(g_object_new(types[0], nullptr));
    GList* columns = nautilus_column_provider_get_columns(NAUTILUS_COLUMN_PROVIDER(provider));
    ASSERT_EQ(g_list_length(columns), 1u);
    char* attribute = nullptr;
    g_object_get(columns->data, "attribute", &attribute, nullptr);
    EXPECT_STREQ(attribute, "OrvaneFinderSync::badge");
    g_free(attribute);
    g_list_free_full(columns, g_object_unref);
    g_object_unref(provider);
    shutdown();
    // The module's logs folder was made in the extension's folder under the user's home.
    bool logsFolder = false;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path(), ignored))
        logsFolder = logsFolder || (entry.is_directory() && entry.path().filename() == "logs");
    EXPECT_TRUE(logsFolder);
}
