/*
 * Creates the co-editing windows through CollaborationWireframe, sizes, centres and activates them
 * in present(), and gives callers handles to the dialog and session windows. A window is not owned
 * by its handle: release() lets go of it and it is deleted when it closes. The handles hold
 * guarded pointers, so calls that come after that do nothing. The confirmation has no handle and
 * answers through its callbacks.
 */
#include "UI/Collaboration/Windows/QtCollaborationWindows.h"

#include <algorithm>

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "UI/Collaboration/Windows/CollaborationSessionViewController.h"
#include "UI/Collaboration/Windows/CollaborationViewController.h"
#include "UI/Collaboration/Windows/ConfirmationViewController.h"
#include "UI/Collaboration/Windows/CollaborationWireframe.h"

namespace {

// Dropping this handle leaves the dialog open, and the guarded pointer turns null when the dialog
// is deleted, so a late restore() or close() has no effect.
class DialogHandle final : public CollaborationWindowHandle {
public:
    explicit DialogHandle(CollaborationViewController* window) : m_window(window) {}
    void restore() override
    {
        if (m_window)
            m_window->restore();
    }
    void close() override
    {
        if (m_window)
            m_window->close();
    }

private:
    QPointer<CollaborationViewController> m_window;
};

// Controls a session window without keeping it alive, with the same null check before each use.
// Unlike DialogHandle, it brings the window back itself, and it closes it through
// closeWithoutAsking() rather than close().
class SessionHandle final : public CollaborationSessionWindowHandle {
public:
    explicit SessionHandle(CollaborationSessionViewController* window) : m_window(window) {}
    void restore() override
    {
        if (!m_window)
            return;
        // raise() and activateWindow() do not bring back a minimized window, so it is returned to
        // its normal state first.
        if (m_window->isMinimized())
            m_window->showNormal();
        m_window->raise();
        m_window->activateWindow();
    }
    void close() override
    {
        if (m_window)
            m_window->closeWithoutAsking();
    }
    void setViewModel(std::shared_ptr<CollaborationSessionViewModel> viewModel) override
    {
        if (m_window)
            m_window->setViewModel(std::move(viewModel));
    }
    void setAcceptsMouseEvents(bool accepts) override
    {
        // The flag is inverted because the attribute means the opposite: accepts = false sets it,
        // and Qt then stops delivering mouse events to the window and its children. Keyboard input
        // is not affected.
        if (m_window)
            m_window->setAttribute(Qt::WA_TransparentForMouseEvents, !accepts);
    }

private:
    QPointer<CollaborationSessionViewController> m_window;
};

}  // namespace

// The order matters: the size has to be final before the window is centred, and the position set
// before it is shown, or it would appear in one place and jump to another.
void QtCollaborationWindows::present(QWidget& window)
{
    window.adjustSize();
    // Fixed in width with wrapping texts: as tall as the layout needs at that width (the size hint is
    // taken at a wider one, which would clip the rows).
    if (window.hasHeightForWidth())
        window.resize(window.width(), std::max(window.height(), window.heightForWidth(window.width())));
    // Centres within the primary screen's available area, which leaves out panels and task bars.
    // On an area of 1920 by 1040 from the origin, a frame of 400 by 200 gets its top left corner
    // at 760, 420. Without a screen the window is shown where it is.
    if (auto* screen = QGuiApplication::primaryScreen()) {
        auto frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
    window.raise();
    window.activateWindow();
}

std::shared_ptr<CollaborationWindowHandle> QtCollaborationWindows::showDialog(const CollaborationDialogPresentation& presentation,
                                                                              DialogAnswers answers)
{
    // After release() no smart pointer holds the window; the handle returned below merely watches
    // it.
    auto* window = CollaborationWireframe().instantiator().instantiate<CollaborationViewController>(presentation, std::move(answers)).release();
    present(*window);
    return std::make_shared<DialogHandle>(window);
}

std::shared_ptr<CollaborationSessionWindowHandle> QtCollaborationWindows::showSessionWindow(
    std::shared_ptr<CollaborationSessionViewModel> viewModel, SessionWindowActions actions)
{
    // Passes the caller's three actions on to the controller's own Actions type by position: flow,
    // shouldClose, willClose. Keep the order in step with that type.
    auto* window = CollaborationWireframe()
                       .instantiator()
                       .instantiate<CollaborationSessionViewController>(
                           std::move(viewModel), CollaborationSessionViewController::Actions{std::move(actions.flow), std::move(actions.shouldClose),
                                                                                             std::move(actions.willClose)})
                       .release();
    present(*window);
    return std::make_shared<SessionHandle>(window);
}

void QtCollaborationWindows::showConfirmation(const std::string& title, const std::string& body, const std::string& confirmTitle,
                                              const std::string& cancelTitle, std::function<void()> confirm, std::function<void()> cancel)
{
    auto* window = CollaborationWireframe()
                       .instantiator()
                       .instantiate<ConfirmationViewController>(title, body, confirmTitle, cancelTitle, std::move(confirm), std::move(cancel))
                       .release();
    // Must come before present(): Qt applies a change of modality when a window is shown, not
    // while it is visible. Until it closes, the application's other windows take no input.
    window->setWindowModality(Qt::ApplicationModal);
    present(*window);
}
