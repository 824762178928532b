// tsca-convert: the conversion of the desktop program, for shells, batch jobs
// and pipelines.
#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/console.h"
#include "conversion/conversion_run.h"
#include "conversion/platform/io_failure.h"
#include "conversion/platform/text_file.h"
#include "conversion/run_summary.h"
#include "conversion/text/regional_settings.h"

namespace {

constexpr char kUsage[] =
    "Usage: tsca-convert [OPTIONS] [LISTING]\n"
    "Convert a TSCA inventory listing into a JCAMP-DX mass-spectral library\n"
    "and a six-line run summary.\n"
    "\n"
    "  LISTING              the listing, the agency's table or its ZIP to read\n"
    "                       (default tscainv.dat); - reads standard input\n"
    "  -o, --library FILE   the library to write (default tsca.hpj);\n"
    "                       - writes standard output\n"
    "  -s, --summary FILE   the summary to write (default tsca.txt);\n"
    "                       - writes standard output\n"
    "      --formulas FILE  molecular formulas by registry number (CSV or\n"
    "                       tab-separated) for the inventory's table\n"
    "      --report FILE    write a tab-separated report of every line not\n"
    "                       exported, and of exported lines to look at again;\n"
    "                       - writes standard output\n"
    "      --json           print the summary as one JSON object (nothing is\n"
    "                       printed with -q, or where an output goes to\n"
    "                       standard output)\n"
    "  -q, --quiet          do not print the summary after the run\n"
    "      --format FORMAT  the library's form: hpj (the default), the entries\n"
    "                       of the desktop program; or jcamp, standard\n"
    "                       JCAMP-DX that strict readers load\n"
    "      --end-records    close each hpj entry with an ##END= line (jcamp\n"
    "                       blocks always end with one)\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "Exit status: 0 success, 1 a file failure, 2 a usage error.\n"
    "\n"
    "Report bugs as the section \"Reporting problems\" of tsca's README says.\n";

std::string VersionText() {
  return std::string("tsca-convert (tsca) " TSCA_VERSION
                     "\n"
                     "Copyright (C) 2026 The tsca developers\n"
                     "License MIT: ") +
         tsca_cli::kLicenceLocation +
         ".\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

// A message on standard error: as text where that is a console that takes
// text, so that every path shows as typed; as UTF-8 bytes elsewhere.
void PrintError(const std::string& text) {
  if (tsca_cli::WriteToConsole(tsca_cli::Stream::kError, tsca_cli::ConsoleLines(text))) return;
  std::fputs(text.c_str(), stderr);
}

int UsageError(const char* problem) {
  std::string text;
  if (problem) text = std::string("tsca-convert: ") + problem + "\n";
  PrintError(text + "Try 'tsca-convert --help' for more information.\n");
  return 2;
}

// Through the converter's own file layer, so that a full disk or a closed
// pipe is reported like any other file failure, in the line ends the
// platform's terminals and pipes expect. Throws IoFailure.
void Print(std::string_view text) {
  if (tsca_cli::WriteToConsole(tsca_cli::Stream::kOutput, tsca_cli::ConsoleLines(text))) return;
  tsca::OutputFile out(tsca::StandardOutputFile(), "standard output", 4096);
  out.Write(tsca_cli::ConsoleLines(text));
  out.Close();
}

// The option getopt stopped at: a long one as it was written, without any
// value; a short one by its letter.
// What getopt_long stopped at, in glibc getopt's own words. `result` is what
// it returned (':' or '?'). C libraries differ in which of the two they
// return for a value given to an option that takes none, and in how far
// they have moved optind, so the words are chosen from the argument itself.
std::string GetoptProblem(int result, const std::vector<char*>& argv, const char* shorts) {
  const std::string given = argv[static_cast<std::size_t>(optind - 1)];
  const bool long_option = given.rfind("--", 0) == 0;
  const std::string name = given.substr(0, given.find('='));
  // A letter that is no short option was one; the long options' own values
  // are all short options or past 255.
  if (optopt > 0 && optopt < 256 && !std::strchr(shorts, optopt))
    return std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
  if (long_option && given.find('=') != std::string::npos && optopt != 0)
    return "option '" + name + "' doesn't allow an argument";
  if (result == ':') {
    if (long_option) return "option '" + name + "' requires an argument";
    return std::string("option requires an argument -- '") + static_cast<char>(optopt) + "'";
  }
  return "unrecognized option '" + name + "'";
}

// The length of the well-formed UTF-8 sequence of a non-ASCII character at
// the start of `text`, or 0 when it is not one (RFC 3629: no overlong forms,
// no surrogates, nothing past U+10FFFF).
std::size_t Utf8Sequence(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t size = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF)
    size = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    size = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    size = 4;
  else
    return 0;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  if (text.size() < size || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < size; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return size;
}

// A JSON string; a byte that is not part of well-formed UTF-8 (a path in
// another encoding) becomes U+FFFD, so that the object is always valid JSON.
std::string JsonString(std::string_view text) {
  std::string quoted = "\"";
  while (!text.empty()) {
    const unsigned char c = static_cast<unsigned char>(text[0]);
    std::size_t used = 1;
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      quoted += escape;
    } else if (c < 0x80) {
      quoted += static_cast<char>(c);
    } else if ((used = Utf8Sequence(text)) > 0) {
      quoted.append(text.substr(0, used));
    } else {
      quoted += "\xEF\xBF\xBD";
      used = 1;
    }
    text.remove_prefix(used);
  }
  return quoted + '"';
}

// The run's figures for programs: its counts, the date in ISO 8601 and the
// files.
std::string SummaryJson(const tsca::RunResult& result, const tsca::RunOptions& options) {
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", result.date.year, result.date.month,
                result.date.day);
  std::string json =
      "{" + tsca::RunCountsJson(result) +
      ", \"edition\": " + (result.edition.empty() ? "null" : "\"" + result.edition + "\"") +
      ", \"date\": \"" + date + "\"" + ", \"listing\": " + JsonString(options.listing) +
      ", \"library\": " + JsonString(options.library) +
      ", \"summary\": " + JsonString(options.summary_path) +
      ", \"report\": " + (options.line_report.empty() ? "null" : JsonString(options.line_report)) +
      "}\n";
  return json;
}

