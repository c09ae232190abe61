/*
 * Lays out a globe, a label and a caret in a box of fixed size and styles them for the enabled or
 * disabled state. The dropdown drives it: update puts the chosen language's name in the label, and
 * applyTheme turns the stored enabled flag into colours and opacities. Setting the flag alone
 * changes nothing on screen until applyTheme runs, which Dropdown::faceEnabledChanged sees to when
 * it has a theme provider.
 */
#include "UI/Kit/Dropdown/LanguageDropdownFace.h"

#include <QHBoxLayout>
#include <QLabel>

#include "Components/Preferences/LanguageSettingsProvider.h"
#include "Components/UIKit/Theme/Theme.h"
#include "UI/Kit/Theme/ThemeQt.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Kit/Views/NamedImage.h"

LanguageDropdownFace::LanguageDropdownFace(QWidget* parent)
    : QWidget(parent),
      m_label(new QLabel(this)),
      m_caretImageView(NamedImage::makeView(kCaretImage, kCaretSize, this)),
      m_globeImageView(NamedImage::makeView(kGlobeImage, kGlobeSize, this))
{
    setObjectName("LanguageDropdownFace");
    setProperty("languageDropdownFace", true);  // what its style sheet selects (the name changes with its identifier)
    AccessibilityIdentifier::set(*this, "LanguageDropdown-Face");
    AccessibilityIdentifier::set(*m_label, "LanguageDropdown-FaceLabel");
    // The label's default format would guess, and could read a text with markup in it as rich
    // text.
    m_label->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(9, 0, 9, 0);
    layout->setSpacing(7);
    layout->addWidget(m_globeImageView, 0, Qt::AlignVCenter);
    // Margins take 18 of the 192 and the two gaps 14, which leaves at most 160; stretch 1 gives
    // the label what the images do not use.
    layout->addWidget(m_label, 1, Qt::AlignVCenter);
    layout->addWidget(m_caretImageView, 0, Qt::AlignVCenter);
    setFixedSize(kWidth, 28);
    // Lets a plain QWidget paint the background and border of its style sheet.
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
}

void LanguageDropdownFace::update(const Language& language)
{
    m_label->setText(QString::fromStdString(LanguageSettingsProvider::ownName(language)));
}

void LanguageDropdownFace::applyTheme(const Theme& theme)
{
    // A disabled face at half strength, its globe and caret too.
    const double alpha = m_isEnabled ? 1.0 : 0.5;
    // One fixed decimal, so %1 becomes 1.0 or 0.5.
    setStyleSheet(QString("*[languageDropdownFace=\"true\"] { background: #ffffff; border: 1px solid #cccccc; border-radius: 3px; }"
                          "QLabel { color: rgba(51, 51, 51, %1); }")
                      .arg(alpha, 0, 'f', 1));
    NamedImage::setOpacity(*m_globeImageView, alpha);
    NamedImage::setOpacity(*m_caretImageView, alpha);
    // Without such a style in the theme, the label keeps the colour from the sheet above.
    if (auto style = theme.textStyle("languageDropdownFaceLabelStyle"))
        ThemeStyles::apply(*style, *m_label);
}

void LanguageDropdownFace::setAccessibility(const std::string& identifier) { AccessibilityIdentifier::set(*this, identifier); }
