/*
 * A bare top-level window that holds one content widget at a time and reports its closing. Content
 * handed in becomes its child, and replaced content is deleted.
 */
#include "UI/Main/Onboarding/OnboardingPageWindowController.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "UI/Kit/Views/AccessibilityIdentifier.h"

OnboardingPageWindowController::OnboardingPageWindowController() : QWidget(nullptr, Qt::Window)
{
    AccessibilityIdentifier::set(*this, kAccessibilityIdentifier);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void OnboardingPageWindowController::setContentViewController(QWidget* content)
{
    // Setting the same widget again must stop here, or it would be deleted as the old content and
    // kept as the new.
    if (m_content == content)
        return;
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        content->setParent(this);
        layout()->addWidget(content);
    }
}

void OnboardingPageWindowController::closeEvent(QCloseEvent* event)
{
    // The base call still follows, so the callback must not delete this window directly.
    if (onClose)
        onClose();
    QWidget::closeEvent(event);
}
