/*
 * Carries out the actions on a recents row by passing work between two queues. A row action
 * reports its selection at once, copies what it needs into a block on the work queue, where the
 * file checks may take time, and posts the outcome back through onMain(). Blocks hold the model
 * weakly and lock it when they start. The collaborators are const after construction, so both
 * queues read them without a lock.
 */
#include "Components/Recents/RecentsViewModel.h"

#include "Common/CloudPath/CloudPath.h"
#include "Components/Strings/GenericStrings.h"

std::shared_ptr<RecentsViewModel> RecentsViewModel::create(Collaborators collaborators)
{
    // Both queues are filled in here because the later code calls them without a null check.
    if (!collaborators.mainQueue)
        collaborators.mainQueue = DispatchQueue::main();
    if (!collaborators.workQueue)
        collaborators.workQueue = DispatchQueue::global();
    return std::shared_ptr<RecentsViewModel>(new RecentsViewModel(std::move(collaborators)));
}

RecentsViewModel::RecentsViewModel(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

bool RecentsViewModel::isOpenableShareAddress(const std::string& url)
{
    static const std::string kScheme = "https://";
    // The bare 8-character scheme is refused as well, which keeps the read at index 8 below in
    // range.
    if (url.size() <= kScheme.size())
        return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i])
            return false;
    char first = url[kScheme.size()];
    // One of these characters right after the scheme means that no host name starts there.
    return first != '/' && first != '?' && first != '#' && first != '@' && first != ':';
}

void RecentsViewModel::track(ActionSource source, const RecentsEntry& entry, int rank) const
{
    // An entry without a drive is still reported, with an empty drive id.
    if (m_collaborators.flow.trackSelection)
        m_collaborators.flow.trackSelection(static_cast<int>(source), entry.drive() ? entry.drive()->driveUUID : "", rank);
}

bool RecentsViewModel::hasInternet() const
{
    return m_collaborators.connectionMonitor && m_collaborators.connectionMonitor->hasInternetConnection();
}

void RecentsViewModel::onMain(std::function<void(RecentsViewModel&)> task)
{
    std::weak_ptr<RecentsViewModel> weakSelf = weak_from_this();
    m_collaborators.mainQueue->async([weakSelf, task = std::move(task)] {
        // The locked pointer keeps the model alive while the task runs.
        if (auto self = weakSelf.lock())
            task(*self);
    });
}

namespace {

void alert(const RecentsFlow& flow, const std::string& message)
{
    if (flow.showErrorAlert)
        flow.showErrorAlert(message);
}

void finishFlow(const RecentsFlow& flow)
{
    if (flow.finish)
        flow.finish();
}

}  // namespace

void RecentsViewModel::actOnExistingItem(const RecentsEntry& entry, std::string checkedPath, std::string missingText, ItemAction action)
{
    auto interactor = m_collaborators.fileSystemInteractor;
    // The selection has been reported by now; without an interactor or a drive the action ends
    // here with no alert.
    if (!interactor || !entry.drive())
        return;
    std::weak_ptr<RecentsViewModel> weakSelf = weak_from_this();
    // The entry is captured by value, since the caller's reference may be gone when the block
    // runs.
    m_collaborators.workQueue->async([weakSelf, interactor, entry, checkedPath = std::move(checkedPath),
                                      missingText = std::move(missingText), action = std::move(action)] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // Existence is tested before the connection, so a missing item is reported as missing even
        // when offline; a present one still needs the connection before the action runs.
        if (!interactor->fileExists(checkedPath, *entry.drive())) {
            self->onMain([missingText](RecentsViewModel& model) { alert(model.m_collaborators.flow, missingText); });
            return;
        }
        if (!self->hasInternet()) {
            self->onMain([](RecentsViewModel& model) { alert(model.m_collaborators.flow, GenericStrings::noConnection()); });
            return;
        }
        bool done = action(*interactor, entry);
        self->onMain([done, missingText](RecentsViewModel& model) {
            if (done)
                finishFlow(model.m_collaborators.flow);
            else
                alert(model.m_collaborators.flow, missingText);
        });
    });
}

