// Shell links read back through the shell's link object, for the tests that check them.
#pragma once

#include <optional>
#include <string>

namespace test {

struct LinkContent {
    std::wstring target;
    std::wstring workingFolder;
};

// What the link at path points to; nullopt when it cannot be loaded.
std::optional<LinkContent> ReadLink(const std::wstring& path);

}  // namespace test
