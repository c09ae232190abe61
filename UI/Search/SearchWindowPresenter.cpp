/*
 * Remembers the attached tabs in order, through pointers that turn null when a tab is destroyed.
 * Calls from outside go to the newest tab still alive. Destroyed tabs are dropped from the list
 * only on the next attach, so lookups skip null entries.
 */
#include "UI/Search/SearchWindowPresenter.h"

#include <algorithm>

#include <QLineEdit>

#include "UI/Main/Home/HomeViewController.h"
#include "UI/Search/SearchResultsViewController.h"

SearchWindowPresenter::SearchWindowPresenter(WindowFactory factory) : m_factory(std::move(factory)) {}

SearchWindowPresenter::~SearchWindowPresenter() = default;

void SearchWindowPresenter::attach(HomeViewController& home)
{
    std::erase_if(m_homes, [](const QPointer<HomeViewController>& known) { return !known; });
    if (std::find(m_homes.begin(), m_homes.end(), &home) != m_homes.end())
        return;
    m_homes.emplace_back(&home);
    // The factory may return null; the tab then stays listed and a second attach does not try
    // again.
    if (auto results = m_factory())
        home.setResultsViewController(results.release());
}

HomeViewController* SearchWindowPresenter::lastHome() const
{
    for (auto it = m_homes.rbegin(); it != m_homes.rend(); ++it)
        if (*it)
            return it->data();
    return nullptr;
}

SearchResultsViewController* SearchWindowPresenter::window() const
{
    auto* home = lastHome();
    return home ? home->resultsViewController() : nullptr;
}

void SearchWindowPresenter::present(const std::string& text, const std::optional<SearchLocation>& location)
{
    auto* home = lastHome();
    if (!home)
        return;
    home->activateSearch(location);
    // The tab may decline to enter search mode, and then the text is not typed.
    if (text.empty() || !home->isSearchActive())
        return;
    home->searchField().setText(QString::fromStdString(text));
    home->searchAction();
}
