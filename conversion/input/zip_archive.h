// The inventory as the agency's download holds it: a ZIP archive with the
// table TSCAINV_MMYYYY.csv among other members, read where it lies without
// unpacking it. Only the archive's directory is read here; the inflating is
// a backend's (zip_inflate_zlib.cpp over zlib, zip_inflate_web.cpp for the
// page, whose browser inflates).
#ifndef TSCA_CONVERSION_INPUT_ZIP_ARCHIVE_H_
#define TSCA_CONVERSION_INPUT_ZIP_ARCHIVE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/platform/failure_reason.h"
#include "conversion/platform/text_file.h"

namespace tsca {

// Whether `start`, the first bytes of a file, are those of a ZIP archive.
bool StartsAZipArchive(std::string_view start);

// One member of an archive, as its central directory gives it.
struct ZipMember {
  std::string name;  // as stored, folders included ("2026/TSCAINV_122026.csv")
  std::uint16_t flags = 0;
  std::uint16_t method = 0;  // 0 stored, 8 deflated
  std::uint32_t crc = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t size = 0;
  std::uint64_t header_offset = 0;  // of its local header
  // Where its data starts, once ZipArchive::Locate has read the local header.
  std::uint64_t data_offset = 0;
};

inline constexpr std::uint16_t kZipStored = 0;
inline constexpr std::uint16_t kZipDeflated = 8;

// A deflated member's compressed bytes as an inflater takes them in: read
// from the archive by offset, a buffer at a time.
class DeflatedInput {
 public:
  DeflatedInput(InputFile& file, const ZipMember& member, std::string archive);

  // The next of them, never empty: the member fails as cut short where its
  // data ends before the deflate stream does, or the archive before the
  // data does (another program cut it). Throws IoFailure.
  std::string_view Next();

  // Fails the member for `reason`.
  [[noreturn]] void Fail(FailureReason reason) const;

 private:
  InputFile& file_;
  ZipMember member_;
  std::string archive_;
  std::uint64_t next_;
  std::uint64_t end_;
  std::unique_ptr<char[]> buffer_;
};

// The inflated bytes of a deflated member, read from the archive `file`;
// what the backend gives past the member's size is not asked for. Throws
// IoFailure naming `name` when the data cannot be inflated.
std::unique_ptr<ByteSource> OpenDeflatedMember(InputFile& file, const ZipMember& member,
                                               const std::string& name);

class ZipArchive {
 public:
  // Reads the central directory of the archive in `file`, a regular file.
  // Throws IoFailure when it is no archive this program reads: cut short,
  // damaged, spanning several disks, or in the ZIP64 form.
  explicit ZipArchive(InputFile& file);

  const std::vector<ZipMember>& members() const { return members_; }

  // The one member named as the agency names its inventory table
  // ("TSCAINV_*.csv", in any folder, in any case). Throws IoFailure when
  // there is none, naming what the archive holds, or several.
  const ZipMember& InventoryMember() const;

  // Reads the member's local header: the member with its data offset, its
  // data within the archive. Throws IoFailure.
  ZipMember Locate(const ZipMember& member) const;

  // Makes `file` read the member's bytes, inflated, checked against its
  // size and checksum as they are read (IoFailure at the end of a member
  // that does not match: the archive lied or was damaged). Throws
  // IoFailure when the member is encrypted or compressed by another method.
  void ReadMember(const ZipMember& member);

 private:
  InputFile& file_;
  std::uint64_t directory_offset_ = 0;
  std::vector<ZipMember> members_;
};

// Whether the base name of `member`'s path is that of an inventory table,
// TSCAINV_*.csv without regard to case.
bool NamesAnInventoryTable(std::string_view member);

// The last part of a member's path.
std::string_view MemberBaseName(std::string_view member);

// Throws the IoFailure of a member that cannot be read as it should, for
// `reason` (one of FailureReason's kMember...): "ARCHIVE: MEMBER WHY".
[[noreturn]] void FailMember(const std::string& archive, const ZipMember& member,
                             FailureReason reason);

}  // namespace tsca

#endif  // TSCA_CONVERSION_INPUT_ZIP_ARCHIVE_H_
