#pragma once
// Window and popup reports: every panel and popup reports its opening, its closing and what the
// player did in it, by window id; these become the analytics events "popup_displayed" and
// "popup_interaction".
//
// Panel context: the panels with a context (loading, home, play, adventure, store, daily tasks,
// themes) form a stack, last opened on top, at most one record per window; the top one is the
// context (mode, screen) reported with popups.  Closing a panel restores the one below; closing the
// last keeps its context; before any panel opened, popups report ("unknown", "unknown").
//
// Popups (id 100 and up, and the purchase result panel): displaying one takes a snapshot (context
// and progress at that moment) that its interactions report until its "closed" interaction drops
// it; an interaction without a snapshot reports the context and progress of its own moment.
// Display numbers count per popup name within the popup session (DataManager).
//
//   logger.HandleWindowOpen(AppWindow::Name::HomePanel);
//   logger.HandleWindowOpen(AppWindow::Name::SettingPopup);     // popup_displayed, mode "home"
//   logger.HandlePopupInteraction(AppWindow::Name::SettingPopup, AppWindow::PopupAction::ToggleSound);
//   logger.HandleWindowClose(AppWindow::Name::SettingPopup);    // popup_interaction "closed"
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/AppWindow.h"

class AnalyticsEventBuilder;

class WindowLogger {
public:
    struct WindowContext {
        std::string mode;
        std::string screen;
        bool operator==(const WindowContext&) const = default;
    };
    struct PanelContextRecord {
        AppWindow::Name windowName;
        WindowContext context;
    };
    struct PopupMetadata {
        AppWindow::PopupType popupType;
        std::string popupName;
    };
    struct PopupLogSnapshot {
        WindowContext context;
        int classicLevel = 0;
        int challengeLevel = 0;
        std::string adventureLevel;
    };
    enum class ResultPopupState { Pending = 0, Success = 1, Failed = 2 };

    static constexpr const char* UNKNOWN_POPUP_CONTEXT = "unknown";

    explicit WindowLogger(AnalyticsEventBuilder& events) : events(events) {}

    void HandleWindowOpen(AppWindow::Name window);
    void HandleWindowClose(AppWindow::Name window);
    void HandlePopupInteraction(AppWindow::Name window, AppWindow::PopupAction action);
    void SetIapPurchaseResultPopupState(ResultPopupState state) { currentIapPurchaseResultPopupState = state; }

    void UpdatePanelContextOnOpen(AppWindow::Name window);
    void UpdatePanelContextOnClose(AppWindow::Name window);
    bool RemovePanelFromStack(AppWindow::Name window);
    void RestorePopupContextFromPanelStack();
    static bool TryCreatePanelContext(AppWindow::Name window, WindowContext& context);
    bool TryGetPopupMetadata(AppWindow::Name window, PopupMetadata& metadata) const;
    // The current context, or ("unknown", "unknown") when none is current (not stored).
    WindowContext GetCurrentWindowContext() const;
    // The context stored with the popup's open snapshot, else the current context.
    WindowContext GetPopupContext(AppWindow::Name window) const;
    PopupLogSnapshot CreatePopupLogSnapshot(AppWindow::Name window) const;
    PopupLogSnapshot GetPopupLogSnapshot(AppWindow::Name window) const;
    void LogPopupDisplayed(AppWindow::Name window, const PopupMetadata& metadata);
    void LogPopupInteraction(AppWindow::Name window, const PopupMetadata& metadata, AppWindow::PopupAction action);
    std::string GetDefaultPopupName(AppWindow::Name window) const;
    static std::string GetHolidayBundlePopupName();
    // Whether the panel has a record on the stack (the store's, for purchase screens).
    bool IsPanelOnStack(AppWindow::Name window) const;
    // The display number last given to the popup name this run; 0 when none.
    int GetLastPopupDisplayNum(const std::string& popupName) const;

    static int GetPopupClassicLevel(AppWindow::Name window);
    static int GetPopupChallengeLevel(AppWindow::Name window);
    static std::string GetPopupTypeName(AppWindow::PopupType type);
    static std::string GetPopupActionName(AppWindow::PopupAction action);
    static std::string GetResultPopupName(ResultPopupState state);
    static std::string RemovePopupSuffix(const std::string& name);
    static std::string ToSnakeCase(const std::string& text);

    const std::vector<PanelContextRecord>& PanelStack() const { return activePanelContextStack; }

private:
    AnalyticsEventBuilder& events;
    std::vector<PanelContextRecord> activePanelContextStack;
    std::optional<WindowContext> currentWindowContext;
    ResultPopupState currentIapPurchaseResultPopupState = ResultPopupState::Pending;
    std::map<AppWindow::Name, PopupLogSnapshot> popupOpenedSnapshotDict;
    std::map<std::string, int> lastPopupDisplayNumDict;
};
