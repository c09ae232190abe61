#include "UI/Main/About/AboutViewWindowController.h"

#include <QVBoxLayout>

#include "UI/Kit/Views/AccessibilityIdentifier.h"

AboutViewWindowController::AboutViewWindowController() : QWidget(nullptr, Qt::Window)
{
    AccessibilityIdentifier::set(*this, kWindowIdentifier);
    setWindowTitle(QString::fromStdString(AboutViewModel::title()));
    setFixedSize(kWidth, kHeight);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void AboutViewWindowController::setContentViewController(QWidget* content)
{
    if (m_content || !content)
        return;
    m_content = content;
    content->setParent(this);
    m_layout->addWidget(content, 1);
}
