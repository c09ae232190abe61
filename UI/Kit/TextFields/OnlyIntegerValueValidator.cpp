/*
 * Maps the formatter's verdict to Acceptable or Invalid, never Intermediate, so QLineEdit refuses
 * a failing edit.
 */
#include "UI/Kit/TextFields/OnlyIntegerValueValidator.h"

#include "Components/UIKit/Formatters/ByteSizeFormatter.h"

QValidator::State OnlyIntegerValueValidator::validate(QString& input, int&) const
{
    return OnlyIntegerValueFormatter::isPartialStringValid(input.toStdString()) ? Acceptable : Invalid;
}
