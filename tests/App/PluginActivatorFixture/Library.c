/* The library the unloadable fixture module needs; it stays in its own build folder. */
int orvaneFixtureLibraryValue(void)
{
    return 1;
}
