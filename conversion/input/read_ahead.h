// A source read ahead of its caller, so that the work of producing its
// bytes (a ZIP member's inflate and checksum) runs beside the conversion
// instead of on its path.
#ifndef TSCA_CONVERSION_INPUT_READ_AHEAD_H_
#define TSCA_CONVERSION_INPUT_READ_AHEAD_H_

#include <memory>

#include "conversion/platform/text_file.h"

namespace tsca {

// The bytes of `source`, in order, read on a thread of its own into a few
// buffers of 256 KiB ahead of the caller (read_ahead_thread.cpp), or read
// as they are asked for where the platform runs one thread
// (read_ahead_web.cpp). A failure of `source` reaches the caller where its
// bytes would have: after every byte read before it. Destroying the result
// stops the thread.
std::unique_ptr<ByteSource> ReadAhead(std::unique_ptr<ByteSource> source);

}  // namespace tsca

#endif  // TSCA_CONVERSION_INPUT_READ_AHEAD_H_
