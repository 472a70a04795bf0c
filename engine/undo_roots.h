// Where an installation's changes begin: the folders it undoes and stages below.
#pragma once

#include <string>
#include <vector>

// The folders below which an installation changes anything, as they stand before it begins:
// the folder of every destination token and of both desktops, the deepest existing folders of
// the installation folder and the program group, and the run's private temporary folder.
// Rollback and staging walk down from these by handle; what lies below none is never touched.
std::vector<std::wstring> UndoRoots(const std::wstring& installFolder, const std::wstring& startMenuFolder,
                                    const std::wstring& tempFolder);

// path itself when it is a folder, else the nearest folder above it that exists.
std::wstring DeepestExistingFolder(const std::wstring& path);
