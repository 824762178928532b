/*
 * Cuts a listing's fields: Substring clamps a 1-based start and count to the text, and Trim strips
 * bytes of code 32 or less from both ends.
 */
#include "conversion/text/field_text.h"

namespace tsca {

std::string_view Substring(std::string_view text, std::int64_t start, std::int64_t count) {
  const auto size = static_cast<std::int64_t>(text.size());
  if (start < 1) start = 1;
  if (text.empty() || start > size || count < 0) return {};
  // Keeps count within what remains: with size 10 and start 8, at most 10 - 8 + 1 = 3 characters
  // are taken.
  if (count > size - start + 1) count = size - start + 1;
  return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

std::string_view Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

}  // namespace tsca
