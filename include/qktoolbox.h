/*
 * qktoolbox.h - the public interface of QKToolBox, primitives for analysing
 * scanned document pages.
 *
 * Conventions that hold for every function below:
 *  - Every object handed out comes from QKMemAlloc, is zero-filled at birth and is
 *    owned by the caller until it is passed to the free function of its kind.
 *  - Failure is a null pointer or a 0 result; nothing is thrown.
 *  - Coordinates come column first, row second; right and bottom edges are
 *    exclusive unless a function says otherwise. Out-of-range coordinates are
 *    ignored by setters and give 0 or null from getters.
 *  - A null object passed to a free function does nothing.
 */
/*
 * Contents: the groups of this header in order, each with the folder of its sources,
 * what it is for and its main entry points. Search for a group's name to reach its
 * banner.
 *
 *  1. Library frame (src/frame/): start and stop, the allocator every object comes from,
 *     the about banner with the version, and the debug log.
 *       QKToolBoxInit, QKToolBoxTerm, QKMemAlloc, QKMemFree, QKToolBoxAbout,
 *       QKDebugInfoOutput
 *  2. Geometry (src/geometry/): the rectangle and point records, bounding boxes, and the
 *     relations between two rectangles (overlap, difference, relative position,
 *     distance).
 *       QKRectAssign, QKRectInit, QKRectMerge, QKRectIn, QKRectOverlap, QKRectPosition,
 *       QKRectDistance
 *  3. Images (src/image/): binary, grey and colour rasters built from caller buffers;
 *     pixel access, drawing, pasting one image into another, and resizing.
 *       QKImageGenerate, QKImageGenerateEmpty, QKImagePixelGet, QKImageRectSet,
 *       QKImageCCSet, QKImageQKImageSet, QKImageResize, QKImageFree
 *  4. Runs and run regions (src/runs/): the runs of a profile, a rectangle of a binary
 *     image encoded as rows or columns of runs, and the measures of a region's outline
 *     (the QKFrame functions; the library frame is group 1).
 *       QKRunsGet, QKRunRegionGet, QKRunRegionMostRunLength, QKFrameBound,
 *       QKFrameDensity, QKRunRegionFree
 *  5. Connected components (src/cc/): extraction of the components of a region (set or
 *     clear pixels, 4- or 8-connected, sub-sampled, border and speck removal), and
 *     editing component lists: merging, ordering under 52 codes, splitting, copying.
 *       QKGetCCOptionCreate, QKCCLineGet, QKCCLineSort, QKCCLineMerge, QKCCLineBreak,
 *       QKCCLineCopy, QKCCLineFree
 *     Measures and neighbours: distances that follow the pixel shapes, stroke width,
 *     aspect and density, the component that touches a point from one side.
 *       QKCCDistance, QKCCLineDistance, QKCCLineStrokeWidth, QKCCAspectRatio,
 *       QKCCDensityRatio, QKFindTopCC
 *     Holes and rule lines: the enclosed regions of a component or a rectangle, and
 *     the components that look like horizontal or vertical rules.
 *       QKImageFindHole, QKCCFindHole, QKCCLineSelectHorizontalLine,
 *       QKCCLineSelectVerticalLine
 *  6. Projection and cutting (src/projection/): profiles of images, component lists and
 *     run regions; compact rectangles and the cut points between lines and between
 *     characters.
 *       QKImageProjection, QKCCLineProjection, QKRunRegionProjection,
 *       QKImageGetCompactRect, QKImageFindCutPoint, QKCCLineGetProjectionCuts
 *  7. Signals and peaks (src/peaks/): the valleys and peaks of 1-D signals with their
 *     neighbours, smoothing away small ones, and scans of integer signals.
 *       QKPeakArrayFind, QKPeakFind, QKPeakFindNext, QKPeakArrayGetPeakAttribute,
 *       QKArrayRemoveSmallPeak, QKSignalLessThanValue, QKSignalMinMaxValue
 *  8. Containers (src/containers/): array, list, set, stack, queue and tree of caller
 *     pointers, with caller release and compare functions.
 *       QKArrayInit, QKArrayAppendElement, QKListInit, QKListInsertElement, QKSetInit,
 *       QKStackInit, QKQueueInit, QKTreeInit, QKTreeInsertNode, QKTreeTraverse
 *  9. Layout bags (src/bag/): the rectangles that identical runs stack into, in a
 *     horizontal and a vertical list, largest first (the bands and gaps of a page's
 *     background).
 *       QKBagCreate, QKBagGet, QKBagGetHList, QKBagGetVList, QKBagFree
 * 10. Dictionary (src/dictionary/): words of 16-bit characters over a fixed alphabet in
 *     a letter tree, and its portable file.
 *       QKDictionaryInit, QKDictionaryAddWord, QKDictionaryFindWord, QKDictionarySave,
 *       QKDictionaryLoad, QKDictionaryFree
 * 11. Files (src/file/): memory and stream files with piecewise writing, 8-bit and
 *     16-bit line reading, and whole-file load and save.
 *       QKFileCreate, QKFileOpen, QKFileWrite, QKFileReadLineA, QKFileReadLineW,
 *       QKFileLoad, QKFileSave, QKFileDestroy
 */
#ifndef QKTOOLBOX_H
#define QKTOOLBOX_H

#if defined(_WIN32) && !defined(__GNUC__)
#define QK_API
#else
#define QK_API __attribute__((visibility("default")))
#endif

/* ======================================================================== */
/* Library frame: start and stop, the allocator, the banner and debug log.  */
/* ======================================================================== */

/* Starts the library: sets the pool id to 1. Returns 1 on success, 0 on failure.
 * Creates no objects; every operation also works before it is called. */
QK_API unsigned char QKToolBoxInit();

/* Stops the library: sets the pool id back to 0 and returns 1. Releases nothing:
 * objects still held stay valid and must be freed by their free functions. */
QK_API unsigned char QKToolBoxTerm();

/* Prints the about banner to standard output and returns the version string
 * "4.0.20091120". The same constant pointer every call; do not free or change it. */
QK_API const char* QKToolBoxAbout();

/* Returns 1, the id of the library's only pool. Creates nothing. */
QK_API unsigned char QKMemCreate();

/* Returns 1. Releases nothing. */
QK_API unsigned char QKMemDestroy(unsigned char pool);

/* Returns a new block of `size` bytes, all zero (a live block also for size 0); null
 * when memory is exhausted.
 * The pool id is accepted and ignored: there is one heap. Release with QKMemFree. */
QK_API void* QKMemAlloc(unsigned char pool, unsigned long size);

/* Releases a block from QKMemAlloc or QKMemRealloc; a null block does nothing. */
QK_API void QKMemFree(unsigned char pool, void* block);

/* Resizes `block` to `size` bytes, keeping the contents up to the smaller size;
 * bytes gained are not zeroed. A null block allocates. Null on failure, and then
 * `block` is still valid and unchanged. A size of 0 keeps a minimal live block
 * rather than releasing `block`, so that null always means failure. */
QK_API void* QKMemRealloc(unsigned char pool, void* block, unsigned long size);

/* The three allocator calls without a pool argument, for callers; blocks may be
 * mixed freely between the two families. */
QK_API void* QKMemAlloc(unsigned long size);
QK_API void QKMemFree(void* block);
QK_API void* QKMemRealloc(void* block, unsigned long size);

/* Writes `text` and a line feed to standard output, then appends them to the log
 * file "/QKDEBUG.LOG" (opened and closed for every call). When the log cannot be
 * opened, prints "Open QKDEBUG.LOG error!!" after the console copy and returns. A null
 * text writes nothing but still opens and closes the log. */
QK_API void QKDebugInfoOutput(char* text);

/* ======================================================================== */
/* Geometry: rectangles and points.                                         */
/* ======================================================================== */

/* The library's rectangle: unsigned 16-bit coordinates, right and bottom exclusive.
 * Width is right - left, height bottom - top. */
struct _qk_rect {
    unsigned short left;
    unsigned short top;
    unsigned short right;
    unsigned short bottom;
};

/* The 32-bit rectangle taken by conversion and drawing operations. */
struct tagRECT {
    int left;
    int top;
    int right;
    int bottom;
};

/* A point: column x, row y. */
struct _qk_point {
    int x;
    int y;
};

/* New point holding x and y; null when memory is exhausted. Free with QKPointFree. */
QK_API _qk_point* QKPointNew(int x, int y);

/* Releases a point (null allowed); returns 1. */
QK_API unsigned char QKPointFree(_qk_point* point);

/* New rectangle storing the low 16 bits of each argument unchecked; null when memory
 * is exhausted. Free with QKRectFree. */
QK_API _qk_rect* QKRectNew(int left, int top, int right, int bottom);

/* Releases a rectangle (null allowed); returns 1. */
QK_API unsigned char QKRectFree(_qk_rect* rect);

/* Null rectangle and point pointers are never dereferenced by the operations below:
 * setters then do nothing, tests give 0, and the conversions and the merge return
 * `target` unchanged. */

/* Sets `rect` to the empty value (32767, 32767, 0, 0). */
QK_API void QKRectInit(_qk_rect* rect);

/* Stores the low 16 bits of each argument in the field of the same name. */
QK_API void QKRectAssign(_qk_rect* rect, int left, int top, int right, int bottom);

/* Copies `source` into `target`. When `byte_align` is not 0, left is rounded down and
 * right up to a multiple of 8 (the result covers whole bytes of a binary line; a right
 * of 65529 or more wraps to 0). Top and bottom are always copied unchanged. */
QK_API void QKRectAssign(_qk_rect* target, _qk_rect* source, unsigned char byte_align);
/* The same with `source` passed by value. */
QK_API void QKRectAssign(_qk_rect* target, _qk_rect source, unsigned char byte_align);
/* The same with `target` passed by reference. */
QK_API void QKRectAssign(_qk_rect& target, _qk_rect source, unsigned char byte_align);

/* Converts a 32-bit rectangle: negative fields become 0, others keep their low 16 bits
 * (no upper clamp: 65536 becomes 0). Returns `target`. */
QK_API _qk_rect* Rect2QKRect(tagRECT* source, _qk_rect* target);

/* Converts to a 32-bit rectangle, each field widened without sign. Returns `target`. */
QK_API tagRECT* QKRect2Rect(_qk_rect* source, tagRECT* target);

/* Moves the rectangle by dx columns and dy rows. A coordinate that would go below 0
 * stops at 0 (each on its own); one pushed past 65535 wraps. */
QK_API void QKRectShift(_qk_rect* rect, int dx, int dy);

/* Grows `target` to the bounding box of both rectangles and returns it. A target with
 * no extent in either direction counts as empty; `source` is never treated as empty. */
QK_API _qk_rect* QKRectMerge(_qk_rect* target, _qk_rect* source);

/* 1 when all four fields are equal, else 0. */
QK_API unsigned char QKRectEqu(_qk_rect* a, _qk_rect* b);

/* Axes of rectangle tests: single values for QKRectOverlap, bits for QKRectIn. */
#define QK_AXIS_HORIZONTAL 0x1 /* left and right */
#define QK_AXIS_VERTICAL 0x2   /* top and bottom */

/* 1 when `inner` lies within `outer` on the chosen axes (bit QK_AXIS_HORIZONTAL,
 * QK_AXIS_VERTICAL; other bits ignored; equal edges count as inside), else 0. `axes`
 * 0 always gives 1. */
QK_API unsigned char QKRectIn(_qk_rect* inner, _qk_rect* outer, unsigned char axes);

/* Rectangle relations. Percentages are integers: quantity * 100 / length, remainder
 * dropped. Every output pointer may be null; a null rectangle gives 0 and writes
 * nothing. The overlap along an axis is the smaller end minus the larger start taken
 * as a signed 16-bit value and raised to 0 when negative, so it is exact only while
 * coordinates stay below 32768 (as the empty value (32767, 32767, 0, 0) already
 * assumes). */

/* Overlap of a and b along `axis` (QK_AXIS_HORIZONTAL or QK_AXIS_VERTICAL; any other
 * axis returns 0 and writes nothing), with the overlap as a percentage of the union's
 * hull, of a's length and of b's length (0 for a length of 0). The union percentage is
 * raised to 1 when either of the others exceeds 50 and it would round to 0. */
QK_API unsigned short QKRectOverlap(_qk_rect* a, _qk_rect* b, unsigned char axis,
                                    unsigned char* union_percent, unsigned char* a_percent,
                                    unsigned char* b_percent);

/* The same for the intervals [a_start, a_end) and [b_start, b_end). */
QK_API unsigned short QKLineOverlap(unsigned short a_start, unsigned short a_end,
                                    unsigned short b_start, unsigned short b_end,
                                    unsigned char* union_percent, unsigned char* a_percent,
                                    unsigned char* b_percent);

/* Kinds of QKRectDifference: what is compared, and the reference length of each side. */
#define QK_DIFF_HEIGHT 72    /* 'H': heights, against each rectangle's height */
#define QK_DIFF_WIDTH 87     /* 'W': widths, against each rectangle's width */
#define QK_DIFF_H_CENTRE 165 /* horizontal centres, against each rectangle's width */
#define QK_DIFF_V_CENTRE 166 /* vertical centres, against each rectangle's height */

/* Relative difference of sizes or centres, chosen by a QK_DIFF_ kind. Each percentage
 * is the difference * 100 / the reference length of its rectangle, capped at 255 (255
 * for a reference length of 0, even when the difference is 0); the result is the
 * larger. Any other kind returns 0 and writes nothing. */
