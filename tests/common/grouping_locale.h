// A process locale that groups every digit, as a user's locale with thousands separators would.
#pragma once

#include <locale>
#include <string>

namespace test {

template <typename Char>
class EveryDigitGrouped : public std::numpunct<Char> {
protected:
    Char do_thousands_sep() const override { return Char('.'); }
    std::string do_grouping() const override { return "\1"; }
};

// Makes that locale the global one for its lifetime, then puts the earlier one back.
class GroupingLocale {
public:
    GroupingLocale()
        : earlier_(std::locale::global(std::locale(std::locale(std::locale::classic(), new EveryDigitGrouped<char>),
                                                   new EveryDigitGrouped<wchar_t>))) {}
    ~GroupingLocale() { std::locale::global(earlier_); }
    GroupingLocale(const GroupingLocale&) = delete;
    GroupingLocale& operator=(const GroupingLocale&) = delete;

private:
    std::locale earlier_;
};

}  // namespace test
