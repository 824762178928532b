// Sequential, buffered text files over the operating system's own files:
// descriptors on POSIX, handles on Windows (text_file_posix.cpp,
// text_file_win32.cpp). Paths are UTF-8.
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

namespace tsca {

// An open file of the operating system: a descriptor, or a HANDLE's value.
using NativeFile = std::intptr_t;

// The process's standard input and output as the system holds them.
NativeFile StandardInputFile();
NativeFile StandardOutputFile();

// Which file an open descriptor reaches, whatever name it was opened by.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  // False for character devices (terminals, /dev/null): one of them may
  // serve as the listing and both outputs at once without any harm.
  bool exclusive = false;
};

// True when `a` and `b` are the same regular file, pipe or other exclusive
// file, so that writing one would destroy what the other holds.
inline bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.exclusive && b.exclusive && a.volume == b.volume && a.index == b.index;
}

class InputFile {
 public:
  // Opens the file at `path` for reading only. Throws IoFailure.
  InputFile(std::string path, std::size_t buffer_size);
  // Reads from `file`, which stays open and owned by the caller (standard
  // input); `name` stands for it in failures. Throws IoFailure when `file`
  // is not open (see ReserveStandardStreams).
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

  // Throws IoFailure.
  FileIdentity Identity() const;

  const std::string& name() const { return name_; }

 private:
  InputFile(NativeFile file, bool owns_file, std::string name, std::size_t buffer_size);
  void Refill();

  NativeFile file_;
  bool owns_file_;
  std::string name_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  const char* next_;
  const char* end_;
  bool at_end_ = false;
};

class OutputFile {
 public:
  // What the destructor does with the buffer of a file that was not closed:
  // write it out (a library kept as far as it got) or drop it (a summary
  // that must not read like a finished run).
  enum class Unclosed { kWriteOut, kDrop };

  // Opens the file at `path` for writing, creating it when it is missing.
  // An existing file keeps its bytes until Truncate, so that its identity can
  // be checked first. Throws IoFailure.
  OutputFile(std::string path, std::size_t buffer_size,
             Unclosed unclosed = Unclosed::kWriteOut);
  // Writes to `file`, which stays open and owned by the caller (standard
  // output); `name` stands for it in failures. Throws IoFailure when `file`
  // is not open (see ReserveStandardStreams).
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

  // Empties a regular file; pipes and devices have nothing to empty.
  // Throws IoFailure.
  void Truncate();

  // Closes the file without writing anything, and removes it when it did not
  // exist before this object opened it. Errors are ignored: this undoes an
  // open that must not have happened.
  void Abandon();

  // Writes out what the buffer holds and closes the file. Throws IoFailure.
  void Close();

  // Throws IoFailure.
  FileIdentity Identity() const;

  // Whether bytes already written can be written over (a regular file, not a
  // pipe or a device). Throws IoFailure.
  bool Patchable() const;

  // Writes out the buffer, then writes `bytes` over the file's bytes from
  // `offset` on; later writes go on at the end. Throws IoFailure.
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
  Unclosed unclosed_;
  std::string name_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

// True when something that is not a folder exists at `path` (following
// links). Only a missing entry counts as absent: any other failure of the
// test reports the path as present, so that opening it names the real error.
bool FileExists(const std::string& path);

// Puts a harmless stand-in on each standard stream (input, output, error)
// that the program was started with closed, so that no file opened later
// takes its place and no text meant for that stream lands in a file. A
// stream found closed stays unusable: reading or writing it through
// InputFile or OutputFile throws IoFailure as a closed descriptor does.
// Call once at the start of a program, before anything opens a file. (On
// Windows no file can take a standard handle's place, and a missing one is
// refused as it is.)
void ReserveStandardStreams();

}  // namespace tsca

#endif  // TSCA_CONVERSION_TEXT_FILE_H_
