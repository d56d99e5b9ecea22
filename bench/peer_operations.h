#ifndef QK_BENCH_PEER_OPERATIONS_H
#define QK_BENCH_PEER_OPERATIONS_H

// The operations timed side by side with two peer image libraries: each one as this
// library, leptonica and OpenCV do it, on one page held in the three libraries' own
// forms. Only the call itself is timed; making inputs, counting and releasing the
// results are not.

#include <allheaders.h>

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "qktoolbox.h"

// One corpus page in the three forms, with the outputs that the peers reuse from call
// to call as their callers would.
struct PeerPage {
    std::string name;  // file name without the extension
    _qk_image* ours = nullptr;
    PIX* pix = nullptr;  // 1 bit a pixel, 1 = black
    cv::Mat mat;         // 8 bits a pixel, 255 = black
    cv::Mat mat_clear;   // the same, inverted: 255 = white, for the hole search
    cv::Mat labels, stats, centroids;
    // Targets of the paste, one in each form.
    _qk_image* ours_target = nullptr;
    PIX* pix_target = nullptr;
    cv::Mat mat_target;

    PeerPage() = default;
    PeerPage(const PeerPage&) = delete;
    PeerPage& operator=(const PeerPage&) = delete;
    ~PeerPage();
    bool ok() const { return ours && pix && !mat.empty(); }
};

// Loads `file` of the corpus folder `dir` in the three forms; check ok() (the three
// must hold the same pixels, which is tested here too).
void LoadPeerPage(const std::string& dir, const std::string& file, PeerPage& page);

// What one timed call gives: its time and a figure of its result that the sides
// must agree on (a component count, a run count, a weighted sum of a profile...).
struct PeerSample {
    double seconds = 0;
    long long check = -1;  // -1: the call failed
};

enum PeerSide { kOurs = 0, kLeptonica = 1, kOpenCV = 2, kSideCount = 3 };

struct PeerOperation {
    const char* name;
    // True when the three sides compute the same thing, so that their check figures
    // must be equal; false when the peers' rule differs (it is then only shown).
    bool exact;
    PeerSample (*run[kSideCount])(PeerPage& page);
};

// The operations, in the order of the table.
const std::vector<PeerOperation>& PeerOperations();

extern const char* const kPeerSideNames[kSideCount];

#endif
