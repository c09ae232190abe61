/*
 * Lays out one step row and keeps its look in step with a few stored values: category, state,
 * paused flag, opacity level and indent. The constructor builds only the skeleton; configure
 * supplies the content and has to run before the row shows a title, a number or a picture. Colours
 * are worked out from the stored values each time in applyColors, so a method that changes one of
 * them stores it first and then has the row recoloured. A slide drives the same two setters, for
 * indent and opacity, on each animation tick.
 */
#include "UI/Collaboration/Windows/CollaborationStepView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "Components/UIKit/Theme/ThemeProvider.h"
#include "UI/Collaboration/Windows/CollaborationImages.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

CollaborationStepView::CollaborationStepView(QWidget* parent)
    : QWidget(parent), m_titleLabel(new QLabel), m_numberLabel(new QLabel), m_imageView(new QLabel), m_stateLabel(new QLabel),
      m_stateContainer(new QWidget), m_arrowImage(new QLabel)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);
    m_numberLabel->setFixedWidth(16);
    m_numberLabel->setAlignment(Qt::AlignCenter);
    QFont numberFont = m_numberLabel->font();
    numberFont.setPointSize(14);
    numberFont.setBold(true);
    m_numberLabel->setFont(numberFont);
    m_imageView->setFixedSize(28, 28);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* badge = new QHBoxLayout(m_stateContainer);
    badge->setContentsMargins(6, 1, 6, 1);
    badge->addWidget(m_stateLabel);
    // The badge's colour is the Window role of its palette, which Qt paints for this plain widget
    // only with auto fill on.
    m_stateContainer->setAutoFillBackground(true);
    m_stateContainer->setObjectName("CollaborationStep-Badge");
    // Maximum width together with the left alignment below keeps the badge as narrow as its text
    // instead of stretching across the row.
    m_stateContainer->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    texts->addWidget(m_titleLabel);
    texts->addWidget(m_stateContainer, 0, Qt::AlignLeft);
    m_arrowImage->setPixmap(CollaborationImages::pixmap("step_arrow_ic", 14));
    m_arrowImage->setFixedSize(14, 14);
    row->addWidget(m_numberLabel);
    row->addWidget(m_imageView);
    row->addLayout(texts, 1);
    row->addWidget(m_arrowImage, 0, Qt::AlignVCenter);
    m_arrowImage->hide();
    ThemeStyles::setOutlet(*m_titleLabel, "titleLabel");
    ThemeStyles::setOutlet(*m_stateLabel, "stateLabel");
    // Only the unpaused style is set here, since m_paused starts false; the text colours, picture
    // and badge fill wait for configure.
    applyStyle();
}

void CollaborationStepView::applyStyle()
{
    // The title's and the badge's fonts, the badge's text white (black on a paused step's badge).
    const auto& theme = ThemeProvider::shared()->currentTheme();
    ThemeStyles::apply(*theme.compoundStyle(m_paused ? "pausedCollaborationStepStyle" : "collaborationStepStyle"), *this);
}

// Can be called again on the same row: it replaces content, opacity and indent and hides the
// arrow, but leaves the paused look as it was.
void CollaborationStepView::configure(CollaborationStepCategory category, std::optional<CollaborationStepState> state, bool disabled,
                                      int indent)
{
    const auto number = CollaborationStep::numberText(category);
    AccessibilityIdentifier::set(*this, "CollaborationStep-" + number);
    AccessibilityIdentifier::set(*m_stateLabel, "CollaborationStep-" + number + "-State");
    m_titleLabel->setText(QString::fromStdString(CollaborationStep::title(category)));
    m_category = category;
    m_numberLabel->setText(QString::fromStdString(number));
    m_state = std::move(state);
    m_arrowImage->hide();
    // Set before the two calls below, because both blend with this level.
    m_opacityLevel = disabled ? 0.5 : 1.0;
    refreshState();
    // Needed although refreshState also recolours: without a state that method returns early, and
    // the title, number and picture would keep their old opacity.
    applyColors();
    setIndent(indent);
}

