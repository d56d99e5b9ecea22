// The C++ library's own answers for the Python tests, one command a call, printed as
// lines of integers:
//
//   qk_python_reference components PAGE PROPERTY X_FACTOR Y_FACTOR SMALL [L T R B]
//       left top right bottom pixel_count (exact: the runs added up), per component in
//       list order
//   qk_python_reference component-runs PAGE PROPERTY
//       component row start end, per run of each component in list order
//   qk_python_reference region PAGE COLOR DIRECTION
//       position start end, per run
//   qk_python_reference peaks OPTIONS FROM TO < signal
//       the ten fields of each peak record, from whitespace-separated samples
//   qk_python_reference profile PAGE FLAGS
//       the image profile of the whole page, one value a line
//   qk_python_reference list-profile PAGE FLAGS
//       the profile of the page's components (8-connected, set pixels)
//   qk_python_reference list-cuts PAGE FLAGS
//       0 start end per row cut, then 1 start end per column cut, of those components
//   qk_python_reference measures PAGE
//       per component: aspect density holes, then left-of, above, horizontal and
//       vertical distance to the next component (0 0 0 0 for the last)
//   qk_python_reference stroke PAGE FLAGS
//       the stroke width of the page's components
//   qk_python_reference rules PAGE
//       0 and the box of each horizontal rule, then 1 and the box of each vertical one
//   qk_python_reference image-holes PAGE BLACK
//       the box and pixel count of each hole of the whole page
//   qk_python_reference bag PAGE COLOR
//       0 and each horizontal rectangle of the page's bag, then 1 and each vertical one
//
// PAGE is a PBM file.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "pbm.h"
#include "qktoolbox.h"

