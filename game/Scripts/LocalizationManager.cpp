/*
 * Holds the English texts and turns a language and a text id into a string ready for display,
 * together with its font. The constructor only fills two lists, one of languages and one of fonts;
 * BuildDictionaries(), run from OnSingletonAwake(), turns them into the maps that lookups read.
 * Until it has run, no text is found, and a later change to the lists takes effect only after
 * another build. Line-break markers and value placeholders stay in the stored texts and are
 * resolved on a copy at each lookup.
 */
#include "Scripts/LocalizationManager.h"

#include <set>

#include "engine/Debug.h"

using ContentType = LocalizationManager::ContentType;
using FontType = LocalizationManager::FontType;
using LanguageType = LocalizationManager::LanguageType;

namespace {

// ToString() uses the numeric value of a ContentType as the index here, so the order must follow
// the enum exactly. A new id needs its name at the same position; a name left out shifts those
// after it and leaves a null pointer in the last slot.
const char* const kContentNames[LocalizationManager::kContentTypeCount] = {
    "TITLE_LEVEL", "TITLE_VICTORY", "TITLE_SETTING", "TITLE_THEME", "TITLE_THEME_UNLOCK",
    "TITLE_DAILY_SIGN", "TITLE_DAILY_TASK", "TITLE_RATE_THANKS", "TITLE_DAILY_COIN", "BTN_SKIP",
    "BTN_LEVEL_WIN_NEXT", "BTN_LEVEL_WIN_MULTI_COIN", "BTN_SETTING_THEME", "BTN_SETTING_CONTINUE", "BTN_THEME_BALL",
    "BTN_THEME_BACKGROUND", "BTN_THEME_BUY", "BTN_THEME_UNLOCK_FINISH", "BTN_DAILY_SIGN_SIGN", "BTN_DAILY_SIGN_SIGNED",
    "BTN_DAILY_TASK_GO", "BTN_DAILY_TASK_CLAIM", "BTN_DAILY_TASK_CLAIMED", "BTN_RATE_LATER", "BTN_RATE_GO",
    "BTN_RATE_THANKS", "BTN_DAILY_COIN_GET", "TIP_LOAD", "TIP_NO_MOVE", "TIP_GUIDE_WELCOME",
    "TIP_GUIDE_PLAY_WAY_1", "TIP_GUIDE_PLAY_WAY_2", "TIP_RATE", "TIP_RATE_THANKS", "TIP_ADS_NOT_READY",
    "TIP_REMINDER_FAIL", "TIP_DAILY_COIN", "TIP_THEME_TRY", "TIP_SOUND", "TIP_VIBRATION",
    "TIP_SHARE", "TIP_THEME_UNLOCK_CONDITION", "TIP_THEME_UNLOCK_FINISH", "TIP_DAILY_SIGN_DAY", "TIP_DAILY_TASK_TARGET_1",
    "TIP_DAILY_TASK_TARGET_2", "TIP_THEME_EXP", "TIP_THEME_OWNED", "TIP_OBVIOUS_MOVE", "TIP_GUIDE_PLAY_WAY_3",
};

// Replaces every occurrence of `from` in `text`, scanning left to right over the original text only
// (what was put in is never searched again).
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // An empty search string is found at every position without moving pos forward, so the loop
    // below would never end.
    if (from.empty()) return;
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    // Each pass copies the text before the hit, adds the replacement and moves on past the hit.
    // With "[]" replaced by "7", "Level []" has its hit at 6: "Level " is copied, "7" added, and
    // pos becomes 8, the end of the text.
    while (true) {
        size_t hit = text.find(from, pos);
        if (hit == std::string::npos) break;
        out.append(text, pos, hit - pos);
        out += to;
        pos = hit + from.size();
    }
    // Copies what follows the last hit, or the whole text if there was none. A pos equal to the
    // text's size is valid and adds nothing.
    out.append(text, pos, std::string::npos);
    text = std::move(out);
}

}  // namespace

