#include "UI/Settings/Advanced/AdvancedViewWindowController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Components/AdvancedSettings/AdvancedStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/Flows/PreferencesTabBarWireframe.h"
#include "UI/Settings/PreferencesTabBarViewController.h"

AdvancedViewWindowController::AdvancedViewWindowController(const std::string& driveName) : QWidget(nullptr, Qt::Window)
{
    AccessibilityIdentifier::set(*this, kWindowIdentifier);
    setWindowTitle(QString::fromStdString(AdvancedStrings::title() + " - " + driveName));
    setFixedSize(kWidth, kHeight);
    auto* title = new QLabel(QString::fromStdString(AdvancedStrings::title()), this);
    AccessibilityIdentifier::set(*title, "AdvancedContainerView-Title");
    QFont font = title->font();
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    title->setFont(font);
    m_tabBar = PreferencesTabBarWireframe().instantiator().instantiate<PreferencesTabBarViewController>(this).release();
    m_alertBanner = new QLabel(this);
    AccessibilityIdentifier::set(*m_alertBanner, "AdvancedContainerView-Alert");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(m_tabBar, 1);
    // Alerts stack at the bottom of the content, 16 from the leading edge and 20 from the bottom.
    auto* alerts = new QHBoxLayout;
    alerts->setContentsMargins(16, 0, 16, 20);
    alerts->addWidget(m_alertBanner, 1);
    layout->addLayout(alerts);
}
