#include "commands/engine_files.h"

#include <cstdint>
#include <vector>

#include "base/utf8.h"
#include "commands/file_names.h"
#include "commands/print_file.h"
#include "commands/save_dialog.h"
#include "platform/fs.h"
#include "platform/opener.h"
#include "platform/whole_file_writer.h"

namespace brenvo::commands {
namespace {

// Copies the private file into a whole-file writer of `target`. The private file goes before the
// commit, so that even a target that is the private file itself keeps the saved copy.
Status copy_into_place(const std::string& private_file, const std::string& target) {
  auto source = platform::open_for_read(private_file);
  if (!source) return fail(std::move(source).error().message);
  auto writer = platform::WholeFileWriter::create(target);
  if (!writer) return fail(std::move(writer).error().message);
  std::vector<std::uint8_t> slice;
  slice.reserve(kDownloadCopySlice);
  for (;;) {
    slice.clear();
    if (auto read = platform::read_bounded(*source, kDownloadCopySlice, slice); !read) {
      return fail(std::move(read).error().message);
    }
    if (slice.empty()) break;
    if (auto written = writer->write(slice); !written) return fail(std::move(written).error().message);
  }
  source->close();
  (void)platform::delete_file(private_file);
  if (auto committed = writer->commit(); !committed) return fail(std::move(committed).error().message);
  return {};
}

Result<std::optional<std::string>> ask_and_save(shell::AppHandle& app, const std::string& private_file,
                                                const std::string& suggested_name) {
  const auto dialogs = app.lookup_managed_state<shell::DialogService>();
  if (!dialogs) return fail("the dialog service is not available");
  const shell::DialogOutcome outcome = dialogs->save_file_dialog(save_dialog_request(suggested_name));
  if (std::holds_alternative<shell::DialogCancelled>(outcome)) return std::optional<std::string>();
  const auto* chosen = std::get_if<shell::DialogPath>(&outcome);
  if (!chosen) return fail("Invalid save path");
  BRENVO_TRY_STATUS(copy_into_place(private_file, chosen->path));
  return std::optional<std::string>(to_utf8_lossy(platform::last_component(chosen->path).value_or("")));
}

}  // namespace

Result<std::optional<std::string>> save_engine_download(shell::AppHandle& app, const std::string& private_file,
                                                        const std::string& suggested_name) {
  auto saved = ask_and_save(app, private_file, suggested_name);
  // After a save it is gone already (and its path may be the saved file's); after a cancel or a
  // failure it goes now.
  if (!saved || !*saved) (void)platform::delete_file(private_file);
  return saved;
}

Status open_printed_page(const shell::PrintedPage& page) {
  std::string name = sanitize_file_name(page.title);
  if (name.size() > kPrintTitleLength) name.resize(kPrintTitleLength);
  if (name.empty()) name = "page";
  BRENVO_TRY(const std::string path, print_file_path(name));
  if (auto written = platform::write_whole_file(path, page.pdf); !written) {
    return fail(std::move(written).error().message);
  }
  // The file stays after the hand-over: the PDF application reads it whenever it likes.
  return platform::system_open(path);
}

}  // namespace brenvo::commands
