/*
 * Converts between UTF-8 and UTF-16 with the Win32 code-page calls, each in two passes: a call
 * with no buffer measures the result, and a second fills a string of exactly that size. The error
 * flags make invalid input fail the measuring call, so the result is nullopt rather than text with
 * replacement characters.
 */
#include <windows.h>

#include "conversion/platform/wide_text.h"

namespace tsca {

std::optional<std::wstring> WideFromUtf8(std::string_view utf8) {
  // A zero-length conversion call returns 0, which would read as failure, so empty input returns
  // early.
  if (utf8.empty()) return std::wstring();
  // The length is passed explicitly, so no terminator is read or added to the result.
  const int length = static_cast<int>(utf8.size());
  const int size =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
  if (size <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), size);
  return wide;
}

std::optional<std::string> Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int length = static_cast<int>(wide.size());
  const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length, nullptr,
                                       0, nullptr, nullptr);
  if (size <= 0) return std::nullopt;
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length, utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

}  // namespace tsca
