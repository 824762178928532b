// The parts of the file layer that do not reach the system; the rest is in
// text_file_posix.cpp and text_file_win32.cpp.
#include "conversion/text_file.h"

#include <utility>

namespace tsca {

InputFile::InputFile(NativeFile file, bool owns_file, std::string name,
                     std::size_t buffer_size)
    : file_(file),
      owns_file_(owns_file),
      name_(std::move(name)),
      capacity_(buffer_size),
      buffer_(new char[buffer_size]),
      next_(buffer_.get()),
      end_(buffer_.get()) {}

OutputFile::OutputFile(NativeFile file, bool owns_file, std::string name,
                       std::size_t buffer_size, Unclosed unclosed)
    : file_(file),
      owns_file_(owns_file),
      unclosed_(unclosed),
      name_(std::move(name)),
      capacity_(buffer_size),
      buffer_(new char[buffer_size]) {}

void OutputFile::WriteThrough(std::string_view text) {
  while (!text.empty()) {
    std::size_t room = capacity_ - used_;
    std::size_t part = text.size() < room ? text.size() : room;
    text.copy(buffer_.get() + used_, part);
    used_ += part;
    text.remove_prefix(part);
    if (used_ == capacity_) Flush();
  }
}

}  // namespace tsca
