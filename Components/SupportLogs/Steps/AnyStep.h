// A step of any concrete kind behind the plain step interface: it keeps only the wrapped operation.
#pragma once

#include "Components/SupportLogs/Steps/Step.h"

// Value-like; copies share the operation. Thread-safe: perform() only reads.
template <typename Input, typename Output>
class AnyStep final : public Step<Input, Output> {
public:
    using typename Step<Input, Output>::Perform;

    // Takes the step's operation; the step itself is not kept (its operation decides how it holds it).
    explicit AnyStep(const std::shared_ptr<Step<Input, Output>>& step) : m_perform(step->perform()) {}
    explicit AnyStep(Perform perform) : m_perform(std::move(perform)) {}

    const Perform& perform() override { return m_perform; }

private:
    // Set once in the constructor.
    Perform m_perform;
};
