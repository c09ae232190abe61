// The test harness's hosts of one drive for its advanced window: the list that the drives scenario's
// "hosts" holds under the drive's UUID (host objects {"name", "url", "type", "status", "latency"}), fixed
// when made; a drive the scenario does not list has none. The advanced providers factory mock makes one
// per drive and tells it to reload.
#pragma once

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Models/Drive.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "Services/DrivesService/Hosts/HostEntry.h"

// Main queue only; answers at once on the caller's thread.
class HostsEntriesProviderMock final : public Provider<HostEntry> {
public:
    // hostsByDrive: drive UUID -> list of host objects. Hosts that do not decode are left out (and logged).
    HostsEntriesProviderMock(const nlohmann::json& hostsByDrive, std::shared_ptr<const Drive> drive);

    // The host objects of a list that decode, in order.
    static std::vector<HostEntry> hostsOf(const nlohmann::json& list);

    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_refreshNotifier; }
    // One section with the whole list, no error; the page is ignored.
    void load(const ResultsPage& page, Completion completion) override;

    const Drive& drive() const { return *m_drive; }

private:
    // Set once in the constructor.
    const std::shared_ptr<RefreshNotifier> m_refreshNotifier = RefreshNotifier::create();
    const std::shared_ptr<const Drive> m_drive;
    const std::vector<HostEntry> m_hosts;
};
