/*
 * Shows a thumbnail's picture in one label, with a second label above it for the extension. load()
 * sets the text label at once and the picture when the operation calls back; setPlaceholderImage()
 * sets both at once. Both cancel the running operation first and end in show(), which replaces the
 * picture and the border flag together. The placeholder is kept as the fallback for later loads
 * that bring no usable image.
 */
#include "UI/Kit/Tables/MimeTypeIconView.h"

#include <QLabel>
#include <QPainter>
#include <QStackedLayout>

#include "Components/UIKit/Thumbnails/MimeType.h"
#include "Components/UIKit/Thumbnails/Thumbnail.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Kit/Views/NamedImage.h"
#include "UI/TestHarness/LayoutCheck.h"

namespace {

constexpr int kImageKind = 7;  // previews of images get a border

}  // namespace

MimeTypeIconView::MimeTypeIconView(QWidget* parent)
    : QWidget(parent), m_imageView(new QLabel(this)), m_label(new QLabel(this))
{
    AccessibilityIdentifier::set(*m_imageView, "MimeTypeView-Icon");
    AccessibilityIdentifier::set(*m_label, "MimeTypeView-Label");
    // Stretches any pixmap to the label's size, whatever its own size or proportions.
    m_imageView->setScaledContents(true);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setProperty(LayoutCheck::kOverlayProperty, true);  // the kind's name is drawn over its icon
    m_label->setFont(ThemeStyles::openSansFont(OpenSansWeight::bold, 6));
    QPalette colors = m_label->palette();
    colors.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(colors);
    m_label->hide();
    // load() asks for a thumbnail of the widget's current size, so the size is fixed before any
    // load can start.
    setFixedSize(32, 32);
}

MimeTypeIconView::~MimeTypeIconView() = default;

QString MimeTypeIconView::labelText() const { return m_label->text(); }

void MimeTypeIconView::load(const std::shared_ptr<Thumbnail>& thumbnail)
{
    int kind = thumbnail->fileMimeType();
    m_hidesLabel = !MimeType::showsLabel(kind);
    m_label->setVisible(!m_hidesLabel);
    m_label->setText(QString::fromStdString(MimeType::labelText(thumbnail->fileExtension())));
    // The label's place from the width now; a later resize does not move it.
    int offset = MimeType::shiftsLabel(kind) ? -width() / 16 : 0;
    m_imageView->setGeometry(rect());
    // At a width of 32 a shifted label moves by -32 / 16 = -2, so its centred text sits 2 further
    // left.
    m_label->setGeometry(rect().translated(offset, 0));
    if (m_loadOperation)
        m_loadOperation->cancel();
    // Until the callback runs, the earlier picture stays under the new label. The kind is captured
    // by value, so the border choice belongs to this thumbnail.
    m_loadOperation = thumbnail->load(width(), height(), [this, kind](std::optional<ThumbnailImage> image, std::optional<Error>) {
        // The error itself is not used: no image means the placeholder, or an empty picture when
        // none was set.
        if (!image) {
            show(m_placeholder, false);
            return;
        }
        QPixmap pixmap;
        if (!image->imageName.empty())
            pixmap = NamedImage::pixmap(image->imageName);
        else
            pixmap.loadFromData(image->encoded.data(), static_cast<uint>(image->encoded.size()));
        // Bytes that cannot be decoded or a name that gives no picture leave the pixmap null,
        // which also falls back to the placeholder and without a border.
        show(pixmap.isNull() ? m_placeholder : std::optional<QPixmap>(pixmap), kind == kImageKind && !pixmap.isNull());
    });
}

void MimeTypeIconView::setPlaceholderImage(const QPixmap& image)
{
    if (m_loadOperation)
        m_loadOperation->cancel();
    // Stays in place after later loads succeed, so a failing one can show it again.
    m_placeholder = image;
    m_hidesLabel = true;
    m_label->hide();
    show(image, false);
}

void MimeTypeIconView::setBorderColor(std::optional<QColor> color)
{
    // May be set before or after the image, as the colour and the border flag are stored apart;
    // without a colour paintEvent() draws nothing.
    m_borderColor = color;
    update();
}

void MimeTypeIconView::show(const std::optional<QPixmap>& image, bool border)
{
    m_hasBorder = border;
    m_imageView->setGeometry(rect());
    // No image becomes a null pixmap, which clears the earlier picture.
    m_imageView->setPixmap(image.value_or(QPixmap()));
    update();
}

void MimeTypeIconView::paintEvent(QPaintEvent*)
{
    if (!m_hasBorder || !m_borderColor)
        return;
    QPainter painter(this);
    painter.setPen(QPen(*m_borderColor, 1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
