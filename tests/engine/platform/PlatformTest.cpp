#include "engine/platform/Platform.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/DesktopHaptics.h"
#include "engine/platform/DesktopNetworkMonitor.h"
#include "engine/platform/RecordingHaptics.h"
#include "engine/platform/RecordingNetworkMonitor.h"
#include "engine/platform/RecordingUrlOpener.h"
#include "engine/platform/Url.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

using namespace eng;

namespace {

struct UrlCase {
    const char* input;
    const char* expected; // nullptr: refused
};

} // namespace

TEST(Url, OnlyHttpsAndTheStoreSchemeGetThroughEncoded) {
    const UrlCase cases[] = {
        // accepted as they are, or with scheme and host in lower case
        {"https://play.google.com/store/apps/details?id=com.example.game",
         "https://play.google.com/store/apps/details?id=com.example.game"},
        {"HTTPS://Play.Google.COM/store", "https://play.google.com/store"},
        {"https://example.com:8443/a?b=c#top", "https://example.com:8443/a?b=c#top"},
        {"https://example.com", "https://example.com"},
        {"  https://example.com/x  ", "https://example.com/x"},
        {"market://details?id=com.example.game", "market://details?id=com.example.game"},
        // encoded
        {"https://example.com/a b", "https://example.com/a%20b"},
        {"https://example.com/q?x=\"<tag>\"", "https://example.com/q?x=%22%3Ctag%3E%22"},
        {"https://example.com/caf\xC3\xA9", "https://example.com/caf%C3%A9"},
        {"https://example.com/100%", "https://example.com/100%25"},
        {"https://example.com/already%20done", "https://example.com/already%20done"},
        {"https://example.com/a\\b|c{d}", "https://example.com/a%5Cb%7Cc%7Bd%7D"},
        {"market://details?id=com.x&referrer=a b", "market://details?id=com.x&referrer=a%20b"},
        // refused
        {"", nullptr},
        {"http://example.com", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript://alert(1)", nullptr},
        {"intent://scan#Intent;end", nullptr},
        {"example.com", nullptr},
        {"https://", nullptr},
        {"https://user:pass@example.com/", nullptr},
        {"https://exa mple.com/", nullptr},
        {"https://-bad.com/", nullptr},
        {"https://a..b/", nullptr},
        {"https://example.com:0/", nullptr},
        {"https://example.com:99999/", nullptr},
        {"https://example.com:/", nullptr},
        {"https://example.com/\nX-Injected: 1", nullptr},
        {"https://example.com/\x7F", nullptr},
        {"market://", nullptr},
        {"market://;rm -rf ~", nullptr},
        {"https://ex\xC3\xA4mple.com/", nullptr},
    };
    for (const UrlCase& c : cases) {
        std::string out;
        std::string reason;
        bool ok = Url::Sanitize(c.input, out, reason);
        if (c.expected) {
            EXPECT_TRUE(ok) << c.input << ": " << reason;
            EXPECT_EQ(out, c.expected) << c.input;
        } else {
            EXPECT_FALSE(ok) << c.input << " came out as " << out;
            EXPECT_FALSE(reason.empty()) << c.input;
        }
    }
    std::string tooLong = "https://example.com/" + std::string(Url::kMaxLength, 'a');
    std::string out;
    std::string reason;
    EXPECT_FALSE(Url::Sanitize(tooLong, out, reason));
}

TEST(Url, OpenHandsOnlyCheckedAddressesToTheSystem) {
    Platform::Reset();
    auto opener = std::make_unique<RecordingUrlOpener>();
    RecordingUrlOpener* seen = opener.get();
    Platform::SetUrlOpener(std::move(opener));
    LogCapture log;

    EXPECT_TRUE(Url::Open("https://example.com/a b"));
    EXPECT_FALSE(Url::Open("file:///etc/passwd"));
    EXPECT_EQ(seen->opened, (std::vector<std::string>{"https://example.com/a%20b"}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "refused 'file:///etc/passwd'"));

    seen->succeed = false; // the system had nothing to open it with
    EXPECT_FALSE(Url::Open("https://example.com/"));
    EXPECT_EQ(Url::EncodeComponent("com.example game/1"), "com.example%20game%2F1");
}

TEST(Platform, ServicesAreRecordingFakesUntilInitialised) {
    Platform::Reset();
    Platform::haptics().Pulse(150);
    EXPECT_EQ(dynamic_cast<RecordingHaptics&>(Platform::haptics()).pulses, (std::vector<int>{150}));
    EXPECT_TRUE(Url::Open("https://example.com/"));
    EXPECT_NE(dynamic_cast<RecordingUrlOpener*>(&Platform::urlOpener()), nullptr);

    // A headless run keeps the fakes for what would leave the process.
    Engine engine;
    PlatformOptions options;
    options.installSignalHandlers = false;
    InitPlatform(engine, options);
    EXPECT_NE(dynamic_cast<RecordingUrlOpener*>(&Platform::urlOpener()), nullptr);
    EXPECT_EQ(Platform::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    Platform::Reset();
}

TEST(Platform, OfflineOverrideHidesTheNetworkFromFlagSetterAndDebugKey) {
    Time::Reset();
    Engine engine;
    ASSERT_TRUE(InitInput(engine, {}));
    PlatformOptions options;
    options.installSignalHandlers = false;
    options.offline = true;
    InitPlatform(engine, options);
    auto monitor =
        std::make_unique<RecordingNetworkMonitor>(NetworkReachability::ReachableViaCarrierDataNetwork);
    RecordingNetworkMonitor* fake = monitor.get();
    Platform::SetNetwork(std::move(monitor));

    EXPECT_EQ(Platform::internetReachability(), NetworkReachability::NotReachable);
    Platform::SetOfflineOverride(false);
    EXPECT_EQ(Platform::internetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    fake->value = NetworkReachability::NotReachable;
    EXPECT_EQ(Platform::internetReachability(), NetworkReachability::NotReachable);
    fake->value = NetworkReachability::ReachableViaLocalAreaNetwork;

    // F8 switches the override, once per press.
    Input::InjectKey(KeyCode::F8, true);
    engine.StepFrames(3);
    EXPECT_TRUE(Platform::offlineOverride());
    EXPECT_EQ(Platform::internetReachability(), NetworkReachability::NotReachable);
    Input::InjectKey(KeyCode::F8, false);
    Input::InjectKey(KeyCode::F8, true);
    engine.StepFrames(3);
    EXPECT_FALSE(Platform::offlineOverride());
    EXPECT_EQ(Platform::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    Platform::Reset();
    Input::Reset();
}

namespace {

struct LifecycleProbe : Component {
    static inline std::vector<std::string>* seen = nullptr;
    void OnApplicationPause(bool paused) override { seen->push_back(paused ? "pause" : "resume"); }
    void OnApplicationQuit() override { seen->push_back("quit"); }
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Platform::Reset();
        LifecycleProbe::seen = &seen;
        GameObject::Create("probe")->AddComponent<LifecycleProbe>();
    }
    void TearDown() override {
        AppLifecycle::RemoveSignalHandlers();
        Platform::Reset();
    }

    static SDL_Event Window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }

    Engine engine;
    std::vector<std::string> seen;
};

} // namespace

TEST_F(Lifecycle, MinimiseRestoreAndCloseReachTheComponents) {
    AppLifecycle& app = Platform::lifecycle();
    app.FeedEvent(Window(SDL_WINDOWEVENT_MINIMIZED));
    app.FeedEvent(Window(SDL_WINDOWEVENT_MINIMIZED)); // already paused: nothing more
    app.FeedEvent(Window(SDL_WINDOWEVENT_RESTORED));
    app.FeedEvent(Window(SDL_WINDOWEVENT_CLOSE));
    app.FeedEvent(Window(SDL_WINDOWEVENT_MINIMIZED)); // after quitting nothing is delivered
    EXPECT_EQ(seen, (std::vector<std::string>{"pause", "resume", "quit"}));
    EXPECT_TRUE(engine.QuitRequested());
    EXPECT_EQ(app.history(), (std::vector<std::string>{"pause", "resume", "quit: window closed"}));
}

TEST_F(Lifecycle, CtrlQQuitsAndEscapeDoesNot) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    Platform::lifecycle().FeedEvent(key);
    key.key.keysym.sym = SDLK_q;
    Platform::lifecycle().FeedEvent(key);
    EXPECT_TRUE(seen.empty());
    key.key.keysym.mod = KMOD_LCTRL;
    Platform::lifecycle().FeedEvent(key);
    EXPECT_EQ(seen, (std::vector<std::string>{"quit"}));
}

TEST_F(Lifecycle, TerminationSignalQuitsThroughTheHooksAtTheNextFrame) {
    PlatformOptions options;
    InitPlatform(engine, options); // installs the handlers
    std::raise(SIGTERM);
    EXPECT_EQ(AppLifecycle::PendingSignal(), SIGTERM);
    EXPECT_TRUE(seen.empty()); // the handler itself only sets the flag
    engine.StepFrames(5);
    EXPECT_EQ(seen, (std::vector<std::string>{"quit"}));
    EXPECT_TRUE(engine.QuitRequested());
    EXPECT_EQ(Platform::lifecycle().history(), (std::vector<std::string>{"quit: SIGTERM"}));
    EXPECT_EQ(Time::frameCount(), 1); // the loop stopped after the frame that saw it
}

TEST(DesktopHaptics, WithoutAControllerAPulseIsALogLine) {
    DesktopHaptics haptics;
    haptics.Init();
    if (SDL_NumJoysticks() > 0)
        GTEST_SKIP() << "a joystick is connected; its rumble cannot be observed here";
    LogCapture log;
    haptics.Pulse(0);
    haptics.Pulse(-5);
    EXPECT_EQ(log.Entries().size(), 0u);
    haptics.Pulse(150);
    haptics.Pulse(60000);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "pulse 150 ms"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "pulse 5000 ms"));
}

