// The NC Utils commands: the dialog or question, the pass over the marked rows or the whole
// file, and the messages after it.
#pragma once

#include "nc/nc_grammar.h"
#include "nc/nc_utilities.h"
#include "nc/nc_values.h"

#include <cstdint>
#include <map>
#include <string>

namespace vantor {

// What the Renumber dialog gives when OK is pressed.
struct RenumberInput {
    std::int32_t start = 0, increment = 0, limit = 0;
    std::int16_t digits = 0;
    bool numberAll = false;
};

// What the Shift, Scale and conversion dialogs give.
struct ValueInput {
    Decimal factor;
    int precision = kKeepDecimals; // the precision field empty
    char selection[kLetterSelectionSize + 1] = {};
    Dialect dialect = kDefaultDialect;
};

// A dialog's field texts by control id, as typed (each passed the field's input filter).
using FieldTexts = std::map<int, std::string>;

// Whether the dialog has a factor field (Shift, Scale), and its check boxes' letters.
bool HasFactorField(int resourceId);
const char *DialogLetters(int resourceId);
// The text a field of an NC dialog starts with.
std::string DefaultFieldText(int resourceId, int controlId);
// The dialogs' reading of their fields at OK; ticked: the letters whose boxes are ticked.
RenumberInput ReadRenumberFields(const FieldTexts &texts, bool numberAll);
ValueInput ReadValueFields(int resourceId, const FieldTexts &texts, const std::string &ticked);
// The work done after OK, over range, telling `progress` how far it is. The renumber returns
// the rows left unchanged (too long); the value passes what they did and left.
int RunRenumberPass(const RenumberInput &input, const RowRange &range, const Progress &progress,
                    Dialect dialect = kDefaultDialect, JumpTargetReport *report = nullptr);
ValuePassSummary RunValuePass(int resourceId, const ValueInput &input, const RowRange &range,
                              const Progress &progress);
// The dialect of the open file, from fileName and the store's first rows.
Dialect FileDialect(const std::string &fileName);
Dialect OpenFileDialect();
// After the open file is loaded: the view reads it in the dialect it had before in this run,
// or in the one its name and first rows show; the status line and the View menu say which.
void UseFileDialect();
// The user's choice of the open file's dialect (the View menu).
void ChooseFileDialect(Dialect dialect);
// The dialect's piece of the status line and its marks in the View menu; blank when no file.
void ShowDialect();
// Tells the user how many rows an NC utility left unchanged because they are, or would
// become, too long for a row; nothing when there were none.
void ReportRowsTooLong(int count);

void CommandRenumber();
void CommandStrip();
void CommandShift();
void CommandScale();
void CommandAbsToIncr();
void CommandIncrToAbs();

} // namespace vantor
