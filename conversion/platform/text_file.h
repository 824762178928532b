// Sequential, buffered text files over the operating system's own files
// (native_file.h). Paths are UTF-8.
//
// Every call that reaches the system is checked; a failure throws IoFailure
// naming the file. A file still open when its object is destroyed (a run that
// ended in a failure) is closed with any further error ignored, so the first
// failure stays the one reported and no descriptor leaks.
#ifndef TSCA_CONVERSION_PLATFORM_TEXT_FILE_H_
#define TSCA_CONVERSION_PLATFORM_TEXT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "conversion/platform/native_file.h"

namespace tsca {

// Where an InputFile's bytes come from in place of its file's own (a
// member of a ZIP archive, inflated).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills up to `size` bytes of `buffer`; 0 only at the end. Throws
  // IoFailure.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

class InputFile {
 public:
  // Opens the file at `path` for reading only; a named pipe no program
  // writes yet is waited for while `waiting` wants it (native_file.h).
  // Throws IoFailure.
  InputFile(std::string path, std::size_t buffer_size, const std::function<bool()>& waiting = {});
  // Reads from `file`, which stays open and owned by the caller (standard
  // input); `name` stands for it in failures. Throws IoFailure when `file`
  // is kNoFile.
  InputFile(NativeFile file, std::string name, std::size_t buffer_size);
  // Reads `source`, with no file behind it, as a pipe is read: bytes made
  // in memory (the readers' own tests).
  InputFile(std::unique_ptr<ByteSource> source, std::string name, std::size_t buffer_size);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The buffered bytes not consumed yet, refilling the buffer first when it
  // is used up. Empty only at the physical end of the file, after which the
  // file is not read again. The view stays valid until the next call of
  // Available. Throws IoFailure when a read fails.
  std::string_view Available() {
    if (next_ == end_ && !at_end_) Refill();
    return std::string_view(next_, static_cast<std::size_t>(end_ - next_));
  }

  // Available, with at least `count` bytes (at most the buffer's size)
  // where the file has them: a pipe may hand over its first bytes one at a
  // time. Throws IoFailure when a read fails.
  std::string_view AvailableAtLeast(std::size_t count);

  // Marks the first `count` bytes of Available() as read.
  void Consume(std::size_t count) { next_ += count; }

  // Closes the file. Throws IoFailure.
  void Close();

  // From now on Available gives the bytes of `source`, which reads the file
  // by ReadAt; what the buffer held is dropped.
  void ReadFrom(std::unique_ptr<ByteSource> source);

  // From now on Available gives what `wrap` makes of the bytes this file
  // would have given from here on, those already buffered first (a text
  // converted to another encoding as it is read).
  void Transcode(
      const std::function<std::unique_ptr<ByteSource>(std::unique_ptr<ByteSource>)>& wrap);

  // Reads up to `size` bytes from `offset` of a regular file, fewer only at
  // its end, and returns how many. Throws IoFailure.
  std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size);

  // The size of a regular file. Throws IoFailure.
  std::uint64_t Size();

  FileIdentity Identity() const { return info_.identity; }
  FileKind kind() const { return info_.kind; }

  // Throws IoFailure when this regular file's size or time of change is no
  // longer what it was when it was opened: another program cut, grew or
  // rewrote it while it was read, and what was read of it is no file's.
  // Nothing to check for a pipe or a device.
  void CheckUnchanged();

  const std::string& name() const { return name_; }

 private:
  InputFile(NativeFile file, bool owns_file, std::string name, std::size_t buffer_size);
  void Refill();
  // Reads into the buffer after its last byte; false at the end.
  bool ReadMore();

  NativeFile file_;
  bool owns_file_;
  FileInfo info_;
  std::string name_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  const char* next_;
  const char* end_;
  bool at_end_ = false;
  std::unique_ptr<ByteSource> source_;
  std::uint64_t size_at_open_ = 0;
};

