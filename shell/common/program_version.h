// The program's version. It is a compile definition (MURRA_PROGRAM_VERSION) of just the files
// that need it, not a constant of the shared build settings, so the test build of the next
// version (orvex-murra-next) differs from the program in those few files only.
#pragma once

#include <string_view>

#ifndef MURRA_PROGRAM_VERSION
#error "MURRA_PROGRAM_VERSION is set by CMake for the files that use the program's version"
#endif

namespace murra {

// Internal to each file that includes this (a namespace-scope constexpr), so two builds with
// different versions never share one definition.
constexpr std::string_view kProgramVersion = MURRA_PROGRAM_VERSION;

}  // namespace murra
