// Input filters of dialog fields, parsed from the control string that stands beside each
// field in its template. The core parses them once; both platforms apply them as text is typed.
//
// Control string language (case-sensitive, items may come in any order):
//   @LIMIT(n)          at most n characters
//   @INCLUDE(chars)    only these characters may be typed
//   @RNG(lo,hi)        the field's value must stay within lo..hi (integers)
//   @BEEP              a refused keystroke beeps
//   @MBOX(text:caption) message box shown when a keystroke is refused by the range
//   @3Dn               drawing style; ignored
#pragma once

#include <string>

namespace vantor {

struct InputFilter {
    int limit = -1;      // -1: no limit
    std::string include; // empty: every character
    bool hasRange = false;
    long rangeLow = 0, rangeHigh = 0;
    bool beep = false;
    std::string mboxText, mboxCaption;

    bool Allows(char c) const;
    // Whether text (the whole field after a keystroke) passes length, characters and range.
    bool Accepts(const std::string &text) const;
    // The text a field holds after `typed` is typed, one character at a time, onto `current`;
    // refused characters are dropped. `refused` is set when any keystroke was refused.
    std::string Type(const std::string &current, const std::string &typed, bool *refused) const;
};

InputFilter ParseControlString(const std::string &controlString);

} // namespace vantor
