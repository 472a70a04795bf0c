// The product whose installation the record tests write down, as start-up describes it.
#pragma once

#include "records/uninstall_log.h"

namespace test {

inline RecordedProduct VeltranoRecord() { return {L"Veltrano 7", L"Veltrano 7.04d"}; }

}  // namespace test
