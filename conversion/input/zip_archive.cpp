/*
 * Reads a ZIP archive through its central directory, found from the archive's end and followed
 * into the ZIP64 records where its fields are marked full. It picks the one member named as an
 * inventory table, checks its local header against its directory entry, and hands its bytes,
 * stored or deflated, to the InputFile. Those bytes pass through a CheckedSource that holds them
 * to the directory's size and CRC-32, and are read ahead on a thread of their own. ZipArchive's
 * constructor parses every entry; InventoryMember and then ReadMember use what it parsed. Damage
 * of any kind throws IoFailure with a FailureReason, the archive's name and, where known, the
 * member's name.
 */
#include "conversion/input/zip_archive.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "conversion/input/read_ahead.h"
#include "conversion/platform/crc32.h"
#include "conversion/platform/io_failure.h"
#include "conversion/text/ascii_text.h"

namespace tsca {
namespace {

// The signatures of the ZIP format's records, read little-endian by Get32.
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kDirectoryEnd = 0x06054b50;
constexpr std::uint32_t kZip64End = 0x06064b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
// The fixed parts of the records, before their variable name, extra and comment fields.
constexpr std::size_t kDirectoryEndSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
// The end record's comment length is a 16-bit field, so the end record starts at most this many
// bytes plus its own size before the end of the file.
constexpr std::size_t kLongestComment = 0xFFFF;
// The agency's archive holds two members; a directory past this is no
// download of theirs, and is not held.
constexpr std::uint64_t kLargestDirectory = 64u << 20;
// Bit 0 of an entry's general purpose flags.
constexpr std::uint16_t kEncrypted = 1;

// Byte by byte, little-endian as ZIP stores every field, whatever the machine's byte order or the
// pointer's alignment.
std::uint16_t Get16(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t Get32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

std::uint64_t Get64(const char* p) {
  return static_cast<std::uint64_t>(Get32(p)) | static_cast<std::uint64_t>(Get32(p + 4)) << 32;
}

[[noreturn]] void Refuse(const InputFile& file, FailureReason reason,
                         std::vector<std::string> details = {}) {
  throw IoFailure(reason, file.name(), std::move(details));
}

// A member's name is shown through AppendAscii, cut to its first 80 bytes.
std::string Shown(std::string_view name) {
  std::string text;
  AppendAscii(name.substr(0, 80), text);
  return text;
}

// What lies at `offset`: fewer bytes, or none, past the archive's end,
// where a damaged field points (ZIP64 offsets may be any 64-bit number).
std::string Read(InputFile& file, std::uint64_t offset, std::size_t size) {
  const std::uint64_t end = file.Size();
  if (offset >= end) return {};
  // The size is cut to the file's end: in a 100-byte file, 20 bytes asked at offset 90 give 10.
  size = static_cast<std::size_t>(std::min<std::uint64_t>(size, end - offset));
  std::string bytes(size, '\0');
  bytes.resize(file.ReadAt(offset, bytes.data(), size));
  return bytes;
}

// Where a ZIP64 extra field gives the sizes and offset that the directory
// entry marks as too large for its own fields.
void ReadZip64Extra(std::string_view extra, ZipMember& member, const InputFile& file) {
  // A 32-bit field holding this value says its real value is in the ZIP64 extra field.
  constexpr std::uint32_t kMarked = 0xFFFFFFFF;
  while (extra.size() >= 4) {
    const std::uint16_t id = Get16(extra.data());
    const std::uint16_t size = Get16(extra.data() + 2);
    // A field claiming more bytes than are left stops the search, and the marked values are then
    // checked below.
    if (size > extra.size() - 4) break;
    if (id == 1) {
      std::string_view field = extra.substr(4, size);
      // The ZIP64 field holds only the marked values, in this order, so each 8 bytes belong to the
      // next marked one: with only the offset marked, the first 8 bytes are the offset.
      for (std::uint64_t* value : {&member.size, &member.compressed_size, &member.header_offset}) {
        if (*value != kMarked) continue;
        if (field.size() < 8) Refuse(file, FailureReason::kZip64FieldCut);
        *value = Get64(field.data());
        field.remove_prefix(8);
      }
      // Only the first field with id 1 is read.
      return;
    }
    extra.remove_prefix(4 + size);
  }
  // With no ZIP64 field, a value still marked has nowhere to come from.
  if (member.size == kMarked || member.compressed_size == kMarked ||
      member.header_offset == kMarked)
    Refuse(file, FailureReason::kZip64SizesMissing);
}

// A stored member: its bytes as they lie in the archive.
class StoredSource : public ByteSource {
 public:
  StoredSource(InputFile& file, const ZipMember& member)
      : file_(file), next_(member.data_offset), end_(member.data_offset + member.compressed_size) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    // next_ never passes end_, as it moves only by what was asked; 0 is given once the member's
    // last byte is read.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, end_ - next_));
    const std::size_t got = want == 0 ? 0 : file_.ReadAt(next_, buffer, want);
    // A short read means the archive ends before the member's stored bytes do.
    if (got < want) Refuse(file_, FailureReason::kZipDataPastEnd);
    next_ += got;
    return got;
  }

 private:
  InputFile& file_;
  std::uint64_t next_;
  std::uint64_t end_;
};

// The member's bytes held to what the directory says of them: a member
// that gives more or fewer bytes, or other ones, fails at once.
class CheckedSource : public ByteSource {
 public:
  CheckedSource(std::unique_ptr<ByteSource> source, const ZipMember& member, std::string name)
      : source_(std::move(source)), member_(member), name_(std::move(name)) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    if (done_) return 0;
    const std::size_t got = source_->Read(buffer, size);
    // Tested before read_ grows, so read_ never exceeds member_.size and the subtraction never
    // wraps.
    if (got > member_.size - read_) Fail(FailureReason::kMemberHoldsMore);
    read_ += got;
    // The CRC runs over every chunk as it passes, from 0.
    crc_ = FastCrc32(crc_, std::string_view(buffer, got));
    if (got == 0) {
      // Once the end is seen, later reads give 0 without reading the source or checking again.
      done_ = true;
      if (read_ != member_.size) Fail(FailureReason::kMemberHoldsLess);
      if (crc_ != member_.crc) Fail(FailureReason::kMemberChecksum);
    }
    return got;
  }

