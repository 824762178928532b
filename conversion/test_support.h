// Scratch folders and whole-file helpers for the converter's tests.
#ifndef TSCA_CONVERSION_TEST_SUPPORT_H_
#define TSCA_CONVERSION_TEST_SUPPORT_H_

#include <cstddef>
#include <memory>
#include <string>

#include "conversion/conversion_run.h"
#include "conversion/platform/text_file.h"

namespace tsca::testing {

// The size of the library entry of "RN: 1 IN: a SN: MF: C UV:".
inline constexpr std::size_t kEntrySize = 328;

// A fresh folder under the temporary directory, made the working directory
// for the object's lifetime, then removed with its contents.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

// An input of `bytes` in memory, handed over at most `most_per_read` bytes
// at a time, as a pipe may, into a buffer of 64 KiB: for the readers' cases.
std::unique_ptr<InputFile> InputOf(std::string bytes, std::size_t most_per_read = 65536,
                                   std::string name = "input");

// The default run with its outputs named otherwise.
RunOptions OptionsWritingTo(std::string library, std::string summary = SummaryFileName);

}  // namespace tsca::testing

namespace tsca {

// The helpers by their own names in every test of the conversion.
using testing::Exists;
using testing::InputOf;
using testing::kEntrySize;
using testing::OptionsWritingTo;
using testing::ReadFile;
using testing::ScratchFolder;
using testing::WriteFile;

}  // namespace tsca

#endif  // TSCA_CONVERSION_TEST_SUPPORT_H_
