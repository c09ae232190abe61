#include "UI/Search/SearchWindowsForTesting.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include "Components/Search/SearchFileSystemInteractor.h"
#include "Components/UIKit/TestHarness/Scenario.h"
#include "Components/UIKit/TestHarness/SearchProviderMock.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/Refresh/RefreshableScrollView.h"
#include "UI/Kit/Tooltips/TooltipCenter.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/Flows/HomeWireframe.h"
#include "UI/Main/Home/HomeViewController.h"
#include "UI/Search/SearchFiltersViewController.h"
#include "UI/Search/SearchResultCells.h"
#include "UI/Search/SearchResultsViewController.h"
#include "UI/Search/SearchWindowPresenter.h"

namespace {

using namespace std::chrono_literals;

// Opens nothing: the walk only looks.
class NoFileSystem final : public SearchFileSystemInteractor {
public:
    void fileExists(const std::string&, const Drive&, std::function<void(bool)> completion) override { completion(true); }
    void openFile(const std::string&, const Drive&, std::function<void(bool)> completion) override { completion(false); }
    void showInFolder(const std::string&, const Drive&, std::function<void(bool)> completion) override { completion(false); }
    void share(const std::vector<std::string>&, bool, const Drive&, std::function<void(std::optional<std::string>)> completion) override
    {
        completion(std::nullopt);
    }
};

std::unique_ptr<SearchResultsViewController> makeWindow(const std::shared_ptr<Drive>& drive,
                                                        const std::shared_ptr<const Scenario>& scenario)
{
    auto provider = SearchProviderMock::create(scenario);
    SearchResultsViewModel::Dependencies dependencies;
    dependencies.updater = provider;
    dependencies.drives = [drive] { return std::vector<std::shared_ptr<Drive>>{drive}; };
    dependencies.interactor = std::make_shared<NoFileSystem>();
    dependencies.hasInternetConnection = [] { return true; };
    dependencies.isSyncEnabled = [] { return true; };
    return HomeWireframe().instantiator().instantiate<SearchResultsViewController>(SearchResultsViewModel::create(dependencies), provider, nullptr);
}

// Runs the step on the main queue once the window lists results (bounded: gives up after half a minute,
// enough for a loaded machine).
void whenListed(QPointer<SearchResultsViewController> window, std::function<void(SearchResultsViewController&)> step, int attempts = 600)
{
    DispatchQueue::main()->after(50ms, [window, step = std::move(step), attempts]() mutable {
        if (!window || attempts <= 0)
            return;
        if (window->displayState() != SearchResultsViewController::DisplayState::results) {
            whenListed(window, std::move(step), attempts - 1);
            return;
        }
        step(*window);
    });
}

// As the pointer would: a move over the widget's middle, delivered as Qt delivers a bare move.
void movePointerOver(QWidget& widget)
{
    QPoint local = widget.rect().center();
    QPoint global = widget.mapToGlobal(local);
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(widget.window()->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

// Once the table has laid its cells out: the pointer goes over the second hit's name, again while no
// tooltip is pending or shown (the cells may come late on a loaded machine; bounded like whenListed).
void hoverSecondHit(QPointer<SearchResultsViewController> window, int attempts = 300)
{
    DispatchQueue::main()->after(100ms, [window, attempts] {
        if (!window || attempts <= 0)
            return;
        if (window->tooltipCenter().isPending() || window->tooltipCenter().isShown())
            return;
        if (auto* cell = dynamic_cast<SearchFileCell*>(window->table().indexWidget(window->table().model()->index(1, 1))))
            movePointerOver(cell->nameButton());
        hoverSecondHit(window, attempts - 1);
    });
}

}  // namespace

SearchWindowsForTesting::SearchWindowsForTesting(std::shared_ptr<const Scenario> scenario, bool withStates)
{
    auto drive = Drive::make("Team", kDriveUUID, "/tmp/Orvane/Team", "", "ann.lee", "team.example.com", "", "demo", "/Team", 1);
    drive->mountStatus = true;
    m_presenter = std::make_unique<SearchWindowPresenter>([drive, scenario] { return makeWindow(drive, scenario); });
    HomeViewController* home = nullptr;
    for (auto* widget : QApplication::topLevelWidgets())
        if (!home)
            home = widget->findChild<HomeViewController*>(HomeViewController::kAccessibilityIdentifier);
    if (home) {
        // As a user would: a click on the home tab's field, "plan" typed into it, then Return (the tab's
        // results show in it when its drives allow a search).
        m_presenter->attach(*home);
        home->activateSearch();
        m_homeSearches = searchInTurn(*home, {"plan", "welcome"});
    }
    // The results of "plan" on their own, whatever the home tab's drives.
    m_resultsWindow = makeWindow(drive, scenario);
    m_resultsWindow->updateQuery("plan");
    m_resultsWindow->submitQuery();
    m_resultsWindow->show();

    m_filtersWindow = makeWindow(drive, scenario);
    AccessibilityIdentifier::set(*m_filtersWindow, kFiltersWindowIdentifier);
    m_filtersWindow->updateQuery("plan");
    m_filtersWindow->showFilters();
    m_filtersWindow->filtersPanel()->choose(SearchFilterCategory::uploadDate, 2);  // Last week
    m_filtersWindow->filtersPanel()->choose(SearchFilterCategory::type, 2);        // Folders
    m_filtersWindow->move(60, 60);
    m_filtersWindow->show();
    if (!withStates)
        return;

    m_hoverWindow = makeWindow(drive, scenario);
    AccessibilityIdentifier::set(*m_hoverWindow, kHoverWindowIdentifier);
    // A short delay: the walk waits for the tooltip (ready()), this keeps the wait short.
    m_hoverWindow->setTooltipCenter(std::make_unique<TooltipCenter>(150ms));
    m_hoverWindow->move(120, 120);
    m_hoverWindow->show();
    m_hoverWindow->updateQuery("plan");
    m_hoverWindow->submitQuery();
    whenListed(m_hoverWindow.get(), [](SearchResultsViewController& window) { hoverSecondHit(&window); });

    m_pagingFailedWindow = makeWindow(drive, scenario);
    AccessibilityIdentifier::set(*m_pagingFailedWindow, kPagingFailedWindowIdentifier);
    m_pagingFailedWindow->move(180, 180);
    m_pagingFailedWindow->show();
    m_pagingFailedWindow->updateQuery("plan");
    m_pagingFailedWindow->submitQuery();
    // As a user would: the list scrolled past its last row, which starts the next page.
    whenListed(m_pagingFailedWindow.get(), [](SearchResultsViewController& window) {
        auto& bar = *window.scrollView().verticalScrollBar();
        bar.setValue(bar.maximum());
    });

    // The same answers an hour away: the first page stays on its way while the walk looks.
    auto document = scenario->encode();
    document["searchScenario"]["searchDelay"] = 3600;
    if (auto slow = Scenario::decode(document.dump())) {
        m_inProgressWindow = makeWindow(drive, *slow);
        AccessibilityIdentifier::set(*m_inProgressWindow, kInProgressWindowIdentifier);
        m_inProgressWindow->move(240, 240);
        m_inProgressWindow->show();
        m_inProgressWindow->updateQuery("plan");
        m_inProgressWindow->submitQuery();
    }
}

SearchWindowsForTesting::~SearchWindowsForTesting() = default;

namespace {

// Types the first text over the field's, Return, and once its results are listed goes on with the rest.
void searchNext(QPointer<HomeViewController> home, std::vector<std::string> texts, std::size_t next, std::shared_ptr<bool> listed,
                int attempts = 600)
{
    if (!home)
        return;
    auto* results = home->resultsViewController();
    // A tab whose drives allow no search stays idle: there is nothing to wait for.
    if (next == texts.size() || !home->isSearchActive()) {
        *listed = true;
        return;
    }
    if (next > 0 && (!results || results->displayState() != SearchResultsViewController::DisplayState::results ||
                     results->viewModel()->queryBuilder().text != texts[next - 1] || results->viewModel()->updater()->searchInProgress())) {
        // The results of the text before are not listed yet (bounded: half a minute).
        if (attempts > 0)
            DispatchQueue::main()->after(50ms, [home, texts = std::move(texts), next, listed, attempts] {
                searchNext(home, texts, next, listed, attempts - 1);
            });
        return;
    }
    home->searchField().selectAll();
    home->searchField().insert(QString::fromStdString(texts[next]));
    QMetaObject::invokeMethod(&home->searchField(), "returnPressed");
    DispatchQueue::main()->after(50ms, [home, texts = std::move(texts), next, listed] { searchNext(home, texts, next + 1, listed); });
}

}  // namespace

std::shared_ptr<const bool> SearchWindowsForTesting::searchInTurn(HomeViewController& home, std::vector<std::string> texts)
{
    auto listed = std::make_shared<bool>(false);
    searchNext(&home, std::move(texts), 0, listed);
    return listed;
}

bool SearchWindowsForTesting::hoverTooltipShown() const
{
    return m_hoverWindow && m_hoverWindow->tooltipCenter().isShown();
}

bool SearchWindowsForTesting::pagingFailedShown() const
{
    if (!m_pagingFailedWindow)
        return false;
    auto* retry = m_pagingFailedWindow->findChild<QPushButton*>("SearchScrollRefreshIndicator-Button");
    return retry && retry->isVisible();
}

bool SearchWindowsForTesting::ready() const
{
    if (m_homeSearches && !*m_homeSearches)
        return false;  // the home tab's searches are on their way
    if (!m_hoverWindow && !m_pagingFailedWindow)
        return true;
    return hoverTooltipShown() && pagingFailedShown();
}

std::function<std::unique_ptr<SearchResultsViewController>()> SearchWindowsForTesting::windowFactory(
    std::shared_ptr<const Scenario> scenario, std::function<std::vector<std::shared_ptr<Drive>>()> drives, Connection connection)
{
    return [scenario = std::move(scenario), drives = std::move(drives), connection = std::move(connection)] {
        auto provider = SearchProviderMock::create(scenario);
        SearchResultsViewModel::Dependencies dependencies;
        dependencies.updater = provider;
        dependencies.drives = drives;
        dependencies.interactor = std::make_shared<NoFileSystem>();
        dependencies.hasInternetConnection = connection.hasInternetConnection ? connection.hasInternetConnection : [] { return true; };
        dependencies.isSyncEnabled = connection.isSyncEnabled ? connection.isSyncEnabled : [] { return true; };
        return HomeWireframe().instantiator().instantiate<SearchResultsViewController>(SearchResultsViewModel::create(dependencies), provider, nullptr);
    };
}