 private:
  [[noreturn]] void Fail(FailureReason reason) { FailMember(name_, member_, reason); }

  std::unique_ptr<ByteSource> source_;
  ZipMember member_;
  std::string name_;
  std::uint64_t read_ = 0;
  std::uint32_t crc_ = 0;
  bool done_ = false;
};

}  // namespace

namespace {

// Compressed bytes are read 64 KiB at a time.
constexpr std::size_t kCompressedBufferSize = 64 * 1024;

}  // namespace

DeflatedInput::DeflatedInput(InputFile& file, const ZipMember& member, std::string archive)
    : file_(file),
      member_(member),
      archive_(std::move(archive)),
      next_(member.data_offset),
      end_(member.data_offset + member.compressed_size),
      buffer_(new char[kCompressedBufferSize]) {}

std::string_view DeflatedInput::Next() {
  // More input is asked only while inflating goes on, so at end_ the deflated stream has not ended
  // within its compressed size.
  if (next_ == end_) Fail(FailureReason::kMemberDeflatedEndsEarly);
  const auto want =
      static_cast<std::size_t>(std::min<std::uint64_t>(kCompressedBufferSize, end_ - next_));
  const std::size_t got = file_.ReadAt(next_, buffer_.get(), want);
  // A short read means the member's compressed bytes run past the archive's end.
  if (got < want) Fail(FailureReason::kMemberPastArchive);
  next_ += got;
  return std::string_view(buffer_.get(), got);
}

void DeflatedInput::Fail(FailureReason reason) const { FailMember(archive_, member_, reason); }

void FailMember(const std::string& archive, const ZipMember& member, FailureReason reason) {
  throw IoFailure(reason, archive, {Shown(member.name)});
}

bool StartsAZipArchive(std::string_view start) {
  // A member's header, or the directory's end of an archive with none.
  return start.substr(0, 4) == "PK\x03\x04" || start.substr(0, 4) == "PK\x05\x06";
}

std::string_view MemberBaseName(std::string_view member) {
  const std::size_t slash = member.find_last_of("/\\");
  return slash == std::string_view::npos ? member : member.substr(slash + 1);
}

bool NamesAnInventoryTable(std::string_view member) {
  const std::string_view base = MemberBaseName(member);
  auto same = [](std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != upper[i]) return false;
    }
    return true;
  };
  // A base name of more than 12 bytes leaves at least one between the prefix and the suffix;
  // matching folds ASCII lowercase only, so "tscainv_A.csv" counts.
  return base.size() > 12 && same(base.substr(0, 8), "TSCAINV_") &&
         same(base.substr(base.size() - 4), ".CSV");
}

