#include "UI/Kit/Tables/DriveStatusCell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "UI/Kit/Theme/ThemeQt.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

DriveStatusCell::DriveStatusCell(QWidget* parent)
    : QWidget(parent), m_statusTextField(new QLabel(this)), m_moreButton(new QToolButton(this))
{
    m_statusTextField->setTextFormat(Qt::PlainText);
    QPalette colors = m_statusTextField->palette();
    colors.setColor(QPalette::WindowText, paletteColor("8d8d8d"));
    m_statusTextField->setPalette(colors);
    m_moreButton->setText(QStringLiteral("\u22ef"));
    m_moreButton->setAutoRaise(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 4, 0);
    layout->addWidget(m_statusTextField, 1);
    layout->addWidget(m_moreButton);
}

void DriveStatusCell::configure(const DriveStatusCellViewModel& model)
{
    m_statusTextField->setText(QString::fromStdString(model.statusLabel));
    m_statusTextField->setToolTip(model.tooltip ? QString::fromStdString(*model.tooltip) : QString());
    AccessibilityIdentifier::set(*m_statusTextField, "DriveStatusCell-Status");
    AccessibilityIdentifier::set(*m_moreButton, "DriveStatusCell-MoreButton");
}
