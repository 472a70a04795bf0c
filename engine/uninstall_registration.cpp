// The product's entry in the system's list of installed programs, and its path under the
// maker's key.
#include <windows.h>

#include <exception>
#include <optional>
#include <string>
#include <system_error>

#include "app/language.h"
#include "app/product.h"
#include "engine/install_sequence.h"
#include "support/handles.h"
#include "support/registry.h"
#include "support/step_hook.h"
#include "support/uninstall_key.h"

namespace {

const wchar_t* const MakerWebAddress = L"https://www.corvenna.example/veltrano";
const wchar_t* const MakerTelephone = L"+33 1 84 60 27 70";

// One value of the entry; the entry goes on without a value that cannot be written.
bool WriteString(HKEY key, const wchar_t* name, const std::wstring& text) {
    try {
        cv::reg_write_string(key, name, text);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void WriteNumber(HKEY key, const wchar_t* name, DWORD value) {
    ::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

}  // namespace

bool InstallSequence::WriteUninstallKey() {
    CUninstallLog& log = m_context.uninstallLog;
    cv::unique_hkey root;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, cv::uninstall_root, 0, KEY_ALL_ACCESS, root.put()) != ERROR_SUCCESS) {
        return false;
    }
    cv::unique_hkey product;
    DWORD disposition = 0;
    if (::RegCreateKeyExW(root.get(), log.product.keyName.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS, nullptr, product.put(), &disposition) != ERROR_SUCCESS) {
        return false;
    }
    // Saved before the first write, so that a rollback can give the earlier key back.
    log.AddUninstallKey(disposition == REG_OPENED_EXISTING_KEY ? product.get() : nullptr);

    const HKEY key = product.get();
    const bool nameWritten = WriteString(key, L"DisplayName", log.product.title);
    const bool uninstallerWritten = WriteString(key, L"UninstallString", m_programs.uninstallerPath);
    WriteString(key, L"DisplayIcon", m_programs.programPath + L",0");
    WriteString(key, L"DisplayVersion", ProductVersionText);
    WriteString(key, L"Publisher", MakerName);
    WriteString(key, L"URLInfoAbout", MakerWebAddress);
    WriteString(key, L"HelpLink", MakerWebAddress);
    WriteString(key, L"URLUpdateInfo", MakerWebAddress);
    WriteString(key, L"HelpTelephone", MakerTelephone);
    WriteNumber(key, L"NoModify", 1);
    WriteNumber(key, L"NoRepair", 1);
    WriteNumber(key, L"CvLanguage", static_cast<DWORD>(CurrentLanguage()));
    product.reset();
    const bool ok = nameWritten && uninstallerWritten;
    log.CompleteLast(ok);
    return ok;
}

bool InstallSequence::WriteProductPath() {
    try {
        const std::wstring name = m_context.uninstallLog.product.keyName + L" Path";
        // Recorded before the maker's key is even made: an undo takes the key too when it is left empty.
        std::wstring earlier;
        const cv::reg_key existing = cv::reg_open_key(HKEY_LOCAL_MACHINE, MakerKey);
        m_context.uninstallLog.AddProductPath(existing && cv::reg_read_string(existing.get(), name.c_str(), earlier)
                                                  ? std::optional<std::wstring>(earlier)
                                                  : std::nullopt);
        const cv::reg_key key = cv::reg_create_key(HKEY_LOCAL_MACHINE, MakerKey);
        cv::reg_write_string(key.get(), name.c_str(), m_programs.programPath);
        cv::step_done(cv::step_kind::changed);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
