/*
 * Pins the numeric ids of the app's windows, the popup type each one is reported with, the split
 * between panels and popups, and the texts made from the enums. The expected table is matched by
 * position against AppWindow::AllNames(), so both have to list the windows in the same order.
 */
#include "Scripts/AppWindow.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Name = AppWindow::Name;
using Type = AppWindow::PopupType;

// Every window id with the kind window reporting gives it (panels are reminders too).
const std::vector<std::pair<int, Type>> kExpectedTypes = {
    {0, Type::Reminder},   {1, Type::Reminder},   {2, Type::Reminder},   {3, Type::Reminder},   {5, Type::Reminder},
    {6, Type::Reminder},   {7, Type::Reminder},   {8, Type::Reminder},   {100, Type::Settings}, {101, Type::Reward},
    {102, Type::RateUs},   {103, Type::RateUs},   {200, Type::Event},    {201, Type::Event},    {202, Type::Event},
    {203, Type::Event},    {204, Type::Event},    {205, Type::Event},    {400, Type::Iap},      {401, Type::Iap},
    {402, Type::Iap},      {403, Type::Iap},      {404, Type::Iap},      {405, Type::Iap},      {406, Type::Iap},
    {407, Type::Iap},      {408, Type::Iap},      {500, Type::Tutorial}, {501, Type::Reminder}, {502, Type::Reminder},
    {510, Type::Reminder}, {511, Type::Reminder}, {512, Type::Reminder}, {513, Type::Reminder}, {514, Type::Reminder},
    {515, Type::Reminder}, {600, Type::Offerwall}, {601, Type::Offerwall}, {602, Type::Offerwall}, {603, Type::Offerwall},
    {604, Type::Offerwall}, {605, Type::Offerwall}, {606, Type::Offerwall}, {607, Type::Offerwall}, {608, Type::Offerwall},
    {609, Type::Offerwall}, {610, Type::Offerwall}, {611, Type::Offerwall}, {612, Type::Offerwall}, {613, Type::Offerwall},
    {614, Type::Offerwall}, {615, Type::Offerwall}, {616, Type::Offerwall}, {700, Type::Event},    {701, Type::Event},
    {900, Type::Reminder}, {901, Type::Reminder},
};

// A new window needs a row in the table above and a higher count here and in the name test. The
// sizes are checked first, so a forgotten row is told as such before the pairs are compared.
TEST(AppWindowTest, EveryWindowHasItsPopupType) {
    ASSERT_EQ(kExpectedTypes.size(), 57u);
    ASSERT_EQ(AppWindow::AllNames().size(), 57u);
    size_t i = 0;
    for (Name n : AppWindow::AllNames()) {
        ASSERT_LT(i, kExpectedTypes.size());
        EXPECT_EQ(static_cast<int>(n), kExpectedTypes[i].first);
        EXPECT_EQ(AppWindow::GetPopupType(n), kExpectedTypes[i].second) << AppWindow::ToString(n);
        ++i;
    }
}

// These numbers lie in the gaps between and just beyond the groups of ids, for example 409 after
// the last Iap id 408. A cast from such a number must fall back to Reminder instead of taking the
// type of its neighbours.
TEST(AppWindowTest, ValuesOutsideTheTablesAreReminders) {
    for (int v : {4, 9, 99, 104, 206, 409, 503, 516, 617, 702, 902, -1})
        EXPECT_EQ(AppWindow::GetPopupType(static_cast<Name>(v)), Type::Reminder) << v;
}

// The split goes by number alone, without a lookup, and 9 to 99 belong to neither side.
TEST(AppWindowTest, PanelsAreBelowNineAndPopupsFromOneHundred) {
    for (int v = 0; v <= 8; ++v) {
        EXPECT_TRUE(AppWindow::IsPanel(static_cast<Name>(v))) << v;  // 4 included, though no window uses it
        EXPECT_FALSE(AppWindow::IsPopup(static_cast<Name>(v))) << v;
    }
    for (Name n : AppWindow::AllNames()) {
        const int v = static_cast<int>(n);
        EXPECT_EQ(AppWindow::IsPanel(n), v < 9);
        EXPECT_EQ(AppWindow::IsPopup(n), v >= 100);
        // Every real window is exactly one of the two.
        EXPECT_NE(AppWindow::IsPanel(n), AppWindow::IsPopup(n));
    }
    EXPECT_FALSE(AppWindow::IsPanel(static_cast<Name>(9)));
    EXPECT_FALSE(AppWindow::IsPopup(static_cast<Name>(99)));
}

// A value without a name is written as its number, so 4 gives "4".
TEST(AppWindowTest, NamesReadAsWritten) {
    EXPECT_EQ(AppWindow::ToString(Name::IAPConsumable24hNoAdsPopup), "IAPConsumable24hNoAdsPopup");
    EXPECT_EQ(AppWindow::ToString(Name::LifeSystemQuitAdventureConfirmPopup), "LifeSystemQuitAdventureConfirmPopup");
    EXPECT_EQ(AppWindow::ToString(static_cast<Name>(4)), "4");
    EXPECT_EQ(AppWindow::ToString(Type::RateUs), "RateUs");
    EXPECT_EQ(AppWindow::ToString(AppWindow::PopupAction::RevertTheme), "RevertTheme");
    EXPECT_EQ(static_cast<int>(AppWindow::PopupAction::RevertTheme), 28);
    // A set drops duplicates, so 57 entries prove that no two windows share a text.
    std::set<std::string> names;
    for (Name n : AppWindow::AllNames()) names.insert(AppWindow::ToString(n));
    EXPECT_EQ(names.size(), 57u);
}

}  // namespace
