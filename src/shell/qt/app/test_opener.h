#pragma once

// A stand-in for the system opener, for the end-to-end tests only: when BRENVO_TEST_OPENER_LOG
// names a file, every target the program hands to the system is appended to that file as one
// line instead of being opened.

namespace brenvo::shell::qt {

inline constexpr const char* kTestOpenerLogVariable = "BRENVO_TEST_OPENER_LOG";

// Installs the recording opener when the variable is set; does nothing otherwise.
void install_test_opener_from_environment();

}  // namespace brenvo::shell::qt