QK_API unsigned char QKRectDifference(_qk_rect* a, _qk_rect* b, unsigned char kind,
                                      unsigned char* a_percent, unsigned char* b_percent);

/* Bits of QKRectPosition: where a lies relative to b. Centres are (low + high + 1) / 2
 * in integer division; ca below is a's vertical centre (a.top + a.bottom + 1) / 2. */
#define QK_POS_LEFT 0x1        /* a wholly left of b, or a's horizontal centre left of b's */
#define QK_POS_ABOVE 0x2       /* a wholly above b (a.bottom <= b.top) */
#define QK_POS_RIGHT 0x4       /* a wholly right of b, or a's centre not left of b's */
#define QK_POS_BELOW 0x8       /* a wholly below b (a.top >= b.bottom) */
#define QK_POS_NOT_BELOW 0x10  /* ca <= b.bottom - 1: a's centre at or above b's last row */
#define QK_POS_NOT_ABOVE 0x20  /* ca >= b.top: a's centre at or below b's top row */
#define QK_POS_B_INSIDE 0x40   /* b lies mostly (80% both ways) inside a */
#define QK_POS_A_INSIDE 0x80   /* a lies mostly (80% both ways) inside b */
#define QK_POS_H_OVERLAP 0x10000 /* the horizontal overlap is positive */
#define QK_POS_V_OVERLAP 0x20000 /* the vertical overlap is positive */

/* Where a lies relative to b, as an OR of the QK_POS_ bits above. Exactly one of
 * QK_POS_LEFT and QK_POS_RIGHT comes from the centres (the other only for degenerate
 * rectangles); QK_POS_NOT_BELOW and QK_POS_NOT_ABOVE both set mean a's vertical centre
 * lies within b's rows. Test the result against a mask of required bits. */
QK_API int QKRectPosition(_qk_rect* a, _qk_rect* b);

/* Types of QKRectDistance. A gap is the larger start minus the smaller end along an
 * axis when the overlap there is not positive, else 0. */
#define QK_DIST_H_GAP 1    /* horizontal gap */
#define QK_DIST_V_GAP 2    /* vertical gap */
#define QK_DIST_GAP_SUM 3  /* horizontal gap + vertical gap */
#define QK_DIST_CENTRE 10  /* distance of the exact centres ((left + right) / 2, ...) */

/* Distance of a QK_DIST_ type; 0 for any other type. The centre distance is computed in
 * single precision and rounded by adding 0.5 and truncating. */
QK_API int QKRectDistance(_qk_rect* a, _qk_rect* b, int type);

/* Writes the centre distance through `centre` and the horizontal and vertical gaps
 * through `horizontal` and `vertical` (each pointer may be null). Returns the gap sum
 * when either gap pointer is given, else the centre distance (0 with all null). */
QK_API int QKRectDistance(_qk_rect* a, _qk_rect* b, int* horizontal, int* vertical, int* centre);

/* ======================================================================== */
/* Images: the record, pixel access, construction, resize, copy, drawing.   */
/* ======================================================================== */

/* Pixel types of an image. */
#define QK_PIXEL_BINARY 0 /* 1 bit a pixel, most significant bit leftmost, 1 = set */
#define QK_PIXEL_GREY 1   /* 1 byte a pixel */
#define QK_PIXEL_COLOUR 2 /* 3 bytes a pixel, in the caller's channel order */

/* A raster. Binary lines hold (width + 7) / 8 bytes, grey lines width bytes, colour
 * lines 3 * width bytes, unpadded. The buffer is one block and line i starts at
 * line_table[i]; reach lines through the line table. The image owns the line table
 * and the buffer. */
struct _qk_image {
    unsigned char reserved[1024]; /* zero-filled, never used by the library */
    unsigned short width;
    unsigned short height;
    unsigned char pixel_type;
    unsigned short line_bytes;
    unsigned short x_resolution; /* stored and returned only */
    unsigned short y_resolution;
    unsigned char** line_table;
    unsigned char* buffer;
};

/* New image with every pixel 0; line_bytes follows pixel_type (another code than
 * 0, 1, 2 is stored unchanged and gets width bytes a line, as grey). A width or height
 * of 0 is accepted. Null on allocation failure. Free with QKImageFree. */
QK_API _qk_image* QKImageGenerateEmpty(unsigned short width, unsigned short height,
                                       unsigned char pixel_type, unsigned short x_resolution,
                                       unsigned short y_resolution);

/* Releases the buffer, the line table and the record. Null does nothing. */
QK_API void QKImageFree(_qk_image* image);

/* Geometry getters; a null image gives 0. */
QK_API unsigned short QKImageWidthGet(_qk_image* image);
QK_API unsigned short QKImageHeightGet(_qk_image* image);
QK_API unsigned short QKImageLineBytesGet(_qk_image* image);

/* The image's own line table (not a copy); null for a null image. */
QK_API unsigned char** QKImageLineArrayGet(_qk_image* image);

/* The first byte of line `line`; null when line >= height or the image is null. */
QK_API unsigned char* QKImageLineNGet(_qk_image* image, unsigned short line);

/* Writes the two resolutions through the non-null pointers; a null image writes 0. */
QK_API void QKImageResGet(_qk_image* image, unsigned short* x_resolution,
                          unsigned short* y_resolution);

/* Stores both resolutions; a null image does nothing. */
QK_API void QKImageResSet(_qk_image* image, unsigned short x_resolution,
                          unsigned short y_resolution);

/* Binary pixel (x, y): value 1 sets it, any other value clears it. Coordinates
 * outside the image (negative included) are ignored, as are columns whose byte x / 8
 * lies past line_bytes (a colour line of more than 21845 pixels, whose byte count
 * wrapped). Pixel operations address bits of the line whatever the pixel type. */
QK_API void QKImagePixelSet(_qk_image* image, int x, int y, unsigned char value);

/* 1 when binary pixel (x, y) is set, else 0 (also outside the image or past
 * line_bytes, as for QKImagePixelSet). */
QK_API unsigned char QKImagePixelGet(_qk_image* image, unsigned short x, unsigned short y);

/* Byte `byte_index` of line `line`; 0 when either is out of range. */
QK_API unsigned char QKImageByteGet(_qk_image* image, unsigned short byte_index,
                                    unsigned short line);

/* The address of that byte; null when out of range. */
QK_API unsigned char* QKImageByteAddressGet(_qk_image* image, unsigned short byte_index,
                                            unsigned short line);

/* Sets every byte of every line to `value` (on a binary image 0 clears and 255 sets
 * every pixel, the padding bits after the last pixel included). */
QK_API void QKImageSet(_qk_image* image, unsigned char value);

/* Property codes of ImageBytePropertyGet. */
#define QK_BYTE_LEADING_CLEAR 1 /* clear pixels before the first set one, 8 for 0 */
#define QK_BYTE_SET_COUNT 2     /* set pixels of the byte, 0 to 8 */

/* A property of the byte at `byte`: 1 its leading clear pixels, 2 its set pixels;
 * any other property gives the byte itself; 0 for a null `byte`. */
QK_API unsigned char ImageBytePropertyGet(unsigned char* byte, unsigned char property);

/* Conversion codes of QKImageGenerate (source pixels -> result pixel type). */
#define QK_CONVERT_BINARY 0         /* binary -> binary, whole source bytes copied */
#define QK_CONVERT_GREY 1           /* grey -> grey */
#define QK_CONVERT_COLOUR 2         /* colour -> colour */
#define QK_CONVERT_BINARY_TO_GREY 3 /* binary -> grey: set pixel 0 (black), clear 255 */
#define QK_CONVERT_COLOUR_TO_GREY 4 /* colour -> grey by luma weights (see below) */
#define QK_CONVERT_GREY_TO_BINARY 5 /* grey -> binary: a byte other than 0 is set */

/* A new image holding the rectangle `rect` of a caller raster, converted by
 * `conversion` (codes above; 6 to 255 copy as grey). `data` is a contiguous buffer with
 * `stride` bytes between line starts, or, with stride 0, a table of line pointers
 * passed as unsigned char*. Code 0 widens the rectangle to whole source bytes: the
 * result's column 0 is source column left rounded down to a multiple of 8 (a
 * rectangle from the first byte to past column 65528 spans 65536 columns, one more
 * than a width holds: it records width 65535, the last column being padding past
 * `right`, and line_bytes 8192).
 *
 * Code 3 gives grey 0 for a set source pixel and 255 for a clear one; code 4 gives
 * (299 * c0 + 587 * c1 + 114 * c2 + 500) / 1000 over the three bytes of a pixel in the
 * caller's order (so c0 should be red for the usual luma).
 *
 * With `invert` not 0 every result byte is complemented after conversion; binary
 * results (codes 0 and 5) then clear the R - right low bits of each line's last byte,
 * R being right rounded up to a multiple of 8: for code 0 the source columns from
 * right on; for code 5 exactly the bits after the last pixel only when left is a
 * multiple of 8. `data` is read only on the rectangle's rows. Null for a null `rect`,
 * an inverted one (right < left or bottom < top), or a null `data` when the rectangle
 * has rows.
 * The caller's raster is only read. Null on allocation failure; free with QKImageFree. */
QK_API _qk_image* QKImageGenerate(_qk_rect* rect, unsigned char conversion, unsigned char* data,
                                  unsigned short stride, unsigned char invert,
                                  unsigned short x_resolution, unsigned short y_resolution);

/* A new binary image that is the transpose of a binary source rectangle: result pixel
 * (j, i) is source pixel (i, j). `data` is always a line table whose entry 0 is the
 * rectangle's top row with its left column at bit 7 of byte 0; `stride` and `invert`
 * are ignored. The result has height W = right - left and width H' (the rows from top
 * rounded down to bottom rounded up, to multiples of 8; 65535 for a span of 65536,
 * with line_bytes 8192), extra bits 0, and the two resolutions exchanged. Only
 * conversion 0 is a defined transposition: any other code gives null, as do a null or
 * inverted `rect` and a null `data` when the rectangle has rows.
 * Null on allocation failure; free with QKImageFree. */
QK_API _qk_image* QKImageGenerateTrans(_qk_rect* rect, unsigned char conversion,
                                       unsigned char* data, unsigned short stride,
                                       unsigned char invert, unsigned short x_resolution,
                                       unsigned short y_resolution);

/* Resize by area sampling. */

/* A new binary image of exactly new_width x new_height from a binary source. The source
 * is cut into one cell per result pixel (source pixels per result pixel: width /
 * new_width and height / new_height); a result pixel is set when the fraction of its
 * cell covered by set source pixels is strictly greater than `threshold` (0: any set
 * pixel; 0.5: a majority). With `uniform` not 0 both directions use the smaller factor
 * (content wider or taller than the result is cut at the right or bottom); with
 * `allow_enlarge` 0 no factor below 1 is used (the ratio between the two factors is
 * kept). Content smaller than the result is centred. Resolutions are divided by the
 * factors and rounded (kept within 0..65535). A source of width or height 0 gives an
 * all-clear result. Sources that are not binary (grey, colour or any other pixel type)
 * are refused: null, as for a null source and on allocation failure. Free the result
 * with QKImageFree. */
QK_API _qk_image* QKImageResize(_qk_image* image, unsigned short new_width,
                                unsigned short new_height, float threshold, unsigned char uniform,
                                unsigned char allow_enlarge);

/* Image-to-image copy. */

/* Pastes the rectangle `rect` of binary image `source` (right and bottom exclusive;
 * null: the whole source) into `target` with its top-left pixel at (x, y), at any bit
 * alignment. The paste is an OR: set source pixels set target pixels, nothing is
 * cleared. The rectangle is clipped to both images: parts outside the source, left of
 * or above the target (negative x or y) and right of or below the target are dropped,
 * the rest lands where it would have (columns whose byte lies past line_bytes count as
 * outside, as for QKImagePixelSet). `rect` is not changed. Rows are pasted top to
 * bottom. Null images, an empty clipped rectangle or an allocation failure change
 * nothing. */
QK_API void QKImageQKImageSet(_qk_image* target, int x, int y, _qk_image* source, _qk_rect* rect);

/* Drawing into binary images. Pixel operations use the binary layout whatever the
 * pixel type; none of them allocates. Columns whose byte lies past line_bytes (a colour
 * line of more than 21845 pixels, whose byte count wrapped) count as outside the image,
 * as for QKImagePixelSet. Value 1 sets and 0 clears; horizontal strokes
 * (stripes, horizontal lines, filled rectangles) treat any value other than 0 as set,
 * vertical lines any value other than 1 as clear. */

/* Sets (value not 0) or clears (value 0) the `length` pixels from `start` of one
 * binary line. The line must hold start + length pixels; it is not checked. A null
 * line, a negative start or a length of 0 or less does nothing. */
QK_API void ImageStripeSet(unsigned char* line, int start, int length, unsigned char value);

/* A horizontal (y1 = y0: columns x0 to x1 - 1 of line y0) or vertical (x1 = x0: lines
 * y0 to y1 - 1 of column x0) line, end exclusive. Slanted lines draw nothing, and a
 * line is dropped whole unless 0 <= x0 < width, 0 <= y0 < height, x0 <= x1 <= width
 * and y0 <= y1 <= height. */
QK_API void QKImageLineSet(_qk_image* image, int x0, int y0, int x1, int y1, unsigned char value);

