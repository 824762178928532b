// tsca-convert: the conversion of the desktop program, for shells, batch jobs
// and pipelines.
#include <getopt.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include <vector>

#include "cli/console.h"
#include "conversion/conversion_run.h"
#include "conversion/io_failure.h"
#include "conversion/short_date.h"
#include "conversion/text_file.h"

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
    "      --report FILE    write a tab-separated report of every line not\n"
    "                       exported, and of exported lines to look at again;\n"
    "                       - writes standard output\n"
    "      --json           print the summary as one JSON object\n"
    "  -q, --quiet          do not print the summary after the run\n"
    "      --format FORMAT  the library's form: hpj (the default), the entries\n"
    "                       of the desktop program; or jcamp, standard\n"
    "                       JCAMP-DX that strict readers load\n"
    "      --end-records    close each hpj entry with an ##END= line\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "Exit status: 0 success, 1 a file failure, 2 a usage error.\n";

constexpr char kVersionText[] =
    "tsca-convert " TSCA_VERSION "\n"
    "Copyright (C) 2026 The tsca developers\n"
    "License MIT: the file LICENSE of the sources, or the package's copyright file.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

int UsageError(const char* problem) {
  if (problem) std::fprintf(stderr, "tsca-convert: %s\n", problem);
  std::fprintf(stderr, "Try 'tsca-convert --help' for more information.\n");
  return 2;
}

// Through the converter's own file layer, so that a full disk or a closed
// pipe is reported like any other file failure, in the line ends the
// platform's terminals and pipes expect. Throws IoFailure.
void Print(std::string_view text) {
  tsca::OutputFile out(tsca::StandardOutputFile(), "standard output", 4096);
  out.Write(tsca_cli::ConsoleLines(text));
  out.Close();
}

// The option getopt stopped at: a long one as it was written, without any
// value; a short one by its letter.
std::string Offending(const std::vector<std::string>& arguments) {
  const std::string& last = arguments[static_cast<std::size_t>(optind - 1)];
  if (last.rfind("--", 0) == 0) return last.substr(0, last.find('='));
  return std::string("-") + static_cast<char>(optopt);
}

std::string JsonString(std::string_view text) {
  std::string quoted = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      quoted += escape;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + '"';
}

// The run's figures for programs: the five counts, the lines the summary has
// no row for, the date in ISO 8601 and the files.
std::string SummaryJson(const tsca::RunReport& report, const tsca::RunOptions& options) {
  const tsca::RunTally& t = report.tally;
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", report.date.year, report.date.month,
                report.date.day);
  std::string json = "{\"exported\": " + std::to_string(t.exported) +
                     ", \"polymers\": " + std::to_string(t.polymers) +
                     ", \"complex\": " + std::to_string(t.complex) +
                     ", \"unspecified\": " + std::to_string(t.unspecified) +
                     ", \"examined\": " + std::to_string(t.examined) +
                     ", \"not_exported_no_formula\": " +
                     std::to_string(t.examined - t.polymers - t.unspecified - t.exported) +
                     ", \"date\": \"" + date + "\"" +
                     ", \"listing\": " + JsonString(options.inventory) +
                     ", \"library\": " + JsonString(options.library) +
                     ", \"summary\": " + JsonString(options.summary) +
                     ", \"report\": " +
                     (options.report.empty() ? "null" : JsonString(options.report)) + "}\n";
  return json;
}

int Failure(const std::string& report) {
  std::fprintf(stderr, "tsca-convert: %s\n", report.c_str());
  return 1;
}

}  // namespace

int main(int argc_given, char** argv_given) {
  enum { kEndRecords = 256, kVersion, kReport, kJson, kFormat };
  static const option kOptions[] = {
      {"library", required_argument, nullptr, 'o'},
      {"summary", required_argument, nullptr, 's'},
      {"quiet", no_argument, nullptr, 'q'},
      {"end-records", no_argument, nullptr, kEndRecords},
      {"report", required_argument, nullptr, kReport},
      {"json", no_argument, nullptr, kJson},
      {"format", required_argument, nullptr, kFormat},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0}};

  tsca::ReserveStandardStreams();
  tsca::StartupRegionalSettings();
  std::vector<std::string> arguments = tsca_cli::Utf8Arguments(argc_given, argv_given);
  // getopt names the program by argv[0] in its messages.
  if (arguments.empty()) arguments.emplace_back();
  arguments[0] = "tsca-convert";
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(arguments.size());
  tsca::RunOptions options;
  bool quiet = false;
  bool json = false;
  const char* print_only = nullptr;
  // getopt's own messages differ between C libraries and name the program by
  // its path on some; ours are the same everywhere.
  opterr = 0;
  for (int opt; (opt = getopt_long(argc, argv.data(), ":o:s:qh", kOptions, nullptr)) != -1;) {
    switch (opt) {
      case 'o': options.library = optarg; break;
      case 's': options.summary = optarg; break;
      case 'q': quiet = true; break;
      case kEndRecords: options.end_records = true; break;
      case kReport: options.report = optarg; break;
      case kJson: json = true; break;
      case kFormat:
        if (std::string_view(optarg) == "hpj") {
          options.format = tsca::LibraryFormat::kHpj;
        } else if (std::string_view(optarg) == "jcamp") {
          options.format = tsca::LibraryFormat::kJcamp;
        } else {
          return UsageError(("unknown format '" + std::string(optarg) + "'").c_str());
        }
        break;
      case 'h': print_only = kUsage; break;
      case kVersion: print_only = kVersionText; break;
      case ':':
        return UsageError(("option '" + Offending(arguments) + "' requires an argument").c_str());
      default:
        return UsageError(("unrecognized option '" + Offending(arguments) + "'").c_str());
    }
    if (print_only) break;
  }

  try {
    if (print_only) {
      Print(print_only);
      return 0;
    }
    if (argc - optind > 1) return UsageError("too many listings");
    if (optind < argc) options.inventory = argv[optind];
    const int to_standard_output = (options.library == tsca::kStandardStream) +
                                   (options.summary == tsca::kStandardStream) +
                                   (options.report == tsca::kStandardStream);
    if (to_standard_output > 1)
      return UsageError("only one of the library, the summary and the report can go to "
                        "standard output");

    tsca::RunReport report;
    if (tsca::RunConversion(options, &report) == tsca::RunOutcome::InputMissing)
      return Failure(options.inventory + ": " + tsca::IoMessage(tsca::kFileNotFound));
    if (!quiet && to_standard_output == 0)
      Print(json ? SummaryJson(report, options) : report.summary);
  } catch (const std::exception& error) {
    return Failure(tsca::FailureReport(error));
  }
  return 0;
}
