/*
 * Turns a label's string into styled characters, measures them and paints them as glyphs inside
 * the label's rectangle. Parse strips the markup and yields the visible characters with their
 * weight and colour; the size queries and Draw pass that result to LayoutText. Draw then places
 * the lines in local units, with y up, and converts each glyph's position to pixels. Parsing is
 * repeated on every call, so a changed text or style needs no invalidation here.
 */
#include "engine/ui/Text.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/Utf8.h"
#include "engine/ui/FontFace.h"
#include "engine/ui/SoftwareRenderer.h"

namespace engine {

namespace {

// Matches the whole name, in lower case only; `out` is left untouched when nothing matches.
bool NamedColor(std::string_view n, Color& out) {
    struct Entry {
        const char* name;
        Color c;
    };
    static const Entry kNames[] = {
        {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},     {"lime", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},          {"white", {1, 1, 1, 1}},        {"black", {0, 0, 0, 1}},
        {"yellow", {1, 1, 0, 1}},        {"orange", {1, 0.65f, 0, 1}},   {"cyan", {0, 1, 1, 1}},
        {"aqua", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},      {"purple", {0.5f, 0, 0.5f, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"brown", {0.65f, 0.16f, 0.16f, 1}},
        {"navy", {0, 0, 0.5f, 1}},       {"teal", {0, 0.5f, 0.5f, 1}},   {"silver", {0.75f, 0.75f, 0.75f, 1}},
    };
    for (auto& e : kNames)
        if (n == e.name) {
            out = e.c;
            return true;
        }
    return false;
}

}  // namespace

void Text::SetText(std::string t) { text_ = std::move(t); }

bool Text::isBold() const {
    return fontStyle_ == FontStyle::Bold || fontStyle_ == FontStyle::BoldAndItalic || (font_ && font_->bold());
}

// The arrays in a Run are parallel: bold has one entry per visible character, and so does colors
// unless it is empty. "<color=red>Hi</color>!" gives the characters "Hi!" with red, red and the
// marker colour of -1, which means that the label's own colour applies.
Text::Run Text::Parse() const {
    Run run;
    std::u32string all = DecodeUtf8(text_);
    const bool baseBold = isBold();
    if (!richText_) {
        run.chars = std::move(all);
        run.bold.assign(run.chars.size(), baseBold ? 1 : 0);
        return run;
    }
    std::vector<Color> colorStack;
    int boldDepth = 0;
    bool anyColor = false;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == '<') {
            size_t close = all.find('>', i + 1);
            // A tag may hold up to 38 characters between its brackets. Longer ones, and a '<' that
            // is never closed, stay in the text as ordinary characters.
            if (close != std::u32string::npos && close - i < 40) {
                std::string tag = EncodeUtf8(std::u32string_view(all).substr(i + 1, close - i - 1));
                bool known = true;
                // Counting the depth keeps the outer tag in force when bold tags are nested, and a
                // stray closing tag cannot take it below zero.
                if (tag == "b") ++boldDepth;
                else if (tag == "/b") boldDepth = boldDepth > 0 ? boldDepth - 1 : 0;
                else if (tag == "i" || tag == "/i" || tag == "/size") {}
                else if (tag.rfind("size=", 0) == 0) {}
                else if (tag.rfind("color=", 0) == 0) {
                    std::string v = tag.substr(6);
                    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
                    Color c;
                    if ((!v.empty() && v[0] == '#' && Color::TryParseHtml(v.c_str(), c)) || NamedColor(v, c)) {
                        colorStack.push_back(c);
                        anyColor = true;
                    } else {
                        known = false;
                    }
                } else if (tag == "/color") {
                    if (!colorStack.empty()) colorStack.pop_back();
                } else {
                    known = false;
                }
                if (known) {
                    // Jumps to the '>'; the loop's increment then moves past it.
                    i = close;
                    continue;
                }
            }
        }
        run.chars.push_back(all[i]);
        run.bold.push_back((baseBold || boldDepth > 0) ? 1 : 0);
        run.colors.push_back(colorStack.empty() ? Color{-1, -1, -1, -1} : colorStack.back());
    }
    // An empty array tells Draw to skip the colour check for each character.
    if (!anyColor) run.colors.clear();
    return run;
}

std::u32string Text::VisibleText() const { return Parse().chars; }

// Measured without a wrap width, so this is the width of the text when only its own line breaks
// count.
float Text::preferredWidth() const {
    Run run = Parse();
    TextLayoutOptions o;
    o.fontSize = static_cast<float>(fontSize_);
    o.lineSpacing = lineSpacing_;
    return LayoutText(run.chars, o, &run.bold).width;
}

// Depends on the rectangle's current width when wrapping, so the width has to be settled before
// this is asked.
float Text::preferredHeight() const {
    Run run = Parse();
    TextLayoutOptions o;
    o.fontSize = static_cast<float>(fontSize_);
    o.lineSpacing = lineSpacing_;
    if (hOverflow_ == HorizontalWrapMode::Wrap)
        if (auto* rt = rectTransform()) o.wrapWidth = std::max(0.001f, rt->rect().width);
    return LayoutText(run.chars, o, &run.bold).height;
}

