/*
 * Turns a pair of style functions into the look of a dropdown's closed box. applyTheme asks the
 * style getter for a fresh pair, then runs one function on the face and the other on the label.
 * The face style reads the enabled flag when it runs, so a changed flag shows at the next
 * applyTheme. Choices arrive separately through update, which touches the label's text and no
 * styling.
 */
#include "UI/Kit/Dropdown/OptionsDropdownFace.h"

#include <QHBoxLayout>
#include <QLabel>

#include "Components/UIKit/Theme/Theme.h"
#include "UI/Kit/Theme/ThemeQt.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Kit/Views/NamedImage.h"

OptionsDropdownFaceStyles OptionsDropdownFace::optionsDropdownFaceStyle(const Theme& theme)
{
    // Copied into the closure so that the style needs no theme once this returns; the primary text
    // style must have a colour.
    const QColor text = qColor(*theme.primaryTextStyle().color);
    return {
        [text](OptionsDropdownFace& face) {
            // Bordered in the input fields' grey; a disabled face at half strength, its caret too.
            const double alpha = face.isFaceEnabled() ? 1.0 : 0.5;
            face.setStyleSheet(QString("*[optionsDropdownFace=\"true\"] { background: #ffffff; border: 1px solid #cccccc; border-radius: 3px; }"
                                       "QLabel { color: rgba(%1, %2, %3, %4); }")
                                   .arg(text.red())
                                   .arg(text.green())
                                   .arg(text.blue())
                                   .arg(alpha, 0, 'f', 1));
            NamedImage::show(face.caretImageView(), kCaretImage);
            NamedImage::setOpacity(face.caretImageView(), alpha);
        },
        [](QLabel& label) { label.setFont(ThemeStyles::openSansFont(OpenSansWeight::regular, 10)); },
    };
}

OptionsDropdownFaceStyles OptionsDropdownFace::collaborationDropdownFaceStyle(const Theme& theme)
{
    auto labelStyle = theme.textStyle("collaborationDropdownFaceLabelStyle");
    return {
        [](OptionsDropdownFace& face) {
            // Replaces the whole earlier sheet, including a QLabel colour rule, so the text colour
            // is left to the label style. The caret goes back to full opacity because the other
            // look may have dimmed it.
            face.setStyleSheet("*[optionsDropdownFace=\"true\"] { background: #3898ec; border: none; border-radius: 3px; }");
            NamedImage::show(face.caretImageView(), kPopupCaretImage);
            NamedImage::setOpacity(face.caretImageView(), 1.0);
        },
        [labelStyle](QLabel& label) {
            if (labelStyle)
                ThemeStyles::apply(*labelStyle, label);
        },
    };
}

OptionsDropdownFace::OptionsDropdownFace(QWidget* parent)
    : QWidget(parent), m_label(new QLabel(this)), m_caretImageView(NamedImage::makeView(kCaretImage, kCaretSize, this))
{
    setObjectName("OptionsDropdownFace");
    setProperty("optionsDropdownFace", true);  // what its style sheet selects (the name may change)
    m_caretImageView->setObjectName("OptionsDropdownFace-Caret");
    // Keeps a title that contains markup from being rendered as rich text.
    m_label->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kLabelLeading, 0, kCaretTrailing, 0);
    layout->setSpacing(kBetweenLabelAndCaret);
    layout->addWidget(m_label, 1, Qt::AlignVCenter);
    layout->addWidget(m_caretImageView, 0, Qt::AlignVCenter);
    setFixedHeight(28);
    setMinimumWidth(120);
    // A QWidget subclass without its own painting needs this for the sheet's background and border
    // to be drawn.
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
}

// An empty option keeps the previous text. This name hides QWidget's own update overloads, so a
// repaint request must be written QWidget::update().
void OptionsDropdownFace::update(const DropdownOptionItem& option)
{
    if (m_autoUpdateLabelText && option)
        m_label->setText(QString::fromStdString(option->title()));
}

void OptionsDropdownFace::applyTheme(const Theme& theme)
{
    const auto styles = m_styleGetter(theme);
    if (styles.faceStyle)
        styles.faceStyle(*this);
    if (styles.labelStyle)
        styles.labelStyle(*m_label);
}

void OptionsDropdownFace::setAccessibility(const std::string& identifier) { AccessibilityIdentifier::set(*m_label, identifier); }
