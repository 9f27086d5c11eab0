// What the engine and the report share about files: the first failure kept for the
// caller's message.
#pragma once

#include "compare/compare_engine.h"

#include <cstddef>
#include <string>

namespace vantor::compare_io {

// Keeps the first failure (file and errno text) in Compare.
void NoteFailure(const std::string &file, int error);
void NoteFailure(const std::string &file, const std::string &reason);
void CloseHandle(int &fd);

} // namespace vantor::compare_io
