// The CRC-32 of ZIP archives, gzip and PNG (IEEE 802.3, reflected), four
// bytes at a time from tables, the same in every program: the check of a
// ZIP member's bytes, and of what a run wrote to a file another program
// could also write.
#ifndef TSCA_CONVERSION_PLATFORM_CRC32_H_
#define TSCA_CONVERSION_PLATFORM_CRC32_H_

#include <cstdint>
#include <string_view>

namespace tsca {

// The CRC-32 continued over `bytes` from `crc` (0 to start).
std::uint32_t Crc32(std::uint32_t crc, std::string_view bytes);

// The same CRC-32 as the platform's fastest library computes it: ISA-L's
// or zlib's, with the ZIP's inflate (zip_inflate_*.cpp); Crc32 in the page.
std::uint32_t FastCrc32(std::uint32_t crc, std::string_view bytes);

}  // namespace tsca

#endif  // TSCA_CONVERSION_PLATFORM_CRC32_H_
