#include "motion/expression.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace vantor {

namespace {

struct Parser {
    std::string_view s;
    size_t i = 0;
    const Parameters &params;
    bool ok = true;

    void Blanks() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
    }
    bool Word(std::string_view w) {
        Blanks();
        if (s.size() - i < w.size())
            return false;
        for (size_t k = 0; k < w.size(); ++k)
            if (std::toupper(static_cast<unsigned char>(s[i + k])) != w[k])
                return false;
        i += w.size();
        return true;
    }
    double Fail() {
        ok = false;
        return 0;
    }
    double Primary() {
        Blanks();
        if (i >= s.size())
            return Fail();
        char c = s[i];
        if (c == '+' || c == '-') {
            ++i;
            double v = Primary();
            return c == '-' ? -v : v;
        }
        if (c == '[' || c == '(') {
            char close = c == '[' ? ']' : ')';
            ++i;
            double v = Or();
            Blanks();
            if (i >= s.size() || s[i] != close)
                return Fail();
            ++i;
            return v;
        }
        if (c == '#') {
            ++i;
            std::string key = "#";
            if (i < s.size() && s[i] == '<') {
                size_t end = s.find('>', i);
                if (end == s.npos)
                    return Fail();
                for (size_t k = i; k <= end; ++k)
                    key += char(std::tolower(static_cast<unsigned char>(s[k])));
                i = end + 1;
            } else if (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])))) {
                while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
                    key += s[i++];
            } else {
                double n = Primary(); // #[..], ##1
                if (!ok || n != std::floor(n))
                    return Fail();
                key += std::to_string(long(n));
            }
            auto it = params.find(key);
            return it == params.end() ? Fail() : it->second;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            double v = 0;
            size_t start = i;
            while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.'))
                ++i;
            auto [end, ec] = std::from_chars(s.data() + start, s.data() + i, v);
            if (ec != std::errc() || end != s.data() + i)
                return Fail();
            return v;
        }
        // Functions of one bracketed argument.
        static const struct {
            const char *name;
            double (*f)(double);
        } kFunctions[] = {
            {"ABS", [](double x) { return std::fabs(x); }},
            {"SQRT", [](double x) { return std::sqrt(x); }},
            {"SIN", [](double x) { return std::sin(x * M_PI / 180); }},
            {"COS", [](double x) { return std::cos(x * M_PI / 180); }},
            {"TAN", [](double x) { return std::tan(x * M_PI / 180); }},
            {"FIX", [](double x) { return std::floor(x); }},
            {"FUP", [](double x) { return std::ceil(x); }},
            {"ROUND", [](double x) { return std::round(x); }},
            {"ASIN", [](double x) { return std::asin(x) * 180 / M_PI; }},
            {"ACOS", [](double x) { return std::acos(x) * 180 / M_PI; }},
            {"EXP", [](double x) { return std::exp(x); }},
            {"LN", [](double x) { return std::log(x); }},
        };
        {
            size_t save = i;
            if (Word("ATAN")) { // ATAN[y]/[x]
                Blanks();
                if (i < s.size() && s[i] == '[') {
                    double y = Primary();
                    Blanks();
                    if (i < s.size() && s[i] == '/') {
                        ++i;
                        double x = Primary();
                        return std::atan2(y, x) * 180 / M_PI;
                    }
                    return std::atan(y) * 180 / M_PI;
                }
            }
            i = save;
        }
        for (const auto &fn : kFunctions) {
            size_t save = i;
            if (Word(fn.name)) {
                Blanks();
                if (i < s.size() && (s[i] == '[' || s[i] == '('))
                    return fn.f(Primary());
            }
            i = save;
        }
        // A variable by its name (Siemens, Heidenhain Q parameters).
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::string key;
            while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_'))
                key += char(std::tolower(static_cast<unsigned char>(s[i++])));
            auto it = params.find(key);
            return it == params.end() ? Fail() : it->second;
        }
        return Fail();
    }
    double Power() {
        double v = Primary();
        if (Word("**"))
            return std::pow(v, Power());
        return v;
    }
    double Product() {
        double v = Power();
        for (;;) {
            Blanks();
            if (i < s.size() && s[i] == '*' && !(i + 1 < s.size() && s[i + 1] == '*')) {
                ++i;
                v *= Power();
            } else if (i < s.size() && s[i] == '/') {
                ++i;
                double d = Power();
                v = d == 0 ? Fail() : v / d;
            } else if (Word("DIV")) {
                double d = Power();
                v = d == 0 ? Fail() : std::trunc(v / d);
            } else if (Word("MOD")) {
                double d = Power();
                v = d == 0 ? Fail() : std::fmod(v, d);
            } else {
                return v;
            }
        }
    }
    double Sum() {
        double v = Product();
        for (;;) {
            Blanks();
            if (i < s.size() && s[i] == '+') {
                ++i;
                v += Product();
            } else if (i < s.size() && s[i] == '-') {
                ++i;
                v -= Product();
            } else {
                return v;
            }
        }
    }
    double Compare() {
        double v = Sum();
        if (Word("EQ"))
            return v == Sum();
        if (Word("NE"))
            return v != Sum();
        if (Word("GT"))
            return v > Sum();
        if (Word("GE"))
            return v >= Sum();
        if (Word("LT"))
            return v < Sum();
        if (Word("LE"))
            return v <= Sum();
        return v;
    }
    double Or() {
        double v = Compare();
        for (;;) {
            if (Word("AND")) {
                double w = Compare();
                v = (v != 0 && w != 0);
            } else if (Word("OR")) {
                double w = Compare();
                v = (v != 0 || w != 0);
            } else {
                return v;
            }
        }
    }
};

} // namespace

bool EvaluateValue(std::string_view text, const Parameters &parameters, double &value) {
    Parser p{text, 0, parameters};
    double v = p.Or();
    p.Blanks();
    if (!p.ok || p.i != text.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

} // namespace vantor
