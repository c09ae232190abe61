/* A module that needs a library of its own (PluginActivatorFixtureLibrary) but has no run path to it: the
   system's loader does not find the library, as nautilus did not find the project's libraries for a
   module whose run path named its own folder. */
int orvaneFixtureLibraryValue(void);

int orvaneFixtureModuleValue(void)
{
    return orvaneFixtureLibraryValue();
}
