#include "UI/Search/SearchFiltersViewController.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "Components/Search/SearchStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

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
        auto* dropdown = new QComboBox(this);
        AccessibilityIdentifier::set(*dropdown, "SearchFilterDropdown-FaceName-" + word);
        auto& values = m_values[category];
        for (const auto& group : availableSearchFilters(category)) {
            if (!values.empty())
                dropdown->insertSeparator(dropdown->count());
            for (const auto& filter : group) {
                dropdown->addItem(QString::fromStdString(filter->title()), static_cast<int>(values.size()));
                values.push_back(filter);
            }
        }
        m_dropdowns[category] = dropdown;
        layout->addWidget(label, 0, column);
        layout->addWidget(dropdown, 1, column);
        ++column;
        QObject::connect(dropdown, &QComboBox::currentIndexChanged, this, [this, category, dropdown](int index) {
            if (m_updating || index < 0)
                return;
            auto value = dropdown->itemData(index);
            if (!value.isValid())
                return;
            didChoose(category, m_values[category].at(static_cast<std::size_t>(value.toInt())));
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
    updateDropdowns();
}

void SearchFiltersViewController::choose(SearchFilterCategory category, int index)
{
    auto& values = m_values[category];
    if (index < 0 || index >= static_cast<int>(values.size()))
        return;
    auto* dropdown = m_dropdowns[category];
    dropdown->setCurrentIndex(dropdown->findData(index));
}

void SearchFiltersViewController::didChoose(SearchFilterCategory category, const SearchFilterPtr& filter)
{
    m_filters[category] = filter;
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
    m_updating = true;
    m_clearButton->setEnabled(activeSearchFilterCount(m_filters) > 0);
    for (auto category : kAllSearchFilterCategories) {
        auto* dropdown = m_dropdowns[category];
        auto status = searchFilterStatus(m_filters, category);
        dropdown->setEnabled(status.isAllowed());
        dropdown->setToolTip(status.disallowReason ? QString::fromStdString(*status.disallowReason) : QString());
        auto chosen = searchFilterFor(m_filters, category);
        const auto& values = m_values[category];
        for (std::size_t i = 0; i < values.size(); ++i)
            if (values[i]->isEqual(*chosen))
                dropdown->setCurrentIndex(dropdown->findData(static_cast<int>(i)));
    }
    m_updating = false;
}
