/*
 * Creates the tab bar as a child, lays it out alone in the window and connects it to the flow as
 * the last step.
 */
#include "UI/Settings/SettingsWindow.h"

#include <QVBoxLayout>

#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/Flows/PreferencesTabBarFlowController.h"
#include "UI/Main/Flows/PreferencesTabBarWireframe.h"
#include "UI/Settings/PreferencesTabBarViewController.h"

SettingsWindow::SettingsWindow(std::shared_ptr<PreferencesTabBarFlowController> flow, QWidget* parent)
    : QWidget(parent),
      m_flow(std::move(flow)),
      m_tabBar(PreferencesTabBarWireframe().instantiator().instantiate<PreferencesTabBarViewController>(this).release())
{
    AccessibilityIdentifier::set(*this, AccessibilityIdentifier::make(kOwner, "Window"));
    setWindowTitle(QString::fromStdString(PreferencesTabBarViewController::tabTooltip()));
    // With a parent, size and background are left to that parent.
    if (!parent) {
        setFixedSize(455, 576);  // the main user interface's content size
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(0xff, 0xff, 0xff));
        setPalette(palette);
        setAutoFillBackground(true);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabBar);
    // Comes last because it loads the tabs at once; the tab bar holds the flow weakly, so m_flow
    // keeps it alive.
    m_tabBar->setFlowDelegate(m_flow);
}

// m_flow is released before Qt deletes the child tab bar.
SettingsWindow::~SettingsWindow() = default;
