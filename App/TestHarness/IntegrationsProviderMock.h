// The test harness's partner integrations: nine fixed ones, three for each co-editable kind of document
// (presentations, word processing, spreadsheets), whatever the drive. When the scenario's
// co-editing says "defaultApplication" false, the three default co-editing choices are left
// out. A path's file id is the "entryId" of the scenario's recent file ("recentsScenario" "entries") at
// the drive's mount point joined with the path.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Components/OpenFileManager/CollaborationIntegrationsProvider.h"

class Scenario;

// Thread-safe: all methods (nothing changes after creation).
class IntegrationsProviderMock final : public CollaborationIntegrationsProvider {
public:
    explicit IntegrationsProviderMock(std::shared_ptr<const Scenario> scenario);

    // The first path's kind's integrations (none for no path or a kind without integrations).
    std::vector<partnerkit::Integration> integrationsForDrive(const Drive& drive, const std::vector<std::string>& paths) override;
    // All of them: presentations', word processing's, then spreadsheets'.
    std::vector<partnerkit::Integration> integrationsForDrive(const Drive& drive) const;
    std::optional<std::string> fileIdForPath(const std::string& path, const Drive& drive) override;

private:
    bool offersDefaults() const;

    // Set once in the constructor.
    const std::shared_ptr<const Scenario> m_scenario;
};
