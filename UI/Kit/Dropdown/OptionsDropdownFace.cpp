#include "UI/Kit/Dropdown/OptionsDropdownFace.h"

#include <QHBoxLayout>
#include <QLabel>

#include "Components/UIKit/Theme/Theme.h"
#include "Platform/UI/OpenSansFonts.h"
#include "UI/Kit/Theme/ThemeQt.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

OptionsDropdownFace::OptionsDropdownFace(QWidget* parent)
    : QWidget(parent), m_label(new QLabel(this)), m_caret(new QLabel(QStringLiteral("\u25BE"), this))
{
    setObjectName("OptionsDropdownFace");
    setProperty("optionsDropdownFace", true);  // what its style sheet selects (the name may change)
    m_caret->setObjectName("OptionsDropdownFace-Caret");
    m_label->setTextFormat(Qt::PlainText);
    m_caret->setFixedSize(7, 16);
    m_caret->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kLabelLeading, 0, kCaretTrailing, 0);
    layout->setSpacing(kBetweenLabelAndCaret);
    layout->addWidget(m_label, 1, Qt::AlignVCenter);
    layout->addWidget(m_caret, 0, Qt::AlignVCenter);
    setFixedHeight(28);
    setMinimumWidth(120);
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
}

void OptionsDropdownFace::update(const DropdownOptionItem& option)
{
    if (m_autoUpdateLabelText && option)
        m_label->setText(QString::fromStdString(option->title()));
}

void OptionsDropdownFace::applyTheme(const Theme& theme)
{
    // Bordered in the input fields' grey; a disabled face at half strength.
    const QColor text = qColor(*theme.primaryTextStyle().color);
    const QString alpha = m_isEnabled ? "1.0" : "0.5";
    setStyleSheet(QString("*[optionsDropdownFace=\"true\"] { background: #ffffff; border: 1px solid #cccccc; border-radius: 3px; }"
                          "QLabel { color: rgba(%1, %2, %3, %4); }")
                      .arg(text.red()).arg(text.green()).arg(text.blue()).arg(alpha));
    m_label->setFont(OpenSansFonts::openSansFont(OpenSansWeight::regular, 10));
}

void OptionsDropdownFace::setAccessibility(const std::string& identifier) { AccessibilityIdentifier::set(*m_label, identifier); }
