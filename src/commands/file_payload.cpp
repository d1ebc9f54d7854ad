#include "commands/file_payload.h"

#include "commands/arguments.h"
#include "platform/whole_file_writer.h"

namespace brenvo::commands {
namespace {

// Small enough that a decoded slice is still in the cache when the system copies it, large
// enough that the calls per file stay few.
constexpr std::size_t kSliceBytes = 192 * 1024;

// The decoded content into the file, one slice per write.
platform::FsResult<void> write_in_slices(const std::string& path, const formats::CheckedBase64& content) {
  BRENVO_TRY(platform::WholeFileWriter file, platform::WholeFileWriter::create(path));
  formats::Base64Slices slices(content, kSliceBytes);
  for (auto slice = slices.next(); !slice.empty(); slice = slices.next()) {
    BRENVO_TRY_STATUS(file.write(slice));
  }
  return file.commit();
}

}  // namespace

Result<FilePayload, shell::CommandError> take_file_payload(shell::CommandCall& call,
                                                           std::string_view command) {
  BRENVO_TRY(std::string file_name, shell::take_string_arg(call, command, "filename"));
  BRENVO_TRY(std::string data_b64, take_owned_string_arg(call, command, "dataB64"));
  auto content = formats::base64_check(std::move(data_b64));
  if (!content) return Failure{shell::CommandError("base64 decode error: " + std::move(content).error())};
  return FilePayload{std::move(file_name), std::move(content).value()};
}

Status write_file_payload(const std::string& path, const formats::CheckedBase64& content) {
  auto written = write_in_slices(path, content);
  if (!written) return fail(std::move(written).error().message);
  return {};
}

}  // namespace brenvo::commands
