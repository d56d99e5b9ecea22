// The layout steps on generated pages whose lines are known: skew, columns with page
// furniture in the gutter, specks, grids and formulas, reading order and direction.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "analysis.h"
#include "page_pictures.h"

namespace {

using qkpage::Box;
using qkpage::Direction;
using qkpage::PageAnalysis;

// A page of `lines` lines in one column from x = 150 to 1350, the first baseline at 150.
Sketch OneColumn(int lines, std::vector<Box>& truth) {
    Sketch sketch(1500, 2000);
    for (int k = 0; k < lines; ++k)
        truth.push_back(sketch.Line(150, 150 + k * kLinePitch, 1350, 100 + k));
    return sketch;
}

// Each truth line is one found line, the lines are all different and there are no others:
// the characters at both ends of a truth line (turned with the page by `degrees`) are in
// the same found line, and no other truth line's are.
void ExpectLines(const PageAnalysis& analysis, const std::vector<Box>& truth, double degrees = 0,
                 int width = 0, int height = 0) {
    std::set<int> seen;
    for (std::size_t k = 0; k < truth.size(); ++k) {
        const Box& box = truth[k];
        const double y = (box.top + box.bottom) / 2.0;
        int ends[2] = {-1, -1};
        for (int side = 0; side < 2; ++side) {
            double x = side ? box.right - 6 : box.left + 6, tx = x, ty = y;
            if (degrees != 0) TurnPoint(degrees, width, height, x, y, tx, ty);
            ends[side] = LineNear(analysis, tx, ty, 2.0 * kXHeight);
        }
        ASSERT_GE(ends[0], 0) << "truth line " << k;
        EXPECT_EQ(ends[0], ends[1]) << "truth line " << k << " is split";
        EXPECT_TRUE(seen.insert(ends[0]).second) << "truth line " << k << " shares a line";
        if (degrees == 0) {
            // The found line is the truth line: it reaches both of its ends.
            const Box& line = analysis.lines[ends[0]].box;
            EXPECT_LE(std::abs(line.left - box.left), kStroke) << "truth line " << k;
            EXPECT_LE(std::abs(line.right - box.right), kStroke) << "truth line " << k;
        }
    }
    EXPECT_EQ(analysis.lines.size(), truth.size());
}

TEST(Skew, TheEstimateIsWithinATenthOfADegree) {
    std::vector<Box> truth;
    const Sketch sketch = OneColumn(30, truth);
    for (const double degrees : {-5.0, -3.0, -1.0, -0.5, 0.0, 0.3, 0.7, 2.0, 4.5, 5.0}) {
        const PageAnalysis analysis = Analyse(sketch.Raster(degrees));
        EXPECT_NEAR(analysis.skew_degrees, degrees, 0.1) << degrees << " degrees";
        ExpectLines(analysis, truth, degrees, sketch.width(), sketch.height());
    }
}

TEST(Skew, LinesAndCharactersStayInPageCoordinates) {
    std::vector<Box> truth;
    const Sketch sketch = OneColumn(10, truth);
    const qkpage::Raster turned = sketch.Raster(3);
    const PageAnalysis analysis = Analyse(turned);
    ASSERT_EQ(analysis.lines.size(), truth.size());
    for (const qkpage::TextLine& line : analysis.lines) {
        // A turned line's box is taller than the line: its right end is lower.
        EXPECT_GT(line.box.bottom - line.box.top, 1200 * std::tan(3 * 3.14159 / 180) * 0.9);
        for (const Box& character : line.characters) {
            EXPECT_GE(character.left, line.box.left);
            EXPECT_LE(character.right, line.box.right);
            EXPECT_GE(character.top, line.box.top);
            EXPECT_LE(character.bottom, line.box.bottom);
        }
        // Left to right, the characters go down the page.
        EXPECT_LT(line.characters.front().top, line.characters.back().top);
    }
}

// Two columns of 30 lines with a title across both, a number in the gutter below them
// and a running head whose parts stand over both columns.
struct TwoColumns {
    Sketch sketch{2400, 2200};
    std::vector<Box> title, left, right, furniture;
    TwoColumns() {
        furniture.push_back(sketch.Line(200, 120, 420, 1));    // running head, left
        furniture.push_back(sketch.Line(1900, 120, 2200, 2));  // and right
        title.push_back(sketch.Line(700, 260, 1700, 3));
        for (int k = 0; k < 30; ++k) {
            left.push_back(sketch.Line(200, 400 + k * kLinePitch, 1150, 10 + k));
            // The right column's rows are not on the left's baselines.
            right.push_back(sketch.Line(1250, 420 + k * kLinePitch, 2200, 50 + k));
        }
        // The page number, centred in the gutter, and a short line in the gutter's
        // height below the columns.
        furniture.push_back(sketch.Line(1185, 2000, 1215, 4));
    }
};

TEST(Columns, AGutterSplitsEveryRowThoughFurnitureStandsInIt) {
    const TwoColumns page;
    const PageAnalysis analysis = Analyse(page.sketch.Raster());
    std::vector<Box> truth = page.title;
    truth.insert(truth.end(), page.left.begin(), page.left.end());
    truth.insert(truth.end(), page.right.begin(), page.right.end());
    truth.insert(truth.end(), page.furniture.begin(), page.furniture.end());
    ExpectLines(analysis, truth);
}

TEST(Columns, BlocksAreReadTopToBottomAndColumnByColumn) {
    const TwoColumns page;
    for (const Direction direction : {Direction::kLeftToRight, Direction::kRightToLeft}) {
        const PageAnalysis analysis = Analyse(page.sketch.Raster(), direction);
        std::vector<int> order;
        for (const qkpage::TextBlock& block : analysis.blocks)
            for (const int line : block.lines)
                order.push_back(line);
        // Every line once, in the order of the lines array.
        for (std::size_t k = 0; k < order.size(); ++k)
            EXPECT_EQ(order[k], static_cast<int>(k));
        ASSERT_EQ(order.size(), analysis.lines.size());
        const auto position = [&](const Box& box) { return LineAt(analysis, box); };
        const bool rtl = direction == Direction::kRightToLeft;
        const std::vector<Box>& first = rtl ? page.right : page.left;
        const std::vector<Box>& second = rtl ? page.left : page.right;
        // Head, title, then one column top to bottom, then the other, then the number.
        EXPECT_LT(position(page.furniture[rtl ? 1 : 0]), position(page.title[0]));
        EXPECT_LT(position(page.title[0]), position(first.front()));
        for (std::size_t k = 1; k < first.size(); ++k)
            EXPECT_EQ(position(first[k]), position(first[k - 1]) + 1);
        EXPECT_EQ(position(second.front()), position(first.back()) + 1);
        for (std::size_t k = 1; k < second.size(); ++k)
            EXPECT_EQ(position(second[k]), position(second[k - 1]) + 1);
        EXPECT_EQ(position(page.furniture[2]), static_cast<int>(analysis.lines.size()) - 1);
    }
}

TEST(Specks, NoLineIsMadeOfSpecksAndTheLinesStay) {
    std::vector<Box> truth;
    Sketch sketch = OneColumn(30, truth);
    const PageAnalysis clean = Analyse(sketch.Raster());
    sketch.Speckle(3000, 3, 7);
    const PageAnalysis speckled = Analyse(sketch.Raster());
    // Every speck stays a component.
    EXPECT_GT(speckled.components.size(), clean.components.size() + 2000);
    ExpectLines(speckled, truth);
    // No line is made of specks only: every line holds a letter-sized character.
    for (const qkpage::TextLine& line : speckled.lines) {
        const bool letter = std::any_of(line.characters.begin(), line.characters.end(),
                                        [](const Box& c) { return c.bottom - c.top >= kXHeight; });
        EXPECT_TRUE(letter);
    }
}

// A speck of dust just under a line's descender joins that line as a mark; the line of
// short letters close below it stays a line of its own, not a lowered row of the first.
TEST(Specks, ASpeckJoinedToALineDoesNotPullTheNextLineIntoIt) {
    Sketch sketch(900, 400);
    const int first_baseline = 150;
    const int second_baseline = first_baseline + kDescender + 14 + kXHeight;
    const int tall[] = {3, 2, 0, 6, 1, 3, 2, 6, 0, 1};     // p, l, o, d, n: ascenders, descenders
    const int short_letters[] = {0, 1, 5, 0, 1, 5, 1, 0};  // o, n, a: x-height only
    int x = 150;
    for (const int kind : tall)
        x += sketch.Glyph(kind, x, first_baseline) + kLetterGap;
    const Box first{150, first_baseline - kAscender, x - kLetterGap, first_baseline + kDescender};
    x = 150;
    for (const int kind : short_letters)
        x += sketch.Glyph(kind, x, second_baseline) + kLetterGap;
    const Box second{150, second_baseline - kXHeight, x - kLetterGap, second_baseline};
    // Two pixels under the first p's stem, five above the short line.
    constexpr int kSpeck = 7;
    sketch.Fill(151, first.bottom + 2, 151 + kSpeck, first.bottom + 2 + kSpeck);
    ExpectLines(Analyse(sketch.Raster()), {first, second});
}

// A ruled table as one grid component: 4 columns of 6 rows, text in every cell.
TEST(Rules, AGridIsSplitIntoItsRulesAndItsCellsAreLines) {
    Sketch sketch(1600, 900);
    const int left = 100, top = 100, column = 350, row = 90;
    std::vector<Box> cells;
    for (int k = 0; k <= 6; ++k)
        sketch.Fill(left, top + k * row, left + 4 * column + 3, top + k * row + 3);
    for (int k = 0; k <= 4; ++k)
        sketch.Fill(left + k * column, top, left + k * column + 3, top + 6 * row + 3);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 4; ++c)
            cells.push_back(sketch.Line(left + c * column + 30, top + r * row + 60,
                                        left + c * column + 230, 7 * r + c));
    const PageAnalysis analysis = Analyse(sketch.Raster());
    ASSERT_EQ(analysis.horizontal_rules.size(), 7u);
    ASSERT_EQ(analysis.vertical_rules.size(), 5u);
    for (int k = 0; k <= 6; ++k)
        EXPECT_EQ(analysis.horizontal_rules[k],
                  (Box{left, top + k * row, left + 4 * column + 3, top + k * row + 3}));
    for (int k = 0; k <= 4; ++k)
        EXPECT_EQ(analysis.vertical_rules[k],
                  (Box{left + k * column, top, left + k * column + 3, top + 6 * row + 3}));
    ExpectLines(analysis, cells);
}

