// Judging an element of a path from its attributes, its number of names and its final path.
#include "support/element_check.h"

#include <algorithm>
#include <string_view>

namespace cv {

namespace {

// INVALID_FILE_ATTRIBUTES has every bit set, the reparse bit too, so without the first test a
// failed attribute read would pass for a link.
bool has_reparse(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

bool is_plain_name(const std::wstring& name) {
    // The system drops a trailing dot or blank, so such a name would reach another element; "."
    // and ".." are refused here too.
    if (name.empty() || name.back() == L'.' || name.back() == L' ') return false;
    return std::none_of(name.begin(), name.end(), [](wchar_t c) {
        return c < 0x20 || c == 0x7F || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos;
    });
}

std::wstring plain_final_path(std::wstring path) {
    // "\\?\UNC\server\share" loses its eight prefix characters and gets "\\" back, giving
    // "\\server\share".
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        path.erase(0, 8);
        path.insert(0, L"\\\\");
    } else if (path.rfind(L"\\\\?\\", 0) == 0) {
        path.erase(0, 4);
    }
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    if (path.size() == 3 && path[1] == L':') return path;
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

bool same_final_path(const std::wstring& a, const std::wstring& b) {
    const std::wstring left = plain_final_path(a), right = plain_final_path(b);
    return ::CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                  static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

element_verdict judge_element(const element_facts& facts) {
    if (has_reparse(facts.attributesByPath) || has_reparse(facts.attributesByHandle)) return element_verdict::link;
    const std::wstring parent = plain_final_path(facts.parentFinalPath);
    // A root parent such as "C:\" already ends in a separator, so the name is joined to it without
    // another.
    const std::wstring expected =
        !parent.empty() && parent.back() == L'\\' ? parent + facts.name : parent + L"\\" + facts.name;
    if (facts.name.empty() || !same_final_path(facts.finalPath, expected)) return element_verdict::elsewhere;
    // Only a file's count of names is judged; a folder's is never compared.
    if (!(facts.attributesByHandle & FILE_ATTRIBUTE_DIRECTORY) && facts.links > 1) return element_verdict::hard_linked;
    return element_verdict::sound;
}

}  // namespace cv
