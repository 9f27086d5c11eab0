// File access shared by the engine and the report: whole reads and writes at a position,
// and the first failure kept for the caller's message.
#pragma once

#include "compare/compare_engine.h"

#include <cstddef>
#include <string>

namespace vantor::compare_io {

// Reads up to count bytes at offset, retrying short reads; the number read (less at the end
// of the file), or -1 with errno set.
long long ReadAt(int fd, void *buffer, std::size_t count, FilePosition offset);
// Writes all of buffer at offset; false with errno set.
bool WriteAt(int fd, const void *buffer, std::size_t count, FilePosition offset);
// Keeps the first failure (file and errno text) in Compare.
void NoteFailure(const std::string &file, int error);
void NoteFailure(const std::string &file, const std::string &reason);
void CloseHandle(int &fd);

} // namespace vantor::compare_io