namespace {

/// A getifaddrs-style list built by hand: name, flags and one address each.
class Interfaces {
public:
    Interfaces& Add(const char* name, unsigned flags, const char* ipv4 = nullptr,
                    const char* ipv6 = nullptr) {
        auto& e = entries.emplace_back();
        e.name = name;
        if (ipv4) {
            auto* in = reinterpret_cast<sockaddr_in*>(&e.address);
            in->sin_family = AF_INET;
            inet_pton(AF_INET, ipv4, &in->sin_addr);
        } else if (ipv6) {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&e.address);
            in6->sin6_family = AF_INET6;
            inet_pton(AF_INET6, ipv6, &in6->sin6_addr);
        }
        e.item.ifa_flags = flags;
        e.hasAddress = ipv4 || ipv6;
        return *this;
    }
    const ifaddrs* List() {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            Entry& e = entries[i];
            e.item.ifa_name = e.name.data();
            e.item.ifa_addr = e.hasAddress ? reinterpret_cast<sockaddr*>(&e.address) : nullptr;
            e.item.ifa_next = i + 1 < entries.size() ? &entries[i + 1].item : nullptr;
        }
        return entries.empty() ? nullptr : &entries.front().item;
    }

private:
    struct Entry {
        std::string name;
        sockaddr_storage address{};
        bool hasAddress = false;
        ifaddrs item{};
    };
    std::deque<Entry> entries;
};

