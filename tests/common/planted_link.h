// Links planted as another user would plant them: Wine 8 has no reparse points of its own, but
// a Unix symbolic link inside the prefix reads as FILE_ATTRIBUTE_REPARSE_POINT by path.
#pragma once

#include <string>

namespace test {

// Makes linkPath a symbolic link to targetPath (a file or a folder, which need not exist);
// an existing link at linkPath is replaced. Fails the test when Wine cannot make it, or when a
// link to a folder does not read as a reparse point (one to a file never does under Wine 8).
void PlantLink(const std::wstring& linkPath, const std::wstring& targetPath);

// Removes the link itself, never what it points to.
void RemoveLink(const std::wstring& linkPath);

}  // namespace test
