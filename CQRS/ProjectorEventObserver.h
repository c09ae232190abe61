// The event observer that applies a projector's answers to a repository.
#pragma once

#include <memory>

#include "CQRS/AnyProjector.h"
#include "CQRS/AnyRepository.h"
#include "CQRS/EventObserver.h"

namespace cqrs {

// Made by DomainBuilder::registerProjector. Runs where its observation runs. Any failure of the
// projector or the repository ends the handling of the event and is the observer's error; entities
// already changed stay changed.
template <EntityModel M>
class ProjectorEventObserver final : public EventObserver {
public:
    ProjectorEventObserver(std::shared_ptr<AnyRepository<M>> repository, std::shared_ptr<AnyProjector<M>> projector)
        : m_repository(std::move(repository)), m_projector(std::move(projector))
    {
    }

    Status handle(const EventPtr& event) override
    {
        if (auto matcher = m_projector->matcher(event)) {
            auto all = TRY(m_repository->findAll());
            for (const auto& entity : all) {
                if ((*matcher)(event, entity))
                    TRY(apply(event, entity));
            }
            return {};
        }
        auto found = TRY(m_repository->find(event->entityId()));
        if (found)
            return apply(event, *found);
        auto produced = TRY(m_projector->produce(event));
        if (produced)
            return m_repository->save(*produced);
        return {};
    }

private:
    Status apply(const EventPtr& event, const M& entity)
    {
        auto projection = TRY(m_projector->project(event, entity));
        using Kind = typename Projection<M>::Kind;
        if ((projection.kind == Kind::update || projection.kind == Kind::replace) && !projection.entity)
            return {};  // an update or replacement that carries no entity changes nothing
        switch (projection.kind) {
        case Kind::update: return m_repository->save(*projection.entity);
        case Kind::replace:
            TRY(m_repository->remove(entity));
            return m_repository->save(*projection.entity);
        case Kind::noop: return {};
        case Kind::remove: return m_repository->remove(entity);
        }
        return {};
    }

    // Set once in the constructor.
    std::shared_ptr<AnyRepository<M>> m_repository;
    std::shared_ptr<AnyProjector<M>> m_projector;
};

}  // namespace cqrs
