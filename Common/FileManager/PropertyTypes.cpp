/*
 * Looks up the number for a property's type text in one fixed table, built on the first call and
 * shared afterwards.
 */
#include "Common/FileManager/PropertyTypes.h"

const std::map<std::string, int>& typesMap()
{
    static const std::map<std::string, int> table = {
        {"", 0},
        {"TB", 1},
        {"Tc", 2},
        {"TC", 3},
        {"Tq", 4},
        {"TQ", 5},
        {"Ti", 8},
        {"TI", 9},
        {"Ts", 12},
        {"TS", 13},
        {"Tf", 14},
        {"Td", 15},
        {"T@\"NSDate\"", 16},
        {"T@\"NSNumber\"", 17},
        {"T@\"NSString\"", 18},
        {"T@\"NSArray\"", 19},
        {"T@\"NSDictionary\"", 20},
    };
    return table;
}

int typeOfPropertyWithText(const std::string& text)
{
    const auto& table = typesMap();
    // The whole text must match, case included: "Tq" gives 4 and "TQ" gives 5, while a longer text
    // that merely starts with an entry finds nothing.
    auto it = table.find(text);
    return it == table.end() ? 0 : it->second;
}
