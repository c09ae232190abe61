// The integer-only formatter attached to a line edit: every edit is asked of
// OnlyIntegerValueFormatter, and one that would leave anything but the empty text or a whole signed
// 64-bit decimal number does not take place. Nothing is ever replaced or corrected.
#pragma once

#include <QValidator>

// Main queue only.
class OnlyIntegerValueValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};
