// Shell links read back through the shell's link object, for the tests that check them.
#include "tests/common/shell_link.h"

#include <windows.h>
#include <shlobj.h>

#include "support/com_ptr.h"

namespace test {

std::optional<LinkContent> ReadLink(const std::wstring& path) {
    // The apartment is declared first so it is destroyed last, after link and file have released
    // their interfaces.
    const ComApartment apartment;
    unique_com<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(link.put())))) {
        return std::nullopt;
    }
    unique_com<IPersistFile> file;
    if (FAILED(link.get()->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.put()))) ||
        FAILED(file.get()->Load(path.c_str(), STGM_READ))) {
        return std::nullopt;
    }
    wchar_t target[MAX_PATH] = {};
    wchar_t working[MAX_PATH] = {};
    // SLGP_RAWPATH gives the path as stored, without expanding environment strings; neither read
    // is checked, so one that writes nothing leaves its zeroed buffer as an empty string.
    link.get()->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
    link.get()->GetWorkingDirectory(working, MAX_PATH);
    return LinkContent{target, working};
}

}  // namespace test