/* Fills the rectangle, one horizontal line a row (right and bottom exclusive): rows
 * outside the image are dropped, and every row when left or right is outside it. */
QK_API void QKImageRectSet(_qk_image* image, _qk_rect rect, unsigned char value);
/* The same for a 32-bit rectangle (rows compared as signed values). */
QK_API void QKImageRectSet(_qk_image* image, tagRECT rect, unsigned char value);

/* Draws the frame of a rectangle on rows top and bottom and columns left and right:
 * here right and bottom are the frame's last column and row (inclusive). Each side is
 * a line as drawn by QKImageLineSet, dropped whole when it does not fit. */
QK_API void QKImageRectBoundSet(_qk_image* image, tagRECT rect, unsigned char value);
/* The same with the four coordinates as arguments. */
QK_API void QKImageRectBoundSet(_qk_image* image, int left, int top, int right, int bottom,
                                unsigned char value);
/* The same for a _qk_rect passed by value. */
QK_API void QKImageRectBoundSet(_qk_image* image, _qk_rect rect, unsigned char value);
/* The same for a _qk_rect passed by pointer (null does nothing). */
QK_API void QKImageRectBoundSet(_qk_image* image, _qk_rect* rect, unsigned char value);

/* Modes of the byte-block QKImageRectSet: how an image byte d takes data byte s. */
#define QK_BLOCK_COPY 0   /* d = s */
#define QK_BLOCK_XOR 1    /* d ^= s */
#define QK_BLOCK_AND 2    /* d &= s */
#define QK_BLOCK_OR 3     /* d |= s */
#define QK_BLOCK_INVERT 4 /* d = ~d; data not read and may be null */

/* Combines `rows` rows of `byte_width` caller bytes (row i at data + i * byte_width)
 * into the bytes of lines y to y + rows - 1 starting at byte byte_x, by `mode` (above;
 * any other mode does nothing). Works on the bytes of any pixel type. Does nothing
 * unless byte_x + byte_width <= line_bytes, y + rows <= height and rows is not 0, or
 * when data is null for a mode that reads it. */
QK_API void QKImageRectSet(_qk_image* image, unsigned short byte_x, unsigned short y,
                           unsigned char* data, unsigned short byte_width, unsigned short rows,
                           unsigned short mode);

struct _qk_cc; /* a connected component, defined with the components below */

/* Sets every pixel of a component, drawn at its coordinates minus (x_offset,
 * y_offset): offsets (0, 0) draw it in place, (rect.left, rect.top) into an image of
 * its own size. Uses the component's row region when built, else its run chain. Rows
 * outside the image, runs whose shifted start is negative and the pixels of a run past
 * the image's right edge are not drawn. A null image or component does nothing. */
QK_API void QKImageCCSet(_qk_image* image, _qk_cc* cc, int x_offset, int y_offset);

/* Clears every pixel of a component, shifted as for QKImageCCSet. */
QK_API void QKImageCCClear(_qk_image* image, _qk_cc* cc, int x_offset, int y_offset);

/* Copies rectangle `rect` of a binary image out to `out`, widened to whole bytes:
 * `rect` is changed in place to left rounded down and right rounded up to multiples of
 * 8 (stored in 16 bits, so a right of 65529 or more wraps to 0, as QKRectAssign does),
 * and each row of the widened rectangle is written to out + (row - top) * n, n = its
 * width / 8 bytes, with the pixels outside the incoming left and right cleared. `out`
 * must hold (bottom - top) * n bytes. Does nothing when a pointer is null or the
 * rectangle reaches past the image's right or bottom edge. */
QK_API void QKImageRectGet(_qk_image* image, _qk_rect* rect, unsigned char* out);

/* Removes `left_cut` columns on the left and `right_cut` on the right of a binary image
 * in place: the kept pixels move to column 0, width shrinks, line_bytes stays and the
 * bytes no longer needed are cleared. Does nothing for a null image or when
 * left_cut + right_cut >= width. */
QK_API void QKImageLeftRightCut(_qk_image* image, unsigned short left_cut,
                                unsigned short right_cut);

/* ======================================================================== */
/* Runs and run regions: run-length encoding and a region's outline.        */
/* ======================================================================== */

/* One run: positions start to end - 1 of a line, in absolute coordinates. Runs also
 * travel as plain arrays of unsigned short pairs (start, end) with this layout. */
struct _qk_run {
    unsigned short start;
    unsigned short end; /* exclusive */
};

/* One line of a run region: a row (direction 0) or a column (direction 90). */
struct _qk_run_line {
    unsigned short run_count;
    unsigned short position;   /* absolute row or column of the line */
    unsigned short first;      /* start of the first run; 0 without runs */
    unsigned short last;       /* end of the last run; 0 without runs */
    unsigned short run_length; /* pixels covered by the runs */
    unsigned short extent;     /* last - first; 0 without runs */
    _qk_run* runs;             /* run_count runs, increasing, never touching */
};

/* A rectangle of a binary image cut into lines, with the runs of set or of clear
 * pixels of each line. The region owns its lines and their runs. */
struct _qk_run_region {
    _qk_rect rect;             /* the rectangle encoded, as given */
    unsigned short line_count; /* rows (direction 0) or columns (direction 90) */
    unsigned short direction;  /* 0: horizontal runs, 90: vertical runs */
    unsigned char color;       /* the pixel value the runs cover: nonzero set, 0 clear */
    _qk_run_line* lines;
};

#define QK_RUNS_HORIZONTAL 0 /* run region direction: one line per row */
#define QK_RUNS_VERTICAL 90  /* run region direction: one line per column */

/* A new run with start and end stored as unsigned 16-bit values; null when the
 * allocation fails. Free with QKRunFree. */
QK_API _qk_run* QKRunNew(int start, int end);

/* Releases a run made by QKRunNew (null allowed); always 1, so it fits the
 * element-release slot of the containers. */
QK_API unsigned char QKRunFree(_qk_run* run);

/* Finds the runs of values[0 .. length): maximal stretches of values > threshold
 * (above nonzero) or <= threshold (above 0), then joins runs closer than min_gap as
 * QKRunsMerge does (min_gap 0 joins nothing). Writes (start, end) pairs to `runs`,
 * which needs room for the result, at most (length + 1) / 2 runs. Returns the run
 * count; 0 for null arrays. */
QK_API unsigned short QKRunsGet(unsigned short* values, unsigned short length,
                                unsigned short* runs, unsigned char above,
                                unsigned short threshold, unsigned short min_gap);

/* Copies `count` (start, end) pairs from runs_in to runs_out, extending the current
 * output run over each following run whose start - current end (signed) is less than
 * min_gap. runs_out may be runs_in. Returns the output count; 0 for count 0 or null
 * arrays. */
QK_API int QKRunsMerge(unsigned short* runs_in, unsigned short count, unsigned short min_gap,
                       unsigned short* runs_out);

/* Run-length encodes `rect` of a binary image (the whole image when rect is null):
 * one line per row (direction 0) or per column (direction 90), each with the maximal
 * runs of set pixels (color nonzero) or of clear pixels (color 0), in absolute
 * coordinates. The caller owns the region; free it with QKRunRegionFree. Null for a
 * null image, a direction other than 0 or 90, a rectangle not inside the image
 * (left <= right <= width, top <= bottom <= height), one whose pixels lie past the
 * bytes of a line ((right + 7) / 8 > line_bytes, as in a colour line of more than
 * 21845 pixels), or an allocation failure. */
QK_API _qk_run_region* QKRunRegionGet(_qk_image* image, _qk_rect* rect, unsigned char color,
                                      unsigned short direction);

/* Releases a region with its lines and runs; a null region is ignored. */
QK_API void QKRunRegionFree(_qk_run_region* region);

/* The most frequent run length of the region, ties to the shorter length; the runs of
 * each length are counted in 32 bits, so a page with more than 65535 runs of one
 * length still finds it. 0 for a null region, a region without runs, or when the
 * histogram cannot be allocated. */
QK_API unsigned short QKRunRegionMostRunLength(_qk_run_region* region);

/* The outline of a region: the QKFrame functions measure a run region read as the
 * outline of a shape, line by line, the shape lying from `first` to before `last` on
 * each line with runs (they have nothing to do with the library frame of the first
 * group). Positions are absolute line coordinates (columns for direction 90, rows for
 * direction 0). A range [from, to) is valid for a non-null region when from < to and
 * it lies within the region's rectangle along its lines. */

/* Flags of QKFrameAboveLine, QKFrameUnderLine and QKFramePointIsPeak. */
#define QK_FRAME_TOP 0x1              /* test the top contour (first) */
#define QK_FRAME_BOTTOM 0x2           /* test the bottom contour (last), when TOP is clear */
#define QK_FRAME_FORWARD 0x10         /* scan from `from` upwards; clear: from `to - 1` down */
#define QK_FRAME_MINIMUM 0x400        /* peak: the contour is lower than its neighbours */
#define QK_FRAME_MAXIMUM 0x800        /* peak: higher than its neighbours, when MINIMUM clear */
#define QK_FRAME_PLATEAU_FIRST 0x1000 /* accept the first point of a plateau */
#define QK_FRAME_PLATEAU_LAST 0x2000  /* accept the last point of a plateau */
#define QK_FRAME_PLATEAU_INNER 0x4000 /* accept the inner points of a plateau */
#define QK_FRAME_STRICT 0x8000        /* the plateau must be beyond both neighbours */

/* Over the lines with runs in [from, to): writes the smallest first to min_out and the
 * largest last to max_out (each may be null) and returns their difference. Without
 * such a line, or for an invalid range, writes 0xFFFF and 0 and returns 0. */
QK_API unsigned short QKFrameBound(_qk_run_region* region, unsigned short from,
                                   unsigned short to, unsigned short* min_out,
                                   unsigned short* max_out);

/* Over the lines with runs in [from, to): writes the position of the smallest first
 * and of the largest last (the first position on ties) to min_out and max_out (each
 * may be null) and returns their distance. Without such a line, or for an invalid
 * range, writes 0xFFFF to both and returns 0. */
QK_API unsigned short QKFrameBoundPosition(_qk_run_region* region, unsigned short from,
                                           unsigned short to, unsigned short* min_out,
                                           unsigned short* max_out);

/* The share in percent (0 to 100, rounded half up) of the bounding area of the lines
 * in [from, to) that their runs cover; 0 without runs or for an invalid range. */
QK_API unsigned int QKFrameDensity(_qk_run_region* region, unsigned short from,
                                   unsigned short to);

/* 1 when no run of a line in [from, to) covers `pos` (also when all are empty), else
 * 0; 0 for an invalid range. */
QK_API unsigned char QKFrameHollow(_qk_run_region* region, unsigned short from,
                                   unsigned short to, unsigned short pos);

/* The first position from `from` on that ends a stretch, or `to` when none does.
 * above nonzero: a line with runs whose first < level ends it (empty lines skipped);
 * above 0: an empty line or one whose last > level ends it. `from` for an invalid
 * range. */
QK_API unsigned short QKFrameUnderOrAboveLine(_qk_run_region* region, unsigned char above,
                                              unsigned short from, unsigned short to,
                                              unsigned short level);

/* A line crosses `level` when its first (QK_FRAME_TOP) or last (QK_FRAME_BOTTOM) is
 * greater than the level, both as signed 16-bit values; empty lines never cross, nor
 * any line when neither contour flag is set.
 * Forward (QK_FRAME_FORWARD): the position before the first crossing line of
 * [from, to), or to - 1 when none crosses; backward: the position after the last
 * crossing line, or `from` when none crosses. Lines outside the region, and every
 * line of a null region, do not cross. */
QK_API short QKFrameAboveLine(_qk_run_region* region, unsigned short flags, unsigned short from,
                              unsigned short to, short level);

/* QKFrameAboveLine with the opposite test: a line crosses when its value is less than
 * the level. */
QK_API short QKFrameUnderLine(_qk_run_region* region, unsigned short flags, unsigned short from,
                              unsigned short to, short level);

/* 1 when the contour chosen by QK_FRAME_TOP / QK_FRAME_BOTTOM has, at line position
 * `pos`, a minimum (QK_FRAME_MINIMUM) or maximum (QK_FRAME_MAXIMUM) plateau, and `pos`
 * is a point of the plateau that the PLATEAU flags accept. Without QK_FRAME_STRICT a
 * plateau longer than one line needs to be beyond one neighbour only. With neither
 * contour flag every entry reads 0; with both test flags the minimum test applies. 0
 * for a null region, a position outside its lines or an empty line there. */
QK_API unsigned char QKFramePointIsPeak(_qk_run_region* region, unsigned short pos,
                                        unsigned short flags);

/* Writes each line's first (top contour) or last (bottom contour) to values[i], -1 for
 * a line without runs; values holds line_count entries. Nothing for a null region or
 * array. */
QK_API void QKFrameTopContourGet(_qk_run_region* region, int* values);
QK_API void QKFrameBtmContourGet(_qk_run_region* region, int* values);

/* ======================================================================== */
/* Connected components: extraction, list editing, measures, holes, rules.  */
/* ======================================================================== */

struct _qk_getcc_option;

/* One node of a component's run chain: a horizontal run of one row. */
struct _qk_cc_run {
    unsigned short start;
    unsigned short end; /* exclusive */
    unsigned short row;
    _qk_cc_run* next;
};

/* A connected component. Its pixels are either the run chain (ordered by row, then
 * start) or, once built, its two run regions over exactly `rect`. It owns both. */
