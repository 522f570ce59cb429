/*
 * Exercises the lookup that turns a language and a content id into display text and a font, and
 * the label component that writes the result into an engine text. Most tests replace the lists of
 * the shared manager, call BuildDictionaries to turn them into lookup tables, and then query with
 * TryGetLocalizationText. The label tests go through LocalizationText instead, which needs an
 * engine::Text on the same object and fills it on its first frame or when told to from code.
 */
#include <gtest/gtest.h>

#include "Scripts/LocalizationManager.h"
#include "Scripts/LocalizationText.h"
#include "engine/Engine.h"
#include "support/EngineFixture.h"

using LM = LocalizationManager;
using CT = LocalizationManager::ContentType;
using FT = LocalizationManager::FontType;
using LT = LocalizationManager::LanguageType;

namespace {

// Keeps the entries in the order given and does not drop repeated ids, which the duplicate test
// relies on.
std::shared_ptr<LocalizationLanguageConfig> Config(std::vector<LocalizationLanguageConfig::ContentConfig> entries) {
    auto c = std::make_shared<LocalizationLanguageConfig>();
    c->contentConfigList = std::move(entries);
    return c;
}

class LocalizationTest : public EngineTest {
protected:
    LM& Manager() { return LM::Instance(); }
};

TEST_F(LocalizationTest, EnglishHasATextAndAFontForEveryId) {
    LM& m = Manager();
    EXPECT_FALSE(engine::Debug::CapturedContains(engine::LogType::Error, "Localization"));
    EXPECT_EQ(m.currentLanguageType, LT::ENGLISH);
    // Casting the counter to an id works only while the ids run without gaps from 0 to
    // kContentTypeCount - 1.
    for (int i = 0; i < LM::kContentTypeCount; ++i) {
        std::string content;
        engine::FontPtr font;
        ASSERT_TRUE(m.TryGetLocalizationText(static_cast<CT>(i), content, font)) << LM::ToString(static_cast<CT>(i));
        EXPECT_FALSE(content.empty()) << i;
        EXPECT_NE(font, nullptr) << i;
        EXPECT_EQ(content.find(m.lineBreakStr), std::string::npos) << i;  // markers are turned into breaks
    }
    EXPECT_STREQ(LM::ToString(CT::TIP_GUIDE_PLAY_WAY_3), "TIP_GUIDE_PLAY_WAY_3");
    // Pins the number as well as the name, so renumbering the ids fails here.
    EXPECT_EQ(static_cast<int>(CT::TIP_GUIDE_PLAY_WAY_3), 49);
}

// The break marker goes together with the spaces around it, so "[] \n of" becomes "[]", a real
// break and "of". Breaks are handled before the replacement is put in, which is why a marker
// inside the replacement stays as plain characters.
TEST_F(LocalizationTest, LineBreaksFirstThenThePlaceholder) {
    LM& m = Manager();
    m.languageConfigs = {{LT::ENGLISH, Config({{CT::TITLE_LEVEL, {"Level [] \\n of []", FT::G_8321_BOLD}},
                                              {CT::TIP_LOAD, {"No placeholder", FT::DEFAULT}}})}};
    m.BuildDictionaries();
    struct Case {
        CT id;
        std::string replace;
        std::string expected;
    };
    // The two bracket cases guard against scanning inserted text again: with "[]" a repeated
    // search would never end, and with "[][]" the text would keep growing. Each of the two
    // placeholders is replaced once.
    const std::vector<Case> cases = {
        {CT::TITLE_LEVEL, "3", "Level 3\nof 3"},
        {CT::TITLE_LEVEL, "", "Level []\nof []"},                       // no replacement: the placeholder stays
        {CT::TITLE_LEVEL, "a \\n b", "Level a \\n b\nof a \\n b"},      // put in unchanged
        {CT::TITLE_LEVEL, "[]", "Level []\nof []"},
        {CT::TITLE_LEVEL, "[][]", "Level [][]\nof [][]"},
        {CT::TIP_LOAD, "7", "No placeholder"},
    };
    for (const auto& c : cases) {
        std::string content;
        engine::FontPtr font;
        ASSERT_TRUE(m.TryGetLocalizationText(c.id, content, font, c.replace));
        EXPECT_EQ(content, c.expected) << "replacement '" << c.replace << "'";
    }
    // Both outputs start with old values to prove that a failed lookup resets them instead of
    // leaving them as they were.
    std::string content = "old";
    engine::FontPtr font = engine::Font::Create("old");
    EXPECT_FALSE(m.TryGetLocalizationText(CT::TIP_SHARE, content, font));  // id missing
    EXPECT_TRUE(content.empty());
    EXPECT_EQ(font, nullptr);
    EXPECT_FALSE(m.TryGetLocalizationText(LT::KOREAN, CT::TITLE_LEVEL, content, font));  // language missing
}

TEST_F(LocalizationTest, TheFirstLanguageFontAndTextIdWin) {
    LM& m = Manager();
    auto boldA = engine::Font::Create("A", true);
    auto boldB = engine::Font::Create("B", true);
    // The second English block is dropped whole, not merged: TIP_LOAD appears only there, so its
    // lookup below fails.
    m.languageConfigs = {
        {LT::ENGLISH, Config({{CT::BTN_SKIP, {"Skip", FT::G_8321_BOLD}}, {CT::BTN_SKIP, {"Second", FT::G_8321_BOLD}}})},
        {LT::ENGLISH, Config({{CT::BTN_SKIP, {"Ignored", FT::G_8321_BOLD}}, {CT::TIP_LOAD, {"x", FT::DEFAULT}}})},
        {LT::FRENCH, Config({{CT::BTN_SKIP, {"Passer", FT::G_8321_BOLD}}})},
    };
    m.fontConfigs = {{FT::G_8321_BOLD, boldA}, {FT::G_8321_BOLD, boldB}};
    // Drops messages from earlier builds, so the duplicate report must come from this one.
    engine::Debug::ClearCaptured();
    m.BuildDictionaries();
    std::string content;
    engine::FontPtr font;
    ASSERT_TRUE(m.TryGetLocalizationText(CT::BTN_SKIP, content, font));
    EXPECT_EQ(content, "Skip");
    EXPECT_EQ(font, boldA);
    EXPECT_FALSE(m.TryGetLocalizationText(CT::TIP_LOAD, content, font));
    ASSERT_TRUE(m.TryGetLocalizationText(LT::FRENCH, CT::BTN_SKIP, content, font));
    EXPECT_EQ(content, "Passer");
    // A duplicate id is a configuration error: reported, the first kept.
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Error, "BTN_SKIP is listed twice"));

    // French has entries here and can be queried by name, yet both calls put the current language
    // back to English.
    m.currentLanguageType = LT::FRENCH;
    m.CheckCurrentLanguage();
    EXPECT_EQ(m.currentLanguageType, LT::ENGLISH);
    m.currentLanguageType = LT::FRENCH;
    m.RefreshLocalizationState();
    EXPECT_EQ(m.currentLanguageType, LT::ENGLISH);
}

