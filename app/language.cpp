// The current language of the run and the localized message lookup.
#include "app/language.h"

#include <clocale>
#include <locale>
#include <stdexcept>

#include "app/message_ids.h"
#include "app/product.h"
#include "support/handles.h"
#include "support/ui_language.h"

namespace {

// The program's text locale, then the C runtime's: classification, collation and time follow
// the language; numbers and currency keep the "C" conventions.
void ApplyProcessLocale(std::int32_t code) {
    // name is empty when ProcessLocaleName fails.
    const std::wstring name = ProcessLocaleName(code);
    const std::string narrow(name.begin(), name.end());  // locale names are ASCII
    try {
        // A name the C++ library does not know throws runtime_error, and the classic locale is
        // used instead; the C runtime's categories are set separately below.
        std::locale::global(std::locale(narrow));
    } catch (const std::runtime_error&) {
        std::locale::global(std::locale::classic());
    }
    ::_wsetlocale(LC_ALL, L"C");
    ::_wsetlocale(LC_CTYPE, name.c_str());
    ::_wsetlocale(LC_COLLATE, name.c_str());
    ::_wsetlocale(LC_TIME, name.c_str());
}

void PublishToSupport(const LanguageState& state) {
    cv::set_ui_language({LanguageId(state.current), state.resourceModule});
}

}  // namespace

LanguageState& LanguageState::Get() {
    // Built on first use: the state starts in French, the C runtime's locale is made process-wide
    // so later changes reach every thread, and the support layer learns the initial language
    // before any caller reads it.
    static LanguageState state = [] {
        LanguageState initial;
        initial.lcid = LanguageLocaleId(French);
        ::_configthreadlocale(_DISABLE_PER_THREAD_LOCALE);
        ApplyProcessLocale(French);
        ::SetThreadLocale(initial.lcid);
        PublishToSupport(initial);
        return initial;
    }();
    return state;
}

std::wstring ProcessLocaleName(std::int32_t code) {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    // When the user's own language has the same primary language, the user's full locale name is
    // used, so the user's region is kept; otherwise the language's default-sort locale. Empty on
    // failure.
    if (PRIMARYLANGID(::GetUserDefaultLangID()) == PRIMARYLANGID(LanguageId(code))) {
        if (!::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH)) return {};
    } else if (!::LCIDToLocaleName(MAKELCID(LanguageId(code), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0)) {
        return {};
    }
    return name;
}

LCID LanguageLocaleId(std::int32_t code) {
    const LCID user = ::GetUserDefaultLCID();
    const LANGID id = LanguageId(code);
    // The whole LANGID must match, sublanguage included, for the user's own LCID to be kept.
    return LANGIDFROMLCID(user) == id ? user : MAKELCID(id, SORT_DEFAULT);
}

Language CurrentLanguage() { return static_cast<Language>(LanguageState::Get().current); }

void SetLanguage(std::int32_t code) {
    LanguageState& state = LanguageState::Get();
    // The runtime locale is applied again only when the code changes; the LCID, the code page and
    // publishing are redone on every call.
    if (code != state.current) ApplyProcessLocale(code);
    state.current = code;
    state.lcid = LanguageLocaleId(code);
    DWORD codePage = 0;
    // With LOCALE_RETURN_NUMBER a DWORD is written into the buffer, whose length counts wchar_t
    // units, hence 2; a failure or a code page of 0 falls back to the system's ANSI code page.
    if (!::GetLocaleInfoW(state.lcid, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                          reinterpret_cast<LPWSTR>(&codePage), sizeof(codePage) / sizeof(wchar_t)) ||
        codePage == 0) {
        codePage = ::GetACP();
    }
    state.ansiCodePage = codePage;
    // The resource module is cleared and published together with the new language.
    state.resourceModule = nullptr;
    PublishToSupport(state);
}

Language LanguageFromUser(std::uint32_t mask) {
    // A mask of 0 stands for the languages in availableMask.
    if (mask == 0) mask = LanguageState::Get().availableMask;
    return LanguageForLanguageId(::GetUserDefaultLangID(), mask);
}

std::wstring NativeLanguageName(std::int32_t code) {
    wchar_t name[128] = {};
    if (!::GetLocaleInfoW(LanguageLocaleId(code), LOCALE_SNATIVELANGNAME, name, 128)) return {};
    std::wstring text(name);
    if (text.empty()) return text;

    // The first user-perceived character: a code point and the marks that combine with it.
    size_t first = IS_HIGH_SURROGATE(text[0]) && text.size() > 1 ? 2 : 1;
    // After a surrogate pair the span starts at 2; each following nonspacing mark widens it, so an
    // e followed by a combining accent is upper-cased as one character.
    while (first < text.size()) {
        WORD type = 0;
        if (!::GetStringTypeW(CT_CTYPE3, &text[first], 1, &type) || !(type & C3_NONSPACING)) break;
        ++first;
    }
    wchar_t upper[16] = {};
    // Only the first first units are mapped; a failure or a result longer than 16 units leaves the
    // name unchanged.
    const int length = ::LCMapStringW(LanguageLocaleId(code), LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING,
                                      text.c_str(), static_cast<int>(first), upper, 16);
    if (length > 0) text.replace(0, first, upper, length);
    return text;
}

bool IsRightToLeft(std::int32_t code) { return cv::reads_right_to_left(LanguageId(code), code == Hebrew); }

namespace {

std::wstring_view StoredText(unsigned id) {
    const wchar_t* text = nullptr;
    // With a buffer length of 0, LoadStringW stores a pointer to the resource text itself, which
    // has no terminating null, so the length bounds the view; a missing string gives an empty
    // view.
    const int length = ::LoadStringW(::GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 ? std::wstring_view(text, length) : std::wstring_view();
}

}  // namespace

unsigned LocalizedStringId(unsigned id) {
    // The id is resolved against the current language's block, with StoredText reading each
    // candidate.
    return ResolveLocalizedId(id, LanguageState::Get().current, StoredText);
}

std::wstring LoadLocalizedString(unsigned id) { return std::wstring(StoredText(LocalizedStringId(id))); }

std::wstring FormatLocalized(unsigned id, const std::wstring& first, const std::wstring& second) {
    const std::wstring pattern = LoadLocalizedString(id);
    // An empty pattern means the id has no text at all, which is treated as a program error rather
    // than shown as an empty message.
    if (pattern.empty()) throw std::logic_error("message " + std::to_string(id) + " has no text");
    // first and second fill %1 and %2 of the pattern.
    const DWORD_PTR inserts[] = {reinterpret_cast<DWORD_PTR>(first.c_str()),
                                 reinterpret_cast<DWORD_PTR>(second.c_str())};
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_ALLOCATE_BUFFER,
        pattern.c_str(), 0, 0, reinterpret_cast<LPWSTR>(&buffer), 0,
        reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(inserts)));
    // The buffer is taken over before any return, also when formatting failed.
    const cv::unique_local owner(buffer);
    // When FormatMessageW fails, the pattern is returned with its inserts unformatted.
    if (length == 0) return pattern;
    return std::wstring(buffer, length);
}

std::wstring InstallerTitle(bool withProduct) {
    std::wstring title = LoadLocalizedString(msg::InstallerName);
    // An en dash joins the installer's name and the long product title.
    if (withProduct) title += L" \u2013 " + ProductTitle(false);
    return title;
}