struct _qk_cc {
    _qk_rect rect;
    unsigned short height;
    unsigned short width;
    unsigned short pixel_count; /* modulo 65536 */
    _qk_run_region* row_region;    /* direction 0; null until built */
    _qk_run_region* column_region; /* direction 90; null until built */
    _qk_cc_run* first_run;
    _qk_cc_run* last_run;
    _qk_cc* prev;
    _qk_cc* next;
};

/* A doubly linked component list with summary statistics. It owns its components;
 * it never owns `option`. */
struct _qk_cc_line {
    _qk_rect rect;
    unsigned short cc_count; /* at most 30000 when refreshed */
    unsigned short max_height;
    unsigned short mean_height; /* rounded mean height of the typical components */
    unsigned short max_width;
    unsigned short mean_width;
    _qk_cc* head;
    _qk_cc* tail;
    _qk_getcc_option* option;
};

/* Bits of the extraction options' `property`. */
#define QK_GETCC_BLACK 0x1           /* components of set pixels */
#define QK_GETCC_WHITE 0x2           /* components of clear pixels, when 0x1 is clear */
#define QK_GETCC_COARSE_FIRST 0x4    /* a sub-sampled pass first, then full resolution */
#define QK_GETCC_FOUR_CONNECTED 0x10 /* 4-connectivity; 8-connectivity when clear */
#define QK_GETCC_REMOVE_BORDER 0x10000 /* drop components touching the region's edges */
#define QK_GETCC_REMOVE_SMALL 0x20000  /* drop components of at most small_cc_limit pixels */

/* Extraction options. An extraction writes into its option record (factors,
 * `finished`, and in the two-pass mode `region` while it runs). */
struct _qk_getcc_option {
    _qk_image* image; /* not owned */
    _qk_rect region;
    unsigned char x_factor; /* sub-sampling factors; 1 = full resolution */
    unsigned char y_factor;
    int property;
    _qk_cc* finished; /* scratch of an extraction */
    int small_cc_limit;
};

/* Extraction options. */

/* New option record holding `image` and `property`; the factors keep the low 8 bits
 * of x_factor and y_factor. `region` is copied as it is (no clamping); a null region
 * gives (0, 0, image width, image height), all four 0 when `image` is null too.
 * small_cc_limit starts at 0. Null on allocation failure. The caller owns the record
 * and frees it with QKGetCCOptionFree; the image is not owned. */
QK_API _qk_getcc_option* QKGetCCOptionCreate(_qk_image* image, _qk_rect* region, int property,
                                             int x_factor, int y_factor);

/* Releases an option record (null allowed). The image is not touched. */
QK_API void QKGetCCOptionFree(_qk_getcc_option* option);

/* The setters below do nothing when `option` is null. */

/* Sets the image, then clamps the region's far edges to it: a right edge with
 * right - 1 >= width (in 16 bits, so a right of 0 too) becomes the width, a bottom
 * likewise the height; left and top stay. A null image counts as 0 x 0. */
QK_API void QKGetCCOptionImageSet(_qk_getcc_option* option, _qk_image* image);

/* Copies `*region` unchanged (no clamping); a null region does nothing. */
QK_API void QKGetCCOptionRegionSet(_qk_getcc_option* option, _qk_rect* region);

/* Sets the property bits (QK_GETCC_ above). */
QK_API void QKGetCCOptionPropertySet(_qk_getcc_option* option, int property);

/* Sets the sub-sampling factors to the low 8 bits of the arguments. */
QK_API void QKGetCCOptionResolutionSet(_qk_getcc_option* option, int x_factor, int y_factor);

/* Sets the pixel count at or below which QK_GETCC_REMOVE_SMALL drops a component. */
QK_API void QKGetCCOptionRemoveSmallCCSet(_qk_getcc_option* option, int small_cc_limit);

/* Component lists. The summary fields (rect to mean_width) are exact after an
 * extraction and after the operations that say they refresh; edits with a refresh
 * flag of 0 leave them as they were, cc_count included. */

/* New empty list; `rect` is a copy of *rect, or the empty rectangle for null. Null on
 * allocation failure. Free with QKCCLineFree. */
QK_API _qk_cc_line* QKCCLineNew(_qk_rect* rect);

/* Releases every component (as QKCCFree) and the record; null does nothing. The
 * list's option record is not released. */
QK_API void QKCCLineFree(_qk_cc_line* list);

/* Releases a component's run regions, run chain and record; null does nothing. It
 * does not unlink the component: remove one in a list with QKCCLineRemoveCC. */
QK_API void QKCCFree(_qk_cc* cc);

/* Order codes (sort_mode) of QKCCLineInsertCC, QKCCLineSort and QKCCLineMerge.
 * Codes 10 to 84 with a unit digit of 0 to 4 order by two edges. The tens digit gives
 * the primary axis and the directions (A ascending, D descending) of the primary and
 * secondary keys: 1 D,D; 2 D,A; 3 A,D; 4 A,A with a column edge first; 5 to 8 the same
 * with a row edge first. The unit digit gives the edges: 0 and 1 left and top, 2 left
 * and bottom, 3 right and top, 4 right and bottom. So 40 is left to right, then top to
 * bottom, and 80 top to bottom, then left to right.
 * 101 left ascending, 102 left descending, 103 top ascending, 104 top descending,
 * 105 / 106 height ascending / descending then left ascending, 107 / 108 width
 * ascending / descending then left ascending, 109 / 110 area (height * width in 32
 * bits) ascending / descending, 111 / 112 pixel_count ascending / descending.
 * Every other code is no order. */
#define QK_CC_ORDER_LEFT_TOP 40 /* left ascending, then top ascending */
#define QK_CC_ORDER_TOP_LEFT 80 /* top ascending, then left ascending */

/* Moves every component of `other` to the end of `list`; `other` is left empty (its
 * rectangle, maxima and means stay). The summary is updated without a walk: the
 * rectangles merged, the larger maxima, the count-weighted means rounded half up
 * (equal weights when both counts are 0) and the sum of the counts, in 16 bits. A
 * nonzero sort_mode then sorts `list` as QKCCLineSort. Nothing happens, and nothing
 * is sorted, when either list is null, `other` has no component or is `list` itself. */
QK_API void QKCCLineMerge(_qk_cc_line* list, _qk_cc_line* other, unsigned char sort_mode);

/* Re-orders `list` as if each component, in the old order, were inserted again with
 * QKCCLineInsertCC: components equal in every key of the order end up in the reverse
 * of their old order, and a nonzero code that is no order reverses the list. Then
 * refreshes the summary. Nothing happens for a null list, sort_mode 0, or a recorded
 * cc_count below 2. O(n log n); components are relinked, never copied. */
QK_API void QKCCLineSort(_qk_cc_line* list, unsigned char sort_mode);

/* Inserts a component that is in no list in front of the first component that does
 * not come strictly before it under `sort_mode` (at the tail when every one does; at
 * the head for a code that is no order), then refreshes the summary when `refresh`
 * is nonzero. cc_count is not changed otherwise. Null arguments do nothing. */
QK_API void QKCCLineInsertCC(_qk_cc_line* list, _qk_cc* cc, unsigned char sort_mode,
                             unsigned char refresh);

/* Unlinks `cc`, which must be in `list`, and releases it when `free_cc` is nonzero;
 * otherwise its links are cleared and the caller owns it. A list whose head equals
 * its tail simply becomes empty. Refreshes the summary when `refresh` is nonzero. A
 * null list only releases or detaches `cc`; a null cc only refreshes. */
QK_API void QKCCLineRemoveCC(_qk_cc_line* list, _qk_cc* cc, unsigned char free_cc,
                             unsigned char refresh);

/* Moves the components lying entirely inside `rect` (equal edges count as inside)
 * into a new list, in the reverse of their order in `list`, and refreshes both lists.
 * Returns the new list, or null when nothing moved (the list is still refreshed), for
 * a null list or rectangle, or on allocation failure (then nothing moves). */
QK_API _qk_cc_line* QKCCLineBreak(_qk_cc_line* list, _qk_rect* rect);

/* A new list with the same summary fields and option pointer (shared, not copied),
 * holding QKCCCopy(cc, deep) of each component in order. Null for a null list or on
 * allocation failure. */
QK_API _qk_cc_line* QKCCLineCopy(_qk_cc_line* list, unsigned char deep);

/* A new free component with the same rect, height, width and pixel_count. With
 * `deep` nonzero it also gets copies of both run regions (null stays null) and of the
 * run chain; with `deep` 0 it has no pixel data at all. Null for a null component or
 * on allocation failure. */
QK_API _qk_cc* QKCCCopy(_qk_cc* cc, unsigned char deep);

/* Extraction of connected components. */

/* The connected components of one pixel value in the option's region of its binary
 * image, as a new list. The property bits choose set (QK_GETCC_BLACK) or clear pixels
 * (QK_GETCC_WHITE, or QK_GETCC_COARSE_FIRST alone), 8- or 4-connectivity, the
 * two-pass mode and the removals. Each component has its rectangle, sizes, pixel count
 * and run chain (row, then start order); the list's summary is refreshed and its
 * `option` is `option`. Order: the components still open after the last row in order
 * of creation (a fusion keeps the older one's place), then the closed ones, the last
 * closed first. Every 10 rows the open components that received no run in the row
 * above are closed, and at every empty row all open ones are, keeping their order.
 * The region is clamped to the image. x_factor is made 1, 8, 16, 24 or 32 (the
 * multiple of 8 at or below it, 1 below 8, at most 32) and y_factor 1 to 32 (0 counts
 * as 1), both written back into the option unless the clamped region is empty; above
 * 1 the region is sub-sampled first (any set pixel sets a reduced pixel), and the
 * components get full-resolution rectangles while their runs and pixel counts stay in
 * reduced units.
 * QK_GETCC_COARSE_FIRST extracts the sub-sampled components first, then at full
 * resolution inside the rectangle of each, appending the results in that order
 * (duplicates are kept, the summary is the appended one until a removal refreshes it,
 * `option` is null); the option's region and factors are restored afterwards.
 * QK_GETCC_REMOVE_BORDER drops the components touching an edge of the region as
 * stored (a side reaching beyond the image keeps those at the image's edge);
 * QK_GETCC_REMOVE_SMALL those with at most small_cc_limit pixels (signed: a negative
 * limit removes nothing). Each removal bit refreshes the summary.
 * Null for a null option or image, a property without 0x1, 0x2 and 0x4, a region
 * empty once clamped, no component left, or memory exhaustion (nothing is kept then).
 * A grey or colour image cannot be sub-sampled (null). Free with QKCCLineFree. */
QK_API _qk_cc_line* QKCCLineGet(_qk_getcc_option* option);

/* The 8-connected components of the set pixels of the whole image, at full
 * resolution, nothing removed; the list's `option` is null. Null for a null image, an
 * image without set pixels, or memory exhaustion. Free with QKCCLineFree. */
QK_API _qk_cc_line* QKCCLineGet(_qk_image* image);

/* Component measures and neighbours. Distances follow the pixel shapes: a gap on a row
 * is the other component's first set pixel minus this one's last (0 when they touch,
 * negative when they overlap). The shape measures read the component's two run
 * regions, which the first of them to need them builds (QKCCRunRegionGet); building is
 * a write, so two threads must not measure the same component for the first time at
 * once. When memory runs out while the regions are built the component stays as it
 * was (run chain kept, regions null) and the measure answers as if the component had
 * no pixels (its lines holding no run, first and last 0) for the whole call; a later
 * call tries again. Null components and lists give the result stated for each
 * function. */

/* `which` values of QKCCRunRegionGet. */
#define QK_CC_ROW_REGION 1    /* the horizontal runs, one line per row of rect */
#define QK_CC_COLUMN_REGION 2 /* the vertical runs, one line per column of rect */

/* The component's row region (which 1) or column region (which 2), both over exactly
 * cc->rect; null for any other `which`, although the regions are built then too. When
 * the component has no row region yet both are built from its run chain, which is then
 * released (first_run and last_run become null): on each row of rect the union of the
 * chain's runs of that row, clipped to rect, as maximal runs; a component without pixel
 * data gets regions whose lines hold no run. The regions stay owned by the component.
 * Null, with the component unchanged, for a null component, when memory runs out, or
 * for a rectangle with left > right or top > bottom. */
QK_API _qk_run_region* QKCCRunRegionGet(_qk_cc* cc, unsigned char which);

/* 0 when a's box ends at or before b's begins horizontally (a.right <= b.left); when
 * the boxes interleave, the smallest number of clear pixels between a's last and b's
 * first set pixel over the rows they share, if positive on every such row; otherwise
 * -1 (also when they share no row, and for a null component). Regions are built only
 * after the box tests, and the rows are read only up to the first gap that is not
 * positive. */
QK_API short QKCCLeftCC(_qk_cc* a, _qk_cc* b);

/* The same vertically: 0 when a.bottom <= b.top, else the smallest positive gap over
 * the shared columns (column regions), else -1. */
QK_API short QKCCAboveCC(_qk_cc* a, _qk_cc* b);

/* Axes of QKCCDistance. */
#define QK_CC_DISTANCE_HORIZONTAL 1
#define QK_CC_DISTANCE_VERTICAL 2

/* The shape distance of a and b along `axis` (horizontal gaps on rows with the row
 * regions, vertical gaps on columns with the column regions): the gap of QKCCLeftCC
 * (QKCCAboveCC) when one interleaves with the other with a clear gap on every shared
 * line; 0 when the shapes touch or overlap; for boxes apart, the larger of the box gap
 * and the smallest gap on the lines they share, or of the box gap and the union's
 * length (width or height) when they share none. 0 for another axis or a null
 * component. */
