// The network transport over loopback only: a listening host and a client in
// one process, session discovery, and what happens to traffic that is not ours.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <random>

#include "platform/Platform_Net.h"

using namespace platform;

namespace {

constexpr auto kPatience = std::chrono::seconds(3);

// A fresh id per run, so that tests running at the same time never meet.
NetGuid AnyGuid() {
    // Each byte takes the low eight bits of one random_device draw, so two runs share an id only
    // by chance and their discovery traffic is ignored by each other's finders.
    std::random_device device;
    NetGuid g;
    for (auto& b : g) b = uint8_t(device());
    return g;
}

// Copies the characters without a terminator, so Bytes("hello") is five bytes and
// Bytes("\x01\x02\x03") is three.
std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// One endpoint under test. Events collect across calls to Drain until a test clears them.
struct Node {
    std::unique_ptr<NetHost> host;
    std::vector<RPeerEvent> events;

    // Polls until the host has nothing more to give, passing 1 as Poll's wait on each call. A node
    // whose host was reset is skipped, not dereferenced.
    void Drain() {
        RPeerEvent e;
        while (host && host->Poll(e, 1)) events.push_back(std::move(e));
    }
    // Returns copies in arrival order, so indexing the result stays valid while later pumping
    // appends to events.
    std::vector<RPeerEvent> Of(EPeerEvent kind) const {
        std::vector<RPeerEvent> found;
        for (const auto& e : events)
            if (e.kind == kind) found.push_back(e);
        return found;
    }
};

// Both sides bind loopback with two channels. The Send cases below rely on channel 2 being beyond
// that count.
std::unique_ptr<NetHost> MakeHost(bool listen) {
    std::string error;
    RNetHostConfig config;
    config.address = "127.0.0.1";
    config.listen = listen;
    config.max_peers = 8;
    config.channels = 2;
    auto host = NetHost::Create(config, error);
    EXPECT_TRUE(host) << error;
    return host;
}

// Polls the nodes (and runs `also`) until `done` holds; false after kPatience.
bool PumpUntil(std::initializer_list<Node*> nodes, const std::function<bool()>& done,
               const std::function<void()>& also = {}) {
    // done is checked before the deadline, so a condition already true returns at once without
    // polling.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        for (Node* n : nodes) n->Drain();
        if (also) also();
    }
    return true;
}

// A host and a client connected to it.
struct NetPair : ::testing::Test {
    Node server, client;
    NetPeerId to_server = 0, to_client = 0;

    // Connect returns the client's id for the peer before the handshake finishes. The server
    // learns its id for the client only from its Connected event. The events are cleared at the
    // end, so each test starts with empty lists.
    void SetUp() override {
        server.host = MakeHost(true);
        client.host = MakeHost(false);
        ASSERT_TRUE(server.host && client.host);
        std::string error;
        to_server = client.host->Connect("127.0.0.1", server.host->Port(), error);
        ASSERT_NE(to_server, 0u) << error;
        ASSERT_TRUE(PumpUntil({&server, &client}, [&] {
            return server.Of(EPeerEvent::Connected).size() == 1 &&
                   client.Of(EPeerEvent::Connected).size() == 1;
        }));
        // After the clear in no earlier step, the first and only event on each side is the
        // Connected one waited for above.
        EXPECT_EQ(client.events[0].peer, to_server);
        to_client = server.events[0].peer;
        EXPECT_NE(to_client, 0u);
        server.events.clear();
        client.events.clear();
    }
};

