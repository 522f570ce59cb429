/*
 * Compares the running app's version with one from the remote configuration and, when the app is
 * behind, opens a popup that leads to the store. CheckVerstion gathers the inputs, IsVersionLower
 * decides through VersionParse, and OpenUpdatePanel lays out the forced or the optional variant.
 * The button handlers react only once BindButtons has run.
 */
#include "Scripts/InAppUpdateManager.h"

#include "Scripts/Ad/AdMgr.h"
#include "Scripts/AudioManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/StoreOpener.h"
#include "Scripts/ViewHelpers.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Parse.h"

namespace {
bool IsBlank(const std::string& s) { return engine::Parse::Trim(s).empty(); }
}  // namespace

std::vector<int> InAppUpdateManager::VersionParse(const std::string& v, int maxParts) {
    // A maxParts of zero or less gives an empty list, and IsVersionLower then finds no difference
    // and answers false.
    std::vector<int> parts(static_cast<size_t>(maxParts > 0 ? maxParts : 0), 0);
    if (IsBlank(v)) return parts;
    size_t start = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const size_t dot = v.find('.', start);
        // For "1.10.3" the pieces are "1", "10" and "3". After a trailing dot, start equals the
        // length, which substr accepts, giving an empty piece.
        const std::string piece = v.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        int value = 0;  // a piece that is no decimal integer (or overflows) counts as 0
        engine::Parse::TryInteger(engine::Parse::Trim(piece), value);
        parts[i] = value;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

bool InAppUpdateManager::IsVersionLower(const std::string& current, const std::string& target, int maxParts) {
    const std::vector<int> a = VersionParse(current, maxParts);
    const std::vector<int> b = VersionParse(target, maxParts);
    // Both lists have maxParts entries, so one index fits both. The first differing part decides:
    // for 1.9.5 against 1.10.0, 9 < 10 answers true and the 5 is not looked at.
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] < b[i]) return true;
        if (a[i] > b[i]) return false;
    }
    return false;
}

bool InAppUpdateManager::IsPanelShown() const {
    engine::GameObject* p = updatePanel.Get();
    return p && p->activeSelf();
}

void InAppUpdateManager::BindButtons() {
    for (engine::Button* b : {forceUpdateButton.Get(), flexibleUpdateButton.Get()})
        if (b) b->onClick.Add(this, &InAppUpdateManager::OnUpdateButtonClicked);
    for (engine::Button* b : {exitButton.Get(), flexibleLaterButton.Get()})
        if (b) b->onClick.Add(this, &InAppUpdateManager::OnExitButtonClicked);
}

void InAppUpdateManager::CheckVerstion() {
    const RemoteConfigData& rc = DataManager::Instance().RemoteConfigData();
    const std::string current = engine::Application::version();
    const std::string& target = rc.in_app_update_android_version;
    const int priority = rc.in_app_update_android_priority;
    engine::Debug::Log("Checking Version Start: Current [" + current + "], Min [" + target + "] - P" + std::to_string(priority));
    // Blank versions must stop here: VersionParse would read a blank current version as all zeros,
    // lower than any real target. A negative priority turns the check off.
    if (priority < 0 || IsBlank(current) || IsBlank(target)) return;
    if (!IsVersionLower(current, target, VERSION_PARTS)) return;
    OpenUpdatePanel(priority >= FORCE_PRIORITY, rc.in_app_update_android_info);
}

void InAppUpdateManager::OpenUpdatePanel(bool force, const std::string& info) {
    isForce = force;
    view::SetActive(updatePanel, true);
    view::SetActive(forceButtonList, force);
    view::SetActive(flexibleButtonList, !force);
    if (engine::Button* b = exitButton.Get()) b->gameObject()->SetActive(!force);
    // With no configured info the label keeps the text it already has.
    if (!info.empty())
        if (engine::Text* t = updateInfo.Get()) t->SetText(info);
    FirebaseManager::ReportWindowOpen(AppWindow::Name::InAppUpdatePopup);
}

void InAppUpdateManager::OnUpdateButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    FirebaseManager::ReportPopupInteraction(AppWindow::Name::InAppUpdatePopup, AppWindow::PopupAction::Update);
    // Masked before the store opens, because returning to the app is the usual moment for an
    // app-open advertisement.
    AdMgr::Instance().MaskAd(Model_Ad::AdType::APP_OPEN);
    // The popup stays: a forced update cannot be dismissed.
    StoreOpener::OpenGooglePlay(StoreOpener::GAME_PACKAGE, StoreOpener::GOOGLE_PLAY_PACKAGE);
}

void InAppUpdateManager::OnExitButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    view::SetActive(updatePanel, false);
    FirebaseManager::ReportWindowClose(AppWindow::Name::InAppUpdatePopup);
}