QK_API unsigned short QKCCDistance(_qk_cc* a, _qk_cc* b, unsigned char axis);

/* The smallest distance from cc to the components of `list`, in list order, stopping at
 * the first 0: with `vertical` nonzero QKCCDistance(cc, o, QK_CC_DISTANCE_VERTICAL);
 * with `vertical` 0 the boxes alone, as the sum of the horizontal and vertical gaps of
 * the pointer form of QKRectDistance (0 for boxes that touch or overlap). Each value is
 * read as a signed 16-bit number, negative ones as 0. A component in the list gives 0.
 * 32767 for a list without components, a null list or a null component. */
QK_API unsigned short QKCCLineDistance(_qk_cc* cc, _qk_cc_line* list, unsigned char vertical);

/* 100 * the widest row span (first to last set pixel of one row, from the row region)
 * / height, integer division, at most 255. 0 for a height of 0 or a null component. */
QK_API unsigned char QKCCAspectRatio(_qk_cc* cc);

/* 100 * pixel_count / (height * width), unsigned 32-bit division; reads only the
 * stored fields. 0 for a zero area or a null component. */
QK_API int QKCCDensityRatio(_qk_cc* cc);

/* Flags of QKCCLineStrokeWidth. */
#define QK_CC_STROKE_ROWS 0x1    /* count the runs of the row regions */
#define QK_CC_STROKE_COLUMNS 0x2 /* count the runs of the column regions */

/* The most frequent run length over the list's components, counting the runs of their
 * row regions (flag 0x1), column regions (0x2) or both (0x3); ties go to the shorter
 * length. Runs longer than max(max_height, max_width) of the list are not counted, so
 * the list's maxima must be current. Each length is counted in 32 bits, so a page with
 * more than 65535 runs of one length still finds it. A component whose regions are not
 * built is counted from its run chain, which gives the same runs, and keeps its chain:
 * the regions are neither built nor kept. 0 when no run is counted, for a null list,
 * or when the scratch memory cannot be allocated. */
QK_API unsigned short QKCCLineStrokeWidth(_qk_cc_line* list, unsigned char flags);

/* Edge searches: the last component of `list`, in list order, at an edge of `rect`
 * whose pixels touch the point (x, y) from that side; null when none does, when the
 * point lies on the searched edge itself, or for a null rectangle or list. Only the
 * components that pass the box tests get their regions built. */

/* A component with top = rect.top, left <= x < right and bottom != rect.bottom whose
 * column x has a run ending at row y (its pixels end just above the point). */
QK_API _qk_cc* QKFindTopCC(unsigned short x, unsigned short y, _qk_rect* rect, _qk_cc_line* list);

/* A component with bottom = rect.bottom, left <= x < right and top != rect.top whose
 * column x has a run starting at row y. Null also when y = rect.bottom. */
QK_API _qk_cc* QKFindBottomCC(unsigned short x, unsigned short y, _qk_rect* rect,
                              _qk_cc_line* list);

/* A component with left = rect.left, top <= y < bottom and right != rect.right whose
 * row y has a run ending at column x (its pixels end just left of the point). */
QK_API _qk_cc* QKFindLeftCC(unsigned short x, unsigned short y, _qk_rect* rect, _qk_cc_line* list);

/* A component with right = rect.right, top <= y < bottom and left != rect.left whose
 * row y has a run starting at column x. Null also when x = rect.right. */
QK_API _qk_cc* QKFindRightCC(unsigned short x, unsigned short y, _qk_rect* rect, _qk_cc_line* list);

/* The smallest QKRectDistance(&c->rect, rect, distance_mode) (a QK_DIST_ type) over the
 * components c whose QKRectPosition(&c->rect, rect) holds every bit of
 * `position_mask` (QK_POS_ bits; 0 admits all), compared as signed values. 32767 when
 * no component is admitted, for a null list and for a null rectangle. */
QK_API int QKCCLineDistanceFromRect(_qk_cc_line* list, _qk_rect* rect, int position_mask,
                                    int distance_mode);

/* Holes and rule lines. The results are new lists owned by the caller (release with
 * QKCCLineFree) whose `option` is null; null when there is nothing to return and when
 * memory runs out. */

/* The 4-connected components of set pixels (black nonzero) or of clear pixels (black
 * 0) of `rect` that touch none of its edges, largest pixel count first, equal counts in
 * the reverse of their extraction order. A rectangle reaching past the image is
 * clamped to it, and components at the image's edge there count as not touching. Clear
 * components are the holes of whatever set pixels enclose them: a diagonal step of set
 * pixels closes a hole. Each component has its run chain. Null for a null image or
 * rectangle, or when there is none. */
QK_API _qk_cc_line* QKImageFindHole(_qk_image* image, _qk_rect* rect, unsigned char black);

/* The holes of a component, its enclosed clear regions, in page coordinates, largest
 * first: the component alone is drawn (from its row region when built, else from its
 * run chain) into a scratch image of its size, and the clear pixels touching its box
 * are background. Null for a component without holes or pixel data, a null one, or
 * when memory runs out. The component is not changed. */
QK_API _qk_cc_line* QKCCFindHole(_qk_cc* cc);

/* Deep copies of the components of `list` that look like horizontal rules: at least 9
 * wide, more than twice as wide as high, and more than 80 percent of the box set
 * (100 * pixel_count / area >= 81; components without area are never chosen), ordered
 * by ascending top, components of equal top in the reverse of their order in `list`.
 * The source list is not changed. Null for a null list, when none is chosen, or when
 * memory runs out. */
QK_API _qk_cc_line* QKCCLineSelectHorizontalLine(_qk_cc_line* list);

/* The same for vertical rules: at least 9 high, more than twice as high as wide, at
 * least 81 percent set, ordered by ascending left. */
QK_API _qk_cc_line* QKCCLineSelectVerticalLine(_qk_cc_line* list);

/* ======================================================================== */
/* Projection and cutting: profiles of images, lists and regions; cuts.     */
/* ======================================================================== */

/* A profile is a caller array of unsigned 16-bit values, one per row (element i for row
 * top + i of the reference rectangle) or per column (left + i). The functions add to
 * it and never clear it: pass a zeroed array, or one holding another profile to
 * accumulate both. Additions are 16-bit and wrap on overflow (a value past 65535 keeps
 * its low 16 bits), with no guard. */

/* Flags of the projections and cuts. */
#define QK_PROJ_ROWS 0x1       /* horizontal profile, one value per row; tested first */
#define QK_PROJ_COLUMNS 0x2    /* vertical profile, one value per column, when 0x1 is clear */
#define QK_PROJ_CUT_EMPTY 0x80 /* list cuts: the runs of empty rows (columns) instead */
#define QK_PROJ_COUNT 0x100    /* lists: each component adds 1 on each row (column) of its box */
#define QK_PROJ_EXTENT 0x200   /* lists: its width on each row of its box (height per column) */
#define QK_PROJ_PIXELS 0x400   /* lists: its own pixels on each row (column), from its regions */

/* Adds the number of set pixels of each row (QK_PROJ_ROWS) or each column
 * (QK_PROJ_COLUMNS) of `rect` (the whole image when null) to `values`, which holds as
 * many values. The image is read as 1 bit a pixel. Nothing happens without either flag,
 * for a null image or array, or for a rectangle not inside the image (as for
 * QKRunRegionGet). */
QK_API void QKImageProjection(_qk_image* image, _qk_rect* rect, int flags, unsigned short* values);

/* Adds the profile of a component list to `values`, one value per row (QK_PROJ_ROWS)
 * or column (QK_PROJ_COLUMNS) of the list's rectangle, walking the components from the
 * head: QK_PROJ_COUNT adds 1 on every row (column) of each component's box, else
 * QK_PROJ_EXTENT, or no weighting bit, adds its `width` (`height`), else QK_PROJ_PIXELS
 * adds its pixels on each row (column) from its run regions, building them when missing
 * (a component whose regions cannot be built adds nothing). Rows or columns of a box
 * outside the list's rectangle are not written. Nothing happens without either flag,
 * or for a null list or array. */
QK_API void QKCCLineProjection(_qk_cc_line* cc_line, int flags, unsigned short* values);

/* Adds the covered pixels per row (QK_PROJ_ROWS) or column (QK_PROJ_COLUMNS) of the
 * region's rect to `values`: the lines' run_length when the lines run along the
 * profile's positions (direction 0 for rows, 90 for columns), else one for each
 * position of each run (for QK_PROJ_ROWS every direction but 0 counts as columns, for
 * QK_PROJ_COLUMNS every direction but 90 as rows). Lines and runs outside rect are not
 * written. Nothing happens without either flag, or for a null region or array. */
QK_API void QKRunRegionProjection(_qk_run_region* region, int flags, unsigned short* values);

/* Narrows `*rect` of a binary image to the columns (QK_PROJ_COLUMNS) and the rows
 * (QK_PROJ_ROWS) that hold set pixels; both flags give the set pixels' bounding box,
 * either alone changes only its own pair of edges. A rectangle without set pixels,
 * flags with neither bit, a null argument, or a rectangle not inside the image (as for
 * QKRunRegionGet) leave it unchanged. Allocates nothing. */
QK_API void QKImageGetCompactRect(_qk_image* image, _qk_rect* rect, int flags);

/* The runs of the row profile (QK_PROJ_ROWS, tested first) or column profile
 * (QK_PROJ_COLUMNS) of `rect`, as QKRunsGet finds them with `above`, `threshold` and
 * `min_gap`: with above nonzero the rows (columns) with more than `threshold` set
 * pixels, with above 0 those with at most that many; runs closer than min_gap joined.
 * Written to `runs` as (start, end) pairs in image coordinates; `runs` needs room for
 * (n + 1) / 2 runs, n being the rectangle's height (width). Returns the run count; 0,
 * writing nothing, without either flag, for a null argument, a rectangle not inside
 * the image, or when the profile cannot be allocated. */
QK_API unsigned short QKImageFindCutPoint(_qk_image* image, _qk_rect* rect, int flags,
                                          unsigned short* runs, unsigned char above,
                                          unsigned short threshold, unsigned short min_gap);

struct _qk_array; /* the pointer array, defined with the containers below */

/* The cuts of a component list: the runs of its row profile through `row_cuts` and of
 * its column profile through `column_cuts`, each made only when its pointer is not null
 * (QK_PROJ_ROWS and QK_PROJ_COLUMNS are not read). The profiles are those of
 * QKCCLineProjection with the same weighting bits over the list's rectangle; the runs
 * are the rows (columns) of nonzero weight, or with QK_PROJ_CUT_EMPTY those of zero
 * weight, in page coordinates. Each result is a new array of new _qk_run records, its
 * capacity and element number the run count (0 when there is none), that releases them
 * with QKRunFree when passed to QKArrayDestroy; the caller releases it. A list whose
 * rectangle is empty (no component) gives arrays of capacity 0. Null is stored for a
 * null list and when memory runs out, also when a component's regions could not be
 * built for QK_PROJ_PIXELS. */
QK_API void QKCCLineGetProjectionCuts(_qk_cc_line* cc_line, int flags, _qk_array** row_cuts,
                                      _qk_array** column_cuts);

/* ======================================================================== */
/* Signals and peaks: peak records and arrays, detection, signal scans.     */
/* ======================================================================== */

/* A signal is an array of signed 32-bit samples; QK_SIGNAL_MISSING marks a sample
 * that is missing. It is never part of an extremum. */
#define QK_SIGNAL_MISSING (-1)

/* Kinds of extrema: the `kind` of a peak record and the search bits of `options`. */
#define QK_PEAK_VALLEY 0x0400 /* a local minimum */
#define QK_PEAK_PEAK 0x0800   /* a local maximum */
/* Further bits of the search options. */
#define QK_PEAK_ACCEPT_FIRST 0x1000  /* QKPeakFind: also accept the first index of a run */
#define QK_PEAK_ACCEPT_INSIDE 0x4000 /* QKPeakFind: also accept an index inside a run */
#define QK_PEAK_STRICT 0x8000        /* only runs strictly below (above) both neighbours */

/* Attribute numbers of the peak attribute operations. */
#define QK_PEAK_FIRST_INDEX 1
#define QK_PEAK_LAST_INDEX 2
#define QK_PEAK_VALUE 3
#define QK_PEAK_LEFT_FIRST_INDEX 4
#define QK_PEAK_LEFT_LAST_INDEX 5
#define QK_PEAK_LEFT_VALUE 6
#define QK_PEAK_RIGHT_FIRST_INDEX 7
#define QK_PEAK_RIGHT_LAST_INDEX 8
#define QK_PEAK_RIGHT_VALUE 9

/* One extremum of a signal: the run of equal samples that forms it and the nearest
 * extremum of the opposite kind on each side. The six index fields come ahead of the
 * three values, unlike the attribute numbers. An index of -1 means "none"; a
 * neighbour that is a missing sample has both its indices at that sample and the
 * value -1. */
struct _qk_peak {
    unsigned short kind;   /* QK_PEAK_VALLEY, QK_PEAK_PEAK, or 0 when not measured */
    int first_index;       /* first index of the extremum's run */
    int last_index;        /* index at which it was found, normally the run's last */
    int left_first_index;  /* left neighbour's run */
    int left_last_index;
    int right_first_index; /* right neighbour's run */
    int right_last_index;
    int value; /* sample at last_index */
    int left_value;
    int right_value;
};