// A buffered writer over one open file. It writes bytes and nothing more:
// which outputs are locked, emptied, written over or removed, and what a
// failure leaves of them, is the run's to decide (run_outputs.h).
class OutputFile {
 public:
  // Opens the file at `path` for writing, creating it when it is missing.
  // An existing file keeps its bytes until Truncate. Throws IoFailure, and
  // then leaves no file it created.
  OutputFile(std::string path, std::size_t buffer_size);
  // Writes to `file`, which stays open and owned by the caller (standard
  // output), where it stands. `name` stands for it in failures. Throws
  // IoFailure when `file` is kNoFile.
  OutputFile(NativeFile file, std::string name, std::size_t buffer_size);
  // Closes a file this object opened and that is still open, writing out
  // nothing and ignoring errors: a run that ended early decides beforehand
  // what its outputs keep.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends `text`; whenever the buffer fills it is written out to the file.
  // Throws IoFailure when that write fails; the bytes that did not reach the
  // file stay in the buffer, so a later Flush neither repeats nor loses any.
  void Write(std::string_view text) {
    if (text.size() <= capacity_ - used_) {
      text.copy(buffer_.get() + used_, text.size());
      used_ += text.size();
    } else {
      WriteThrough(text);
    }
  }

  // Room for `size` more bytes in the buffer, to be filled by the caller and
  // then committed; null when the buffer has less room left, and Write must
  // be used instead.
  char* Reserve(std::size_t size) {
    return size <= capacity_ - used_ ? buffer_.get() + used_ : nullptr;
  }
  void Commit(std::size_t size) { used_ += size; }

  // Writes out what the buffer holds. Throws IoFailure.
  void Flush();

  // Writes out what the buffer holds, then `text` in one call of the
  // system, past the buffer, so that nothing but the system's own failure
  // can leave part of it. Throws IoFailure.
  void WriteAtOnce(std::string_view text);

  // Takes an exclusive lock on the file without waiting, held until it is
  // closed; false when another open file holds one. Throws IoFailure.
  bool TryLock();

  // After TryLock failed: whether only readers hold the file (shared
  // locks), not a writer.
  bool HeldByReadersOnly();

  // Empties the file and writes on from its start. Throws IoFailure.
  void Truncate();

  // Writes out the buffer, then writes `bytes` over the file's bytes from
  // `offset` on; later writes go on at the end. Throws IoFailure.
  void WriteAt(std::uint64_t offset, std::string_view bytes);

  // Writes out what the buffer holds and makes the file durable on its
  // disk (nothing to do for pipes and devices). Throws IoFailure.
  void Sync();

  // Writes out what the buffer holds and closes the file. Throws IoFailure.
  void Close();

  // Closes the file without writing out the buffer, ignoring errors.
  void Discard();

  // Where the next write to this regular file lands. Throws IoFailure.
  std::uint64_t NextOffset();

  // Whether every byte written through this object, from `start` on, is
  // still in the regular file (native_file.h: WrittenBytesStand). Throws
  // IoFailure.
  bool WrittenBytesStand(std::uint64_t start);

  // From now on keeps a CRC-32 of every byte that reaches the file, for
  // WrittenBytesRead. Call before the first write.
  void KeepChecksum() { checksummed_ = true; }

  // Whether the file, read back from `start` on through a second
  // description of it, holds the very bytes written through this object
  // (KeepChecksum), and nothing after them: another writer's bytes in
  // their place are found even where they left the size as it was. True
  // where the platform cannot read the file back. Throws IoFailure.
  bool WrittenBytesRead(std::uint64_t start);

  bool is_open() const { return file_ != kNoFile; }
  // Whether this object opened the file itself, and whether that open
  // created it.
  bool owns_file() const { return owns_file_; }
  bool created() const { return created_; }
  const FileInfo& info() const { return info_; }
  FileIdentity Identity() const { return info_.identity; }
  const std::string& name() const { return name_; }

 private:
  OutputFile(NativeFile file, bool owns_file, std::string name, std::size_t buffer_size);
  void WriteThrough(std::string_view text);

  NativeFile file_;
  bool owns_file_;
  bool created_ = false;
  FileInfo info_;
  std::string name_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::uint64_t bytes_written_ = 0;
  bool checksummed_ = false;
  std::uint32_t checksum_ = 0;
  void Count(const char* bytes, std::size_t size);
};

}  // namespace tsca

#endif  // TSCA_CONVERSION_PLATFORM_TEXT_FILE_H_
