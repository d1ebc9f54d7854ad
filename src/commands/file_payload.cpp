#include "commands/file_payload.h"

#include <memory>

#include "commands/arguments.h"
#include "platform/whole_file_writer.h"
#include "shell/runtime.h"

namespace brenvo::commands {
namespace {

// Small enough that a decoded slice is still in the cache when the system copies it, large
// enough that the calls per file stay few.
constexpr std::size_t kSliceBytes = 192 * 1024;

// Giving back the memory of a text of hundreds of MiB takes milliseconds, which would add to
// the save: a worker of the run time does it (when it drops the finished task) while this thread
// waits for the disk in the commit.
void release_beside(formats::CheckedBase64 text) {
  // A task is copyable, the text is not: the task holds the only pointer to it.
  shell::spawn_task([text = std::make_shared<formats::CheckedBase64>(std::move(text))] {});
}

// The decoded content into the file, one slice per write.
platform::FsResult<void> write_in_slices(const std::string& path, formats::CheckedBase64 content) {
  BRENVO_TRY(platform::WholeFileWriter file, platform::WholeFileWriter::create(path));
  {
    formats::Base64Slices slices(content, kSliceBytes);
    for (auto slice = slices.next(); !slice.empty(); slice = slices.next()) {
      BRENVO_TRY_STATUS(file.write(slice));
    }
  }
  release_beside(std::move(content));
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

Status write_file_payload(const std::string& path, formats::CheckedBase64 content) {
  auto written = write_in_slices(path, std::move(content));
  if (!written) return fail(std::move(written).error().message);
  return {};
}

}  // namespace brenvo::commands
