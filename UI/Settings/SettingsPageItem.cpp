/*
 * Adapts plain callbacks to the tab bar's item interface, turning a yes-or-no answer into a
 * completion that is run or dropped.
 */
#include "UI/Settings/SettingsPageItem.h"

SettingsPage SettingsPageItem::wrap(QWidget* page, std::string title, ConfirmLeaving confirmLeaving, std::function<bool()> hasUnsavedChanges)
{
    // The page deletes the item as its parent, so page must not be null.
    auto* item = new SettingsPageItem(page, std::move(title), std::move(confirmLeaving), std::move(hasUnsavedChanges));
    return {page, item};
}

SettingsPageItem::SettingsPageItem(QWidget* page, std::string title, ConfirmLeaving confirmLeaving, std::function<bool()> hasUnsavedChanges)
    : QObject(page), m_title(std::move(title)), m_confirmLeaving(std::move(confirmLeaving)), m_hasUnsavedChanges(std::move(hasUnsavedChanges))
{
}

void SettingsPageItem::confirmLeaving(std::function<void()> completion)
{
    if (!m_confirmLeaving) {
        completion();
        return;
    }
    m_confirmLeaving([completion = std::move(completion)](bool leave) {
        // A refusal calls nothing back.
        if (leave)
            completion();
    });
}
