// A page request of a list: at most `limit` entries of page `index` (from 0).
#pragma once

struct ResultsPage {
    int limit = 10;
    int index = 0;

    ResultsPage first() const { return {limit, 0}; }
    ResultsPage next() const { return {limit, index + 1}; }
    friend bool operator==(const ResultsPage&, const ResultsPage&) = default;
};