/* A fixed-size block of peak records; the array owns the block. */
struct _qk_peak_array {
    unsigned short peak_count;
    _qk_peak* peaks;
};

/* A new array of `count` fresh records (every field 0 except first_index and
 * last_index, which are -1). Null when memory is exhausted. Release with
 * QKPeakArrayFree. */
QK_API _qk_peak_array* QKPeakArrayAlloc(unsigned short count);

/* Releases the array and its records; null does nothing. */
QK_API void QKPeakArrayFree(_qk_peak_array* array);

/* The number of records of the array; 0 for a null array. */
QK_API int QKPeakArrayGetPeakNumber(_qk_peak_array* array);

/* The address of record `index` inside the array (not a copy: it belongs to the
 * array and must not be passed to QKPeakFree). Null for a null array or an index
 * outside 0 to peak_count - 1. */
QK_API _qk_peak* QKPeakArrayGetPeak(_qk_peak_array* array, int index);

/* The field of record `index` named by the attribute number (QK_PEAK_FIRST_INDEX to
 * QK_PEAK_RIGHT_VALUE). 0 for another attribute number, a null array or an index
 * outside the array. */
QK_API int QKPeakArrayGetPeakAttribute(_qk_peak_array* array, int index, int attribute);

/* Stores `value` into the field of record `index` named by the attribute number
 * (note: the value comes before the attribute). Another attribute number, a null
 * array or an index outside the array changes nothing. */
QK_API void QKPeakArraySetPeakAttribute(_qk_peak_array* array, int index, int value,
                                        int attribute);

/* Copies the whole record `source_index` of `source`, kind included, over record
 * `target_index` of `target`; the two arrays may be the same. Nothing happens when
 * an array is null or an index lies outside its array. */
QK_API void QKPeakArrayAssignPeak(_qk_peak_array* target, int target_index,
                                  _qk_peak_array* source, int source_index);

/* One fresh record (every field 0 except first_index and last_index, which are -1),
 * or null when memory is exhausted. Release with QKPeakFree. */
QK_API _qk_peak* QKPeakAlloc();

/* Releases a record from QKPeakAlloc, QKPeakFind or QKPeakFindNext; null does
 * nothing. Never pass a record of an array. */
QK_API void QKPeakFree(_qk_peak* peak);

/* The field of the record named by the attribute number; 0 for another attribute
 * number or a null record. */
QK_API int QKPeakGetAttribute(_qk_peak* peak, int attribute);

/* Orders the records by value, smallest first, by an exchange sort: for each
 * position i in turn, every later record whose value is strictly smaller swaps places
 * with the record then at i. Records of equal value end up in the order this
 * produces, which is not in general their input order. Null does nothing. */
QK_API void QKPeakArraySort(_qk_peak_array* array);

/* Every valley (options with QK_PEAK_VALLEY) or every peak (QK_PEAK_PEAK; valleys win
 * when both are set) of `signal` whose run ends at an index in [from, to), measured
 * with its neighbours, in increasing order; QK_PEAK_STRICT keeps only strict extrema
 * and strict neighbours. Indices of the range outside the signal are skipped; the
 * neighbours are searched over the whole signal. Returns an array owned by the caller
 * (release with QKPeakArrayFree), with 0 records when there is none. Null when neither
 * kind is asked for or memory is exhausted. A range holding more than 65535 extrema
 * gives the first 65535 of them. A null signal is taken as an empty one. */
QK_API _qk_peak_array* QKPeakArrayFind(int* signal, int length, int from, int to,
                                       unsigned short options);

/* The first extremum of the kinds in `options` (QK_PEAK_VALLEY tried before QK_PEAK_PEAK
 * at each index), always strict, found at an index from `from` on: at the last index
 * of its run, or also at the first index with QK_PEAK_ACCEPT_FIRST or inside the run
 * with QK_PEAK_ACCEPT_INSIDE. A new record owned by the caller (release with
 * QKPeakFree), or null when there is none, no kind is asked for, `from` lies beyond
 * the signal or memory is exhausted. A null signal is taken as an empty one. */
QK_API _qk_peak* QKPeakFind(int* signal, int length, int from, unsigned short options);

/* As QKPeakFind, searching from the first index of the right neighbour of `peak`
 * (which is only read). Null when `peak` is null, when that index is -1 (no right
 * neighbour) or not below `length`, or when nothing is found from there; any other
 * index below 0 searches from the start of the signal, as QKPeakFind does. */
QK_API _qk_peak* QKPeakFindNext(int* signal, int length, unsigned short options,
                                _qk_peak* peak);

/* Smooths `signal` in place. Walking its strict extrema from the start, the first one
 * whose value differs from its right neighbour's by at most `tolerance` (the
 * difference taken modulo 65536; a missing neighbour is never close) is removed:
 * the narrower of it and that neighbour is flattened (the neighbour when they are as
 * wide; when the extremum has no run on its left, the neighbour's width counts double
 * if the neighbour has a run on its right), a peak cut down to the higher
 * of its neighbouring valleys, a valley filled up to the lower of its neighbouring
 * peaks. Then the walk starts again, until no small extremum is left. Missing samples
 * are never changed. Nothing happens for a null signal or a length of 0 or below. */
QK_API void QKArrayRemoveSmallPeak(int* signal, int length, unsigned short tolerance);

/* Whether the signal falls away to the right of `index`, steeply or by at least
 * `depth` in total within 2 * depth steps, with at most 2 rises and at most 4 rises
 * and flat steps together. Returns the number of steps that decided it, 0 when it
 * does not fall (or the first step does not fall). With a depth of 0 or below the
 * result is 1. An index outside the signal, or a null signal, reads nothing. */
QK_API int IsAscentBeginPoint(int* signal, int length, int index, int depth);

/* As IsAscentBeginPoint, looking to the left of `index` within depth + depth / 2
 * steps, never past index 0. `length` is not used: the caller keeps `index` below the
 * signal's length. A negative index or a null signal reads nothing. */
QK_API int IsDescentEndPoint(int* signal, int length, int index, int depth);

/* Directions of QKSignalLessThanValue. */
#define QK_SIGNAL_FORWARD 0x1  /* scan forward from `from`; wins when both are set */
#define QK_SIGNAL_BACKWARD 0x2 /* scan backward from `to` - 1 */

/* The end of the run of samples below `limit` at one end of [from, to). Forward:
 * the last index of the run that starts at `from` (`from` - 1 when the sample there
 * reaches the limit; `to` - 1 when every sample is below it). Backward: the first
 * index of the run that ends at `to` - 1 (`to` when the sample there reaches the
 * limit; `from` when every sample is below it). -1 when `mode` holds neither
 * direction, and for a null signal, which is not read. The caller keeps the range inside
 * the signal; -1 is an ordinary value. */
QK_API int QKSignalLessThanValue(int* signal, int mode, int from, int to, int limit);

/* The largest and the smallest sample of [from, to) with their first indices. The
 * search starts from a maximum of -32767 and a minimum of 32767, both at index -1,
 * and only a sample strictly beyond them moves them: an empty range, or one with no
 * sample below 32767, leaves the minimum at 32767 and index -1 (the maximum likewise
 * with -32767). Results go through the four pointers; each null pointer is
 * skipped. The caller keeps the range inside the signal; a null signal is read as an
 * empty range. */
QK_API void QKSignalMinMaxValue(int* signal, int from, int to, int* max_value, int* max_index,
                                int* min_value, int* min_index);

/* ======================================================================== */
/* Containers: array, list, set, stack, queue and tree.                     */
/* ======================================================================== */

/* ---- The pointer array ----------------------------------------------- */

/* A fixed-capacity array of caller pointers. It never grows by itself: the capacity is
 * set at creation and changed only by QKArraySetSize. The element count callers see is
 * max_valid_index + 1: it follows the last write, not the number of non-null slots. The
 * array owns its slot block; elements and info are passed to the release functions, when
 * set, by QKArrayDestroy (their results are ignored). */
struct _qk_array {
    int size;            /* capacity: number of slots in items */
    int max_valid_index; /* slot of the last set or append; -1 when none */
    void** items;        /* the slots, null when created */
    void* info;          /* one caller pointer for the array as a whole */
    unsigned char (*element_free_function)(void*); /* releases one element; may be null */
    unsigned char (*info_free_function)(void*);    /* releases info; may be null */
};

/* A new array of `size` null slots and max_valid_index -1. When the slots cannot be had
 * (memory exhaustion, or a negative size) the array has capacity 0. Null only when the
 * record itself cannot be allocated. Release with QKArrayDestroy. */
QK_API _qk_array* QKArrayInit(int size);

/* Calls the element release function, when set, on every non-null slot of all `size`
 * slots in index order, then the info release function, when set, on a non-null info;
 * then releases the slots and the record. A null array does nothing. */
QK_API void QKArrayDestroy(_qk_array* array);

/* Installs the function QKArrayDestroy passes each element to (null: none). A null
 * array is ignored. */
QK_API void QKArraySetElementFreeFunction(_qk_array* array,
                                          unsigned char (*free_function)(void*));

/* Installs the function QKArrayDestroy passes the info to (null: none). A null array is
 * ignored. */
QK_API void QKArraySetInfoFreeFunction(_qk_array* array, unsigned char (*free_function)(void*));

/* max_valid_index + 1, which may exceed the capacity after a shrinking QKArraySetSize
 * with keep; 0 for a null array. */
QK_API int QKArrayGetElementNumber(_qk_array* array);

/* The capacity; 0 for a null array. */
QK_API int QKArrayGetSize(_qk_array* array);

/* Gives the array a new block of `size` null slots. With `keep` nonzero the first
 * min(old, new) capacity pointers are copied over and max_valid_index is kept (even when
 * it now lies past the capacity); with `keep` 0 nothing is copied and max_valid_index
 * becomes -1. Pointers of the old block that are not copied are dropped without being
 * released. When the new block cannot be had (memory exhaustion, negative size) nothing
 * changes. A null array is ignored. */
QK_API void QKArraySetSize(_qk_array* array, int size, unsigned char keep);

/* The info pointer; null for a null array. */
QK_API void* QKArrayGetInfo(_qk_array* array);

/* Stores the info pointer (an earlier one is neither returned nor released). A null
 * array is ignored. */
QK_API void QKArraySetInfo(_qk_array* array, void* info);

/* The slot of the last set or append; -1 when none or for a null array. */
QK_API int QKArrayGetMaxValidIndex(_qk_array* array);

/* Slot `index`, written or not (null when never written), when 0 <= index < capacity;
 * null otherwise or for a null array. */
QK_API void* QKArrayGetElement(_qk_array* array, int index);

/* Stores `element` in slot `index` when 0 <= index < capacity and makes that slot the
 * last written one, also when it lies below the previous one; the old pointer is neither
 * returned nor released. Otherwise, or for a null array, nothing happens. */
QK_API void QKArraySetElement(_qk_array* array, void* element, int index);

/* Stores `element` in slot max_valid_index + 1 and advances max_valid_index, when that
 * slot exists. A full array, one of capacity 0 and a null array are left unchanged. */
QK_API void QKArrayAppendElement(_qk_array* array, void* element);

/* ---- The doubly linked list ------------------------------------------ */

/* One node of a list: the caller's element and the links of the chain. */
struct _qk_list_node {
    void* element;
    _qk_list_node* prev; /* null for the first node */
    _qk_list_node* next; /* null for the last node */
};

/* A doubly linked list of caller pointers. The list owns its nodes; an element is
 * passed to element_free_function, when set, as its node is removed or the list is
 * destroyed. `aside` is the head of a side chain used inside the library while a bag is
 * filled; it is null whenever a list is handed to a caller. */
struct _qk_list {
    int element_number; /* nodes in the chain from first to last */
    _qk_list_node* first;
    _qk_list_node* last;
    _qk_list_node* aside;
    unsigned char (*element_free_function)(void*); /* may be null */
};

/* A new empty list; null when the allocation fails. Release with QKListDestroy. */
QK_API _qk_list* QKListInit();

/* Removes the nodes front to back, passing each element to the release function when one
 * is set, then releases the list. A null list does nothing. */
QK_API void QKListDestroy(_qk_list* list);

/* Finds `node` in the list from the first node on; when found, unlinks it, passes its
 * element to the release function when one is set, releases the node and returns 1.
 * Returns 0, changing nothing, for a null list or node, an empty list or a node that is
 * not in the list (one of another list included). */
QK_API unsigned char QKListRemoveNode(_qk_list* list, _qk_list_node* node);

/* Installs the element release function (null: none). A null list is ignored. */
QK_API void QKListSetElementFreeFunction(_qk_list* list, unsigned char (*free_function)(void*));

/* The number of nodes; 0 for a null list. */
QK_API int QKListGetElementNumber(_qk_list* list);

/* The first node, null for an empty or null list. */
QK_API _qk_list_node* QKListGetFirstNode(_qk_list* list);

/* The node after `node`; null for the last node or a null node. */
QK_API _qk_list_node* QKListNodeGetNextNode(_qk_list_node* node);

/* The element of `node`; null for a null node. */
QK_API void* QKListNodeGetElement(_qk_list_node* node);

