// Where a list's entries come from: a provider answers a page request with sections of entries (every
// provider of this system answers with all its entries at once) and announces changes through its
// refresh notifier. Services implement it for their entry type; the test harness's mocks too.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Components/UIKit/DataSource/RefreshNotifier.h"
#include "Components/UIKit/DataSource/ResultsPage.h"
#include "Platform/Error.h"

template <typename Model>
class Provider {
public:
    using Sections = std::vector<std::vector<Model>>;
    using Completion = std::function<void(Sections sections, std::optional<Error> error)>;

    virtual ~Provider() = default;
    // The provider's one notifier, kept for its life.
    virtual const std::shared_ptr<RefreshNotifier>& refreshNotifier() const = 0;
    // Calls the completion once, on any thread, with the sections (and an error, when the load failed).
    virtual void load(const ResultsPage& page, Completion completion) = 0;
};

// A provider that answers at once with fixed sections (the view-side lists: languages, domains, options).
template <typename Model>
class FixedProvider : public Provider<Model> {
public:
    explicit FixedProvider(typename Provider<Model>::Sections sections)
        : m_sections(std::move(sections)), m_notifier(RefreshNotifier::create())
    {
    }
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_notifier; }
    void load(const ResultsPage&, typename Provider<Model>::Completion completion) override
    {
        completion(m_sections, std::nullopt);
    }

private:
    const typename Provider<Model>::Sections m_sections;
    const std::shared_ptr<RefreshNotifier> m_notifier;
};
