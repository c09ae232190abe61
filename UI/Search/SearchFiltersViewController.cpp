/*
 * Lays out a grid with a label over a dropdown for each category and keeps one dictionary of
 * chosen filters. A pick travels from the dropdown's callback to didChoose, which resolves the
 * dictionary, tells onFiltersChanged and then pushes the result back into the dropdowns through
 * updateDropdowns; the clear button joins the same path with the default dictionary. That last
 * step chooses values itself, so m_updating marks it and the callback ignores what arrives
 * meanwhile. m_values must be filled before the first updateDropdowns, which looks the chosen
 * values up there.
 */
#include "UI/Search/SearchFiltersViewController.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "Components/Search/SearchStrings.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "UI/Kit/Dropdown/Dropdown.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/Flows/DropdownWireframe.h"
#include "UI/Search/SearchFilterDropdownFace.h"
#include "UI/Search/SearchFilterDropdownListViewController.h"

SearchFiltersViewController::SearchFiltersViewController(SearchFilters filters, QWidget* parent)
    : QWidget(parent), m_filters(std::move(filters)), m_clearButton(new QPushButton(this)), m_searchButton(new QPushButton(this))
{
    AccessibilityIdentifier::set(*this, kAccessibilityIdentifier);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    int column = 0;
    for (auto category : kAllSearchFilterCategories) {
        auto word = searchFilterCategoryWord(category);
        auto* label = new QLabel(QString::fromStdString(searchFilterCategoryTitle(category)), this);
        label->setStyleSheet("color: #5f5f5f;");
        auto& values = m_values[category];
        auto groups = availableSearchFilters(category);
        // Flattened in group order: with groups of 1 and 3 values, index 1 in choose() is the
        // first value of the second group. The copy comes first because the groups are moved into
        // the list's provider below.
        for (const auto& group : groups)
            values.insert(values.end(), group.begin(), group.end());
        // One face, one list and one list model per category.
        auto* face = new SearchFilterDropdownFace;
        auto* list = DropdownWireframe().instantiator().instantiate<SearchFilterDropdownListViewController>(nullptr).release();
        list->configure(std::make_shared<FixedProvider<SearchFilterPtr>>(std::move(groups)), std::make_shared<SearchFilterDropdownListViewModel>(),
                        ThemeProvider::shared());
        list->setFace(face);
        auto* dropdown = new Dropdown<SearchFilterPtr>(face, list, ThemeProvider::shared(), this);
        dropdown->setFaceAccessibility("SearchFilterDropdown-FaceName-" + word);
        dropdown->setListAccessibility("SearchFilterDropdown-List-" + word);
        m_dropdowns[category] = dropdown;
        layout->addWidget(label, 0, column);
        layout->addWidget(dropdown, 1, column);
        ++column;
        // Null values and picks made while updateDropdowns runs stop here; otherwise a choice made
        // by the program would come back as a change by the user.
        dropdown->setOnChosenItem([this, category](const SearchFilterPtr& filter) {
            if (!m_updating && filter)
                didChoose(category, filter);
        });
    }
    m_clearButton->setText(QString::fromStdString(SearchStrings::clearFilters()));
    AccessibilityIdentifier::set(*m_clearButton, "SearchFilters-ClearButton");
    m_searchButton->setText(QString::fromStdString(SearchStrings::search()));
    AccessibilityIdentifier::set(*m_searchButton, "SearchFilters-SearchButton");
    layout->addWidget(m_clearButton, 1, column++);
    layout->addWidget(m_searchButton, 1, column);
    QObject::connect(m_clearButton, &QPushButton::clicked, this, [this] { clearFilters(); });
    QObject::connect(m_searchButton, &QPushButton::clicked, this, [this] {
        if (onSearchClicked)
            onSearchClicked();
    });
    // Comes last, since it needs the dropdowns, their values and the clear button in place.
    updateDropdowns();
}

void SearchFiltersViewController::choose(SearchFilterCategory category, int index)
{
    auto& values = m_values[category];
    if (index < 0 || index >= static_cast<int>(values.size()))
        return;
    m_dropdowns[category]->choose(values[static_cast<std::size_t>(index)], Dropdown<SearchFilterPtr>::Notify::yes);
}

void SearchFiltersViewController::didChoose(SearchFilterCategory category, const SearchFilterPtr& filter)
{
    m_filters[category] = filter;
    // Resolved before the callback, so a listener gets a dictionary in which a category ruled out
    // by the new value is already back at its default.
    m_filters = resolvedSearchFilters(m_filters);
    if (onFiltersChanged)
        onFiltersChanged(m_filters);
    updateDropdowns();
}

void SearchFiltersViewController::clearFilters()
{
    m_filters = defaultSearchFilters();
    if (onFiltersChanged)
        onFiltersChanged(m_filters);
    updateDropdowns();
}

void SearchFiltersViewController::updateDropdowns()
{
    // Has to stay set for the whole loop, as each choose() below could otherwise reach didChoose
    // and start another update.
    m_updating = true;
    m_clearButton->setEnabled(activeSearchFilterCount(m_filters) > 0);
    for (auto category : kAllSearchFilterCategories) {
        auto* dropdown = m_dropdowns[category];
        auto status = searchFilterStatus(m_filters, category);
        dropdown->setDropdownEnabled(status.isAllowed());
        dropdown->setToolTip(status.disallowReason ? QString::fromStdString(*status.disallowReason) : QString());
        auto chosen = searchFilterFor(m_filters, category);
        // The dictionary's filter need not be the same object as the listed one, so the match is
        // by isEqual and the list's own object is chosen. With no equal value the dropdown keeps
        // what it shows.
        for (const auto& value : m_values[category])
            if (value->isEqual(*chosen))
                dropdown->choose(value, Dropdown<SearchFilterPtr>::Notify::no);
    }
    m_updating = false;
}
