// For tests only: an implementation of native_file.h (native_file_fault.cpp)
// that keeps its files in memory, records every call, and fails the calls a
// test names, so that a test can break every promise the layers above make:
// a failure at any call, a write that reaches the file only in part, the
// sizes and order of reads and writes. A test executable links it in place
// of the platform's own; it has no standard streams.
#ifndef TSCA_CONVERSION_PLATFORM_FAULT_FILE_SYSTEM_H_
#define TSCA_CONVERSION_PLATFORM_FAULT_FILE_SYSTEM_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tsca::fault {

enum class Op {
  kOpenForReading,
  kOpenForWriting,
  kRead,
  kWrite,
  kWriteAt,
  kTruncate,
  kLock,
  kQuery,
  kSync,
  kSyncFolder,
  kClose,
  kRemove,
};

struct Call {
  Op op;
  // The path the file was opened by.
  std::string name;
  // Bytes asked for (reads) or given (writes); 0 for other calls.
  std::size_t size;
};

// Forgets every file, call and fault.
void Reset();

// Puts a file of `bytes` at `name`, replacing any.
void PutFile(const std::string& name, std::string bytes);

// The bytes of the file at `name`, or nothing when there is none.
std::optional<std::string> FileBytes(const std::string& name);

// Every call made since the last Reset, in order.
const std::vector<Call>& Calls();

// The calls of `op` on the file at `name`.
std::vector<Call> CallsOf(Op op, const std::string& name);

// The `n`th call from the last Reset on (1: the first) fails with the errno
// value `error`; a write lets `partial` of its bytes reach the file first
// and reports them written.
void FailCall(std::size_t n, int error, std::size_t partial = 0);

// Just before the `n`th call, the file at `name` comes to hold `bytes`, as
// when another program writes it: every open description of it sees them.
void ChangeFileBefore(std::size_t n, const std::string& name, std::string bytes);

}  // namespace tsca::fault

#endif  // TSCA_CONVERSION_PLATFORM_FAULT_FILE_SYSTEM_H_
