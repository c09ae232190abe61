// The selection rules of the settings window's tab bar, apart from its widgets: which page is shown,
// the leave confirmation before another one is shown, and which page stays selected when the page list
// is replaced. The confirmation may answer long after it was asked, when the list may have changed: an
// index that no longer names a page is ignored (and logged), never trusted.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Components/UIKit/Main/PreferencesTabBarItem.h"

// Queue: main. Owned by the tab bar view; the pages are owned by it too and must outlive their place in
// the list (setPages with a new list before deleting one).
class PreferencesTabBarModel {
public:
    // Shows the page at the index (the view swaps the page's widget in).
    using Show = std::function<void(std::size_t index, PreferencesTabBarItem& page)>;

    explicit PreferencesTabBarModel(Show show);
    ~PreferencesTabBarModel();

    // Replaces the list (reloadTabs then selects as the tab bar does).
    void setPages(std::vector<PreferencesTabBarItem*> pages);
    // With no current page selects 0; otherwise asks the current page to confirm leaving and then selects
    // the current page's new index (0 when it is gone).
    void reloadTabs();
    // A tap on a tab button: confirms leaving the current page, then selects the index.
    void didTapOnPage(std::size_t index);
    // Shows the page at the index; false (and logged) when the index names no page.
    bool selectTab(std::size_t index);

    const std::vector<PreferencesTabBarItem*>& pages() const { return m_pages; }
    PreferencesTabBarItem* currentPage() const { return m_current; }
    std::optional<std::size_t> currentIndex() const;
    // The current page's answers; no unsaved changes and leaving at once when none is shown.
    bool hasUnsavedChanges() const;
    void confirmLeaving(std::function<void()> completion);

private:
    std::optional<std::size_t> indexOf(const PreferencesTabBarItem* page) const;

    // Set once in the constructor.
    const Show m_show;
    const std::shared_ptr<bool> m_alive;  // completions hold it weakly: nothing happens after destruction
    // Main queue only.
    std::vector<PreferencesTabBarItem*> m_pages;
    PreferencesTabBarItem* m_current = nullptr;
};