TEST(Rules, FractionBarsAndUnderlinesAreNoRulesButAFootnoteRuleIs) {
    Sketch sketch(1500, 900);
    // a = (word over word) + word, the bar at the middle of the row.
    int x = sketch.Word(150, 200, 3, 1);
    x = sketch.Word(x + 20, 200, 1, 2);
    sketch.Word(x + 30, 178, 4, 3);
    sketch.Word(x + 30, 228, 4, 4);
    sketch.Fill(x + 20, 188, x + 130, 191);
    sketch.Word(x + 150, 200, 3, 5);
    // An underlined word in a line.
    const Box underlined = sketch.Line(150, 400, 1300, 6);
    sketch.Fill(150, 404, 300, 407);
    // A footnote rule and a footnote under it.
    sketch.Fill(150, 600, 450, 602);
    sketch.Line(150, 650, 1300, 7);
    const PageAnalysis analysis = Analyse(sketch.Raster());
    EXPECT_EQ(analysis.horizontal_rules, (std::vector<Box>{{150, 600, 450, 602}}));
    // The fraction is one line with its row; the underline joins its line.
    const int formula = LineAt(analysis, Box{150, 170, 160, 180});
    ASSERT_GE(formula, 0);
    EXPECT_EQ(LineAt(analysis, Box{x + 40, 160, x + 50, 170}), formula);
    EXPECT_EQ(LineAt(analysis, Box{x + 40, 210, x + 50, 220}), formula);
    EXPECT_EQ(analysis.lines.size(), 3u);
    const qkpage::TextLine& line = analysis.lines[LineAt(analysis, underlined)];
    EXPECT_TRUE(std::any_of(line.characters.begin(), line.characters.end(), [](const Box& c) {
        return c.left == 150 && c.right >= 300 && c.bottom >= 407;
    }));
}