constexpr unsigned kUp = IFF_UP | IFF_RUNNING;

} // namespace

TEST(DesktopNetworkMonitor, AnUpInterfaceWithARealAddressIsANetwork) {
    using R = NetworkReachability;
    struct Case {
        const char* what;
        Interfaces interfaces;
        R expected;
    };
    std::vector<Case> cases;
    cases.push_back({"nothing", Interfaces{}, R::NotReachable});
    cases.push_back(
        {"loopback only", Interfaces{}.Add("lo", kUp | IFF_LOOPBACK, "127.0.0.1"), R::NotReachable});
    cases.push_back({"cable down", Interfaces{}.Add("eth0", 0, "192.168.1.5"), R::NotReachable});
    cases.push_back({"up, no address", Interfaces{}.Add("eth0", kUp), R::NotReachable});
    cases.push_back(
        {"link-local IPv6 only", Interfaces{}.Add("eth0", kUp, nullptr, "fe80::1"), R::NotReachable});
    cases.push_back({"IPv4 network",
                     Interfaces{}.Add("lo", kUp | IFF_LOOPBACK, "127.0.0.1").Add("eth0", kUp, "10.0.0.7"),
                     R::ReachableViaLocalAreaNetwork});
    cases.push_back({"IPv6 network", Interfaces{}.Add("wlan0", kUp, nullptr, "2001:db8::5"),
                     R::ReachableViaLocalAreaNetwork});
    cases.push_back(
        {"modem", Interfaces{}.Add("wwan0", kUp, "100.64.0.9"), R::ReachableViaCarrierDataNetwork});
    cases.push_back({"modem and Wi-Fi",
                     Interfaces{}.Add("wwan0", kUp, "100.64.0.9").Add("wlan0", kUp, "192.168.0.3"),
                     R::ReachableViaLocalAreaNetwork});
    for (Case& c : cases)
        EXPECT_EQ(DesktopNetworkMonitor::Classify(c.interfaces.List()), c.expected) << c.what;
}
