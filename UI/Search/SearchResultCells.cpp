/*
 * Lays out the file cell and the details cell of a search result and keeps the file name fitted to
 * its column. The constructor of the file cell sets the full name once as rich text, takes the
 * button's greatest width from it, and then watches the button; each resize of the button goes
 * through the event filter to a fresh shortening from the stored name and match. Shading passes
 * through one markup function for the whole name and a shortened one alike. Clicks are handed on
 * to callbacks the owner may set at any time after construction.
 */
#include "UI/Search/SearchResultCells.h"

#include <algorithm>

#include <QFontMetrics>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Components/Recents/RecentsStrings.h"
#include "UI/Kit/Buttons/GenericActionButton.h"
#include "UI/Kit/Tables/FileIconCell.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/TestHarness/LayoutCheck.h"

namespace {

constexpr const char* kNameStyle = "QPushButton { border: none; padding: 0; text-align: left; }";
constexpr const char* kPathStyle =
    "QPushButton { border: none; padding: 0; color: #5f5f5f; text-align: left; font-size: 11px; }"
    "QPushButton:hover { color: #0a6ed1; }";

// The label shows rich text, so a name holding < or & would otherwise be read as markup.
QString escaped(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped();
}

}  // namespace

// The search for children is recursive, so labels inside buttons are covered too. Widgets added
// after the call are not; call it once the cell is complete.
void trackPointerThroughout(QWidget& widget)
{
    widget.setMouseTracking(true);
    for (auto* child : widget.findChildren<QWidget*>())
        child->setMouseTracking(true);
}

QString SearchFileCell::nameMarkup(const std::string& name, SearchMatchRange match)
{
    const auto size = static_cast<std::int64_t>(name.size());
    // The location is checked before the subtraction, so size - location cannot go negative, and
    // location + length, which could overflow, is never formed. An empty match counts as none.
    if (!match.found() || match.location < 0 || match.length <= 0 || match.location > size || match.length > size - match.location)
        return escaped(name);
    auto start = static_cast<std::size_t>(match.location);
    auto length = static_cast<std::size_t>(match.length);
    // Cut first, escape after: the range counts bytes of the raw name, and escaping lengthens it.
    // For "report.pdf" with location 2 and length 3 the pieces are "re", "por" (shaded) and
    // "t.pdf". Each piece is decoded from UTF-8 on its own, so the range must fall on character
    // boundaries.
    return escaped(name.substr(0, start)) + "<span style=\"background-color:" + kMatchColour + "; color:#1f1f1f;\">" +
           escaped(name.substr(start, length)) + "</span>" + escaped(name.substr(start + length));
}

SearchFileCell::SearchFileCell(const std::string& name, SearchMatchRange match, const std::string& folder,
                               const std::shared_ptr<Thumbnail>& thumbnail, QWidget* parent)
    : QWidget(parent), m_name(name), m_match(match), m_nameButton(new QPushButton(this)), m_nameLabel(new QLabel(m_nameButton)),
      m_pathButton(new QPushButton(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 6, 0);
    row->setSpacing(0);
    auto* icon = FileIconCell::make(thumbnail);
    icon->setParent(this);
    icon->setFixedWidth(42);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 8, 0, 8);
    texts->setSpacing(1);
    // The name button's title is a label, so the match can be shaded.
    AccessibilityIdentifier::set(*m_nameButton, "SearchFileCell-Title");
    m_nameButton->setFlat(true);
    m_nameButton->setCursor(Qt::PointingHandCursor);
    m_nameButton->setStyleSheet(kNameStyle);
    m_nameButton->setAccessibleDescription(QString::fromStdString(name));
    auto* nameLayout = new QHBoxLayout(m_nameButton);
    // Without margins the label is exactly as wide as the button, the width elideName measures
    // against.
    nameLayout->setContentsMargins(0, 0, 0, 0);
    m_nameLabel->setTextFormat(Qt::RichText);
    m_nameLabel->setText(nameMarkup(name, match));
    m_nameLabel->setStyleSheet("color: #1f1f1f; font-size: 13px;");
    // Clicks on the text must reach the button beneath, not stop at the label.
    m_nameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    AccessibilityIdentifier::set(*m_nameLabel, "SearchFileCell-TitleText");
    nameLayout->addWidget(m_nameLabel);
    // As wide as the name, narrower when the column is: the name is shortened to the cell's width.
    m_nameLabel->setMinimumWidth(0);
    // The label's text must not drive the width: with a width hint in play, a long name would keep
    // the button from shrinking, and each shortening would ask for a new layout.
    m_nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_nameButton->setMinimumSize(0, m_nameLabel->sizeHint().height());
    // Taken while the label still holds the full name; the cap stays fixed however the text is
    // shortened later.
    m_nameButton->setMaximumWidth(m_nameLabel->sizeHint().width());
    m_nameButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_nameButton->setProperty(LayoutCheck::kElidesProperty, true);
    m_nameButton->installEventFilter(this);
    auto* nameLine = new QHBoxLayout;
    nameLine->setContentsMargins(0, 0, 0, 0);
    nameLine->addWidget(m_nameButton, 1);
    // Takes up the room left once the button has reached its greatest width, so the name stays at
    // the left edge.
    nameLine->addStretch(0);
    texts->addLayout(nameLine);
    AccessibilityIdentifier::set(*m_pathButton, "SearchFileCell-Subtitle");
    m_pathButton->setFlat(true);
    m_pathButton->setCursor(Qt::PointingHandCursor);
    m_pathButton->setStyleSheet(kPathStyle);
    m_pathButton->setText(QString::fromStdString(folder));
    texts->addWidget(m_pathButton, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    // The callback is looked up at the click, so it can be set or replaced later; an unset one
    // makes the click do nothing.
    connect(m_nameButton, &QPushButton::clicked, this, [this] {
        if (onNameClicked)
            onNameClicked();
    });
    connect(m_pathButton, &QPushButton::clicked, this, [this] {
        if (onPathClicked)
            onPathClicked();
    });
}

