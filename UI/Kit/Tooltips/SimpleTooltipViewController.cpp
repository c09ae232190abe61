#include "UI/Kit/Tooltips/SimpleTooltipViewController.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Components/UIKit/Theme/ThemeProvider.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

SimpleTooltipViewController::SimpleTooltipViewController(QWidget* parent)
    : QWidget(parent), m_label(new QLabel(this)), m_themeOwner(std::make_shared<QPointer<SimpleTooltipViewController>>(this))
{
    AccessibilityIdentifier::set(*this, kAccessibilityIdentifier);
    AccessibilityIdentifier::set(*m_label, "SimpleTooltip-Label");
    m_label->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addWidget(m_label);
}

SimpleTooltipViewController::~SimpleTooltipViewController()
{
    *m_themeOwner = nullptr;
    m_themeToken.reset();
}

void SimpleTooltipViewController::setThemeProvider(std::shared_ptr<ThemeProvider> themeProvider)
{
    m_themeToken.reset();
    m_themeProvider = std::move(themeProvider);
    if (!m_themeProvider)
        return;
    m_themeToken = m_themeProvider->observe<QPointer<SimpleTooltipViewController>>(
        m_themeOwner, [](QPointer<SimpleTooltipViewController>& tooltip, const Theme& theme) {
            if (tooltip)
                tooltip->applyTheme(theme);
        });
}

void SimpleTooltipViewController::setText(const std::string& text)
{
    m_text = text;
    m_label->setText(QString::fromStdString(text));
    adjustSize();
}

void SimpleTooltipViewController::applyTheme(const Theme& theme)
{
    if (auto style = theme.textStyle("tooltipTextStyle"))
        ThemeStyles::apply(*style, *m_label);
}
