/*
 * Builds a fixed-size top-level window with an alert line at the bottom and room above it for
 * content that is set later.
 */
#include "UI/Settings/Advanced/AdvancedViewWindowController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Components/AdvancedSettings/AdvancedStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

AdvancedViewWindowController::AdvancedViewWindowController(const std::string& driveName) : QWidget(nullptr, Qt::Window)
{
    AccessibilityIdentifier::set(*this, kWindowIdentifier);
    setWindowTitle(QString::fromStdString(AdvancedStrings::title() + " - " + driveName));
    setFixedSize(kWidth, kHeight);
    m_alertBanner = new QLabel(this);
    AccessibilityIdentifier::set(*m_alertBanner, "AdvancedContainerView-Alert");
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Alerts stack at the bottom of the content, 16 from the leading edge and 20 from the bottom.
    auto* alerts = new QHBoxLayout;
    // With these margins the banner gets at most 570 - 16 - 16 = 538 of the width.
    alerts->setContentsMargins(16, 0, 16, 20);
    alerts->addWidget(m_alertBanner, 1);
    m_layout->addLayout(alerts);
}

void AdvancedViewWindowController::setContentViewController(QWidget* content)
{
    // Only the first non-null content is taken; later calls change nothing.
    if (m_content || !content)
        return;
    m_content = content;
    content->setParent(this);
    // Index 0 puts the content before the alert row added in the constructor, and the stretch of 1
    // gives it the spare height.
    m_layout->insertWidget(0, content, 1);
}
