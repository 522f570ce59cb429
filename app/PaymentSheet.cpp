#include "PaymentSheet.h"

#include <functional>

#include "Scenes/PaymentSheetPanel.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "services/Purchasing.h"

namespace PaymentSheet {

namespace {

engine::Ref<engine::GameObject> sheet;

void Show(const services::StoreProduct& product, std::function<void(bool)> answer) {
    sheet = PaymentSheetPanel::Show(product, [answer = std::move(answer)](bool buy) {
        sheet = nullptr;
        engine::Runtime::SetPaused(false);
        if (answer) answer(buy);
    });
    engine::Runtime::SetPaused(true);
}

}  // namespace

void Install() { services::PurchasingService::Local().SetPaymentSheet(Show); }

bool IsShowing() { return sheet.Get() != nullptr; }

}  // namespace PaymentSheet