void RecentsViewModel::open(const RecentsEntry& entry, int rank)
{
    track(ActionSource::item, entry, rank);
    actOnExistingItem(entry, entry.path(), GenericStrings::noSuchFile(),
                      [](RecentsFileSystemInteractor& interactor, const RecentsEntry& item) {
                          return interactor.openFile(item.path(), *item.drive());
                      });
}

void RecentsViewModel::showInFinder(const RecentsEntry& entry, int rank)
{
    track(ActionSource::folder, entry, rank);
    // The folder is what gets checked, while the item's own path goes to the file manager: for
    // /a/b.txt the check is on /a. A file gone from an existing folder thus passes the check, and
    // the interactor's result decides.
    actOnExistingItem(entry, CloudPath::parent(entry.path()), GenericStrings::noSuchFolder(),
                      [](RecentsFileSystemInteractor& interactor, const RecentsEntry& item) {
                          return interactor.showInFileManager(item.path(), *item.drive());
                      });
}

void RecentsViewModel::share(const RecentsEntry& entry, int rank)
{
    track(ActionSource::share, entry, rank);
    if (!entry.drive())
        return;
    const auto& monitor = m_collaborators.connectionMonitor;
    // Sharing tests the drive's own connection as well as the general one, and does so before
    // queueing; a missing connection is therefore reported ahead of a missing file, the reverse of
    // open().
    if (!monitor || !monitor->hasInternetConnection() || !monitor->hasConnectionForDriveId(entry.drive()->driveUUID)) {
        alert(m_collaborators.flow, GenericStrings::noConnection());
        return;
    }
    auto interactor = m_collaborators.fileSystemInteractor;
    auto requester = m_collaborators.uiActionsRequester;
    if (!interactor)
        return;
    std::weak_ptr<RecentsViewModel> weakSelf = weak_from_this();
    m_collaborators.workQueue->async([weakSelf, interactor, requester, entry] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (!interactor->fileExists(entry.path(), *entry.drive())) {
            self->onMain([](RecentsViewModel& model) { alert(model.m_collaborators.flow, GenericStrings::noSuchFile()); });
            return;
        }
        if (!requester)
            return;
        // Nothing here relies on the queue the answer arrives on: the model is locked anew and the
        // flow is called through onMain(). An absent address ends the action without an alert or a
        // finish.
        requester->share(entry.path(), *entry.drive(), [weakSelf](std::optional<std::string> url) {
            auto self = weakSelf.lock();
            // An address that is not https (a file, a script, another scheme) is never handed to the opener.
            if (!self || !url || !isOpenableShareAddress(*url))
                return;
            self->onMain([url = *url](RecentsViewModel& model) {
                if (model.m_collaborators.flow.openURL)
                    model.m_collaborators.flow.openURL(url);
                finishFlow(model.m_collaborators.flow);
            });
        });
    });
}

void RecentsViewModel::connectDrive()
{
    const auto& flow = m_collaborators.flow;
    auto drives = flow.configuredDrives ? flow.configuredDrives() : std::vector<std::shared_ptr<const Drive>>{};
    // Only a single configured drive is connected directly; none or several lead to the list, so
    // front() is not called on an empty vector.
    if (drives.size() == 1) {
        if (flow.connectDrive)
            flow.connectDrive(drives.front());
        return;
    }
    if (flow.showDrivesList)
        flow.showDrivesList();
}

void RecentsViewModel::startConnectingDrive()
{
    if (m_collaborators.flow.startConnectingDrive)
        m_collaborators.flow.startConnectingDrive();
}

void RecentsViewModel::showSkippedFiles()
{
    if (m_collaborators.flow.showSkippedFiles)
        m_collaborators.flow.showSkippedFiles();
}
