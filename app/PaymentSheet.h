#pragma once
// The store's payment sheet in the window: asked for by the purchasing stand-in when a purchase
// starts, a modal card over the game with the product, its price, Buy and Cancel.  While it is up
// the application is paused, as when a phone's store sheet covers the game: no frame runs, the
// game hears OnApplicationPause(true), and the window keeps drawing and taking clicks.  Buy or
// Cancel resumes and hands the answer to the stand-in.  Headless runs install nothing: there the
// stand-in answers Buy by itself.
namespace PaymentSheet {

// Hooks the local purchasing stand-in (window runs only).
void Install();
// True while the sheet is up.
bool IsShowing();

}  // namespace PaymentSheet
