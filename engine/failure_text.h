// The texts a user sees for the installation's progress and its failures.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

// The code of an extraction failure as message 1121 shows it: "1:%08X" for Windows codes,
// "2:%08X" for C runtime codes, the reader's own codes in decimal, "7" for anything else.
std::wstring ExtractionErrorText(const std::error_code& code);

// The code of a failed Windows call of the sequence itself as message 1121 shows it:
// "%08x (%s)", the code in lower-case hexadecimal and the call's name.
std::wstring StepErrorText(std::uint32_t code, const wchar_t* call);

// The progress bar's percentage, rounded; 100 only once every byte is done.
int ProgressPercent(std::uint64_t done, std::uint64_t total);
