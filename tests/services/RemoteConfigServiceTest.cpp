/*
 * Checks how remote settings are read as typed values and how they travel from the server to the
 * game. A value passes through stages: defaults serve at once, a fetch brings server values from
 * the override file or from SetServerValue, and only an activation puts them in force. Fetches and
 * activations complete as the main-thread queue is drained, so the tests move time forward with
 * Frames or Wait. Failures are scripted or come from a broken file, and must leave the active
 * values as they were.
 */
#include "services/RemoteConfigService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Debug.h"
#include "support/SavedDataFixture.h"

using services::FetchStatus;
using services::LocalRemoteConfigService;
using services::RemoteConfigValue;
using Source = RemoteConfigValue::Source;

namespace {

class RemoteConfigServiceTest : public SavedDataQueueTest {
protected:
    void WriteOverride(const std::string& text) {
        std::ofstream(dir_ + "/remote_config.json") << text;
    }
    // Drains the main-thread queue `frames` times (one hop per frame).
    static void Frames(int frames) {
        for (int i = 0; i < frames; ++i) engine::MainThreadQueue::Drain();
    }
    // Gives up after ten drains, so a task that never completes fails the test instead of hanging
    // it. The ASSERT leaves only this function; the calling test runs on after a failure.
    template <class T>
    static void Wait(const engine::Task<T>& task) {
        for (int i = 0; i < 10 && !task.IsCompleted(); ++i) engine::MainThreadQueue::Drain();
        ASSERT_TRUE(task.IsCompleted());
    }
};

}  // namespace

