#include "UI/Kit/Tables/FileIconCell.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QWidget>

#include "Components/UIKit/Thumbnails/MimeType.h"
#include "Components/UIKit/Thumbnails/Thumbnail.h"
#include "UI/Kit/Tables/MimeTypeIconView.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Kit/Views/NamedImage.h"

QWidget* FileIconCell::make(const std::shared_ptr<Thumbnail>& thumbnail)
{
    auto* cell = new QWidget;
    cell->setAttribute(Qt::WA_TranslucentBackground);
    cell->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(4, 0, 0, 0);
    auto* icon = new MimeTypeIconView(cell);
    AccessibilityIdentifier::set(*icon, "FileCell-Thumbnail");
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    if (auto name = MimeType::imageName(thumbnail->fileMimeType()))
        icon->setPlaceholderImage(NamedImage::pixmap(*name));
    icon->load(thumbnail);
    return cell;
}
