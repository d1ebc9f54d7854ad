# The URL module's sources, listed once: read by the module's own build and by the Windows
# layer's cross build (tests/windows/cross), relative to this folder.
set(BRENVO_WEB_SOURCES
    url.h url.cpp url_parser.h url_parser.cpp url_editor.h url_editor.cpp url_scheme.h host_parser.h host_parser.cpp
    idna.h idna.cpp idna_label.h idna_label.cpp punycode.h punycode.cpp percent_encode.h percent_encode.cpp label_pattern.h label_pattern.cpp
    url_pattern/url_pattern.h url_pattern/url_pattern.cpp
    url_pattern/parser.h url_pattern/parser.cpp url_pattern/tokenizer.h url_pattern/tokenizer.cpp
    url_pattern/constructor_string_parser.h url_pattern/constructor_string_parser.cpp
    url_pattern/canonicalize.h url_pattern/canonicalize.cpp
    url_pattern/component.h url_pattern/component.cpp
    url_pattern/automaton.h url_pattern/automaton.cpp url_pattern/matcher.h url_pattern/matcher.cpp)
