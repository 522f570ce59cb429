// difficulty: measures every shipped level and writes docs/difficulty.md (a table per block of 100
// levels for every map file, and the curve's checks) and docs/difficulty.png (a chart).
//
//   difficulty [maps-folder [docs-folder]]    (defaults: the source tree's assets/Maps and docs)
//
// Each level: the exact minimum number of pours, the share of random plays that dead-end early,
// and the hint's extra pours over the minimum (see levelkit/Difficulty.h).  Runs on every core.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Scripts/Board.h"
#include "Difficulty.h"
#include "Scripts/MapManager.h"
#include "engine/Assets.h"
#include "engine/Debug.h"
#include "engine/Utf8.h"
#include "engine/ui/FontFace.h"
#include "engine/ui/Painter.h"
#include "engine/ui/Png.h"

namespace {

namespace fs = std::filesystem;

// One level's figures. MeasureFile stores them at the level's own index, so element i is level i +
// 1 in the tables, the checks and the chart.
struct Measured {
    Difficulty d;
    int colors = 0;
    int tubes = 0;
    bool peek = false;
};

// Totals for one run of consecutive levels; first and last are level numbers counted from 1, both
// included.
struct Block {
    int first = 0, last = 0;
    // Running sums while Blocks walks the levels, turned into means at its end. deadEnds stays a
    // fraction from 0 to 1 until Table multiplies it by 100.
    double pours = 0, deadEnds = 0, hintExtra = 0, colors = 0;
    int maxPours = 0, maxColors = 0, hintLost = 0, inexact = 0;
};

// Measures the levels on a pool of threads that share one counter. The result vector gets its full
// size before the threads start, so no element moves, and two threads do not write the same
// element; that is why no lock is needed.
std::vector<Measured> MeasureFile(const MapManager::Maps& maps) {
    std::vector<Measured> out(maps.datas.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic increment hands out each index once, so a slow level holds up one thread
        // while the others go on. A thread stops when the index it draws is past the end.
        for (size_t i = next++; i < out.size(); i = next++) {
            const Board b = Board::FromMap(maps.datas[i].mapList);
            Measured& m = out[i];
            // The second argument depends on the level's index and not on the thread that took it,
            // so the way work is shared out does not change it.
            m.d = Difficulty::Measure(b, 0x5EED0000ull + i);
            // FromMap stops at an empty slot (0), so the set holds real colours and its size is
            // the number of different ones on the board.
            std::set<int> colors;
            for (const auto& t : b.tubes) colors.insert(t.colors.begin(), t.colors.end());
            m.colors = static_cast<int>(colors.size());
            m.tubes = static_cast<int>(b.tubes.size());
            m.peek = maps.datas[i].type == static_cast<int>(MapManager::LevelType::PEEK_SHOW);
        }
    };
    std::vector<std::thread> pool;
    // hardware_concurrency may return 0 when the count is unknown. Without the lower bound of 1 no
    // thread would start and the results would keep their defaults.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
    // The workers use out, next and maps by reference, so they must have ended before this
    // function returns.
    for (auto& t : pool) t.join();
    return out;
}

// Groups the levels into runs of size, the last one shorter if need be: 250 levels by 100 give
// 1-100, 101-200 and 201-250. No levels give no blocks. size must be positive or the loop would
// not advance.
std::vector<Block> Blocks(const std::vector<Measured>& levels, int size) {
    std::vector<Block> blocks;
    for (int first = 0; first < static_cast<int>(levels.size()); first += size) {
        Block b;
        b.first = first + 1;
        // Serves both as the number of the last level and as the end index of the loop below: for
        // first = 200 and 250 levels it is 250, and the loop covers indices 200 to 249.
        b.last = std::min<int>(first + size, static_cast<int>(levels.size()));
        int hinted = 0;
        for (int i = first; i < b.last; ++i) {
            const Measured& m = levels[i];
            b.pours += m.d.minPours;
            b.deadEnds += m.d.deadEnds;
            b.colors += m.colors;
            b.maxPours = std::max(b.maxPours, m.d.minPours);
            b.maxColors = std::max(b.maxColors, m.colors);
            if (!m.d.exact) ++b.inexact;
            // A negative hintExtra marks a level where the hint gave out. It is counted apart,
            // because adding it would pull the mean down.
            if (m.d.hintExtra < 0) ++b.hintLost;
            else {
                b.hintExtra += m.d.hintExtra;
                ++hinted;
            }
        }
        // At least 1, since the outer loop runs only while first is a valid index, so the
        // divisions below have no zero divisor.
        const int n = b.last - first;
        b.pours /= n;
        b.deadEnds /= n;
        b.colors /= n;
        // Divides by the levels the hint did solve: extras of 2, 4 and a lost level give 6 / 2 =
        // 3. If the hint lost them all, the mean is 0 and the lost count tells why.
        b.hintExtra = hinted ? b.hintExtra / hinted : 0;
        blocks.push_back(b);
    }
    return blocks;
}

std::string Fixed(double v, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// Builds the Markdown table, one row per block. A dead-end mean of 0.125 is shown as 12.5 %, and
// the lost count appears only when it is not 0.
std::string Table(const std::vector<Block>& blocks) {
    std::string s =
        "| levels | min pours (mean) | min pours (max) | dead-end share | hint extra pours | colours (mean) | colours (max) |\n"
        "|---|---|---|---|---|---|---|\n";
    for (const Block& b : blocks) {
        s += "| " + std::to_string(b.first) + "-" + std::to_string(b.last) + " | " + Fixed(b.pours, 1) + " | " +
             std::to_string(b.maxPours) + " | " + Fixed(b.deadEnds * 100, 1) + " % | " + Fixed(b.hintExtra, 1) +
             (b.hintLost ? " (" + std::to_string(b.hintLost) + " lost)" : "") + " | " + Fixed(b.colors, 1) + " | " +
             std::to_string(b.maxColors) + " |\n";
    }
    return s;
}

// The classic curve's checks, each a line "- [x] ..." or "- [ ] ...".
std::string ClassicChecks(const std::vector<Measured>& levels, const std::vector<Block>& blocks, bool& allHold) {
    std::string s;
    // Adds one line to the report and folds the result into allHold. It can turn allHold false but
    // not back to true, so the caller must start it at true.
    auto check = [&](bool ok, const std::string& what) {
        s += std::string(ok ? "- [x] " : "- [ ] ") + what + "\n";
        allHold = allHold && ok;
    };
    // 0 means that no 12-colour board has been found; it also keeps the loop going until the first
    // one is.
    int firstTwelve = 0;
    for (size_t i = 0; i < levels.size() && !firstTwelve; ++i)
        if (levels[i].colors >= 12) firstTwelve = static_cast<int>(i) + 1;
    check(firstTwelve == 0 || firstTwelve >= 150, "first 12-colour board at level " + std::to_string(firstTwelve) + " (not before 150)");
    bool rising = true;
    // With blocks of 100 the last pair compared is 401-500 with 501-600. The comparison is strict,
    // so two equal means fail the check, while a single block passes.
    for (size_t b = 1; b < blocks.size() && blocks[b].last <= 600; ++b) rising = rising && blocks[b].pours > blocks[b - 1].pours;
    check(rising, "block mean of the minimum pours grows from each block to the next through level 600");
    // blocks[1] stands for levels 101-200, which holds only while the caller groups by 100.
    bool floor = true;
    for (const Block& b : blocks)
        if (b.first > 300 && blocks.size() > 1) floor = floor && b.pours >= blocks[1].pours;
    check(floor, "no block after level 300 has a lower mean than levels 101-200");
    // The largest minimum among the first 30 levels, not their mean, so one hard level is enough
    // to fail the check.
    double gentle = 0;
    for (int i = 0; i < 30 && i < static_cast<int>(levels.size()); ++i) gentle = std::max<double>(gentle, levels[i].d.minPours);
    check(gentle <= 20, "levels 1-30 need at most " + Fixed(gentle, 0) + " pours (gentle: 20 at most)");
    return s;
}

// --- Chart ----------------------------------------------------------------------------------------

void Text(engine::Painter& p, int x, int baseline, const std::string& text, const engine::Color& c, int size = 14) {
    engine::FontFace* face = engine::TextFace(false);
    if (!face) return;
    // The pen keeps its fraction and is rounded only for drawing. Advances of 7.7 put glyphs at 0,
    // 8 and 15; rounding each advance first would drift to 16.
    float pen = static_cast<float>(x);
    for (char32_t cp : engine::DecodeUtf8(text)) {
        if (const engine::GlyphBitmap* g = face->Glyph(cp, size)) p.DrawGlyph(*g, static_cast<int>(std::lround(pen)), baseline, c);
        pen += face->Advance(cp) * size;
    }
}

// Draws one straight segment in picture coordinates. The shape is centred on the origin, so its
// points need no shift, just the change of sign in y.
void Line(engine::Painter& p, engine::Vector2 a, engine::Vector2 b, float width, const engine::Color& c) {
    engine::Shape s;
    s.kind = engine::ShapeKind::Strokes;
    s.center = {0, 0};
    s.points = {{a.x, -a.y}, {b.x, -b.y}};  // the shape's frame has y upwards
    s.stroke = width;
    s.halfSize = {1e6f, 1e6f};
    s.color = c;
    p.Draw(s);
}

// Per-level minimum pours as dots and the block means as a line, classic and adventure.
engine::PixelBuffer Chart(const std::vector<Measured>& classic, const std::vector<Measured>& adventure) {
    // The margins leave a plot area of 920 by 390 pixels for the X and Y scales below.
    const int W = 1000, H = 480, left = 60, right = 20, top = 40, bottom = 50;
    engine::PixelBuffer img(W, H);
    engine::Painter p(img);
    p.Clear(engine::Color(1, 1, 1, 1));
    // Starting at 10 keeps the vertical scale from dividing by zero when there are no levels.
    int maxPours = 10;
    for (const auto* set : {&classic, &adventure})
        for (const Measured& m : *set) maxPours = std::max(maxPours, m.d.minPours);
    // Rounds up to a multiple of 10 so that the top grid line falls on the plot's upper edge: 47
    // becomes 50, and 50 stays 50.
    maxPours = (maxPours + 9) / 10 * 10;
    const int levels = static_cast<int>(std::max(classic.size(), adventure.size()));
    // Level 1 lands on x = 60 and the last level of the longer set on x = 980. The lower bound of
    // 1 avoids a division by zero when there is just one level.
    auto X = [&](double level) { return left + (W - left - right) * (level - 1) / std::max(1, levels - 1); };
    // Picture y grows downwards, so 0 pours lie at 430 and maxPours at 40. With maxPours = 50, 25
    // pours give 430 - 195 = 235.
    auto Y = [&](double pours) { return H - bottom - (H - top - bottom) * pours / maxPours; };
    const engine::Color grid(0.85f, 0.85f, 0.85f, 1), ink(0.2f, 0.2f, 0.2f, 1);
    for (int v = 0; v <= maxPours; v += 10) {
        Line(p, {float(left), float(Y(v))}, {float(W - right), float(Y(v))}, 1, grid);
        Text(p, 10, static_cast<int>(Y(v)) + 5, std::to_string(v), ink, 12);
    }
    for (int l = 100; l <= levels; l += 100) {
        Line(p, {float(X(l)), float(top)}, {float(X(l)), float(H - bottom)}, 1, grid);
        Text(p, static_cast<int>(X(l)) - 14, H - bottom + 18, std::to_string(l), ink, 12);
    }
    const engine::Color classicColor(0.15f, 0.35f, 0.8f, 1), adventureColor(0.85f, 0.45f, 0.1f, 1);
    struct Series {
        const std::vector<Measured>* levels;
        // Classic comes last so that it is painted over adventure where they overlap.
        engine::Color color;
    } series[] = {{&adventure, adventureColor}, {&classic, classicColor}};
    for (const Series& s : series) {
        engine::Color dot = s.color;
        dot.a = 0.35f;
        for (size_t i = 0; i < s.levels->size(); ++i)
            p.FillCircle({float(X(i + 1)), float(Y((*s.levels)[i].d.minPours))}, 1.8f, dot);
        const std::vector<Block> blocks = Blocks(*s.levels, 100);
        // Joins the centres of neighbouring blocks, so a set with a single block gets no line.
        // Dividing by 2.0 keeps the half: levels 1-100 have their centre at 50.5.
        for (size_t b = 1; b < blocks.size(); ++b)
            Line(p, {float(X((blocks[b - 1].first + blocks[b - 1].last) / 2.0)), float(Y(blocks[b - 1].pours))},
                 {float(X((blocks[b].first + blocks[b].last) / 2.0)), float(Y(blocks[b].pours))}, 3, s.color);
    }
    Text(p, left, 24, "Minimum pours per level (dots) and per block of 100 (lines)", ink, 16);
    p.FillRect({W - 300, 12, W - 288, 24}, classicColor);
    Text(p, W - 282, 24, "classic", ink, 14);
    p.FillRect({W - 190, 12, W - 178, 24}, adventureColor);
    Text(p, W - 172, 24, "adventure", ink, 14);
    Text(p, W / 2 - 20, H - 12, "level", ink, 14);
    return img;
}

}  // namespace

// Returns 0 when the classic checks hold, 1 when a map cannot be read or an output cannot be
// written, and 2 when a check fails although both outputs were written.
int main(int argc, char** argv) {
    const fs::path maps = argc > 1 ? fs::path(argv[1]) : fs::path(engine::Assets::Path("Maps"));
    const fs::path docs = argc > 2 ? fs::path(argv[2]) : fs::path("docs");
    engine::Debug::SetEchoToStderr(false);  // the hint search reports every position it gives up on
    std::error_code ec;
    fs::create_directories(docs, ec);

    // The report is collected in memory and written after the last map, so a map that fails to
    // parse leaves the existing documents untouched.
    std::ostringstream md;
    md << "# Level difficulty\n\n"
          "Measured on the shipped level maps by `tools/difficulty` (regenerate with `cmake --build build --target difficulty_docs`).\n\n"
          "- **min pours**: the exact minimum number of pours that solves the level (an optimal search of its own).\n"
          "- **dead-end share**: of " << Difficulty::kPlays << " random plays (even choice among the pours the game accepts, "
          "never straight back), the share left with no pour but undoing within their first " << Difficulty::kPlayMoves << " pours.\n"
          "- **hint extra pours**: pours made by always playing the hint, minus the minimum (\"lost\": the hint gave out).\n"
          "- Peek levels are measured as if every ball showed.\n\n"
          "![Minimum pours per level](difficulty.png)\n";

    std::vector<Measured> classic, adventure;
    bool allHold = true;
    for (const char* name : {"ClassicModeMap.json", "AdventureModeMap.json", "ChallengeMode11CMap.json", "ChallengeMode14CMap.json",
                             "GuideModeMap.json"}) {
        std::ifstream in(maps / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const auto parsed = MapManager::ParseMaps(ss.str(), name);
        if (!parsed) {
            std::fprintf(stderr, "difficulty: cannot read %s\n", (maps / name).string().c_str());
            return 1;
        }
        const std::vector<Measured> levels = MeasureFile(*parsed);
        // ClassicChecks relies on this size of 100 for its block positions.
        const std::vector<Block> blocks = Blocks(levels, 100);
        md << "\n## " << name << " (" << levels.size() << " levels)\n\n" << Table(blocks);
        // Compared as std::string because == on two char pointers would compare addresses, not
        // text.
        if (std::string(name) == "ClassicModeMap.json") {
            md << "\n" << ClassicChecks(levels, blocks, allHold);
            classic = levels;
        }
        if (std::string(name) == "AdventureModeMap.json") adventure = levels;
        std::printf("%s: %zu levels measured\n", name, levels.size());
    }

    {
        std::ofstream out(docs / "difficulty.md", std::ios::binary | std::ios::trunc);
        out << md.str();
        if (!out) {
            std::fprintf(stderr, "difficulty: cannot write %s\n", (docs / "difficulty.md").string().c_str());
            return 1;
        }
    }
    std::string error;
    // The report is already on disk here, so a failure leaves a new difficulty.md beside the
    // previous chart.
    if (!engine::png::Write((docs / "difficulty.png").string(), Chart(classic, adventure), &error)) {
        std::fprintf(stderr, "difficulty: cannot write the chart: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s and %s\n", (docs / "difficulty.md").string().c_str(), (docs / "difficulty.png").string().c_str());
    if (!allHold) std::fprintf(stderr, "difficulty: the classic curve misses a check (see difficulty.md)\n");
    return allHold ? 0 : 2;
}
