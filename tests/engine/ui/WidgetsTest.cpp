// Toggles, sliders, input fields, scroll views and the state tint of selectables.
#include "support/UiFixture.h"
#include "engine/ui/TestInput.h"
#include "engine/Utf8.h"

using namespace engine;
using engine::ui::TestInput;

namespace {

class WidgetsTest : public uitest::UiTest {
protected:
    // The cast gives null for an object whose transform is not a RectTransform, so callers pass
    // only UI objects.
    static RectTransform* R(GameObject* go) { return dynamic_cast<RectTransform*>(go->transform()); }
};

TEST_F(WidgetsTest, TogglesFlipOnClickAndExcludeEachOtherInAGroup) {
    auto* canvas = MakeCanvas();
    auto* group = canvas->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        auto* img = MakeImage("T" + std::to_string(i), canvas, {-200.f + i * 200, 0}, {100, 100});
        auto* t = img->gameObject()->AddComponent<Toggle>();
        auto* check = MakeImage("Check", img->gameObject(), {0, 0}, {50, 50});
        t->SetGraphic(check);
        t->SetGroup(group);
        // The index is captured by value because the loop variable moves on, while the log is
        // shared by reference. Each change is logged as the toggle's number and a sign, so "2+"
        // means toggle 2 went on.
        t->onValueChanged.Add(t, [&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    TestInput::ClickPath("Canvas/T0");
    EXPECT_TRUE(toggles[0]->isOn());
    TestInput::ClickPath("Canvas/T2");
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[2]->isOn());
    // The order matters here: the toggle that was on reports going off before the clicked one
    // reports going on. Toggle 1 was off throughout and reports nothing.
    EXPECT_EQ(changes, (std::vector<std::string>{"0+", "0-", "2+"}));
    // Without switching off allowed, the one that is on stays on.
    TestInput::ClickPath("Canvas/T2");
    EXPECT_TRUE(toggles[2]->isOn());
    group->allowSwitchOff = true;
    // Ten frames of 0.02 s make 0.2 s, twice the length of the fade, so the alpha has landed
    // exactly on its end value and can be compared without a tolerance.
    Runtime::Frames(10, 0.02);
    EXPECT_EQ(toggles[2]->graphic()->tint().a, 1.f);
    TestInput::ClickPath("Canvas/T2");
    EXPECT_FALSE(toggles[2]->isOn());
    EXPECT_EQ(toggles[2]->graphic()->tint().a, 1.f);  // the check fades out over 0.1 s
    Runtime::Frames(10, 0.02);
    EXPECT_EQ(toggles[2]->graphic()->tint().a, 0.f);
    // The silent setter adds no "1+" to the log, so its last entry is still the "2-" from the
    // click that switched toggle 2 off.
    toggles[1]->SetIsOnWithoutNotify(true);
    EXPECT_EQ(changes.back(), "2-");
}

TEST_F(WidgetsTest, SliderTakesItsValueFromWherePressedAndDragged) {
    auto* canvas = MakeCanvas();
    auto* sliderImg = MakeImage("Slider", canvas, {0, 0}, {400, 40});
    auto* slider = sliderImg->gameObject()->AddComponent<Slider>();
    auto* fillArea = GameObject::Create("Fill Area", sliderImg->gameObject())->AddComponent<RectTransform>();
    // Anchors on opposite corners with a zero size delta stretch the area over the whole slider.
    // The fill can then be up to 400 wide, and its width shows the value directly: 2.5 of 10 gives
    // 100.
    fillArea->SetAnchors({0, 0}, {1, 1});
    fillArea->SetSizeDelta({0, 0});
    auto* fill = MakeImage("Fill", fillArea->gameObject(), {0, 0}, {0, 0});
    R(fill->gameObject())->SetSizeDelta({0, 0});
    slider->SetFillRect(R(fill->gameObject()));
    slider->SetMinValue(0);
    slider->SetMaxValue(10);
    std::vector<float> values;
    slider->onValueChanged.Add(&values, [&values](float v) { values.push_back(v); });
    // Positions count from the centre, so the slider runs from -200 to 200 and -100 lies 100 of
    // 400 from its left end.
    TestInput::ClickAt(C(-100, 0));  // a quarter along
    EXPECT_NEAR(slider->value(), 2.5f, 1e-3f);
    EXPECT_NEAR(R(fill->gameObject())->worldRect().width, 100, 0.01f);
    // The pointer ends 100 beyond the right end at 200, and the value stops at the maximum instead
    // of growing with it.
    TestInput::Drag(C(-100, 0), C(300, 0));  // past the end
    EXPECT_NEAR(slider->value(), 10, 1e-3f);
    slider->SetWholeNumbers(true);
    // With whole numbers on, 3.6 is rounded to 4 before it is stored and before listeners hear of
    // it; the check on the last logged value below relies on that.
    slider->SetValue(3.6f);
    EXPECT_EQ(slider->value(), 4);
    slider->SetValueWithoutNotify(1);
    EXPECT_EQ(values.back(), 4);
    // From here the minimum sits at the right end, so a press at 100 is measured as 100 of 400
    // from the right. Rounding halves upwards would give 3 here, not 2.
    slider->SetDirection(Slider::Direction::RightToLeft);
    TestInput::ClickAt(C(100, 0));  // three quarters along from the left: 2.5, halves to even
    EXPECT_NEAR(slider->value(), 2, 1e-3f);
}

TEST_F(WidgetsTest, InputFieldEditsAndEndsTheEditOnReturnElsewhereAndEscape) {
    auto* canvas = MakeCanvas();
    auto* fieldImg = MakeImage("Field", canvas, {0, 200}, {400, 80});
    auto* field = fieldImg->gameObject()->AddComponent<InputField>();
    auto* label = MakeRect("Text", fieldImg->gameObject(), {0, 0}, {380, 60})->AddComponent<Text>();
    auto* hint = MakeRect("Placeholder", fieldImg->gameObject(), {0, 0}, {380, 60})->AddComponent<Text>();
    hint->SetText("Enter name...");
    field->SetTextComponent(label);
    field->SetPlaceholder(hint);
    // The limit counts characters, not bytes. The accented letter typed below takes two bytes, so
    // the accepted text is six bytes long and still within the limit.
    field->SetCharacterLimit(5);
    MakeImage("Elsewhere", canvas, {0, -200}, {400, 80});
    std::vector<std::string> ended;
    field->onEndEdit.Add(&ended, [&ended](const std::string& s) { ended.push_back(s); });

    EXPECT_TRUE(hint->gameObject()->activeSelf());
    EventSystem& es = EventSystem::current();
    // Typed text goes to the field only while it has focus, so this leaves nothing behind for the
    // edit that starts with the click.
    es.TextInput("ignored while not focused");
    EXPECT_EQ(field->text(), "");
    TestInput::ClickPath("Canvas/Field");
    EXPECT_TRUE(field->isFocused());
    es.TextInput("h\xC3\xA9llo world");  // five characters allowed
    EXPECT_EQ(field->text(), "h\xC3\xA9llo");
    // While the field is being edited the label carries a caret after the text. The caret belongs
    // to the label only and never shows up in the field's own text.
    EXPECT_EQ(label->text(), "h\xC3\xA9llo|");
    // Backspace takes off the final "o", and Return then ends the edit: focus goes, the listener
    // gets the text once and the caret leaves the label.
    es.KeyDown(KeyCode::Backspace);
    es.KeyDown(KeyCode::Return);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"h\xC3\xA9ll"}));
    EXPECT_EQ(label->text(), "h\xC3\xA9ll");
    // The placeholder stays hidden after the edit because the field still holds text.
    EXPECT_FALSE(hint->gameObject()->activeSelf());

    TestInput::ClickPath("Canvas/Field");
    es.KeyDown(KeyCode::Backspace);
    TestInput::ClickPath("Canvas/Elsewhere");  // a press elsewhere ends the edit
    EXPECT_EQ(ended.back(), "h\xC3\xA9l");

    TestInput::ClickPath("Canvas/Field");
    // The field now reads as the old text plus "z". Had Escape kept the typed text, both checks
    // below would see that extra letter.
    es.TextInput("z");
    es.KeyDown(KeyCode::Escape);  // back to the text before this edit
    EXPECT_EQ(field->text(), "h\xC3\xA9l");
    EXPECT_EQ(ended.back(), "h\xC3\xA9l");

    field->SetContentType(InputField::ContentType::IntegerNumber);
    field->SetText("");
    TestInput::ClickPath("Canvas/Field");
    // The integer type filters character by character: the leading minus and the digits pass, "a"
    // and "." are dropped, and the rest of the input still goes in. The four characters left are
    // within the limit of 5.
    es.TextInput("-1a2.3");
    EXPECT_EQ(field->text(), "-123");
    // Switching the field off ends the edit too.
    fieldImg->gameObject()->SetActive(false);
    EXPECT_EQ(ended.back(), "-123");
    EXPECT_FALSE(field->isFocused());
}

