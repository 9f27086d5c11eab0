// Keystroke macros: recording of the keyboard and left-button messages that reach the main
// window into named macro files in MacroDir, and their playback by sending them to the main
// window again. Layer: stands on view/ (and what it links); the shell calls in.
#pragma once

#include "macros/macro_state.h"
#include "platform/messages.h"

#include <cstddef>
#include <string>

namespace vantor {

// ---- macro files --------------------------------------------------------------------------

// Rebuilds MacroList and MacroCount from the "macro.*" files of MacroDir, in directory order,
// at most 50.
void ScanMacros();
// The folder of the macro files (set at start-up; ends with "/").
void SetMacroDir(const std::string &dir);
// Gives entry index the first free file name MACRO.001 .. MACRO.050.
void NewMacroFileName(int index);
// The entry's name and MacroEventCount into the buffer, then the buffer to the entry's file,
// written beside it and renamed over it. 0, or -1 with errno set when the file could not be
// written (the file as it was stays).
int WriteMacroFile(int index);
// The entry's file into the buffer; MacroEventCount = its event count, clamped to the events
// the file holds. -1 when the file cannot be read (why: the reason): the buffer stays,
// MacroEventCount = 0.
int ReadMacroFile(int index, std::string *why = nullptr);
// Deletes the entry's file, then ScanMacros. 0, or -1 when the file could not be deleted.
int DeleteMacro(int index);
// Index of the first entry whose name equals `name` exactly (case counts), or -1.
int FindMacro(const std::string &name);
std::string MacroFilePath(int index);

// The file image of a buffer, byte by byte, little-endian (macros/FORMATS.md).
void EncodeMacroBuffer(const MacroBufferImage &buffer, unsigned char (&image)[kMacroFileBytes]);
// A buffer from the first `size` bytes of a file; returns the usable event count: the stored
// count, at most 999 and at most the whole events present.
int DecodeMacroBuffer(const unsigned char *bytes, std::size_t size, MacroBufferImage &buffer);

// ---- recording and replay -----------------------------------------------------------------

// The five messages a macro holds: key down, key up, character, left button down and up.
bool IsMacroInput(unsigned message);

// The recording hook, one per message reaching the main window: while a file is open and a
// macro is recorded, an input message is stored as the next event (the slot wraps to 0 at
// 1000). Messages the editor sends itself while it handles an input message are not stored,
// so each keystroke acts once on replay.
class MacroInputScope {
  public:
    MacroInputScope(unsigned message, WPARAM wParam, LPARAM lParam);
    ~MacroInputScope();
    MacroInputScope(const MacroInputScope &) = delete;
    MacroInputScope &operator=(const MacroInputScope &) = delete;

  private:
    bool input_;
};

// Sends the buffer's events once to the main window; the event after a Backspace character
// is skipped; the pending row is written at the end.
void ReplayMacro();
// Whether the caret has passed the file's last row: it stands on the final empty row after
// the last line (or no file is open), where a continuous run ends.
bool CaretPastLastRow();

// ---- commands -----------------------------------------------------------------------------

void CommandRecordMacro();
void CommandEndRecord();
// The Play Macro dialog, then by PlayChoice the continuous or the step dialog.
void CommandPlayMacro();

} // namespace vantor
