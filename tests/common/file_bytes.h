// Files as the tests look for, read and plant them: existence, and the bytes whole.
#pragma once

#include <string>

namespace test {

// Whether a file or folder is there.
bool Exists(const std::wstring& path);
// The whole file; empty when it cannot be read.
std::string ReadBytes(const std::wstring& path);
// Replaces the file's content; std::runtime_error when it cannot be written.
void WriteBytes(const std::wstring& path, const std::string& bytes);

}  // namespace test
