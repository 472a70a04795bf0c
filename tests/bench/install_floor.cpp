// The floor of the installer's design, for the install benchmark, as a console program: the
// embedded payload decompressed twice, every file written once and read back once, and nothing
// else.
//
//   install_floor <folder>
//
// Each destination's placeholder becomes a subfolder of <folder> ("<InstallPath>\Lang" is
// <folder>\InstallPath\Lang). Exit code 0 when every file was written and its CRC-32 matched.
#include <boost/filesystem/operations.hpp>

#include <cstdio>
#include <exception>

#include "tests/bench/floor_work.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: install_floor <folder>\n");
        return 2;
    }
    try {
        const std::size_t files = bench::InstallFloor(boost::filesystem::absolute(argv[1]));
        std::printf("install_floor: %zu files written and verified\n", files);
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "install_floor: %s\n", failure.what());
        return 1;
    }
}
