// One search as a value: the typed text, the drive, the folder and the constraints the filters wrote.
// The results provider compares queries to decide whether an answer still belongs to the current search.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Common/Models/Drive.h"

struct SearchQuery {
    std::string text;
    std::shared_ptr<Drive> drive;  // compared by identity
    std::string location;          // cloud path; "" sends no "location"
    std::optional<std::string> username;
    std::optional<double> createdAfter;  // seconds since 1970
    std::optional<std::string> category;  // "PDF", "DOCUMENT", "SPREADSHEET", "PRESENTATION"
    std::optional<std::string> type;      // "FILE", "FOLDER"

    // Field by field; texts exactly; a createdAfter that is not a number equals nothing.
    friend bool operator==(const SearchQuery& left, const SearchQuery& right)
    {
        if (left.text != right.text || left.drive != right.drive || left.location != right.location ||
            left.username != right.username)
            return false;
        if (left.createdAfter.has_value() != right.createdAfter.has_value())
            return false;
        if (left.createdAfter && !(*left.createdAfter == *right.createdAfter))
            return false;
        return left.category == right.category && left.type == right.type;
    }
};
