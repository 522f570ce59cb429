#pragma once
// Fills the interface text on its object with a localized text at the first frame.
#include <string>

#include "Scripts/LocalizationManager.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Text.h"

class LocalizationText : public engine::Component {
public:
    // Editor-set: the text id and the text put in place of its placeholder.
    LocalizationManager::ContentType contentType = LocalizationManager::ContentType::TITLE_LEVEL;
    std::string replaceStr;

    // The interface text on the same object, found at creation.
    engine::Ref<engine::Text> text;
    // Set once the text was cleared; it cancels the fill at the first frame.
    bool isStartInitCancled = false;

    // Stores both and fills the text at once.
    void SetContentType(LocalizationManager::ContentType type, const std::string& replace = "");
    // Fills the text; on a missing or empty entry, or one without a font, the text keeps what it shows.
    void LocalizeText(LocalizationManager::ContentType type, const std::string& replace = "");
    // Empties the text and cancels the fill at the first frame.
    void ClearContent();

    void Awake() override;
    void Start() override;
};
