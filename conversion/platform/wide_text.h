// UTF-8 and Windows' UTF-16 into each other, for the Win32 files only.
#ifndef TSCA_CONVERSION_PLATFORM_WIDE_TEXT_H_
#define TSCA_CONVERSION_PLATFORM_WIDE_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

namespace tsca {

// `utf8` as UTF-16; empty when it is not valid UTF-8, which would otherwise
// name another file or show other text than the one meant.
std::optional<std::wstring> WideFromUtf8(std::string_view utf8);

// `wide` as UTF-8; empty when it holds an unpaired surrogate.
std::optional<std::string> Utf8FromWide(std::wstring_view wide);

}  // namespace tsca

#endif  // TSCA_CONVERSION_PLATFORM_WIDE_TEXT_H_
