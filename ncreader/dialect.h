// The dialects of NC programs the reader knows, by the names the View menu and the command
// line use.
#pragma once

#include <optional>
#include <string_view>

namespace vantor {

enum class Dialect {
    Fanuc, // word address as Fanuc, Haas and Mazak controls read it (the default)
    LinuxCnc,
    Grbl,
    Siemens,
    Heidenhain, // conversational
};

constexpr Dialect kDefaultDialect = Dialect::Fanuc;
constexpr Dialect kAllDialects[] = {Dialect::Fanuc, Dialect::LinuxCnc, Dialect::Grbl,
                                    Dialect::Siemens, Dialect::Heidenhain};

// "fanuc", "linuxcnc", "grbl", "siemens", "heidenhain".
std::string_view DialectName(Dialect dialect);
// The dialect of a name as DialectName spells it (any letter case), or none.
std::optional<Dialect> DialectNamed(std::string_view name);

} // namespace vantor
