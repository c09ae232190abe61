#include "UI/Main/Home/HomeFileCell.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Components/Recents/RecentsStrings.h"
#include "Components/UIKit/Thumbnails/Thumbnail.h"
#include "UI/Kit/Buttons/GenericActionButton.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Kit/Views/ProgressIndicators.h"

namespace {

constexpr const char* kLinkStyle =
    "QPushButton { border: none; padding: 0; color: #5f5f5f; text-align: left; font-size: 11px; }"
    "QPushButton:hover { color: #0a6ed1; }";

}  // namespace

HomeFileCell::HomeFileCell(QWidget* parent)
    : QWidget(parent),
      m_icon(new QLabel(this)),
      m_nameLabel(new QLabel(this)),
      m_timestampButton(new QPushButton(this)),
      m_pathButton(new QPushButton(this)),
      m_progressLabel(new QLabel(this)),
      m_progressBar(new ProgressBarView(this)),
      m_secondaryProgressBar(new IndeterminateProgressBar(this)),
      m_shareButton(new GenericActionButton(QString::fromStdString(RecentsStrings::share()), this))
{
    AccessibilityIdentifier::set(*m_icon, "HomeCell-Thumbnail");
    AccessibilityIdentifier::set(*m_nameLabel, "HomeCell-Title");
    AccessibilityIdentifier::set(*m_timestampButton, "HomeCell-Timestamp");
    AccessibilityIdentifier::set(*m_pathButton, "HomeCell-Path");
    AccessibilityIdentifier::set(*m_shareButton, "HomeCell-ActionButton");
    AccessibilityIdentifier::set(*m_progressLabel, "HomeCell-Progress");
    setFixedHeight(kRowHeight);
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(15, 6, 12, 6);
    row->setSpacing(10);
    m_icon->setFixedSize(32, 32);
    row->addWidget(m_icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setStyleSheet("color: #1f1f1f; font-size: 13px;");
    texts->addWidget(m_nameLabel);
    auto* details = new QHBoxLayout;
    details->setSpacing(4);
    for (auto* button : {m_timestampButton, m_pathButton}) {
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(kLinkStyle);
        button->installEventFilter(this);
        details->addWidget(button);
    }
    m_timestampButton->setFocusPolicy(Qt::NoFocus);
    m_progressBar->setFixedHeight(4);
    m_secondaryProgressBar->setFixedHeight(4);
    details->addWidget(m_progressBar, 1);
    details->addWidget(m_secondaryProgressBar, 1);
    m_progressLabel->setTextFormat(Qt::PlainText);
    m_progressLabel->setStyleSheet("color: #5f5f5f; font-size: 11px;");
    details->addWidget(m_progressLabel);
    details->addStretch(1);
    texts->addLayout(details);
    row->addLayout(texts, 1);
    m_shareButton->setCornerRadius(4);
    m_shareButton->setBorderWidth(1);
    m_shareButton->setBorderColor(QColor("#0a6ed1"));
    m_shareButton->setTextColor(QColor("#0a6ed1"));
    m_shareButton->setHorizontalInset(10);
    row->addWidget(m_shareButton);
    connect(m_pathButton, &QPushButton::clicked, this, [this] {
        if (onPathClicked)
            onPathClicked();
    });
    connect(m_shareButton, &QPushButton::clicked, this, [this] {
        if (onShareClicked)
            onShareClicked();
    });
    updateShareButton();
}

bool HomeFileCell::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_timestampButton || watched == m_pathButton) {
        if (event->type() == QEvent::Enter && onTooltipRequested)
            onTooltipRequested(watched == m_timestampButton, static_cast<QEnterEvent*>(event)->globalPosition().toPoint());
        else if ((event->type() == QEvent::Leave || event->type() == QEvent::MouseButtonPress) && onTooltipEnded)
            onTooltipEnded();
    }
    return QWidget::eventFilter(watched, event);
}

void HomeFileCell::configure(const HomeFileCellViewModel& model)
{
    m_nameLabel->setText(QString::fromStdString(model.name));
    m_icon->setPixmap(QIcon(QString(":/images/%1.svg").arg(QString::fromStdString(model.imageName))).pixmap(32, 32));
    const bool inTransfer = model.progressType != HomeFileCellViewModel::ProgressType::none;
    m_timestampButton->setVisible(!inTransfer);
    m_pathButton->setVisible(!inTransfer);
    m_timestampButton->setText(QString::fromStdString(model.timestampText));
    m_pathButton->setText(QString::fromStdString(model.pathText));
    m_progressLabel->setVisible(inTransfer);
    m_progressLabel->setText(QString::fromStdString(model.progressText));
    const bool determinate = model.progressType == HomeFileCellViewModel::ProgressType::determinate;
    m_progressBar->setVisible(determinate);
    m_progressBar->setProgress(determinate ? std::clamp(model.progress, 0.0, 1.0) : 0.0);
    const bool indeterminate = model.progressType == HomeFileCellViewModel::ProgressType::indeterminate;
    m_secondaryProgressBar->setVisible(indeterminate);
    if (indeterminate)
        m_secondaryProgressBar->startAnimation();
    else
        m_secondaryProgressBar->stopAnimation();
    m_sharingEnabled = model.sharingEnabled;
    updateShareButton();
}

void HomeFileCell::showThumbnail(const std::shared_ptr<Thumbnail>& thumbnail, const std::string& key)
{
    if (!thumbnail)
        return clearThumbnail();
    if (key == m_thumbnailKey) {
        if (m_thumbnailPixmap)
            m_icon->setPixmap(*m_thumbnailPixmap);
        return;
    }
    m_thumbnailKey = key;
    m_thumbnailPixmap.reset();
    const int side = static_cast<int>(m_icon->width() * devicePixelRatioF());
    m_thumbnailLoad = thumbnail->load(side, side, [this](std::optional<ThumbnailImage> image, std::optional<Error>) {
        if (!image || image->encoded.empty())
            return;  // the kind icon stays
        QPixmap pixmap;
        if (!pixmap.loadFromData(image->encoded.data(), static_cast<uint>(image->encoded.size())))
            return;
        pixmap = pixmap.scaled(m_icon->size() * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        pixmap.setDevicePixelRatio(devicePixelRatioF());
        m_thumbnailPixmap = pixmap;
        m_icon->setPixmap(pixmap);
    });
}

void HomeFileCell::clearThumbnail()
{
    m_thumbnailKey.clear();
    m_thumbnailPixmap.reset();
    m_thumbnailLoad.reset();
}

void HomeFileCell::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    setAutoFillBackground(highlighted);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, highlighted ? QColor("#eef4fb") : QColor(Qt::transparent));
    setPalette(palette);
    updateShareButton();
}

void HomeFileCell::updateShareButton()
{
    // The button keeps its place in the layout so the row does not reflow under the pointer.
    auto policy = m_shareButton->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_shareButton->setSizePolicy(policy);
    m_shareButton->setVisible(m_highlighted && m_sharingEnabled);
}