// ---------------------------------------------------------------- English

std::shared_ptr<const LocalizationLanguageConfig> LocalizationLanguageConfig::English() {
    // The lambda runs at the first call only; every later call returns the same shared table,
    // which is why it is handed out as const.
    static const std::shared_ptr<const LocalizationLanguageConfig> english = [] {
        auto cfg = std::make_shared<LocalizationLanguageConfig>();
        auto add = [&](ContentType type, const char* text, FontType font) {
            // Entries are kept in the order they are added and not checked for repeats here;
            // BuildDictionaries() reports a repeated id and keeps the first.
            cfg->contentConfigList.push_back({type, {text, font}});
        };
        const FontType B = FontType::G_8321_BOLD;
        const FontType R = FontType::G_8321_REGULAR;
        // Titles and buttons in the bold face, tips in the regular one; "[]" takes a value and
        // " \n " is a line break.
        add(ContentType::TITLE_LEVEL, "Level []", B);
        add(ContentType::TITLE_VICTORY, "Well Sorted!", B);
        add(ContentType::TITLE_SETTING, "Settings", B);
        add(ContentType::TITLE_THEME, "Themes", B);
        add(ContentType::TITLE_THEME_UNLOCK, "New Theme", B);
        add(ContentType::TITLE_DAILY_SIGN, "Daily Check-In", B);
        add(ContentType::TITLE_DAILY_TASK, "Daily Tasks", B);
        add(ContentType::TITLE_RATE_THANKS, "Thank You!", B);
        add(ContentType::TITLE_DAILY_COIN, "Free Coins", B);
        add(ContentType::BTN_SKIP, "Skip", B);
        add(ContentType::BTN_LEVEL_WIN_NEXT, "Next Level", B);
        // The placeholder may stand directly against other characters: with the value "3" this
        // reads "Collect x3".
        add(ContentType::BTN_LEVEL_WIN_MULTI_COIN, "Collect x[]", B);
        add(ContentType::BTN_SETTING_THEME, "Themes", B);
        add(ContentType::BTN_SETTING_CONTINUE, "Home", B);
        add(ContentType::BTN_THEME_BALL, "Balls", B);
        add(ContentType::BTN_THEME_BACKGROUND, "Backdrops", B);
        add(ContentType::BTN_THEME_BUY, "Unlock", B);
        add(ContentType::BTN_THEME_UNLOCK_FINISH, "Lovely!", B);
        add(ContentType::BTN_DAILY_SIGN_SIGN, "Check In", B);
        add(ContentType::BTN_DAILY_SIGN_SIGNED, "Done", B);
        add(ContentType::BTN_DAILY_TASK_GO, "Go", B);
        add(ContentType::BTN_DAILY_TASK_CLAIM, "Claim", B);
        add(ContentType::BTN_DAILY_TASK_CLAIMED, "Claimed", B);
        add(ContentType::BTN_RATE_LATER, "Not Now", B);
        add(ContentType::BTN_RATE_GO, "Rate Us", B);
        add(ContentType::BTN_RATE_THANKS, "OK", B);
        add(ContentType::BTN_DAILY_COIN_GET, "Get", B);
        add(ContentType::TIP_LOAD, "Loading...", R);
        add(ContentType::TIP_NO_MOVE, "No moves left!", R);
        // The doubled backslash stores a backslash and the letter n, not a newline. The lookup
        // matches the marker literally against lineBreakStr, so a new text must write it, spaces
        // included, just as the others do.
        add(ContentType::TIP_GUIDE_WELCOME, "Welcome to Glintora! \\n Put every ball in a tube of its own colour.", R);
        // The guide's overlays: what to do at the step the player is at (level 1 before the first
        // tap, then at every tap after it; level 2 the rule of the game).
        add(ContentType::TIP_GUIDE_PLAY_WAY_1, "Tap the tube the hand points at to pick up its top ball.", R);
        add(ContentType::TIP_GUIDE_PLAY_WAY_2, "A ball only goes onto a ball of its own colour, or into an empty tube.", R);
        add(ContentType::TIP_RATE, "Enjoying the game? \\n A quick rating helps us a lot!", R);
        add(ContentType::TIP_RATE_THANKS, "Thanks for your rating! \\n See you on the next level.", R);
        add(ContentType::TIP_ADS_NOT_READY, "The video is not ready yet. \\n Please try again in a moment.", R);
        add(ContentType::TIP_REMINDER_FAIL, "That did not work. Please try again.", R);
        add(ContentType::TIP_DAILY_COIN, "Watch a short video for [] free coins!", R);
        add(ContentType::TIP_THEME_TRY, "Give this theme a try for one level!", R);
        add(ContentType::TIP_SOUND, "Sound", R);
        add(ContentType::TIP_VIBRATION, "Vibration", R);
        add(ContentType::TIP_SHARE, "Share", R);
        add(ContentType::TIP_THEME_UNLOCK_CONDITION, "Unlocks at level []", R);
        add(ContentType::TIP_THEME_UNLOCK_FINISH, "You unlocked a new theme!", R);
        add(ContentType::TIP_DAILY_SIGN_DAY, "Day []", R);
        add(ContentType::TIP_DAILY_TASK_TARGET_1, "Win [] levels", R);
        add(ContentType::TIP_DAILY_TASK_TARGET_2, "Use [] boosters", R);
        add(ContentType::TIP_THEME_EXP, "Trial", R);
        add(ContentType::TIP_THEME_OWNED, "Owned", R);
        add(ContentType::TIP_OBVIOUS_MOVE, "Look for a ball that matches the top of another tube.", R);
        add(ContentType::TIP_GUIDE_PLAY_WAY_3, "Follow the hand: tap the tube it points at.", R);
        // From here on the table is reachable only through a pointer to const, so code sharing it
        // cannot alter the texts by accident.
        return std::shared_ptr<const LocalizationLanguageConfig>(std::move(cfg));
    }();
    return english;
}

