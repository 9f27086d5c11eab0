#include "ncreader/dialect.h"

#include <cctype>

namespace vantor {

std::string_view DialectName(Dialect dialect) {
    switch (dialect) {
    case Dialect::Fanuc:
        return "fanuc";
    case Dialect::LinuxCnc:
        return "linuxcnc";
    case Dialect::Grbl:
        return "grbl";
    case Dialect::Siemens:
        return "siemens";
    case Dialect::Heidenhain:
        return "heidenhain";
    }
    return "fanuc";
}

std::optional<Dialect> DialectNamed(std::string_view name) {
    for (Dialect d : kAllDialects) {
        std::string_view n = DialectName(d);
        if (n.size() != name.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < n.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(name[i])) == n[i];
        if (same)
            return d;
    }
    return std::nullopt;
}

} // namespace vantor
