/*
 * Builds the tooltip's widgets once and afterwards only updates their texts, title line and click
 * behaviour. apply stores the new values and calls updateTitle when the title differs; a press
 * travels from the content view through a callback to the stored click action.
 */
#include "UI/Kit/Tooltips/PopoverTooltipViewController.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Tooltips/PopoverTooltipView.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

PopoverTooltipViewController::PopoverTooltipViewController(QWidget* parent)
    : QWidget(parent),
      m_contentView(new PopoverTooltipView(QString(), this)),
      m_titleLabel(new QLabel(m_contentView)),
      m_descriptionLabel(new QLabel(m_contentView)),
      m_layout(new QVBoxLayout(m_contentView))
{
    AccessibilityIdentifier::set(*this, AccessibilityIdentifier::make(kOwner, "ViewController"));
    AccessibilityIdentifier::set(*m_contentView, AccessibilityIdentifier::make(kOwner, "ContentView"));
    AccessibilityIdentifier::set(*m_titleLabel, AccessibilityIdentifier::make(kOwner, "Title"));
    AccessibilityIdentifier::set(*m_descriptionLabel, AccessibilityIdentifier::make(kOwner, "Description"));
    setFixedWidth(kContentWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_contentView);
    // Clears the margin the content view gives itself as a label; the layout's own margins do the
    // spacing here.
    m_contentView->setMargin(0);
    m_layout->setContentsMargins(12, 8, 12, 10);
    for (auto* label : {m_titleLabel, m_descriptionLabel}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QPalette colors = label->palette();
        colors.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(colors);
        m_layout->addWidget(label);
    }
    m_titleLabel->setFont(ThemeStyles::openSansFont(OpenSansWeight::semibold, 10));
    m_descriptionLabel->setFont(ThemeStyles::openSansFont(OpenSansWeight::regular, 9));
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The callback reads the clickable flag and the action at the time of the press, so apply can
    // change both without installing it again. The guarded pointer makes it do nothing once the
    // controller is gone.
    QPointer<PopoverTooltipViewController> weakSelf(this);
    m_contentView->setOnMouseDown([weakSelf] {
        if (weakSelf && weakSelf->m_isClickable && weakSelf->m_onMouseDown)
            weakSelf->m_onMouseDown();
    });
    // apply calls this only when the title differs, and a first title of none equals the initial
    // value, so the hidden state has to be set up here.
    updateTitle();
}

void PopoverTooltipViewController::apply(const PopoverTooltipProperties& properties)
{
    if (properties.message != m_tooltipDescription) {
        m_tooltipDescription = properties.message;
        m_descriptionLabel->setText(QString::fromStdString(m_tooltipDescription));
    }
    if (properties.title != m_tooltipTitle) {
        m_tooltipTitle = properties.title;
        updateTitle();
    }
    m_isClickable = properties.isClickable;
    m_onMouseDown = properties.onMouseDown;
    m_contentView->setCursor(m_isClickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PopoverTooltipViewController::updateTitle()
{
    if (m_tooltipTitle) {
        m_titleLabel->setText(QString::fromStdString(*m_tooltipTitle));
        m_titleLabel->setFixedHeight(kTitleHeight);
        m_titleLabel->show();
        m_layout->setSpacing(kDescriptionTop);
    } else {
        m_titleLabel->clear();
        m_titleLabel->setFixedHeight(0);
        m_titleLabel->hide();
        // The spacing goes too, so the description moves up to the top margin.
        m_layout->setSpacing(0);
    }
}

// isHidden is about the label's own state, so this works before the window is shown. A fixed
// height is also the maximum, so a shown title gives 34.
int PopoverTooltipViewController::titleHeight() const { return m_titleLabel->isHidden() ? 0 : m_titleLabel->maximumHeight(); }

int PopoverTooltipViewController::descriptionTop() const { return m_titleLabel->isHidden() ? 0 : m_layout->spacing(); }

void PopoverTooltipViewController::closeAction()
{
    // Without a parent, window() is the controller itself; it is then not closed, and only the
    // callback runs.
    if (auto* shown = window(); shown && shown != this)
        shown->close();
    if (m_onClose)
        m_onClose();
}
