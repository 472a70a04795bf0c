// The user-interface language that the support library speaks; the application keeps it current.
#include "support/ui_language.h"

namespace cv {

namespace {
ui_language& state() {
    static ui_language language;
    return language;
}
}  // namespace

ui_language current_ui_language() { return state(); }

void set_ui_language(const ui_language& language) { state() = language; }

bool reads_right_to_left(LANGID language, bool whenUnknown) {
    LOCALESIGNATURE signature = {};
    if (!::GetLocaleInfoW(MAKELCID(language, SORT_DEFAULT), LOCALE_FONTSIGNATURE, reinterpret_cast<LPWSTR>(&signature),
                          sizeof(signature) / sizeof(wchar_t))) {
        return whenUnknown;
    }
    // Bit 123 of the Unicode subset bitfield: a right-to-left script.
    return (signature.lsUsb[3] >> 27) & 1;
}

}  // namespace cv
