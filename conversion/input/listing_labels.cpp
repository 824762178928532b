#include "conversion/input/listing_labels.h"

#include "conversion/input/byte_scan.h"

namespace tsca {

// Every label ends in a colon and "Unspecified" starts with a "U", and both
// are rare in a listing: visiting each once finds the first occurrence of
// all five labels and both classifying texts in one pass, where seven
// searches would each stop at every occurrence of their first letter.
LineLabels ScanLabels(std::string_view line) {
  static constexpr std::string_view kUnspecified = "Unspecified";
  LineLabels labels;
  const char* text = line.data();
  const std::size_t size = line.size();
  byte_scan::ForEachOf(text, size, ':', 'U', [&](std::size_t at) {
    if (text[at] == 'U') {
      if (!labels.unspecified && line.substr(at, kUnspecified.size()) == kUnspecified)
        labels.unspecified = true;
      return;
    }
    if (at < 2) return;
    const char first = text[at - 2];
    const char second = text[at - 1];
    std::int64_t* label = nullptr;
    if (second == 'N') {
      if (first == 'R')
        label = &labels.rn;
      else if (first == 'I')
        label = &labels.in;
      else if (first == 'S')
        label = &labels.sn;
    } else if (first == 'U' && second == 'V') {
      label = &labels.uv;
    } else if (first == 'M' && second == 'F') {
      label = &labels.mf;
      if (at + 2 < size && text[at + 1] == ' ' && text[at + 2] == '(') labels.polymer = true;
    }
    if (label && *label == 0) *label = static_cast<std::int64_t>(at) - 1;
  });
  return labels;
}

}  // namespace tsca
