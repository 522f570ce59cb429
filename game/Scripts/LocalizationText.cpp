/*
 * Looks up a text id through the LocalizationManager singleton and writes the resulting string and
 * font into the interface text, from Start or on demand through SetContentType.
 */
#include "Scripts/LocalizationText.h"

void LocalizationText::Awake() { text = GetComponent<engine::Text>(); }

void LocalizationText::Start() {
    if (!isStartInitCancled) LocalizeText(contentType, replaceStr);
}

void LocalizationText::SetContentType(LocalizationManager::ContentType type, const std::string& replace) {
    contentType = type;
    replaceStr = replace;
    LocalizeText(contentType, replaceStr);
}

void LocalizationText::LocalizeText(LocalizationManager::ContentType type, const std::string& replace) {
    engine::Text* t = text.Get();
    if (!t) return;
    std::string content;
    engine::FontPtr font;
    if (!LocalizationManager::Instance().TryGetLocalizationText(type, content, font, replace)) return;
    if (content.empty() || !font) return;
    t->SetText(content);
    t->SetFont(font);
}

void LocalizationText::ClearContent() {
    if (engine::Text* t = text.Get()) t->SetText("");
    // Start runs after Awake, so without this flag a clear made in between would be overwritten by
    // the stored text id.
    isStartInitCancled = true;
}
