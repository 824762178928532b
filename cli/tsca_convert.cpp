// tsca-convert: the conversion of the desktop program, for shells, batch jobs
// and pipelines.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "conversion/conversion_run.h"
#include "conversion/io_failure.h"
#include "conversion/short_date.h"

#ifndef TSCA_VERSION
#define TSCA_VERSION "0"
#endif

namespace {

constexpr char kUsage[] =
    "Usage: tsca-convert [OPTIONS] [LISTING]\n"
    "Convert a TSCA inventory listing into a JCAMP-DX mass-spectral library\n"
    "and a six-line run summary.\n"
    "\n"
    "  LISTING              the listing to read (default tscainv.dat);\n"
    "                       - reads standard input\n"
    "  -o, --library FILE   the library to write (default tsca.hpj);\n"
    "                       - writes standard output\n"
    "  -s, --summary FILE   the summary to write (default tsca.txt);\n"
    "                       - writes standard output\n"
    "  -q, --quiet          do not print the summary after the run\n"
    "      --end-records    close each library entry with an ##END= line\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "Exit status: 0 success, 1 a file failure, 2 a usage error.\n";

int UsageError(const char* problem) {
  if (problem) std::fprintf(stderr, "tsca-convert: %s\n", problem);
  std::fprintf(stderr, "Try 'tsca-convert --help' for more information.\n");
  return 2;
}

// The summary on a terminal or in a pipe reads better with plain line feeds.
void PrintSummary(const std::string& summary) {
  for (char c : summary)
    if (c != '\r') std::putchar(c);
}

}  // namespace

int main(int argc, char** argv) {
  enum { kEndRecords = 256, kVersion };
  static const option kOptions[] = {
      {"library", required_argument, nullptr, 'o'},
      {"summary", required_argument, nullptr, 's'},
      {"quiet", no_argument, nullptr, 'q'},
      {"end-records", no_argument, nullptr, kEndRecords},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0}};

  tsca::StartupRegionalSettings();
  tsca::RunOptions options;
  bool quiet = false;
  for (int opt; (opt = getopt_long(argc, argv, "o:s:qh", kOptions, nullptr)) != -1;) {
    switch (opt) {
      case 'o': options.library = optarg; break;
      case 's': options.summary = optarg; break;
      case 'q': quiet = true; break;
      case kEndRecords: options.end_records = true; break;
      case 'h': std::fputs(kUsage, stdout); return 0;
      case kVersion: std::printf("tsca-convert %s\n", TSCA_VERSION); return 0;
      default: return UsageError(nullptr);
    }
  }
  if (argc - optind > 1) return UsageError("too many listings");
  if (optind < argc) options.inventory = argv[optind];
  const bool library_out = options.library == tsca::kStandardStream;
  const bool summary_out = options.summary == tsca::kStandardStream;
  if (library_out && summary_out)
    return UsageError("the library and the summary cannot both go to standard output");

  try {
    tsca::RunReport report;
    if (tsca::RunConversion(options, &report) == tsca::RunOutcome::InputMissing) {
      std::fprintf(stderr, "tsca-convert: %s: %s\n", options.inventory.c_str(),
                   tsca::IoMessage(ENOENT).c_str());
      return 1;
    }
    if (!quiet && !library_out && !summary_out) PrintSummary(report.summary);
  } catch (const tsca::IoFailure& failure) {
    std::fprintf(stderr, "tsca-convert: %s: %s\n", failure.path().c_str(),
                 failure.what());
    return 1;
  }
  if (std::fflush(stdout) != 0) {
    std::perror("tsca-convert: standard output");
    return 1;
  }
  return 0;
}
