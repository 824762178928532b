// The library as standard JCAMP-DX, for strict readers: one MASS SPECTRUM
// block with a one-peak PEAK TABLE per exported substance, its name, formula
// and registry number trimmed, all inside one LINK block whose count is
// filled in when the library is done, in lines of at most 80 characters
// (a longer value goes on over lines of its own, each line break standing
// for a blank of the value, or, inside a word longer than a line, for
// nothing), and "$$" comment lines at the end that say what it is.
#ifndef TSCA_CONVERSION_LIBRARY_JCAMP_LIBRARY_H_
#define TSCA_CONVERSION_LIBRARY_JCAMP_LIBRARY_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/platform/text_file.h"
#include "conversion/substance_record.h"

namespace tsca {

// The "$$" comment lines, CR LF each, that end every library with a block
// (and the empty one): what the library is, for whoever opens it as text.
std::string_view JcampLibraryNote();

class JcampLibrary {
 public:
  // Starts the library in `library`, which must be empty. Where the file
  // can be written again at its start (`rewritable`: a regular file this run
  // opened and emptied), the blocks go inside a LINK block; elsewhere
  // (standard output, a pipe) they are simply concatenated. Throws
  // IoFailure.
  // `edition` is the inventory's ("12/2026"), written in the library's
  // first block where it is not empty.
  JcampLibrary(OutputFile& library, bool rewritable, std::string_view edition = {});

  static constexpr bool kWantsRecord = true;

  // Writes the block for `record`, or nothing when it is NotExported, and
  // gives its result. Beside the entry's fields the block carries the
  // synonym; the molecular weight, exact and nominal masses of the formula
  // ##MOLFORM holds, where it has them (conversion/chemistry/formula.h); and where the
  // formula was cut, the formula as listed and its whole weight where every
  // part has one. A formula that lost a byte has no masses. Throws
  // IoFailure.
  ExportResult Write(const SubstanceRecord& record);

  // Closes the LINK block and fills in its count, or, where no block was
  // written, leaves one empty block instead; the file itself stays open.
  // Throws IoFailure.
  void Finish();

 private:
  void WriteRecord(std::string_view label, std::string_view value);
  void WriteEdition();
  void WriteNumber(std::string_view label, double value, int decimals);

  OutputFile& library_;
  bool linked_;
  std::string edition_;
  std::int64_t blocks_ = 0;
};

}  // namespace tsca

#endif  // TSCA_CONVERSION_LIBRARY_JCAMP_LIBRARY_H_
