// The home tab: the search bar over a container holding the idle child (the recent files of the drives
// with their kind icons, or a line saying there are none) or, in search mode, the results child. Until it
// is configured with the recents provider, the idle list is empty; configured, the recents list
// (RecentsViewController) takes its place. The search bar is 51 high while a drive is mounted (else
// hidden); its field is disabled while idle and a click on it enters search mode, which shows the results
// child and the back button and moves the field right; search mode ends by the back button, when search
// becomes unavailable, and 600 s after the tab was hidden. While a search runs the field's spinner takes
// its search button's place.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "Components/Recents/HomeDependencies.h"
#include "Components/Search/SearchLocation.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVariantAnimation;
class HomeViewModel;
class QVBoxLayout;
class RecentsViewController;
class SearchResultsViewController;
class TextInputWithButton;

// One row of the list: the file's name, its drive-relative folder and the kind icon's image name.
struct HomeFileRow {
    std::string name;
    std::string folder;
    std::string imageName;
};

// Main queue only.
class HomeViewController : public QWidget {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "HomeViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(QWidget*)>;
    static constexpr const char* kAccessibilityIdentifier = "HomeView";
    static constexpr int kSearchBarHeight = 51;      // with a mounted drive; 0 without
    static constexpr int kIdleSearchInset = 14;      // the field's leading inset while idle
    static constexpr int kActiveSearchInset = 32;    // while searching (the back button shows)
    static constexpr auto kSearchAnimation = std::chrono::milliseconds(200);
    static constexpr auto kSearchInvalidation = std::chrono::seconds(600);  // hidden this long: search ends

    explicit HomeViewController(QWidget* parent = nullptr);
    void setRows(const std::vector<HomeFileRow>& rows);
    // Shows the recents list over the provider; once (later calls do nothing).
    void configure(const HomeDependencies& dependencies);
    RecentsViewController* recents() const { return m_recents; }
    // The results child, shown in the container in search mode; the tab takes it over (Qt parent), in place
    // of the one it had (whose search ends). The field's text is its query, Return or the search button
    // searches.
    void setResultsViewController(SearchResultsViewController* results);
    SearchResultsViewController* resultsViewController() const { return results(); }
    // The child the container shows now: the idle page, or the results child in search mode.
    QWidget* currentController() const;
    TextInputWithButton& searchInput() const { return *m_searchInput; }
    QLineEdit& searchField() const;
    // The search field's and search button's action: searches the field's text in search mode when the
    // results child says it is long enough (else its alert says so); nothing without a results child.
    void searchAction();
    // The open-search shortcut's description (empty when there is none), read again whenever the tab is
    // shown, since the user may change the shortcut meanwhile.
    void setHotKeyDescription(std::function<std::string()> hotKeyDescription);
    // The search field's placeholder: the search hint, then " - " and the shortcut when there is one.
    static std::string searchPlaceholder(const std::string& hotKeyDescription);

    // The search checks; without a model the bar shows and search may always start.
    void setViewModel(std::shared_ptr<HomeViewModel> viewModel);
    const std::shared_ptr<HomeViewModel>& viewModel() const { return m_viewModel; }
    // Enters search mode when the model allows it (else its warning shows): the field is enabled and
    // focused, the results child shows, the back button shows and the field's inset moves to 32. The
    // results child is handed the location (reset filters, and the location chosen when one is given); a
    // location other than the one the results search in starts from a cleared search.
    void activateSearch(const std::optional<SearchLocation>& location = std::nullopt);
    // Leaves search mode: the text is emptied, the field disabled, the back button hidden, the inset 14.
    void closeSearch();
    bool isSearchActive() const { return m_searchActive; }
    bool isTextFieldEnabled() const { return m_textFieldEnabled; }
    int searchBarHeight() const;
    int searchInset() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshPlaceholder();
    void setTextFieldEnabled(bool enabled);
    void updateSearchAvailability(bool hasMountedDrive, bool isSearchAvailable);
    void animateSearchLayout(int inset, double backButtonOpacity);
    SearchResultsViewController* results() const { return m_resultsAlive ? m_results : nullptr; }
    void showSearchProgress();
    void hideSearchProgress();

    QListWidget* m_list;
    QLabel* m_emptyLabel;
    QLabel* m_heading;
    QVBoxLayout* m_layout;
    QStackedWidget* m_container;
    QWidget* m_idlePage;
    QVBoxLayout* m_idleLayout;
    RecentsViewController* m_recents = nullptr;
    // A child; read through results(), which is null once it is gone.
    SearchResultsViewController* m_results = nullptr;
    QPointer<QWidget> m_resultsAlive;
    QWidget* m_searchBar;
    TextInputWithButton* m_searchInput;
    QToolButton* m_backButton;
    QTimer* m_invalidateSearch;
    QPointer<QVariantAnimation> m_searchAnimation;
    std::shared_ptr<HomeViewModel> m_viewModel;
    bool m_searchActive = false;
    bool m_textFieldEnabled = true;
    std::function<std::string()> m_hotKeyDescription;
};
