/*
 * Builds a page from a single centred label, with the caller's identifier set on the page itself.
 */
#include "UI/Settings/PlaceholderSettingsPage.h"

#include <QLabel>
#include <QVBoxLayout>

#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Settings/SettingsStyle.h"

PlaceholderSettingsPage::PlaceholderSettingsPage(std::string title, const std::string& identifier, QWidget* parent)
    : QWidget(parent), m_title(std::move(title))
{
    AccessibilityIdentifier::set(*this, identifier);
    auto* layout = new QVBoxLayout(this);
    // Reads m_title, not title: the parameter was moved from in the initializer list.
    auto* label = new QLabel(QString::fromStdString(m_title), this);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(SettingsStyle::kSecondary);
    layout->addWidget(label);
}
