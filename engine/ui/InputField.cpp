/*
 * Keeps the text of an input field, filters what is typed into it and shows it through a label and
 * a placeholder. An edit starts in ActivateInputField, by click or selection, and finishes in
 * EndEdit. Typed characters and Backspace edit a decoded copy at its end, then pass through
 * SetTextInternal, which applies the limit, refreshes the label and raises onValueChanged. The
 * flag focused_ governs all this: without it keys and text are ignored and EndEdit does nothing.
 */
#include "engine/ui/InputField.h"

#include "engine/GameObject.h"
#include "engine/Utf8.h"

namespace engine {

namespace {
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c < 0x250); }
}  // namespace

void InputField::SetTextComponent(Text* t) {
    textComponent_ = t;
    UpdateLabel();
}

void InputField::SetPlaceholder(Graphic* g) {
    placeholder_ = g;
    UpdateLabel();
}

void InputField::SetCharacterLimit(int n) {
    characterLimit_ = n < 0 ? 0 : n;
    if (characterLimit_ > 0) {
        std::u32string cps = DecodeUtf8(text_);
        // The limit counts code points, not bytes, so the cut never splits a UTF-8 sequence.
        if (static_cast<int>(cps.size()) > characterLimit_) SetText(EncodeUtf8(cps.substr(0, characterLimit_)));
    }
}

// Judges a character against the text before it: a decimal field takes '-' only as the first
// character and '.' only once, so "1.5" refuses another '.'.
bool InputField::Accepts(char32_t c, const std::u32string& cur) const {
    if (c < 0x20 || c == 0x7F) return false;
    switch (contentType_) {
        case ContentType::IntegerNumber: return IsDigit(c) || (c == '-' && cur.empty());
        case ContentType::DecimalNumber:
            return IsDigit(c) || (c == '-' && cur.empty()) || (c == '.' && cur.find(U'.') == std::u32string::npos);
        case ContentType::Pin: return IsDigit(c);
        case ContentType::Alphanumeric: return IsDigit(c) || IsLetter(c);
        case ContentType::Name: return IsLetter(c) || c == ' ' || c == '\'' || c == '-';
        case ContentType::EmailAddress: return c != ' ';
        default: return true;
    }
}

void InputField::SetTextInternal(std::string t, bool notify) {
    std::u32string cps = DecodeUtf8(t);
    if (characterLimit_ > 0 && static_cast<int>(cps.size()) > characterLimit_) cps.resize(characterLimit_);
    std::string clean = EncodeUtf8(cps);
    // Unchanged text raises no event. Below, the label is refreshed before the event, so handlers
    // find it up to date.
    if (clean == text_) return;
    text_ = std::move(clean);
    UpdateLabel();
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::UpdateLabel() {
    if (Text* label = textComponent_.Get()) {
        std::string shown;
        if (contentType_ == ContentType::Password || contentType_ == ContentType::Pin) {
            size_t n = DecodeUtf8(text_).size();
            for (size_t i = 0; i < n; ++i) shown += "\xE2\x80\xA2";  // bullet
        } else {
            shown = text_;
        }
        // The caret exists in the label alone; text_ and the events never contain it.
        if (focused_) shown += "|";
        // Typed markup has to appear as the characters entered, not as formatting.
        label->SetSupportRichText(false);
        label->SetText(shown);
    }
    if (Graphic* ph = placeholder_.Get())
        if (ph->gameObject()) ph->gameObject()->SetActive(text_.empty() && !focused_);
}

void InputField::ActivateInputField() {
    if (focused_ || !IsActive() || !IsInteractable() || readOnly_) return;
    focused_ = true;
    original_ = text_;
    // focused_ is already set here, so if selecting the object leads to OnSelect, its call to
    // ActivateInputField returns at once.
    if (EventSystem::current().currentSelectedGameObject() != gameObject()) EventSystem::current().SetSelectedGameObject(gameObject());
    UpdateLabel();
}

void InputField::DeactivateInputField() { EndEdit(false); }

void InputField::EndEdit(bool cancelled) {
    if (!focused_) return;
    // Cleared before any event is raised, so a nested EndEdit returns at once and onEndEdit fires
    // once per edit.
    focused_ = false;
    if (cancelled) SetTextInternal(original_, true);
    // Still needed after a cancel: SetTextInternal returns early when the text did not change, and
    // the caret has to go.
    UpdateLabel();
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    ActivateInputField();
}

void InputField::OnSelect(BaseEventData& e) {
    Selectable::OnSelect(e);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
    EndEdit(false);
    Selectable::OnDeselect(e);
}

void InputField::OnTextInput(std::string_view utf8) {
    if (!focused_ || readOnly_) return;
    std::u32string cur = DecodeUtf8(text_);
    // cur grows with each accepted character, so limit and rules hold inside one chunk too: with
    // limit 3 and "12" present, "345" adds just the 3.
    for (char32_t c : DecodeUtf8(utf8)) {
        if (characterLimit_ > 0 && static_cast<int>(cur.size()) >= characterLimit_) break;
        if (Accepts(c, cur)) cur.push_back(c);
    }
    SetTextInternal(EncodeUtf8(cur), true);
}

void InputField::OnKey(KeyCode key) {
    if (!focused_) return;
    switch (key) {
        case KeyCode::Backspace: {
            if (readOnly_) return;
            std::u32string cur = DecodeUtf8(text_);
            // Removes one code point, however many bytes it takes in text_.
            if (!cur.empty()) cur.pop_back();
            SetTextInternal(EncodeUtf8(cur), true);
            return;
        }
        case KeyCode::Return:
            onSubmit.Invoke(text_);
            EndEdit(false);
            // The handlers just run may have selected something else, so the selection is cleared
            // only if it is still this field. The edit is over by now, so a resulting OnDeselect
            // does not end it twice.
            if (EventSystem::current().currentSelectedGameObject() == gameObject()) EventSystem::current().SetSelectedGameObject(nullptr);
            return;
        case KeyCode::Escape:
            EndEdit(true);
            if (EventSystem::current().currentSelectedGameObject() == gameObject()) EventSystem::current().SetSelectedGameObject(nullptr);
            return;
        default: return;
    }
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    UpdateLabel();
}

void InputField::OnDisable() {
    if (gameObject() && gameObject()->IsDestroyPending()) {
        // Going away: the edit just stops; nobody is told of an end it never reached.
        focused_ = false;
    } else {
        EndEdit(false);
    }
    Selectable::OnDisable();
}

}  // namespace engine
