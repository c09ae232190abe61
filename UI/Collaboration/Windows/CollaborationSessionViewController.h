// The co-editing session window ("CollaborationSession-Window"): three numbered step rows, the
// explanation panel between the first and the others, a description line with its icon and one row of
// actions (the upload spinner, "Cancel co-editing", "Try again", "Continue"). It reads its view model's
// state once per update and shows the screen of that state; the buttons call the view model and the
// session. The close box asks the session, which may keep the window open.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include "Components/Collaboration/CollaborationSessionViewModel.h"
#include "UI/Collaboration/Windows/CollaborationReasonView.h"
#include "UI/Collaboration/Windows/CollaborationStepView.h"
#include "UI/Collaboration/Windows/UploadProgressIndicatorView.h"
#include "UI/Kit/Buttons/GenericActionButton.h"

// Main queue. Deletes itself when it closes.
class CollaborationSessionViewController : public QWidget {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "CollaborationSessionViewController"; }
    static constexpr int kReadyArrowMilliseconds = 0;
    static constexpr int kReadySlideMilliseconds = 500;
    static constexpr int kReadyEndMilliseconds = 1000;

    struct Actions {
        std::weak_ptr<CollaborationSessionFlowDelegate> flow;
        std::function<bool()> shouldClose;  // empty: the window closes
        std::function<void()> willClose;
    };
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<CollaborationSessionViewModel> viewModel, Actions actions)>;

    CollaborationSessionViewController(std::shared_ptr<CollaborationSessionViewModel> viewModel, Actions actions);
    ~CollaborationSessionViewController() override;

    // New content over a new view model (the session's restart).
    void setViewModel(std::shared_ptr<CollaborationSessionViewModel> viewModel);
    // Closes without asking the session.
    void closeWithoutAsking();
    void updateView();
    // The ready sequence's last part at once: the later steps ready, "Continue" offered.
    void showReadySequenceEnd();

    void actionButtonClicked();
    void cancelButtonClicked();
    void tryAgainButtonClicked();

    CollaborationStepView& step(CollaborationStepCategory category) const { return *m_steps.at(category); }
    CollaborationReasonView& reasonView() const { return *m_reasonView; }
    QLabel& descriptionLabel() const { return *m_descriptionLabel; }
    QLabel& iconView() const { return *m_iconView; }
    UploadProgressIndicatorView& progressIndicator() const { return *m_progressIndicator; }
    GenericActionButton& actionButton() const { return *m_actionButton; }
    GenericActionButton& cancelButton() const { return *m_cancelButton; }
    GenericActionButton& tryAgainButton() const { return *m_tryAgainButton; }
    const std::shared_ptr<CollaborationSessionViewModel>& viewModel() const { return m_viewModel; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildContent();
    void startObserving();
    void showActions(const std::vector<CollaborationSessionScreen::Action>& actions);
    void playReadySequence();

    std::shared_ptr<CollaborationSessionViewModel> m_viewModel;
    const Actions m_actions;
    QVBoxLayout* m_contentView = nullptr;
    QHBoxLayout* m_actionContainer = nullptr;
    QLabel* m_descriptionLabel = nullptr;
    QLabel* m_iconView = nullptr;
    QWidget* m_content = nullptr;
    UploadProgressIndicatorView* m_progressIndicator = nullptr;
    GenericActionButton* m_actionButton = nullptr;
    GenericActionButton* m_cancelButton = nullptr;
    GenericActionButton* m_tryAgainButton = nullptr;
    CollaborationReasonView* m_reasonView = nullptr;
    std::map<CollaborationStepCategory, CollaborationStepView*> m_steps;
    // The content's generation: the ready sequence's late steps belong to the content they started on.
    int m_generation = 0;
    bool m_closing = false;
    bool m_closed = false;
};
