// Table rows of parameterised tests print as their names in failure messages.
#pragma once

#include <ostream>

namespace kestrova {

template <class Case>
    requires requires(const Case& row) { row.name; }
void PrintTo(const Case& row, std::ostream* out) {
    *out << row.name;
}

}  // namespace kestrova
