#include "platform/messages.h"
#include "resources/color_resources.h"
#include "resources/dialog_sets.h"

#include <cctype>

namespace vantor {

int SwatchIconNumber(const std::string &iconName) {
    if (iconName.size() < 4 || iconName.size() > 5)
        return 0;
    for (int i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(iconName[static_cast<size_t>(i)])) != "COL"[i])
            return 0;
    int n = 0;
    for (size_t i = 3; i < iconName.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(iconName[i])))
            return 0;
        n = n * 10 + (iconName[i] - '0');
    }
    return iconName[3] != '0' && n >= 1 && n <= kSwatchCount ? n : 0;
}

namespace {

using K = ControlKind;

std::string RgbText(std::uint32_t c) {
    return std::to_string(c & 0xFF) + ", " + std::to_string((c >> 8) & 0xFF) + ", " +
           std::to_string((c >> 16) & 0xFF);
}

// The sixteen swatches four to a row in palette order, so that Tab meets them in that order.
void AddSwatches(std::vector<ControlTemplate> &controls, int left, int top) {
    for (int i = 0; i < kSwatchCount; ++i) {
        ControlTemplate c{K::IconButton,
                          IDC_SWATCH_FIRST + i,
                          "COL" + std::to_string(i + 1),
                          left + (i % 4) * 24,
                          top + (i / 4) * 18,
                          20,
                          14};
        c.accessibleName = kSwatchColorNames[i];
        c.toolTip = std::string(kSwatchColorNames[i]) + " (" + RgbText(kSwatchColors[i]) + ")";
        controls.push_back(c);
    }
}

DialogTemplate ColorDialog() {
    DialogTemplate d{IDD_COLORS, "SetColors", "Choose Variable Color", 232, 150, {}};
    d.controls.push_back({K::ListBox, IDC_COLOR_LIST, "", 8, 8, 56, 134});
    d.controls.back().accessibleName = "Colour entries";
    AddSwatches(d.controls, 74, 8);
    d.controls.push_back({K::CheckBox, IDC_INCLUDE_NUMBERS, "Include Numbers", 74, 82, 92, 10});
    d.controls.push_back({K::Label, IDC_SAMPLE_LABEL, "Sample Display:", 74, 100, 92, 8});
    d.controls.push_back({K::OwnerDraw, IDC_SAMPLE, "", 74, 110, 92, 18});
    d.controls.back().accessibleName = "Sample Display";
    d.controls.push_back({K::DefaultButton, IDOK, "OK", 178, 8, 46, 14});
    d.controls.push_back({K::Button, IDCANCEL, "Cancel", 178, 28, 46, 14});
    return d;
}

} // namespace

const std::vector<DialogTemplate> &ColorDialogs() {
    static const std::vector<DialogTemplate> dialogs = {ColorDialog()};
    return dialogs;
}

} // namespace vantor
