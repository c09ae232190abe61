// Items handed over from any thread and delivered on a serial queue in batches, in the order they were
// handed over: items handed over while the queue is busy wait together, and one turn of the queue delivers
// them all (a burst of records wakes the queue once). The loggers write their records through it.
//
// Lifetime: the waiting items are shared with the queue's turns, which may run after their owner is gone
// (a turn asked for before a flush that ran inline, on the queue itself). Such a turn finds nothing waiting
// and calls nothing.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. The deliver function runs on the queue given to the constructor.
template <typename Item>
class BatchedDelivery {
public:
    // On the queue: the items of one turn, in the order they were handed over (never empty).
    using Deliver = std::function<void(std::vector<Item>& items)>;

    // queue: serial; other work on it keeps its order with the turns this asks for.
    BatchedDelivery(DispatchQueuePtr queue, Deliver deliver)
        : m_queue(std::move(queue)), m_waiting(std::make_shared<Waiting>(std::move(deliver)))
    {
    }
    // Delivers what is still waiting.
    ~BatchedDelivery() { flush(); }
    BatchedDelivery(const BatchedDelivery&) = delete;
    BatchedDelivery& operator=(const BatchedDelivery&) = delete;

    // Queues the item. The first item after a turn took the others asks the queue for the next turn; a
    // later one rides on that turn, which was asked for before any task queued after this call, so the
    // queue's order is kept.
    void submit(Item item)
    {
        bool first = false;
        {
            MutexLock lock(m_waiting->mutex);
            first = m_waiting->items.empty();
            m_waiting->items.push_back(std::move(item));
        }
        if (first)
            m_queue->async([waiting = m_waiting] { waiting->deliverAll(); });
    }

    // Waits until every item handed over so far is delivered (also what another thread handed over just
    // before its turn was asked for).
    void flush()
    {
        m_queue->sync([waiting = m_waiting] { waiting->deliverAll(); });
    }

    // Runs the task on the queue once every item handed over so far is delivered, and waits for it.
    void syncAfterDelivery(const DispatchQueue::Task& task)
    {
        m_queue->sync([&] {
            m_waiting->deliverAll();
            task();
        });
    }

private:
    struct Waiting {
        explicit Waiting(Deliver deliverFunction) : deliver(std::move(deliverFunction)) {}
        // On the queue: takes every waiting item and delivers them, when there are any.
        void deliverAll()
        {
            std::vector<Item> taken;
            {
                MutexLock lock(mutex);
                taken.swap(items);
            }
            if (!taken.empty())
                deliver(taken);
        }

        // Set once in the constructor.
        const Deliver deliver;
        // Guarded by mutex.
        Mutex mutex;
        std::vector<Item> items GUARDED_BY(mutex);
    };

    // Set once in the constructor.
    const DispatchQueuePtr m_queue;
    const std::shared_ptr<Waiting> m_waiting;
};