//---- Messages -------------------------------------------------------------------
TEST_F(NetPair, ReliableAndUnreliableMessagesArriveWithSenderChannelAndType) {
    // A body of exactly kNetMaxBody is accepted; one more byte is refused in
    // SendRefusesWhatCannotGo.
    const std::vector<uint8_t> largest(kNetMaxBody, 0xA5);
    ASSERT_TRUE(client.host->Send(to_server, 0, 7, Bytes("hello"), true));
    ASSERT_TRUE(client.host->Send(to_server, 1, 9, Bytes("\x01\x02\x03"), false));
    // The pointer-and-size overload accepts nullptr with size 0 as an empty body.
    ASSERT_TRUE(client.host->Send(to_server, 0, 3, nullptr, 0, true));
    ASSERT_TRUE(client.host->Send(to_server, 0, 4, largest, true));
    // Four Received events are awaited: three reliable sends on channel 0 and one unreliable send
    // on channel 1.
    ASSERT_TRUE(PumpUntil({&server, &client}, [&] { return server.Of(EPeerEvent::Received).size() == 4; }));

    std::vector<RPeerEvent> got = server.Of(EPeerEvent::Received);
    std::vector<RPeerEvent> reliable;
    for (const auto& e : got) {
        EXPECT_EQ(e.peer, to_client);
        // Only channel 0 is checked for order. The unreliable message can land anywhere among the
        // others, so it is looked up separately.
        if (e.channel == 0) reliable.push_back(e);
    }
    ASSERT_EQ(reliable.size(), 3u);  // in the order sent
    EXPECT_EQ(reliable[0].type, 7);
    EXPECT_EQ(reliable[0].body, Bytes("hello"));
    EXPECT_EQ(reliable[1].type, 3);
    EXPECT_TRUE(reliable[1].body.empty());
    EXPECT_EQ(reliable[2].type, 4);
    EXPECT_EQ(reliable[2].body, largest);
    auto unreliable =
        std::find_if(got.begin(), got.end(), [](const RPeerEvent& e) { return e.channel == 1; });
    ASSERT_NE(unreliable, got.end());
    EXPECT_EQ(unreliable->type, 9);
    EXPECT_EQ(unreliable->body, Bytes("\x01\x02\x03"));

    // Back to everyone, which is the client; it knows the sender by its own id.
    ASSERT_TRUE(server.host->Send(kNetAllPeers, 1, 5, Bytes("back"), true));
    ASSERT_TRUE(PumpUntil({&server, &client}, [&] { return client.Of(EPeerEvent::Received).size() == 1; }));
    EXPECT_EQ(client.events.back().peer, to_server);
    EXPECT_EQ(client.events.back().type, 5);
    EXPECT_EQ(client.events.back().body, Bytes("back"));

    // The client reached the server from its bound port, so the server sees the client's own Port
    // as the peer port.
    EXPECT_EQ(server.host->PeerAddress(to_client), "127.0.0.1");
    EXPECT_EQ(server.host->PeerPort(to_client), client.host->Port());
    EXPECT_EQ(server.host->DroppedCount(), 0u);
    EXPECT_EQ(client.host->DroppedCount(), 0u);
}

TEST_F(NetPair, SendRefusesWhatCannotGo) {
    // One buffer serves every case. Each case passes its own size, and only the last two go past
    // the limit.
    const std::vector<uint8_t> too_big(kNetMaxBody + 1);
    struct Case {
        const char* name;
        NetPeerId peer;
        uint8_t channel;
        size_t size;
    } cases[] = {
        {"unknown peer", to_server + 100, 0, 1},
        {"channel beyond the two", to_server, 2, 1},
        {"channel beyond the two, to all", kNetAllPeers, 2, 1},
        {"body above the limit", to_server, 0, too_big.size()},
        {"body above the limit, to all", kNetAllPeers, 0, too_big.size()},
    };
    for (const Case& c : cases) {
        // Refusal must not depend on the reliable flag, so each case is tried both ways.
        for (bool reliable : {true, false})
            EXPECT_FALSE(client.host->Send(c.peer, c.channel, 1, too_big.data(), c.size, reliable)) << c.name;
    }
}

//---- Disconnection --------------------------------------------------------------
TEST_F(NetPair, ClosedConnectionIsSeenOnBothSidesWithItsReason) {
    // The reason 42 travels to the server. Only the server's copy is checked for it.
    client.host->Disconnect(to_server, 42);
    ASSERT_TRUE(PumpUntil({&server, &client}, [&] {
        return server.Of(EPeerEvent::Disconnected).size() == 1 &&
               client.Of(EPeerEvent::Disconnected).size() == 1;
    }));
    EXPECT_EQ(server.Of(EPeerEvent::Disconnected)[0].peer, to_client);
    EXPECT_EQ(server.Of(EPeerEvent::Disconnected)[0].reason, 42u);
    EXPECT_EQ(client.Of(EPeerEvent::Disconnected)[0].peer, to_server);
    EXPECT_EQ(server.host->PeerCount(), 0);
    EXPECT_EQ(client.host->PeerCount(), 0);
    // Once disconnected, the old id is unknown: Send fails and PeerAddress returns an empty
    // string.
    EXPECT_FALSE(client.host->Send(to_server, 0, 1, Bytes("late"), true));
    EXPECT_EQ(client.host->PeerAddress(to_server), "");
}

