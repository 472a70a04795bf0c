// The texts a user sees for the installation's progress and its failures.
#include "engine/failure_text.h"

#include <boost/format.hpp>

#include <cmath>
#include <cstdio>
#include <locale>

#include "engine/compress_error.h"

std::wstring ExtractionErrorText(const std::error_code& code) {
    // Sixteen characters hold the longest text: a two-character prefix, eight digits and the
    // terminator.
    wchar_t text[16] = {};
    const auto value = static_cast<unsigned>(code.value());
    if (code.category() == std::system_category()) {
        // Through the unsigned cast, a negative value prints as its 32 bits, so -1 gives
        // 1:FFFFFFFF.
        std::swprintf(text, 16, L"1:%08X", value);
    } else if (code.category() == std::generic_category()) {
        std::swprintf(text, 16, L"2:%08X", value);
    } else if (code.category() == cv::compress_category()) {
        std::swprintf(text, 16, L"%d", code.value());
    } else {
        return L"7";
    }
    return text;
}

std::wstring StepErrorText(std::uint32_t code, const wchar_t* call) {
    return (boost::wformat(L"%08x (%s)", std::locale::classic()) % code % call).str();
}

int ProgressPercent(std::uint64_t done, std::uint64_t total) {
    if (total == 0) return 100;
    const int percent = static_cast<int>(std::floor(static_cast<double>(done) / static_cast<double>(total) * 100.0 + 0.5));
    // 995 of 1000 rounds to 100, but it is shown as 99 until every byte is done; a total of zero
    // counts as complete.
    return percent == 100 && done < total ? 99 : percent;
}
