// The image record: creation, release, geometry and resolution.

#include "frame/frame_internal.h"
#include "image/image_internal.h"

// Builds an image from three allocations, the record, a table of row pointers and one pixel
// buffer, and gives access to its fields. image_create takes the line size as given, while
// QKImageGenerateEmpty derives it from width and pixel type first. The row pointers handed out
// point into the image's own buffer, so they are dead after QKImageFree. A null image is accepted
// by the release, the getters and the setter.
unsigned short image_line_bytes(unsigned short width, unsigned char pixel_type) {
    switch (pixel_type) {
        case QK_PIXEL_BINARY:
            // A started byte counts whole: 8 pixels take 1 byte, 9 take 2. The sum is an int, so
            // it cannot wrap before the division.
            return static_cast<unsigned short>((width + 7) / 8);
        case QK_PIXEL_COLOUR:
            // The cast keeps the low 16 bits: width 21846 gives 65538, stored as 2.
            return static_cast<unsigned short>(3 * width);
        default:
            return width;
    }
}

_qk_image* image_create(unsigned short width, unsigned short height, unsigned char pixel_type,
                        unsigned short line_bytes, unsigned short x_resolution,
                        unsigned short y_resolution) {
    _qk_image* image = qk_alloc<_qk_image>();
    if (!image) return nullptr;
    image->width = width;
    image->height = height;
    image->pixel_type = pixel_type;
    image->line_bytes = line_bytes;
    image->x_resolution = x_resolution;
    image->y_resolution = y_resolution;
    image->line_table = qk_alloc<unsigned char*>(height);
    if (!image->line_table) {
        qk_free(image);
        return nullptr;
    }
    // Widened before multiplying, since 65535 * 65535 does not fit a 32-bit int.
    image->buffer = qk_alloc<unsigned char>(static_cast<std::size_t>(height) * line_bytes);
    if (!image->buffer) {
        qk_free(image->line_table);
        qk_free(image);
        return nullptr;
    }
    for (unsigned int i = 0; i < height; ++i)
        image->line_table[i] = image->buffer + static_cast<std::size_t>(i) * line_bytes;
    return image;
}

_qk_image* QKImageGenerateEmpty(unsigned short width, unsigned short height,
                                unsigned char pixel_type, unsigned short x_resolution,
                                unsigned short y_resolution) {
    return image_create(width, height, pixel_type, image_line_bytes(width, pixel_type),
                        x_resolution, y_resolution);
}

void QKImageFree(_qk_image* image) {
    if (!image) return;
    // The record goes last because the other two pointers are read from it.
    qk_free(image->buffer);
    qk_free(image->line_table);
    qk_free(image);
}

unsigned short QKImageWidthGet(_qk_image* image) {
    return image ? image->width : 0;
}

unsigned short QKImageHeightGet(_qk_image* image) {
    return image ? image->height : 0;
}

unsigned short QKImageLineBytesGet(_qk_image* image) {
    return image ? image->line_bytes : 0;
}

unsigned char** QKImageLineArrayGet(_qk_image* image) {
    return image ? image->line_table : nullptr;
}

unsigned char* QKImageLineNGet(_qk_image* image, unsigned short line) {
    if (!image || line >= image->height) return nullptr;
    return image->line_table[line];
}

void QKImageResGet(_qk_image* image, unsigned short* x_resolution, unsigned short* y_resolution) {
    // Either output may be null; a null image still writes 0 to those given.
    if (x_resolution) *x_resolution = image ? image->x_resolution : 0;
    if (y_resolution) *y_resolution = image ? image->y_resolution : 0;
}

void QKImageResSet(_qk_image* image, unsigned short x_resolution, unsigned short y_resolution) {
    if (!image) return;
    // Only the stored values change; pixels and size stay as they are.
    image->x_resolution = x_resolution;
    image->y_resolution = y_resolution;
}
