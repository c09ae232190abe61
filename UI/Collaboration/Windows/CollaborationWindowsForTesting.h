// The test harness's co-editing windows for the screenshot walk: the co-editing dialogs and the session
// windows of the scenario's "windows" (under "collaborationScenario"), each in its state, on a demo drive
// over fixed answers: nothing reaches the network, a mount or the office programs. Each window's
// identifier ends with its scenario name ("CollaborationDialog-Window-start", "CollaborationSession-Window-
// working"), so the walk writes each under its own name.
//
//   {"dialogs": [{"name", "localPath", "integrations": [{"integration": {...}, "lock": {...}, "lockIntegration": {...}}],
//                 "integration": {...} or absent, "userId", "lockOwner": {...}, "checkboxPrompt"}],
//    "sessions": [{"name", "state": "working" | "failed" | "ready" | "paused" | "offline", "progress", "reason",
//                  "remotePath", "uploadsFromScenario"}]}
// A session with "uploadsFromScenario" follows the scenario's "uploadScenario" entries of its document
// ("remotePath", by default "/Shared/Plan.docx", on the demo drive "demo-drive-1") instead of one upload
// made from its state.
#pragma once

#include <memory>
#include <vector>

#include <QPointer>
#include <QWidget>

#include <nlohmann/json.hpp>

#include "UI/Collaboration/CollaborationWindows.h"

class CollaborationSessionViewController;
class Scenario;

// Main queue only. Its windows live as long as it does.
class CollaborationWindowsForTesting {
public:
    // `uploads`: the test scenario whose uploads the "uploadsFromScenario" sessions follow (none: the
    // default scenario, which has none).
    explicit CollaborationWindowsForTesting(const nlohmann::json& scenario, std::shared_ptr<const Scenario> uploads = nullptr);
    ~CollaborationWindowsForTesting();

    std::size_t windowCount() const { return m_windows.size(); }

private:
    void addDialog(const nlohmann::json& dialog);
    void addSession(const nlohmann::json& session);

    std::vector<QPointer<QWidget>> m_windows;
    std::vector<std::shared_ptr<void>> m_keepAlive;  // the sessions' fakes and flow
    std::shared_ptr<const Scenario> m_uploads;
};
