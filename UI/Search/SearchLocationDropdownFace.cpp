#include "UI/Search/SearchLocationDropdownFace.h"

#include <QHBoxLayout>
#include <QLabel>

#include "Common/CloudPath/CloudPath.h"
#include "Components/UIKit/Theme/Theme.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

SearchLocationDropdownFace::SearchLocationDropdownFace(QWidget* parent)
    : QWidget(parent), m_driveNameLabel(new QLabel(this)), m_caretImageView(new QLabel(QStringLiteral("\u25BE"), this))
{
    setObjectName("SearchLocationDropdownFace");
    m_driveNameLabel->setTextFormat(Qt::PlainText);
    m_driveNameLabel->setStyleSheet("font-weight: 600; color: #0a6ed1;");
    m_caretImageView->setStyleSheet("color: #0a6ed1;");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    layout->addWidget(m_driveNameLabel, 0, Qt::AlignVCenter);
    layout->addWidget(m_caretImageView, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    setCursor(Qt::PointingHandCursor);
}

void SearchLocationDropdownFace::setFaceEnabled(bool enabled)
{
    m_isEnabled = enabled;
    m_caretImageView->setVisible(enabled);
}

void SearchLocationDropdownFace::update(const SearchLocation& location)
{
    // A drive's start folder shows the drive; a folder inside it the folder's name.
    const std::string name = !location.drive ? std::string()
                             : location.isDriveStart() ? location.drive->driveName
                                                       : CloudPath::lastComponent(location.path);
    m_driveNameLabel->setText(QString::fromStdString(name));
}

void SearchLocationDropdownFace::applyTheme(const Theme&) {}

void SearchLocationDropdownFace::setAccessibility(const std::string& identifier) { AccessibilityIdentifier::set(*m_driveNameLabel, identifier); }