class ScrollTest : public WidgetsTest {
protected:
    // A 400 x 400 viewport holding 1200 x 400 of content, scrolling sideways.
    ScrollRect* MakeScroll(ScrollRect::MovementType type, bool inertia) {
        auto* canvas = MakeCanvas();
        auto* view = MakeImage("Scroll", canvas, {0, 0}, {400, 400});
        view->gameObject()->AddComponent<RectMask2D>();
        auto* content = GameObject::Create("Content", view->gameObject())->AddComponent<RectTransform>();
        // The content hangs on the view's left edge, takes its full height and has its pivot on
        // its own left side. Its x is therefore 0 when the left edges meet and 400 - 1200 = -800
        // at the far right end; the numbers in the tests below build on this.
        content->SetAnchors({0, 0}, {0, 1});
        content->SetPivot({0, 0.5f});
        content->SetSizeDelta({1200, 0});
        auto* sr = view->gameObject()->AddComponent<ScrollRect>();
        sr->SetContent(content);
        sr->vertical = false;
        sr->movementType = type;
        sr->inertia = inertia;
        return sr;
    }
};

TEST_F(ScrollTest, DraggingMovesTheContentAndTheNormalizedPositionFollows) {
    auto* sr = MakeScroll(ScrollRect::MovementType::Clamped, false);
    EXPECT_NEAR(sr->horizontalNormalizedPosition(), 0, 1e-4f);
    // Eight steps of 25: the drag begins after the first (past the threshold) and follows from there.
    TestInput::Drag(C(100, 0), C(-100, 0));
    EXPECT_NEAR(sr->content()->anchoredPosition().x, -175, 0.01f);
    // The normalized position is the distance scrolled over the distance available, 1200 - 400 =
    // 800, so 175 gives about 0.219.
    EXPECT_NEAR(sr->horizontalNormalizedPosition(), 175.f / 800, 1e-4f);
    // Clamped: the content does not leave the view.
    TestInput::Drag(C(150, 0), C(-150, 100), 4);
    TestInput::Drag(C(150, 0), C(-150, 0), 4);
    TestInput::Drag(C(150, 0), C(-150, 0), 4);
    EXPECT_NEAR(sr->content()->anchoredPosition().x, -800, 0.01f);
    EXPECT_NEAR(sr->content()->anchoredPosition().y, 0, 0.01f);  // vertical off
    EXPECT_NEAR(sr->horizontalNormalizedPosition(), 1, 1e-4f);
    sr->SetHorizontalNormalizedPosition(0.5f);
    EXPECT_NEAR(sr->content()->anchoredPosition().x, -400, 0.01f);
}

