// The little arithmetic of NC values: numbers, parameters, brackets, + - * / and comparisons.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace vantor {

using Parameters = std::map<std::string, double, std::less<>>;

// The value of `text` (X's "#1+2", "[#<x>*2]", "-#3", "12.5"), or false when it uses what is
// not set or not known.
bool EvaluateValue(std::string_view text, const Parameters &parameters, double &value);

} // namespace vantor