TEST_F(RemoteConfigServiceTest, ValueReadings) {
    struct Case {
        const char* text;
        bool boolOk, boolValue;
        bool longOk;
        int64_t longValue;
        bool doubleOk;
        double doubleValue;
    };
    // Each row gives one text and its three readings. Blanks around a text are ignored and so is
    // letter case for booleans, but "- 5" and "+-5" are no numbers. "5.0" reads as a double and
    // not as a long. 4294967297 is 2^32 + 1 and would show a cut to 32 bits. 9223372036854775808
    // is 2^63, one above the largest int64_t, so the long reading is refused while the double
    // still holds it. "1e400" is too large even for a double.
    const Case cases[] = {
        {"true", true, true, false, 0, false, 0},
        {" Yes ", true, true, false, 0, false, 0},
        {"off", true, false, false, 0, false, 0},
        {"", true, false, false, 0, false, 0},
        {"1", true, true, true, 1, true, 1},
        {"0", true, false, true, 0, true, 0},
        {"42", false, false, true, 42, true, 42},
        {"-7", false, false, true, -7, true, -7},
        {"+7", false, false, true, 7, true, 7},
        {" \t-7\n", false, false, true, -7, true, -7},
        {"+-5", false, false, false, 0, false, 0},
        {"-+5", false, false, false, 0, false, 0},
        {"--5", false, false, false, 0, false, 0},
        {"- 5", false, false, false, 0, false, 0},
        {"5.0", false, false, false, 0, true, 5},
        {"inf", false, false, false, 0, false, 0},
        {"nan", false, false, false, 0, false, 0},
        {"1e400", false, false, false, 0, false, 0},
        {"0x10", false, false, false, 0, false, 0},
        {"4294967297", false, false, true, 4294967297LL, true, 4294967297.0},
        {"9223372036854775808", false, false, false, 0, true, 9223372036854775808.0},
        {"7.9", false, false, false, 0, true, 7.9},
        {"1e3", false, false, false, 0, true, 1000},
        {"12abc", false, false, false, 0, false, 0},
        {"maybe", false, false, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const RemoteConfigValue v(c.text, Source::Remote);
        bool b = false;
        int64_t l = 0;
        double d = 0;
        EXPECT_EQ(v.TryGetBoolean(b), c.boolOk);
        if (c.boolOk) {
            EXPECT_EQ(b, c.boolValue);
        }
        // The plain getters fall back to false or 0 when the text has no such reading, so "off"
        // and "maybe" look alike here; only the TryGet forms tell them apart.
        EXPECT_EQ(v.BooleanValue(), c.boolOk && c.boolValue);
        EXPECT_EQ(v.TryGetLong(l), c.longOk);
        EXPECT_EQ(v.LongValue(), c.longOk ? c.longValue : 0);
        EXPECT_EQ(v.TryGetDouble(d), c.doubleOk);
        EXPECT_EQ(v.DoubleValue(), c.doubleOk ? c.doubleValue : 0.0);
        EXPECT_EQ(v.StringValue(), c.text);
    }
}

TEST_F(RemoteConfigServiceTest, DefaultsAreServedAsTheirText) {
    using services::RemoteConfigDefaultText;
    EXPECT_EQ(RemoteConfigDefaultText(true), "true");
    EXPECT_EQ(RemoteConfigDefaultText(150), "150");
    EXPECT_EQ(RemoteConfigDefaultText(int64_t{-5}), "-5");
    // The float gives the short text 7.9, not the digits of its nearest double, 7.900000095...
    EXPECT_EQ(RemoteConfigDefaultText(7.9f), "7.9");
    EXPECT_EQ(RemoteConfigDefaultText(0.1), "0.1");
    EXPECT_EQ(RemoteConfigDefaultText(std::string("x2")), "x2");

    LocalRemoteConfigService service;
    // A key that nobody has set is no error: it answers with an empty text and the source Static.
    EXPECT_EQ(service.GetValue("undo_price").source(), Source::Static);
    EXPECT_EQ(service.GetValue("undo_price").StringValue(), "");
    auto set = service.SetDefaultsAsync({{"undo_price", 150}, {"LoadingMaxDuration", 5.f}, {"vybs_enable", false}});
    // Set at once, completed on the main thread.
    EXPECT_FALSE(set.IsCompleted());
    EXPECT_EQ(service.GetValue("undo_price").LongValue(), 150);
    EXPECT_EQ(service.GetValue("undo_price").source(), Source::Default);
    EXPECT_EQ(static_cast<float>(service.GetValue("LoadingMaxDuration").DoubleValue()), 5.f);
    EXPECT_FALSE(service.GetValue("vybs_enable").BooleanValue());
    Wait(set);
    EXPECT_TRUE(set.IsCompletedSuccessfully());
    // The keys come back sorted, not in the order they were set; capitals sort before small
    // letters, so LoadingMaxDuration comes first.
    EXPECT_EQ(service.GetKeys(), (std::vector<std::string>{"LoadingMaxDuration", "undo_price", "vybs_enable"}));
    EXPECT_EQ(service.SetDefaultsCount(), 1);
}

TEST_F(RemoteConfigServiceTest, FetchedValuesServeOnlyAfterActivation) {
    WriteOverride(R"({"undo_price": 99, "LoadingMaxDuration": 2.5, "vybs_enable": true,
                      "external_offers_config": {"enabled": true}, "select_fallback_popup": "coin_pack"})");
    LocalRemoteConfigService service;
    Wait(service.SetDefaultsAsync({{"undo_price", 150}, {"hint_price", 200}}));
    EXPECT_EQ(service.LastFetchStatus(), FetchStatus::Pending);

    auto fetch = service.FetchAsync(engine::TimeSpan::Zero());
    EXPECT_EQ(service.FetchCount(), 1);
    // One frame is not enough even for a fetch without an extra delay, so a caller cannot count on
    // the answer in the next frame.
    Frames(1);
    EXPECT_FALSE(fetch.IsCompleted());  // answers a frame later
    Wait(fetch);
    EXPECT_TRUE(fetch.IsCompletedSuccessfully());
    EXPECT_EQ(service.LastFetchStatus(), FetchStatus::Success);
    EXPECT_EQ(service.GetValue("undo_price").LongValue(), 150);  // not active yet

    // Activation moves the fetched values into use: undo_price goes from its default 150 to 99.
    // The result tells whether anything new was put in force, which is why the second call further
    // down gives false.
    auto activate = service.ActivateAsync();
    Wait(activate);
    EXPECT_TRUE(activate.Result());
    EXPECT_EQ(service.GetValue("undo_price").LongValue(), 99);
    EXPECT_EQ(service.GetValue("undo_price").source(), Source::Remote);
    EXPECT_EQ(service.GetValue("LoadingMaxDuration").DoubleValue(), 2.5);
    EXPECT_TRUE(service.GetValue("vybs_enable").BooleanValue());
    EXPECT_EQ(service.GetValue("select_fallback_popup").StringValue(), "coin_pack");
    // An object is served as compact JSON text, so the blank after the colon in the file is gone.
    EXPECT_EQ(service.GetValue("external_offers_config").StringValue(), R"({"enabled":true})");
    EXPECT_EQ(service.GetValue("hint_price").source(), Source::Default);  // not on the server

    // Activating again without a new fetch changes nothing.
    auto again = service.ActivateAsync();
    Wait(again);
    EXPECT_FALSE(again.Result());

    // Server values set by a test win over the file.
    service.SetServerValue("undo_price", "5");
    // The file still says 99, but the server value 5 wins once it has been both fetched and
    // activated.
    Wait(service.FetchAsync(engine::TimeSpan::Zero()));
    Wait(service.ActivateAsync());
    EXPECT_EQ(service.GetValue("undo_price").LongValue(), 5);
}

