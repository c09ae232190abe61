// The co-editing windows as Qt widgets: each shown centred on the screen and brought to the front, with
// the handles that restore and close them.
#pragma once

#include <QWidget>

#include "UI/Collaboration/CollaborationWindows.h"

// Main queue (the Qt event loop's thread).
class QtCollaborationWindows final : public CollaborationWindows {
public:
    std::shared_ptr<CollaborationWindowHandle> showDialog(const CollaborationDialogPresentation& presentation, DialogAnswers answers) override;
    std::shared_ptr<CollaborationSessionWindowHandle> showSessionWindow(std::shared_ptr<CollaborationSessionViewModel> viewModel,
                                                                        SessionWindowActions actions) override;
    void showConfirmation(const std::string& title, const std::string& body, const std::string& confirmTitle, const std::string& cancelTitle,
                          std::function<void()> confirm, std::function<void()> cancel) override;

    // Centres the window on its screen, shows it and makes it the active one.
    static void present(QWidget& window);
};
