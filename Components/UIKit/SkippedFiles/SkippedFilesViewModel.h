// The skipped-files screen's model: its table's sections (new skips, then earlier ones) and texts, and
// the actions on its entries: open a file, reveal it, open a reason's help article, retry all, and
// cancel uploads moving their files to the desktop (after a confirmation with a "do this for all" box).
// Every outcome the user must hear of goes out as an alert through the flow.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Components/UIKit/DataSource/GenericDataSource.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesEntry.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesFlowControllerProtocol.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesServices.h"
#include "Platform/Dispatch/DispatchQueue.h"

// Queue: main. Callbacks of the collaborators come back to the main queue before they touch the model.
class SkippedFilesViewModel : public std::enable_shared_from_this<SkippedFilesViewModel> {
public:
    enum class AlertKind { info, warning, error };
    // A confirmation with a check box; the outcome says which button ended it and whether the box was ticked.
    struct Confirmation {
        std::string title;
        std::string message;
        std::string checkboxTitle;
        std::string confirmTitle;
        std::string cancelTitle;
    };
    struct ConfirmationOutcome {
        bool confirmed = false;
        bool checkboxTicked = false;
    };
    // The flow around the screen; any function may be empty (nothing happens).
    struct Flow {
        std::function<void(const std::string& text, AlertKind kind)> showAlert;
        std::function<void(const Confirmation&, std::function<void(ConfirmationOutcome)>)> showConfirmation;
        std::function<void(const std::string& url, std::function<void()> completion)> openURL;
        std::function<void()> close;    // without a flow delegate: closes the screen's container
        std::function<void()> dismiss;  // takes the screen off the main window
        // The screen's flow (held weakly): the reason tooltip, and close() (it hides the tooltip and
        // closes the screen's container), in place of `close` above.
        std::weak_ptr<SkippedFilesFlowControllerProtocol> flowDelegate;
    };
    struct Collaborators {
        std::shared_ptr<SkippedFilesManager> skippedFilesManager;
        std::shared_ptr<UploadingFilesMigrator> uploadingFilesMigrator;
        std::shared_ptr<SkippedFilesFileSystemInteractor> fileSystemInteractor;
        std::function<bool()> hasInternetConnection;  // empty: connected
        std::function<bool()> isInterfaceEnabled;     // empty: enabled
        std::function<bool()> isSyncEnabled;          // empty: enabled
        std::string helpCentreBase;
        bool isRunningUITests = false;
        DispatchQueuePtr workQueue = DispatchQueue::global();
        DispatchQueuePtr mainQueue = DispatchQueue::main();
    };

    static std::shared_ptr<SkippedFilesViewModel> create(Collaborators collaborators, Flow flow);

    // The table's pieces over a data source whose sections are [new, earlier].
    static double headerHeight(int section, const std::vector<SkippedFilesEntry>& entries, bool newSectionHasEntries);
    static std::string headerTitle(int section);
    static bool headerShowsSeparator(int section);
    // All entries: section new first, then earlier.
    static std::vector<SkippedFilesEntry> allEntries(const std::vector<std::vector<SkippedFilesEntry>>& sections);

    // An entry's context menu: items in order, with their key equivalents in UI-test mode.
    enum class MenuAction { openFile, openFolder, viewReason, ignore };
    struct MenuItem {
        MenuAction action;
        std::string title;
        std::string keyEquivalent;
    };
    std::vector<MenuItem> contextMenu(const SkippedFilesEntry& entry) const;

    // The screen loaded the sections (marks the new ones opened) and leaves (marks all viewed).
    void didLoad(const std::vector<std::vector<SkippedFilesEntry>>& sections);
    void willDisappear(const std::vector<std::vector<SkippedFilesEntry>>& sections);

    void showInFinder(const SkippedFilesEntry& entry);
    void openFile(const SkippedFilesEntry& entry);
    void openHelpArticle(int reason);
    void retryUploads(const std::vector<SkippedFilesEntry>& entries);
    void moveToDesktop(const std::vector<SkippedFilesEntry>& entries);
    // The menu's cancel-upload item: asks first; with the box ticked every listed entry moves, else the one.
    void confirmMoveToDesktop(const SkippedFilesEntry& entry, std::vector<SkippedFilesEntry> allListed);

    // The pointer rests on an entry's reason (a point of the window) or left it: through the flow delegate.
    void showReasonTooltip(const SkippedFilesEntry& entry, SkippedFilesFlowControllerProtocol::Point point) const;
    void hideTooltip() const;

    bool isRunningUITests() const { return m_collaborators.isRunningUITests; }

private:
    SkippedFilesViewModel(Collaborators collaborators, Flow flow);
    void alert(const std::string& text, AlertKind kind) const;
    void interact(const SkippedFilesEntry& entry, bool open);
    // Asks the flow delegate (else the flow's `close`) to close the screen's container.
    void closeFlow() const;

    // Set once in the constructor.
    const Collaborators m_collaborators;
    const Flow m_flow;
};
