#pragma once
// LevelSetCtrl: a developer panel that sets the coin balance, the classic and challenge levels,
// the adventure event, stage, won levels and tickets, and a debug offset of the trusted clock,
// then restarts the current level.  It opens after OPEN_TAP_COUNT taps on the settings popup's
// title while the remote switch "allow_cheat_button" is on, in every build: testers get it by
// turning the switch on for their devices, without a build of their own.
//
// Each field keeps its value while the panel is open.  Text that is not an integer leaves the
// value as it was; a number out of range is limited (coins >= 0, levels >= 1, tickets 0 to 5,
// the adventure event, stage and won levels to what the adventure data holds, the clock offset
// to +-8760 hours and +-59 minutes and seconds) and written back to its field.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

namespace engine {
class Button;
class InputField;
}  // namespace engine

class LevelSetCtrl : public engine::Component {
public:
    static constexpr int MAX_TIME_OFFSET_HOURS = 8760;
    static constexpr int OPEN_TAP_COUNT = 5;
    static constexpr int MAX_TICKETS = 5;

    engine::Ref<engine::GameObject> levelSetPanel;
    engine::Ref<engine::Button> confirmButton, adButton;
    engine::Ref<engine::InputField> coinInputField, classicLevelInputField, challengeLevelInputField,
        adventureEventIndexInputField, adventureMapIndexInputField, adventurePuzzleCountInputField,
        adventureTicketCountInputField, timeOffsetHourInputField, timeOffsetMinuteInputField, timeOffsetSecondInputField;

    int inputCoin = 0, inputClassicLevel = 1, inputChallengeLevel = 1;
    int inputAdventureEventIndex = 0, inputAdventureMapIndex = 0, inputAdventurePuzzleCount = 0;
    int inputAdventureTicketCount = 0;
    int inputTimeOffsetHour = 0, inputTimeOffsetMinute = 0, inputTimeOffsetSecond = 0;
    int clickCount = 0;
    int adButtonPressCount = 0;

    void OnSettingTitleClicked();
    void EnterLevelSetPanel();
    void ExitLevelSetPanel();
    void OnConfirmButtonClicked();
    void OnAdButtonClicked();

    void OnCoinInputFieldEndEdit(const std::string& text);
    void OnClassicLevelInputFieldEndEdit(const std::string& text);
    void OnChallengeLevelInputFieldEndEdit(const std::string& text);
    void OnAdventureTicketInputFieldEndEdit(const std::string& text);
    void OnAdventureEventIndexInputFieldEndEdit(const std::string& text);
    void OnAdventureMapIndexInputFieldEndEdit(const std::string& text);
    void OnAdventurePuzzleCountInputFieldEndEdit(const std::string& text);
    void OnTimeOffsetHourInputFieldEndEdit(const std::string& text);
    void OnTimeOffsetMinuteInputFieldEndEdit(const std::string& text);
    void OnTimeOffsetSecondInputFieldEndEdit(const std::string& text);

    void Awake() override;

private:
    // Reads `text` as an integer, limits it to lo..hi, stores it in `value` and shows it in
    // `field`; false (nothing changed) when the text is not an integer.
    bool Take(const std::string& text, int& value, int lo, int hi, const engine::Ref<engine::InputField>& field);
    static void Show(const engine::Ref<engine::InputField>& field, int value);
    int StageCount() const;
    int StageLevelCount() const;
};
