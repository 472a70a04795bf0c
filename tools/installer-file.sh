#!/usr/bin/env bash
# Prints the path of the installer that a build folder makes, named by the release's identity.
#   tools/installer-file.sh <build folder>
set -euo pipefail
name=$(sed -n 's/^#define CV_INSTALLER_FILE_NAME "\(.*\)"$/\1/p' "$1/identity/release_identity.h")
echo "$1/app/$name"
