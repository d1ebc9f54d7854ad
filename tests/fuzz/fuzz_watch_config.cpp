// The reader of watch_folder.json on any bytes. Property: a record it accepts, written again by
// the writer, reads back to the same path.

#include "fuzz_input.h"
#include "watch_folder/watch_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brenvo;
  const auto config = watch_folder::parse_watch_config(fuzz::as_text(data, size));
  if (!config) return 0;
  const auto bytes = watch_folder::serialize_watch_config(*config);
  if (!bytes) return 0;  // not valid UTF-8: refused by the writer, as it should be
  const auto again = watch_folder::parse_watch_config(*bytes);
  if (!again || again->path != config->path) fuzz::property_failed("the written record reads back", *bytes);
  return 0;
}
