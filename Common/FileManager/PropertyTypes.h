// The codes of stored property types, keyed by the platform's attribute text of a declared property ("T"
// and the type encoding), as found in stored property descriptions. Code 0: not known.
#pragma once

#include <map>
#include <string>

// The shared table (built once, then only read). Thread-safe.
const std::map<std::string, int>& typesMap();
// The table's code for `text`; 0 when absent. The encodings that two sized types share answer the code
// of the plain type: "Tc" 2 (boolean), "TC" 3, "Tq" 4, "TQ" 5.
int typeOfPropertyWithText(const std::string& text);
