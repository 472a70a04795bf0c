// A file's bytes read and written whole, for the tests that check or plant files.
#include "tests/common/file_bytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test {

std::string ReadBytes(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("a test file cannot be written");
}

}  // namespace test
