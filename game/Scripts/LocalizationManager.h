#pragma once
// Localized texts: every language's texts by text id, the fonts they are shown in, and the
// component that fills an interface text from them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Singleton.h"
#include "engine/ui/Font.h"

class LocalizationLanguageConfig;

class LocalizationManager : public Singleton<LocalizationManager> {
public:
    enum class LanguageType : int32_t {
        ENGLISH = 0,
        JAPANESE = 1,
        KOREAN = 2,
        FRENCH = 3,
        GERMAN = 4,
        SPANISH = 5,
        CHINESE = 6,
        PORTUGUESE = 7,
    };

    enum class FontType : int32_t {
        DEFAULT = 0,
        G_8321_BOLD = 1,
        G_8321_REGULAR = 2,
    };

    // The text ids, 0 to 49.
    enum class ContentType : int32_t {
        TITLE_LEVEL,
        TITLE_VICTORY,
        TITLE_SETTING,
        TITLE_THEME,
        TITLE_THEME_UNLOCK,
        TITLE_DAILY_SIGN,
        TITLE_DAILY_TASK,
        TITLE_RATE_THANKS,
        TITLE_DAILY_COIN,
        BTN_SKIP,
        BTN_LEVEL_WIN_NEXT,
        BTN_LEVEL_WIN_MULTI_COIN,
        BTN_SETTING_THEME,
        BTN_SETTING_CONTINUE,
        BTN_THEME_BALL,
        BTN_THEME_BACKGROUND,
        BTN_THEME_BUY,
        BTN_THEME_UNLOCK_FINISH,
        BTN_DAILY_SIGN_SIGN,
        BTN_DAILY_SIGN_SIGNED,
        BTN_DAILY_TASK_GO,
        BTN_DAILY_TASK_CLAIM,
        BTN_DAILY_TASK_CLAIMED,
        BTN_RATE_LATER,
        BTN_RATE_GO,
        BTN_RATE_THANKS,
        BTN_DAILY_COIN_GET,
        TIP_LOAD,
        TIP_NO_MOVE,
        TIP_GUIDE_WELCOME,
        TIP_GUIDE_PLAY_WAY_1,
        TIP_GUIDE_PLAY_WAY_2,
        TIP_RATE,
        TIP_RATE_THANKS,
        TIP_ADS_NOT_READY,
        TIP_REMINDER_FAIL,
        TIP_DAILY_COIN,
        TIP_THEME_TRY,
        TIP_SOUND,
        TIP_VIBRATION,
        TIP_SHARE,
        TIP_THEME_UNLOCK_CONDITION,
        TIP_THEME_UNLOCK_FINISH,
        TIP_DAILY_SIGN_DAY,
        TIP_DAILY_TASK_TARGET_1,
        TIP_DAILY_TASK_TARGET_2,
        TIP_THEME_EXP,
        TIP_THEME_OWNED,
        TIP_OBVIOUS_MOVE,
        TIP_GUIDE_PLAY_WAY_3,
    };
    static constexpr int kContentTypeCount = 50;

    // One text of one language with the font it is shown in.
    struct ContentPresent {
        std::string content;
        FontType fontType = FontType::DEFAULT;
    };
    struct LanguageConfig {
        LanguageType type = LanguageType::ENGLISH;
        std::shared_ptr<const LocalizationLanguageConfig> config;
    };
    struct FontConfig {
        FontType fontType = FontType::DEFAULT;
        engine::FontPtr font;
    };

    // Editor-set lists; a new manager starts with the game's built-in English texts and fonts.
    std::vector<LanguageConfig> languageConfigs;
    std::vector<FontConfig> fontConfigs;

    std::map<LanguageType, std::map<ContentType, ContentPresent>> contentDict;
    std::map<FontType, engine::FontPtr> fontDict;
    const std::string replaceHolderStr = "[]";
    // A blank, a backslash, the letter n and a blank: a line break in the text data.
    const std::string lineBreakStr = " \\n ";
    LanguageType currentLanguageType = LanguageType::ENGLISH;

    LocalizationManager();

    // The text of a text id in a language, with line-break markers turned into line breaks and
    // then every placeholder replaced by `replaceStr` (when it is not empty).  False, with an empty
    // content and no font, when the language or the id is missing.
    bool TryGetLocalizationText(LanguageType language, ContentType contentType, std::string& content, engine::FontPtr& font,
                                const std::string& replaceStr = "") const;
    bool TryGetLocalizationText(ContentType contentType, std::string& content, engine::FontPtr& font,
                                const std::string& replaceStr = "") const;

    void CheckCurrentLanguage();
    void RefreshLocalizationState();

    // Builds `contentDict` and `fontDict` from the two lists (the first entry of a language, of a
    // text id within a language, and of a font type wins).  Runs at creation.
    void BuildDictionaries();

    static const char* ToString(ContentType type);

    // The game's fonts by type (each type its own face style).
    static std::vector<FontConfig> DefaultFontConfigs();

protected:
    void OnSingletonAwake() override;
};

// One language's texts: the asset the editor makes per language.
class LocalizationLanguageConfig {
public:
    struct ContentConfig {
        LocalizationManager::ContentType contentType = LocalizationManager::ContentType::TITLE_LEVEL;
        LocalizationManager::ContentPresent contentPresent;
    };

    std::vector<ContentConfig> contentConfigList;
    const std::vector<ContentConfig>& ContentConfigList() const { return contentConfigList; }

    // The game's English texts, one for every text id.
    static std::shared_ptr<const LocalizationLanguageConfig> English();
};
