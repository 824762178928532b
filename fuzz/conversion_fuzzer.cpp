// libFuzzer target over the whole conversion of arbitrary bytes. The output
// is checked against a deliberately simple byte-at-a-time converter kept
// here, so the optimised reader and export are tested against code that
// shares nothing with them.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "conversion/conversion_run.h"
#include "conversion/io_failure.h"
#include "conversion/line_reader.h"
#include "conversion/text_file.h"

namespace {

struct Expected {
  std::vector<std::string> lines;
  std::string library;
  tsca::RunTally tally;
};

// 1-based, 0 when absent; a plain scan with no library help.
long long SimplePosition(const std::string& needle, const std::string& text) {
  for (std::size_t at = 0; at + needle.size() <= text.size(); ++at) {
    std::size_t k = 0;
    while (k < needle.size() && text[at + k] == needle[k]) ++k;
    if (k == needle.size()) return static_cast<long long>(at) + 1;
  }
  return 0;
}

std::string SimpleSubstring(const std::string& text, long long start, long long count) {
  std::string out;
  if (start < 1) start = 1;
  for (long long i = start; count > 0 && i <= static_cast<long long>(text.size()); ++i, --count)
    out += text[static_cast<std::size_t>(i - 1)];
  return out;
}

bool Blank(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

Expected SimpleConversion(const std::uint8_t* data, std::size_t size) {
  Expected expected;
  std::size_t i = 0;
  while (i < size && data[i] != 26) {
    std::string line;
    while (i < size && data[i] != 26 && data[i] != 10) {
      if (data[i] >= 32 && data[i] <= 126) line += static_cast<char>(data[i]);
      ++i;
    }
    if (i < size && data[i] == 10) ++i;
    expected.lines.push_back(line);
    ++expected.tally.examined;
    if (SimplePosition("MF: (", line)) {
      ++expected.tally.polymers;
      continue;
    }
    if (SimplePosition("Unspecified", line)) {
      ++expected.tally.unspecified;
      continue;
    }
    const long long rn = SimplePosition("RN:", line), in = SimplePosition("IN:", line),
                    sn = SimplePosition("SN:", line), mf = SimplePosition("MF:", line),
                    uv = SimplePosition("UV:", line);
    std::string formula = SimpleSubstring(line, mf + 4, uv - mf - 4);
    if (Blank(formula)) continue;
    if (long long dot = SimplePosition(".", formula)) {
      formula = SimpleSubstring(formula, 1, dot - 1);
      ++expected.tally.complex;
    }
    ++expected.tally.exported;
    expected.library +=
        "##TITLE=Library Entry 1 in TSCA\r\n##JCAMPDX=Revision 4.10\r\n"
        "##DATA TYPE=MASS SPECTRUM\r\n##SAMPLE DESCRIPTION= TSCA Listing\r\n"
        "##NAMES=\r\n##CAS NAME=" + SimpleSubstring(line, in + 4, sn - in - 4) +
        "\r\n##MOLFORM=" + formula +
        "\r\n##CAS REGISTRY NO=" + SimpleSubstring(line, rn + 4, in - rn - 4) +
        "\r\n##MP=-3.00000e+02\r\n##BP=-3.00000e+02\r\n##MW=\r\n"
        "##$RETENTION INDEX=0.00000e+00\r\n##$CONDENSED SPECTRUM=NO\r\n"
        "##NPOINTS=1\r\n##XYDATA=(XY..XY)\r\n  2  1000\r\n";
  }
  return expected;
}

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

std::string Path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::string ReadBack(int fd) {
  std::string bytes;
  char buffer[65536];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(got));
  return bytes;
}

// The library is exactly `entries` blocks of sixteen CR LF lines, each
// opening with the title line.
bool WholeEntries(const std::string& library, std::int64_t entries) {
  std::size_t at = 0;
  for (std::int64_t e = 0; e < entries; ++e) {
    if (library.compare(at, 31, "##TITLE=Library Entry 1 in TSCA") != 0) return false;
    for (int line = 0; line < 16; ++line) {
      std::size_t end = library.find("\r\n", at);
      if (end == std::string::npos) return false;
      at = end + 2;
    }
  }
  return at == library.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int listing = memfd_create("listing", 0);
  const int library = memfd_create("library", 0);
  const int summary = memfd_create("summary", 0);
  Check(listing >= 0 && library >= 0 && summary >= 0, "memfd_create");
  for (std::size_t done = 0; done < size;) {
    ssize_t put = write(listing, data + done, size - done);
    Check(put > 0, "write listing");
    done += static_cast<std::size_t>(put);
  }

  tsca::RunOptions options;
  options.listing = Path(listing);
  options.library = Path(library);
  options.summary = Path(summary);
  tsca::RunResult report;
  Check(tsca::RunConversion(options, &report) == tsca::RunOutcome::Finished, "finished");

  const tsca::RunTally& t = report.tally;
  Check(t.polymers + t.unspecified + t.exported <= t.examined, "kinds within examined");
  Check(t.complex <= t.exported, "complex within exported");
  const std::string written = ReadBack(library);
  Check(WholeEntries(written, t.exported), "library of whole entries");
  Check(ReadBack(summary) == report.summary, "summary file");

  const Expected expected = SimpleConversion(data, size);
  Check(written == expected.library, "library equals the simple converter's");
  Check(t.examined == expected.tally.examined && t.polymers == expected.tally.polymers &&
            t.unspecified == expected.tally.unspecified &&
            t.exported == expected.tally.exported && t.complex == expected.tally.complex,
        "counts equal the simple converter's");

  // The run's buffers are larger than most inputs; read the same bytes again
  // through a tiny buffer so that lines also cross refills.
  lseek(listing, 0, SEEK_SET);
  tsca::InputFile small(listing, "listing", 1 + (size ? data[0] % 64 : 0));
  std::vector<std::string> lines;
  std::string scratch;
  while (tsca::InventoryHasMoreData(small))
    lines.emplace_back(tsca::ReadInventoryLine(small, scratch));
  Check(lines == expected.lines, "lines through a small buffer");

  close(listing);
  close(library);
  close(summary);
  return 0;
}
