/*
 * Shows a filter's title beside a caret. The full title is kept in m_title, and showTitle cuts it
 * anew to the label's width after a new value, a resize or a theme, each of which can change what
 * fits.
 */
#include "UI/Search/SearchFilterDropdownFace.h"

#include <QHBoxLayout>
#include <QLabel>

#include "Components/UIKit/Theme/Theme.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Kit/Views/NamedImage.h"

SearchFilterDropdownFace::SearchFilterDropdownFace(QWidget* parent)
    : QWidget(parent), m_filterNameLabel(new QLabel(this)), m_caretImageView(NamedImage::makeView(kCaretImage, kCaretSize, this))
{
    setObjectName("SearchFilterDropdownFace");
    setProperty("searchFilterDropdownFace", true);  // what its style sheet selects (the name changes with its identifier)
    m_filterNameLabel->setTextFormat(Qt::PlainText);
    m_filterNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Lets the layout make the label narrower than its text; by default a label's text sets its
    // smallest width.
    m_filterNameLabel->setMinimumWidth(1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 11, 0);
    layout->setSpacing(8);
    layout->addWidget(m_filterNameLabel, 1, Qt::AlignVCenter);
    layout->addWidget(m_caretImageView, 0, Qt::AlignVCenter);
    setFixedHeight(28);
    setMinimumWidth(110);
    // A plain QWidget subclass paints a style sheet's background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
}

void SearchFilterDropdownFace::setFaceEnabled(bool enabled)
{
    // applyTheme reads this flag to choose the label's style, so the text changes its look at the
    // next applyTheme.
    m_isEnabled = enabled;
    m_caretImageView->setVisible(enabled);
}

void SearchFilterDropdownFace::update(const SearchFilterPtr& filter)
{
    // A null filter leaves the face without a title.
    m_title = filter ? QString::fromStdString(filter->title()) : QString();
    showTitle();
}

void SearchFilterDropdownFace::showTitle()
{
    // A long title is cut at its end.
    m_filterNameLabel->setText(m_filterNameLabel->fontMetrics().elidedText(m_title, Qt::ElideRight, std::max(m_filterNameLabel->width(), 1)));
    m_filterNameLabel->setToolTip(m_title);
}

void SearchFilterDropdownFace::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showTitle();
}

void SearchFilterDropdownFace::applyTheme(const Theme& theme)
{
    setStyleSheet("*[searchFilterDropdownFace=\"true\"] { background: #ffffff; border: 1px solid #cccccc; border-radius: 3px; }");
    if (auto style = theme.textStyle(m_isEnabled ? "searchDropdownFaceLabelStyle" : "disabledSearchDropdownFaceLabelStyle"))
        ThemeStyles::apply(*style, *m_filterNameLabel);
    // The style may change the font, and so the width of the title.
    showTitle();
}

void SearchFilterDropdownFace::setAccessibility(const std::string& identifier)
{
    AccessibilityIdentifier::set(*this, identifier);
    AccessibilityIdentifier::set(*m_filterNameLabel, identifier);
}
