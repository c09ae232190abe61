// Two steps run one after the other: the first one's output is the second one's input. When the first
// fails the second does not run and the first one's error is the result.
#pragma once

#include "Components/SupportLogs/Steps/AnyStep.h"

// Thread-safe: perform() only reads; the second step runs on the thread of the first one's completion.
template <typename Input, typename Middle, typename Output>
class CombineSteps final : public Step<Input, Output> {
public:
    using typename Step<Input, Output>::Completion;
    using typename Step<Input, Output>::Perform;

    CombineSteps(AnyStep<Input, Middle> first, AnyStep<Middle, Output> second)
    {
        auto firstPerform = first.perform();
        auto secondPerform = second.perform();
        m_perform = [firstPerform, secondPerform](Input input, Completion completion) {
            firstPerform(std::move(input),
                         [secondPerform, completion](std::optional<Middle> middle, std::optional<Error> error) {
                             // An error that comes with an output is dropped: the chain goes on.
                             if (!middle) {
                                 completion(std::nullopt, std::move(error));
                                 return;
                             }
                             secondPerform(std::move(*middle), completion);
                         });
        };
    }

    const Perform& perform() override { return m_perform; }

private:
    // Set once in the constructor.
    Perform m_perform;
};

template <typename Input, typename Middle, typename Output>
AnyStep<Input, Output> combine(AnyStep<Input, Middle> first, AnyStep<Middle, Output> second)
{
    return AnyStep<Input, Output>(CombineSteps<Input, Middle, Output>(std::move(first), std::move(second)).perform());
}
