/*
 * Buffers reads and writes over native files, turning each nonzero error code from the native
 * layer into an IoFailure that names the file. InputFile fills its buffer either from its file or
 * from a ByteSource; Transcode wraps whatever input is left in a RestOfInput, so a decoder sees
 * the already buffered bytes before the rest. OutputFile counts only the bytes that really reached
 * the file and can keep a CRC-32 of them. WrittenBytesStand and WrittenBytesRead use that count
 * and checksum to check the file afterwards.
 */
#include "conversion/platform/text_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "conversion/platform/crc32.h"
#include "conversion/platform/io_failure.h"

namespace tsca {
namespace {

// Zero means success; any other code throws.
void Check(int error, const std::string& name) {
  if (error) throw IoFailure(error, name);
}

// Runs inside the delegating constructor's initializer list, so a kNoFile handle from the caller
// is rejected before any object is built.
NativeFile Borrowed(NativeFile file, const std::string& name) {
  if (file == kNoFile) throw IoFailure(kBadFile, name);
  return file;
}

FileInfo QueryInfo(NativeFile file, const std::string& name) {
  FileInfo info;
  Check(QueryFile(file, &info), name);
  return info;
}

// What an InputFile had still to give: its buffered bytes, then its
// source's or its file's.
class RestOfInput : public ByteSource {
 public:
  // `buffered` holds the bytes the InputFile had not yet consumed; `at_end` is true when the
  // underlying input had already ended.
  RestOfInput(std::string buffered, bool at_end, std::unique_ptr<ByteSource> source,
              NativeFile file, const std::string& name)
      : buffered_(std::move(buffered)),
        at_end_(at_end),
        source_(std::move(source)),
        file_(file),
        name_(name) {}

  // Drains the copied bytes first and only then reads the source, or the file when there is no
  // source. With 10 bytes buffered and reads of 4, it returns 4, 4 and 2, and only then reads on.
  std::size_t Read(char* buffer, std::size_t size) override {
    if (next_ < buffered_.size()) {
      const std::size_t part = std::min(size, buffered_.size() - next_);
      std::memcpy(buffer, buffered_.data() + next_, part);
      next_ += part;
      return part;
    }
    // Once a read gives 0, later calls return 0 without touching the source or the file again.
    if (at_end_) return 0;
    std::size_t got = 0;
    if (source_)
      got = source_->Read(buffer, size);
    else
      Check(ReadSome(file_, buffer, size, &got), name_);
    at_end_ = got == 0;
    return got;
  }

