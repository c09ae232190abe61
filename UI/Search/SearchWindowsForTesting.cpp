#include "UI/Search/SearchWindowsForTesting.h"

#include <QApplication>
#include <QLineEdit>

#include "Components/Search/FixedSearchResultsProvider.h"
#include "Components/Search/SearchFileSystemInteractor.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/AccessibilityIdentifier.h"
#include "UI/Search/SearchFiltersViewController.h"
#include "UI/Search/SearchResultsViewController.h"
#include "UI/Search/SearchWindowPresenter.h"
#include "UI/Main/Home/HomeViewController.h"

namespace {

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

std::vector<SearchResult> demoResults()
{
    auto at = [](int daysAgo) { return std::chrono::system_clock::now() - std::chrono::hours(24 * daysAgo); };
    std::vector<SearchResult> results = {
        {"/Team/Plans", at(1), "e1", SearchResult::Kind::folder, SearchResult::Owner{"Ann", "Lee"}},
        {"/Team/Plans/Launch plan.docx", at(2), "e2", SearchResult::Kind::file, SearchResult::Owner{"Ann", "Lee"}},
        {"/Team/Plans/Budget plan 2027.xlsx", at(3), "e3", SearchResult::Kind::file, SearchResult::Owner{"Raj", "Patel"}},
        {"/Team/Design/Floor plan.pdf", at(9), "e4", SearchResult::Kind::file, std::nullopt},
        {"/Team/Archive/Old plans", at(40), "e5", SearchResult::Kind::folder, SearchResult::Owner{"Mia", "Chen"}},
        {"/Team/Plans/Hiring plan.pptx", at(12), "e6", SearchResult::Kind::file, SearchResult::Owner{"Raj", "Patel"}},
    };
    return results;
}

std::unique_ptr<SearchResultsViewController> makeWindow(const std::shared_ptr<Drive>& drive)
{
    auto provider = std::make_shared<FixedSearchResultsProvider>(demoResults());
    SearchResultsViewModel::Dependencies dependencies;
    dependencies.updater = provider;
    dependencies.drives = [drive] { return std::vector<std::shared_ptr<Drive>>{drive}; };
    dependencies.interactor = std::make_shared<NoFileSystem>();
    return std::make_unique<SearchResultsViewController>(SearchResultsViewModel::create(dependencies), provider);
}

}  // namespace

SearchWindowsForTesting::SearchWindowsForTesting()
{
    auto drive = Drive::make("Team", "demo-drive", "/tmp/Orvane/Team", "", "ann.lee", "team.example.com", "", "demo", "/Team", 1);
    drive->mountStatus = true;
    m_presenter = std::make_unique<SearchWindowPresenter>([drive] { return makeWindow(drive); });
    HomeViewController* home = nullptr;
    for (auto* widget : QApplication::topLevelWidgets())
        if (!home)
            home = widget->findChild<HomeViewController*>(HomeViewController::kAccessibilityIdentifier);
    if (home) {
        m_presenter->attach(*home);
        home->searchField().setText("plan");
        QMetaObject::invokeMethod(&home->searchField(), "returnPressed");
    } else {
        m_presenter->present("plan");
    }

    m_filtersWindow = makeWindow(drive);
    AccessibilityIdentifier::set(*m_filtersWindow, kFiltersWindowIdentifier);
    m_filtersWindow->updateQuery("plan");
    m_filtersWindow->showFilters();
    m_filtersWindow->filtersPanel()->choose(SearchFilterCategory::uploadDate, 2);  // Last week
    m_filtersWindow->filtersPanel()->choose(SearchFilterCategory::type, 2);        // Folders
    m_filtersWindow->move(60, 60);
    m_filtersWindow->show();
}

SearchWindowsForTesting::~SearchWindowsForTesting() = default;
