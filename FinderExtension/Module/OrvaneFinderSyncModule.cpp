// The entry points nautilus looks up in the module: it registers the provider's type, asks for the
// types to instantiate, and shuts the module down when it quits.
#include "FinderExtension/Module/OrvaneFinderSyncProvider.h"

#include "Common/Logger/DKLogger.h"

extern "C" {

G_MODULE_EXPORT void nautilus_module_initialize(GTypeModule* module)
{
    orvane_finder_sync_provider_register(module);
    DKLogDebug("Finder sync extension launched.", nullptr);
}

G_MODULE_EXPORT void nautilus_module_list_types(const GType** types, int* count)
{
    static GType list[1];
    list[0] = orvane_finder_sync_provider_get_type();
    *types = list;
    *count = 1;
}

G_MODULE_EXPORT void nautilus_module_shutdown(void) {}
}