ZipArchive::ZipArchive(InputFile& file) : file_(file) {
  const std::uint64_t size = file.Size();
  // Too small to hold even the directory's end record.
  if (size < kDirectoryEndSize) Refuse(file, FailureReason::kZipDirectoryMissing);
  // The directory's end is the last record, followed only by a comment.
  const std::uint64_t tail_start =
      size - std::min<std::uint64_t>(size, kDirectoryEndSize + kLongestComment);
  const std::string tail = Read(file, tail_start, static_cast<std::size_t>(size - tail_start));
  std::size_t at = std::string::npos;
  // Every position where a whole end record fits is tried, from the last back to 0; a match counts
  // only where its comment length, at offset 20, stays inside the file.
  for (std::size_t i = tail.size() - kDirectoryEndSize + 1; i-- > 0;) {
    if (Get32(tail.data() + i) == kDirectoryEnd &&
        i + kDirectoryEndSize + Get16(tail.data() + i + 20) <= tail.size()) {
      // Readers that look from the end and from the start would read two
      // directories, and maybe two tables.
      if (at != std::string::npos) Refuse(file, FailureReason::kZipTwoEnds);
      at = i;
    }
  }
  if (at == std::string::npos) Refuse(file, FailureReason::kZipEndMissing);
  const char* end = tail.data() + at;
  // A nonzero disk number means an archive split over several files.
  if (Get16(end + 4) != 0 || Get16(end + 6) != 0) Refuse(file, FailureReason::kZipSplit);
  std::uint64_t entries = Get16(end + 10);
  std::uint64_t directory_size = Get32(end + 12);
  std::uint64_t directory_offset = Get32(end + 16);
  std::uint64_t end_offset = tail_start + at;
  // Any of the three fields at its largest value marks a ZIP64 archive.
  if (entries == 0xFFFF || directory_size == 0xFFFFFFFF || directory_offset == 0xFFFFFFFF) {
    // ZIP64: the real figures are in a record the locator before the end
    // points to.
    if (end_offset < kZip64LocatorSize) Refuse(file, FailureReason::kZip64DirectoryMissing);
    const std::string locator = Read(file, end_offset - kZip64LocatorSize, kZip64LocatorSize);
    if (locator.size() != kZip64LocatorSize || Get32(locator.data()) != kZip64Locator)
      Refuse(file, FailureReason::kZip64DirectoryMissing);
    const std::uint64_t record_offset = Get64(locator.data() + 8);
    const std::string record = Read(file, record_offset, kZip64EndSize);
    // The ZIP64 record must lie before the end record that points to it.
    if (record_offset >= end_offset || record.size() != kZip64EndSize ||
        Get32(record.data()) != kZip64End)
      Refuse(file, FailureReason::kZip64DirectoryMissing);
    entries = Get64(record.data() + 32);
    directory_size = Get64(record.data() + 40);
    directory_offset = Get64(record.data() + 48);
    // From here the directory must end before the ZIP64 record.
    end_offset = record_offset;
  }
  // Written so that nothing overflows: the subtraction comes only once directory_offset is known
  // not to pass end_offset.
  if (directory_offset > end_offset || directory_size > end_offset - directory_offset)
    Refuse(file, FailureReason::kZipDirectoryOutside);
  if (directory_size > kLargestDirectory) Refuse(file, FailureReason::kZipDirectoryTooLarge);
  directory_offset_ = directory_offset;
  const std::string directory =
      Read(file, directory_offset, static_cast<std::size_t>(directory_size));
  std::string_view rest = directory;
  // The count comes from the end record: fewer entries in the directory's bytes are refused, while
  // bytes after the last counted entry are ignored.
  for (std::uint64_t i = 0; i < entries; ++i) {
    if (rest.size() < kDirectoryEntrySize || Get32(rest.data()) != kDirectoryEntry)
      Refuse(file, FailureReason::kZipFewerMembers);
    const char* entry = rest.data();
    ZipMember member;
    member.flags = Get16(entry + 8);
    member.method = Get16(entry + 10);
    member.crc = Get32(entry + 16);
    member.compressed_size = Get32(entry + 20);
    member.size = Get32(entry + 24);
    const std::size_t name_size = Get16(entry + 28);
    const std::size_t extra_size = Get16(entry + 30);
    const std::size_t comment_size = Get16(entry + 32);
    member.header_offset = Get32(entry + 42);
    const std::size_t whole = kDirectoryEntrySize + name_size + extra_size + comment_size;
    if (whole > rest.size()) Refuse(file, FailureReason::kZipDirectoryCut);
    // The name is kept as raw bytes; only Shown makes it printable.
    member.name.assign(entry + kDirectoryEntrySize, name_size);
    ReadZip64Extra(rest.substr(kDirectoryEntrySize + name_size, extra_size), member, file);
    members_.push_back(std::move(member));
    rest.remove_prefix(whole);
  }
}

