#pragma once
// The screens' colours, by name: every builder in game/Scenes takes its colours from here (a check
// in the test suite finds colour literals anywhere else in game/Scenes; the ball themes' own colours
// are the themes' data and stay with them).  Opaque unless a name says otherwise; a colour at
// another opacity is `WithAlpha(kPlate, 230)` (0..255) or `WithOpacity(kBlack, 0.4f)`.
//
//     SceneKit::MakeButton("BUT_Play", canvas, {0, -330}, {320, 120}, Palette::kGreen, "button", "Play", 56);
//     SceneKit::MakePlainImage("IMG_Plate", card, {0, 0}, {300, 80}, Palette::WithAlpha(Palette::kPlate, 230), "bar");
#include <cstdint>

#include "engine/Math.h"

namespace Palette {

constexpr engine::Color Rgb(uint8_t r, uint8_t g, uint8_t b) { return engine::Color::FromRGBA32(r, g, b); }
// The colour at an opacity of `alpha` / 255.
constexpr engine::Color WithAlpha(engine::Color c, uint8_t alpha) { return {c.r, c.g, c.b, alpha / 255.f}; }
// The colour at an opacity of `opacity` (0..1).
constexpr engine::Color WithOpacity(engine::Color c, float opacity) { return {c.r, c.g, c.b, opacity}; }

// ---- Ink: text and icons
constexpr engine::Color kWhite = Rgb(255, 255, 255);        // text and icons on colour
constexpr engine::Color kSoftInk = Rgb(196, 208, 236);      // second lines on the night screens
constexpr engine::Color kPaleInk = Rgb(200, 210, 235);      // second lines on the adventure and ad pages
constexpr engine::Color kMarkInk = Rgb(235, 238, 245);      // the question mark on a hidden ball
constexpr engine::Color kDarkInk = Rgb(70, 60, 90);         // titles and text on paper
constexpr engine::Color kPlumInk = Rgb(70, 60, 100);        // text on cards
constexpr engine::Color kNightInk = Rgb(60, 56, 90);        // values in fields, countdown rings
constexpr engine::Color kCardInk = Rgb(90, 84, 120);        // labels on the settings and developer cards
constexpr engine::Color kMutedInk = Rgb(120, 112, 146);     // fine print in the store
constexpr engine::Color kLavenderInk = Rgb(130, 110, 160);  // the trophy card's mode line
constexpr engine::Color kGrey = Rgb(170, 168, 186);         // owned or disabled store labels
constexpr engine::Color kGoldInk = Rgb(160, 96, 10);        // gold numbers on paper
constexpr engine::Color kSplashInk = Rgb(40, 48, 96);       // the splash screen's titles
constexpr engine::Color kBannerInk = Rgb(60, 70, 100);      // the advertisement banner's line
constexpr engine::Color kSampleInk = Rgb(40, 44, 70);       // the offers sample's button text

// ---- Buttons and accents
constexpr engine::Color kGreen = Rgb(30, 122, 62);            // go: play, claim, confirm
constexpr engine::Color kSampleGreen = Rgb(46, 184, 92);       // the offers sample's buttons
constexpr engine::Color kBlue = Rgb(72, 108, 230);             // secondary buttons, boosters
constexpr engine::Color kWeekendBlue = Rgb(90, 110, 230);      // the weekend bundle
constexpr engine::Color kPickerBlue = Rgb(50, 60, 150);       // the theme picker's card
constexpr engine::Color kSkyBlue = Rgb(72, 160, 250);          // the logo's blue ball
constexpr engine::Color kLogoGreen = Rgb(86, 204, 120);        // the logo's green ball
constexpr engine::Color kScreenBlue = Rgb(80, 200, 255);       // the advertisement screen's picture
constexpr engine::Color kTicketBlue = Rgb(120, 220, 255);      // skip tickets and gems
constexpr engine::Color kAreaBlue = Rgb(120, 190, 255);        // the second multiplier area
constexpr engine::Color kSteelBlue = Rgb(120, 150, 220);       // owned marks, the refill tube
constexpr engine::Color kAreaGreen = Rgb(110, 210, 140);       // the third multiplier area
constexpr engine::Color kFreeUndoGreen = Rgb(58, 128, 94);    // the free-undo card
constexpr engine::Color kWorldCupGreen = Rgb(40, 150, 80);     // the world cup bundle
constexpr engine::Color kGold = Rgb(255, 200, 64);             // coins and highlights
constexpr engine::Color kAdventureGold = Rgb(255, 196, 64);    // the adventure's gold
constexpr engine::Color kBarGold = Rgb(255, 196, 60);          // the mode card's progress bar
constexpr engine::Color kMedalGold = Rgb(255, 210, 70);        // the gold medal
constexpr engine::Color kClassicStar = Rgb(255, 214, 80);      // the classic trophy's stars
constexpr engine::Color kRemindYellow = Rgb(255, 214, 64);     // the tube reminder arrow
constexpr engine::Color kHighlightYellow = Rgb(255, 226, 92);  // the chosen tube's ring
constexpr engine::Color kChallengeStar = Rgb(190, 140, 255);   // the challenge trophy's stars
constexpr engine::Color kOrange = Rgb(255, 170, 40);           // the daily task buttons
constexpr engine::Color kTaskOrange = Rgb(180, 92, 18);        // a daily task's claim button (white label)
constexpr engine::Color kAreaOrange = Rgb(255, 170, 70);       // the fourth multiplier area
constexpr engine::Color kSampleOrange = Rgb(240, 160, 40);     // the offers sample's home button
constexpr engine::Color kHintOrange = Rgb(255, 150, 60);       // the hint booster's props
constexpr engine::Color kNoAdsOrange = Rgb(186, 86, 28);      // remove-ads buttons and cards
constexpr engine::Color kSortBowlOrange = Rgb(214, 104, 30);   // the sort bowl bundle
constexpr engine::Color kAmber = Rgb(230, 150, 20);            // the added amount on reward cards
constexpr engine::Color kBagGold = Rgb(230, 170, 60);          // the large coin bag
constexpr engine::Color kBagBronze = Rgb(180, 110, 50);        // the small coin bag
constexpr engine::Color kBronze = Rgb(205, 135, 80);           // the bronze medal
constexpr engine::Color kSilver = Rgb(205, 210, 225);          // the silver medal
constexpr engine::Color kCapWood = Rgb(196, 140, 86);          // the tube's cap
constexpr engine::Color kCoral = Rgb(210, 60, 74);             // coupons and hearts
constexpr engine::Color kAlertRed = Rgb(200, 62, 74);          // reminders that warn, the adventure's exit
constexpr engine::Color kCloseRed = Rgb(204, 62, 66);          // close buttons
constexpr engine::Color kWarnRed = Rgb(210, 56, 56);           // the daily tasks' reminders
constexpr engine::Color kChristmasRed = Rgb(200, 50, 60);      // the christmas bundle
constexpr engine::Color kStrikeRed = Rgb(200, 40, 40);         // the line through an old price
constexpr engine::Color kRainbowPink = Rgb(236, 72, 160);      // the rainbow tube's count
constexpr engine::Color kPink = Rgb(255, 120, 200);            // the rainbow event's progress
constexpr engine::Color kViolet = Rgb(138, 84, 220);           // the adventure and theme buttons
constexpr engine::Color kTicketViolet = Rgb(134, 96, 184);    // the adventure's ticket cards
constexpr engine::Color kChallengePurple = Rgb(152, 82, 222);  // the daily challenge button
constexpr engine::Color kBannerPurple = Rgb(120, 86, 200);     // the trophy banner's face
constexpr engine::Color kNoticePurple = Rgb(120, 96, 210);     // reminders that only inform
constexpr engine::Color kFestPurple = Rgb(88, 60, 170);        // the rainbow event's cards
constexpr engine::Color kFestFace = Rgb(60, 40, 130);          // the rainbow event's button face
constexpr engine::Color kCardBackPurple = Rgb(90, 70, 150);    // the adventure card's back
constexpr engine::Color kTvPurple = Rgb(90, 70, 120);          // the advertisement set
constexpr engine::Color kFestNight = Rgb(30, 26, 60);          // the rainbow event's tags

// ---- Paper: popups and cards
constexpr engine::Color kPaper = Rgb(250, 246, 238);          // popup cards
constexpr engine::Color kCream = Rgb(255, 246, 226);          // task, mode and trophy cards
constexpr engine::Color kStoreCard = Rgb(246, 238, 226);      // store cards
constexpr engine::Color kCardFace = Rgb(255, 252, 246);       // the store's card faces
constexpr engine::Color kNotePaper = Rgb(255, 250, 235);      // the adventure's reminder
constexpr engine::Color kLilac = Rgb(236, 230, 250);          // reward cards
constexpr engine::Color kChallengeCard = Rgb(236, 228, 255);  // the challenge mode card
constexpr engine::Color kFieldGrey = Rgb(232, 228, 240);      // input fields
constexpr engine::Color kBarBack = Rgb(220, 214, 235);        // the mode card's bar track
constexpr engine::Color kBannerWhite = Rgb(245, 245, 250);    // the advertisement banner
constexpr engine::Color kMint = Rgb(226, 255, 232);           // the old price
constexpr engine::Color kGlass = Rgb(214, 232, 255);          // the tube's glass
constexpr engine::Color kHiddenBall = Rgb(84, 90, 104);     // a hidden ball's cover

// ---- Night: backgrounds, bars and plates
constexpr engine::Color kPlayNight = Rgb(36, 48, 92);        // the play screen
constexpr engine::Color kShellNight = Rgb(30, 40, 84);       // loading, home and splash
constexpr engine::Color kStoreNight = Rgb(30, 40, 78);       // the store
constexpr engine::Color kAdventureNight = Rgb(30, 40, 70);   // the adventure panel
constexpr engine::Color kAdNight = Rgb(12, 16, 30);          // the advertisement page
constexpr engine::Color kAdCard = Rgb(52, 66, 110);          // the advertisement page's card
constexpr engine::Color kAdventurePlate = Rgb(44, 58, 96);   // the adventure's plates
constexpr engine::Color kAdventureCard = Rgb(70, 88, 140);   // the adventure's stage cards
constexpr engine::Color kAdventureTrack = Rgb(20, 26, 48);   // the adventure's progress track
constexpr engine::Color kThemeBack = Rgb(40, 40, 60);        // a theme card's back
constexpr engine::Color kBlackFridayGrey = Rgb(40, 40, 48);  // the black friday bundle
constexpr engine::Color kTvScreen = Rgb(20, 24, 40);         // the advertisement set's screen
constexpr engine::Color kSampleBlue = Rgb(58, 92, 160);      // the offers sample's backdrop
constexpr engine::Color kPlate = Rgb(22, 30, 58);            // counters and plates on the night screens
constexpr engine::Color kTopBar = Rgb(20, 28, 56);           // the play screen's top bar
constexpr engine::Color kShelf = Rgb(24, 32, 66);            // the play screen's shelf
constexpr engine::Color kPlayGlow = Rgb(66, 86, 160);        // the play screen's glow
constexpr engine::Color kShellGlow = Rgb(80, 104, 190);      // the loading and home glow
constexpr engine::Color kTrack = Rgb(14, 20, 44);            // the loading bar's track
constexpr engine::Color kFestPage = Rgb(10, 10, 30);         // the rainbow event's page
constexpr engine::Color kDeepPlum = Rgb(60, 50, 90);         // progress tracks and reminders on paper
constexpr engine::Color kWarmGlow = Rgb(255, 220, 120);      // the adventure's reward glow
constexpr engine::Color kBlack = Rgb(0, 0, 0);               // dim layers (with their opacity)

// ---- Partner, offer and gift panels
constexpr engine::Color kGreyInk = Rgb(100, 92, 120);        // second lines on the partner and gift cards
constexpr engine::Color kGiftBox = Rgb(236, 84, 110);         // the gift box
constexpr engine::Color kGiftLid = Rgb(250, 110, 134);        // the gift box's lid
constexpr engine::Color kGiftRibbon = Rgb(255, 214, 92);      // the gift box's ribbon
constexpr engine::Color kGiftNight = Rgb(10, 12, 34);         // behind the gift
constexpr engine::Color kGiftGlow = Rgb(255, 226, 140);       // the gift's glow
constexpr engine::Color kPicturePlate = Rgb(226, 220, 236);   // the gift popup's picture plate
constexpr engine::Color kLoadingDot1 = Rgb(150, 130, 200);    // the gift popup's loading dots
constexpr engine::Color kLoadingDot2 = Rgb(170, 150, 215);    // the gift popup's loading dots
constexpr engine::Color kLoadingDot3 = Rgb(190, 170, 230);    // the gift popup's loading dots
constexpr engine::Color kRowPlate = Rgb(238, 230, 216);       // the offer rows
constexpr engine::Color kHintAmber = Rgb(255, 176, 60);       // hints in the offers
constexpr engine::Color kUndoBlue = Rgb(110, 150, 250);       // undos in the offers
constexpr engine::Color kTubeGreen = Rgb(86, 190, 120);       // extra tubes in the offers
constexpr engine::Color kTicketCyan = Rgb(90, 200, 240);      // skip tickets in the offers
constexpr engine::Color kChestWood = Rgb(196, 120, 60);       // the offer reward's chest
constexpr engine::Color kChestLid = Rgb(222, 146, 78);        // the offer reward's chest lid
constexpr engine::Color kMistplayPurple = Rgb(118, 72, 220);  // the Mistplay partner
constexpr engine::Color kFreecashGreen = Rgb(28, 132, 92);   // the Freecash partner
constexpr engine::Color kVybsPink = Rgb(200, 60, 124);        // the Vybs partner
constexpr engine::Color kPartnerTrack = Rgb(214, 204, 240);      // the partner progress bar's light track
constexpr engine::Color kTubeBlue = Rgb(150, 200, 255);       // owned tubes on the partner strip
constexpr engine::Color kPartnerPill = Rgb(40, 34, 70);       // the partner strip's pills
constexpr engine::Color kUndoSky = Rgb(120, 170, 255);        // owned undos on the partner strip
constexpr engine::Color kTicketSalmon = Rgb(255, 140, 120);   // owned tickets on the partner strip
constexpr engine::Color kLockLilac = Rgb(230, 220, 255);      // a locked partner milestone
constexpr engine::Color kMilestoneCard = Rgb(240, 234, 250);  // the partner milestone card
constexpr engine::Color kMistplayPlate = WithAlpha(Rgb(64, 40, 128), 235); // the Mistplay block on the level-win card
constexpr engine::Color kHexGlow = WithAlpha(Rgb(255, 220, 120), 160);      // the glow behind the Mistplay hex icon
constexpr engine::Color kHexViolet = Rgb(126, 84, 236);         // the Mistplay hex icon
constexpr engine::Color kHexReady = Rgb(255, 220, 120);          // "ready" text beside the hex icon

// ---- Dim layers and see-through
constexpr engine::Color kClear = WithAlpha(kBlack, 0);       // catches the pointer, shows nothing
constexpr engine::Color kPopupDim = WithAlpha(kBlack, 150);  // beneath a popup card
constexpr engine::Color kDeepDim = WithAlpha(kBlack, 204);   // beneath the store's popups

// The local store's payment sheet: the store's own look, not the game's.
constexpr engine::Color kSheetInk = Rgb(40, 40, 48);
constexpr engine::Color kSheetSoftInk = Rgb(96, 96, 110);
constexpr engine::Color kSheetBuyBlue = Rgb(26, 100, 210);
constexpr engine::Color kSheetCancelGrey = Rgb(214, 214, 222);
constexpr engine::Color kSheetDim = WithAlpha(kBlack, 170);

}  // namespace Palette
