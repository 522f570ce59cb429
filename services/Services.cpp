// Shared pieces of the local service stand-ins.
#include "services/Services.h"

#include "engine/PlayerPrefs.h"
#include "services/AdMediation.h"
#include "services/AddressableAssets.h"
#include "services/Attribution.h"
#include "services/CloudBackend.h"
#include "services/Haptics.h"
#include "services/JsonLinesLog.h"
#include "services/ObscuredPrefs.h"
#include "services/Purchasing.h"
#include "services/RemoteConfigService.h"
#include "services/SecondAnalytics.h"
#include "services/SocialService.h"

namespace services {

void ResetServicesForTests() {
    // Tests read back what the stand-ins sent.
    JsonLinesLog::KeepLinesForTests(true);
    engine::PlayerPrefs::ResetForTests();
    ObscuredPrefs::ResetForTests();
    RemoteConfigService::ResetForTests();
    CloudBackend::ResetForTests();
    AttributionService::ResetForTests();
    SecondAnalyticsService::ResetForTests();
    SocialService::ResetForTests();
    Haptics::ResetForTests();
    AdMediation::ResetForTests();
    PurchasingService::ResetForTests();
    AddressableAssets::ResetForTests();
}

}  // namespace services
