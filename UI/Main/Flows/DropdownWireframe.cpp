/*
 * Registers five list controllers under one storyboard name, told apart by their type. They fall
 * into two groups: three are created from just a parent widget, two from just a vector of options.
 */
#include "UI/Main/Flows/DropdownWireframe.h"

#include <mutex>

#include "UI/Kit/Dropdown/LanguageDropdownListViewController.h"
#include "UI/Kit/Dropdown/OptionsDropdownListViewController.h"
#include "UI/Kit/Dropdown/OptionsWithImageDropdownListViewController.h"
#include "UI/Search/SearchFilterDropdownListViewController.h"
#include "UI/Search/SearchLocationDropdownListViewController.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        // This factory and the next two receive no options, so whatever these lists show has to
        // come from their own classes or be set after creation.
        StoryboardInstantiator::registerScene<LanguageDropdownListViewController>(DropdownWireframe::kStoryboardName, [](QWidget* parent) {
            return std::make_unique<LanguageDropdownListViewController>(parent);
        });
        StoryboardInstantiator::registerScene<SearchLocationDropdownListViewController>(DropdownWireframe::kStoryboardName, [](QWidget* parent) {
            return std::make_unique<SearchLocationDropdownListViewController>(parent);
        });
        StoryboardInstantiator::registerScene<SearchFilterDropdownListViewController>(DropdownWireframe::kStoryboardName, [](QWidget* parent) {
            return std::make_unique<SearchFilterDropdownListViewController>(parent);
        });
        // No parent is passed here: the returned unique_ptr owns the list until the caller hands
        // it on. The vector is taken by value and moved, so the factory adds no further copy of
        // the options.
        StoryboardInstantiator::registerScene<OptionsDropdownListViewController>(DropdownWireframe::kStoryboardName, [](std::vector<DropdownOptionItem> options) {
            return std::make_unique<OptionsDropdownListViewController>(std::move(options));
        });
        StoryboardInstantiator::registerScene<OptionsWithImageDropdownListViewController>(DropdownWireframe::kStoryboardName, [](std::vector<DropdownOptionItem> options) {
            return std::make_unique<OptionsWithImageDropdownListViewController>(std::move(options));
        });
    });
}

}  // namespace

DropdownWireframe::DropdownWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
