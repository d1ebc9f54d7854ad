#pragma once

// The names of the program's own commands, in byte order, from own_commands.def: what the
// context's own permission manifest and grant are built from. Names only, so that whatever
// builds a context needs nothing else of the program.

#include <string_view>

namespace brenvo {

inline constexpr std::string_view kOwnCommandNames[] = {
#define BRENVO_OWN_COMMAND(name, spawner, reads) #name,
#include "main/own_commands.def"
#undef BRENVO_OWN_COMMAND
};

}  // namespace brenvo
