// Multiplayer sessions between engines in one process, over the loopback
// only: every query goes to 127.0.0.1 and every advertiser answers on a free
// port of its own, so tests running at the same time never meet.
//
// Finding and joining wait for an answer; while one engine waits, a helper
// thread pumps the others (each engine is used by one thread at a time).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "runtime/Multiplayer_Main.h"

using namespace platform;

namespace {

constexpr auto kPatience = std::chrono::seconds(5);

NetGuid AnyGuid() {
    std::random_device device;
    NetGuid g;
    for (auto& b : g) b = uint8_t(device());
    return g;
}

RMplayConfig Loopback(uint16_t advertiser_port = 0) {
    RMplayConfig c;
    c.targets = {{"127.0.0.1", advertiser_port}};
    c.discoveryPort = 0;
    c.sessionPort = 0;
    c.findWaitMs = 300;
    c.joinWaitMs = 3000;
    return c;
}

RValue R(double v) {
    return RValue(v);
}
RValue S(const std::string& s) {
    return RValue(s);
}

// Runs `call` while a thread pumps `others`.
template <class F>
auto WhilePumping(std::vector<CMultiplayer*> others, F call) {
    std::atomic<bool> stop{false};
    std::thread pump([&] {
        while (!stop) {
            for (CMultiplayer* m : others) m->Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    auto result = call();
    stop = true;
    pump.join();
    return result;
}

// Pumps every engine until `done` or the patience runs out.
bool PumpUntil(std::vector<CMultiplayer*> all, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        for (CMultiplayer* m : all) m->Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct Game {
    NetGuid guid = AnyGuid();
    std::vector<std::unique_ptr<CMultiplayer>> engines;

    CMultiplayer& Add() {
        engines.push_back(std::make_unique<CMultiplayer>(Loopback()));
        engines.back()->SetGame(guid);
        return *engines.back();
    }
    std::vector<CMultiplayer*> Others(const CMultiplayer& but) {
        std::vector<CMultiplayer*> out;
        for (auto& e : engines)
            if (e.get() != &but) out.push_back(e.get());
        return out;
    }
    std::vector<CMultiplayer*> All() {
        std::vector<CMultiplayer*> out;
        for (auto& e : engines) out.push_back(e.get());
        return out;
    }

    CMultiplayer& Host(const std::string& player, bool migrate = false, int max_players = 0) {
        CMultiplayer& m = Add();
        m.SetSessionMode(migrate);
        EXPECT_TRUE(m.InitTcpip(""));
        EXPECT_TRUE(m.SessionCreate("the room", max_players, player));
        return m;
    }
    // Finds the host's session and joins it; false when either fails.
    bool Join(CMultiplayer& m, const CMultiplayer& host, const std::string& player) {
        RMplayConfig c = Loopback(host.AdvertiserPort());
        m.SetConfig(c);
        if (m.ConnectStatus() == MPLAY_NONE) {
            EXPECT_TRUE(m.InitTcpip(""));
        }
        const int found = WhilePumping(Others(m), [&] { return m.SessionFind(); });
        if (found != 1 || m.SessionName(0) != "the room") return false;
        return WhilePumping(Others(m), [&] { return m.SessionJoin(0, player); });
    }
};

bool Sees(CMultiplayer& m, int players) {
    return m.PlayerFind() == players;
}

TEST(MultiplayerConnection, InitAndEndFollowTheConnectionState) {
    CMultiplayer m(Loopback());
    EXPECT_FALSE(m.InitUnavailable());
    EXPECT_EQ(m.ConnectStatus(), MPLAY_NONE);
    for (const char* bad : {"host:", "host:abc", "host:70000", "host:0", "host:-1"}) {
        EXPECT_FALSE(m.InitTcpip(bad)) << bad;
        EXPECT_EQ(m.ConnectStatus(), MPLAY_NONE) << bad;
    }
    EXPECT_TRUE(m.InitTcpip("127.0.0.1:6000"));
    EXPECT_EQ(m.ConnectStatus(), MPLAY_TCPIP);
    EXPECT_FALSE(m.InitTcpip(""));
    m.End();
    EXPECT_EQ(m.ConnectStatus(), MPLAY_NONE);
    EXPECT_TRUE(m.InitTcpip(""));
    m.End();
}

// Without a session every function answers 0, "" or the real 0 and does nothing.
TEST(MultiplayerConnection, WithoutASessionNothingHappens) {
    CMultiplayer m(Loopback());
    EXPECT_EQ(m.SessionFind(), 0);  // no connection
    EXPECT_FALSE(m.SessionCreate("s", 0, "p"));
    ASSERT_TRUE(m.InitTcpip(""));
    EXPECT_FALSE(m.SessionJoin(0, "p"));
    EXPECT_EQ(m.SessionName(0), "");
    EXPECT_EQ(m.PlayerFind(), 0);
    EXPECT_EQ(m.PlayerName(0), "");
    EXPECT_EQ(m.PlayerId(0), 0);
    EXPECT_FALSE(m.MessageSend(R(0), 1, R(1), true));
    EXPECT_FALSE(m.DataWrite(5, R(1)));
    EXPECT_FALSE(m.MessageReceive(R(0)));
    EXPECT_EQ(m.MessageCount(R(0)), 0);
    EXPECT_EQ(m.DataRead(5).val, 0);
    EXPECT_EQ(m.SessionStatus(), MPLAY_NO_SESSION);
}

TEST(MultiplayerSession, PlayersJoinExchangeAndLeave) {
    Game game;
    CMultiplayer& a = game.Host("alice");
    EXPECT_EQ(a.SessionStatus(), MPLAY_CREATED);
    EXPECT_FALSE(a.SessionCreate("again", 0, "alice"));  // one session at a time
    CMultiplayer& b = game.Add();
    ASSERT_TRUE(game.Join(b, a, "bob"));
    EXPECT_EQ(b.SessionStatus(), MPLAY_JOINED);
    ASSERT_TRUE(PumpUntil(game.All(), [&] { return Sees(a, 2); }));
    ASSERT_EQ(b.PlayerFind(), 2);
    EXPECT_EQ(b.PlayerName(0), "bob");  // the local player comes first
    EXPECT_EQ(b.PlayerName(1), "alice");
    EXPECT_EQ(a.PlayerName(1), "bob");
    EXPECT_EQ(a.PlayerId(1), b.LocalPlayerId());
    EXPECT_EQ(a.PlayerName(2), "");
    EXPECT_EQ(a.PlayerId(-1), 0);

    // To a player by name, guaranteed; to all, not guaranteed; to nobody known.
    EXPECT_TRUE(b.MessageSend(S("alice"), 7, S("hi"), true));
    ASSERT_TRUE(PumpUntil(game.All(), [&] { return a.MessageCount(R(0)) == 1; }));
    EXPECT_TRUE(b.MessageSend(R(0), 8, R(3.5), false));
    EXPECT_FALSE(b.MessageSend(S("carol"), 9, R(1), true));
    EXPECT_FALSE(b.MessageSend(R(12345), 9, R(1), true));
    ASSERT_TRUE(PumpUntil(game.All(), [&] { return a.MessageCount(R(0)) == 2; }));
    EXPECT_EQ(a.MessageCount(R(b.LocalPlayerId())), 2);
    EXPECT_EQ(a.MessageCount(S("bob")), 2);
    EXPECT_EQ(a.MessageCount(R(-1)), 0);
    EXPECT_EQ(a.MessageCount(S("carol")), 0);
    ASSERT_TRUE(a.MessageReceive(R(0)));  // arrival order
    EXPECT_EQ(a.Current().messid, 7);
    EXPECT_EQ(a.Current().val.Text(), "hi");
    EXPECT_EQ(a.Current().player, b.LocalPlayerId());
    EXPECT_EQ(a.MessageName(), "bob");
    ASSERT_TRUE(a.MessageReceive(S("bob")));
    EXPECT_EQ(a.Current().messid, 8);
    EXPECT_EQ(a.Current().val.val, 3.5);
    EXPECT_FALSE(a.MessageReceive(R(0)));

    // Shared data, guaranteed and not; a long text is cut.
    EXPECT_TRUE(a.DataWrite(5, S("x")));
    a.SetDataMode(false);
    EXPECT_TRUE(a.DataWrite(kMplayMaxDataIndex, R(2)));
    EXPECT_TRUE(b.DataWrite(6, S(std::string(kMplayMaxText + 10, 'y'))));
    EXPECT_FALSE(a.DataWrite(kMplayMaxDataIndex + 1, R(1)));
    EXPECT_FALSE(a.DataWrite(-1, R(1)));
    ASSERT_TRUE(PumpUntil(game.All(), [&] {
        return b.DataRead(5).Text() == "x" && b.DataRead(kMplayMaxDataIndex).val == 2 &&
               a.DataRead(6).Text().size() == kMplayMaxText;
    }));
    EXPECT_EQ(b.DataRead(6).Text().size(), kMplayMaxText);
    EXPECT_EQ(b.DataRead(7).val, 0);
    EXPECT_FALSE(b.DataRead(7).IsString());

    // Bob leaves; Alice's session goes on.
    b.SessionEnd();
    EXPECT_EQ(b.SessionStatus(), MPLAY_NO_SESSION);
    ASSERT_TRUE(PumpUntil(game.All(), [&] { return Sees(a, 1); }));
    EXPECT_EQ(a.SessionStatus(), MPLAY_CREATED);
    EXPECT_EQ(a.MessageName(), "(unknown)");  // the sender has left
    EXPECT_EQ(a.DroppedCount(), 0u);
}

TEST(MultiplayerSession, AThirdPlayerMeetsEveryone) {
    Game game;
    CMultiplayer& a = game.Host("alice");
    CMultiplayer& b = game.Add();
    CMultiplayer& c = game.Add();
    ASSERT_TRUE(game.Join(b, a, "bob"));
    ASSERT_TRUE(game.Join(c, a, "carol"));
    ASSERT_TRUE(PumpUntil(game.All(), [&] { return Sees(a, 3) && Sees(b, 3) && Sees(c, 3); }));
    // Straight from one joined player to the other.
    EXPECT_TRUE(c.MessageSend(S("bob"), 1, S("to bob"), true));
    ASSERT_TRUE(PumpUntil(game.All(), [&] { return b.MessageCount(S("carol")) == 1; }));
    EXPECT_EQ(a.MessageCount(R(0)), 0);
}

TEST(MultiplayerSession, AFullSessionRefusesTheNextPlayer) {
    Game game;
    CMultiplayer& a = game.Host("alice", false, 2);
    CMultiplayer& b = game.Add();
    CMultiplayer& c = game.Add();
    ASSERT_TRUE(game.Join(b, a, "bob"));
    EXPECT_FALSE(game.Join(c, a, "carol"));
    EXPECT_EQ(c.SessionStatus(), MPLAY_NO_SESSION);
    EXPECT_EQ(a.PlayerFind(), 2);
}

// Without migration the session ends with its host; with it, the remaining
// player with the lowest id takes over, and newcomers find it.
TEST(MultiplayerSession, TheHostLeaves) {
    for (bool migrate : {false, true}) {
        Game game;
        CMultiplayer& a = game.Host("alice", migrate);
        CMultiplayer& b = game.Add();
        CMultiplayer& c = game.Add();
        ASSERT_TRUE(game.Join(b, a, "bob"));
        ASSERT_TRUE(game.Join(c, a, "carol"));
        ASSERT_TRUE(PumpUntil(game.All(), [&] { return Sees(b, 3) && Sees(c, 3); }));
        a.SessionEnd();
        if (!migrate) {
            ASSERT_TRUE(PumpUntil(game.All(), [&] {
                return b.SessionStatus() == MPLAY_NO_SESSION && c.SessionStatus() == MPLAY_NO_SESSION;
            }));
            continue;
        }
        ASSERT_TRUE(PumpUntil(game.All(), [&] { return Sees(b, 2) && Sees(c, 2); }));
        EXPECT_EQ(b.SessionStatus(), MPLAY_JOINED);
        EXPECT_EQ(b.HostPlayerId(), b.LocalPlayerId());
        EXPECT_EQ(c.HostPlayerId(), b.LocalPlayerId());
        EXPECT_TRUE(c.MessageSend(R(0), 3, R(4), true));
        ASSERT_TRUE(PumpUntil(game.All(), [&] { return b.MessageCount(R(0)) == 1; }));
        CMultiplayer& d = game.Add();
        ASSERT_TRUE(game.Join(d, b, "dave"));
        ASSERT_TRUE(PumpUntil(game.All(), [&] { return Sees(b, 3) && Sees(c, 3) && Sees(d, 3); }));
        EXPECT_NE(d.LocalPlayerId(), c.LocalPlayerId());
    }
}

// The queue holds 4000 unread messages; the ones beyond wait in the transport
// and come in, in order and none lost, as reading and clearing make room.
TEST(MultiplayerQueue, HoldsFourThousandUnreadMessagesAndTheRestWait) {
    Game game;
    CMultiplayer& a = game.Host("alice");
    CMultiplayer& b = game.Add();
    ASSERT_TRUE(game.Join(b, a, "bob"));
    const int sent = kMplayQueueFull + 5;
    for (int k = 0; k < sent; ++k) ASSERT_TRUE(b.MessageSend(R(0), k, R(k), true));
    ASSERT_TRUE(PumpUntil(game.All(), [&] { return a.MessageCount(R(0)) == kMplayQueueFull; }));
    for (int k = 0; k < 50; ++k) {  // more pumps take nothing in while nothing is read
        for (CMultiplayer* m : game.All()) m->Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(a.MessageCount(R(0)), kMplayQueueFull);
    for (int k = 0; k < 10; ++k) {
        ASSERT_TRUE(a.MessageReceive(R(0)));
        EXPECT_EQ(a.Current().messid, k);
    }
    EXPECT_TRUE(b.MessageSend(R(0), -5, S("late"), true));
    ASSERT_TRUE(PumpUntil(game.All(), [&] { return a.MessageCount(R(0)) == sent - 10 + 1; }));
    for (int k = 10; k < sent; ++k) {
        ASSERT_TRUE(a.MessageReceive(R(0)));
        ASSERT_EQ(a.Current().messid, k);
    }
    ASSERT_TRUE(a.MessageReceive(R(0)));
    EXPECT_EQ(a.Current().messid, -5);
    EXPECT_EQ(a.DroppedCount(), 0u);
    EXPECT_TRUE(b.MessageSend(R(0), 7, S("again"), true));
    ASSERT_TRUE(PumpUntil(game.All(), [&] { return a.MessageCount(R(0)) == 1; }));
    a.MessageClear(S("bob"));
    EXPECT_EQ(a.MessageCount(R(0)), 0);
    EXPECT_EQ(a.Current().messid, -5);  // the current message stays
}

// A queue left full past the longest wait drops what does not fit, as a game
// that does not read would otherwise stall the session; room ends that.
TEST(MultiplayerQueue, AQueueLeftFullDropsAfterTheLongestWait) {
    Game game;
    CMultiplayer& a = game.Host("alice");
    CMultiplayer& b = game.Add();
    ASSERT_TRUE(game.Join(b, a, "bob"));
    for (int k = 0; k < kMplayQueueFull + 3; ++k) ASSERT_TRUE(b.MessageSend(R(0), k, R(k), true));
    ASSERT_TRUE(PumpUntil(game.All(), [&] { return a.DroppedCount() == 3; }));
    EXPECT_EQ(a.MessageCount(R(0)), kMplayQueueFull);
    ASSERT_TRUE(a.MessageReceive(R(0)));
    EXPECT_TRUE(b.MessageSend(R(0), -1, S("after"), true));
    ASSERT_TRUE(PumpUntil(game.All(), [&] { return a.MessageCount(R(0)) == kMplayQueueFull; }));
    EXPECT_EQ(a.DroppedCount(), 3u);
}

//---- Hostile peers ---------------------------------------------------------------

// A peer that speaks the wire by hand: it joins properly, then sends what it likes.
struct RawPeer {
    std::unique_ptr<NetHost> host;
    NetPeerId peer = 0;

    bool Connect(Game& game, CMultiplayer& target, const NetGuid* hello_instance) {
        std::string error;
        RNetHostConfig config;
        host = NetHost::Create(config, error);
        auto finder = NetSessionFinder::Create(game.guid, error);
        if (!host || !finder || !finder->Query({{"127.0.0.1", target.AdvertiserPort()}})) return false;
        WhilePumping(game.All(), [&] { return finder->Receive(300), 0; });
        if (finder->Sessions().size() != 1) return false;
        const RNetSession s = finder->Sessions()[0];
        peer = host->Connect(s.address, s.port, error);
        if (!Wait(game, [&] { return host->IsConnected(peer); })) return false;
        if (!hello_instance) return true;
        NetWriter hello;
        hello.Bytes(hello_instance == &kOwn ? s.instance.data() : hello_instance->data(), 16);
        hello.Text("mallory");
        host->Send(peer, 0, 1, hello.Data(), true);
        return Wait(game, [&] { return welcomed || !host->IsConnected(peer); }) && welcomed;
    }
    bool Wait(Game& game, const std::function<bool()>& done) {
        return PumpUntil(game.All(), [&] {
            RPeerEvent e;
            while (host->Poll(e))
                if (e.kind == EPeerEvent::Received && e.type == 2) welcomed = true;
            return done();
        });
    }
    void Send(uint8_t type, const std::vector<uint8_t>& body) { host->Send(peer, 0, type, body, true); }
    bool welcomed = false;
    static const NetGuid kOwn;
};
const NetGuid RawPeer::kOwn{};

std::vector<uint8_t> Payload(uint8_t ismessage, int32_t messid, uint8_t isstring, uint32_t length,
                             size_t bytes) {
    NetWriter w;
    w.U8(ismessage);
    w.I32(messid);
    w.U8(isstring);
    if (isstring) {
        w.U32(length);
        w.Bytes(std::string(bytes, 'z').data(), bytes);
    } else {
        w.F64(1.0);
    }
    return w.Take();
}

// Every malformed message is dropped and counted, nothing reaches the queue or
// the table, and the session goes on.
TEST(MultiplayerHostile, MalformedMessagesAreDroppedAndTheGameGoesOn) {
    Game game;
    CMultiplayer& a = game.Host("alice");
    RawPeer mallory;
    ASSERT_TRUE(mallory.Connect(game, a, &RawPeer::kOwn));
    ASSERT_TRUE(PumpUntil(game.All(), [&] { return Sees(a, 2); }));
    const std::vector<std::vector<uint8_t>> bad = {
        Payload(1, 1, 1, kMplayMaxText + 1, kMplayMaxText + 1),  // text above the bound
        Payload(1, 1, 1, 10, 4),                                 // text shorter than it says
        Payload(2, 1, 0, 0, 0),                                  // neither message nor data
        Payload(1, 1, 7, 0, 0),                                  // neither text nor real
        Payload(0, kMplayMaxDataIndex + 1, 0, 0, 0),             // data index outside the table
        Payload(0, -1, 0, 0, 0),
        {1, 2, 3},  // short
    };
    for (const auto& body : bad) mallory.Send(4, body);
    std::vector<uint8_t> trailing = Payload(1, 1, 0, 0, 0);
    trailing.push_back(0);
    mallory.Send(4, trailing);
    mallory.Send(2, {0, 0, 0, 0});  // a welcome nobody asked for
    mallory.Send(99, {});           // an unknown type
    const uint64_t expected = bad.size() + 3;
    ASSERT_TRUE(mallory.Wait(game, [&] { return a.DroppedCount() >= expected; }));
    EXPECT_EQ(a.DroppedCount(), expected);
    EXPECT_EQ(a.MessageCount(R(0)), 0);
    EXPECT_EQ(a.DataRead(kMplayMaxDataIndex).val, 0);
    // A well-formed message still arrives.
    mallory.Send(4, Payload(1, 42, 1, 2, 2));
    ASSERT_TRUE(mallory.Wait(game, [&] { return a.MessageCount(R(0)) == 1; }));
    ASSERT_TRUE(a.MessageReceive(S("mallory")));
    EXPECT_EQ(a.Current().val.Text(), "zz");
}

// Joining needs the advertised session; taking a seat in the mesh needs the
// session's key. Either way the stranger is sent away and never listed.
TEST(MultiplayerHostile, StrangersAreNotLetIn) {
    Game game;
    CMultiplayer& a = game.Host("alice");
    const NetGuid wrong = AnyGuid();
    RawPeer stranger;
    EXPECT_FALSE(stranger.Connect(game, a, &wrong));
    RawPeer intruder;
    ASSERT_TRUE(intruder.Connect(game, a, nullptr));
    NetWriter intro;
    intro.Bytes(wrong.data(), wrong.size());
    intro.U32(77);
    intro.Text("eve");
    intruder.Send(3, intro.Data());
    intruder.Send(4, Payload(1, 1, 0, 0, 0));  // not a player: dropped
    ASSERT_TRUE(intruder.Wait(game, [&] { return !intruder.host->IsConnected(intruder.peer); }));
    EXPECT_EQ(a.PlayerFind(), 1);
    EXPECT_EQ(a.MessageCount(R(0)), 0);
}

}  // namespace
