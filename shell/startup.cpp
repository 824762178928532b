/*
 * Reads the desktop program's arguments and runs its conversion. ReadArguments answers --help,
 * --version and unknown options, and stores at most one file name in a function-local static.
 * RunStartupConversion reads that static, so ReadArguments must be called first. With no name, the
 * conversion uses its default inputs. A named folder is resolved to its listing or its single
 * inventory, the outputs go beside the input, and a missing input becomes an IoFailure.
 */
#include "shell/startup.h"

#include <utility>

#include "cli/console.h"
#include "conversion/platform/io_failure.h"
#include "conversion/platform/native_file.h"
#include "shell/inventory_folder.h"

namespace tsca_shell {
namespace {

// The file named, or empty for the working folder's listing.
std::string& NamedListing() {
  // Shared by ReadArguments, which sets it, and RunStartupConversion, which reads it; empty means
  // no file was named.
  static std::string listing;
  return listing;
}

constexpr char kUsage[] = "Usage: tsca [FILE]\n";

std::string HelpText() {
  return std::string(kUsage) +
         "Converts the TSCA inventory listing tscainv.dat of the working folder, or FILE\n"
         "(a listing, the agency's table TSCAINV_MMYYYY.csv, or the ZIP that holds it,\n"
         "or a folder's tscainv.dat), into the JCAMP-DX library tsca.hpj and the run\n"
         "summary tsca.txt beside it.\n"
         "\n"
         "      --help     show this help and exit\n"
         "      --version  show the version and exit\n"
         "\n"
         "tsca-convert does the same from the command line, with more options.\n";
}

std::string VersionText() {
  return std::string("tsca (tsca) " TSCA_VERSION
                     "\n"
                     "Copyright (C) 2026 The tsca developers\n"
                     "License MIT: ") +
         tsca_cli::kLicenceLocation + ".\n";
}

}  // namespace

Start ReadArguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> files;
  bool options_end = false;
  // Index 0 is the program's own name and is skipped.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // After "--", every argument is a file name: "tsca -- -data.csv" names "-data.csv".
    if (!options_end && argument == "--") {
      options_end = true;
    } else if (!options_end && (argument == "--help" || argument == "-h")) {
      // The first help or version request returns at once, before any later argument is checked:
      // "--help --bogus" prints help.
      return {StartAction::kPrint, HelpText()};
    } else if (!options_end && argument == "--version") {
      return {StartAction::kPrint, VersionText()};
    } else if (!options_end && argument.size() > 1 && argument[0] == '-') {
      return {StartAction::kUsageError, "tsca: unknown option " + argument + "\n" + kUsage};
    } else {
      files.push_back(argument);
    }
  }
  // Refusing here leaves the stored name as it was.
  if (files.size() > 1)
    return {StartAction::kUsageError, "tsca: one file at most\n" + std::string(kUsage)};
  NamedListing() = files.empty() ? std::string() : files.front();
  // A default Start is kConvert with no text.
  return {};
}

namespace {

// The file a folder stands for: its listing, as if the program were
// started there, or else the one inventory in it.
std::string FolderInput(const std::string& folder) {
  // The listing's path is built beside a name inside `folder`, so it lands in the folder itself.
  const std::string listing = tsca_cli::BesideFile(folder + "/x", tsca::InventoryFileName);
  if (tsca::FileExists(listing)) return listing;
  const std::vector<std::string> found = InventoriesIn(folder);
  // found.front() is a bare name; placing it beside the listing puts it in the same folder.
  if (found.size() == 1) return tsca_cli::BesideFile(listing, found.front());
  if (found.empty()) throw tsca::IoFailure(tsca::FailureReason::kFolderWithoutInventory, folder);
  throw tsca::IoFailure(tsca::FailureReason::kFolderWithSeveral, folder,
                        {tsca::BoundedList(found)});
}

}  // namespace

tsca::RunOutcome RunStartupConversion(const Waiting& waiting) {
  const std::string& named = NamedListing();
  tsca::RunOptions options;
  options.notice = waiting.notice;
  options.still_wanted = waiting.still_wanted;
  // With no name the run's own outcome is returned unchanged.
  if (named.empty()) return tsca::RunConversion(options);
  // A path that is not a folder is taken as the file to convert.
  const std::string listing = tsca::FolderExists(named) ? FolderInput(named) : named;
  options.listing = listing;
  options.library = tsca_cli::BesideFile(listing, tsca::LibraryFileName);
  options.summary_path = tsca_cli::BesideFile(listing, tsca::SummaryFileName);
  options.refuse_unknown = true;
  // Only InputMissing is turned into a failure, a file-not-found IoFailure; every other outcome is
  // reported as Finished.
  if (tsca::RunConversion(options) == tsca::RunOutcome::InputMissing)
    throw tsca::IoFailure(tsca::FailureReason::kSystem, listing,
                          {tsca::IoMessage(tsca::kFileNotFound)});
  return tsca::RunOutcome::Finished;
}

}  // namespace tsca_shell
