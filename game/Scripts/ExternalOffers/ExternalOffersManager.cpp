#include "Scripts/ExternalOffers/ExternalOffersManager.h"

void ExternalOffersManager::Init() {}
bool ExternalOffersManager::TryAutoPopupOnLevelStart() { return false; }
void ExternalOffersManager::OnLevelWon() {}
bool ExternalOffersManager::TrySpawnHomeWidgetsForActiveEvents() { return false; }
void ExternalOffersManager::ClearHomeWidgets() {}
