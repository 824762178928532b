// The words of every refusal the run makes itself, in one table; the
// system's errors have theirs in each platform's IoMessage.
#include <string_view>

#include "conversion/platform/failure_reason.h"

namespace tsca {
namespace {

using R = FailureReason;

// One row of the table: a reason and its words, where %1, %2 and %3 are replaced by the first,
// second and third detail the caller passes.
struct Words {
  FailureReason reason;
  std::string_view words;  // %1, %2, %3: the details
};

// The rows need not follow the enum's order, since FailureWords searches them all; a reason with
// no row reads "failed", and where a reason had two rows the later one would win, as the search
// never stops early.
constexpr Words kWords[] = {
    {R::kSystem, "%1"},
    {R::kZipFromStream, "is a ZIP archive, which is read only from a file: name the file itself"},
    {R::kNeitherListingNorTable,
     "is neither a listing (RN: ... IN: ... MF: ...) nor an inventory table (CSV with the columns"
     " CASRN and ChemName), nor a ZIP archive holding one"},
    {R::kChangedCutShort,
     "changed while the run read it (cut short): convert it again once no program writes it"},
    {R::kChangedGrown,
     "changed while the run read it (grown): convert it again once no program writes it"},
    {R::kChangedWrittenAnew,
     "changed while the run read it (written anew): convert it again once no program writes it"},
    {R::kTableSeparators,
     "is a table whose header reads as the inventory's columns split by more than one separator"
     " (comma, semicolon, tab): save it again with one"},
    {R::kTableWithoutColumns,
     "is a table without the inventory's columns CASRN and ChemName (its columns: %1)"},
    {R::kTableTwoColumns, "is a table with %1 columns %2 (columns %3): keep the one to convert"},
    {R::kFormulasSeparators,
     "is a table whose header reads as a table of formulas split by more than one separator"
     " (comma, semicolon, tab): save it again with one"},
    {R::kNoFormulaTable,
     "is no table of formulas: it needs a column of registry numbers (CASRN, CAS, CAS_RN, CAS"
     " Number, ...) and one of formulas (MOLECULAR_FORMULA, Formula, MF, ...)"},
    {R::kFormulasTwoRegistryColumns,
     "is a table of formulas with %1 columns of registry numbers (%2): keep the one to join by"},
    {R::kFormulasTwoFormulaColumns,
     "is a table of formulas with %1 columns of formulas (%2): keep the one to join by"},
    {R::kZip64FieldCut, "is damaged: a ZIP64 field is cut short"},
    {R::kZip64SizesMissing, "is damaged: a member's ZIP64 sizes are missing"},
    {R::kZipDataPastEnd, "is cut short: a member's data runs past its end"},
    {R::kZipDirectoryMissing, "is a ZIP archive cut short: its directory is missing"},
    {R::kZipTwoEnds,
     "is a ZIP archive with two ends of its directory, which readers may read as two archives:"
     " it is damaged or made to mislead"},
    {R::kZipEndMissing,
     "is a ZIP archive cut short or damaged: the end of its directory is missing"},
    {R::kZipSplit, "is one part of a ZIP archive split over several files"},
    {R::kZip64DirectoryMissing, "is damaged: its ZIP64 directory is missing"},
    {R::kZipDirectoryOutside,
     "is a ZIP archive cut short or damaged: its directory lies outside it"},
    {R::kZipDirectoryTooLarge, "is a ZIP archive with a directory too large to be the inventory's"},
    {R::kZipFewerMembers, "is damaged: its directory holds fewer members than it says"},
    {R::kZipDirectoryCut, "is damaged: its directory is cut short"},
    {R::kZipEmpty,
     "is a ZIP archive without the inventory's table TSCAINV_*.csv (it holds nothing)"},
    {R::kZipWithoutTable,
     "is a ZIP archive without the inventory's table TSCAINV_*.csv (it holds %1)"},
    {R::kZipSeveralTables,
     "is a ZIP archive with several inventory tables (%1): unpack the one to convert"},
    {R::kZipMemberMisplaced, "is damaged: %1 is not where its directory says"},
    {R::kZipLocalName,
     "is damaged or made to mislead: the name of %1 in its local header is not its directory's"},
    {R::kZipLocalMethod,
     "is damaged or made to mislead: the method of %1 in its local header is not its directory's"},
    {R::kZipLocalChecksum,
     "is damaged or made to mislead: the checksum of %1 in its local header is not its"
     " directory's"},
    {R::kZipLocalSize,
     "is damaged or made to mislead: the size of %1 in its local header is not its directory's"},
    {R::kZipMemberPastDirectory,
     "is cut short or damaged: %1 runs past where the archive's directory starts"},
    {R::kZipEncrypted, "%1 is encrypted, which this program does not read"},
    {R::kZipTwoSizes, "is damaged: %1 is stored with two sizes"},
    {R::kZipMethod, "%1 is compressed by a method this program does not read (%2)"},
    {R::kMemberHoldsMore, "%1 holds more than the archive's directory says"},
    {R::kMemberHoldsLess, "%1 holds less than the archive's directory says"},
    {R::kMemberChecksum, "%1 is damaged: its checksum does not match"},
    {R::kMemberDeflatedEndsEarly, "%1 is cut short: its deflated data ends before the member does"},
    {R::kMemberPastArchive, "%1 is cut short: its data runs past the archive's end"},
    {R::kMemberDeflatedNotWhole, "%1 is damaged: its deflated data is not whole"},
    {R::kMemberNotInflated, "%1 was not inflated by the page"},
    {R::kIsAnotherFile, "is the %1 %2 itself"},
    {R::kOutputBeingRead, "is being read by another program"},
    {R::kOutputBeingWritten, "is being written by another run"},
    {R::kOutputEmptiedByAnother, "was emptied or cut by another program while the run wrote it"},
    {R::kOutputWrittenByAnother,
     "was written by another program while the run wrote it: what it holds is not the run's"},
    {R::kFolderWithoutInventory,
     "is a folder without the listing tscainv.dat, nor an inventory table (TSCAINV_*.csv) or a ZIP"
     " that holds one"},
    {R::kFolderWithSeveral,
     "is a folder without the listing tscainv.dat but with several inventories (%1): name one of"
     " them"},
};

}  // namespace

// Finds the reason's words, then copies them one character at a time, putting each given detail in
// place of its placeholder.
std::string FailureWords(FailureReason reason, const std::vector<std::string>& details) {
  // Kept only when no row names the reason; the test over every reason checks that none falls back
  // to it.
  std::string_view words = "failed";
  // A linear search over every row, run once for each message built.
  for (const Words& entry : kWords)
    if (entry.reason == reason) words = entry.words;
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // The placeholder's detail index: '%' and the character after it give that character minus
    // '1', so "%1" is 0 and "%3" is 2; a '%' that ends the words, and any character that is not
    // '%', give 9.
    const std::size_t detail = i + 1 < words.size() && words[i] == '%' ? words[i + 1] - '1' : 9;
    // A '%' before a character below '1' gives a negative number, which as size_t exceeds any
    // count of details and so is copied; a placeholder beyond the details passed stays too, so
    // kZipMethod given only the member keeps its "%2".
    if (detail < details.size()) {
      text += details[detail];
      // Skips the digit, so the loop's own increment moves past the whole placeholder: "with %1
      // columns" and {"2"} give "with 2 columns".
      ++i;
    } else {
      // Text outside placeholders, and a placeholder whose detail is missing, is copied unchanged.
      text += words[i];
    }
  }
  return text;
}

}  // namespace tsca
