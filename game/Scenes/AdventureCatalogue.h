#pragma once
// The adventure event catalogue, as the editor sets it on the adventure data service.
#include <vector>

#include "Scripts/AdventureDataManager.h"

namespace AdventureCatalogue {

// The 30 events in start order: rising unlock levels, three stages of 9, 16 and 25 pieces (50
// levels an event, as the adventure level maps are laid out), one picture per stage and stage
// rewards that use every kind.
std::vector<AdventureDataManager::AdventureEventConfig> Events();
// Puts the catalogue on the service.
void Install(AdventureDataManager& service);

}  // namespace AdventureCatalogue
