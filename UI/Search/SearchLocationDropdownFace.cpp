#include "UI/Search/SearchLocationDropdownFace.h"

#include <QHBoxLayout>
#include <QLabel>

#include "Common/CloudPath/CloudPath.h"
#include "Components/DrivesSettings/DriveConnectionStateIcon.h"
#include "Components/UIKit/Theme/Theme.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Kit/Views/ConnectionStateIcon.h"
#include "UI/Kit/Views/NamedImage.h"

SearchLocationDropdownFace::SearchLocationDropdownFace(QWidget* parent)
    : QWidget(parent),
      m_driveNameLabel(new QLabel(this)),
      m_caretImageView(new QLabel(this)),
      m_statusImageView(ConnectionStateIcon::makeView(this))
{
    setObjectName("SearchLocationDropdownFace");
    m_driveNameLabel->setTextFormat(Qt::PlainText);
    m_driveNameLabel->setStyleSheet("font-weight: 600; color: #0a6ed1;");
    // The name's centre sits one point above the face's.
    m_driveNameLabel->setContentsMargins(0, 0, 0, 2);
    // The caret in the name's blue.
    m_caretImageView->setFixedSize(kCaretSize);
    m_caretImageView->setAlignment(Qt::AlignCenter);
    m_caretImageView->setPixmap(NamedImage::tinted(kCaretImage, kCaretColor));
    // Icon 8 from the leading edge, the name 6 after it, the caret 8 after the name and 11 before the end
    // (the caret's shape is a point narrower than its image on each side).
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 11 - kCaretInset, 0);
    layout->setSpacing(0);
    layout->addWidget(m_statusImageView, 0, Qt::AlignVCenter);
    layout->addSpacing(6);
    layout->addWidget(m_driveNameLabel, 0, Qt::AlignVCenter);
    layout->addSpacing(8 - kCaretInset);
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
    // A drive's start folder (in any letter case) shows the drive with its connection icon; a folder inside
    // it the folder's name with the folder icon.
    std::string name;
    std::string image;
    if (location.drive && location.isDriveStart()) {
        name = location.drive->driveName;
        image = driveConnectionStateIcon(location.drive->status());
    } else if (location.drive) {
        name = CloudPath::lastComponent(location.path);
        image = kFolderLocationIcon;
    }
    m_driveNameLabel->setText(QString::fromStdString(name));
    ConnectionStateIcon::show(*m_statusImageView, image);
}

void SearchLocationDropdownFace::applyTheme(const Theme&) {}

void SearchLocationDropdownFace::setAccessibility(const std::string& identifier) { AccessibilityIdentifier::set(*m_driveNameLabel, identifier); }
