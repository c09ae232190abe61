/*
 * Puts the co-editing dialogs and session windows described by a JSON scenario on screen, with no
 * live service behind them. The constructor hands each object under "dialogs" and then "sessions"
 * to addDialog() or addSession(), which decode it, instantiate the window through
 * CollaborationWireframe, present it centred and record it in m_windows. A last pass over
 * m_windows then moves the windows into rows. The session models draw on the small fakes below,
 * whose answers are set when they are made. Windows are kept as guarded pointers, so the layout
 * pass and the destructor skip those that have gone.
 */
#include "UI/Collaboration/Windows/CollaborationWindowsForTesting.h"

#include "Common/Logger/Logger.h"
#include "Components/Locking/RemoteFileLockBridge.h"
#include "Components/UIKit/TestHarness/Scenario.h"
#include "Components/UIKit/TestHarness/UploadsProviderMock.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Collaboration/Windows/CollaborationSessionViewController.h"
#include "UI/Collaboration/Windows/CollaborationViewController.h"
#include "UI/Collaboration/Windows/CollaborationWireframe.h"
#include "UI/Collaboration/Windows/QtCollaborationWindows.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

namespace {

// A drive whose connection is fixed: connected, or offline.
class FixedConnection final : public OVConnectionMonitorProtocol {
public:
    // One flag answers the plain connection questions. The unstable and limited questions stay
    // false and the list of offline drives stays empty whatever the flag says, so a session learns
    // of a lost connection only from the answers built on m_connected.
    explicit FixedConnection(bool connected) : m_connected(connected) {}
    bool hasInternetConnection() const override { return m_connected; }
    bool isOnline() const override { return m_connected; }
    std::vector<std::string> offlineDrivesIds() const override { return {}; }
    bool isInterfaceEnabled() const override { return m_connected; }
    bool isSyncEnabled() const override { return m_connected; }
    bool isAnyConnectionUnstable() const override { return false; }
    bool isConnectionUnstableForDriveId(const std::string&) const override { return false; }
    bool hasConnectionForDriveId(const std::string&) const override { return m_connected; }
    bool hasAnyConnectionForDriveId(const std::string&) const override { return m_connected; }
    bool hasLimitedConnectionForDriveId(const std::string&) const override { return false; }
    // The callbacks are dropped and no token is handed out: the flag is const, so there is no
    // later change to report. The six observers below do the same.
    ConnectionObservationTokenPtr observe(Callback, ConnectionObservationOptions) override { return nullptr; }
    ConnectionObservationTokenPtr observeAll(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeSyncAvailability(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeConnectionQuality(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeInterfaceAvailability(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeDomainConnections(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeInternetConnection(Callback) override { return nullptr; }

private:
    const bool m_connected;
};

// Answers with one list of uploads, fixed when it is made. The path asked for is ignored, so
// whoever fills the list must build its entries for the session's own document, as addSession()
// does with remotePath. Observers are dropped because the list cannot change.
class FixedUploads final : public CollaborationUploadsProvider {
public:
    explicit FixedUploads(std::vector<CollaborationUpload> uploads) : m_uploads(std::move(uploads)) {}
    std::vector<CollaborationUpload> scheduledUploads(const std::string&) override { return m_uploads; }
    std::shared_ptr<void> observe(Observer) override { return nullptr; }

private:
    const std::vector<CollaborationUpload> m_uploads;
};

// Offers no integrations and gives each path the file id "demo-file", the same id that
// addSession() passes to the session model; change both together.
class FixedFileIds final : public CollaborationIntegrationsProvider {
public:
    std::vector<partnerkit::Integration> integrationsForDrive(const Drive&, const std::vector<std::string>&) override { return {}; }
    std::optional<std::string> fileIdForPath(const std::string&, const Drive&) override { return "demo-file"; }
};

// The buttons' session: the walk only looks.
class IdleFlow final : public CollaborationSessionFlowDelegate {
public:
    void launch(const std::string&) override {}
    void restart() override {}
    void cancel() override {}
};

// Decodes an optional integration. Callers pass a null JSON value for a missing key, so anything
// but an object yields nullopt without a word; an object that the decoder rejects is logged with
// its reason and then yields nullopt too.
std::optional<partnerkit::Integration> integrationFrom(const nlohmann::json& json)
{
    if (!json.is_object())
        return std::nullopt;
    auto decoded = partnerkit::Integration::fromJavaScriptRepresentation(json);
    if (!decoded) {
        Logger::sharedLogger()->error("Test scenario: an integration was rejected", {{"reason", decoded.error().description()}});
        return std::nullopt;
    }
    return *decoded;
}

// Gives the suffix of a window's identifier. The argument must be an object, which the constructor
// checks before it calls addDialog() or addSession(), and a "name" that is present must be a
// string, or value() throws. Entries without a name share "unnamed" and so share an identifier.
std::string nameOf(const nlohmann::json& json) { return json.value("name", std::string("unnamed")); }

}  // namespace

// m_uploads is set in the initialiser list because addSession(), called from the body, reads it
// for sessions that follow the scenario's uploads.
CollaborationWindowsForTesting::CollaborationWindowsForTesting(const nlohmann::json& scenario, std::shared_ptr<const Scenario> uploads)
    : m_uploads(std::move(uploads))
{
    // A scenario that is not an object counts as empty and opens no windows. A "windows" entry
    // that is present has to be an object itself, because value() throws on other JSON types.
    const auto windows = scenario.is_object() ? scenario.value("windows", nlohmann::json::object()) : nlohmann::json::object();
    for (const auto& dialog : windows.value("dialogs", nlohmann::json::array()))
        if (dialog.is_object())
            addDialog(dialog);
    for (const auto& session : windows.value("sessions", nlohmann::json::array()))
        if (session.is_object())
            addSession(session);
    // Side by side from the top left, so that none hides another.
    int x = 20, y = 20, rowHeight = 0;
    // Entries can be null here, since a guarded pointer clears itself when its window is deleted.
    for (auto& window : m_windows) {
        if (!window)
            continue;
        // Starts a new row when the window would pass x = 1260. With windows 400 wide, the first
        // three stand at 20, 440 and 860; the third ends exactly at 1260 and stays. The fourth
        // would start at 1280, so it goes to x = 20, and with a tallest window of 300 in the first
        // row, y becomes 20 + 300 + 40 = 360.
        if (x + window->width() > 1260) {
            x = 20;
            y += rowHeight + 40;
            rowHeight = 0;
        }
        // move() places the outer frame while width() and height() measure the inside, so the gaps
        // of 20 and 40 also have to hold the window borders and title bar.
        window->move(x, y);
        x += window->width() + 20;
        rowHeight = std::max(rowHeight, window->height());
    }
}

CollaborationWindowsForTesting::~CollaborationWindowsForTesting()
{
    // The windows are deleted in the body, before the members are destroyed, so the flows in
    // m_keepAlive and the scenario in m_uploads are still there while the windows go down.
    for (auto& window : m_windows)
        if (window)
            delete window.data();
}

// Fills a dialog's view model from the JSON, with a default for each missing key, then shows the
// window and records it in m_windows. The default path is a demo document, so an entry with just a
// name still gives a dialog.
void CollaborationWindowsForTesting::addDialog(const nlohmann::json& dialog)
{
    CollaborationDialogViewModel model;
    model.localPath = dialog.value("localPath", std::string("/home/ann/Orvane/Demo/Shared/Plan.docx"));
    for (const auto& entry : dialog.value("integrations", nlohmann::json::array())) {
        // An entry without a usable integration is dropped as a whole, whereas a missing or
        // rejected "lockIntegration" just leaves that field of the wrapper empty.
        auto integration = integrationFrom(entry.value("integration", nlohmann::json()));
        if (!integration)
            continue;
        IntegrationWrapperForCollaboration wrapper{*integration, std::nullopt, integrationFrom(entry.value("lockIntegration", nlohmann::json()))};
        // A lock that cannot be decoded leaves the wrapper's lock at nullopt, and the integration
        // is still listed.
        if (entry.contains("lock"))
            if (auto lock = RemoteFileLockBridge::fromJson(entry["lock"]))
                wrapper.lock = *lock;
        model.integrations.push_back(std::move(wrapper));
    }
    model.integration = integrationFrom(dialog.value("integration", nlohmann::json()));
    // The type is checked first because get<std::string>() throws on a number or null; such a
    // value leaves the model's userId as it was.
    if (dialog.contains("userId") && dialog["userId"].is_string())
        model.userId = dialog["userId"].get<std::string>();
    if (dialog.contains("lockOwner"))
        if (auto owner = OVFileLockOwner::decodeFrom(dialog["lockOwner"]))
            model.lockOwner = *owner;
    model.checkboxPrompt = dialog.value("checkboxPrompt", std::string());
    // release() gives up the unique_ptr, so from here the raw pointer is the window's only owner
    // until it is stored in m_windows, whose entries the destructor deletes.
    auto* window = CollaborationWireframe()
                       .instantiator()
                       .instantiate<CollaborationViewController>(CollaborationDialogPresentation::forViewModel(model), CollaborationWindows::DialogAnswers{})
                       .release();
    // With delete-on-close off, closing the window only hides it, and the object stays until the
    // destructor deletes it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    AccessibilityIdentifier::set(*window, "CollaborationDialog-Window-" + nameOf(dialog));
    QtCollaborationWindows::present(*window);
    // With a dropdown the walk shows its list open as well, in the list's own window.
    if (dialog.value("openList", false) && window->dropdown()) {
        AccessibilityIdentifier::set(window->dropdown()->contentsWindow(), "CollaborationDialog-List-" + nameOf(dialog));
        QPointer<CollaborationViewController> guarded(window);
        // Opening is queued rather than done here: with the harness built on the main queue, the
        // block runs after the constructor has moved the windows from the centre to their places
        // in the rows. The guarded pointer covers a window deleted in the meantime.
        DispatchQueue::main()->async([guarded] {
            if (guarded && guarded->dropdown())
                guarded->dropdown()->expand();
        });
    }
    m_windows.emplace_back(window);
}

// Turns a session's "state" into the answers of the fakes, and lets the real view model and window
// work from these. "working", "failed" and "ready" are told apart by one upload of the matching
// kind; "paused" and "offline" by the connection and the length of the paused display.
void CollaborationWindowsForTesting::addSession(const nlohmann::json& session)
{
    const auto state = session.value("state", std::string("working"));
    auto drive = Drive::make("Demo", "demo-drive-1", "/home/ann/Orvane/Demo", "/offline", "ann", "acme.example.com", "acme.example.com",
                             "device", "/", 42);
    const std::string remotePath = session.value("remotePath", std::string("/Shared/Plan.docx"));
    std::vector<CollaborationUpload> uploads;
    // For example, {"state": "working"} without "progress" gives a single upload in transfer at
    // 0.42. "paused", "offline" and an unknown state add nothing, which leaves the list empty.
    if (state == "working")
        uploads.push_back(CollaborationUpload::transfering(remotePath, drive->driveUUID, session.value("progress", 0.42)));
    if (state == "failed")
        uploads.push_back(CollaborationUpload::failed(remotePath, drive->driveUUID, session.value("reason", 0)));
    if (state == "ready")
        uploads.push_back(CollaborationUpload::transfered(remotePath, drive->driveUUID));
    CollaborationSessionViewModel::Collaborators parts;
    parts.integrationsProvider = std::make_shared<FixedFileIds>();
    // "paused" and "offline" are both disconnected; only the pausedDisplayDuration set below
    // separates them, zero for "offline" and an hour for "paused".
    parts.connectionMonitor = std::make_shared<FixedConnection>(state != "paused" && state != "offline");
    // When the scenario's uploads are followed, the list built above is not used, but the state
    // still decides the connection, the paused display and the ready sequence.
    if (session.value("uploadsFromScenario", false))
        parts.uploadsProvider = std::make_shared<UploadsProviderMock>(m_uploads);
    else
        parts.uploadsProvider = std::make_shared<FixedUploads>(uploads);
    if (state == "offline") {
        // The paused display ends at once: the offline failure.
        parts.pausedDisplayDuration = std::chrono::milliseconds(0);
    } else {
        // The paused display outlasts the walk.
        parts.pausedDisplayDuration = std::chrono::hours(1);
    }
    auto flow = std::make_shared<IdleFlow>();
    // The harness keeps its own reference, so the flow lives at least as long as the harness,
    // whatever references the model and the window hold.
    m_keepAlive.push_back(flow);
    auto model = CollaborationSessionViewModel::create(remotePath, drive, "demo-file", parts, flow);
    auto* window = CollaborationWireframe()
                       .instantiator()
                       .instantiate<CollaborationSessionViewController>(model, CollaborationSessionViewController::Actions{flow, {}, {}})
                       .release();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    AccessibilityIdentifier::set(*window, "CollaborationSession-Window-" + nameOf(session));
    // A ready session is put at the end of its sequence before it is first shown, unless the
    // scenario sets "sequenceEnded" to false. Other states ignore that key.
    if (state == "ready" && session.value("sequenceEnded", true))
        window->showReadySequenceEnd();
    QtCollaborationWindows::present(*window);
    m_windows.emplace_back(window);
}
