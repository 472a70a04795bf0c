// Shell links through the shell's link object, and a link made as the record says.
#pragma once

#include <optional>
#include <string>

#include "records/uninstall_log.h"

// Where a link of name goes in folder (folder\name.lnk); empty when that exceeds MAX_PATH.
std::wstring ShortcutPath(const std::wstring& folder, const std::wstring& name);

// Creates folder\name.lnk to target (name: the target's base name when none) with the
// target's folder as working folder; the link's path goes to linkPathOut on success.
bool CreateShortcut(const std::wstring& target, const std::wstring& folder,
                    const std::optional<std::wstring>& name, std::wstring* linkPathOut);

// Announces a shortcut of kind to the record, creates folder\name.lnk to target and completes
// the record with the link or as failed; true when the link was made.
bool MakeRecordedShortcut(CUninstallLog& log, EntryKind kind, const std::wstring& folder,
                          const std::wstring& target, const std::wstring& name);
