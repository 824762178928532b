// The labels of a line of the listing ("RN:", "IN:", "SN:", "MF:", "UV:"),
// by which its fields are cut out.
#ifndef TSCA_CONVERSION_INPUT_LISTING_LABELS_H_
#define TSCA_CONVERSION_INPUT_LISTING_LABELS_H_

#include <cstdint>
#include <string_view>

namespace tsca {

// Where the labels first occur in a line (1-based, 0 when absent), and
// whether the line holds "MF: (" (a polymer) or "Unspecified" anywhere.
struct LineLabels {
  std::int64_t rn = 0;
  std::int64_t in = 0;
  std::int64_t sn = 0;
  std::int64_t mf = 0;
  std::int64_t uv = 0;
  bool polymer = false;
  bool unspecified = false;
};

// Finds all of LineLabels in one pass over `line`.
LineLabels ScanLabels(std::string_view line);

}  // namespace tsca

#endif  // TSCA_CONVERSION_INPUT_LISTING_LABELS_H_
