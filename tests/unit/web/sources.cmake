# The URL module's unit tests, listed once: read by the Linux build and by the Windows layer's
# cross build (tests/windows/cross), relative to this folder.
set(BRENVO_WEB_TEST_SOURCES
    url_test.cpp url_conformance_test.cpp wpt_data.h wpt_data.cpp
    idna_test.cpp punycode_test.cpp url_pattern_test.cpp url_pattern_bound_test.cpp label_pattern_test.cpp)
