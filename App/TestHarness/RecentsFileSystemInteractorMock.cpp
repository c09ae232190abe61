/*
 * Stands in for file access with one existence answer, fixed at construction for all paths, and
 * one callback that receives both open and show requests.
 */
#include "App/TestHarness/RecentsFileSystemInteractorMock.h"

#include "Common/Logger/Logger.h"
#include "Common/Models/Drive.h"
#include "Components/UIKit/TestHarness/OVTestScenario.h"

namespace {

// The type is tested before get<bool>(), which throws on anything else; "enabled" given as the
// string "true" therefore counts as false.
bool enabledIn(const nlohmann::json& collaboration)
{
    auto found = collaboration.is_object() ? collaboration.find("enabled") : collaboration.end();
    return collaboration.is_object() && found != collaboration.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

// An empty opener is replaced here, which lets openFile call it without a check.
RecentsFileSystemInteractorMock::RecentsFileSystemInteractorMock(const OVTestScenario& scenario, Opener opener)
    : m_filesExist(enabledIn(scenario.subScenario("collaborationScenario"))),
      m_opener(opener ? std::move(opener) : [](const std::string& path, const Drive& drive) {
          Logger::sharedLogger()->info("Test harness: a recent file would open", {{"path", path}, {"drive", drive.driveName}});
      })
{
}

bool RecentsFileSystemInteractorMock::fileExists(const std::string&, const Drive&) { return m_filesExist; }

bool RecentsFileSystemInteractorMock::openFile(const std::string& path, const Drive& drive)
{
    m_opener(path, drive);
    return true;
}

bool RecentsFileSystemInteractorMock::showInFileManager(const std::string& path, const Drive& drive) { return openFile(path, drive); }
