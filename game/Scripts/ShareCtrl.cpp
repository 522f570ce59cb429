/*
 * Fills a share request with the fixed subject and a text ending in the store address, then hands
 * it to the share sheet; the source argument is ignored.
 */
#include "Scripts/ShareCtrl.h"

#include "Scripts/StoreOpener.h"
#include "services/ShareSheet.h"

std::string ShareCtrl::ShareText() {
    return "Glintora - Puzzle is an amazing color sorting game! \nCome and play with me! \nYou can get it from: \n\n" +
           StoreOpener::WebAddress(StoreOpener::GAME_PACKAGE);
}

void ShareCtrl::ShareGame(const std::string& /*source*/) {
    services::ShareRequest request;
    request.subject = SUBJECT;
    request.text = ShareText();
    services::ShareSheet::Get().Share(request);
}