TEST_F(RemoteConfigServiceTest, FailedFetchesKeepWhatIsActive) {
    LocalRemoteConfigService service;
    service.SetServerValue("undo_price", "99");
    Wait(service.FetchAsync(engine::TimeSpan::Zero()));
    Wait(service.ActivateAsync());

    // A script set this way covers one fetch only. The server value changes to 7 as well, so a
    // failed fetch that let values through would show as 7 instead of 99, and as true from
    // ActivateAsync.
    service.ScriptNextFetch({LocalRemoteConfigService::Outcome::Fail, 0});
    service.SetServerValue("undo_price", "7");
    auto failed = service.FetchAsync(engine::TimeSpan::Zero());
    Wait(failed);
    EXPECT_TRUE(failed.IsFaulted());
    EXPECT_FALSE(failed.ErrorMessage().empty());
    EXPECT_EQ(service.LastFetchStatus(), FetchStatus::Failure);
    auto activate = service.ActivateAsync();
    Wait(activate);
    EXPECT_FALSE(activate.Result());
    EXPECT_EQ(service.GetValue("undo_price").LongValue(), 99);

    // A fetch that never answers stays pending; the next one is scripted by default again.
    service.ScriptNextFetch({LocalRemoteConfigService::Outcome::NeverAnswer, 0});
    auto hanging = service.FetchAsync(engine::TimeSpan::Zero());
    Frames(5);
    EXPECT_FALSE(hanging.IsCompleted());
    Wait(service.FetchAsync(engine::TimeSpan::Zero()));
    EXPECT_EQ(service.LastFetchStatus(), FetchStatus::Success);

    // Every fetch can be made to fail.
    service.SetDefaultFetch({LocalRemoteConfigService::Outcome::Fail, 2});
    // SetDefaultFetch, unlike ScriptNextFetch, stays in force for later fetches. The 2 is a delay
    // in frames: after two frames the task is still open, and it fails after that.
    auto slow = service.FetchAsync(engine::TimeSpan::Zero());
    Frames(2);
    EXPECT_FALSE(slow.IsCompleted());
    Wait(slow);
    EXPECT_TRUE(slow.IsFaulted());
}