/* Sorts the list ascending by `compare`, stably: the result is exactly the order that
 * taking the nodes one by one, in their old order, and inserting each by the rule of
 * QKListInsertNode gives. Lists of up to 64 elements are sorted by that re-insertion
 * itself, so for them this holds for any compare function. Longer lists are sorted in
 * O(n log n) time (a merge of sorted runs that takes the later element first only when
 * compare(earlier, later) is positive), which gives the same order for any compare
 * function that is a consistent order (a strict weak ordering: transitive, with
 * transitive equivalence); for one that is not (a tolerance, say), the nodes come out in
 * some order of their own, each exactly once, which may differ from that of
 * element-by-element insertion. No node is allocated or released; two scratch arrays
 * are taken for the time of the call, and when they cannot be had the chain is sorted
 * in place to the same result, so the sort never fails. Nothing happens for a null list,
 * a null compare function or fewer than 2 elements. */
QK_API void QKListSort(_qk_list* list, int (*compare)(void*, void*));

/* Links a caller-made node (its element set; its links are overwritten) into the list:
 * before the first node n for which compare(n's element, the node's element) is
 * positive, so after every element that compares equal; at the end when there is none
 * or `compare` is null. The list then owns the node and releases it with QKMemFree, so
 * it must come from QKMemAlloc and must not be linked in any list. A null list or node
 * is ignored. */
QK_API void QKListInsertNode(_qk_list* list, _qk_list_node* node, int (*compare)(void*, void*));

/* Makes a node for `element` and links it as QKListInsertNode does; returns the node.
 * Null, changing nothing, for a null list, a null element or a failed allocation. */
QK_API _qk_list_node* QKListInsertElement(_qk_list* list, void* element,
                                          int (*compare)(void*, void*));

/* The node at `index` (0 is the first), reached by walking the chain; null for a null
 * list or an index outside 0 .. element number - 1. */
QK_API _qk_list_node* QKListGetNodeN(_qk_list* list, int index);

/* ---- Set, stack and queue of fixed capacity -------------------------- */

/* Each of the three is one zero-filled block: the record followed by `capacity` pointer
 * slots, which `items` points to. The capacity is fixed at creation; a full container
 * ignores further insertions. None of them releases its elements: destroying one
 * releases only its block. A negative capacity gives null; capacity 0 gives a container
 * that stays empty. */

/* A set of distinct pointers. An empty slot holds null; removal leaves holes, which
 * later additions fill from the lowest. `count` is the number of non-null slots.
 * Callers may set `allow_duplicates` by writing the record (no function of the library
 * sets it): the presence test of additions is then skipped, and a removal clears every
 * slot holding the element. */
struct _qk_set {
    int capacity;
    int count;                      /* stored elements */
    unsigned char allow_duplicates; /* 0 at creation */
    void** items;
};

/* A stack: the bottom element in slot 0, the top one in slot count - 1. */
struct _qk_stack {
    int capacity;
    int count;
    void** items;
};

/* A queue in a ring of slots: the oldest element in slot `head`, the next one goes to
 * slot `tail`; both wrap from capacity - 1 to 0. */
struct _qk_queue {
    int capacity;
    int count;
    int head;
    int tail;
    void** items;
};

/* A new empty set; null for a negative capacity or when the allocation fails. Release
 * with QKSetDestroy. */
QK_API _qk_set* QKSetInit(int capacity);

/* Releases the set's block, not the elements. A null set does nothing. */
QK_API void QKSetDestroy(_qk_set* set);

/* The number of stored elements; 0 for a null set. */
QK_API int QKSetElementNumber(_qk_set* set);

/* Adds `element` to the lowest empty slot and returns 1; when it is already stored (and
 * duplicates are not allowed) nothing changes and the result is also 1. 0 for a null
 * set or a full one (count >= capacity), also when the element is already there. A null
 * element is never stored: on a set that is not full the result is 1 and nothing
 * changes, with or without allow_duplicates. */
QK_API unsigned char QKSetAddElement(_qk_set* set, void* element);

/* Clears the first slot holding `element` (every such slot with allow_duplicates) and
 * returns 1, also when the element is not there. 0 for a null or empty set. Removing
 * null changes nothing. */
QK_API unsigned char QKSetRemoveElement(_qk_set* set, void* element);

/* The content of slot `index` (null for an empty slot) when 0 <= index < count; null
 * otherwise or for a null set. With holes, elements in slots at or past count are not
 * reachable by index. */
QK_API void* QKSetGetElement(_qk_set* set, int index);

/* A new empty stack; null for a negative capacity or when the allocation fails. Release
 * with QKStackDestroy. */
QK_API _qk_stack* QKStackInit(int capacity);

/* Releases the stack's block, not the elements. A null stack does nothing. */
QK_API void QKStackDestroy(_qk_stack* stack);

/* Puts `element` on top; ignored when the stack is full or null. */
QK_API void QKStackElementPush(void* element, _qk_stack* stack);

/* Takes the top element off (its slot is cleared) and returns it; null for a null or
 * empty stack. */
QK_API void* QKStackElementPop(_qk_stack* stack);

/* The number of elements; 0 for a null stack. */
QK_API int QKStackElementNumber(_qk_stack* stack);

/* Element `index` counted from the bottom (0) when 0 <= index < count; null otherwise or
 * for a null stack. */
QK_API void* QKStackElementGet(int index, _qk_stack* stack);

/* The top element, left in place; null for a null or empty stack. */
QK_API void* QKStackElementGetTop(_qk_stack* stack);

/* A new empty queue; null for a negative capacity or when the allocation fails.
 * Release with QKQueueDestroy. */
QK_API _qk_queue* QKQueueInit(int capacity);

/* Releases the queue's block, not the elements. A null queue does nothing. */
QK_API void QKQueueDestroy(_qk_queue* queue);

/* Puts `element` in slot `tail` and advances it; ignored when the queue is full or
 * null. */
QK_API void QKQueueElementPush(void* element, _qk_queue* queue);

/* Takes the oldest element out (its slot is cleared, `head` advances) and returns it;
 * null for a null or empty queue. */
QK_API void* QKQueueElementPop(_qk_queue* queue);

/* The number of elements; 0 for a null queue. */
QK_API int QKQueueElementNumber(_qk_queue* queue);

/* The element `index` places after the oldest (0 is the oldest), left in place; null
 * when index < 0, index >= count or the queue is null. */
QK_API void* QKQueueElementGet(int index, _qk_queue* queue);

/* ---- The ordered tree ------------------------------------------------ */

struct _qk_tree_node;

/* An ordered tree of caller pointers: one root, and under each node a doubly linked row
 * of children. The tree owns every node linked into it and, when destroyed, passes
 * the elements and the info to the release functions that are set. */
struct _qk_tree {
    void* info;      /* the tree's info, readable from every linked node */
    int node_number; /* nodes linked by the insert operations */
    _qk_tree_node* root;
    unsigned char (*element_free_function)(void*); /* may be null */
    unsigned char (*info_free_function)(void*);    /* may be null */
};

/* One node of a tree. */
struct _qk_tree_node {
    void* element;
    int child_count; /* children linked under this node */
    _qk_tree_node* prev_sibling;
    _qk_tree_node* next_sibling;
    _qk_tree_node* first_child;
    _qk_tree_node* last_child;
    _qk_tree_node* parent; /* null for the root */
    _qk_tree* tree;        /* the tree the node was linked into; null before */
    /* Null at creation and never set by the library; a caller may set it to release
     * this node's element instead of the tree's element_free_function. */
    unsigned char (*node_free_function)(void*);
};

/* Bit of QKTreeTraverse's flags: list only the nodes without children. */
#define QK_TREE_LEAVES_ONLY 0x1000

/* A new empty tree; null when the allocation fails. Release with QKTreeDestroy. */
QK_API _qk_tree* QKTreeInit();

/* Releases the root's subtree in post-order (children before their parent, siblings in
 * order, the root last), passing each node's element, null included, to the node's
 * node_free_function when set, otherwise to the tree's element_free_function when set;
 * then passes a non-null info to the info release function when set; then releases
 * the tree. The walk follows the links and uses no call stack or memory, so trees of
 * any depth are fine. A null tree does nothing. */
QK_API void QKTreeDestroy(_qk_tree* tree);

/* Install the release functions (null: none) and the info. A null tree is ignored. */
QK_API void QKTreeSetInfoFreeFunction(_qk_tree* tree, unsigned char (*free_function)(void*));
QK_API void QKTreeSetElementFreeFunction(_qk_tree* tree, unsigned char (*free_function)(void*));
QK_API void QKTreeSetTreeInfo(_qk_tree* tree, void* info);

/* The number of nodes counted by the insert operations (each further root counts too,
 * though it is not linked); 0 for a null tree. */
QK_API int QKTreeGetNodeNumber(_qk_tree* tree);

/* The root; null for an empty or null tree. */
QK_API _qk_tree_node* QKTreeGetRoot(_qk_tree* tree);

/* A new unlinked node holding `element`; null when the allocation fails. Link it with
 * QKTreeInsertNode or QKTreeNodeInsertChild; a node never linked is the caller's, to
 * be released with QKMemFree. */
QK_API _qk_tree_node* QKTreeNodeNew(void* element);

/* The named link or field of a node; null for a null node. */
QK_API _qk_tree_node* QKTreeNodeGetNextSibling(_qk_tree_node* node);
QK_API _qk_tree_node* QKTreeNodeGetPrevSibling(_qk_tree_node* node);
QK_API _qk_tree_node* QKTreeNodeGetFirstChild(_qk_tree_node* node);
QK_API _qk_tree_node* QKTreeNodeGetLastChild(_qk_tree_node* node);
QK_API _qk_tree_node* QKTreeNodeGetParent(_qk_tree_node* node);
QK_API void* QKTreeNodeGetElement(_qk_tree_node* node);

/* The info of the tree the node is linked into; null for a null node or one that is
 * not linked into a tree. */
QK_API void* QKTreeNodeGetTreeInfo(_qk_tree_node* node);

/* Makes a node for `element`, counts it in node_number and, when the tree has no root,
 * makes it the root (its tree set); returns the node. When the tree already has a root
 * the new node is returned unlinked with its tree unset, yet still counted (node_number,
 * and so the capacity of QKTreeTraverse's array, then exceeds the linked nodes): it is
 * the caller's, who may link it with QKTreeNodeInsertChild (which counts it once more)
 * or release it with QKMemFree. Null, changing nothing, for a null tree or when the
 * allocation fails. */
QK_API _qk_tree_node* QKTreeInsertNode(_qk_tree* tree, void* element);

/* The same with a caller-made node (from QKTreeNodeNew, not linked anywhere): it counts
 * as one node, and on a tree without root it becomes the root, whatever it holds below
 * it; on a tree with a root it is returned unlinked, yet counted. Null for a null tree
 * or node. */
QK_API _qk_tree_node* QKTreeInsertNode(_qk_tree* tree, _qk_tree_node* node);

/* Makes a node for `element` and links it as a child of `parent`: before the first
 * child c for which compare(c's element, element) is positive, so after every child
 * that compares equal; last when there is none or `compare` is null. The node takes
 * the parent's tree, and the parent's child_count and that tree's node_number grow by
 * one. Returns the node; null, changing nothing, for a null parent or when the
 * allocation fails. */
QK_API _qk_tree_node* QKTreeNodeInsertChild(_qk_tree_node* parent, void* element,
                                            int (*compare)(void*, void*));

/* The same with a caller-made node, which must not be linked anywhere (its sibling
 * links are overwritten; nodes below it come along but are not counted). Null for a
 * null parent or node. */
QK_API _qk_tree_node* QKTreeNodeInsertChild(_qk_tree_node* parent, _qk_tree_node* node,
                                            int (*compare)(void*, void*));

/* A new array (QKArrayInit(node_number), capacity 0 for a null tree) of the tree's
 * nodes in post-order: each node's children in sibling order, then the node. With
 * QK_TREE_LEAVES_ONLY in `flags` only the nodes without children are listed. The array
 * holds node pointers, not elements, and has no release functions; the caller
 * destroys it with QKArrayDestroy. Nodes past its capacity (when node_number
 * undercounts, as for a root that brought nodes below it) are left out. The walk uses
 * no call stack, so trees of any depth are fine. Null when memory runs out. */
QK_API _qk_array* QKTreeTraverse(_qk_tree* tree, int flags);

/* ======================================================================== */
/* Layout bags: rectangles stacked from identical runs, two sorted lists.   */
/* ======================================================================== */

/* Bits of a bag's direction: which lists QKBagGet builds. */
#define QK_BAG_HORIZONTAL 0x1 /* h_list, from the horizontal runs of each row */
#define QK_BAG_VERTICAL 0x2   /* v_list, from the vertical runs of each column */

/* A bag: the rectangles that runs of one pixel value build when identical runs are
 * stacked, horizontal runs of the same column span on consecutive rows into one
 * rectangle, vertical runs of the same row span on consecutive columns into another.
 * Each list holds _qk_rect elements made by QKRectNew, owns them (its release function
 * calls QKRectFree) and is sorted largest first. The bag owns both lists; it does not
 * own the image. Callers may write color, min_h_length and min_v_length between
 * QKBagCreate and QKBagGet; the library only reads them. */
struct _qk_bag {
    _qk_image* image;    /* the image of the last QKBagGet; not owned */
    _qk_rect rect;       /* the rectangle analysed by the last QKBagGet */
    unsigned char color; /* pixel value of the runs: 0 clear (the background), else set */
    int direction;       /* QK_BAG_ bits; 3 at creation */
    int min_h_length;    /* horizontal runs shorter than this are ignored; 0 at creation */
    int min_v_length;    /* vertical runs shorter than this are ignored; 0 at creation */
    _qk_list* h_list;    /* horizontal rectangles, or null */
    _qk_list* v_list;    /* vertical rectangles, or null */
};