 private:
  std::string buffered_;
  std::size_t next_ = 0;
  bool at_end_;
  std::unique_ptr<ByteSource> source_;
  NativeFile file_;
  // Bound to the name of the InputFile that made this object; it is used only in failures.
  const std::string& name_;
};

}  // namespace

// next_ equal to end_ means an empty buffer, and at_end_ starts false, so the first Available
// reads.
InputFile::InputFile(NativeFile file, bool owns_file, std::string name, std::size_t buffer_size)
    : file_(file),
      owns_file_(owns_file),
      name_(std::move(name)),
      capacity_(buffer_size),
      buffer_(new char[buffer_size]),
      next_(buffer_.get()),
      end_(buffer_.get()) {}

// The objects are complete before the system is asked, so that the
// destructor closes what an open or a query after it leaves behind.
InputFile::InputFile(std::string path, std::size_t buffer_size,
                     const std::function<bool()>& waiting)
    : InputFile(kNoFile, true, std::move(path), buffer_size) {
  Check(OpenForReading(name_, &file_, waiting), name_);
  info_ = QueryInfo(file_, name_);
  // Only a regular file records its size, for CheckUnchanged to compare against later.
  if (info_.kind == FileKind::kRegular) Check(FileSize(file_, &size_at_open_), name_);
}

InputFile::InputFile(NativeFile file, std::string name, std::size_t buffer_size)
    : InputFile(Borrowed(file, name), false, name, buffer_size) {
  info_ = QueryInfo(file_, name_);
  if (info_.kind == FileKind::kRegular) Check(FileSize(file_, &size_at_open_), name_);
}

InputFile::InputFile(std::unique_ptr<ByteSource> source, std::string name, std::size_t buffer_size)
    : InputFile(kNoFile, false, std::move(name), buffer_size) {
  // Marked as a pipe, so CheckUnchanged has nothing to check.
  info_.kind = FileKind::kPipe;
  ReadFrom(std::move(source));
}

// A source that reads the file on a thread of its own is stopped before the
// file is closed under it.
InputFile::~InputFile() {
  source_.reset();
  if (file_ != kNoFile && owns_file_) CloseNative(file_);
}

// Called only when every buffered byte has been consumed, so the whole capacity is free again.
void InputFile::Refill() {
  next_ = end_ = buffer_.get();
  ReadMore();
}

bool InputFile::ReadMore() {
  char* const end = const_cast<char*>(end_);
  // With a capacity of 128 and 100 bytes held from the buffer's start, room is 28.
  const std::size_t room = capacity_ - static_cast<std::size_t>(end - buffer_.get());
  std::size_t got = 0;
  if (source_)
    got = source_->Read(end, room);
  else
    Check(ReadSome(file_, end, room, &got), name_);
  end_ += got;
  // From here on Available stops refilling, and AvailableAtLeast stops looping.
  at_end_ = got == 0;
  return got > 0;
}

std::string_view InputFile::AvailableAtLeast(std::size_t count) {
  // The buffer cannot hold more than it has room for: a count of 200 with a capacity of 128
  // becomes 128.
  count = std::min(count, capacity_);
  while (static_cast<std::size_t>(end_ - next_) < count && !at_end_) {
    // What is left moves to the buffer's start, to make room after it.
    const std::size_t left = static_cast<std::size_t>(end_ - next_);
    std::memmove(buffer_.get(), next_, left);
    next_ = buffer_.get();
    end_ = next_ + left;
    if (!ReadMore()) break;
  }
  return std::string_view(next_, static_cast<std::size_t>(end_ - next_));
}

void InputFile::ReadFrom(std::unique_ptr<ByteSource> source) {
  source_ = std::move(source);
  next_ = end_ = buffer_.get();
  at_end_ = false;
}

void InputFile::Transcode(
    const std::function<std::unique_ptr<ByteSource>(std::unique_ptr<ByteSource>)>& wrap) {
  // The unconsumed bytes are copied before ReadFrom resets the buffer. A null source_ hands
  // reading over to the file itself.
  auto rest = std::make_unique<RestOfInput>(std::string(next_, end_), at_end_, std::move(source_),
                                            file_, name_);
  ReadFrom(wrap(std::move(rest)));
}

std::size_t InputFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
  std::size_t got = 0;
  // Qualified so that it calls the native function, which this member's own name would otherwise
  // hide.
  Check(::tsca::ReadAt(file_, offset, buffer, size, &got), name_);
  return got;
}

std::uint64_t InputFile::Size() {
  std::uint64_t size = 0;
  Check(FileSize(file_, &size), name_);
  return size;
}

void InputFile::CheckUnchanged() {
  if (info_.kind != FileKind::kRegular) return;
  const FileInfo now = QueryInfo(file_, name_);
  std::uint64_t size = 0;
  Check(FileSize(file_, &size), name_);
  // If the file was 100 bytes when opened, 90 now means cut short and 120 means grown. At 100 with
  // a different time of change, it was written anew.
  if (size != size_at_open_ || now.changed != info_.changed)
    throw IoFailure(size < size_at_open_   ? FailureReason::kChangedCutShort
                    : size > size_at_open_ ? FailureReason::kChangedGrown
                                           : FailureReason::kChangedWrittenAnew,
                    name_);
}

void InputFile::Close() {
  source_.reset();
  // file_ is cleared before closing, so the destructor does not close it again even if CloseNative
  // fails.
  const NativeFile file = std::exchange(file_, kNoFile);
  if (owns_file_ && file != kNoFile) Check(CloseNative(file), name_);
}

OutputFile::OutputFile(NativeFile file, bool owns_file, std::string name, std::size_t buffer_size)
    : file_(file),
      owns_file_(owns_file),
      name_(std::move(name)),
      capacity_(buffer_size),
      buffer_(new char[buffer_size]) {}

OutputFile::OutputFile(std::string path, std::size_t buffer_size)
    : OutputFile(kNoFile, true, std::move(path), buffer_size) {
  // created_ records whether this open made the file, which decides below whether to remove it.
  Check(OpenForWriting(name_, &file_, &created_), name_);
  // If the query fails, the handle is closed, and the file is removed only if this open created
  // it, so an existing file is left alone.
  if (const int error = QueryFile(file_, &info_)) {
    Discard();
    if (created_) RemoveFile(name_);
    throw IoFailure(error, name_);
  }
}

OutputFile::OutputFile(NativeFile file, std::string name, std::size_t buffer_size)
    : OutputFile(Borrowed(file, name), false, name, buffer_size) {
  info_ = QueryInfo(file_, name_);
}

OutputFile::~OutputFile() { Discard(); }

