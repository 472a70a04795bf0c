// The command line of the installed product's registration run.
#include "engine/registration_command.h"

#include <boost/format.hpp>

#include "support/paths.h"

std::wstring RegistrationCommandLine(const std::wstring& programPath, std::uint64_t installedVersion) {
    std::wstring line = cv::quote_spaces(programPath) + L" /Register /Background";
    if (installedVersion != 0) line += (boost::wformat(L" /update=%|1$016x|") % installedVersion).str();
    return line;
}
