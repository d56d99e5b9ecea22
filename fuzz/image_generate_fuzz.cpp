// Fuzz target for image construction from caller rasters: a random rectangle, conversion
// code, stride (or line table) and inversion over a random raster whose rows are
// allocated to exactly the bytes the rectangle needs, so that any read past them shows.
// The result must match the byte rule of each code; the transpose must match the pixel
// rule; inverted rectangles must be refused.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "image_reference.h"
#include "qktoolbox.h"

namespace {

namespace ref = image_reference;

void check_generated(const _qk_image* image, const ref::GeneratedImage& expected) {
    check(image != nullptr);
    check(image->pixel_type == expected.pixel_type && image->width == expected.width &&
          image->height == expected.height && image->line_bytes == expected.line_bytes);
    check(ref::Bytes(image) == expected.bytes);
}

// The transpose rule: result pixel (j, i) is source pixel (i, j) of the rectangle.
void check_transposed(const _qk_image* image, const _qk_rect& rect,
                      const std::vector<std::vector<unsigned char>>& rows) {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    const int span = ((rect.bottom + 7) & ~7) - (rect.top & ~7);
    check(image != nullptr);
    check(image->height == w && image->width == span && image->line_bytes == span / 8);
    check(image->x_resolution == 150 && image->y_resolution == 300);
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < span; ++j)
            check(ref::Bit(image->line_table[i], j) == (j < h && ref::Bit(rows[j].data(), i)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t code_byte = in.byte();
    const unsigned char conversion = code_byte < 224 ? code_byte % 7 : code_byte;
    const bool invert = in.byte() & 1;
    const bool table = in.byte() & 1;
    _qk_rect rect;
    rect.left = static_cast<unsigned short>(in.in(0, 70));
    rect.top = static_cast<unsigned short>(in.in(0, 12));
    rect.right = static_cast<unsigned short>(rect.left + in.in(0, 140));
    rect.bottom = static_cast<unsigned short>(rect.top + in.in(0, 12));
    const int line_bytes = ref::SourceLineBytes(conversion, rect.right);
    const int stride = line_bytes + in.in(1, 5);  // a stride of 0 would mean a line table

    // Contiguous: rows `stride` apart, the last one cut to the bytes it needs. Table: one
    // block per row, each exactly as long as needed.
    std::vector<unsigned char> buffer(
        rect.bottom ? (rect.bottom - 1) * stride + line_bytes + !line_bytes : 0);
    std::vector<std::vector<unsigned char>> rows(rect.bottom,
                                                 std::vector<unsigned char>(line_bytes));
    for (unsigned char& byte : buffer)
        byte = in.byte();
    std::vector<const unsigned char*> row_starts;
    std::vector<unsigned char*> line_table;
    for (int y = 0; y < rect.bottom; ++y) {
        std::copy(buffer.begin() + y * stride, buffer.begin() + y * stride + line_bytes,
                  rows[y].begin());
        row_starts.push_back(rows[y].data());
        line_table.push_back(rows[y].data());
    }
    unsigned char* source =
        table ? reinterpret_cast<unsigned char*>(line_table.data()) : buffer.data();
    if (rect.bottom == 0) source = nullptr;  // no rows, nothing to read

    if (stride <= 0xFFFF) {
        _qk_image* image =
            QKImageGenerate(&rect, conversion, source,
                            table ? 0 : static_cast<unsigned short>(stride), invert, 300, 150);
        check_generated(image, ref::ReferenceGenerate(rect, conversion, row_starts, invert));
        QKImageFree(image);
    }

    // The transpose reads a table whose entry 0 is the rectangle's top row, its left
    // column at bit 7 of byte 0.
    std::vector<std::vector<unsigned char>> grid(
        rect.bottom - rect.top, std::vector<unsigned char>((rect.right - rect.left + 7) / 8));
    std::vector<unsigned char*> grid_table;
    for (auto& row : grid) {
        for (unsigned char& byte : row)
            byte = in.byte();
        grid_table.push_back(row.data());
    }
    _qk_image* transposed = QKImageGenerateTrans(
        &rect, 0, reinterpret_cast<unsigned char*>(grid_table.data()), 7, 1, 300, 150);
    check_transposed(transposed, rect, grid);
    QKImageFree(transposed);

    // Inverted rectangles are refused by both.
    _qk_rect inverted{rect.right, rect.top, rect.left, rect.bottom};
    if (inverted.left > inverted.right) {
        check(QKImageGenerate(&inverted, conversion, buffer.data(), 1, invert, 0, 0) == nullptr);
        check(QKImageGenerateTrans(&inverted, 0,
                                   reinterpret_cast<unsigned char*>(grid_table.data()), 0, 0, 0,
                                   0) == nullptr);
    }
    return 0;
}
