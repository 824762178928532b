/*
 * Helpers for the conversion's tests. ScratchFolder makes a fresh temporary folder the working
 * directory and removes it afterwards. Whole-file read, write and existence checks go through that
 * working directory. InputOf wraps bytes in memory as an InputFile that hands them out in reads of
 * limited size. OptionsWritingTo names a run's library and summary.
 */
#include "conversion/test_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace tsca::testing {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
  std::random_device random;
  // Retries random names until create_directory makes a new folder; it returns false when the name
  // already exists.
  for (;;) {
    const fs::path candidate =
        fs::temp_directory_path() / ("tsca-test-" + std::to_string(random()));
    if (fs::create_directory(candidate)) {
      path_ = candidate.string();
      break;
    }
  }
  // The previous working directory is saved so the destructor can restore it before removing the
  // folder.
  previous_ = fs::current_path().string();
  fs::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
  // Errors are ignored so the destructor never throws.
  std::error_code ignored;
  fs::current_path(previous_, ignored);
  // Tests may leave read-only files and folders behind; make them removable.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Symbolic links are skipped so permissions are never changed on what a link points to.
    if (!it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // A failed write shows up as a failed flush and is reported by throwing.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  // symlink_status does not follow links, so a dangling link still counts as existing.
  return fs::exists(fs::symlink_status(path, ignored));
}

namespace {

// Hands out its bytes in reads of at most `most`, so that a reader meets
// every buffer boundary its case puts there.
class MemorySource : public ByteSource {
 public:
  MemorySource(std::string bytes, std::size_t most) : bytes_(std::move(bytes)), most_(most) {}

  // Gives the least of the request, the per-read cap and what remains. For 10 bytes with a cap of
  // 4, successive reads give 4, 4, 2 and then 0 at the end.
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t count = std::min({size, most_, bytes_.size() - at_});
    bytes_.copy(buffer, count, at_);
    at_ += count;
    return count;
  }

 private:
  std::string bytes_;
  std::size_t most_;
  std::size_t at_ = 0;
};

}  // namespace

std::unique_ptr<InputFile> InputOf(std::string bytes, std::size_t most_per_read, std::string name) {
  // Reads go into a buffer of 65536 bytes, whatever the per-read cap.
  return std::make_unique<InputFile>(
      std::make_unique<MemorySource>(std::move(bytes), most_per_read), std::move(name), 65536);
}

RunOptions OptionsWritingTo(std::string library, std::string summary) {
  // All other options keep their defaults.
  RunOptions options;
  options.library = std::move(library);
  options.summary_path = std::move(summary);
  return options;
}

}  // namespace tsca::testing
