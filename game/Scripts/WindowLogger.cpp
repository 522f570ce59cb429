/*
 * Turns window opens, closes and popup actions into analytics events and tracks the screen a popup
 * was shown over. An open or close adjusts the panel stack first and is then reported, provided
 * the window has popup metadata, so a plain panel changes the context without producing an event.
 * Displaying a popup stores a snapshot under its window id, and later interactions read it back,
 * so the events of one showing agree on mode, screen and levels. Levels, balances and display
 * counts come from DataManager, while popup names are built from window ids by the helpers at the
 * end.
 */
#include "Scripts/WindowLogger.h"

#include <algorithm>
#include <cctype>

#include "Scripts/AnalyticsEventBuilder.h"
#include "Scripts/DataManager.h"

using P = services::AnalyticsParameter;
using Para = AnalyticsEventBuilder::AnalyticsPara;

// ---- Reports ------------------------------------------------------------------------------------

void WindowLogger::HandleWindowOpen(AppWindow::Name window) {
    // Runs ahead of the metadata check, so opening a plain panel counts as activity too.
    DataManager::Instance().RefreshFirebasePopupSessionLastActiveTime();
    // The context changes before the report, so a window having both a context and popup metadata
    // would be reported under its own context.
    UpdatePanelContextOnOpen(window);
    PopupMetadata metadata;
    if (TryGetPopupMetadata(window, metadata)) LogPopupDisplayed(window, metadata);
}

void WindowLogger::HandleWindowClose(AppWindow::Name window) {
    // A popup that still has its snapshot is unaffected by the context restored here; one without
    // a snapshot reports the restored context.
    UpdatePanelContextOnClose(window);
    HandlePopupInteraction(window, AppWindow::PopupAction::Closed);
}

void WindowLogger::HandlePopupInteraction(AppWindow::Name window, AppWindow::PopupAction action) {
    DataManager::Instance().RefreshFirebasePopupSessionLastActiveTime();
    PopupMetadata metadata;
    if (TryGetPopupMetadata(window, metadata)) LogPopupInteraction(window, metadata, action);
}

// ---- Panel context ------------------------------------------------------------------------------

void WindowLogger::UpdatePanelContextOnOpen(AppWindow::Name window) {
    WindowContext context;
    // Popups and panels without a context stop here and leave both the stack and the current
    // context as they were.
    if (!TryCreatePanelContext(window, context)) return;
    // Reopening a panel moves its record to the top instead of adding a second one: with home
    // below shop, opening home again gives shop below home.
    RemovePanelFromStack(window);
    activePanelContextStack.push_back({window, context});
    currentWindowContext = context;
}

void WindowLogger::UpdatePanelContextOnClose(AppWindow::Name window) {
    // When the window had no record, as for a popup, the current context stays untouched. Closing
    // a panel from the middle of the stack sets the context to the top record again.
    if (RemovePanelFromStack(window)) RestorePopupContextFromPanelStack();
}

