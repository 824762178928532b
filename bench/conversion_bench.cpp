// Micro-benchmarks of the line reader and the entry export, in bytes of
// listing per second. The listing is the bundled sample repeated to 8 MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/input/line_reader.h"
#include "conversion/library/library_entry.h"
#include "conversion/platform/text_file.h"

namespace {

// Built once, on the first call, by appending the whole sample until the total reaches 8 MiB (8u
// << 20 = 8388608 bytes), so it is a whole number of samples and may run past 8 MiB.
const std::string& Listing() {
  static const std::string listing = [] {
    std::ifstream in(TSCA_SOURCE_DIR "/examples/tscainv.dat", std::ios::binary);
    std::ostringstream sample;
    sample << in.rdbuf();
    std::string bytes;
    while (bytes.size() < (8u << 20)) bytes += sample.str();
    return bytes;
  }();
  return listing;
}

void BM_ReadInventoryLine(benchmark::State& state) {
  const std::string& listing = Listing();
  // An in-memory file lets the reader run on a real descriptor without a disk's timing.
  const int fd = memfd_create("listing", 0);
  if (write(fd, listing.data(), listing.size()) != static_cast<ssize_t>(listing.size()))
    state.SkipWithError("cannot fill the listing");
  std::string scratch;
  for (auto _ : state) {
    // The previous pass left the offset at the end of the file; without the rewind, later
    // iterations would read no lines.
    lseek(fd, 0, SEEK_SET);
    tsca::InputFile file(fd, "listing", 102400);
    std::size_t lines = 0;
    while (tsca::InventoryHasMoreData(file)) {
      // DoNotOptimize keeps each line read, so the compiler cannot drop the call as unused.
      benchmark::DoNotOptimize(tsca::ReadInventoryLine(file, scratch));
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
  close(fd);
  // For example, 10 iterations over an 8 MiB listing count 80 MiB.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * listing.size()));
}
BENCHMARK(BM_ReadInventoryLine);

// Lines as the reader delivers them, without CR LF.
std::vector<std::string> Lines() {
  std::vector<std::string> lines;
  std::istringstream in(Listing());
  for (std::string line; std::getline(in, line);) {
    // getline has already dropped the LF, and only one trailing CR is removed.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void BM_ExportLibraryEntry(benchmark::State& state) {
  const std::vector<std::string> lines = Lines();
  std::size_t bytes = 0;
  // The 2 adds back the CR LF that Lines stripped, so the rate is in bytes of the listing itself.
  for (const std::string& line : lines) bytes += line.size() + 2;
  // Entries written to the null device are thrown away, so the run measures the export and the
  // writes, not storage.
  const int null = open("/dev/null", O_WRONLY);
  tsca::OutputFile library(null, "/dev/null", 102400);
  for (auto _ : state)
    for (const std::string& line : lines)
      benchmark::DoNotOptimize(tsca::ExportLibraryEntry(line, library));
  // Closed only once, after the timed loop, so the close is not part of any iteration.
  library.Close();
  close(null);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ExportLibraryEntry);

void BM_ScanLabels(benchmark::State& state) {
  const std::vector<std::string> lines = Lines();
  std::size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size() + 2;
  for (auto _ : state)
    for (const std::string& line : lines) benchmark::DoNotOptimize(tsca::ScanLabels(line));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ScanLabels);

}  // namespace

BENCHMARK_MAIN();
