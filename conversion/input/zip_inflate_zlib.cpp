// A deflated member inflated by zlib, as the desktop and command-line
// programs read it on every platform but the page.
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string>

#include "conversion/input/zip_archive.h"
#include "conversion/platform/crc32.h"

namespace tsca {
namespace {

class InflatedSource : public ByteSource {
 public:
  InflatedSource(InputFile& file, const ZipMember& member, std::string name)
      : input_(file, member, std::move(name)) {
    // Raw deflate: the archive has no zlib header around a member.
    if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
  }
  ~InflatedSource() override { inflateEnd(&stream_); }
  InflatedSource(const InflatedSource&) = delete;
  InflatedSource& operator=(const InflatedSource&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    if (ended_) return 0;
    const auto want = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    stream_.next_out = reinterpret_cast<Bytef*>(buffer);
    stream_.avail_out = want;
    // Until the first byte comes out: a read gives whatever inflate had.
    while (stream_.avail_out == want) {
      if (stream_.avail_in == 0) {
        const std::string_view compressed = input_.Next();
        // zlib reads the input and never writes it.
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
        stream_.avail_in = static_cast<uInt>(compressed.size());
      }
      const int status = inflate(&stream_, Z_NO_FLUSH);
      if (status == Z_STREAM_END) {
        ended_ = true;
        break;
      }
      if (status == Z_MEM_ERROR) throw std::bad_alloc();
      if (status != Z_OK && status != Z_BUF_ERROR)
        input_.Fail(FailureReason::kMemberDeflatedNotWhole);
    }
    return want - stream_.avail_out;
  }

 private:
  DeflatedInput input_;
  z_stream stream_{};
  bool ended_ = false;
};

}  // namespace

std::uint32_t FastCrc32(std::uint32_t crc, std::string_view bytes) {
  // zlib takes its lengths in 32 bits.
  while (bytes.size() > (1u << 30)) {
    crc = static_cast<std::uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), 1u << 30));
    bytes.remove_prefix(1u << 30);
  }
  return static_cast<std::uint32_t>(
      crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::unique_ptr<ByteSource> OpenDeflatedMember(InputFile& file, const ZipMember& member,
                                               const std::string& name) {
  return std::make_unique<InflatedSource>(file, member, name);
}

}  // namespace tsca