TEST_F(ScrollTest, ElasticEdgeGivesAndSpringsBack) {
    auto* sr = MakeScroll(ScrollRect::MovementType::Elastic, false);
    // The content starts at its left limit, so any pull to the right opens a gap that the elastic
    // mode allows but dampens.
    TestInput::Drag(C(-100, 0), C(100, 0));  // pulls past the left edge
    float x = sr->content()->anchoredPosition().x;
    EXPECT_GT(x, 0);
    EXPECT_LT(x, 200);  // less than the pointer moved
    // Two seconds of frames bring it back. The spring only approaches its rest position, hence the
    // tolerance of half a unit.
    Runtime::Frames(120, 1.0 / 60);
    EXPECT_NEAR(sr->content()->anchoredPosition().x, 0, 0.5f);
}

TEST_F(ScrollTest, InertiaCarriesOnAfterReleaseAndDecays) {
    auto* sr = MakeScroll(ScrollRect::MovementType::Clamped, true);
    auto& es = EventSystem::current();
    es.PointerMove(C(100, 0));
    es.PointerDown(C(100, 0));
    // A frame runs after each move because speed needs time to pass between positions. Twenty
    // units in a sixtieth of a second is 1200 a second to the left, far beyond the 100 asked for
    // below.
    for (int i = 1; i <= 5; ++i) {
        es.PointerMove(C(100 - i * 20.f, 0));
        Runtime::Frame(1.0 / 60);
    }
    es.PointerUp(C(0, 0));
    // The position is read before another frame runs, so movement seen afterwards comes from
    // inertia alone.
    float released = sr->content()->anchoredPosition().x;
    EXPECT_LT(sr->velocity().x, -100);
    Runtime::Frames(10, 1.0 / 60);
    float later = sr->content()->anchoredPosition().x;
    EXPECT_LT(later, released - 10);
    // Ten more seconds must bring the speed to exactly zero, not just near it, and the glide must
    // not have carried the content past its right limit at -800.
    Runtime::Frames(600, 1.0 / 60);
    EXPECT_EQ(sr->velocity().x, 0);
    EXPECT_GE(sr->content()->anchoredPosition().x, -800.01f);
}

TEST_F(WidgetsTest, ButtonTintShowsPressAndDisabledStates) {
    auto* canvas = MakeCanvas();
    auto* b = MakeButton("BUT", canvas, {0, 0}, {100, 100}, nullptr);
    auto* img = b->GetComponent<Image>();
    EXPECT_EQ(img->tint(), Color::white());
    EventSystem::current().PointerDown(C(0, 0));
    // The tint moves to its new colour over several frames, so 0.2 s passes before it is compared.
    Runtime::Frames(10, 0.02);
    EXPECT_EQ(img->tint(), b->colors.pressedColor);
    EXPECT_EQ(img->color(), Color::white());  // the game's colour is untouched
    // The press is released first, so that the disabled colour is not tested on a button still
    // held down.
    EventSystem::current().PointerUp(C(0, 0));
    b->SetInteractable(false);
    Runtime::Frames(10, 0.02);
    EXPECT_EQ(img->tint(), b->colors.disabledColor);
}

