/*
 * Gives each interface test a reset world and event system, and static builders that stack up:
 * MakeButton builds on MakeImage, which builds on MakeRect, with MakeCanvas making a root to put
 * them under. The objects belong to the scene, so the raw pointers returned are good only until
 * the next runtime reset, at the latest the one in TearDown.
 */
#pragma once
// Shared set-up of the interface tests: a clean runtime and event system, and small builders.
#include <gtest/gtest.h>

#include <string>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/ui/UI.h"

namespace uitest {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::ResetForTests();
        engine::EventSystem::current().Reset();
        // Comes last, so that anything the two resets log is not taken for the test's own output.
        engine::Debug::ClearCaptured();
    }
    void TearDown() override {
        engine::EventSystem::current().Reset();
        engine::Runtime::ResetForTests();
    }

    static engine::GameObject* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        auto* go = engine::GameObject::Create(name);
        go->AddComponent<engine::RectTransform>();
        auto* c = go->AddComponent<engine::Canvas>();
        c->SetSortingOrder(sortingOrder);
        return go;
    }
    // A rectangle with centre anchors, placed by its centre relative to the parent's centre.
    static engine::GameObject* MakeRect(const std::string& name, engine::GameObject* parent, engine::Vector2 pos,
                                        engine::Vector2 size) {
        auto* go = engine::GameObject::Create(name, parent);
        auto* rt = go->AddComponent<engine::RectTransform>();
        // No anchors are set here: the placement rests on RectTransform starting with centre
        // anchors, where the size delta is the full size.
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return go;
    }
    static engine::Image* MakeImage(const std::string& name, engine::GameObject* parent, engine::Vector2 pos, engine::Vector2 size,
                                    engine::Color color = engine::Color::white(), const std::string& sprite = "") {
        auto* go = MakeRect(name, parent, pos, size);
        auto* img = go->AddComponent<engine::Image>();
        img->SetColor(color);
        img->SetSprite(sprite);
        return img;
    }
    static engine::Button* MakeButton(const std::string& name, engine::GameObject* parent, engine::Vector2 pos, engine::Vector2 size,
                                      int* counter) {
        auto* img = MakeImage(name, parent, pos, size);
        auto* b = img->gameObject()->AddComponent<engine::Button>();
        // The listener writes through the pointer, so the counter must outlive the clicks; with
        // null no listener is added.
        if (counter) b->onClick.Add(counter, [counter] { ++*counter; });
        return b;
    }
    // Canvas point of a position given relative to the canvas centre.
    static engine::Vector2 C(float x, float y) { return {375 + x, 667 + y}; }
};

}  // namespace uitest