TEST_F(NetPair, HostThatShutsDownIsSeenByItsClient) {
    // Destroying the host object must close its connections, which the client notices within
    // kPatience.
    server.host.reset();
    ASSERT_TRUE(PumpUntil({&client}, [&] { return client.Of(EPeerEvent::Disconnected).size() == 1; }));
    EXPECT_EQ(client.events[0].peer, to_server);
    EXPECT_FALSE(client.host->IsConnected(to_server));
}

TEST_F(NetPair, ConnectionClosedBeforeItCameUpEndsWithOneEventAndANewId) {
    std::string error;
    NetPeerId second = client.host->Connect("127.0.0.1", server.host->Port(), error);
    ASSERT_NE(second, 0u) << error;
    EXPECT_NE(second, to_server);
    // The second connection is dropped before any pumping, so it never reached Connected. One
    // Drain must report exactly one Disconnected for it and nothing else.
    client.host->Disconnect(second);
    client.Drain();
    ASSERT_EQ(client.events.size(), 1u);
    EXPECT_EQ(client.events[0].kind, EPeerEvent::Disconnected);
    EXPECT_EQ(client.events[0].peer, second);
    // Closing the half-open connection leaves the established one up.
    EXPECT_TRUE(client.host->IsConnected(to_server));
}

//---- Traffic that is not ours ---------------------------------------------------

// A bare ENet peer that speaks our framing only as far as each case wants.
struct RawPeer {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;

    // A zeroed address keeps port 0, so the OS picks a free port. The host allows one peer and two
    // channels, with no bandwidth limits.
    RawPeer() {
        ENetAddress local{};
        enet_address_set_host_ip(&local, "127.0.0.1");
        host = enet_host_create(&local, 1, 2, 0, 0);
    }
    ~RawPeer() {
        if (host) enet_host_destroy(host);
    }
    void Connect(uint16_t port, uint32_t token) {
        ENetAddress to{};
        enet_address_set_host_ip(&to, "127.0.0.1");
        to.port = port;
        // The token goes out as the connect data of the handshake, which the host under test
        // checks before accepting.
        peer = enet_host_connect(host, &to, 2, token);
    }
    void Service() {
        ENetEvent e;
        // Received packets are destroyed at once. This side only needs its handshakes and
        // acknowledgements processed.
        while (enet_host_service(host, &e, 0) > 0)
            if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
    }
    void Send(const std::vector<uint8_t>& bytes) {
        // Everything goes reliable on channel 0, so the host gets the frames in the order they
        // were sent.
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    }
};

