/*
 * Subscribes an app-open unit, leaving it uninitialised while its base info is invalid.
 */
#include "Scripts/Ad/MaxAppOpenCtrl.h"

void MaxAppOpenCtrl::InitAdType() {
    if (!IsAdBaseInfoValid()) return;
    SubscribeFormat();
    IsInited = true;
}
