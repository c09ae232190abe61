// A step whose output passes through a transform before it reaches the completion; a failure passes on
// unchanged and the transform is not called.
#pragma once

#include "Components/SupportLogs/Steps/AnyStep.h"

// Thread-safe: perform() only reads; the transform runs on the thread of the base step's completion.
template <typename Input, typename BaseOutput, typename Output>
class MappedStep final : public Step<Input, Output> {
public:
    using typename Step<Input, Output>::Completion;
    using typename Step<Input, Output>::Perform;
    using Transform = std::function<Output(BaseOutput)>;

    MappedStep(AnyStep<Input, BaseOutput> base, Transform transform)
    {
        auto basePerform = base.perform();
        m_perform = [basePerform, transform = std::move(transform)](Input input, Completion completion) {
            basePerform(std::move(input), [transform, completion](std::optional<BaseOutput> output,
                                                                  std::optional<Error> error) {
                if (!output) {
                    completion(std::nullopt, std::move(error));
                    return;
                }
                completion(transform(std::move(*output)), std::nullopt);
            });
        };
    }

    const Perform& perform() override { return m_perform; }

private:
    // Set once in the constructor.
    Perform m_perform;
};
