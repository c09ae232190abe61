// Lookups and stores of the case-insensitive collections against a plain std::unordered_map with exact
// keys, for ASCII paths and for paths with accented letters. The collections fold every key (one
// lower-casing and one allocation per call), which is the cost measured here.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "Common/Collections/CaseInsensitiveDictionary.h"
#include "Common/Collections/CaseInsensitiveSet.h"
#include "Common/Unicode/Unicode.h"
#include "RatioReporter.h"

namespace {

// Number of distinct keys in each benchmark. It must stay above zero: the loops start at keys[0]
// and wrap with a modulo by keys.size().
constexpr std::size_t kEntries = 10'000;

enum class Script { ascii, accented };

// The running number keeps all keys distinct even when case is ignored, so no entry replaces
// another while a collection is filled. For i = 5 the ASCII key is "/Team Drive/Projects/Quarter
// 1/Report-5.PDF".
std::vector<std::string> paths(Script script)
{
    std::vector<std::string> result;
    result.reserve(kEntries);
    for (std::size_t i = 0; i < kEntries; ++i) {
        // The accented literal is split after \x9C because a hex escape takes in every hex digit
        // that follows, so the "be" of "bersicht" would become part of it.
        if (script == Script::ascii)
            result.push_back("/Team Drive/Projects/Quarter " + std::to_string(i % 4) + "/Report-" + std::to_string(i) + ".PDF");
        else
            result.push_back("/\xC3\x89quipe/R\xC3\xA9sum\xC3\xA9s/Dossier " + std::to_string(i % 4) + "/\xC3\x9C" "bersicht-" +
                             std::to_string(i) + ".pdf");
    }
    return result;
}

// The spelling a caller looks up with: upper case for the collections, exact for the plain map.
std::vector<std::string> upperCased(const std::vector<std::string>& keys)
{
    std::vector<std::string> result;
    for (const auto& key : keys) {
        std::string upper = key;
        // Only the bytes a to z change. The bytes of a UTF-8 accented letter lie outside that
        // range and stay intact, so "Résumés" becomes "RéSUMéS": accented lookups differ from the
        // stored key in their ASCII letters alone.
        for (auto& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        result.push_back(std::move(upper));
    }
    return result;
}

// Baseline for the dictionary and set lookups. The map is filled before the timed loop, and each
// key is found under its exact spelling.
void unorderedMapLookup(benchmark::State& state, Script script)
{
    const auto keys = paths(script);
    std::unordered_map<std::string, int> map;
    for (std::size_t i = 0; i < keys.size(); ++i)
        map.emplace(keys[i], static_cast<int>(i));
    std::size_t i = 0;
    for (auto _ : state) {
        // DoNotOptimize keeps the compiler from dropping a lookup whose result is otherwise
        // unused.
        benchmark::DoNotOptimize(map.find(keys[i]));
        i = (i + 1) % keys.size();
    }
    // The reporter takes its ratios from the items_per_second counter this call produces; without
    // it, pairs naming this benchmark would be left out.
    state.SetItemsProcessed(state.iterations());
}

template <typename Dictionary>
void dictionaryLookup(benchmark::State& state, Script script)
{
    const auto keys = paths(script);
    // Upper-casing happens before timing starts. lookups[i] is the other spelling of keys[i], so
    // one index serves both vectors.
    const auto lookups = upperCased(keys);
    Dictionary dictionary;
    for (std::size_t i = 0; i < keys.size(); ++i)
        dictionary.set(keys[i], static_cast<int>(i));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dictionary.find(lookups[i]));
        i = (i + 1) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// The map starts empty: the first 10,000 iterations insert and later ones overwrite, so a short
// run gives more weight to allocation and rehashing.
void unorderedMapStore(benchmark::State& state, Script script)
{
    const auto keys = paths(script);
    std::unordered_map<std::string, int> map;
    std::size_t i = 0;
    for (auto _ : state) {
        map.insert_or_assign(keys[i], static_cast<int>(i));
        i = (i + 1) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// Stores in the same order as unorderedMapStore and also from empty, so both sides have the same
// mix of inserts and overwrites.
template <typename Dictionary>
void dictionaryStore(benchmark::State& state, Script script)
{
    const auto keys = paths(script);
    Dictionary dictionary;
    std::size_t i = 0;
    for (auto _ : state) {
        dictionary.set(keys[i], static_cast<int>(i));
        i = (i + 1) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
}

template <typename Set>
void setContains(benchmark::State& state, Script script)
{
    const auto keys = paths(script);
    const auto lookups = upperCased(keys);
    Set set;
    for (const auto& key : keys)
        set.insert(key);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(set.contains(lookups[i]));
        i = (i + 1) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// Times the folding by itself, to set beside the lookup figures; main lists no ratio for it.
void lowercasing(benchmark::State& state, Script script)
{
    const auto keys = paths(script);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Unicode::lowercased(keys[i]));
        i = (i + 1) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// The names built here must match the strings in main exactly, because a pair with an unknown name
// is skipped without a message.
void registerBenchmarks()
{
    using Plain = CaseInsensitiveDictionary<int>;
    using Canonical = CanonicalCaseInsensitiveDictionary<int>;
    for (auto [script, suffix] : {std::pair{Script::ascii, "ascii"}, std::pair{Script::accented, "accented"}}) {
        const std::string name = suffix;
        benchmark::RegisterBenchmark(("unorderedMapLookup/" + name).c_str(), unorderedMapLookup, script);
        benchmark::RegisterBenchmark(("CaseInsensitiveDictionaryLookup/" + name).c_str(), dictionaryLookup<Plain>, script);
        // The canonical variant is registered for lookups only, hence no store ratio for it in
        // main.
        benchmark::RegisterBenchmark(("CanonicalCaseInsensitiveDictionaryLookup/" + name).c_str(), dictionaryLookup<Canonical>,
                                     script);
        benchmark::RegisterBenchmark(("CaseInsensitiveSetContains/" + name).c_str(), setContains<CaseInsensitiveSet>, script);
        benchmark::RegisterBenchmark(("unorderedMapStore/" + name).c_str(), unorderedMapStore, script);
        benchmark::RegisterBenchmark(("CaseInsensitiveDictionaryStore/" + name).c_str(), dictionaryStore<Plain>, script);
        benchmark::RegisterBenchmark(("lowercasing/" + name).c_str(), lowercasing, script);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Registration has to come first, since runWithRatios runs whatever is registered by then.
    registerBenchmarks();
    // Each pair is measured, then baseline. At 10M items/s against a baseline of 40M the printed
    // ratio is 4.00, meaning four times slower. The set is compared with the map's lookup.
    return runWithRatios(argc, argv,
                         {{"CaseInsensitiveDictionaryLookup/ascii", "unorderedMapLookup/ascii"},
                          {"CanonicalCaseInsensitiveDictionaryLookup/ascii", "unorderedMapLookup/ascii"},
                          {"CaseInsensitiveDictionaryLookup/accented", "unorderedMapLookup/accented"},
                          {"CanonicalCaseInsensitiveDictionaryLookup/accented", "unorderedMapLookup/accented"},
                          {"CaseInsensitiveDictionaryStore/ascii", "unorderedMapStore/ascii"},
                          {"CaseInsensitiveDictionaryStore/accented", "unorderedMapStore/accented"},
                          {"CaseInsensitiveSetContains/ascii", "unorderedMapLookup/ascii"},
                          {"CaseInsensitiveSetContains/accented", "unorderedMapLookup/accented"}});
}