/* A new bag: no image, rect all 0, color 0, both directions, minimum lengths 0, no
 * lists. Null when the allocation fails. Release with QKBagFree. */
QK_API _qk_bag* QKBagCreate();

/* Destroys both lists with their rectangles, then the bag. Returns 1, also for a null
 * bag, which is ignored. */
QK_API unsigned char QKBagFree(_qk_bag* bag);

/* Keeps the two low bits of `direction` (QK_BAG_ bits): 6 stores 2. A null bag is
 * ignored. */
QK_API void QKBagSetDirection(_qk_bag* bag, int direction);

/* The horizontal and the vertical list, owned by the bag (valid until the next
 * QKBagGet that rebuilds it, or QKBagFree); null before they are built or for a null
 * bag. */
QK_API _qk_list* QKBagGetHList(_qk_bag* bag);
QK_API _qk_list* QKBagGetVList(_qk_bag* bag);

/* Fills the bag from `rect` of a binary image (the whole image when rect is null), with
 * the bag's color and minimum lengths; the bag records the image and the rectangle.
 *
 * For each direction bit set, the earlier list of that direction is released and a new
 * one built. The rectangle is run-length encoded (as QKRunRegionGet does) and every run
 * at least as long as the minimum is stacked in turn, rows (or columns) in order and the
 * runs of each in order: a run one row high grows the first rectangle of the list that
 * has its column span and ends on the row above it, by one row; a run one column wide
 * grows the first rectangle that has its row span and ends on the column before it, by
 * one column (a single pixel tries this first, in both passes). The walk over the list
 * moves rectangles that lie more than one row above the run (more than one column
 * before it, for the column rule) out of its way, and a run that grows nothing becomes
 * a new rectangle at the end of the list. The rectangles moved aside come back at the
 * end of the list, last moved first, once all runs are stacked.
 *
 * Then each list present is sorted largest first, equal scores keeping their order:
 * horizontal rectangles by width * ln(height + 1), vertical ones by
 * height * ln(width + 1). A list of an earlier call that this call did not rebuild is
 * sorted again.
 *
 * A list that cannot be built is left null: so with a null image, a rectangle not
 * inside the image (see QKRunRegionGet) or when memory runs out, nothing half built is
 * kept. A null bag does nothing. */
QK_API void QKBagGet(_qk_bag* bag, _qk_image* image, _qk_rect* rect);
/* ======================================================================== */
/* Dictionary: words over a fixed alphabet of 16-bit characters.            */
/* ======================================================================== */

/* Built-in alphabets of QKDictionaryInit (letters are UTF-16 code units). */
#define QK_DICT_ALPHABET_LATIN 1    /* 26 letters, a to z (U+0061 to U+007A) */
#define QK_DICT_ALPHABET_ARABIC 101 /* 29 Arabic letters, alef to yeh with hamza above */
#define QK_DICT_ALPHABET_UYGHUR 102 /* 33 letters of Uyghur in Arabic script */

/* QKDictionaryFindWord's result for a stored word. */
#define QK_DICT_WORD_STORED (-1)

struct _qk_dict_node;

/* A word list: a letter tree over an alphabet of at most 255 16-bit codes. The record
 * and its copy of the alphabet are one block, the letters directly behind the record;
 * on 64-bit machines the record takes 32 bytes, laid out as the file header. */
struct _qk_dict {
    unsigned char alphabet_id;   /* given at creation; saved, not otherwise used */
    unsigned char alphabet_size; /* n, the number of letters (0 to 255) */
    unsigned short* alphabet;    /* the n letters, in the dictionary's own copy */
    int word_count;              /* words added that needed at least one new node */
    unsigned short node_size;    /* bytes of one node in the file: 8n + 24 */
    _qk_dict_node* root;         /* the node of the empty prefix; always present */
};

/* One node of the tree: the prefix spelt by the letters on the way from the root.
 * One block, whose `children` has one entry per letter of the alphabet (declared
 * with one); entry k is the child for letter k, or null. */
struct _qk_dict_node {
    _qk_dict_node* parent;       /* the node above; null for the root */
    _qk_dict_node** child_table; /* points at `children` in this same block */
    unsigned char word_end;      /* 1 when a word ends at this node, else 0 */
    _qk_dict_node* children[1];  /* n entries */
};

/* New, empty dictionary. With a QK_DICT_ALPHABET_ id the built-in letters are used
 * and `alphabet_size` and `alphabet` are ignored (they may be 0 and null); any other
 * id copies `alphabet_size` codes from `alphabet`, which the caller keeps. The first
 * position of a code repeated in the alphabet is the one used; a code 0 can never
 * match, since it ends words. Null when memory is exhausted or when `alphabet` is
 * null with a non-zero size. Free with QKDictionaryFree. */
QK_API _qk_dict* QKDictionaryInit(unsigned char alphabet_id, unsigned char alphabet_size,
                                  unsigned short* alphabet);

/* Adds the zero-terminated `word`. The empty word marks the root and is not counted.
 * A code not in the alphabet stops the addition there: the nodes made for the letters
 * before it stay, but no word ends and nothing is counted. word_count grows by 1 only
 * when the word needed a new node, so a repeated word or a prefix of a stored word is
 * not counted again (but becomes findable). When memory runs out the addition stops
 * the same way. A null dictionary or word does nothing. */
QK_API void QKDictionaryAddWord(_qk_dict* dict, unsigned short* word);

/* QK_DICT_WORD_STORED (-1) when the zero-terminated `word` is stored; otherwise the
 * length of its longest prefix that the tree holds as a path (the word's own length
 * when it is a proper prefix of stored words). 0 for a null dictionary or word. */
QK_API int QKDictionaryFindWord(_qk_dict* dict, unsigned short* word);

/* Releases the dictionary with all its nodes. Null does nothing. */
QK_API void QKDictionaryFree(_qk_dict* dict);

/* Writes the dictionary to `path` (created or replaced, binary): the 32 + 2n byte
 * header with the alphabet, then each node of 8n + 24 bytes in pre-order, all
 * little-endian. Pointer slots are written as 0, and the slot of each present child
 * as 1, so equal dictionaries give equal files. 0 on success; non-zero when the file
 * cannot be created (nothing is written), a write or the close fails, or the
 * dictionary or path is null. The dictionary is not changed. */
QK_API int QKDictionarySave(_qk_dict* dict, const char* path);

/* New dictionary read from a file written by QKDictionarySave; owned by the caller,
 * free with QKDictionaryFree. Values in pointer slots other than the child slots are
 * ignored, and a child slot is tested only for zero. Bytes missing at the end of a
 * short file read as zero, so a truncated file gives a smaller tree. Null when the
 * path is null, the file cannot be opened, its node size is not 8n + 24 for its
 * alphabet size n, or memory is exhausted (nothing is kept). */
QK_API _qk_dict* QKDictionaryLoad(const char* path);

/* ======================================================================== */
/* Files: memory and stream files with line reading, load and save.         */
/* ======================================================================== */

#include <stdio.h>

/* Storage kinds of a file record. */
#define QK_FILE_MEMORY 1 /* contents in a growable buffer owned by the record */
#define QK_FILE_STREAM 2 /* a wrapped standard library stream owned by the record */

/* Origins of QKFileSeek. */
#define QK_FILE_SEEK_START 1
#define QK_FILE_SEEK_END 2
#define QK_FILE_SEEK_CURRENT 3

#define QK_FILE_LINE_SIZE 16384 /* bytes of the line buffer (readers use 2048 of them) */
#define QK_FILE_NAME_SIZE 8192  /* characters of file_name (1024 are copied) */
#define QK_FILE_MODE_SIZE 160   /* characters of open_mode (20 are copied) */

/* A memory or stream file. A memory file holds data[0 .. data_length - 1]; writing
 * appends at data_length and also advances read_position, reading starts at
 * read_position. `storage` other than 1 or 2 makes a record that neither reads nor
 * writes. One zero-filled block, so the copied name and mode are always terminated. */
struct _qk_file {
    int storage; /* QK_FILE_MEMORY or QK_FILE_STREAM */
    int tag;     /* the caller's value, not interpreted */
    char line[QK_FILE_LINE_SIZE];
    int buffer_size; /* bytes allocated for data */
    int data_length; /* bytes of contents in data */
    int read_position;
    unsigned char* data; /* owned; null when there is none */
    char file_name[QK_FILE_NAME_SIZE];
    char open_mode[QK_FILE_MODE_SIZE];
    FILE* stream; /* owned; null when there is none */
};

/* New file record of `storage` kind with the caller's `tag`. A memory file gets a
 * 2048-byte buffer; when that one allocation fails the record is still returned,
 * without a buffer (the first write allocates one). Other storage values, 2 included,
 * give a record with neither buffer nor stream. Null only when the record itself
 * cannot be allocated. Free with QKFileDestroy. */
QK_API _qk_file* QKFileCreate(int storage, int tag);

/* New stream file on `path` opened with fopen in `mode_string` ("rb", "wt", "at"...).
 * The record is returned even when the stream cannot be opened (or path or mode is
 * null): its reads then give null, writes 0 and seeks -1. Keeps up to 1024 characters
 * of the path and 20 of the mode. Null only when memory is exhausted. Free with
 * QKFileDestroy. */
QK_API _qk_file* QKFileOpen(char* path, char* mode_string, int tag);

/* Releases the contents and closes the stream; the record becomes an empty memory
 * file without a buffer, with tag 1, that may be written again. Null does nothing. */
QK_API void QKFileClose(_qk_file* file);

/* QKFileClose, then releases the record. Null is allowed. Always returns 1. */
QK_API int QKFileDestroy(_qk_file* file);

/* Positions the file; `origin` is a QK_FILE_SEEK_ value. A stream file is moved with
 * fseek and the result is fseek's (0 on success), -1 without a stream. A memory file
 * moves read_position: from the start it is limited to 0 .. data_length and the new
 * position is returned; from the end it becomes data_length - offset, at least 0 but
 * unlimited above (a negative offset leaves it past the contents), and the new
 * position is returned; from the current position the sum is limited to
 * 0 .. data_length and data_length is returned. Any other origin or storage changes
 * nothing and returns the storage value; a null file returns -1. */
QK_API int QKFileSeek(_qk_file* file, int origin, int offset);

/* Writes `text` without its terminating zero. A stream file writes it as one item
 * (an empty text reports 0); a memory file appends it, growing the buffer to the
 * larger of twice its size and the size needed once it would be full. 1 on success,
 * 0 on failure (a null file, a null text to a stream or memory file, no stream, a
 * failed write, no memory; a memory file is then unchanged). Other storage kinds look
 * at nothing, write nothing and return 1. */
QK_API unsigned char QKFileWrite(_qk_file* file, char* text);

/* The same with `byte_count` bytes of `bytes` (0 bytes report 0 on a stream). On a
 * stream or memory file a negative count, or null bytes with a positive count,
 * returns 0 and writes nothing. */
QK_API unsigned char QKFileWrite(_qk_file* file, unsigned char* bytes, int byte_count);

/* The next 8-bit line, in the record's line buffer (valid until the next operation on
 * the record; do not free it), or null at the end, on error, or without contents.
 * Lines end at CR, LF or CR LF, which are consumed and not returned; a stream file
 * reads with fgets, which keeps the LF. At most 2047 characters come per call: the
 * rest of a longer line comes with the next call. A zero byte in the data ends the
 * returned string early. */
QK_API char* QKFileReadLineA(_qk_file* file);

/* The next line of 16-bit little-endian units, in the record's line buffer, zero
 * terminated, or null. A memory file skips a leading byte order mark (FF FE at
 * position 0), ends lines at units 13, 10 or 13 10 as the 8-bit reader, and gives at
 * most 1023 units per call; a final odd byte is never read and gives null. A stream
 * file reads the next block of up to 1023 units without regard to line ends, so
 * successive calls deliver every unit of the stream. */
QK_API unsigned short* QKFileReadLineW(_qk_file* file);

/* Reads the whole file at `path` into `destination`, without a terminating zero. The
 * size of `destination` is not passed: the caller must make it at least as large as
 * the file (for example from its length as reported by the file system). Returns 1
 * when the file was read whole, 0 when it cannot be opened, its length cannot be told
 * or it cannot be read whole, or either argument is null. */
QK_API unsigned char QKFileLoad(char* destination, char* path);

/* Creates `path` ("wb") and writes a memory file's contents to it; a record without
 * contents leaves an empty file. 1 on success; 0 when the file cannot be created, the
 * write or close fails, data_length is negative (the empty file stays), or the file
 * or path is null (nothing is created). */
QK_API unsigned char QKFileSave(_qk_file* file, char* path);

/* The same with `byte_count` bytes of `bytes`: null bytes give an empty file and 1,
 * a negative count gives 0. */
QK_API unsigned char QKFileSave(unsigned char* bytes, int byte_count, char* path);

/* Writes `text` without its terminating zero to `path`, appended ("at") when `append`
 * is not 0, else replacing the contents ("wt"); the file is created when needed. A
 * null text writes nothing. 1 on success, 0 when the file cannot be opened, the write
 * fails or the path is null. */
QK_API unsigned char QKFileSave(char* text, char* path, unsigned char append);

#endif /* QKTOOLBOX_H */