TEST_F(RemoteConfigServiceTest, MalformedOverrideFileFailsTheFetchAndKeepsWhatIsActive) {
    // Both texts are well-formed JSON, so depth alone gets them refused. In the second one a good
    // undo_price comes before the deep part and must not be served either.
    const std::string deepArray = std::string(100000, '[') + std::string(100000, ']');
    const std::string deepValue = R"({"undo_price": 5, "k": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // The texts are std::string because two of them hold NUL bytes, at which a C string would end.
    // Their lengths are therefore given: "{}", two NULs and "garbage" make 11 bytes. The object in
    // the last case takes 17 bytes, so its NUL sits at offset 17 of 18.
    struct Case {
        std::string name, text, log;
    } cases[] = {
        {"not json", "{not json", "is not valid JSON"},
        {"empty", "", "is not valid JSON"},
        {"array", "[1, 2]", "is not a JSON object but array"},
        {"string", "\"text\"", "is not a JSON object but string"},
        {"deep array", deepArray, "nesting deeper than"},
        {"deep value", deepValue, "nesting deeper than"},
        {"NUL and garbage", std::string("{}\0\0garbage", 11), "NUL byte at offset 2"},
        {"object then NUL", std::string("{\"undo_price\": 5}\0", 18), "NUL byte at offset 17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir_ + "/remote_config.json");
        LocalRemoteConfigService service;
        // Puts a good value in force while no file exists, so that each case has something to lose
        // when the broken file is fetched.
        service.SetServerValue("hint_price", "99");
        Wait(service.FetchAsync(engine::TimeSpan::Zero()));
        Wait(service.ActivateAsync());

        engine::Debug::ClearCaptured();
        WriteOverride(c.text);
        auto fetch = service.FetchAsync(engine::TimeSpan::Zero());
        Wait(fetch);
        EXPECT_TRUE(fetch.IsFaulted());
        (void)fetch.ErrorMessage();
        EXPECT_EQ(service.LastFetchStatus(), FetchStatus::Failure);
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, c.log));
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "the fetch fails"));
        auto activate = service.ActivateAsync();
        Wait(activate);
        EXPECT_FALSE(activate.Result());
        EXPECT_EQ(service.GetValue("hint_price").LongValue(), 99);
        // Static means that no part of the broken file got in, not even where undo_price was
        // readable before the fault.
        EXPECT_EQ(service.GetValue("undo_price").source(), Source::Static);
    }
    // A folder where the file should be cannot be read as one: the fetch fails too.
    std::filesystem::remove(dir_ + "/remote_config.json");
    // Works only because the file of the last case has just been removed; a folder cannot be
    // created over a file.
    std::filesystem::create_directory(dir_ + "/remote_config.json");
    engine::Debug::ClearCaptured();
    LocalRemoteConfigService service;
    auto fetch = service.FetchAsync(engine::TimeSpan::Zero());
    Wait(fetch);
    EXPECT_TRUE(fetch.IsFaulted());
    (void)fetch.ErrorMessage();
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "the fetch fails"));
}

TEST_F(RemoteConfigServiceTest, NestedValuesAreServedAsTheirJsonText) {
    // Nesting within the reader's limit is kept whole, as compact JSON text.
    const std::string nested = std::string(200, '[') + "1" + std::string(200, ']');
    WriteOverride(R"({"deep": )" + nested + R"(, "map": {"a": [1, {"b": null}]}})");
    LocalRemoteConfigService service;
    Wait(service.FetchAsync(engine::TimeSpan::Zero()));
    Wait(service.ActivateAsync());
    EXPECT_EQ(service.GetValue("deep").StringValue(), nested);
    EXPECT_EQ(service.GetValue("map").StringValue(), R"({"a":[1,{"b":null}]})");
}

TEST_F(RemoteConfigServiceTest, ResetDropsAnswersStillOnTheWay) {
    LocalRemoteConfigService service;
    service.SetServerValue("undo_price", "99");
    auto fetch = service.FetchAsync(engine::TimeSpan::Zero());
    // Reset comes while the answer is still queued. The task then stays open for good, so code
    // awaiting it hears neither success nor failure, and the status is Pending as before any
    // fetch.
    service.Reset();
    Frames(5);
    EXPECT_FALSE(fetch.IsCompleted());
    EXPECT_EQ(service.LastFetchStatus(), FetchStatus::Pending);
    EXPECT_EQ(service.GetValue("undo_price").source(), Source::Static);

    {
        LocalRemoteConfigService gone;
        (void)gone.FetchAsync(engine::TimeSpan::Zero());
    }
    Frames(5);  // the destroyed service's answer is dropped, not delivered to freed memory
}

TEST_F(RemoteConfigServiceTest, TheGameUsesTheLocalServiceUnlessReplaced) {
    EXPECT_EQ(&services::RemoteConfigService::Instance(), &services::RemoteConfigService::Local());
    LocalRemoteConfigService other;
    services::RemoteConfigService::Set(&other);
    EXPECT_EQ(&services::RemoteConfigService::Instance(), &other);
    // Null brings the local service back. It has to happen before other goes out of scope, or
    // Instance would refer to a destroyed object.
    services::RemoteConfigService::Set(nullptr);
    EXPECT_EQ(&services::RemoteConfigService::Instance(), &services::RemoteConfigService::Local());
    EXPECT_EQ(services::FetchStatusName(FetchStatus::Failure), std::string("Failure"));
}
