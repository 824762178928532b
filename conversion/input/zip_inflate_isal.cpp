// A deflated member inflated by Intel's ISA-L, several times faster than
// zlib on the same stream, where the platform has it (chosen at configure
// time; zip_inflate_zlib.cpp everywhere else).
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "conversion/input/zip_archive.h"
#include "conversion/platform/crc32.h"

namespace tsca {
namespace {

class InflatedSource : public ByteSource {
 public:
  InflatedSource(InputFile& file, const ZipMember& member, std::string name)
      : input_(file, member, std::move(name)), stream_(new inflate_state) {
    // Raw deflate, the default: the archive has no wrapper around a member.
    isal_inflate_init(stream_.get());
  }

  std::size_t Read(char* buffer, std::size_t size) override {
    if (ended_) return 0;
    const auto want = static_cast<std::uint32_t>(std::min<std::size_t>(size, 1u << 30));
    stream_->next_out = reinterpret_cast<std::uint8_t*>(buffer);
    stream_->avail_out = want;
    // Until the first byte comes out: a read gives whatever inflate had.
    while (stream_->avail_out == want) {
      if (stream_->avail_in == 0) {
        const std::string_view compressed = input_.Next();
        // ISA-L reads the input and never writes it.
        stream_->next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(compressed.data()));
        stream_->avail_in = static_cast<std::uint32_t>(compressed.size());
      }
      if (isal_inflate(stream_.get()) != ISAL_DECOMP_OK)
        input_.Fail(FailureReason::kMemberDeflatedNotWhole);
      if (stream_->block_state == ISAL_BLOCK_FINISH) {
        ended_ = true;
        break;
      }
    }
    return want - stream_->avail_out;
  }

 private:
  DeflatedInput input_;
  // Its tables take some 20 KB: on the heap, not on the caller's stack.
  std::unique_ptr<inflate_state> stream_;
  bool ended_ = false;
};

}  // namespace

std::uint32_t FastCrc32(std::uint32_t crc, std::string_view bytes) {
  return crc32_gzip_refl(crc, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::unique_ptr<ByteSource> OpenDeflatedMember(InputFile& file, const ZipMember& member,
                                               const std::string& name) {
  return std::make_unique<InflatedSource>(file, member, name);
}

}  // namespace tsca
