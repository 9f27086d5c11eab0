#include "colors/color_dialog.h"
#include "colors/colors_internal.h"

#include "colors/color_table.h"
#include "platform/dialog_library.h"
#include "resources/color_resources.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace vantor {

template <> ColorDialogState OwnedState<ColorDialogState, colors_detail::Owner>::state_{};

void ResetColorDialogState() { MutableColorDialog = ColorDialogState(); }

namespace {

constexpr Color kSampleBackground = 0xC0C0C0;

bool IsLetterEntry(int entry) { return entry < kCommentClass; }

std::string EntryText(int entry) {
    if (IsLetterEntry(entry))
        return std::string(1, static_cast<char>('A' + entry)) + "..";
    return entry == kCommentClass ? "Comments.." : "Changes..";
}

// The text of the sample for an entry: "X123.456 ", "(123.45) ", "Changes ".
std::string SampleText(int entry) {
    if (entry == kEditChangeClass)
        return "Changes ";
    std::string text = "A123.456 ";
    if (IsLetterEntry(entry)) {
        text[0] = static_cast<char>('A' + entry);
    } else {
        text[0] = '(';
        text[7] = ')';
    }
    return text;
}

void DrawSample(DialogView &view) {
    const int entry = ColorDialog.SelectedEntry;
    const ColorRecord &record = ColorTable[entry];
    const std::string text = SampleText(entry);
    const int width = Plat().FontCellWidth(), y = Plat().FontCellHeight() / 8;
    view.DrawText(IDC_SAMPLE, 2 * width, y, text.substr(0, 1), record.Color, kSampleBackground);
    // Without Include Numbers only the letter has its colour; a comment is coloured whole.
    Color rest = IsLetterEntry(entry) && !record.IncludeNumbers ? kBlack : record.Color;
    view.DrawText(IDC_SAMPLE, 3 * width, y, text.substr(1), rest, kSampleBackground);
}

void SelectEntry(DialogView &view, int entry) {
    if (entry < 0 || entry >= kColorRecords)
        return;
    MutableColorDialog.SelectedEntry = entry;
    view.SetCheck(IDC_INCLUDE_NUMBERS, ColorTable[entry].IncludeNumbers != 0);
    view.Invalidate(IDC_SAMPLE);
}

void OnInit(DialogView &view) {
    for (int i = 0; i < kColorRecords; ++i)
        view.AddListItem(IDC_COLOR_LIST, EntryText(i));
    view.SetListSelection(IDC_COLOR_LIST, 0);
    view.SetFocus(IDC_COLOR_LIST);
    SelectEntry(view, 0);
}

void OnOk(DialogView &view) {
    auto *save = static_cast<const SaveSettingsFunction *>(view.userData);
    if (save && *save && (*save)() != 0) {
        std::string reason = std::strerror(errno);
        Plat().MessageBox("The colours were not saved in the settings file VTED.INI: " + reason +
                              ".\nThey stay on the screen until the settings are loaded again.",
                          "Save Error", MB_OK | MB_ICONEXCLAMATION);
    }
    view.End(IDOK);
}

LRESULT ColorDialogProc(DialogView &view, unsigned message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        OnInit(view);
        return 1;
    }
    if (message == WM_PAINT && static_cast<int>(wParam) == IDC_SAMPLE) {
        DrawSample(view);
        return 1;
    }
    if (message != WM_COMMAND)
        return 0;
    const int id = LowWord(wParam);
    ColorRecord &record = MutableColorTable[ColorDialog.SelectedEntry];
    if (id == IDC_COLOR_LIST && HighWord(wParam) == LBN_SELCHANGE) {
        SelectEntry(view, view.ListSelection(IDC_COLOR_LIST));
    } else if (id >= IDC_SWATCH_FIRST && id < IDC_SWATCH_FIRST + kSwatchCount) {
        record.Color = ColorPalette[id - IDC_SWATCH_FIRST];
        view.Invalidate(IDC_SAMPLE);
    } else if (id == IDC_INCLUDE_NUMBERS) {
        record.IncludeNumbers = view.GetCheck(IDC_INCLUDE_NUMBERS) ? 1 : 0;
        view.Invalidate(IDC_SAMPLE);
    } else if (id == IDOK) {
        OnOk(view);
    } else if (id == IDCANCEL) {
        view.End(IDCANCEL);
    } else {
        return 0;
    }
    return 1;
}

} // namespace

int RunColorDialog(SaveSettingsFunction saveSettings) {
    MutableColorDialog.SelectedEntry = 0;
    return RunModalView(IDD_COLORS, ColorDialogProc, &saveSettings);
}

} // namespace vantor
