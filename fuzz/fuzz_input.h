#ifndef QK_FUZZ_INPUT_H
#define QK_FUZZ_INPUT_H

// Reading a fuzz input as a stream of small decisions, and the check that stops a run.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "qktoolbox.h"

// Stops the run with a crash the fuzzer records, in every build mode.
inline void check(bool condition) {
    if (!condition) __builtin_trap();
}

// The input's bytes taken one decision at a time; past the end every read gives 0.
class FuzzInput {
  public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
    // A value in [low, high], both included.
    int in(int low, int high) { return low + static_cast<int>(word() % (high - low + 1)); }
    // A coordinate near the range [0, limit]: mostly inside, sometimes just past either
    // end, now and then far outside.
    int near(int limit) {
        switch (byte() % 8) {
            case 0:
                return -in(1, 3);
            case 1:
                return limit + in(0, 3);
            case 2:
                return static_cast<int16_t>(word()) * 4;
            default:
                return in(0, limit);
        }
    }

    // An index for a container of `count` elements: mostly one inside it, sometimes -1,
    // `count` itself or an extreme value.
    int index(int count) {
        switch (byte() % 6) {
            case 0:
                return -1;
            case 1:
                return count;
            case 2:
                return byte() & 1 ? INT_MAX : INT_MIN;
            default:
                return count > 0 ? in(0, count - 1) : 0;
        }
    }

    // A binary image of the given size whose bytes, padding included, come from the
    // input (0 past its end).
    _qk_image* image(int width, int height) {
        _qk_image* image = QKImageGenerateEmpty(static_cast<unsigned short>(width),
                                                static_cast<unsigned short>(height), 0, 300, 300);
        check(image != nullptr);
        for (int i = 0; i < image->line_bytes * height; ++i)
            image->buffer[i] = byte();
        return image;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

#endif