TEST(Direction, RightToLeftLinesReadTheirCharactersFromTheRight) {
    std::vector<Box> truth;
    const Sketch sketch = OneColumn(5, truth);
    for (const Direction direction : {Direction::kLeftToRight, Direction::kRightToLeft}) {
        const PageAnalysis analysis = Analyse(sketch.Raster(), direction);
        EXPECT_EQ(analysis.direction, direction);
        ASSERT_EQ(analysis.lines.size(), truth.size());
        for (const qkpage::TextLine& line : analysis.lines)
            for (std::size_t k = 1; k < line.characters.size(); ++k) {
                if (direction == Direction::kRightToLeft)
                    EXPECT_GT(line.characters[k - 1].left, line.characters[k].left);
                else
                    EXPECT_LT(line.characters[k - 1].left, line.characters[k].left);
            }
    }
}

TEST(Direction, AutoReadsJoinedWordsWithDotsRightToLeft) {
    // Paragraphs set right to left: joined words with dots above and below, each
    // paragraph's last line short and flush right.
    Sketch joined(1500, 1200);
    for (int k = 0; k < 12; ++k) {
        const int baseline = 150 + k * 70;
        const int end = k % 4 == 3 ? 700 : 150;  // where the line stops on the left
        for (int right = 1350, w = 0; right - 60 > end; ++w) {
            const int width = 60 + (k * 7 + w * 13) % 90;
            joined.JoinedWord(right, baseline, width, 10 * k + w);
            right -= width + 24;
        }
    }
    EXPECT_EQ(Analyse(joined.Raster()).direction, Direction::kRightToLeft);
    std::vector<Box> truth;
    EXPECT_EQ(Analyse(OneColumn(20, truth).Raster()).direction, Direction::kLeftToRight);
}

