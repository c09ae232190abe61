// The step interface of asynchronous flows: one operation that takes an input and calls its completion
// exactly once with an output or an error. Steps are chained with CombineSteps and MappedStep.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "Platform/Error.h"

// Contract of every step: perform() answers the step's operation, made once and kept for the step's life.
// Calling it runs the step with the input; the completion is called exactly once, with an output and no
// error on success or no output and an error on failure, before the call returns or later on another
// thread. A step that no longer exists when its operation runs completes with neither.
// Thread-safe: perform() may be called from any thread.
template <typename Input, typename Output>
class Step {
public:
    using InputType = Input;
    using OutputType = Output;
    using Completion = std::function<void(std::optional<Output>, std::optional<Error>)>;
    using Perform = std::function<void(Input, Completion)>;

    virtual ~Step() = default;
    virtual const Perform& perform() = 0;
};

// Base of the concrete steps: their operation holds the step weakly, so dropping the owner of a chain
// abandons a run in progress (the step's completion then gets neither output nor error).
// Derived must be made with std::make_shared and implement run(Input, Completion).
// Thread-safe: perform() builds the operation once under std::call_once.
template <typename Derived, typename Input, typename Output>
class WeaklyPerformedStep : public Step<Input, Output>, public std::enable_shared_from_this<Derived> {
public:
    using typename Step<Input, Output>::Completion;
    using typename Step<Input, Output>::Perform;

    const Perform& perform() override
    {
        std::call_once(m_once, [this] {
            std::weak_ptr<Derived> weakSelf = this->weak_from_this();
            m_perform = [weakSelf](Input input, Completion completion) {
                auto self = weakSelf.lock();
                if (!self) {
                    completion(std::nullopt, std::nullopt);
                    return;
                }
                self->run(std::move(input), std::move(completion));
            };
        });
        return m_perform;
    }

private:
    // Made once on first use.
    std::once_flag m_once;
    Perform m_perform;
};
