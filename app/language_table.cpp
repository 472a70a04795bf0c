// The installer's languages: codes, Windows language ids, string blocks, and the lookup rules.
#include "app/language_table.h"

#include "resources/resource_ids.h"

namespace {

// Indexed by language code; each row holds the Windows language id, its primary language, the
// first id of the language's string block and its flag icon.
constexpr LanguageRow rows[LanguageCount] = {
    {0x040C, 0x0C, 1000, IDI_FLAG_FRENCH, true, true},
    {0x0409, 0x09, 2000, IDI_FLAG_ENGLISH, true, true},
    {0x0407, 0x07, 3000, IDI_FLAG_GERMAN, true, true},
    {0x0C0A, 0x0A, 4000, IDI_FLAG_SPANISH, true, true},
    {0x0816, 0x16, 5000, IDI_FLAG_PORTUGUESE, true, true},
    {0x0413, 0x13, 7000, IDI_FLAG_DUTCH, true, false},
    {0x0406, 0x06, 8000, IDI_FLAG_DANISH, false, false},
    {0x041F, 0x1F, 9000, IDI_FLAG_TURKISH, true, true},
    {0x0402, 0x02, 11000, IDI_FLAG_BULGARIAN, false, false},
    {0x0418, 0x18, 12000, IDI_FLAG_ROMANIAN, true, true},
    {0x0804, 0x04, 10000, IDI_FLAG_CHINESE, true, false},
    {0x0410, 0x10, 6000, IDI_FLAG_ITALIAN, true, true},
    {0x0405, 0x05, 13000, IDI_FLAG_CZECH, false, false},
    {0x0414, 0x14, 14000, IDI_FLAG_NORWEGIAN, false, false},
    {0x0408, 0x08, 15000, IDI_FLAG_GREEK, true, false},
    {0x0415, 0x15, 16000, IDI_FLAG_POLISH, false, false},
    {0x040D, 0x0D, 17000, IDI_FLAG_HEBREW, true, false},
    {0x042A, 0x2A, 18000, IDI_FLAG_VIETNAMESE, true, false},
    {0x0411, 0x11, 19000, IDI_FLAG_JAPANESE, false, false},
    {0x040E, 0x0E, 20000, IDI_FLAG_HUNGARIAN, true, false},
};

// A string that is exactly "#" marks a slot whose translation was left empty.
constexpr std::wstring_view Untranslated = L"#";

}  // namespace

const LanguageRow& LanguageInfo(std::int32_t code) {
    // Codes outside 1 to LanguageCount - 1 read the French row.
    return (code >= 1 && code < LanguageCount) ? rows[code] : rows[French];
}

std::uint16_t LanguageId(std::int32_t code) { return LanguageInfo(code).languageId; }

bool IsProductLanguage(std::int32_t code) {
    // Needs both a valid index and the code's bit in ProductLanguageMask.
    return code >= 0 && code < LanguageCount && (ProductLanguageMask >> code) & 1;
}

bool HasInstallerTexts(std::int32_t code) {
    // Every value outside the table counts as having texts: it reads the French block.
    return !(code >= 0 && code < LanguageCount) || rows[code].installerTexts;
}

Language LanguageForLanguageId(std::uint16_t userLanguageId, std::uint32_t mask) {
    // The low 10 bits are the primary language and the high 6 the sublanguage; the first row in
    // table order with a matching primary language and a set mask bit wins.
    const std::uint16_t primary = userLanguageId & 0x3FF;
    const std::uint16_t sub = userLanguageId >> 10;
    for (int code = 0; code < LanguageCount; ++code) {
        if (rows[code].primaryLanguage != primary || !((mask >> code) & 1)) continue;
        // Only the simplified-script Chinese regions (PRC, Singapore) read the Chinese product.
        if (code == Chinese && sub != 2 && sub != 4) continue;
        return static_cast<Language>(code);
    }
    // With no matching row, English when the mask allows it, else French.
    return (mask & (1u << English)) ? English : French;
}

unsigned ResolveLocalizedId(unsigned id, std::int32_t current,
                            const std::function<std::wstring_view(unsigned)>& text) {
    // French ids come back unchanged; otherwise, for example, id 1005 in the language whose block
    // starts at 3000 becomes 3005, and if that text is "#", the English id 2005 (id + 1000) is
    // tried, and if that is "#" too, 1005 is kept.
    const std::int32_t language = HasInstallerTexts(current) ? current : English;
    if (language == French) return id;
    const unsigned translated = id - 1000 + LanguageInfo(language).stringBase;
    if (text(translated) != Untranslated) return translated;
    if (language == English) return id;
    const unsigned english = id + 1000;
    return text(english) != Untranslated ? english : id;
}