const ZipMember& ZipArchive::InventoryMember() const {
  std::vector<const ZipMember*> tables;
  std::vector<std::string> held, names;
  for (const ZipMember& member : members_) {
    if (NamesAnInventoryTable(member.name)) {
      tables.push_back(&member);
      names.push_back(Shown(member.name));
    }
    // A folder is not listed among the held members, but a table name is counted before this test.
    if (member.name.empty() || member.name.back() == '/') continue;  // a folder
    held.push_back(Shown(member.name));
  }
  // Exactly one table is taken; none or several are refused, with the names found.
  if (tables.size() == 1) return *tables.front();
  if (tables.empty()) {
    if (held.empty()) Refuse(file_, FailureReason::kZipEmpty);
    Refuse(file_, FailureReason::kZipWithoutTable, {BoundedList(held)});
  }
  Refuse(file_, FailureReason::kZipSeveralTables, {BoundedList(names)});
}

ZipMember ZipArchive::Locate(const ZipMember& member) const {
  const std::string header = Read(file_, member.header_offset, kLocalHeaderSize);
  if (header.size() != kLocalHeaderSize || Get32(header.data()) != kLocalHeader)
    Refuse(file_, FailureReason::kZipMemberMisplaced, {Shown(member.name)});
  ZipMember located = member;
  const std::size_t name_size = Get16(header.data() + 26);
  // The data starts after the local header's own name and extra field, whose lengths may differ
  // from the directory entry's.
  located.data_offset =
      member.header_offset + kLocalHeaderSize + name_size + Get16(header.data() + 28);
  // The local header must say what the directory says: a reader of either
  // must find the same member.
  constexpr std::uint16_t kDataDescriptor = 8;
  constexpr std::uint32_t kMarked = 0xFFFFFFFF;
  const std::string local_name = Read(file_, member.header_offset + kLocalHeaderSize, name_size);
  std::optional<FailureReason> differs;
  if (local_name != member.name)
    differs = FailureReason::kZipLocalName;
  else if (Get16(header.data() + 8) != member.method)
    differs = FailureReason::kZipLocalMethod;
  // With a data descriptor the local header's checksum and sizes may be left empty, so they are
  // compared only without one.
  if (!differs && !(Get16(header.data() + 6) & kDataDescriptor)) {
    const std::uint32_t compressed = Get32(header.data() + 18), size = Get32(header.data() + 22);
    if (Get32(header.data() + 14) != member.crc) {
      differs = FailureReason::kZipLocalChecksum;
    } else if ((compressed != kMarked && compressed != member.compressed_size) ||
               (size != kMarked && size != member.size)) {
      differs = FailureReason::kZipLocalSize;
    }
  }
  if (differs) Refuse(file_, *differs, {Shown(member.name)});
  // The member's compressed bytes must end before the directory begins.
  if (located.data_offset > directory_offset_ ||
      member.compressed_size > directory_offset_ - located.data_offset)
    Refuse(file_, FailureReason::kZipMemberPastDirectory, {Shown(member.name)});
  return located;
}

void ZipArchive::ReadMember(const ZipMember& member) {
  if (member.flags & kEncrypted) Refuse(file_, FailureReason::kZipEncrypted, {Shown(member.name)});
  const ZipMember located = Locate(member);
  std::unique_ptr<ByteSource> source;
  if (member.method == kZipStored) {
    // A stored member's compressed and uncompressed sizes must agree, as its bytes are its data.
    if (member.compressed_size != member.size)
      Refuse(file_, FailureReason::kZipTwoSizes, {Shown(member.name)});
    source = std::make_unique<StoredSource>(file_, located);
  } else if (member.method == kZipDeflated) {
    // The archive's name goes with the member for any failure while inflating.
    source = OpenDeflatedMember(file_, located, file_.name());
  } else {
    Refuse(file_, FailureReason::kZipMethod, {Shown(member.name), std::to_string(member.method)});
  }
  // Inflated and checked on a thread of their own, ahead of the conversion.
  file_.ReadFrom(
      ReadAhead(std::make_unique<CheckedSource>(std::move(source), located, file_.name())));
}

}  // namespace tsca
