// Sequential, buffered text files over the operating system's own files
// (native_file.h). Paths are UTF-8.
//
// Every call that reaches the system is checked; a failure throws IoFailure
// naming the file. A file still open when its object is destroyed (a run that
// ended in a failure) is closed with any further error ignored, so the first
// failure stays the one reported and no descriptor leaks; what its buffer
// holds is written out as far as it goes or dropped, as the file was opened.
#ifndef TSCA_CONVERSION_TEXT_FILE_H_
#define TSCA_CONVERSION_TEXT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "conversion/native_file.h"

namespace tsca {

class InputFile {
 public:
  // Opens the file at `path` for reading only. Throws IoFailure.
  InputFile(std::string path, std::size_t buffer_size);
  // Reads from `file`, which stays open and owned by the caller (standard
  // input); `name` stands for it in failures. Throws IoFailure when `file`
  // is kNoFile.
  InputFile(NativeFile file, std::string name, std::size_t buffer_size);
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

  // Marks the first `count` bytes of Available() as read.
  void Consume(std::size_t count) { next_ += count; }

  // Closes the file. Throws IoFailure.
  void Close();

  FileIdentity Identity() const { return info_.identity; }

  const std::string& name() const { return name_; }

 private:
  InputFile(NativeFile file, bool owns_file, std::string name, std::size_t buffer_size);
  void Refill();

  NativeFile file_;
  bool owns_file_;
  FileInfo info_;
  std::string name_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  const char* next_;
  const char* end_;
  bool at_end_ = false;
};

class OutputFile {
 public:
  // What the destructor does with a file that was not closed: write out its
  // buffer (a library kept as far as it got) or drop it, emptying again a
  // file that Claim emptied (a summary that must not read like a run's).
  enum class Unclosed { kWriteOut, kDrop };

  // Opens the file at `path` for writing, creating it when it is missing.
  // An existing file keeps its bytes until Claim, so that its identity can
  // be checked first. Throws IoFailure.
  OutputFile(std::string path, std::size_t buffer_size,
             Unclosed unclosed = Unclosed::kWriteOut);
  // Writes to `file`, which stays open and owned by the caller (standard
  // output), where it stands: it is never emptied, locked or written at an
  // offset. `name` stands for it in failures. Throws IoFailure when `file`
  // is kNoFile.
  OutputFile(NativeFile file, std::string name, std::size_t buffer_size,
             Unclosed unclosed = Unclosed::kWriteOut);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends `text`; whenever the buffer fills it is written out to the file.
  // Throws IoFailure when that write fails.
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

  // Locks a regular file this object opened against other runs; pipes,
  // devices and borrowed files are not locked. Throws IoFailure, with a
  // message naming the file when another run holds it; the file is then
  // never removed by Abandon.
  void Lock();

  // Takes the file for this run: locks it as Lock does, then empties a
  // regular file this object opened. Borrowed files are written where they
  // stand. Throws IoFailure.
  void Claim();

  // Closes the file without writing anything, and removes it when this
  // object created it. Errors are ignored: this undoes an open that must not
  // have happened.
  void Abandon();

  // Writes out what the buffer holds and closes the file. Throws IoFailure.
  void Close();

  FileIdentity Identity() const { return info_.identity; }

  // Whether bytes already written can be written over: a regular file this
  // object opened and claimed, whose start it wrote itself.
  bool Patchable() const { return claimed_; }

  // Writes out the buffer, then writes `bytes` over the file's bytes from
  // `offset` on; later writes go on at the end. Only for a Patchable file.
  // Throws IoFailure.
  void Patch(std::uint64_t offset, std::string_view bytes);

  const std::string& name() const { return name_; }

 private:
  OutputFile(NativeFile file, bool owns_file, std::string name, std::size_t buffer_size,
             Unclosed unclosed);
  void WriteThrough(std::string_view text);
  void Flush();

  NativeFile file_;
  bool owns_file_;
  bool created_ = false;
  bool locked_ = false;
  bool claimed_ = false;
  FileInfo info_;
  Unclosed unclosed_;
  std::string name_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace tsca

#endif  // TSCA_CONVERSION_TEXT_FILE_H_