namespace {

_qk_image* load_page(const char* path) {
    PbmPage page;
    std::string error;
    if (!ReadPbm(path, page, &error)) {
        std::fprintf(stderr, "cannot read %s: %s\n", path, error.c_str());
        std::exit(2);
    }
    // Exactly the page's width: an image generated from whole bytes would be wider.
    _qk_image* image =
        QKImageGenerateEmpty(static_cast<unsigned short>(page.width),
                             static_cast<unsigned short>(page.height), QK_PIXEL_BINARY, 0, 0);
    QKImageRectSet(image, 0, 0, page.bits.data(), static_cast<unsigned short>(page.stride),
                   static_cast<unsigned short>(page.height), QK_BLOCK_COPY);
    return image;
}

// A component's pixels from its runs: the record's own count keeps 16 bits.
long exact_pixels(const _qk_cc* cc) {
    long pixels = 0;
    for (const _qk_cc_run* run = cc->first_run; run; run = run->next)
        pixels += run->end - run->start;
    return pixels;
}

int number(const char* text) {
    return std::atoi(text);
}

_qk_cc_line* extract(_qk_image* image, int argc, char** argv) {
    _qk_rect region;
    _qk_rect* chosen = nullptr;
    if (argc >= 11) {
        QKRectAssign(&region, number(argv[7]), number(argv[8]), number(argv[9]), number(argv[10]));
        chosen = &region;
    }
    int x_factor = argc >= 5 ? number(argv[4]) : 1, y_factor = argc >= 6 ? number(argv[5]) : 1;
    _qk_getcc_option* option =
        QKGetCCOptionCreate(image, chosen, number(argv[3]), x_factor, y_factor);
    if (argc >= 7) QKGetCCOptionRemoveSmallCCSet(option, number(argv[6]));
    _qk_cc_line* list = QKCCLineGet(option);
    QKGetCCOptionFree(option);
    return list;
}

int components(int argc, char** argv) {
    _qk_image* image = load_page(argv[2]);
    _qk_cc_line* list = extract(image, argc, argv);
    for (_qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next)
        std::printf("%d %d %d %d %ld\n", cc->rect.left, cc->rect.top, cc->rect.right,
                    cc->rect.bottom, exact_pixels(cc));
    QKCCLineFree(list);
    QKImageFree(image);
    return 0;
}

int component_runs(int argc, char** argv) {
    _qk_image* image = load_page(argv[2]);
    _qk_cc_line* list = extract(image, argc, argv);
    int index = 0;
    for (_qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next, ++index)
        for (_qk_cc_run* run = cc->first_run; run; run = run->next)
            std::printf("%d %d %d %d\n", index, run->row, run->start, run->end);
    QKCCLineFree(list);
    QKImageFree(image);
    return 0;
}

int region(char** argv) {
    _qk_image* image = load_page(argv[2]);
    _qk_run_region* region =
        QKRunRegionGet(image, nullptr, static_cast<unsigned char>(number(argv[3])),
                       static_cast<unsigned short>(number(argv[4])));
    for (unsigned line = 0; region && line < region->line_count; ++line)
        for (unsigned i = 0; i < region->lines[line].run_count; ++i)
            std::printf("%d %d %d\n", region->lines[line].position,
                        region->lines[line].runs[i].start, region->lines[line].runs[i].end);
    QKRunRegionFree(region);
    QKImageFree(image);
    return 0;
}

int peaks(char** argv) {
    std::vector<int> signal;
    for (int sample; std::cin >> sample;)
        signal.push_back(sample);
    _qk_peak_array* found =
        QKPeakArrayFind(signal.data(), static_cast<int>(signal.size()), number(argv[3]),
                        number(argv[4]), static_cast<unsigned short>(number(argv[2])));
    for (int i = 0; found && i < found->peak_count; ++i) {
        const _qk_peak& p = found->peaks[i];
        std::printf("%d %d %d %d %d %d %d %d %d %d\n", p.kind, p.first_index, p.last_index,
                    p.left_first_index, p.left_last_index, p.right_first_index, p.right_last_index,
                    p.value, p.left_value, p.right_value);
    }
    QKPeakArrayFree(found);
    return 0;
}

void print_boxes(const char* prefix, _qk_cc_line* list) {
    for (_qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next)
        std::printf("%s%d %d %d %d %ld\n", prefix, cc->rect.left, cc->rect.top, cc->rect.right,
                    cc->rect.bottom, exact_pixels(cc));
}

int count_of(_qk_cc_line* list) {
    int count = 0;
    for (_qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next)
        ++count;
    return count;
}

int profiles(const std::string& command, char** argv) {
    _qk_image* image = load_page(argv[2]);
    int flags = number(argv[3]);
    _qk_cc_line* list = command == "profile" ? nullptr : QKCCLineGet(image);
    if (command == "list-cuts") {
        _qk_array* rows = nullptr;
        _qk_array* columns = nullptr;
        QKCCLineGetProjectionCuts(list, flags, &rows, &columns);
        for (_qk_array* cuts : {rows, columns})
            for (int i = 0; i < QKArrayGetElementNumber(cuts); ++i) {
                auto* run = static_cast<_qk_run*>(QKArrayGetElement(cuts, i));
                std::printf("%d %d %d\n", cuts == columns, run->start, run->end);
            }
        QKArrayDestroy(rows);
        QKArrayDestroy(columns);
    } else {
        const _qk_rect& rect = list ? list->rect : _qk_rect{0, 0, image->width, image->height};
        std::vector<unsigned short> values(flags & QK_PROJ_ROWS ? rect.bottom - rect.top
                                                                : rect.right - rect.left);
        if (list)
            QKCCLineProjection(list, flags, values.data());
        else
            QKImageProjection(image, nullptr, flags, values.data());
        for (unsigned short value : values)
            std::printf("%d\n", value);
    }
    QKCCLineFree(list);
    QKImageFree(image);
    return 0;
}

int measures(const std::string& command, char** argv) {
    _qk_image* image = load_page(argv[2]);
    _qk_cc_line* list = QKCCLineGet(image);
    if (command == "measures") {
        for (_qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next) {
            _qk_cc_line* holes = QKCCFindHole(cc);
            std::printf("%d %d %d", QKCCAspectRatio(cc), QKCCDensityRatio(cc), count_of(holes));
            QKCCLineFree(holes);
            _qk_cc* next = cc->next;
            if (next)
                std::printf(" %d %d %d %d\n", QKCCLeftCC(cc, next), QKCCAboveCC(cc, next),
                            QKCCDistance(cc, next, QK_CC_DISTANCE_HORIZONTAL),
                            QKCCDistance(cc, next, QK_CC_DISTANCE_VERTICAL));
            else
                std::printf(" 0 0 0 0\n");
        }
    } else if (command == "stroke") {
        std::printf("%d\n", QKCCLineStrokeWidth(list, static_cast<unsigned char>(number(argv[3]))));
    } else if (command == "rules") {
        _qk_cc_line* horizontal = QKCCLineSelectHorizontalLine(list);
        _qk_cc_line* vertical = QKCCLineSelectVerticalLine(list);
        print_boxes("0 ", horizontal);
        print_boxes("1 ", vertical);
        QKCCLineFree(horizontal);
        QKCCLineFree(vertical);
    } else {
        _qk_rect whole{0, 0, image->width, image->height};
        _qk_cc_line* holes =
            QKImageFindHole(image, &whole, static_cast<unsigned char>(number(argv[3])));
        print_boxes("", holes);
        QKCCLineFree(holes);
    }
    QKCCLineFree(list);
    QKImageFree(image);
    return 0;
}

int bag(char** argv) {
    _qk_image* image = load_page(argv[2]);
    _qk_bag* filled = QKBagCreate();
    filled->color = static_cast<unsigned char>(number(argv[3]));
    QKBagGet(filled, image, nullptr);
    for (int side = 0; side < 2; ++side) {
        _qk_list* list = side ? QKBagGetVList(filled) : QKBagGetHList(filled);
        for (_qk_list_node* node = QKListGetFirstNode(list); node;
             node = QKListNodeGetNextNode(node)) {
            auto* rect = static_cast<_qk_rect*>(QKListNodeGetElement(node));
            std::printf("%d %d %d %d %d\n", side, rect->left, rect->top, rect->right, rect->bottom);
        }
    }
    QKBagFree(filled);
    QKImageFree(image);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QKToolBoxInit();
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "components" && argc >= 4) return components(argc, argv);
    if (command == "component-runs" && argc >= 4) return component_runs(argc, argv);
    if (command == "region" && argc == 5) return region(argv);
    if (command == "peaks" && argc == 5) return peaks(argv);
    if ((command == "profile" || command == "list-profile" || command == "list-cuts") && argc == 4)
        return profiles(command, argv);
    if ((command == "measures" || command == "rules") && argc == 3) return measures(command, argv);
    if (command == "bag" && argc == 4) return bag(argv);
    if ((command == "stroke" || command == "image-holes") && argc == 4)
        return measures(command, argv);
    std::fprintf(stderr, "usage: see the comment at the top of reference.cpp\n");
    return 2;
}
