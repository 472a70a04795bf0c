// A file's bytes read and written whole, for the tests that check or plant files.
#pragma once

#include <string>

namespace test {

// The whole file; empty when it cannot be read.
std::string ReadBytes(const std::wstring& path);
// Replaces the file's content; std::runtime_error when it cannot be written.
void WriteBytes(const std::wstring& path, const std::string& bytes);

}  // namespace test
