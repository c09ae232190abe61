// Gives each home tab its search results child: made by the factory when the presenter is attached to the
// tab, and shown in the tab's container while it is in search mode. Searching from outside (the global hot
// key, a folder's "Search") enters search mode with the text and searches it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>

#include "Components/Search/SearchLocation.h"

class HomeViewController;
class SearchResultsViewController;

// Main queue only. The home tabs own their results children (Qt parents); either may outlive the presenter.
class SearchWindowPresenter {
public:
    using WindowFactory = std::function<std::unique_ptr<SearchResultsViewController>()>;

    explicit SearchWindowPresenter(WindowFactory factory);
    ~SearchWindowPresenter();

    // Installs a new results child in the tab, in place of one it had from elsewhere; once per tab.
    void attach(HomeViewController& home);
    // The last attached tab that is still there enters search mode, in the location when one is given; a
    // text is typed into its field and searched (an empty text only opens search mode).
    void present(const std::string& text, const std::optional<SearchLocation>& location = std::nullopt);
    // The results child of that tab; null before any tab was attached.
    SearchResultsViewController* window() const;

private:
    HomeViewController* lastHome() const;

    // Set once in the constructor.
    const WindowFactory m_factory;
    // Main queue only.
    std::vector<QPointer<HomeViewController>> m_homes;
};
