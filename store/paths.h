// Small path and file helpers shared by the core.
#pragma once

#include <string>

namespace vantor {

// dir + "/" + name, with no separator doubled.
std::string JoinPath(const std::string &dir, const std::string &name);
// The path without its last component and the separator before it.
std::string DirectoryOf(const std::string &path);
// The last component of a path.
std::string TitleOf(const std::string &path);
// 1 when the text holds a character other than a blank.
bool HasText(const std::string &text);
// 1 when the path has text and names something that exists.
bool FileExists(const std::string &path);
// True when both paths reach the same existing file (device and inode).
bool SameFile(const std::string &a, const std::string &b);
// Makes a new, empty file with a unique name in dir starting with prefix; returns its path,
// or empty when that fails.
std::string MakeUniqueTempName(const std::string &dir, const std::string &prefix);

} // namespace vantor