TEST(Fonts, MeasuringDecodingAndWrapping) {
    // Advances are fractions of the font size, taken from glyph units of 2048 to the em.
    EXPECT_NEAR(FontMetrics::Advance('M', false), 1767 / 2048.f, 1e-6f);
    EXPECT_GT(FontMetrics::Advance('M', true), FontMetrics::Advance('M', false));
    // The width of a text with line breaks is that of its widest line. "AB" comes to about 27.4 at
    // size 20, and the lone "A" below it adds nothing.
    EXPECT_NEAR(MeasureTextWidth("AB\nA", 20), (1401 + 1405) / 2048.f * 20, 1e-4f);
    // Malformed UTF-8 gives replacement characters and decoding goes on.
    EXPECT_EQ(DecodeUtf8("a\xFF" "b\xC3"), (std::u32string{U'a', 0xFFFD, U'b', 0xFFFD}));
    EXPECT_EQ(DecodeUtf8("\xE2\x82\xAC"), std::u32string(1, 0x20AC));
    EXPECT_EQ(DecodeUtf8("\xC0\xAF"), (std::u32string{0xFFFD, 0xFFFD}));  // overlong form
    EXPECT_EQ(EncodeUtf8(DecodeUtf8("h\xC3\xA9 \xE2\x82\xAC")), "h\xC3\xA9 \xE2\x82\xAC");
    TextLayoutOptions o;
    o.fontSize = 20;
    // The extra unit leaves room for "aaa bbb" despite rounding, but not for a third word, so
    // "ccc" has to start a new line.
    o.wrapWidth = MeasureTextWidth("aaa bbb", 20) + 1;
    const std::u32string text = U"aaa bbb ccc dddddddddddddddddddd";
    auto lay = LayoutText(text, o);
    ASSERT_GE(lay.lines.size(), 4u);
    // Lines are begin and end offsets into the text. The space where a line wraps falls outside
    // both neighbours, so these pieces match without trimming.
    EXPECT_EQ(text.substr(lay.lines[0].begin, lay.lines[0].end - lay.lines[0].begin), U"aaa bbb");
    EXPECT_EQ(text.substr(lay.lines[1].begin, lay.lines[1].end - lay.lines[1].begin), U"ccc");
    // The word longer than a line breaks inside; nothing is lost and no line is too wide.
    size_t ds = 0;
    for (size_t i = 2; i < lay.lines.size(); ++i) {
        ds += lay.lines[i].end - lay.lines[i].begin;
        EXPECT_LE(lay.lines[i].width, o.wrapWidth);
    }
    EXPECT_EQ(ds, 20u);
    EXPECT_NEAR(lay.height, lay.lines.size() * FontMetrics::LineHeight() * 20, 1e-3f);
}

TEST_F(WidgetsTest, RichTextTagsAreDrawnNotShown) {
    auto* canvas = MakeCanvas();
    auto* t = MakeRect("T", canvas, {0, 0}, {500, 100})->AddComponent<Text>();
    t->SetText("<b>Win</b> <color=#FF0000>x3</color> <unknown>");
    // A tag the parser does not know stays in the visible text as typed, while known tags vanish.
    EXPECT_EQ(t->VisibleText(), U"Win x3 <unknown>");
    auto run = t->Parse();
    EXPECT_EQ(run.bold[0], 1);
    // The arrays of the run are indexed by visible character, not by position in the source text:
    // index 0 is the "W" and index 4 the "x" after "Win ".
    EXPECT_EQ(run.bold[4], 0);
    ASSERT_EQ(run.colors.size(), run.chars.size());
    EXPECT_EQ(run.colors[4], (Color{1, 0, 0, 1}));
    t->SetSupportRichText(false);
    EXPECT_EQ(EncodeUtf8(t->VisibleText()), t->text());
    // Best fit shrinks a long text into its box.
    t->SetSupportRichText(true);
    t->SetText("A rather long line of text that will not fit");
    t->SetFontSize(60);
    t->SetResizeTextForBestFit(true);
    t->SetResizeTextMinSize(10);
    t->SetResizeTextMaxSize(60);
    // At size 60 the line is too wide for the box, so the size must come out below that, yet never
    // under the minimum.
    int size = t->EffectiveFontSize();
    EXPECT_LT(size, 60);
    EXPECT_GE(size, 10);
}

}  // namespace
