/*
 * Registers the home tab together with the search results and filter screens, so one wireframe
 * serves all three.
 */
#include "UI/Main/Flows/HomeWireframe.h"

#include <mutex>

#include "UI/Main/Home/HomeViewController.h"
#include "UI/Search/SearchFiltersViewController.h"
#include "UI/Search/SearchResultsViewController.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        StoryboardInstantiator::registerScene<HomeViewController>(HomeWireframe::kStoryboardName, [](QWidget* parent) { return std::make_unique<HomeViewController>(parent); });
        // The view model precedes the provider here, the reverse of the order in the drives and
        // connected-folders scenes.
        StoryboardInstantiator::registerScene<SearchResultsViewController>(HomeWireframe::kStoryboardName, [](std::shared_ptr<SearchResultsViewModel> viewModel,
           std::shared_ptr<Provider<SearchResultEntry>> provider, QWidget* parent) {
            return std::make_unique<SearchResultsViewController>(std::move(viewModel), std::move(provider), parent);
        });
        // The filters travel by value and are moved into the screen, so it starts from an object
        // separate from the caller's.
        StoryboardInstantiator::registerScene<SearchFiltersViewController>(HomeWireframe::kStoryboardName, [](SearchFilters filters, QWidget* parent) {
            return std::make_unique<SearchFiltersViewController>(std::move(filters), parent);
        });
    });
}

}  // namespace

HomeWireframe::HomeWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
