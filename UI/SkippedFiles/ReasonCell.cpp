/*
 * Builds a cell with two lines of text and a button at their right, and turns the pointer events
 * of the reason button into two callbacks. The constructor makes the layout once and sets the cell
 * as the button's event filter; configure() then only replaces texts, so it can run again on the
 * same cell. The callbacks are read when an event comes, so they can be set after construction or
 * left empty.
 */
#include "UI/SkippedFiles/ReasonCell.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "UI/Kit/Buttons/HoverableButton.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

ReasonCell::ReasonCell(QWidget* parent)
    : QWidget(parent), m_reasonButton(new HoverableButton), m_timestampTextField(new QLabel), m_moreButton(new QToolButton)
{
    AccessibilityIdentifier::set(*m_reasonButton, "ReasonCell-Reason");
    AccessibilityIdentifier::set(*m_timestampTextField, "ReasonCell-Timestamp");
    AccessibilityIdentifier::set(*m_moreButton, "ReasonCell-MoreButton");
    ThemeStyles::setOutlet(*m_reasonButton, "reasonButton");
    ThemeStyles::setOutlet(*m_timestampTextField, "timestampTextField");
    m_timestampTextField->setTextFormat(Qt::PlainText);
    // Ignored drops the text's own width from the layout, so a long reason can't widen the cell or
    // push the more button out.
    m_reasonButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_timestampTextField->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_moreButton->setText(QStringLiteral("\u22EF"));
    m_moreButton->setCursor(Qt::PointingHandCursor);
    m_moreButton->setFocusPolicy(Qt::NoFocus);
    m_moreButton->setStyleSheet("QToolButton { border: none; padding: 2px 2px; font-size: 14px; color: #5f5f5f; }"
                                "QToolButton:hover { color: #2189d2; }");
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    // This stretch and the equal one below the labels keep the two lines centred vertically.
    texts->addStretch(1);
    texts->addWidget(m_reasonButton);
    texts->addWidget(m_timestampTextField);
    texts->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    // The reason takes all the room the "more" button leaves: the longest reason fits whole.
    layout->setContentsMargins(0, 0, 2, 0);
    layout->setSpacing(2);
    layout->addLayout(texts, 1);
    layout->addWidget(m_moreButton, 0, Qt::AlignVCenter);
    m_reasonButton->installEventFilter(this);
}

bool ReasonCell::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_reasonButton) {
        // Qt 6 delivers Enter as a QEnterEvent, which is what makes the cast valid.
        if (event->type() == QEvent::Enter && onReasonHovered)
            onReasonHovered(static_cast<QEnterEvent*>(event)->globalPosition().toPoint());
        else if ((event->type() == QEvent::Leave || event->type() == QEvent::MouseButtonPress) && onReasonLeft)
            onReasonLeft();
    }
    // The event is passed on, not consumed, so a press that reports onReasonLeft still becomes a
    // click of the button.
    return QWidget::eventFilter(watched, event);
}

void ReasonCell::configure(const ReasonCellViewModel& model)
{
    m_reasonButton->setText(QString::fromStdString(model.message));
    m_timestampTextField->setText(QString::fromStdString(model.timestampInfo));
    // Without a tooltip an empty string is set, which clears the one from an earlier configure().
    m_timestampTextField->setToolTip(model.tooltip ? QString::fromStdString(*model.tooltip) : QString());
}
