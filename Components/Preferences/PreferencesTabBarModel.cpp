/*
 * Decides which settings page is current and reports it through the Show callback. Each change
 * ends in selectTab, the one place that sets m_current; reloadTabs and didTapOnPage go there
 * directly when no page is current, and otherwise once the current page runs the completion it was
 * given. Those completions capture a raw this, so they first check a weak copy of m_alive, which
 * expires with the model.
 */
#include "Components/Preferences/PreferencesTabBarModel.h"

#include <algorithm>

#include "Common/Logger/Logger.h"

PreferencesTabBarModel::PreferencesTabBarModel(Show show) : m_show(std::move(show)), m_alive(std::make_shared<bool>(true)) {}

PreferencesTabBarModel::~PreferencesTabBarModel() = default;

void PreferencesTabBarModel::setPages(std::vector<PreferencesTabBarItem*> pages)
{
    // The current page stays current (and is asked to confirm leaving) until reloadTabs selects again.
    m_pages = std::move(pages);
}

std::optional<std::size_t> PreferencesTabBarModel::indexOf(const PreferencesTabBarItem* page) const
{
    auto found = std::find(m_pages.begin(), m_pages.end(), page);
    if (found == m_pages.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - m_pages.begin());
}

std::optional<std::size_t> PreferencesTabBarModel::currentIndex() const { return indexOf(m_current); }

void PreferencesTabBarModel::reloadTabs()
{
    if (m_pages.empty())
        return;
    if (!m_current) {
        selectTab(0);
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    PreferencesTabBarItem* asked = m_current;
    // With B current in [A, B] and the list replaced by [C, A, B], B is selected again at 2;
    // replaced by [C, A], the choice falls to C at 0. Until the page runs the completion, nothing
    // changes.
    asked->confirmLeaving([this, alive, asked] {
        if (alive.expired())
            return;
        // Looked up again now: the list may have changed while the page asked.
        selectTab(indexOf(asked).value_or(0));
    });
}

void PreferencesTabBarModel::didTapOnPage(std::size_t index)
{
    if (!m_current) {
        selectTab(index);
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    // The index is the one tapped, not looked up again; if the list has shrunk meanwhile,
    // selectTab refuses it.
    m_current->confirmLeaving([this, alive, index] {
        if (!alive.expired())
            selectTab(index);
    });
}

bool PreferencesTabBarModel::selectTab(std::size_t index)
{
    if (index >= m_pages.size()) {
        Logger::sharedLogger()->error("Preferences tab bar: tab with index {index} does not exist ({count} tabs)",
                                      {{"index", index}, {"count", m_pages.size()}});
        return false;
    }
    // Set before the callback runs, so that code called from m_show already sees the new page as
    // current.
    m_current = m_pages[index];
    m_show(index, *m_current);
    return true;
}

bool PreferencesTabBarModel::hasUnsavedChanges() const { return m_current && m_current->hasUnsavedChanges(); }

void PreferencesTabBarModel::confirmLeaving(std::function<void()> completion)
{
    if (!m_current) {
        completion();
        return;
    }
    m_current->confirmLeaving(std::move(completion));
}
