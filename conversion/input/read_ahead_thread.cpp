#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "conversion/input/read_ahead.h"

namespace tsca {
namespace {

constexpr std::size_t kSlotSize = 256 * 1024;
// Enough for the reader to stay ahead while the caller works through one.
constexpr std::size_t kSlots = 4;

class ReadAheadSource : public ByteSource {
 public:
  explicit ReadAheadSource(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {
    for (Slot& slot : slots_) slot.data.reset(new char[kSlotSize]);
    reader_ = std::thread([this] { Fill(); });
  }

  ~ReadAheadSource() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    reader_.join();
  }

  ReadAheadSource(const ReadAheadSource&) = delete;
  ReadAheadSource& operator=(const ReadAheadSource&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    if (taken_ == 0) {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return filled_ > 0 || ended_; });
      if (filled_ == 0) {
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
        return 0;
      }
    }
    // The slot at the head is the caller's alone until it is given back.
    Slot& slot = slots_[head_];
    const std::size_t part = std::min(size, slot.size - taken_);
    std::memcpy(buffer, slot.data.get() + taken_, part);
    taken_ += part;
    if (taken_ == slot.size) {
      taken_ = 0;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        head_ = (head_ + 1) % kSlots;
        --filled_;
      }
      changed_.notify_all();
    }
    return part;
  }

 private:
  struct Slot {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
  };

  // The reader's thread: fills each free slot whole, or up to the end.
  void Fill() {
    for (;;) {
      std::size_t tail = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return filled_ < kSlots || stop_; });
        if (stop_) return;
        tail = tail_;
      }
      Slot& slot = slots_[tail];
      std::size_t got = 0;
      bool end = false;
      std::exception_ptr failure;
      try {
        while (got < kSlotSize) {
          const std::size_t part = source_->Read(slot.data.get() + got, kSlotSize - got);
          if (part == 0) {
            end = true;
            break;
          }
          got += part;
        }
      } catch (...) {
        failure = std::current_exception();
        end = true;
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // What was read before a failure is the caller's first.
        if (got > 0) {
          slot.size = got;
          tail_ = (tail_ + 1) % kSlots;
          ++filled_;
        }
        if (end) {
          ended_ = true;
          failure_ = failure;
        }
      }
      changed_.notify_all();
      if (end) return;
    }
  }

  std::unique_ptr<ByteSource> source_;
  Slot slots_[kSlots];
  std::mutex mutex_;
  std::condition_variable changed_;
  // Under mutex_: the slots filled and not given back, from head_ on.
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
  bool stop_ = false;
  std::exception_ptr failure_;
  // The caller's: how much of the head slot it has taken.
  std::size_t taken_ = 0;
  std::thread reader_;
};

}  // namespace

std::unique_ptr<ByteSource> ReadAhead(std::unique_ptr<ByteSource> source) {
  return std::make_unique<ReadAheadSource>(std::move(source));
}

}  // namespace tsca
