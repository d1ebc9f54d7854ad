#pragma once

// What the program does with the files the web engine makes by itself in window "main". A file it
// downloaded into the shell's private folder is saved where the user chooses, as the page's own
// downloads are (the same dialog, the same whole-file writer); a page it printed to a PDF goes to
// the system's PDF application, as the PDFs of print_pdf do. Both block (a dialog, the disk): they
// run on a worker thread.

#include <cstddef>
#include <optional>
#include <string>

#include "base/result.h"
#include "shell/app.h"
#include "shell/webview.h"

namespace brenvo::commands {

// The most of a downloaded file held in memory at once while it is copied into place.
inline constexpr std::size_t kDownloadCopySlice = 1024 * 1024;

// Shows the save dialog for `suggested_name` (save_dialog.h), then copies the private file whole to
// the chosen path, a slice at a time: the target holds its old content or all of the new, never a
// part. Answers the saved file's name (the last component of the chosen path, as the page's toast
// shows it), or none when the user cancelled the dialog. The private file is removed whatever
// happens. Fails with "the dialog service is not available", "Invalid save path" (a choice that is
// no local path) or the file system's text.
Result<std::optional<std::string>> save_engine_download(shell::AppHandle& app, const std::string& private_file,
                                                        const std::string& suggested_name);

// The longest cleaned title that names a print file; a longer one is cut (file names have a limit).
inline constexpr std::size_t kPrintTitleLength = 100;

// Writes the PDF whole to print_file_path() of the page's cleaned title (cut to kPrintTitleLength;
// "page" for a page without one) and hands that file to the system's opener, as print_pdf does.
// Fails with the temporary folder's, the file system's or the opener's text.
Status open_printed_page(const shell::PrintedPage& page);

}  // namespace brenvo::commands
