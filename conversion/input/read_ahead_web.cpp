// The page runs the conversion in a worker of one thread; its member was
// inflated beforehand by the browser, so there is nothing to read ahead.
#include "conversion/input/read_ahead.h"

namespace tsca {

std::unique_ptr<ByteSource> ReadAhead(std::unique_ptr<ByteSource> source) { return source; }

}  // namespace tsca
