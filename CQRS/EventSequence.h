// A sequence of events that may be produced lazily (the file storage reads its file line by line as the
// sequence is iterated). It is an input range: iterate it once.
#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "CQRS/Event.h"

namespace cqrs {

// Owner: whoever loaded it. Thread-safety: none; iterate on one thread at a time.
class EventSequence {
public:
    // Gives the next event, or nothing at the end.
    using Next = std::function<std::optional<EventPtr>()>;

    EventSequence() = default;
    explicit EventSequence(Next next) : m_next(std::move(next)) {}
    // A sequence over a list already in memory (a copy the sequence owns).
    static EventSequence of(std::vector<EventPtr> events)
    {
        auto index = std::make_shared<std::size_t>(0);
        auto list = std::make_shared<std::vector<EventPtr>>(std::move(events));
        return EventSequence([index, list]() -> std::optional<EventPtr> {
            if (*index >= list->size())
                return std::nullopt;
            return (*list)[(*index)++];
        });
    }

    std::optional<EventPtr> next()
    {
        if (!m_next)
            return std::nullopt;
        auto event = m_next();
        if (!event)
            m_next = nullptr;
        return event;
    }

    // Reads the rest of the sequence into a list.
    std::vector<EventPtr> toVector()
    {
        std::vector<EventPtr> events;
        while (auto event = next())
            events.push_back(std::move(*event));
        return events;
    }

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = EventPtr;
        using difference_type = std::ptrdiff_t;
        using pointer = const EventPtr*;
        using reference = const EventPtr&;

        Iterator() = default;
        explicit Iterator(EventSequence* sequence) : m_sequence(sequence) { advance(); }
        reference operator*() const { return *m_current; }
        pointer operator->() const { return &*m_current; }
        Iterator& operator++()
        {
            advance();
            return *this;
        }
        void operator++(int) { advance(); }
        bool operator==(const Iterator& other) const { return atEnd() == other.atEnd(); }

    private:
        void advance()
        {
            m_current = m_sequence ? m_sequence->next() : std::nullopt;
            if (!m_current)
                m_sequence = nullptr;
        }
        bool atEnd() const { return m_sequence == nullptr; }
        EventSequence* m_sequence = nullptr;
        std::optional<EventPtr> m_current;
    };

    Iterator begin() { return Iterator(this); }
    Iterator end() { return Iterator(); }

private:
    Next m_next;
};

}  // namespace cqrs