TEST(Interface, SmallAndEmptyPicturesGiveNoLines) {
    for (const auto& [width, height] : {std::pair{1, 1}, {8, 1}, {1, 9}, {40, 30}}) {
        Sketch sketch(width, height);
        PageAnalysis analysis = Analyse(sketch.Raster());
        EXPECT_TRUE(analysis.lines.empty());
        EXPECT_TRUE(analysis.blocks.empty());
        EXPECT_EQ(analysis.skew_degrees, 0);
        sketch.Fill(0, 0, width, height);  // all black: one component, no text
        analysis = Analyse(sketch.Raster());
        EXPECT_EQ(analysis.components.size(), 1u) << width << " x " << height;
        EXPECT_EQ(analysis.skew_degrees, 0);
    }
    // Specks alone make no line.
    Sketch specks(600, 400);
    specks.Speckle(200, 2, 3);
    const PageAnalysis analysis = Analyse(specks.Raster());
    EXPECT_FALSE(analysis.components.empty());
    EXPECT_TRUE(analysis.lines.empty());
}

TEST(Interface, OneWordIsOneLineInOneBlock) {
    Sketch sketch(300, 100);
    const int right = sketch.Word(20, 60, 6, 9);
    const PageAnalysis analysis = Analyse(sketch.Raster());
    ASSERT_EQ(analysis.lines.size(), 1u);
    ASSERT_EQ(analysis.blocks.size(), 1u);
    EXPECT_EQ(analysis.blocks[0].lines, std::vector<int>{0});
    EXPECT_EQ(analysis.blocks[0].box, analysis.lines[0].box);
    EXPECT_EQ(analysis.lines[0].box.left, 20);
    EXPECT_EQ(analysis.lines[0].box.right, right);
}

}  // namespace
