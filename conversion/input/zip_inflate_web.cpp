// A deflated member as the page reads it: inflated beforehand by the
// browser (DecompressionStream in the page's worker, which cannot be waited
// for from here), and put into the file store beside the archive as
// "ARCHIVE.inflated" (web/worker.js).
#include <memory>
#include <string>

#include "conversion/input/zip_archive.h"
#include "conversion/platform/crc32.h"
#include "conversion/platform/io_failure.h"
#include "conversion/platform/native_file.h"

namespace tsca {
namespace {

class PreinflatedSource : public ByteSource {
 public:
  explicit PreinflatedSource(std::string path) : path_(std::move(path)) {
    if (const int error = OpenForReading(path_, &file_)) throw IoFailure(error, path_);
  }
  ~PreinflatedSource() override { CloseNative(file_); }
  PreinflatedSource(const PreinflatedSource&) = delete;
  PreinflatedSource& operator=(const PreinflatedSource&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    std::size_t got = 0;
    if (const int error = ReadSome(file_, buffer, size, &got)) throw IoFailure(error, path_);
    return got;
  }

 private:
  std::string path_;
  NativeFile file_ = kNoFile;
};

}  // namespace

std::uint32_t FastCrc32(std::uint32_t crc, std::string_view bytes) { return Crc32(crc, bytes); }

std::unique_ptr<ByteSource> OpenDeflatedMember(InputFile&, const ZipMember& member,
                                               const std::string& name) {
  const std::string path = name + ".inflated";
  if (!FileExists(path)) FailMember(name, member, FailureReason::kMemberNotInflated);
  return std::make_unique<PreinflatedSource>(path);
}

}  // namespace tsca
