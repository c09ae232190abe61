// The test harness's connected folders of one drive for its advanced window: the list that the drives
// scenario's "connectedFolders" holds under the drive's UUID, each row {"connectedFolder": {"localPath",
// "cloudPath"}, "size"} or, as the harness's advanced world writes it, {"localPath", "cloudPath", "size"};
// a drive the scenario does not list has none. The advanced providers factory mock makes one per drive;
// the folders the harness connects or disconnects in the window are added to it or taken from it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Models/ConnectedFoldersEntry.h"
#include "Components/UIKit/DataSource/Provider.h"

// Main queue only; answers at once on the caller's thread.
class ConnectedFoldersEntriesProviderMock final : public Provider<ConnectedFoldersEntry> {
public:
    // foldersByDrive: drive UUID -> list of rows (above). Rows that are not objects are left out (and logged).
    ConnectedFoldersEntriesProviderMock(const nlohmann::json& foldersByDrive, std::shared_ptr<const Drive> drive);

    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_refreshNotifier; }
    // One section with the whole list, no error; the page is ignored.
    void load(const ResultsPage& page, Completion completion) override;

    // The harness's connect and disconnect: appended; the first row with the local path removed
    // (false when none has it). Each tells the list when it changed.
    void add(ConnectedFolder folder, std::int64_t size);
    bool remove(const std::string& localPath);
    // Whether a row's cloud path is the given one (without regard to letter case).
    bool hasCloudFolder(const std::string& cloudPath) const;

    const Drive& drive() const { return *m_drive; }

private:
    // Set once in the constructor.
    const std::shared_ptr<RefreshNotifier> m_refreshNotifier = RefreshNotifier::create();
    const std::shared_ptr<const Drive> m_drive;
    // Main queue only.
    std::vector<ConnectedFoldersEntry> m_connectedFolders;
};
