/*
 * Moves one bitmap between a file and a PbmPage. ReadPbm loads the whole file and hands it to
 * DecodePnm, whose callback fills the page; WritePbm puts a P4 header before the packed rows and
 * writes them unchanged. Both report failure by returning false.
 */
#include "pbm.h"

#include <fstream>
#include <iterator>

#include "pnm.h"

bool ReadPbm(const std::string& path, PbmPage& page, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    std::string why;
    bool bitmap = true;
    // The first image only: a bitmap becomes the page as it is, packed rows and all.
    const bool decoded = DecodePnm(
        data.data(), data.size(), 1000000,
        [&](PnmImage&& image, int) {
            // Zero channels mark a bitmap. The page is filled before that is checked, so its
            // contents count only when ReadPbm returns true.
            bitmap = image.channels == 0;
            page.width = image.width;
            page.height = image.height;
            page.stride = (image.width + 7) / 8;
            page.bits = std::move(image.samples);
            // False ends the decoding after this image, and DecodePnm still reports success.
            return false;
        },
        &why);
    if (decoded && !bitmap) why = "not a PBM file";
    if (!decoded || !bitmap) {
        if (error) *error = path + ": " + why;
        return false;
    }
    return true;
}

bool WritePbm(const std::string& path, const PbmPage& page) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    out << "P4\n" << page.width << ' ' << page.height << '\n';
    out.write(reinterpret_cast<const char*>(page.bits.data()),
              static_cast<std::streamsize>(page.bits.size()));
    return static_cast<bool>(out);
}