int Failure(const std::string& message) {
  PrintError("tsca-convert: " + message + "\n");
  return 1;
}

// What the command line asks for.
struct Invocation {
  tsca::RunOptions options;
  bool quiet = false;
  bool json = false;
  // --help's or --version's text, printed instead of a run.
  std::string print_only;
};

// The option whose value getopt has just taken, as it was written: a long
// one without its value, a short one by its letter.
std::string OptionWithValue(const std::vector<char*>& argv, char letter) {
  const std::size_t last = static_cast<std::size_t>(optind - 1);
  const std::string given = argv[*argv[last] == '\0' && last > 0 ? last - 1 : last];
  if (given.rfind("--", 0) == 0) return given.substr(0, given.find('='));
  return std::string("-") + letter;
}

// Fills `invocation` from the arguments. Returns 0, or the status of a usage
// error after reporting it.
int ParseArguments(std::vector<std::string> arguments, Invocation& invocation) {
  static const char kShortOptions[] = ":o:s:qh";
  enum { kEndRecords = 256, kVersion, kReport, kJson, kFormat, kFormulas };
  static const option kOptions[] = {{"library", required_argument, nullptr, 'o'},
                                    {"summary", required_argument, nullptr, 's'},
                                    {"quiet", no_argument, nullptr, 'q'},
                                    {"end-records", no_argument, nullptr, kEndRecords},
                                    {"report", required_argument, nullptr, kReport},
                                    {"formulas", required_argument, nullptr, kFormulas},
                                    {"json", no_argument, nullptr, kJson},
                                    {"format", required_argument, nullptr, kFormat},
                                    {"help", no_argument, nullptr, 'h'},
                                    {"version", no_argument, nullptr, kVersion},
                                    {nullptr, 0, nullptr, 0}};

  // getopt names the program by argv[0] in its messages.
  if (arguments.empty()) arguments.emplace_back();
  arguments[0] = "tsca-convert";
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(arguments.size());
  tsca::RunOptions& options = invocation.options;
  // A file option with an empty value would name no file at all.
  auto file_name = [&argv](std::string& target, char letter) {
    if (*optarg == '\0') {
      UsageError(("option '" + OptionWithValue(argv, letter) + "' requires a file name").c_str());
      return false;
    }
    target = optarg;
    return true;
  };
  // getopt's own messages differ between C libraries and name the program by
  // its path on some; ours are the same everywhere.
  opterr = 0;
  for (int opt; (opt = getopt_long(argc, argv.data(), kShortOptions, kOptions, nullptr)) != -1;) {
    switch (opt) {
      case 'o':
        if (!file_name(options.library, 'o')) return 2;
        break;
      case 's':
        if (!file_name(options.summary_path, 's')) return 2;
        break;
      case 'q':
        invocation.quiet = true;
        break;
      case kEndRecords:
        options.end_records = true;
        break;
      case kReport:
        if (!file_name(options.line_report, 'r')) return 2;
        break;
      case kFormulas:
        if (!file_name(options.formulas, 'f')) return 2;
        break;
      case kJson:
        invocation.json = true;
        options.count_reasons = true;
        break;
      case kFormat:
        if (std::optional<tsca::LibraryFormat> format = tsca::ParseLibraryFormat(optarg)) {
          options.format = *format;
        } else {
          return UsageError(("unknown format '" + std::string(optarg) + "'").c_str());
        }
        break;
      case 'h':
        invocation.print_only = kUsage;
        break;
      case kVersion:
        invocation.print_only = VersionText();
        break;
      default:
        return UsageError(GetoptProblem(opt, argv, kShortOptions).c_str());
    }
    if (!invocation.print_only.empty()) return 0;
  }
  if (argc - optind > 1) return UsageError("too many listings");
  if (options.end_records && options.format == tsca::LibraryFormat::kJcamp)
    return UsageError("option '--end-records' is for --format hpj only");
  if (optind < argc) {
    const std::string listing = argv[static_cast<std::size_t>(optind)];
    if (listing.empty()) return UsageError("the listing's file name is empty");
    options.listing = listing;
  }
  const int to_standard_output = (options.library == tsca::kStandardStream) +
                                 (options.summary_path == tsca::kStandardStream) +
                                 (options.line_report == tsca::kStandardStream);
  if (to_standard_output > 1)
    return UsageError(
        "only one of the library, the summary and the report can go to "
        "standard output");
  return 0;
}

