#include "UI/Search/SearchWindowPresenter.h"

#include "UI/Main/Home/HomeViewController.h"
#include "UI/Search/SearchResultsViewController.h"

SearchWindowPresenter::SearchWindowPresenter(WindowFactory factory) : m_factory(std::move(factory)) {}

SearchWindowPresenter::~SearchWindowPresenter() = default;

void SearchWindowPresenter::attach(HomeViewController& home)
{
    std::weak_ptr<bool> alive = m_alive;
    home.setOnSearch([this, alive](const std::string& text) {
        if (alive.lock())
            present(text);
    });
}

void SearchWindowPresenter::present(const std::string& text)
{
    if (!m_window) {
        m_window = m_factory();
        if (!m_window)
            return;
    }
    m_window->updateQuery(text);
    m_window->submitQuery();
    m_window->show();
    m_window->raise();
}
