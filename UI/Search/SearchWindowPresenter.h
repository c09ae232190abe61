// Opens the search results window from the home tab's search field: the window is made on the first
// submit and kept; every submit hands it the field's text, searches, and shows and raises it.
#pragma once

#include <functional>
#include <memory>
#include <string>

class HomeViewController;
class SearchResultsViewController;

// Main queue only. The home view may outlive the presenter: its hook does nothing once it is gone.
class SearchWindowPresenter {
public:
    using WindowFactory = std::function<std::unique_ptr<SearchResultsViewController>()>;

    explicit SearchWindowPresenter(WindowFactory factory);
    ~SearchWindowPresenter();

    void attach(HomeViewController& home);
    void present(const std::string& text);
    SearchResultsViewController* window() const { return m_window.get(); }

private:
    // Set once in the constructor.
    const WindowFactory m_factory;
    // Main queue only.
    std::unique_ptr<SearchResultsViewController> m_window;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
