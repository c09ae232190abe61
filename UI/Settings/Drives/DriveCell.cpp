/*
 * Draws one drive row: the constructor builds and lays out the icon and the two text labels once,
 * and configure() fills them from a model and can be called again for another drive.
 */
#include "UI/Settings/Drives/DriveCell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Kit/Views/ConnectionStateIcon.h"

namespace {

QLabel* textField(const char* outlet, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Names and addresses are shown as they are; a label left to detect the format could render a
    // name that contains tags as rich text.
    label->setTextFormat(Qt::PlainText);
    ThemeStyles::setOutlet(*label, outlet);
    return label;
}

}  // namespace

DriveCell::DriveCell(QWidget* parent)
    : QWidget(parent),
      m_nameTextField(textField("nameTextField", this)),
      m_domainTextField(textField("domainTextField", this)),
      m_statusImageView(ConnectionStateIcon::makeView(this))
{
    ThemeStyles::setOutlet(*m_statusImageView, "statusImageView");
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_nameTextField);
    texts->addWidget(m_domainTextField);
    // The icon left of the texts, centred on the row.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 4, 6);
    layout->setSpacing(8);
    layout->addWidget(m_statusImageView, 0, Qt::AlignVCenter);
    // The stretch gives the texts all the width the icon leaves.
    layout->addLayout(texts, 1);
}

void DriveCell::configure(const DriveCellViewModel& model)
{
    // Text, address and icon are all set on each call, so nothing of a previous drive remains.
    m_nameTextField->setText(QString::fromStdString(model.name));
    m_domainTextField->setText(QString::fromStdString(model.domain));
    ConnectionStateIcon::show(*m_statusImageView, model.image);
    AccessibilityIdentifier::set(*m_nameTextField, "DriveCell-Title");
    AccessibilityIdentifier::set(*m_domainTextField, "DriveCell-Subtitle");
    AccessibilityIdentifier::set(*m_statusImageView, "DriveCell-Icon");
}
