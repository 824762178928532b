// The library as standard JCAMP-DX, for strict readers: one MASS SPECTRUM
// block with a one-peak PEAK TABLE per exported substance, its name, formula
// and registry number trimmed, all inside one LINK block whose count is
// filled in when the library is done.
#ifndef TSCA_CONVERSION_JCAMP_LIBRARY_H_
#define TSCA_CONVERSION_JCAMP_LIBRARY_H_

#include <cstdint>
#include <string_view>

#include "conversion/library_entry.h"
#include "conversion/text_file.h"

namespace tsca {

// The comment on the first JCAMP-DX version line of every library, blank
// and "$$" first.
std::string_view JcampLibraryNote();

class JcampLibrary {
 public:
  // Starts the library in `library`, which must be empty. Where the file
  // can be written again at its start (`rewritable`: a regular file this run
  // opened and emptied), the blocks go inside a LINK block; elsewhere
  // (standard output, a pipe) they are simply concatenated. Throws
  // IoFailure.
  JcampLibrary(OutputFile& library, bool rewritable);

  // Writes the block for `entry`, cut out of `line` whose labels are
  // `labels`, or nothing when it is NotExported, and gives its result. Beside
  // the entry's fields the block carries the synonym (the text from "SN:" to
  // "MF:"), the formula as listed where it was cut, and the molecular
  // weight, exact and nominal masses where the listed formula has them
  // (conversion/formula.h). Throws IoFailure.
  ExportResult Write(const LibraryEntry& entry, std::string_view line, const LineLabels& labels);

  // Closes the LINK block and fills in its count, or, where no block was
  // written, leaves one empty block instead; the file itself stays open.
  // Throws IoFailure.
  void Finish();

 private:
  void WriteValue(std::string_view value);
  void WriteNumber(double value, int decimals);

  OutputFile& library_;
  bool linked_;
  std::int64_t blocks_ = 0;
};

}  // namespace tsca

#endif  // TSCA_CONVERSION_JCAMP_LIBRARY_H_