// Searches between the best-fit limits. The halving relies on a larger size never fitting where a
// smaller one does not.
int Text::EffectiveFontSize() const {
    if (!bestFit_) return fontSize_;
    auto* rt = rectTransform();
    if (!rt) return fontSize_;
    Rect r = rt->rect();
    Run run = Parse();
    int lo = std::max(1, bestMin_), hi = std::max(lo, bestMax_);
    auto fits = [&](int size) {
        TextLayoutOptions o;
        o.fontSize = static_cast<float>(size);
        o.lineSpacing = lineSpacing_;
        if (hOverflow_ == HorizontalWrapMode::Wrap) o.wrapWidth = std::max(0.001f, r.width);
        auto lay = LayoutText(run.chars, o, &run.bold);
        return lay.width <= r.width + 0.01f && lay.height <= r.height + 0.01f;
    };
    if (fits(hi)) return hi;
    // The largest size that fits, found by halving; the minimum when none does.
    while (lo < hi) {
        // Rounding up matters: with hi = lo + 1, rounding down would give lo again and the loop
        // would not end. For limits 10 and 40 with 23 the largest fit, it tries 25, 17, 21, 23 and
        // 24, then returns 23.
        int mid = (lo + hi + 1) / 2;
        if (fits(mid)) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

void Text::Draw(CanvasPainter& cp, float alpha) const {
    auto* rt = rectTransform();
    if (!rt || text_.empty()) return;
    const Color& tint = this->tint();
    Color base{color().r * tint.r, color().g * tint.g, color().b * tint.b, color().a * tint.a * alpha};
    // Colour tags are multiplied by the same alpha, so nothing visible is lost by stopping here.
    if (base.a <= 0.002f) return;
    Run run = Parse();
    if (run.chars.empty()) return;
    const int size = EffectiveFontSize();
    const Rect r = rt->rect();
    TextLayoutOptions o;
    o.fontSize = static_cast<float>(size);
    o.lineSpacing = lineSpacing_;
    if (hOverflow_ == HorizontalWrapMode::Wrap) o.wrapWidth = std::max(0.001f, r.width);
    TextLayoutResult lay = LayoutText(run.chars, o, &run.bold);

    // Local units to pixels: the canvas scale times the object's own scale on the canvas.
    auto corners = rt->GetWorldCorners();
    const Letterbox& box = cp.letterbox();
    Vector2 bl = box.ToPixel({corners[0].x, corners[0].y});
    Vector2 tl = box.ToPixel({corners[1].x, corners[1].y});
    Vector2 br = box.ToPixel({corners[3].x, corners[3].y});
    // Pixels per local unit along each axis, measured between the corners. A rectangle with no
    // extent on an axis falls back to the canvas scale.
    const float kx = r.width != 0 ? Vector2::Distance(bl, br) / r.width : box.scale;
    const float ky = r.height != 0 ? Vector2::Distance(bl, tl) / r.height : box.scale;
    const float k = r.width != 0 ? kx : ky;
    const int px = static_cast<int>(std::lround(size * k));
    if (px < 2) return;

    const float lineH = FontMetrics::LineHeight() * size * lineSpacing_;
    size_t lineCount = lay.lines.size();
    if (vOverflow_ == VerticalWrapMode::Truncate && lineH > 0) {
        // Lines past the rectangle's height are left out; the first line always shows.
        size_t fit = static_cast<size_t>(std::floor(r.height / lineH + 0.02f));
        lineCount = std::max<size_t>(1, std::min(lineCount, fit));
    }
    // Uses the count after truncation, so the lines that are shown are the ones being aligned.
    const float total = lineH * lineCount;
    const int a = static_cast<int>(alignment_);
    // Alignment values run row by row, three to a row: 5 gives row 1 and column 2, which is middle
    // right.
    const int col = a % 3, row = a / 3;
    float top;  // local y of the block's top edge
    if (row == 0) top = r.yMax();
    else if (row == 1) top = r.center().y + total / 2;
    else top = r.yMin() + total;

    FontFace* faces[2] = {TextFace(false), TextFace(true)};
    Painter& painter = cp.painter();
    for (size_t li = 0; li < lineCount; ++li) {
        const TextLine& line = lay.lines[li];
        float x;
        if (col == 0) x = r.xMin();
        else if (col == 1) x = r.center().x - line.width / 2;
        else x = r.xMax() - line.width;
        // Extra line spacing is split evenly above and below the glyphs, so half of it comes off
        // before the baseline.
        const float baseline = top - li * lineH - FontMetrics::Ascent() * size - (lineH - FontMetrics::LineHeight() * size) / 2;
        const float py = bl.y - (baseline - r.yMin()) * ky;
        for (size_t i = line.begin; i < line.end; ++i) {
            char32_t ch = run.chars[i];
            bool bold = run.bold[i] != 0;
            FontFace* face = faces[bold ? 1 : 0];
            if (!face) continue;  // the weight's face is missing: its characters are nothing
            // The pen advances in local units and is rounded to pixels only for each glyph, so
            // rounding errors do not add up along a line.
            float adv = face->Advance(ch) * size;
            if (ch != ' ' && ch != '\t') {
                if (const GlyphBitmap* g = face->Glyph(ch, px)) {
                    Color c = base;
                    if (!run.colors.empty() && run.colors[i].a >= 0) {
                        const Color& rc = run.colors[i];
                        // A tag replaces the label's colour but still takes the tint and every
                        // alpha, so tagged words fade together with the rest.
                        c = {rc.r * tint.r, rc.g * tint.g, rc.b * tint.b, rc.a * tint.a * alpha * color().a};
                    }
                    float pxX = bl.x + (x - r.xMin()) * kx;
                    painter.DrawGlyph(*g, static_cast<int>(std::lround(pxX)), static_cast<int>(std::lround(py)), c);
                }
            }
            x += adv;
        }
    }
}

}  // namespace engine
