#pragma once
// The play scene with its store ready, as at the end of loading: the purchase manager has had its
// first frame, the store stand-in has answered and the store's cards are bound to the catalogue.
#include <gtest/gtest.h>

#include "Scripts/IAPManager.h"
#include "Scripts/IAPStoreManager.h"
#include "support/PlayFixture.h"

class StoreTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        Step(6);  // the purchase manager's first frame and the store's answer
        store = IAPStoreManager::instance();
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(IAPManager::Instance().IsInitialized());
        store->InitItemCardsAfterLoading();
    }
    IAPStoreManager* store = nullptr;
};
