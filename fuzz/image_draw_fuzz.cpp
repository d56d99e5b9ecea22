// Fuzz target for drawing into images and reading rectangles out: a random sequence of
// pixel, stripe, line, filled rectangle, frame, byte block, component, fill, column cut
// and read-out operations with shapes around and across the image's edges, each applied
// to the image and to a reference copy by the pixel rules. The two must agree byte for
// byte after every step, padding bits included, and the read-outs must match.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "image_reference.h"
#include "qktoolbox.h"

namespace {

namespace ref = image_reference;

// The component drawing rule: each run shifted by the offsets, rows outside the image
// and runs starting left of it skipped, runs cut at the right edge.
void reference_cc(_qk_image* image, const std::vector<_qk_cc_run>& runs, long long dx, long long dy,
                  bool set) {
    for (const _qk_cc_run& run : runs) {
        // The offsets are subtracted and the end column is exclusive: a run of columns 10 to 14 on
        // row 5 with dx 3 and dy 2 sets columns 7 to 10 of row 3, with column 11 untouched.
        const long long row = run.row - dy, start = run.start - dx;
        long long end = run.end - dx;
        // The left edge is not treated like the right one. A run from 2 to 20 with dx 5 would
        // start at -3 and is dropped whole, although its columns 0 to 14 would be visible.
        if (row < 0 || row >= image->height || start < 0) continue;
        if (end > image->width) end = image->width;
        for (long long x = start; x < end; ++x)
            ref::PutBit(image->line_table[row], static_cast<int>(x), set);
    }
}

// The cut rule: the kept columns move to column 0 and every other bit of a line is 0.
void reference_cut(_qk_image* image, int left_cut, int right_cut) {
    // Cuts that would leave no column change nothing, neither the bits nor the width.
    if (left_cut + right_cut >= image->width) return;
    const int kept = image->width - left_cut - right_cut;
    for (int y = 0; y < image->height; ++y) {
        unsigned char* line = image->line_table[y];
        // The kept bits are copied out first because source and destination lie in the same line.
        std::vector<bool> bits(kept);
        for (int x = 0; x < kept; ++x)
            bits[x] = ref::Bit(line, x + left_cut);
        // The loop runs over the whole stored line, so the freed columns and the padding become 0.
        // With width 20 and cuts 3 and 5, 12 columns stay: old column 3 lands in 0, old column 14
        // in 11, and everything from 12 on is cleared.
        for (int x = 0; x < 8 * image->line_bytes; ++x)
            ref::PutBit(line, x, x < kept && bits[x]);
    }
    // Only the width shrinks; line_bytes and the line table stay, so later steps may work on lines
    // longer than their width needs.
    image->width = static_cast<unsigned short>(kept);
}

// The byte block rule.
void reference_block(_qk_image* image, int byte_x, int y, const unsigned char* data, int byte_width,
                     int rows, int mode) {
    // Mode 4 inverts the destination and never reads the data, so it alone works with a null
    // pointer.
    if (mode > 4 || (!data && mode != 4)) return;
    // A block that does not fit is refused whole, not clipped. Ending exactly at line_bytes or at
    // the height still fits.
    if (byte_x + byte_width > image->line_bytes || y + rows > image->height || rows == 0) return;
    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < byte_width; ++k) {
            // Source rows are packed byte_width apart. Whole bytes are combined, so padding bits
            // change along with the pixels.
            unsigned char& d = image->line_table[y + i][byte_x + k];
            const unsigned char s = mode == 4 ? 0 : data[i * byte_width + k];
            d = static_cast<unsigned char>(mode == 0   ? s
                                           : mode == 1 ? d ^ s
                                           : mode == 2 ? d & s
                                           : mode == 3 ? d | s
                                                       : ~d);
        }
}