// The fonts are function statics, created at the first call and shared by all later ones; only the
// returned list is new each time, so a caller can change its own list without affecting others.
std::vector<LocalizationManager::FontConfig> LocalizationManager::DefaultFontConfigs() {
    // The texts name the G8321 family; the shipped DejaVu face draws it.
    static const engine::FontPtr plain = engine::Font::Create("DejaVu Sans");
    static const engine::FontPtr bold = engine::Font::Create("G8321-Bold", true);
    static const engine::FontPtr regular = engine::Font::Create("G8321-Regular");
    return {{FontType::DEFAULT, plain}, {FontType::G_8321_BOLD, bold}, {FontType::G_8321_REGULAR, regular}};
}

// ---------------------------------------------------------------- manager

LocalizationManager::LocalizationManager() {
    // Fills the lists only. The maps stay empty until BuildDictionaries() runs.
    languageConfigs.push_back({LanguageType::ENGLISH, LocalizationLanguageConfig::English()});
    fontConfigs = DefaultFontConfigs();
}

const char* LocalizationManager::ToString(ContentType type) {
    int i = static_cast<int>(type);
    // The range check lets a log message name an id that was cast from a bad number without
    // reading outside the table.
    return i >= 0 && i < kContentTypeCount ? kContentNames[i] : "UNKNOWN";
}

void LocalizationManager::OnSingletonAwake() {
    currentLanguageType = LanguageType::ENGLISH;
    BuildDictionaries();
}