void CollaborationStepView::refreshState()
{
    if (!m_state) {
        m_stateLabel->hide();
        m_stateContainer->hide();
        return;
    }
    m_stateLabel->setText(QString::fromStdString(m_state->badgeText()));
    applyColors();
}

namespace {

// The colour as drawn at the opacity over white.
QColor over(const QColor& color, double opacity)
{
    // Plain alpha blending per channel, with 0.5 added so that the cast rounds. Channel 0x4a (74)
    // at opacity 0.5 gives 37 + 127.5 + 0.5 = 165; at opacity 1 it stays 74.
    auto mix = [opacity](int channel) { return static_cast<int>(channel * opacity + 255 * (1 - opacity) + 0.5); };
    return QColor(mix(color.red()), mix(color.green()), mix(color.blue()));
}

}  // namespace

void CollaborationStepView::setOpacity(double opacity)
{
    m_opacityLevel = opacity;
    applyColors();
}

void CollaborationStepView::applyColors()
{
    const QColor text = m_paused ? QColor(0x9b, 0x9b, 0x9b) : QColor(0x4a, 0x4a, 0x4a);
    for (auto* label : {m_titleLabel, m_numberLabel}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, over(text, m_opacityLevel));
        label->setPalette(palette);
    }
    if (m_state) {
        // The fill through the palette: a style sheet set again on a shown row keeps its first colour.
        QPalette fill = m_stateContainer->palette();
        fill.setColor(QPalette::Window, over(QColor::fromRgb(m_state->badgeColor()), m_opacityLevel));
        m_stateContainer->setPalette(fill);
    }
    // No category is stored until configure has run, so an earlier call to setOpacity or
    // setPausedStyle skips the picture.
    if (m_category) {
        // The picture at the row's opacity.
        QPixmap picture = CollaborationImages::pixmap(CollaborationStep::imageName(*m_category), 28);
        QPixmap faded(picture.size());
        // The size above is in device pixels; with the ratio copied, drawing at 0, 0 covers the
        // whole pixmap on a high-density screen too.
        faded.setDevicePixelRatio(picture.devicePixelRatio());
        // A new pixmap's content is undefined, and the half-transparent picture would blend with
        // it.
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(m_opacityLevel);
        painter.drawPixmap(0, 0, picture);
        painter.end();
        m_imageView->setPixmap(faded);
    }
    update();
}

void CollaborationStepView::showArrow() { m_arrowImage->show(); }

// Only the left margin changes, so the vertical margins from the constructor survive. The value is
// stored because the next slide starts from it.
void CollaborationStepView::setIndent(int indent)
{
    m_indent = indent;
    auto margins = layout()->contentsMargins();
    margins.setLeft(indent);
    layout()->setContentsMargins(margins);
}

void CollaborationStepView::slide(int offset)
{
    auto* move = new QVariantAnimation(this);
    move->setObjectName("move-animation");
    move->setStartValue(m_indent);
    // A negative offset moves the row left, but never past the edge: indent 40 with offset -30
    // ends at 10, indent 20 with offset -30 ends at 0.
    move->setEndValue(std::max(0, m_indent + offset));
    move->setDuration(kSlideMilliseconds);
    connect(move, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setIndent(value.toInt()); });
    move->start(QAbstractAnimation::DeleteWhenStopped);
    auto* fade = new QVariantAnimation(this);
    fade->setObjectName("fade-in-animation");
    // Starts from the current level, so a dimmed row fades from 0.5 while a row already at 1 shows
    // no change.
    fade->setStartValue(m_opacityLevel);
    fade->setEndValue(1.0);
    fade->setDuration(kSlideMilliseconds);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setOpacity(value.toDouble()); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void CollaborationStepView::setPausedStyle(bool paused)
{
    // Stored first, since both calls below choose by it.
    m_paused = paused;
    applyStyle();
    applyColors();
}
