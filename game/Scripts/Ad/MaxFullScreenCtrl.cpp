/*
 * Subscribes a full-screen unit to its format once its base info is valid.
 */
#include "Scripts/Ad/MaxFullScreenCtrl.h"

void MaxFullScreenCtrl::InitAdType() {
    if (!IsAdBaseInfoValid()) return;
    SubscribeFormat();
    IsInited = true;
}
