/*
 * Shows, places and hides the popover window, telling the delegate before and after each change.
 * close() asks the delegate first and may be refused, and applicationStateChanged() turns a loss
 * of activation into such a close. Two values tie these paths together: m_activatedSinceShown
 * decides whether a loss of activation counts, and m_closedByDeactivation lets show() ignore the
 * click that caused the close.
 */
#include "UI/Main/PopoverContainer.h"

#include <functional>

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "Components/UIKit/Main/MainFlowController.h"
#include "Components/UIKit/Main/PopoverPlacement.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/MainTabBarRoot.h"

namespace {

// A click on the tray icon first takes the activation from the popover (closing it) and then toggles:
// a toggle this soon after such a close is that same click and does not reopen it.
constexpr auto kSameClickInterval = std::chrono::milliseconds(400);

// Calls back when the window it watches gains the focus.
class WindowActivationFilter : public QObject {
public:
    WindowActivationFilter(QObject* parent, std::function<void()> activated)
        : QObject(parent), m_activated(std::move(activated)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            m_activated();
        // The filter only watches: the event goes on to the window as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_activated;
};

}  // namespace

PopoverContainer::PopoverContainer(RootUIContainerDelegate& delegate, std::shared_ptr<MainTabBarViewModel> viewModel)
    : m_delegate(delegate), m_window(std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint))
{
    AccessibilityIdentifier::set(*m_window, kAccessibilityIdentifier);
    m_window->setWindowTitle(kAccessibilityIdentifier);
    m_window->setFixedSize(MainFlowController::kContentWidth, MainFlowController::kContentHeight);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* root = new MainTabBarRoot(m_window.get(), std::move(viewModel));
    layout->addWidget(root);
    m_content = root->contentViewController();
    // The filter is a child of the window, so it goes with it and its captured pointer is not used
    // after the container is gone.
    m_window->installEventFilter(new WindowActivationFilter(m_window.get(), [this] { m_activatedSinceShown = true; }));
    m_stateConnection = QObject::connect(qApp, &QGuiApplication::applicationStateChanged, m_window.get(),
                                         [this](Qt::ApplicationState state) { applicationStateChanged(state == Qt::ApplicationActive); });
}

// Disconnected before the members are destroyed, so that a state change during teardown can't call
// into a half-destroyed container.
PopoverContainer::~PopoverContainer() { QObject::disconnect(m_stateConnection); }

bool PopoverContainer::isShown() const { return m_window->isVisible(); }

void PopoverContainer::show(const std::optional<ScreenRect>& anchor)
{
    // After a deactivation close at 1000 ms a call at 1200 ms does nothing, and one at 1500 ms
    // opens the window. A close() from elsewhere doesn't set the time, so the popover can be
    // reopened at once.
    if (std::chrono::steady_clock::now() - m_closedByDeactivation < kSameClickInterval)
        return;
    QScreen* screen = nullptr;
    // The screen is looked up by the icon's centre: x 100 and width 20 give 110. A centre that
    // lies on no screen falls back to the primary one below.
    if (anchor)
        screen = QGuiApplication::screenAt(QPoint(anchor->x + anchor->width / 2, anchor->y + anchor->height / 2));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    ScreenRect area{0, 0, 1024, 768};
    if (screen) {
        auto available = screen->availableGeometry();
        area = {available.x(), available.y(), available.width(), available.height()};
    }
    auto placed = PopoverPlacement::place(anchor, area, MainFlowController::kContentWidth, MainFlowController::kContentHeight);
    m_delegate.popoverWillShow();
    // Reset for a hidden window, kept for one already visible: that one may hold the focus already
    // and get no new activation event, and with the flag cleared a later loss of focus would not
    // close it.
    m_activatedSinceShown = m_window->isVisible() && m_activatedSinceShown;
    m_window->move(placed.x, placed.y);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_delegate.popoverDidShow();
}

void PopoverContainer::close()
{
    if (!m_window->isVisible() || !m_delegate.popoverShouldClose())
        return;
    m_delegate.popoverWillClose();
    m_window->hide();
    m_delegate.popoverDidClose();
}

void PopoverContainer::applicationStateChanged(bool active)
{
    if (active || !m_window->isVisible() || !m_activatedSinceShown)
        return;
    close();
    // Checked again because the delegate may have refused the close; only a window that really
    // went away starts the interval in which show() is ignored.
    if (!m_window->isVisible())
        m_closedByDeactivation = std::chrono::steady_clock::now();
}

QWidget* PopoverContainer::window() const { return m_window.get(); }

QWidget* PopoverContainer::contentViewController() const { return m_content; }