// The listing as the user named it.
std::string ListingName(const tsca::RunOptions& options) {
  return options.listing == tsca::kStandardStream ? "standard input" : options.listing;
}

// Runs the conversion and prints its summary where nothing else went to
// standard output. Returns the exit status.
int Convert(const Invocation& invocation) {
  tsca::RunResult result;
  tsca::RunOptions options = invocation.options;
  // What the run waits for goes to standard error, -q or not: a run that
  // says nothing while it waits looks hung.
  options.notice = [](const std::string& text) { PrintError("tsca-convert: " + text + "\n"); };
  if (tsca::RunConversion(options, &result) == tsca::RunOutcome::InputMissing)
    return Failure(invocation.options.listing + ": " + tsca::IoMessage(tsca::kFileNotFound));
  // A warning, not a failure: the outputs stand as written, and a script
  // that converts whatever it is given keeps its status.
  if (tsca::LooksLikeNoListing(result.tally))
    PrintError("tsca-convert: " + tsca::NoListingWarning(ListingName(invocation.options)) + "\n");
  if (!invocation.options.formulas.empty() && !result.formulas_used)
    PrintError("tsca-convert: " + invocation.options.formulas +
               ": not read: the listing has formulas of its own\n");
  if (!invocation.quiet && !result.wrote_standard_output)
    Print(invocation.json ? SummaryJson(result, invocation.options) : result.summary_text);
  return 0;
}

int Run(int argc, char** argv) {
  tsca::ReserveStandardStreams();
  tsca::StartupRegionalSettings();
  Invocation invocation;
  std::optional<std::vector<std::string>> arguments = tsca_cli::Utf8Arguments(argc, argv);
  if (!arguments) return UsageError("an argument is not valid Unicode");
  if (int status = ParseArguments(std::move(*arguments), invocation)) return status;
  try {
    if (!invocation.print_only.empty()) {
      Print(invocation.print_only);
      return 0;
    }
    return Convert(invocation);
  } catch (const std::exception& error) {
    return Failure(tsca::FailureWithPath(error));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool own_console = tsca_cli::StartedInOwnConsole();
  const int status = Run(argc, argv);
  if (own_console) tsca_cli::WaitForKey();
  return status;
}