bool SearchFileCell::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_nameButton && event->type() == QEvent::Resize)
        elideName();
    // The resize is only observed, not consumed, so the button still handles it.
    return QWidget::eventFilter(watched, event);
}

void SearchFileCell::elideName()
{
    // The font size comes from the style sheet, which applies on polishing; before that the
    // metrics would measure the wrong font.
    m_nameLabel->ensurePolished();
    // Starts from the stored name, not the label's present text, so a widened column brings the
    // cut part back.
    const QString full = QString::fromStdString(m_name);
    const QFontMetrics metrics(m_nameLabel->font());
    const int width = m_nameButton->width();
    const QString shown = metrics.horizontalAdvance(full) <= width ? full : metrics.elidedText(full, Qt::ElideRight, width);
    if (shown == full) {
        m_nameLabel->setText(nameMarkup(m_name, m_match));
        return;
    }
    // What is left of the name before the ellipsis, its part of the match shaded.
    QString kept = shown;
    if (kept.endsWith(QChar(0x2026)))
        kept.chop(1);
    // Back to UTF-8, because the match counts bytes while QString counts UTF-16 units: "é" is one
    // unit but two bytes.
    const std::string prefix = kept.toStdString();
    SearchMatchRange match;
    const auto size = static_cast<std::int64_t>(prefix.size());
    // Clips the match to what is left. For "quarterly report.pdf" matched at 10 with length 6 and
    // cut to "quarterly re", the length becomes min(6, 12 - 10) = 2, and "re" is shaded.
    if (m_match.found() && m_match.location >= 0 && m_match.location < size)
        match = {m_match.location, std::min(m_match.length, size - m_match.location)};
    // The ellipsis is added outside the markup and so is never shaded. When no letter fits, it
    // stands alone.
    m_nameLabel->setText(nameMarkup(prefix, match) + QChar(0x2026));
}

SearchDetailsCell::SearchDetailsCell(const Contents& contents, QWidget* parent)
    : QWidget(parent), m_shareButton(new GenericActionButton(QString::fromStdString(RecentsStrings::share()), this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 8, 8);
    row->setSpacing(4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* primary = new QLabel(QString::fromStdString(contents.primaryText), this);
    auto* secondary = new QLabel(QString::fromStdString(contents.secondaryText), this);
    auto* placeholder = new QLabel(QStringLiteral("—"), this);
    AccessibilityIdentifier::set(*primary, "SearchDetailsCell-Primary");
    AccessibilityIdentifier::set(*secondary, "SearchDetailsCell-Secondary");
    AccessibilityIdentifier::set(*placeholder, "SearchDetailsCell-Placeholder");
    // Left to itself a QLabel guesses the format, and a text that looks like markup would be
    // rendered as such.
    for (auto* label : {primary, secondary, placeholder})
        label->setTextFormat(Qt::PlainText);
    primary->setStyleSheet("color: #1f1f1f; font-size: 12px;");
    secondary->setStyleSheet("color: #8d8d8d; font-size: 11px;");
    placeholder->setStyleSheet("color: #8d8d8d; font-size: 12px;");
    texts->addWidget(primary);
    texts->addWidget(secondary);
    texts->addWidget(placeholder);
    // All three labels exist from the start; the flag shows either the two lines or the
    // placeholder, never both.
    primary->setVisible(!contents.showsPlaceholder);
    secondary->setVisible(!contents.showsPlaceholder);
    placeholder->setVisible(contents.showsPlaceholder);
    row->addLayout(texts, 1);
    AccessibilityIdentifier::set(*m_shareButton, "SearchDetailsCell-Button");
    m_shareButton->setCornerRadius(4);
    m_shareButton->setBorderWidth(1);
    m_shareButton->setBorderColor(QColor("#0a6ed1"));
    m_shareButton->setTextColor(QColor("#0a6ed1"));
    m_shareButton->setEnabledBackgroundColor(QColor("#e9f3f7"));
    m_shareButton->setHoverBackgroundColor(QColor("#ffffff"));
    m_shareButton->setHorizontalInset(8);
    // sizePolicy() returns a copy, so the change takes effect only when it is set back.
    auto policy = m_shareButton->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_shareButton->setSizePolicy(policy);
    row->addWidget(m_shareButton, 0, Qt::AlignVCenter);
    setShareButtonHidden(contents.hidesShareButton);
    connect(m_shareButton, &QPushButton::clicked, this, [this] {
        if (onShareClicked)
            onShareClicked();
    });
}

void SearchDetailsCell::setShareButtonHidden(bool hidden)
{
    m_shareButton->setVisible(!hidden);
}
