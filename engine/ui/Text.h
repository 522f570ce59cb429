#pragma once
// A text label.  Measured with the text faces' advances (so layout agrees headless and in the
// window), wrapped between words when the horizontal overflow is Wrap, aligned in its
// rectangle.  Rich text (when on) understands <b>, <i>, <color=#RRGGBB[AA]> or <color=name> and
// <size=N> (sizes are read but drawn at the label's size); other tags show as written.
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ILayout.h"

namespace engine {

enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

class Text : public Graphic, public ILayoutElement {
public:
    int AnimatedAlphaRank() const override { return 2; }
    Text() { SetColor(Color{50 / 255.f, 50 / 255.f, 50 / 255.f, 1}); }
    const std::string& text() const { return text_; }
    void SetText(std::string t);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int s) { fontSize_ = s < 0 ? 0 : s; }
    FontStyle fontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyle s) { fontStyle_ = s; }
    const FontPtr& font() const { return font_; }
    void SetFont(FontPtr f) { font_ = std::move(f); }
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s) { lineSpacing_ = s; }
    HorizontalWrapMode horizontalOverflow() const { return hOverflow_; }
    void SetHorizontalOverflow(HorizontalWrapMode m) { hOverflow_ = m; }
    VerticalWrapMode verticalOverflow() const { return vOverflow_; }
    void SetVerticalOverflow(VerticalWrapMode m) { vOverflow_ = m; }
    bool resizeTextForBestFit() const { return bestFit_; }
    void SetResizeTextForBestFit(bool v) { bestFit_ = v; }
    int resizeTextMinSize() const { return bestMin_; }
    void SetResizeTextMinSize(int v) { bestMin_ = v; }
    int resizeTextMaxSize() const { return bestMax_; }
    void SetResizeTextMaxSize(int v) { bestMax_ = v; }
    bool supportRichText() const { return richText_; }
    void SetSupportRichText(bool v) { richText_ = v; }

    // Bold when the style or the font asks for it.
    bool isBold() const;

    // Width of the widest line without wrapping, and the height of all lines wrapped at the
    // current width (in canvas units, at the label's size).
    float preferredWidth() const override;
    float preferredHeight() const override;
    float flexibleWidth() const override { return -1; }
    float flexibleHeight() const override { return -1; }

    // The text as drawn: tags removed (when rich text is on).
    std::u32string VisibleText() const;
    // The size drawn at: the font size, or the best fit within the rectangle.
    int EffectiveFontSize() const;

    struct Run {
        std::u32string chars;
        std::vector<uint8_t> bold;
        std::vector<Color> colors;  // empty: the label's colour for every character
    };
    Run Parse() const;

    void Draw(CanvasPainter& painter, float alpha) const override;

private:
    std::string text_;
    int fontSize_ = 14;
    FontStyle fontStyle_ = FontStyle::Normal;
    FontPtr font_;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    float lineSpacing_ = 1;
    HorizontalWrapMode hOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode vOverflow_ = VerticalWrapMode::Truncate;
    bool bestFit_ = false;
    int bestMin_ = 10;
    int bestMax_ = 40;
    bool richText_ = true;
};

}  // namespace engine
