#pragma once
// Shared pieces of the offers package's tests: a provider over a plain map, the test CDN's base
// address, a bare view file and the shipped assets' texts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>

#include "Zantu/ExternalOffers/Scripts/Configs/IRemoteConfigProvider.h"
#include "engine/Assets.h"

namespace offerstest {

// Where the tests' fake web client serves the offers' catalogue and files.
inline const std::string kBase = "https://cdn.test/offers/";

// A view file of one object, `name`, with a canvas group and nothing else.
inline std::string BareView(const std::string& name) {
    return nlohmann::json{{"format", "offer-view/1"},
                          {"root", {{"name", name}, {"components", {{{"type", "CanvasGroup"}}}}}}}
        .dump();
}

// The text of a shipped asset (a failure when it cannot be read).
inline std::string Read(const std::string& asset) {
    std::string text;
    EXPECT_TRUE(engine::Assets::ReadText(asset, text));
    return text;
}

class MapProvider : public Zantu::ExternalOffers::IRemoteConfigProvider {
public:
    std::map<std::string, std::string> values;
    std::optional<std::string> GetConfigValue(const std::string& key) override {
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
};

}  // namespace offerstest
