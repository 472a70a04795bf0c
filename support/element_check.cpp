// Judging an element of a path from its attributes, its number of names and its final path.
#include "support/element_check.h"

namespace cv {

namespace {

// "\\?\C:\x" -> "C:\x", "\\?\UNC\server\share" -> "\\server\share"; a trailing separator dropped.
std::wstring plain_form(std::wstring path) {
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        path.erase(0, 8);
        path.insert(0, L"\\\\");
    } else if (path.rfind(L"\\\\?\\", 0) == 0) {
        path.erase(0, 4);
    }
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

bool has_reparse(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

bool same_final_path(const std::wstring& a, const std::wstring& b) {
    const std::wstring left = plain_form(a), right = plain_form(b);
    return ::CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                  static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

element_verdict judge_element(const element_facts& facts) {
    if (has_reparse(facts.attributesByPath) || has_reparse(facts.attributesByHandle)) return element_verdict::link;
    if (facts.name.empty() || !same_final_path(facts.finalPath, plain_form(facts.parentFinalPath) + L"\\" + facts.name))
        return element_verdict::elsewhere;
    if (!(facts.attributesByHandle & FILE_ATTRIBUTE_DIRECTORY) && facts.links > 1) return element_verdict::hard_linked;
    return element_verdict::sound;
}

}  // namespace cv
