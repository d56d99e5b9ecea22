// Fuzz target for the page tool's JPEG reader.

#include "page_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return page_reader_fuzz::Run(qkpage::DecodeJpegPages, data, size);
}
