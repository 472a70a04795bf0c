// The product's Uninstall key as the record saves and restores it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "records/uninstall_log_entry.h"
#include "support/held_folder.h"

// Saves key to a fresh hive file in folder, the installation's private temporary folder, and
// answers its path; empty when it was not saved. announce learns the path first (as
// StashToTemp's does): the hive appears under it only once whole.
std::wstring SaveKeyToTemp(HKEY key, const cv::held_folder& folder,
                           const std::function<void(const std::wstring& stagedPath)>& announce);

// Puts the product's saved key (keyName under the Uninstall key) back from its hive file, or
// deletes a key this installation created; a key that existed but could not be saved is left
// as it is.
void RestoreUninstallKey(UninstallLogEntry& entry, const std::wstring& keyName, const cv::held_folder& staging);