void LocalizationManager::BuildDictionaries() {
    // A rebuild must start from empty maps: otherwise the first-entry-wins checks below would take
    // the old entries as already present and ignore the changed lists.
    contentDict.clear();
    fontDict.clear();
    for (const auto& lang : languageConfigs) {
        if (contentDict.count(lang.type)) continue;  // the first entry of a language wins
        // Creates the language's entry even when it turns out to have no config. Such a language
        // counts as present, so a later list entry for it is skipped too, and its lookups fail at
        // the text id.
        auto& texts = contentDict[lang.type];
        if (!lang.config) {
            engine::Debug::LogWarning("Localization: language " + std::to_string(static_cast<int>(lang.type)) +
                                      " has no text asset");
            continue;
        }
        for (const auto& entry : lang.config->ContentConfigList()) {
            // emplace leaves an existing entry untouched and returns false in second, which is how
            // a repeated id is noticed.
            if (!texts.emplace(entry.contentType, entry.contentPresent).second)
                engine::Debug::LogError(std::string("Localization: text id ") + ToString(entry.contentType) +
                                        " is listed twice for language " +
                                        std::to_string(static_cast<int>(lang.type)) + "; the first is kept");
        }
    }
    // The first font of a type wins here as well, but silently. If that first one is null it stays
    // in the map and is reported by the check below.
    for (const auto& f : fontConfigs)
        if (!fontDict.count(f.fontType)) fontDict.emplace(f.fontType, f.font);

    // Every font type a text uses needs a font.
    for (const auto& [lang, texts] : contentDict) {
        // One set per language limits the errors to one for each missing font type: without a bold
        // font, the many titles and buttons yield a single message, naming the first text met.
        std::set<FontType> reported;
        for (const auto& [id, present] : texts) {
            auto it = fontDict.find(present.fontType);
            // A null font counts as missing. The insert comes last in the condition, so only types
            // that lack a font enter the set.
            if ((it == fontDict.end() || !it->second) && reported.insert(present.fontType).second)
                engine::Debug::LogError("Localization: no font for font type " +
                                        std::to_string(static_cast<int>(present.fontType)) + " used by " +
                                        ToString(id) + " in language " + std::to_string(static_cast<int>(lang)));
        }
    }
}

bool LocalizationManager::TryGetLocalizationText(LanguageType language, ContentType contentType, std::string& content,
                                                 engine::FontPtr& font, const std::string& replaceStr) const {
    // Both outputs are emptied first, so a failed lookup leaves no text or font from an earlier
    // call in the caller's variables.
    content.clear();
    font.reset();
    auto lang = contentDict.find(language);
    if (lang == contentDict.end()) return false;
    auto entry = lang->second.find(contentType);
    if (entry == lang->second.end()) return false;
    // Works on a copy, so the replacements below leave the stored text with its markers for the
    // next lookup.
    content = entry->second.content;
    // Line breaks first, so a replacement holding the marker or the placeholder goes in unchanged.
    ReplaceAll(content, lineBreakStr, "\n");
    // With no value given the placeholder stays visible: "Level []" comes back as it is. With a
    // value, every placeholder in the text receives the same one.
    if (!replaceStr.empty() && content.find(replaceHolderStr) != std::string::npos)
        ReplaceAll(content, replaceHolderStr, replaceStr);
    // A text whose font type has no font still counts as found: the result is true while font
    // stays null, so callers must not take true as proof of a font.
    if (auto f = fontDict.find(entry->second.fontType); f != fontDict.end()) font = f->second;
    return true;
}

bool LocalizationManager::TryGetLocalizationText(ContentType contentType, std::string& content, engine::FontPtr& font,
                                                 const std::string& replaceStr) const {
    // Uses whichever language is current at the time of the call; text fetched earlier does not
    // follow a later change.
    return TryGetLocalizationText(currentLanguageType, contentType, content, font, replaceStr);
}

// Puts the language back to English whatever it was, as do the method below, OnSingletonAwake()
// and the end of loading. Adding a language therefore takes more than a new entry in
// languageConfigs: each of these places would overwrite the choice.
void LocalizationManager::CheckCurrentLanguage() { currentLanguageType = LanguageType::ENGLISH; }
void LocalizationManager::RefreshLocalizationState() { currentLanguageType = LanguageType::ENGLISH; }
