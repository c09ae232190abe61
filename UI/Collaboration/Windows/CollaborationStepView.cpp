#include "UI/Collaboration/Windows/CollaborationStepView.h"

#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "UI/Collaboration/Windows/CollaborationImages.h"
#include "UI/Kit/AccessibilityIdentifier.h"

namespace {

QString hexColor(std::uint32_t rgb) { return QColor::fromRgb(rgb).name(); }

}  // namespace

CollaborationStepView::CollaborationStepView(QWidget* parent)
    : QWidget(parent), m_titleLabel(new QLabel), m_numberLabel(new QLabel), m_imageView(new QLabel), m_stateLabel(new QLabel),
      m_stateContainer(new QWidget), m_arrowImage(new QLabel), m_opacity(new QGraphicsOpacityEffect(this))
{
    m_opacity->setOpacity(1.0);
    setGraphicsEffect(m_opacity);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);
    m_numberLabel->setFixedWidth(16);
    m_numberLabel->setAlignment(Qt::AlignCenter);
    QFont numberFont = m_numberLabel->font();
    numberFont.setPointSize(14);
    numberFont.setBold(true);
    m_numberLabel->setFont(numberFont);
    m_numberLabel->setStyleSheet("color: #4a4a4a;");
    m_imageView->setFixedSize(28, 28);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    QFont titleFont = m_titleLabel->font();
    titleFont.setPointSize(11);
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setStyleSheet("color: #4a4a4a;");
    auto* badge = new QHBoxLayout(m_stateContainer);
    badge->setContentsMargins(6, 1, 6, 1);
    badge->addWidget(m_stateLabel);
    QFont badgeFont = m_stateLabel->font();
    badgeFont.setPointSize(7);
    badgeFont.setBold(true);
    m_stateLabel->setFont(badgeFont);
    m_stateContainer->setAttribute(Qt::WA_StyledBackground);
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
}

void CollaborationStepView::configure(CollaborationStepCategory category, std::optional<CollaborationStepState> state, bool disabled,
                                      int indent)
{
    const auto number = CollaborationStep::numberText(category);
    AccessibilityIdentifier::set(*this, "CollaborationStep-" + number);
    AccessibilityIdentifier::set(*m_stateLabel, "CollaborationStep-" + number + "-State");
    m_titleLabel->setText(QString::fromStdString(CollaborationStep::title(category)));
    m_imageView->setPixmap(CollaborationImages::pixmap(CollaborationStep::imageName(category), 28));
    m_numberLabel->setText(QString::fromStdString(number));
    m_state = std::move(state);
    refreshState();
    m_arrowImage->hide();
    if (disabled)
        m_opacity->setOpacity(0.5);
    setIndent(indent);
}

void CollaborationStepView::refreshState()
{
    if (!m_state) {
        m_stateLabel->hide();
        m_stateContainer->hide();
        return;
    }
    m_stateContainer->setStyleSheet("background-color: " + hexColor(m_state->badgeColor()) + "; border-radius: 3px;");
    m_stateLabel->setStyleSheet("color: white; background: transparent;");
    m_stateLabel->setText(QString::fromStdString(m_state->badgeText()));
}

void CollaborationStepView::showArrow() { m_arrowImage->show(); }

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
    move->setEndValue(std::max(0, m_indent + offset));
    move->setDuration(kSlideMilliseconds);
    connect(move, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setIndent(value.toInt()); });
    move->start(QAbstractAnimation::DeleteWhenStopped);
    auto* fade = new QPropertyAnimation(m_opacity, "opacity", this);
    fade->setObjectName("fade-in-animation");
    fade->setEndValue(1.0);
    fade->setDuration(kSlideMilliseconds);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void CollaborationStepView::setPausedStyle(bool paused)
{
    m_titleLabel->setStyleSheet(paused ? "color: #9b9b9b;" : "color: #4a4a4a;");
    m_numberLabel->setStyleSheet(paused ? "color: #9b9b9b;" : "color: #4a4a4a;");
}
