#include "Scripts/DailyTaskManager.h"

#include "engine/Parse.h"

bool DailyTaskManager::DailyTaskRewardedInfo::TryGetFromString(std::string_view text, DailyTaskRewardedInfo& info) {
    if (text.empty()) return false;
    const size_t hyphen = text.find('-');
    int flag = 0, index = 0;
    if (hyphen == std::string_view::npos) {
        if (!engine::Parse::TryInteger(text, index)) return false;
        info = {false, index};
        return true;
    }
    const std::string_view rest = text.substr(hyphen + 1);
    if (rest.find('-') != std::string_view::npos) return false;
    if (!engine::Parse::TryInteger(text.substr(0, hyphen), flag) || !engine::Parse::TryInteger(rest, index)) return false;
    info = {flag == 1, index};
    return true;
}
