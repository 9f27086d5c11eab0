#include "colors/color_table.h"

namespace vantor {

ColorRecord ColorTable[kColorRecords];

void ClearLetterColors() {
    for (int i = 0; i <= kCommentClass; ++i)
        ColorTable[i].Color = 0;
}

} // namespace vantor
