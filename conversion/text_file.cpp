/*
 * Implements buffered InputFile and OutputFile over the native file calls, turning every nonzero
 * error code into an IoFailure that names the file. A private constructor sets up the fields and
 * the buffer; the public ones then open or borrow the file and query its info. Reading goes
 * Available, Refill, then Consume. Writing fills the buffer by Write or Reserve and Commit, and
 * Flush empties it into the file. An output file ends by Close, by Abandon, or by the destructor,
 * which writes out or drops the buffer as Unclosed says.
 */
#include "conversion/text_file.h"

#include <cstring>
#include <utility>

#include "conversion/io_failure.h"

namespace tsca {
namespace {

// An error code of zero passes; any other throws.
void Check(int error, const std::string& name) {
  if (error) throw IoFailure(error, name);
}

// Runs as an argument of the delegating constructor, so kNoFile throws before any object exists.
NativeFile Borrowed(NativeFile file, const std::string& name) {
  if (file == kNoFile) throw IoFailure(kBadFile, name);
  return file;
}

FileInfo InfoOf(NativeFile file, const std::string& name) {
  FileInfo info;
  Check(QueryFile(file, &info), name);
  return info;
}

}  // namespace

InputFile::InputFile(NativeFile file, bool owns_file, std::string name,
                     std::size_t buffer_size)
    : file_(file),
      owns_file_(owns_file),
      name_(std::move(name)),
      capacity_(buffer_size),
      buffer_(new char[buffer_size]),
      next_(buffer_.get()),
      end_(buffer_.get()) {}

// The objects are complete before the system is asked, so that the
// destructor closes what an open or a query after it leaves behind.
InputFile::InputFile(std::string path, std::size_t buffer_size)
    : InputFile(kNoFile, true, std::move(path), buffer_size) {
  Check(OpenForReading(name_, &file_), name_);
  info_ = InfoOf(file_, name_);
}

InputFile::InputFile(NativeFile file, std::string name, std::size_t buffer_size)
    : InputFile(Borrowed(file, name), false, name, buffer_size) {
  info_ = InfoOf(file_, name_);
}

InputFile::~InputFile() {
  if (file_ != kNoFile && owns_file_) CloseNative(file_);
}

void InputFile::Refill() {
  std::size_t got = 0;
  Check(ReadSome(file_, buffer_.get(), capacity_, &got), name_);
  next_ = buffer_.get();
  end_ = next_ + got;
  // A read of zero bytes marks the physical end, and from then on Available no longer refills.
  at_end_ = got == 0;
}

void InputFile::Close() {
  // Clears file_ before closing, so the destructor never closes the file a second time, even when
  // this close throws.
  const NativeFile file = std::exchange(file_, kNoFile);
  if (owns_file_ && file != kNoFile) Check(CloseNative(file), name_);
}

OutputFile::OutputFile(NativeFile file, bool owns_file, std::string name,
                       std::size_t buffer_size, Unclosed unclosed)
    : file_(file),
      owns_file_(owns_file),
      unclosed_(unclosed),
      name_(std::move(name)),
      capacity_(buffer_size),
      buffer_(new char[buffer_size]) {}

OutputFile::OutputFile(std::string path, std::size_t buffer_size, Unclosed unclosed)
    : OutputFile(kNoFile, true, std::move(path), buffer_size, unclosed) {
  Check(OpenForWriting(name_, &file_, &created_), name_);
  info_ = InfoOf(file_, name_);
}

OutputFile::OutputFile(NativeFile file, std::string name, std::size_t buffer_size,
                       Unclosed unclosed)
    : OutputFile(Borrowed(file, name), false, name, buffer_size, unclosed) {
  info_ = InfoOf(file_, name_);
}

OutputFile::~OutputFile() {
  if (file_ == kNoFile) return;
  if (unclosed_ == Unclosed::kWriteOut) {
    try {
      Flush();
    } catch (const IoFailure&) {
      // The run already failed; this is only the best effort after it.
    }
  } else if (claimed_) {
    // A dropped file that Claim had emptied is emptied again, so no partial output stays; errors
    // here are ignored.
    TruncateToZero(file_);
  }
  if (owns_file_) CloseNative(file_);
}

void OutputFile::WriteThrough(std::string_view text) {
  while (!text.empty()) {
    // Fills the buffer piece by piece and flushes it each time it is full. With capacity 8, used 6
    // and 5 bytes of text, 2 bytes go in, then a flush, then the other 3.
    std::size_t room = capacity_ - used_;
    std::size_t part = text.size() < room ? text.size() : room;
    text.copy(buffer_.get() + used_, part);
    used_ += part;
    text.remove_prefix(part);
    if (used_ == capacity_) Flush();
  }
}

void OutputFile::Flush() {
  std::size_t written = 0;
  const int error = WriteAll(file_, buffer_.get(), used_, &written);
  // Keep only what did not reach the file, so that a later attempt neither
  // repeats nor loses bytes.
  std::memmove(buffer_.get(), buffer_.get() + written, used_ - written);
  used_ -= written;
  Check(error, name_);
}

void OutputFile::Lock() {
  // Borrowed files, pipes and devices return with locked_ false, which Claim reads as nothing to
  // empty; a second call does nothing.
  if (locked_ || !owns_file_ || info_.kind != FileKind::kRegular) return;
  if (const int error = LockForWriting(file_)) {
    // Another run may be writing into the file this object created: it is
    // theirs now, never to be removed by this one.
    created_ = false;
    if (error == kFileLocked) throw IoFailure(name_ + ": is being written by another run");
    throw IoFailure(error, name_);
  }
  locked_ = true;
}

void OutputFile::Claim() {
  Lock();
  if (!locked_) return;
  Check(TruncateToZero(file_), name_);
  claimed_ = true;
}

void OutputFile::Abandon() {
  // Drops the buffer and clears file_, so the destructor does nothing more; close and remove
  // errors are ignored.
  used_ = 0;
  const NativeFile file = std::exchange(file_, kNoFile);
  if (file == kNoFile || !owns_file_) return;
  CloseNative(file);
  if (created_) RemoveFile(name_);
}

void OutputFile::Close() {
  Flush();
  const NativeFile file = std::exchange(file_, kNoFile);
  if (owns_file_ && file != kNoFile) Check(CloseNative(file), name_);
}

void OutputFile::Patch(std::uint64_t offset, std::string_view bytes) {
  // The buffered bytes must reach the file first, or the patch could land past the file's current
  // end.
  Flush();
  Check(WriteAt(file_, offset, bytes.data(), bytes.size()), name_);
}

}  // namespace tsca