// Fills the buffer piece by piece and flushes it each time it is full. With a capacity of 8, 6
// used and 10 bytes to write: 2 are copied and flushed, 8 more are copied and flushed, and nothing
// is left buffered.
void OutputFile::WriteThrough(std::string_view text) {
  while (!text.empty()) {
    std::size_t room = capacity_ - used_;
    std::size_t part = text.size() < room ? text.size() : room;
    text.copy(buffer_.get() + used_, part);
    used_ += part;
    text.remove_prefix(part);
    if (used_ == capacity_) Flush();
  }
}

// Counts only bytes that reached the file, and carries the running CRC on over them.
void OutputFile::Count(const char* bytes, std::size_t size) {
  bytes_written_ += size;
  if (checksummed_) checksum_ = FastCrc32(checksum_, std::string_view(bytes, size));
}

void OutputFile::Flush() {
  if (used_ == 0) return;
  std::size_t written = 0;
  // WriteAll reports how much it wrote even when it fails; those bytes are counted before any
  // throw.
  const int error = WriteAll(file_, buffer_.get(), used_, &written);
  Count(buffer_.get(), written);
  // Keep only what did not reach the file, so that a later attempt neither
  // repeats nor loses bytes.
  std::memmove(buffer_.get(), buffer_.get() + written, used_ - written);
  used_ -= written;
  // The buffer is brought up to date first, so it is consistent when this throws.
  Check(error, name_);
}

void OutputFile::WriteAtOnce(std::string_view text) {
  // Flushed first, so the buffered bytes land before `text` in the file.
  Flush();
  std::size_t written = 0;
  const int error = WriteAll(file_, text.data(), text.size(), &written);
  Count(text.data(), written);
  Check(error, name_);
}

bool OutputFile::TryLock() {
  const int error = LockForWriting(file_);
  // Another holder's lock is an answer, not a failure.
  if (error == kFileLocked) return false;
  Check(error, name_);
  return true;
}

std::uint64_t OutputFile::NextOffset() {
  std::uint64_t offset = 0;
  Check(WriteOffset(file_, &offset), name_);
  return offset;
}

bool OutputFile::WrittenBytesStand(std::uint64_t start) {
  bool whole = true;
  Check(tsca::WrittenBytesStand(file_, start, bytes_written_, &whole), name_);
  return whole;
}

bool OutputFile::WrittenBytesRead(std::uint64_t start) {
  NativeFile reader = kNoFile;
  Check(ReopenForReading(file_, &reader), name_);
  // No reader can be opened, which counts as a pass.
  if (reader == kNoFile) return true;
  // Closed whatever happens below.
  struct Closer {
    NativeFile file;
    ~Closer() { CloseNative(file); }
  } closer{reader};
  constexpr std::size_t kChunk = 1 << 20;
  std::unique_ptr<char[]> chunk(new char[kChunk]);
  std::uint32_t crc = 0;
  // Reads exactly bytes_written_ from `start`, 1 MiB at a time; a short read means the file is
  // shorter than what was written.
  for (std::uint64_t done = 0; done < bytes_written_;) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, bytes_written_ - done));
    std::size_t got = 0;
    Check(ReadAt(reader, start + done, chunk.get(), want, &got), name_);
    if (got < want) return false;
    crc = FastCrc32(crc, std::string_view(chunk.get(), got));
    done += got;
  }
  // Nothing after the run's bytes either: a library is what the run wrote.
  std::uint64_t size = 0;
  Check(FileSize(reader, &size), name_);
  // The checksums must match and no bytes may follow the written ones.
  return crc == checksum_ && size == start + bytes_written_;
}

bool OutputFile::HeldByReadersOnly() { return ProbeSharedLock(file_) == 0; }

void OutputFile::Truncate() {
  // The buffered bytes are dropped, not written.
  used_ = 0;
  Check(TruncateToZero(file_), name_);
}

void OutputFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
  // Pending bytes land first, so the overwrite is not itself overwritten by them later.
  Flush();
  Check(tsca::WriteAt(file_, offset, bytes.data(), bytes.size()), name_);
}

void OutputFile::Sync() {
  Flush();
  Check(SyncFile(file_), name_);
}

void OutputFile::Close() {
  // If the flush throws, the file stays open and the destructor's Discard closes it.
  Flush();
  const NativeFile file = std::exchange(file_, kNoFile);
  if (owns_file_ && file != kNoFile) Check(CloseNative(file), name_);
}

void OutputFile::Discard() {
  // The buffered bytes are dropped, and errors from closing are ignored.
  used_ = 0;
  const NativeFile file = std::exchange(file_, kNoFile);
  if (owns_file_ && file != kNoFile) CloseNative(file);
}

}  // namespace tsca
