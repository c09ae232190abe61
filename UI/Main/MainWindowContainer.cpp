/*
 * Holds the main screen in one top-level window that the constructor builds hidden. show() places
 * and raises it, and close() merely hides it, so the next show() brings back the same window and
 * content.
 */
#include "UI/Main/MainWindowContainer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "Components/UIKit/Main/MainFlowController.h"
#include "Platform/Localization/LocalizedStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/MainTabBarRoot.h"

MainWindowContainer::MainWindowContainer(std::shared_ptr<MainTabBarViewModel> viewModel) : m_window(std::make_unique<QWidget>())
{
    AccessibilityIdentifier::set(*m_window, kAccessibilityIdentifier);
    m_window->setWindowTitle(
        QString::fromStdString(localizedString("Generic", "com.orvane.generic.labels.appName", "Orvane Desktop App")));
    m_window->setMinimumSize(MainFlowController::kContentWidth, MainFlowController::kContentHeight);
    m_window->resize(MainFlowController::kContentWidth, MainFlowController::kContentHeight);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* root = new MainTabBarRoot(m_window.get(), std::move(viewModel));
    layout->addWidget(root);
    // The root decides in its constructor what its content is, so this is read once it has been
    // built.
    m_content = root->contentViewController();
}

MainWindowContainer::~MainWindowContainer() = default;

bool MainWindowContainer::isShown() const { return m_window->isVisible(); }

// The anchor is ignored; the window is centred on the primary screen at every call. An area
// starting at x 100 and 1000 wide puts a window 400 wide at 100 + 600 / 2 = 400. Without a screen
// the window keeps its position.
void MainWindowContainer::show(const std::optional<ScreenRect>&)
{
    if (auto* screen = QGuiApplication::primaryScreen()) {
        auto area = screen->availableGeometry();
        m_window->move(area.x() + (area.width() - m_window->width()) / 2, area.y() + (area.height() - m_window->height()) / 2);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void MainWindowContainer::close() { m_window->hide(); }

QWidget* MainWindowContainer::window() const { return m_window.get(); }

QWidget* MainWindowContainer::contentViewController() const { return m_content; }
