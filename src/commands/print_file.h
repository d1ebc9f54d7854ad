#pragma once

// Where a print goes before the system's PDF application opens it: both print flows (a PDF the
// page fetched, print_pdf; the page itself printed by the web engine, engine_files.h) write there.

#include <string>
#include <string_view>

#include "base/result.h"

namespace brenvo::commands {

// "<the user's private temporary folder>/brenvo-print-<process id>-<print_file_name(name)>". The
// cleaned name has no separator left, so the file always lands inside the folder. Fails with the
// temporary folder's text.
Result<std::string> print_file_path(std::string_view name);

}  // namespace brenvo::commands