std::vector<uint8_t> Frame(uint8_t type, const std::string& body) {
    // Four header bytes come first: 'Z', 'N', 1 and the type. The length follows in bytes 4 to 7
    // with only the low byte set, so bodies must stay under 256 bytes. Frame(1, "abc") is Z N 1 1
    // 3 0 0 0 a b c, eleven bytes.
    std::vector<uint8_t> f = {'Z', 'N', 1, type, uint8_t(body.size()), 0, 0, 0};
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

constexpr uint32_t kToken = 0x5A4E0001;

TEST(NetHostForeign, ConnectionsWithoutOurTokenOrToAClientAreRefusedAndCounted) {
    struct Case {
        const char* name;
        bool listen;
        uint32_t token;
    } cases[] = {
        {"foreign token", true, 0x12345678},
        {"older version", true, 0x5A4E0000},
        {"our token, but to a host that does not listen", false, kToken},
    };
    for (const Case& c : cases) {
        Node target;
        target.host = MakeHost(c.listen);
        RawPeer raw;
        raw.Connect(target.host->Port(), c.token);
        // The raw peer must be serviced between polls, or its side of the handshake never moves
        // and nothing is refused.
        ASSERT_TRUE(PumpUntil(
            {&target}, [&] { return target.host->DroppedCount() == 1; }, [&] { raw.Service(); }))
            << c.name;
        // A refused connection is counted once and never surfaces as an event or a peer.
        EXPECT_TRUE(target.events.empty()) << c.name;
        EXPECT_EQ(target.host->PeerCount(), 0) << c.name;
    }
}

TEST(NetHostForeign, MessagesThatDoNotParseAreDroppedAndCounted) {
    Node server;
    server.host = MakeHost(true);
    RawPeer raw;
    raw.Connect(server.host->Port(), kToken);
    ASSERT_TRUE(PumpUntil(
        {&server}, [&] { return server.events.size() == 1; }, [&] { raw.Service(); }));
    ASSERT_EQ(server.events[0].kind, EPeerEvent::Connected);

    std::vector<uint8_t> longer = Frame(1, "abc"), shorter = Frame(1, "abc"), magic = Frame(1, "abc"),
                         version = Frame(1, "abc");
    // Claims four body bytes where three follow; shorter claims two where three follow.
    longer[4] = 4;
    shorter[4] = 2;
    magic[0] = 'X';
    version[2] = 2;
    const std::vector<uint8_t> bad[] = {{}, {'Z', 'N', 1, 1}, longer, shorter, magic, version};
    for (const auto& b : bad) raw.Send(b);
    // Reliable delivery on one channel keeps order. When this frame arrives, every bad frame
    // before it has already been judged, so the drop count below is final.
    raw.Send(Frame(6, "ok"));  // still heard afterwards
    ASSERT_TRUE(PumpUntil(
        {&server}, [&] { return server.events.size() == 2; }, [&] { raw.Service(); }));
    EXPECT_EQ(server.events[1].kind, EPeerEvent::Received);
    EXPECT_EQ(server.events[1].type, 6);
    EXPECT_EQ(server.events[1].body, Bytes("ok"));
    EXPECT_EQ(server.host->DroppedCount(), std::size(bad));
}

//---- Discovery ------------------------------------------------------------------

struct DiscoveryCase {
    const char* name;
    // Sharing a port means one broadcast query reaches both advertisers, which then must tell the
    // two games apart themselves.
    bool broadcast;  // both advertisers share one port, asked by 127.255.255.255; else asked one by one
};

// Lets gtest print the case by its name in failure messages.
void PrintTo(const DiscoveryCase& c, std::ostream* os) {
    *os << c.name;
}

struct Discovery : ::testing::TestWithParam<DiscoveryCase> {};

TEST_P(Discovery, FindsSessionsOfTheSameGameOnly) {
    const bool broadcast = GetParam().broadcast;
    const NetGuid games[2] = {AnyGuid(), AnyGuid()};
    const std::string bind = broadcast ? "" : "127.0.0.1";
    std::string error;
    auto first = NetAdvertiser::Create(games[0], "Ann's game", 6001, 0, bind, error);
    ASSERT_TRUE(first) << error;
    // A port of 0 lets the advertiser pick its own. The broadcast case passes the first one's port
    // so both listen on it.
    auto second =
        NetAdvertiser::Create(games[1], "Bob's game", 6002, broadcast ? first->Port() : 0, bind, error);
    ASSERT_TRUE(second) << error;
    NetAdvertiser* advertisers[2] = {first.get(), second.get()};

    std::vector<RNetTarget> targets;
    if (broadcast) {
        targets = NetBroadcastTargets(first->Port(), true);
    } else {  // the same session asked twice is listed once
        // The first session is asked under two names for the same address, and the finder must
        // list it once.
        targets = {{"127.0.0.1", first->Port()}, {"localhost", first->Port()}, {"127.0.0.1", second->Port()}};
    }
    std::unique_ptr<NetSessionFinder> finders[2];
    for (int g = 0; g < 2; ++g) {
        finders[g] = NetSessionFinder::Create(games[g], error);
        ASSERT_TRUE(finders[g]) << error;
        // Each finder knows one game, so each must end with only that game's session although both
        // advertisers hear every query.
        ASSERT_TRUE(finders[g]->Query(targets));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // The loop runs the full 300 ms instead of stopping at the first answer, so repeated answers
    // have time to arrive and be wrongly listed.
    while (std::chrono::steady_clock::now() < deadline) {  // a while longer, to see duplicates
        for (NetAdvertiser* ad : advertisers) ad->Service();
        for (auto& f : finders) f->Receive(5);
    }
    const char* names[2] = {"Ann's game", "Bob's game"};
    for (int g = 0; g < 2; ++g) {
        ASSERT_EQ(finders[g]->Sessions().size(), 1u) << names[g];
        const RNetSession& s = finders[g]->Sessions()[0];
        EXPECT_EQ(s.name, names[g]);
        EXPECT_EQ(s.address, "127.0.0.1");
        // The port is the one each advertiser was created with (6001 or 6002), not the port of its
        // discovery socket.
        EXPECT_EQ(s.port, 6001 + g);
        EXPECT_EQ(s.instance, advertisers[g]->Instance());
        EXPECT_EQ(finders[g]->DroppedCount() + advertisers[g]->DroppedCount(), 0u);
    }

    // A new query starts a new list.
    EXPECT_FALSE(finders[0]->Query({}));
    EXPECT_TRUE(finders[0]->Sessions().empty());
}

INSTANTIATE_TEST_SUITE_P(Net, Discovery,
                         ::testing::Values(DiscoveryCase{"loopback_broadcast", true},
                                           DiscoveryCase{"unicast_list", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NetDiscovery, LongSessionNameIsCutWithoutSplittingACharacter) {
    const NetGuid game = AnyGuid();
    std::string name(kNetMaxSessionName - 1, 'a');
    // Twenty two-byte UTF-8 characters follow the 'a's, so the name runs well past the limit.
    for (int i = 0; i < 20; ++i) name += "\xC3\xA9";  // é
    std::string error;
    auto ad = NetAdvertiser::Create(game, name, 6001, 0, "127.0.0.1", error);
    auto finder = NetSessionFinder::Create(game, error);
    ASSERT_TRUE(ad && finder) << error;
    ASSERT_TRUE(finder->Query({{"127.0.0.1", ad->Port()}}));
    for (int i = 0; i < 100 && finder->Sessions().empty(); ++i) {
        ad->Service();
        finder->Receive(5);
    }
    ASSERT_EQ(finder->Sessions().size(), 1u);
    // Only the 'a's survive. A cut that would keep half of the first two-byte character drops the
    // whole character.
    EXPECT_EQ(finder->Sessions()[0].name, name.substr(0, kNetMaxSessionName - 1));
}

// A plain UDP socket on loopback that sends whatever it is given.
struct RawUdp {
    // The socket is opened as the member is built; sendto results are not checked, since the tests
    // judge by what arrives.
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ~RawUdp() { close(fd); }
    void SendTo(uint16_t port, const std::vector<uint8_t>& bytes) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }
};

std::vector<uint8_t> Query(const NetGuid& game) {
    // Queries are 512 bytes, zero-filled after the header and the game id at offset 4. The test
    // below drops 511- and 2000-byte ones.
    std::vector<uint8_t> q(512, 0);
    q[0] = 'Z', q[1] = 'N', q[2] = 1, q[3] = 1;
    std::copy(game.begin(), game.end(), q.begin() + 4);
    return q;
}

std::vector<uint8_t> Answer(const NetGuid& game, uint16_t port, const std::string& name) {
    std::vector<uint8_t> a(44, 0);
    a[0] = 'Z', a[1] = 'N', a[2] = 1, a[3] = 2;
    std::copy(game.begin(), game.end(), a.begin() + 4);
    // Port and name length are little-endian: port 6001 gives a[40] = 0x71, a[41] = 0x17. The name
    // follows the 44-byte header.
    a[40] = uint8_t(port), a[41] = uint8_t(port >> 8);
    a[42] = uint8_t(name.size()), a[43] = uint8_t(name.size() >> 8);
    a.insert(a.end(), name.begin(), name.end());
    return a;
}

TEST(NetDiscovery, DatagramsThatDoNotParseAreDroppedAndCounted) {
    const NetGuid game = AnyGuid();
    std::string error;
    auto ad = NetAdvertiser::Create(game, "S", 6001, 0, "127.0.0.1", error);
    auto finder = NetSessionFinder::Create(game, error);
    ASSERT_TRUE(ad && finder) << error;
    RawUdp raw;

    // To the advertiser.
    std::vector<uint8_t> short_query = Query(game), long_query = Query(game), magic = Query(game),
                         version = Query(game), kind = Query(game);
    short_query.pop_back();
    long_query.resize(2000);
    magic[1] = 'X';
    version[2] = 9;
    kind[3] = 2;
    const std::vector<uint8_t> bad_queries[] = {{},    {'Z', 'N', 1}, short_query, long_query,
                                                magic, version,       kind};
    for (const auto& b : bad_queries) raw.SendTo(ad->Port(), b);
    // Another game's well-formed query is ignored without counting, so the count can only reach
    // the seven bad ones.
    raw.SendTo(ad->Port(), Query(AnyGuid()));  // well formed, another game: ignored, not counted
    for (int i = 0; i < 100 && ad->DroppedCount() < std::size(bad_queries); ++i) {
        // Service is expected to return 0 on every pass, as nothing sent here is a query for this
        // game.
        EXPECT_EQ(ad->Service(), 0);
        usleep(2000);
    }
    EXPECT_EQ(ad->DroppedCount(), std::size(bad_queries));

    // To the finder, while it waits for answers.
    ASSERT_FALSE(finder->Query({}));
    std::vector<uint8_t> longer_name = Answer(game, 6001, "abc"), no_port = Answer(game, 0, "abc"),
                         truncated = Answer(game, 6001, "abc"),
                         huge = Answer(game, 6001, std::string(600, 'x'));
    // Claims a four-byte name where three follow. truncated keeps only 40 bytes, which ends inside
    // the header.
    longer_name[42] = 4;
    truncated.resize(40);
    // A query sent to the finder counts as a bad answer.
    const std::vector<uint8_t> bad_answers[] = {{}, longer_name, no_port, truncated, huge, Query(game)};
    for (const auto& b : bad_answers) raw.SendTo(finder->Port(), b);
    raw.SendTo(finder->Port(), Answer(game, 6001, "stale"));  // well formed, not for this query
    for (int i = 0; i < 100 && finder->DroppedCount() < std::size(bad_answers); ++i) finder->Receive(2);
    // One more wait lets the stale answer arrive, so the checks below see it was neither counted
    // nor listed.
    finder->Receive(20);
    EXPECT_EQ(finder->DroppedCount(), std::size(bad_answers));
    EXPECT_TRUE(finder->Sessions().empty());

    // Both still work.
    ASSERT_TRUE(finder->Query({{"127.0.0.1", ad->Port()}}));
    for (int i = 0; i < 100 && finder->Sessions().empty(); ++i) {
        ad->Service();
        finder->Receive(5);
    }
    EXPECT_EQ(finder->Sessions().size(), 1u);
}

//---- Bodies and this machine ----------------------------------------------------
TEST(NetBody, ReadsBackWhatWasWrittenAndFailsPastTheEnd) {
    NetWriter w;
    w.U8(200);
    w.U16(0xBEEF);
    w.I32(-5);
    w.F64(-0.25);
    w.Text("héllo");
    std::vector<uint8_t> body = w.Take();

    NetReader r(body);
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    double f = 0;
    std::string s;
    // Every read must succeed in write order, and Done confirms no bytes are left over.
    ASSERT_TRUE(r.U8(u8) && r.U16(u16) && r.I32(i32) && r.F64(f) && r.Text(s, 100));
    EXPECT_TRUE(r.Done());
    EXPECT_EQ(u8, 200);
    EXPECT_EQ(u16, 0xBEEF);
    EXPECT_EQ(i32, -5);
    EXPECT_EQ(f, -0.25);
    EXPECT_EQ(s, "héllo");

    // Every cut of the body, and a text above its limit, fails without reading past the end.
    for (size_t cut = 0; cut < body.size(); ++cut) {
        // Copying the prefix into its own buffer makes any read past its end a real out-of-bounds
        // access that a sanitizer can catch.
        std::vector<uint8_t> part(body.begin(), body.begin() + cut);  // exact size, for the sanitizer
        NetReader p(part.data(), part.size());
        bool all = p.U8(u8) && p.U16(u16) && p.I32(i32) && p.F64(f) && p.Text(s, 100);
        EXPECT_FALSE(all) << cut;
        EXPECT_FALSE(p.Done()) << cut;
        // Once a read fails, the reader stays failed even for a value that would otherwise fit.
        EXPECT_FALSE(p.U8(u8)) << "stays failed";
    }
    NetReader limited(body);
    ASSERT_TRUE(limited.U8(u8) && limited.U16(u16) && limited.I32(i32) && limited.F64(f));
    // "héllo" is six bytes, since é takes two, so a limit of 5 refuses it.
    EXPECT_FALSE(limited.Text(s, 5));

    NetWriter big;
    // Text reads this as its length prefix with no bytes behind it. Even a SIZE_MAX limit must not
    // let it read past the end.
    big.U32(0xFFFFFFFF);  // a text that claims 4 GB
    NetReader claims(big.Data());
    EXPECT_FALSE(claims.Text(s, SIZE_MAX));
}

TEST(NetMachine, LocalAddressIsDottedIPv4) {
    const std::string address = NetLocalAddress();
    in_addr parsed{};
    // inet_pton returns 1 only for a valid dotted IPv4 string.
    EXPECT_EQ(inet_pton(AF_INET, address.c_str(), &parsed), 1) << address;
}

}  // namespace
