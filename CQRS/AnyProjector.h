// A projector of one model type that forwards to any projector of that model.
#pragma once

#include <functional>
#include <memory>

#include "CQRS/Projector.h"

namespace cqrs {

// Holds the wrapped projector strongly. Called where the wrapped projector would be.
template <EntityModel M>
class AnyProjector final : public Projector<M> {
public:
    using Matcher = typename Projector<M>::Matcher;

    template <class P>
        requires std::derived_from<P, Projector<M>>
    explicit AnyProjector(std::shared_ptr<P> projector)
        : m_project([projector](const EventPtr& event, const M& entity) { return projector->project(event, entity); }),
          m_produce([projector](const EventPtr& event) { return projector->produce(event); }),
          m_matcher([projector](const EventPtr& event) { return projector->matcher(event); })
    {
    }

    std::optional<Matcher> matcher(const EventPtr& event) override { return m_matcher(event); }
    Expected<std::optional<M>> produce(const EventPtr& event) override { return m_produce(event); }
    Expected<Projection<M>> project(const EventPtr& event, const M& entity) override
    {
        return m_project(event, entity);
    }

private:
    // Set once in the constructor.
    std::function<Expected<Projection<M>>(const EventPtr&, const M&)> m_project;
    std::function<Expected<std::optional<M>>(const EventPtr&)> m_produce;
    std::function<std::optional<Matcher>(const EventPtr&)> m_matcher;
};

}  // namespace cqrs
