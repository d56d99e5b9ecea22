#include "peer_operations.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc/run_length_morphology.hpp>

#include "pbm.h"
#include "runs/runs_internal.h"

namespace {

// Where the paste lands: a bit offset within the first byte, so every byte is shifted.
constexpr int kPasteX = 3;
constexpr int kReduction = 8;
constexpr int kOpenCVSet = 255;

using Clock = std::chrono::steady_clock;

// Times `call` alone.
template <typename Call>
double Timed(Call call) {
    const Clock::time_point start = Clock::now();
    call();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The page's whole rectangle in this library's form.
_qk_rect WholeRect(const _qk_image* image) {
    _qk_rect rect;
    QKRectAssign(&rect, 0, 0, image->width, image->height);
    return rect;
}

// A profile compared across the sides: each value weighted by its place, so that
// values moved to the wrong row or column change the figure.
template <typename Value>
long long WeightedSum(const Value& value, int count) {
    long long sum = 0;
    for (int i = 0; i < count; ++i)
        sum += (i + 1LL) * value(i);
    return sum;
}

long long SetPixels(_qk_image* image) {
    const _qk_rect rect = WholeRect(image);
    std::vector<unsigned short> rows(image->height);
    row_profile(image, &rect, rows.data());
    long long total = 0;
    for (unsigned short count : rows)
        total += count;
    return total;
}

long long SetPixels(PIX* pix) {
    l_int32 count = 0;
    pixCountPixels(pix, &count, nullptr);
    return count;
}

// Connected components: this library's list, leptonica's bounding boxes, OpenCV's
// labels with statistics.
PeerSample OursComponents(PeerPage& page, int property) {
    _qk_getcc_option* option = QKGetCCOptionCreate(page.ours, nullptr, property, 1, 1);
    _qk_cc_line* list = nullptr;
    PeerSample sample;
    sample.seconds = Timed([&] { list = QKCCLineGet(option); });
    sample.check = 0;
    for (_qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next)
        ++sample.check;
    QKCCLineFree(list);
    QKGetCCOptionFree(option);
    return sample;
}

PeerSample LeptonicaComponents(PeerPage& page, int connectivity) {
    BOXA* boxes = nullptr;
    PeerSample sample;
    sample.seconds = Timed([&] { boxes = pixConnCompBB(page.pix, connectivity); });
    if (boxes) sample.check = boxaGetCount(boxes);
    boxaDestroy(&boxes);
    return sample;
}

PeerSample OpenCVComponents(PeerPage& page, int connectivity) {
    int labels = 0;
    PeerSample sample;
    sample.seconds = Timed([&] {
        labels = cv::connectedComponentsWithStats(page.mat, page.labels, page.stats, page.centroids,
                                                  connectivity, CV_32S);
    });
    sample.check = labels - 1;  // label 0 is the background
    return sample;
}

// Row runs of set pixels.
PeerSample OursRuns(PeerPage& page) {
    _qk_run_region* region = nullptr;
    PeerSample sample;
    sample.seconds =
        Timed([&] { region = QKRunRegionGet(page.ours, nullptr, 1, QK_RUNS_HORIZONTAL); });
    if (region) {
        sample.check = 0;
        for (unsigned i = 0; i < region->line_count; ++i)
            sample.check += region->lines[i].run_count;
    }
    QKRunRegionFree(region);
    return sample;
}

PeerSample LeptonicaRuns(PeerPage& page) {
    const l_int32 width = pixGetWidth(page.pix), height = pixGetHeight(page.pix);
    std::vector<l_int32> starts(width + 1), ends(width + 1), counts(height);
    PeerSample sample;
    sample.seconds = Timed([&] {
        for (l_int32 y = 0; y < height; ++y)
            pixFindHorizontalRuns(page.pix, y, starts.data(), ends.data(), &counts[y]);
        benchmark::DoNotOptimize(counts.data());
    });
    sample.check = 0;
    for (l_int32 count : counts)
        sample.check += count;
    return sample;
}

PeerSample OpenCVRuns(PeerPage& page) {
    cv::Mat runs;
    PeerSample sample;
    sample.seconds =
        Timed([&] { cv::ximgproc::rl::threshold(page.mat, runs, 0, cv::THRESH_BINARY); });
    // The first entry holds the image's size, not a run.
    sample.check = static_cast<long long>(runs.total()) - 1;
    return sample;
}

// Set pixels of every row (`rows`) or of every column.
PeerSample OursCounts(PeerPage& page, bool rows) {
    const _qk_rect rect = WholeRect(page.ours);
    const int length = rows ? page.ours->height : page.ours->width;
    std::vector<unsigned short> profile(length);  // the profiles add to what is there
    PeerSample sample;
    sample.seconds = Timed([&] {
        if (rows)
            row_profile(page.ours, &rect, profile.data());
        else
            column_profile(page.ours, &rect, profile.data());
        benchmark::DoNotOptimize(profile.data());
    });
    sample.check = WeightedSum([&](int i) { return profile[i]; }, length);
    return sample;
}

PeerSample LeptonicaCounts(PeerPage& page, bool rows) {
    l_int32* table = makePixelSumTab8();
    NUMA* profile = nullptr;
    PeerSample sample;
    sample.seconds = Timed([&] {
        profile = rows ? pixCountPixelsByRow(page.pix, table) : pixCountPixelsByColumn(page.pix);
    });
    if (profile)
        sample.check = WeightedSum(
            [&](int i) {
                l_int32 value = 0;
                numaGetIValue(profile, i, &value);
                return value;
            },
            numaGetCount(profile));
    numaDestroy(&profile);
    LEPT_FREE(table);
    return sample;
}

PeerSample OpenCVCounts(PeerPage& page, bool rows) {
    cv::Mat profile;
    PeerSample sample;
    sample.seconds =
        Timed([&] { cv::reduce(page.mat, profile, rows ? 1 : 0, cv::REDUCE_SUM, CV_32S); });
    sample.check = WeightedSum([&](int i) { return profile.at<int>(i) / kOpenCVSet; },
                               static_cast<int>(profile.total()));
    return sample;
}

// The whole page ORed into a clear page of the same size, kPasteX columns to the
// right (cut at the right edge). The targets are kept with the page and cleared
// before each call, so that no call pays for fresh memory.
PeerSample OursPaste(PeerPage& page) {
    QKImageSet(page.ours_target, 0);
    PeerSample sample;
    sample.seconds =
        Timed([&] { QKImageQKImageSet(page.ours_target, kPasteX, 0, page.ours, nullptr); });
    sample.check = SetPixels(page.ours_target);
    return sample;
}

PeerSample LeptonicaPaste(PeerPage& page) {
    const l_int32 width = pixGetWidth(page.pix), height = pixGetHeight(page.pix);
    pixClearAll(page.pix_target);
    PeerSample sample;
    sample.seconds = Timed([&] {
        pixRasterop(page.pix_target, kPasteX, 0, width, height, PIX_PAINT, page.pix, 0, 0);
    });
    sample.check = SetPixels(page.pix_target);
    return sample;
}

PeerSample OpenCVPaste(PeerPage& page) {
    page.mat_target.setTo(0);
    const cv::Rect from(0, 0, page.mat.cols - kPasteX, page.mat.rows);
    const cv::Rect to(kPasteX, 0, page.mat.cols - kPasteX, page.mat.rows);
    PeerSample sample;
    sample.seconds = Timed([&] {
        cv::Mat area = page.mat_target(to);
        cv::bitwise_or(page.mat(from), area, area);
    });
    sample.check = cv::countNonZero(page.mat_target);
    return sample;
}

// Reduction by 8 in both directions, a pixel set when any pixel of its cell is. This
// library's cells are width / (width / 8) pixels wide, the peers' exactly 8 (the
// columns and rows past the last whole cell are dropped), so the results differ a
// little on pages whose sides are not multiples of 8.
PeerSample OursReduce(PeerPage& page) {
    _qk_image* reduced = nullptr;
    PeerSample sample;
    sample.seconds = Timed([&] {
        reduced =
            QKImageResize(page.ours, static_cast<unsigned short>(page.ours->width / kReduction),
                          static_cast<unsigned short>(page.ours->height / kReduction), 0.0f, 0, 1);
    });
    if (reduced) sample.check = SetPixels(reduced);
    QKImageFree(reduced);
    return sample;
}

PeerSample LeptonicaReduce(PeerPage& page) {
    PIX* reduced = nullptr;
    PeerSample sample;
    // Level 1 at each halving: a pixel is set when any of its four is.
    sample.seconds = Timed([&] { reduced = pixReduceRankBinaryCascade(page.pix, 1, 1, 1, 0); });
    if (reduced) sample.check = SetPixels(reduced);
    pixDestroy(&reduced);
    return sample;
}

PeerSample OpenCVReduce(PeerPage& page) {
    cv::Mat reduced;
    PeerSample sample;
    const cv::Size size(page.mat.cols / kReduction, page.mat.rows / kReduction);
    // Whole cells only, as leptonica does: the fast path of an integer factor.
    const cv::Mat cells =
        page.mat(cv::Rect(0, 0, size.width * kReduction, size.height * kReduction));
    sample.seconds = Timed([&] {
        cv::resize(cells, reduced, size, 0, 0, cv::INTER_AREA);
        cv::threshold(reduced, reduced, 0, kOpenCVSet, cv::THRESH_BINARY);
    });
    sample.check = cv::countNonZero(reduced);
    return sample;
}

// Holes: the 4-connected clear regions that touch no edge of the page. This library
// gives them as a list; leptonica fills them into an image of their own, whose
// 4-connected components are counted outside the timing; OpenCV labels the inverted
// page, and the labels whose boxes touch no edge are counted outside the timing.
PeerSample OursHoles(PeerPage& page) {
    _qk_rect rect = WholeRect(page.ours);
    _qk_cc_line* holes = nullptr;
    PeerSample sample;
    sample.seconds = Timed([&] { holes = QKImageFindHole(page.ours, &rect, 0); });
    sample.check = 0;
    for (_qk_cc* cc = holes ? holes->head : nullptr; cc; cc = cc->next)
        ++sample.check;
    QKCCLineFree(holes);
    return sample;
}

PeerSample LeptonicaHoles(PeerPage& page) {
    PIX* holes = nullptr;
    PeerSample sample;
    // The clear pixels fill as 4-connected, as the holes are.
    sample.seconds = Timed([&] { holes = pixHolesByFilling(page.pix, 4); });
    if (holes) {
        l_int32 count = 0;
        if (pixCountConnComp(holes, 4, &count) == 0) sample.check = count;
    }
    pixDestroy(&holes);
    return sample;
}

PeerSample OpenCVHoles(PeerPage& page) {
    PeerSample sample;
    int labels = 0;
    sample.seconds = Timed([&] {
        labels = cv::connectedComponentsWithStats(page.mat_clear, page.labels, page.stats,
                                                  page.centroids, 4, CV_32S);
    });
    sample.check = 0;
    for (int label = 1; label < labels; ++label) {
        const int left = page.stats.at<int>(label, cv::CC_STAT_LEFT);
        const int top = page.stats.at<int>(label, cv::CC_STAT_TOP);
        const int right = left + page.stats.at<int>(label, cv::CC_STAT_WIDTH);
        const int bottom = top + page.stats.at<int>(label, cv::CC_STAT_HEIGHT);
        if (left > 0 && top > 0 && right < page.mat.cols && bottom < page.mat.rows) ++sample.check;
    }
    return sample;
}

}  // namespace

const char* const kPeerSideNames[kSideCount] = {"ours", "leptonica", "OpenCV"};

PeerPage::~PeerPage() {
    QKImageFree(ours);
    QKImageFree(ours_target);
    pixDestroy(&pix);
    pixDestroy(&pix_target);
}

void LoadPeerPage(const std::string& dir, const std::string& file, PeerPage& page) {
    page.name = file.substr(0, file.rfind('.'));
    PbmPage pbm;
    if (!ReadPbm(dir + "/" + file, pbm)) return;
    // Exactly the page's size (a conversion from the caller's raster would widen it to
    // whole bytes), the padding bits after the last pixel left clear.
    page.ours =
        QKImageGenerateEmpty(static_cast<unsigned short>(pbm.width),
                             static_cast<unsigned short>(pbm.height), QK_PIXEL_BINARY, 300, 300);
    if (!page.ours) return;
    page.ours_target =
        QKImageGenerateEmpty(page.ours->width, page.ours->height, QK_PIXEL_BINARY, 300, 300);
    page.pix = pixCreate(pbm.width, pbm.height, 1);
    page.pix_target = pixCreate(pbm.width, pbm.height, 1);
    page.mat_target = cv::Mat::zeros(pbm.height, pbm.width, CV_8UC1);
    if (!page.ours_target || !page.pix || !page.pix_target) return;
    cv::Mat mat(pbm.height, pbm.width, CV_8UC1, cv::Scalar(0));
    for (int y = 0; y < pbm.height; ++y) {
        l_uint32* line = pixGetData(page.pix) + y * pixGetWpl(page.pix);
        unsigned char* out = mat.ptr<unsigned char>(y);
        for (int x = 0; x < pbm.width; ++x)
            if (pbm.pixel(x, y)) {
                QKImagePixelSet(page.ours, static_cast<unsigned short>(x),
                                static_cast<unsigned short>(y), 1);
                SET_DATA_BIT(line, x);
                out[x] = kOpenCVSet;
            }
    }
    // The three forms must hold the same pixels.
    const long long ours = SetPixels(page.ours);
    if (ours != SetPixels(page.pix) || ours != cv::countNonZero(mat)) return;
    page.mat = mat;
    cv::bitwise_not(mat, page.mat_clear);
}

const std::vector<PeerOperation>& PeerOperations() {
    static const std::vector<PeerOperation> operations = {
        {"components 8-connected",
         true,
         {[](PeerPage& p) { return OursComponents(p, QK_GETCC_BLACK); },
          [](PeerPage& p) { return LeptonicaComponents(p, 8); },
          [](PeerPage& p) { return OpenCVComponents(p, 8); }}},
        {"components 4-connected",
         true,
         {[](PeerPage& p) { return OursComponents(p, QK_GETCC_BLACK | QK_GETCC_FOUR_CONNECTED); },
          [](PeerPage& p) { return LeptonicaComponents(p, 4); },
          [](PeerPage& p) { return OpenCVComponents(p, 4); }}},
        {"row runs", true, {OursRuns, LeptonicaRuns, OpenCVRuns}},
        {"row pixel counts",
         true,
         {[](PeerPage& p) { return OursCounts(p, true); },
          [](PeerPage& p) { return LeptonicaCounts(p, true); },
          [](PeerPage& p) { return OpenCVCounts(p, true); }}},
        {"column pixel counts",
         true,
         {[](PeerPage& p) { return OursCounts(p, false); },
          [](PeerPage& p) { return LeptonicaCounts(p, false); },
          [](PeerPage& p) { return OpenCVCounts(p, false); }}},
        {"OR paste at bit offset 3", true, {OursPaste, LeptonicaPaste, OpenCVPaste}},
        {"reduction by 8, threshold 0", false, {OursReduce, LeptonicaReduce, OpenCVReduce}},
        {"holes", true, {OursHoles, LeptonicaHoles, OpenCVHoles}},
    };
    return operations;
}
