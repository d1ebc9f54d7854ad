#pragma once

// A file written whole from parts that are made one after another (a large file decoded slice by
// slice, say). The parts go to a new sibling file of the target; the commit flushes it to disk
// and renames it over the target, so that the target holds its old content or the whole new
// one, never a part. A link at the target is replaced, never followed. One implementation per
// system (posix/, windows/); one thread at a time per writer. Failures carry the system's error
// as fs.h words it; after a failure, and when the writer is dropped without a commit, the
// sibling is removed and the target is as it was.

#include <cstdint>
#include <span>
#include <string>

#include "platform/fs.h"

namespace brenvo::platform {

class WholeFileWriter {
 public:
  // Creates the sibling of `path`: a new file in the same folder under a name of its own. On
  // Windows a read-only target is refused here, before anything is created.
  static FsResult<WholeFileWriter> create(const std::string& path);

  WholeFileWriter(WholeFileWriter&& other) noexcept;
  WholeFileWriter& operator=(WholeFileWriter&& other) noexcept;
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;
  ~WholeFileWriter();

  // Appends the part to the sibling. A failure removes the sibling and ends the writer. On Linux,
  // once a few MiB have gathered, the next part first hands them on to the disk without waiting
  // for it, so that the disk works while the later parts are made and the commit has less to
  // wait for; a file written in one part is flushed by the commit alone.
  FsResult<void> write(std::span<const std::uint8_t> part);

  // Flushes the sibling to disk, closes it and renames it over the target; on POSIX the folder
  // is flushed after that, so that the rename lasts too. Ends the writer either way.
  FsResult<void> commit();

 private:
  static constexpr std::intptr_t kNoHandle = -1;
  WholeFileWriter(std::string target, std::string sibling, std::intptr_t handle)
      : target_(std::move(target)), sibling_(std::move(sibling)), handle_(handle) {}

  // The system's steps (posix/, windows/); write() and commit() hold the rules around them.
  FsResult<void> write_part(std::span<const std::uint8_t> part);
  // Flushes the sibling, closes it whatever happens, then renames it over the target.
  FsResult<void> close_and_rename();
  void close_handle();  // the handle is kNoHandle afterwards
  void remove_sibling();

  // Closes and removes the sibling, if it is still there.
  void abandon();

  std::string target_;
  std::string sibling_;
  std::intptr_t handle_ = kNoHandle;  // the sibling's descriptor (POSIX) or HANDLE (Windows)
  // Bytes written, and of them those already handed on to the disk (Linux, posix/write_file.cpp).
  std::uint64_t written_ = 0;
  std::uint64_t handed_on_ = 0;
};

}  // namespace brenvo::platform
