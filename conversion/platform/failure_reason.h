// Why a run was refused, or a file found wanting, where no call of the
// system failed: the code an IoFailure carries beside the system's error.
// The words of each are in failure_words.cpp, and nowhere else: a program
// (the page) that shows a failure in its own way maps the code.
#ifndef TSCA_CONVERSION_PLATFORM_FAILURE_REASON_H_
#define TSCA_CONVERSION_PLATFORM_FAILURE_REASON_H_

#include <string>
#include <vector>

namespace tsca {

// Each names the details its words take, in order.
enum class FailureReason {
  kSystem,  // a call failed: IoFailure::code() is the system's error

  // The listing or table as the run meets it.
  kZipFromStream,
  kNeitherListingNorTable,
  kChangedCutShort,
  kChangedGrown,
  kChangedWrittenAnew,
  kTableSeparators,
  kTableWithoutColumns,  // its columns
  kTableTwoColumns,      // how many, the column, their places
  kFormulasSeparators,
  kNoFormulaTable,
  kFormulasTwoRegistryColumns,  // how many, their names
  kFormulasTwoFormulaColumns,   // how many, their names

  // A ZIP archive's directory and records.
  kZip64FieldCut,
  kZip64SizesMissing,
  kZipDataPastEnd,
  kZipDirectoryMissing,
  kZipTwoEnds,
  kZipEndMissing,
  kZipSplit,
  kZip64DirectoryMissing,
  kZipDirectoryOutside,
  kZipDirectoryTooLarge,
  kZipFewerMembers,
  kZipDirectoryCut,
  kZipEmpty,
  kZipWithoutTable,         // what it holds
  kZipSeveralTables,        // the tables
  kZipMemberMisplaced,      // the member
  kZipLocalName,            // the member
  kZipLocalMethod,          // the member
  kZipLocalChecksum,        // the member
  kZipLocalSize,            // the member
  kZipMemberPastDirectory,  // the member
  kZipEncrypted,            // the member
  kZipTwoSizes,             // the member
  kZipMethod,               // the member, its method

  // A ZIP archive's member as it is read; each takes the member.
  kMemberHoldsMore,
  kMemberHoldsLess,
  kMemberChecksum,
  kMemberDeflatedEndsEarly,
  kMemberPastArchive,
  kMemberDeflatedNotWhole,
  kMemberNotInflated,

  // The outputs.
  kIsAnotherFile,  // what the other file is to the run, its name
  kOutputBeingRead,
  kOutputBeingWritten,
  kOutputEmptiedByAnother,
  kOutputWrittenByAnother,

  // A folder the desktop program is given.
  kFolderWithoutInventory,
  kFolderWithSeveral,  // the inventories
};

// The words of `reason` with its details in place, after the name of the
// file they are about and ": ".
std::string FailureWords(FailureReason reason, const std::vector<std::string>& details);

}  // namespace tsca

#endif  // TSCA_CONVERSION_PLATFORM_FAILURE_REASON_H_
