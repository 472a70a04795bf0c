// Runs the install host in the test's machine and keeps what it printed.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct HostResult {
    DWORD exitCode = 0;
    std::wstring output;

    // The text after "status: " on the last line.
    std::wstring Status() const;
    // The details log after the line of hyphens that opens the installation, one step a line.
    std::vector<std::wstring> Steps() const;
};

// How a test starts the host when it acts on the host's own file while it runs.
struct HostLaunch {
    // The host's program; empty: tests/bin/install_host.exe.
    std::wstring program;
    // Runs while the host's process exists but none of its code has run yet.
    std::function<void()> beforeStart;
    // With the host's argument /hold: runs once its start-up is done, before it installs; with
    // /hold-at-registry: once its files are written and checked, before the registry step.
    std::function<void()> whileHeld;
    // Ends the host's process from outside, as End task does, this many milliseconds after it
    // was started; its exit code is then 9.
    std::optional<DWORD> endAfter;
};

// Starts the host with the arguments, waits for its end (at most five minutes) and returns
// its exit code and output; throws when it cannot be started.
HostResult RunHost(const std::vector<std::wstring>& arguments = {}, const HostLaunch& launch = {});

// Wine sets up its display driver, and writes its registry keys, with the first window of a
// session, and some values the first time a folder is asked for; a picture of the machine to
// compare with a later one is taken after this.
void StartDisplay();

// Every line of text, split at CR LF or LF.
std::vector<std::wstring> Lines(const std::wstring& text);

}  // namespace e2e
