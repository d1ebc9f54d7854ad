// The rules of WholeFileWriter that hold on every system, around the system's own steps; and
// the whole-file write of one buffer, which is a writer given a single part.

#include "platform/whole_file_writer.h"

#include <utility>

namespace brenvo::platform {
namespace {

// A code of 0 carries no system error; write and commit return this once the writer has ended (its
// handle is kNoHandle).
Failure<FsError> writer_ended() { return Failure{FsError{0, "the file is no longer open for writing"}}; }

}  // namespace

// The moved-from writer keeps kNoHandle, so its destructor's abandon does nothing and only this
// writer removes or commits the sibling.
WholeFileWriter::WholeFileWriter(WholeFileWriter&& other) noexcept
    : target_(std::move(other.target_)),
      sibling_(std::move(other.sibling_)),
      handle_(std::exchange(other.handle_, kNoHandle)),
      written_(other.written_),
      handed_on_(other.handed_on_) {}

WholeFileWriter& WholeFileWriter::operator=(WholeFileWriter&& other) noexcept {
  if (this != &other) {
    // This writer's own unfinished sibling is closed and removed first, or it would stay on disk
    // with no owner.
    abandon();
    target_ = std::move(other.target_);
    sibling_ = std::move(other.sibling_);
    handle_ = std::exchange(other.handle_, kNoHandle);
    written_ = other.written_;
    handed_on_ = other.handed_on_;
  }
  return *this;
}

WholeFileWriter::~WholeFileWriter() { abandon(); }

void WholeFileWriter::abandon() {
  if (handle_ == kNoHandle) return;
  close_handle();
  remove_sibling();
}

FsResult<void> WholeFileWriter::write(std::span<const std::uint8_t> part) {
  if (handle_ == kNoHandle) return writer_ended();
  auto written = write_part(part);
  // A failed part ends the writer here, so the caller never cleans up a half-written sibling.
  if (!written) abandon();
  return written;
}

FsResult<void> WholeFileWriter::commit() {
  if (handle_ == kNoHandle) return writer_ended();
  auto renamed = close_and_rename();
  // close_and_rename has already closed the sibling whatever happened, so on failure only the file
  // is left to remove.
  if (!renamed) remove_sibling();
  return renamed;
}

FsResult<void> write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  // A failed write has already removed the sibling, so the early return drops a writer that has
  // ended.
  BRENVO_TRY(WholeFileWriter file, WholeFileWriter::create(path));
  BRENVO_TRY_STATUS(file.write(bytes));
  return file.commit();
}

}  // namespace brenvo::platform
