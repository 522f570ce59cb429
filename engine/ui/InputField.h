#pragma once
// A one-line text entry.  Pressing it focuses it; typed text goes to the focused field; Return, a
// press elsewhere or DeactivateInputField ends the edit (onEndEdit with the text), Escape ends it
// restoring the text it had when the edit began.  The label shows the text (bullets for
// passwords) and a caret while focused; the placeholder shows while the text is empty.
#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

class InputField : public Selectable, public IPointerClickHandler, public ITextInputHandler {
public:
    enum class ContentType { Standard = 0, IntegerNumber = 2, DecimalNumber = 3, Alphanumeric = 4, Name = 5, EmailAddress = 6, Password = 7, Pin = 8 };

    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;
    Event<std::string> onSubmit;

    const std::string& text() const { return text_; }
    void SetText(std::string t) { SetTextInternal(std::move(t), true); }
    void SetTextWithoutNotify(std::string t) { SetTextInternal(std::move(t), false); }

    Text* textComponent() const { return textComponent_.Get(); }
    void SetTextComponent(Text* t);
    Graphic* placeholder() const { return placeholder_.Get(); }
    void SetPlaceholder(Graphic* g);
    int characterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int n);
    ContentType contentType() const { return contentType_; }
    void SetContentType(ContentType t) { contentType_ = t; UpdateLabel(); }
    bool readOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerClick(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnTextInput(std::string_view utf8) override;
    void OnKey(KeyCode key) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void SetTextInternal(std::string t, bool notify);
    bool Accepts(char32_t c, const std::u32string& current) const;
    void UpdateLabel();
    void EndEdit(bool cancelled);

    std::string text_;
    std::string original_;
    Ref<Text> textComponent_;
    Ref<Graphic> placeholder_;
    int characterLimit_ = 0;
    ContentType contentType_ = ContentType::Standard;
    bool readOnly_ = false;
    bool focused_ = false;
};

}  // namespace engine
