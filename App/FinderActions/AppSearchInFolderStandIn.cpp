#include "App/FinderActions/AppSearchInFolderStandIn.h"

#include "Common/Logger/Logger.h"

AppSearchInFolderStandIn::AppSearchInFolderStandIn(ShowSearch showSearch) : m_showSearch(std::move(showSearch)) {}

void AppSearchInFolderStandIn::searchIn(const OVSearchLocation& location)
{
    const std::string driveId = location.drive ? location.drive->driveID() : std::string();
    if (!m_showSearch) {
        Logger::sharedLogger()->info("Search in folder asked; the application has no windows",
                                     {{"driveId", driveId}, {"path", location.path}});
        return;
    }
    Logger::sharedLogger()->info("Search in folder", {{"driveId", driveId}, {"path", location.path}});
    m_showSearch(location);
}