TEST_F(LocalizationTest, ATextWhoseFontTypeHasNoFontIsReportedAndLeavesTheLabelAlone) {
    LM& m = Manager();
    m.languageConfigs = {{LT::ENGLISH, Config({{CT::BTN_SKIP, {"Skip", FT::G_8321_REGULAR}}})}};
    // A DEFAULT font is present on purpose: it does not stand in for the missing one.
    m.fontConfigs = {{FT::DEFAULT, engine::Font::Create("D")}};
    m.BuildDictionaries();
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Error, "no font for font type 2"));

    auto* go = engine::GameObject::Create("Label");
    auto* text = go->AddComponent<engine::Text>();
    text->SetText("Editor text");
    auto* loc = go->AddComponent<LocalizationText>();
    loc->LocalizeText(CT::BTN_SKIP);
    EXPECT_EQ(text->text(), "Editor text");
}

TEST_F(LocalizationTest, LabelsFillAtTheirFirstFrameUnlessCleared) {
    Manager();
    auto make = [](const char* name, CT id, const char* replace) {
        auto* go = engine::GameObject::Create(name);
        auto* text = go->AddComponent<engine::Text>();
        text->SetText("Editor text");
        auto* loc = go->AddComponent<LocalizationText>();
        // Writing the fields directly fills nothing; the text appears only with the first frame.
        loc->contentType = id;
        loc->replaceStr = replace;
        return std::make_pair(text, loc);
    };
    auto [title, titleLoc] = make("Title", CT::TITLE_LEVEL, "12");
    auto [cleared, clearedLoc] = make("Cleared", CT::TITLE_LEVEL, "");
    // Clearing before the first frame empties the label at once and also cancels the pending fill,
    // so the Step below leaves it empty although its id has a text.
    clearedLoc->ClearContent();
    EXPECT_EQ(title->text(), "Editor text");  // nothing before the first frame
    EXPECT_EQ(cleared->text(), "");

    Step();
    EXPECT_EQ(title->text(), "Level 12");
    EXPECT_EQ(title->font(), LM::Instance().fontDict.at(FT::G_8321_BOLD));
    EXPECT_EQ(cleared->text(), "");

    // Missing id: the label keeps its editor text.
    LM::Instance().contentDict[LT::ENGLISH].erase(CT::TIP_LOAD);
    auto [missing, missingLoc] = make("Missing", CT::TIP_LOAD, "");
    Step();
    // A failed lookup hands back an empty string, so the editor text survives only because the
    // label is not written in that case.
    EXPECT_EQ(missing->text(), "Editor text");

    // Set from code: stored and filled at once.
    clearedLoc->SetContentType(CT::TIP_GUIDE_PLAY_WAY_3);
    EXPECT_EQ(clearedLoc->contentType, CT::TIP_GUIDE_PLAY_WAY_3);
    EXPECT_EQ(cleared->text(), "Follow the hand: tap the tube it points at.");
    (void)titleLoc;
    (void)missingLoc;
}

TEST_F(LocalizationTest, ALabelWithoutATextDoesNothing) {
    Manager();
    auto* go = engine::GameObject::Create("Bare");
    auto* loc = go->AddComponent<LocalizationText>();
    loc->SetContentType(CT::TIP_LOAD, "x");
    loc->ClearContent();
    Step();
    // The cancel flag is set even though there is no text to work on.
    EXPECT_TRUE(loc->isStartInitCancled);
}

}  // namespace