// The read-out rule; returns the bytes it writes and aligns `rect` as the library does.
std::vector<unsigned char> reference_read(const _qk_image* image, _qk_rect& rect, bool& done) {
    done = false;
    std::vector<unsigned char> out;
    // A refused rectangle leaves before the alignment below, so its left and right stay as given.
    if (rect.right > image->width || rect.bottom > image->height) return out;
    done = true;
    // Counts the bytes touched by the columns. For left 3 and right 17 this is 24 / 8 - 0 = 3, and
    // the rectangle widens to 0 and 24.
    const int left = rect.left, right = rect.right, bytes = (right + 7) / 8 - left / 8;
    rect.left = static_cast<unsigned short>(left & ~7);
    rect.right = static_cast<unsigned short>((right + 7) & ~7);
    // An inverted rectangle can give a count below zero: left 20 and right 5 give 1 - 2 = -1.
    // Nothing is written then, but the rectangle has already been aligned.
    if (bytes <= 0) return out;
    for (int r = rect.top; r < rect.bottom; ++r)
        for (int k = 0; k < bytes; ++k) {
            unsigned char byte = image->line_table[r][left / 8 + k];
            // The masks clear the pixels outside the unaligned columns: left 3 keeps 0x1F of the
            // first byte, right 17 keeps 0x80 of the last. When there is one byte both apply, so
            // left 3 and right 3 still write a byte, and it is 0. A right edge on a byte boundary
            // shifts by 0 and keeps the full byte.
            if (k == 0) byte &= static_cast<unsigned char>(0xFF >> (left % 8));
            if (k == bytes - 1) byte &= static_cast<unsigned char>(0xFF << ((8 - right % 8) % 8));
            out.push_back(byte);
        }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    // Zero width and zero height are both possible, so each operation must also cope with an image
    // without pixels.
    const int width = in.in(0, 100), height = in.in(0, 12);
    _qk_image* image = in.image(width, height);
    _qk_image* expected = QKImageGenerateEmpty(image->width, image->height, 0, 0, 0);
    check(expected != nullptr);
    // The raw bytes are copied, so both images start with the same arbitrary padding bits, and an
    // operation that wrongly touches padding shows up.
    const std::vector<unsigned char> initial = ref::Bytes(image);
    std::copy(initial.begin(), initial.end(), expected->buffer);

    for (int step = 0; step < 24 && !in.empty(); ++step) {
        // Read again in each step because a column cut may have narrowed the image.
        const int w = image->width, h = image->height;
        // Mostly 0 or 1, but about one step in four takes an arbitrary byte, since the operations
        // differ in how they treat other values.
        const unsigned char value =
            in.byte() % 4 == 0 ? static_cast<unsigned char>(in.byte()) : in.byte() & 1;
        switch (in.byte() % 12) {
            case 0: {
                const int x = in.near(w), y = in.near(h);
                QKImagePixelSet(image, x, y, value);
                // Only the value 1 sets the pixel; 2, for example, clears it. Coordinates outside
                // the image must change nothing.
                if (x >= 0 && y >= 0 && x < w && y < h)
                    ref::PutBit(expected->line_table[y], x, value == 1);
                break;
            }
            case 1: {
                const int x0 = in.near(w), y0 = in.near(h);
                // Each end coordinate repeats the start's about half the time, so horizontal,
                // vertical and single point lines come up often.
                const int x1 = in.byte() & 1 ? x0 : in.near(w),
                          y1 = in.byte() & 1 ? y0 : in.near(h);
                QKImageLineSet(image, x0, y0, x1, y1, value);
                ref::ReferenceLine(expected, x0, y0, x1, y1, value);
                break;
            }
            case 2: {
                // Negative coordinates wrap in the 16-bit fields, -1 becoming 65535. The reference
                // is given the wrapped values too.
                const _qk_rect r{static_cast<unsigned short>(in.near(w)),
                                 static_cast<unsigned short>(in.near(h)),
                                 static_cast<unsigned short>(in.near(w)),
                                 static_cast<unsigned short>(in.near(h))};
                QKImageRectSet(image, r, value);
                ref::ReferenceFill(expected, r.left, r.top, r.right, r.bottom, value);
                break;
            }
            case 3: {
                const tagRECT r{in.near(w), in.near(h), in.near(w), in.near(h)};
                QKImageRectSet(image, r, value);
                ref::ReferenceFill(expected, r.left, r.top, r.right, r.bottom, value);
                break;
            }
            case 4: {
                tagRECT r{in.near(w), in.near(h), in.near(w), in.near(h)};
                // The same rectangle in 16 bits, for the two overloads that take it that way.
                _qk_rect r16{
                    static_cast<unsigned short>(r.left), static_cast<unsigned short>(r.top),
                    static_cast<unsigned short>(r.right), static_cast<unsigned short>(r.bottom)};
                switch (in.byte() % 4) {
                    case 0:
                        QKImageRectBoundSet(image, r, value);
                        break;
                    case 1:
                        QKImageRectBoundSet(image, r.left, r.top, r.right, r.bottom, value);
                        break;
                    case 2:
                        QKImageRectBoundSet(image, r16, value);
                        // The reference must frame what the call was given, so r is rebuilt from
                        // the wrapped 16-bit coordinates.
                        r = tagRECT{r16.left, r16.top, r16.right, r16.bottom};
                        break;
                    default:
                        QKImageRectBoundSet(image, &r16, value);
                        r = tagRECT{r16.left, r16.top, r16.right, r16.bottom};
                }
                ref::ReferenceFrame(expected, r.left, r.top, r.right, r.bottom, value);
                break;
            }
            case 5: {
                const int lb = image->line_bytes;
                // Position and size may each go one past the image, which reaches both blocks that
                // just fit and blocks that must be refused. Modes 5 and 6 must do nothing.
                const int byte_x = in.in(0, lb + 1), y = in.in(0, h + 1);
                const int byte_width = in.in(0, lb + 1), rows = in.in(0, h + 1);
                const int mode = in.byte() % 7;
                std::vector<unsigned char> block(byte_width * rows);
                for (unsigned char& byte : block)
                    byte = in.byte();
                unsigned char* bytes = in.byte() % 8 == 0 ? nullptr : block.data();
                QKImageRectSet(
                    image, static_cast<unsigned short>(byte_x), static_cast<unsigned short>(y),
                    bytes, static_cast<unsigned short>(byte_width),
                    static_cast<unsigned short>(rows), static_cast<unsigned short>(mode));
                reference_block(expected, byte_x, y, bytes, byte_width, rows, mode);
                break;
            }
            case 6: {
                // A component of a few runs (not necessarily connected: drawing does not
                // care), drawn or erased at offsets around the image.
                _qk_cc cc{};
                std::vector<_qk_cc_run> runs(in.in(0, 6));
                for (size_t i = 0; i < runs.size(); ++i) {
                    const auto start = static_cast<unsigned short>(in.in(0, w + 8));
                    runs[i] = {start, static_cast<unsigned short>(start + in.in(1, 30)),
                               static_cast<unsigned short>(in.in(0, h + 4)), nullptr};
                }
                // Linked only once the vector has its final size, so the pointers stay valid.
                // Writing the bound as i + 1 keeps it from wrapping when there are no runs.
                for (size_t i = 0; i + 1 < runs.size(); ++i)
                    runs[i].next = &runs[i + 1];
                cc.first_run = runs.empty() ? nullptr : &runs[0];
                const int dx = in.in(-10, 10), dy = in.in(-4, 4);
                // The low bit alone picks drawing or erasing, here and in the reference.
                if (value & 1)
                    QKImageCCSet(image, &cc, dx, dy);
                else
                    QKImageCCClear(image, &cc, dx, dy);
                reference_cc(expected, runs, dx, dy, value & 1);
                break;
            }
            case 7: {
                const int left_cut = in.in(0, w + 1), right_cut = in.in(0, w + 1);
                QKImageLeftRightCut(image, static_cast<unsigned short>(left_cut),
                                    static_cast<unsigned short>(right_cut));
                reference_cut(expected, left_cut, right_cut);
                break;
            }
            case 8: {
                _qk_rect rect{static_cast<unsigned short>(in.in(0, w + 2)),
                              static_cast<unsigned short>(in.in(0, h + 1)),
                              static_cast<unsigned short>(in.in(0, w + 2)),
                              static_cast<unsigned short>(in.in(0, h + 1))};
                _qk_rect expected_rect = rect;
                bool done = false;
                const std::vector<unsigned char> want =
                    reference_read(expected, expected_rect, done);
                // The eight extra bytes catch writes past the expected end. When the read-out is
                // refused or empty, they are the whole buffer and must all keep 0xA5.
                std::vector<unsigned char> out(want.size() + 8, 0xA5);
                QKImageRectGet(image, &rect, out.data());
                check(rect.left == expected_rect.left && rect.right == expected_rect.right &&
                      rect.top == expected_rect.top);
                for (size_t i = 0; i < out.size(); ++i)
                    check(out[i] == (i < want.size() ? want[i] : 0xA5));
                break;
            }
            case 9: {
                QKImageSet(image, value);
                // The value is stored as a raw byte, padding included: 1 gives 0x01 in every byte,
                // not a line of set pixels.
                for (int i = 0; i < expected->height * expected->line_bytes; ++i)
                    expected->buffer[i] = value;
                break;
            }
            // Takes the two remaining choices, 10 and 11, so stripes come up twice as often as any
            // other operation.
            default: {
                // Without rows there is no line to draw on, and in.in(0, -1) would take a
                // remainder by zero.
                if (h == 0) break;
                // The stripe call is given no width, so the length is limited here: start + length
                // never passes w. A negative start or a length of 0 or less must leave the line
                // unchanged.
                const int y = in.in(0, h - 1), start = in.in(-2, w),
                          length = in.in(-2, w - std::max(start, 0));
                ImageStripeSet(image->line_table[y], start, length, value);
                if (start >= 0)
                    for (int x = start; x < start + length; ++x)
                        ref::PutBit(expected->line_table[y], x, value != 0);
            }
        }
        // Compared after every step, so a failure stops at the operation that caused it.
        check(image->width == expected->width && image->line_bytes == expected->line_bytes);
        check(ref::Bytes(image) == ref::Bytes(expected));
    }
    QKImageFree(expected);
    QKImageFree(image);
    return 0;
}