bool WindowLogger::RemovePanelFromStack(AppWindow::Name window) {
    for (auto it = activePanelContextStack.rbegin(); it != activePanelContextStack.rend(); ++it) {
        if (it->windowName == window) {
            // A reverse iterator's base() points one element past the one it refers to, so
            // stepping forward once before taking base() gives the matching record itself. Erasing
            // invalidates the loop's iterators, hence the immediate return.
            activePanelContextStack.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

void WindowLogger::RestorePopupContextFromPanelStack() {
    if (!activePanelContextStack.empty()) currentWindowContext = activePanelContextStack.back().context;
}

bool WindowLogger::IsPanelOnStack(AppWindow::Name window) const {
    return std::any_of(activePanelContextStack.begin(), activePanelContextStack.end(),
                       [window](const PanelContextRecord& r) { return r.windowName == window; });
}

bool WindowLogger::TryCreatePanelContext(AppWindow::Name window, WindowContext& context) {
    using N = AppWindow::Name;
    switch (window) {
        case N::LoadingPanel: context = {"loading", "loading"}; return true;
        case N::HomePanel: context = {"home", "home"}; return true;
        // The mode is read once, when the panel opens, and stored in its record. Returning to this
        // panel after another one closes restores that stored mode rather than asking for it
        // again.
        case N::PlayPanel: context = {AnalyticsEventBuilder::GetCurrentGameMode(), "gameplay"}; return true;
        case N::AdventurePanel: context = {"adventure", "adventure"}; return true;
        case N::IAPStorePanel: context = {"shop", "shop"}; return true;
        case N::DailyTaskPanel: context = {"daily_task", "daily_task"}; return true;
        case N::ThemePanel: context = {"theme", "theme"}; return true;
        // The output argument is left unwritten here, so callers must check the result before
        // using it.
        default: return false;
    }
}

WindowLogger::WindowContext WindowLogger::GetCurrentWindowContext() const {
    if (currentWindowContext) return *currentWindowContext;
    return {UNKNOWN_POPUP_CONTEXT, UNKNOWN_POPUP_CONTEXT};
}

WindowLogger::WindowContext WindowLogger::GetPopupContext(AppWindow::Name window) const {
    if (auto it = popupOpenedSnapshotDict.find(window); it != popupOpenedSnapshotDict.end()) return it->second.context;
    return GetCurrentWindowContext();
}

// ---- Popups -------------------------------------------------------------------------------------

bool WindowLogger::TryGetPopupMetadata(AppWindow::Name window, PopupMetadata& metadata) const {
    // Decided before the IsPopup test, because this panel is reported as a popup of type Iap
    // whatever its id says. Its name follows the last SetIapPurchaseResultPopupState call, so the
    // state has to be set before the window is opened.
    if (window == AppWindow::Name::IAPPurchasePanel) {
        metadata = {AppWindow::PopupType::Iap, GetDefaultPopupName(window)};
        return true;
    }
    if (!AppWindow::IsPopup(window)) return false;
    metadata = {AppWindow::GetPopupType(window), GetDefaultPopupName(window)};
    return true;
}

// With the classic counter at 8, the level-win popup in classic mode reports 7; the lower bound
// keeps a counter of 1 at 1 instead of 0. Other popups, and the level-win popup in other modes,
// report the counter as it stands.
int WindowLogger::GetPopupClassicLevel(AppWindow::Name window) {
    auto& data = DataManager::Instance();
    // The level-win popup shows after the counter advanced: report the level just won.
    if (window == AppWindow::Name::LevelWinPopup && data.GameMode == MapManager::GameMode::CLASSIC)
        return std::max(1, data.ClassicLevel() - 1);
    return data.ClassicLevel();
}

// Works like the classic variant but for challenge mode, with one more exception: once every
// challenge level is cleared, the counter is reported without subtracting one.
int WindowLogger::GetPopupChallengeLevel(AppWindow::Name window) {
    auto& data = DataManager::Instance();
    if (window == AppWindow::Name::LevelWinPopup && data.GameMode == MapManager::GameMode::CHALLENGE &&
        !data.IsChallengeLevelAllClear())
        return std::max(1, data.ChallengeLevel() - 1);
    return data.ChallengeLevel();
}

WindowLogger::PopupLogSnapshot WindowLogger::CreatePopupLogSnapshot(AppWindow::Name window) const {
    // The window id matters just for the two level numbers, which the level-win popup shifts; the
    // context is the one current at this moment.
    return {GetCurrentWindowContext(), GetPopupClassicLevel(window), GetPopupChallengeLevel(window),
            AnalyticsEventBuilder::GetAdventureLevelProgress()};
}

WindowLogger::PopupLogSnapshot WindowLogger::GetPopupLogSnapshot(AppWindow::Name window) const {
    if (auto it = popupOpenedSnapshotDict.find(window); it != popupOpenedSnapshotDict.end()) return it->second;
    // The fallback is built for this one report and not stored, so a later interaction without a
    // snapshot gets a fresh one.
    return CreatePopupLogSnapshot(window);
}

void WindowLogger::LogPopupDisplayed(AppWindow::Name window, const PopupMetadata& metadata) {
    auto& data = DataManager::Instance();
    // Counts go by popup name, not window id, so the pending and success forms of the purchase
    // panel are numbered separately.
    const int displayNum = data.GetNextFirebasePopupDisplayCount(metadata.popupName);
    lastPopupDisplayNumDict[metadata.popupName] = displayNum;
    PopupLogSnapshot snapshot = CreatePopupLogSnapshot(window);
    // Assignment replaces a snapshot left by an earlier showing that got no closed action, so
    // interactions refer to the latest showing.
    popupOpenedSnapshotDict[window] = snapshot;
    // Levels and balances are sent as text, while the display number is sent as an integer. The
    // balances are read live here and are not part of the snapshot, so interactions do not carry
    // them.
    auto text = [](int v) { return std::to_string(v); };
    events.LogEvent({AnalyticsEventBuilder::AnalyticsEvent::POPUP_DISPLAYED,
                     {P(Para::POP_UP_NAME, metadata.popupName), P(Para::POPUP_TYPE, GetPopupTypeName(metadata.popupType)),
                      P(Para::MODE, snapshot.context.mode), P(Para::SCREEN, snapshot.context.screen),
                      P(Para::POP_UP_DISPLAY_NUM, static_cast<int64_t>(displayNum)),
                      P(Para::DAY_X, AnalyticsEventBuilder::GetDayX()), P(Para::CLASSIC_LEVEL, text(snapshot.classicLevel)),
                      P(Para::CHALLENGE_LEVEL, text(snapshot.challengeLevel)), P(Para::ADVENTURE_LEVEL, snapshot.adventureLevel),
                      P(Para::COINS_BALANCE, text(data.Diamond())), P(Para::LIFE_BALANCE, text(data.LiveHeartNum())),
                      P(Para::UNDO_BALANCE, text(data.BoosterUndoNum())), P(Para::HINT_BALANCE, text(data.BoosterHintNum())),
                      P(Para::TUBE_BALANCE, text(data.BoosterTubeNum())),
                      P(Para::SKIP_TICKETS_BALANCE, text(data.TotalSkipTicket()))}});
}

void WindowLogger::LogPopupInteraction(AppWindow::Name window, const PopupMetadata& metadata,
                                       AppWindow::PopupAction action) {
    // Taken by value, so the copy stays usable independently of the map entry removed at the end.
    PopupLogSnapshot snapshot = GetPopupLogSnapshot(window);
    events.LogEvent({AnalyticsEventBuilder::AnalyticsEvent::POPUP_INTERACTION,
                     {P(Para::POP_UP_NAME, metadata.popupName), P(Para::POPUP_TYPE, GetPopupTypeName(metadata.popupType)),
                      P(Para::MODE, snapshot.context.mode), P(Para::SCREEN, snapshot.context.screen),
                      P(Para::CLASSIC_LEVEL, std::to_string(snapshot.classicLevel)),
                      P(Para::CHALLENGE_LEVEL, std::to_string(snapshot.challengeLevel)),
                      P(Para::ADVENTURE_LEVEL, snapshot.adventureLevel), P(Para::POP_UP_ACTION, GetPopupActionName(action))}});
    // Other actions keep the snapshot, so toggling a setting and then closing report the same
    // context and levels. Erasing an id that has no entry does nothing.
    if (action == AppWindow::PopupAction::Closed) popupOpenedSnapshotDict.erase(window);
}

int WindowLogger::GetLastPopupDisplayNum(const std::string& popupName) const {
    if (popupName.empty()) return 0;
    // Looked up with find, since operator[] would insert a zero entry for an unknown name and is
    // not available in a const method.
    auto it = lastPopupDisplayNumDict.find(popupName);
    return it == lastPopupDisplayNumDict.end() ? 0 : it->second;
}

// ---- Names --------------------------------------------------------------------------------------

std::string WindowLogger::GetDefaultPopupName(AppWindow::Name window) const {
    // The default case turns a name such as "SettingPopup" into "setting_popup" and then
    // "setting". The names written out here bypass that step, which is why the no-ads one keeps
    // its "_popup" ending.
    switch (window) {
        case AppWindow::Name::IAPPurchasePanel: return GetResultPopupName(currentIapPurchaseResultPopupState);
        case AppWindow::Name::IAPHolidayBundlePopup: return GetHolidayBundlePopupName();
        case AppWindow::Name::NoAdsChoicePopup: return "no_ads_choice_popup";
        default: return RemovePopupSuffix(ToSnakeCase(AppWindow::ToString(window)));
    }
}

std::string WindowLogger::GetHolidayBundlePopupName() {
    // Checked first so that naming a popup does not reach for DataManager when it is not alive;
    // the generic name at the end is used instead.
    if (DataManager::isInstanceAlive()) {
        const std::string& type = DataManager::Instance().GameStartConfigs().IapHolidayBundleConfig.BundleTypeStr;
        std::string name = ToSnakeCase(type);
        // A type that is empty or holds no letters or digits converts to an empty name and falls
        // through to the generic one.
        if (!name.empty()) {
            const std::string suffix = "_bundle";
            // Avoids doubling the ending: "SpringBundle" becomes "spring_bundle" and stays so,
            // while "Spring" becomes "spring" and gains "_bundle". The size test comes first
            // because the subtraction is unsigned and would wrap for a shorter name.
            bool hasSuffix = name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
            return hasSuffix ? name : name + suffix;
        }
    }
    return "holiday_bundle";
}

std::string WindowLogger::GetResultPopupName(ResultPopupState state) {
    switch (state) {
        case ResultPopupState::Pending: return "iap_purchase_pending";
        case ResultPopupState::Success: return "iap_purchase_success";
        case ResultPopupState::Failed: return "iap_purchase_failed";
    }
    // Reached just for a value outside the three enumerators, such as one cast from an integer.
    return "iap_purchase_result";
}

std::string WindowLogger::GetPopupTypeName(AppWindow::PopupType type) { return ToSnakeCase(AppWindow::ToString(type)); }
std::string WindowLogger::GetPopupActionName(AppWindow::PopupAction action) {
    return ToSnakeCase(AppWindow::ToString(action));
}

std::string WindowLogger::RemovePopupSuffix(const std::string& name) {
    const std::string suffix = "_popup";
    // "level_win_popup" becomes "level_win"; a name where "_popup" is not at the very end is
    // returned unchanged.
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        return name.substr(0, name.size() - suffix.size());
    return name;
}

std::string WindowLogger::ToSnakeCase(const std::string& text) {
    // The cast to unsigned char is required because the character functions are undefined for
    // negative values, which a plain char can hold for non-ASCII bytes.
    auto isAlnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    auto isUpper = [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; };
    auto isLower = [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isAlnum(c)) {
            // A separator goes before a capital in two cases: after a lowercase letter or digit,
            // and at the last capital of a run that a lowercase letter follows. In "IAPStorePanel"
            // the A and P add none, S follows P and precedes t, and the second P follows e, giving
            // "iap_store_panel". Digits get no separator before them, so "Level2Win" becomes
            // "level2_win".
            if (isUpper(c) && !out.empty() && i > 0) {
                const char prev = text[i - 1];
                const bool afterLowerOrDigit = isAlnum(prev) && !isUpper(prev);
                const bool endOfAcronym = isUpper(prev) && i + 1 < text.size() && isLower(text[i + 1]);
                if (afterLowerOrDigit || endOfAcronym) out += '_';
            }
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!out.empty() && out.back() != '_') {
            // A run of other characters collapses into one underscore and a leading run is
            // dropped, so "--a - b" becomes "a_b". A capital right after such a run adds no second
            // underscore, because its previous character is not alphanumeric.
            out += '_';
        }
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out;
}
