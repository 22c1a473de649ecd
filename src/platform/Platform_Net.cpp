// [SECTION] Frames: the header in front of every message
// [SECTION] NetHost
// [SECTION] Sockets and addresses of the discovery datagrams
// [SECTION] Discovery datagrams
// [SECTION] NetAdvertiser
// [SECTION] NetSessionFinder
// [SECTION] NetWriter, NetReader
// [SECTION] This machine
#include "platform/Platform_Net.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, never negative.
int MillisecondsLeft(Clock::time_point deadline) {
    // Whole milliseconds, truncated toward zero; a passed deadline gives 0, so ENet and poll do
    // not wait.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::max<decltype(left)>(left, 0));
}

// A negative wait counts as 0, so the deadline is now.
Clock::time_point DeadlineIn(int ms) {
    return Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
}

// Least significant byte first: PutLE(at, 0x1234, 2) stores 0x34, then 0x12.
void PutLE(uint8_t* at, uint64_t v, int size) {
    for (int i = 0; i < size; ++i) at[i] = uint8_t(v >> (8 * i));
}

uint64_t GetLE(const uint8_t* at, int size) {
    uint64_t v = 0;
    for (int i = 0; i < size; ++i) v |= uint64_t(at[i]) << (8 * i);
    return v;
}

// Opens a new random_device on every call; callers take only a handful of values.
uint32_t RandomU32() {
    std::random_device device;
    return device();
}

bool InitENet() {
    // ENet's global set-up does nothing that needs undoing on this system.
    static const bool ok = enet_initialize() == 0;
    return ok;
}

std::string DottedText(uint32_t network_order) {
    // Starts empty, so the result is "" if inet_ntop fails.
    char text[INET_ADDRSTRLEN] = "";
    in_addr a{};
    a.s_addr = network_order;
    inet_ntop(AF_INET, &a, text, sizeof(text));
    return text;
}

//---- [SECTION] Frames: the header in front of every message ------------------------
//
// 'Z' 'N', version, message type, body length (u32), body. The length must
// match what arrived; ENet's own size limit stops anything longer from being
// put together in the first place.
constexpr uint8_t kMagic0 = 'Z', kMagic1 = 'N';
constexpr uint8_t kVersion = 1;
// Two magic bytes, version, type and a 4-byte body length: 8 bytes.
constexpr size_t kFrameHeader = 8;
// Carried by every connection request; others are refused.
constexpr uint32_t kConnectToken = 0x5A4E0000u | kVersion;
// Undelivered data ENet buffers for one peer before it refuses more.
constexpr size_t kMaxWaitingData = 1024 * 1024;
// A Poll gives up after this many dropped messages, so a flood cannot hold the step.
constexpr int kMaxDropsPerPoll = 256;

// ENet allocates the packet without copying anything, and the header and body are written in
// place; null when ENet cannot allocate.
ENetPacket* MakeFrame(uint8_t type, const void* body, size_t size, bool reliable) {
    ENetPacket* packet =
        enet_packet_create(nullptr, kFrameHeader + size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return nullptr;
    uint8_t* at = packet->data;
    at[0] = kMagic0;
    at[1] = kMagic1;
    at[2] = kVersion;
    at[3] = type;
    PutLE(at + 4, size, 4);
    if (size) std::memcpy(at + kFrameHeader, body, size);
    return packet;
}

bool FrameValid(const uint8_t* data, size_t size) {
    // The size check comes first, so the subtraction cannot wrap; a 10-byte frame passes only when
    // its length field reads 2.
    if (size < kFrameHeader || size - kFrameHeader > kNetMaxBody) return false;
    if (data[0] != kMagic0 || data[1] != kMagic1 || data[2] != kVersion) return false;
    return GetLE(data + 4, 4) == size - kFrameHeader;
}

// The peer's `data` holds the id given by Adopt; 0 marks a peer that was never adopted.
NetPeerId IdOf(const ENetPeer* peer) {
    return NetPeerId(reinterpret_cast<uintptr_t>(peer->data));
}

}  // namespace

//---- [SECTION] NetHost ------------------------------------------------------------

std::unique_ptr<NetHost> NetHost::Create(const RNetHostConfig& config, std::string& error) {
    if (!InitENet()) {
        error = "the network library could not be started";
        return nullptr;
    }
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = config.port;
    if (!config.address.empty() && enet_address_set_host_ip(&address, config.address.c_str()) != 0) {
        error = "not an IPv4 address: " + config.address;
        return nullptr;
    }
    // Out-of-range counts are clamped into ENet's limits rather than refused, so 0 peers becomes
    // 1.
    const size_t peers = size_t(std::clamp(config.max_peers, 1, int(ENET_PROTOCOL_MAXIMUM_PEER_ID)));
    const size_t channels = size_t(std::clamp(config.channels, 1, int(ENET_PROTOCOL_MAXIMUM_CHANNEL_COUNT)));
    // A client with no port and no address passes no address, so ENet binds no fixed port.
    const bool bind = config.listen || config.port != 0 || !config.address.empty();
    ENetHost* host = enet_host_create(bind ? &address : nullptr, peers, channels, 0, 0);
    if (!host) {
        error = "cannot open UDP port " + std::to_string(config.port);
        return nullptr;
    }
    // Applied to the ENet host itself, so ENet enforces both limits while it reassembles packets.
    host->maximumPacketSize = kFrameHeader + kNetMaxBody;
    host->maximumWaitingData = kMaxWaitingData;
    std::unique_ptr<NetHost> net(new NetHost());
    net->m_host = host;
    net->m_listen = config.listen;
    return net;
}

NetHost::~NetHost() {
    // Shutdown runs first, so peers get their disconnect notices before the host is destroyed.
    Shutdown(0);
    enet_host_destroy(m_host);
}

uint16_t NetHost::Port() const {
    return m_host->address.port;
}

ENetPeer* NetHost::Find(NetPeerId peer) const {
    auto it = m_peers.find(peer);
    return it == m_peers.end() ? nullptr : it->second;
}

NetPeerId NetHost::Adopt(ENetPeer* peer) {
    // Ids count up from m_next_id and skip 0 when it wraps, because 0 means "no peer" to IdOf and
    // to Connect's failure result.
    NetPeerId id = m_next_id++;
    if (m_next_id == 0) m_next_id = 1;
    peer->data = reinterpret_cast<void*>(uintptr_t(id));
    m_peers[id] = peer;
    return id;
}

// ENet keeps `data` when it reuses the slot, and an empty one is what marks
// a connection that someone else started.
NetPeerId NetHost::Forget(ENetPeer* peer) {
    NetPeerId id = IdOf(peer);
    peer->data = nullptr;
    m_peers.erase(id);
    return id;
}

NetPeerId NetHost::Connect(const std::string& host, uint16_t port, std::string& error) {
    ENetAddress address{};
    address.port = port;
    if (host.empty() || port == 0 || enet_address_set_host(&address, host.c_str()) != 0) {
        error = "unknown address: " + host + ":" + std::to_string(port);
        return 0;
    }
    // Returns at once with the new id; the Connected event arrives later from Poll, and the token
    // lets the other side accept the request.
    ENetPeer* peer = enet_host_connect(m_host, &address, m_host->channelLimit, kConnectToken);
    if (!peer) {
        error = "no free connection slot";
        return 0;
    }
    return Adopt(peer);
}

bool NetHost::Poll(RPeerEvent& event, int wait_ms) {
    // Events that Disconnect queued are handed out before ENet is serviced again.
    if (!m_pending.empty()) {
        event = std::move(m_pending.front());
        m_pending.pop_front();
        return true;
    }
    const auto deadline = DeadlineIn(wait_ms);
    for (int dropped = 0; dropped < kMaxDropsPerPoll; ++dropped) {
        ENetEvent e{};
        // Each turn waits only for the time left; a timeout (0) or an error (negative) ends the
        // poll with no event.
        if (enet_host_service(m_host, &e, enet_uint32(MillisecondsLeft(deadline))) <= 0) return false;
        if (Translate(&e, event)) return true;
    }
    return false;
}

// One ENet event into ours; false when it is not for the caller.
bool NetHost::Translate(void* enet_event, RPeerEvent& event) {
    ENetEvent& e = *static_cast<ENetEvent*>(enet_event);
    switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
            return TakeConnect(e.peer, e.data, event);
        case ENET_EVENT_TYPE_DISCONNECT:
            // Forget gives 0 for a peer that was never adopted, and then no event is reported.
            event = RPeerEvent{EPeerEvent::Disconnected, Forget(e.peer), 0, 0, e.data, {}};
            return event.peer != 0;
        case ENET_EVENT_TYPE_RECEIVE: {
            bool taken = TakePacket(e.peer, e.channelID, e.packet->data, e.packet->dataLength, event);
            // The body has been copied into `event`, so the packet can be freed whatever the
            // outcome.
            enet_packet_destroy(e.packet);
            return taken;
        }
        default:
            return false;
    }
}

bool NetHost::TakeConnect(ENetPeer* peer, uint32_t token, RPeerEvent& event) {
    NetPeerId id = IdOf(peer);
    // A peer started by Connect already has an id; only incoming requests arrive with none.
    if (id == 0) {  // someone else's request
        if (!m_listen || token != kConnectToken) {
            ++m_dropped;
            // Drops the request at once, without a notice, so ENet raises no Disconnect event for
            // a peer that never got an id.
            enet_peer_disconnect_now(peer, 0);
            return false;
        }
        id = Adopt(peer);
    }
    event = RPeerEvent{EPeerEvent::Connected, id, 0, 0, 0, {}};
    return true;
}

bool NetHost::TakePacket(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size,
                         RPeerEvent& event) {
    NetPeerId id = IdOf(peer);
    if (id == 0 || !FrameValid(data, size)) {
        ++m_dropped;
        return false;
    }
    event.kind = EPeerEvent::Received;
    event.peer = id;
    event.channel = channel;
    // The frame's type byte is passed up as is; channel and body come from ENet and the frame.
    event.type = data[3];
    event.reason = 0;
    event.body.assign(data + kFrameHeader, data + size);
    return true;
}

bool NetHost::Send(NetPeerId peer, uint8_t channel, uint8_t type, const void* body, size_t size,
                   bool reliable) {
    // Fails for an oversized body, a channel the host does not have, an unknown or not yet
    // connected peer, or a packet that cannot be allocated.
    if (size > kNetMaxBody || channel >= m_host->channelLimit) return false;
    ENetPeer* to = nullptr;
    if (peer != kNetAllPeers) {
        to = Find(peer);
        if (!to || to->state != ENET_PEER_STATE_CONNECTED) return false;
    }
    ENetPacket* packet = MakeFrame(type, body, size, reliable);
    if (!packet) return false;
    if (!to) {
        enet_host_broadcast(m_host, channel, packet);  // frees it when nobody took it
        return true;
    }
    // When ENet refuses the packet, it is still ours and is freed here.
    if (enet_peer_send(to, channel, packet) == 0) return true;
    enet_packet_destroy(packet);
    return false;
}

void NetHost::Flush() {
    // Sends what is queued now, without waiting for the next Poll.
    enet_host_flush(m_host);
}

void NetHost::Disconnect(NetPeerId peer, uint32_t reason) {
    ENetPeer* p = Find(peer);
    if (!p) return;
    // Graceful: a connected peer is forgotten only when ENet's Disconnect event comes through
    // Poll.
    enet_peer_disconnect(p, reason);
    // A connection still coming up ends at once, without an event from ENet.
    if (p->state == ENET_PEER_STATE_DISCONNECTED) {
        Forget(p);
        m_pending.push_back(RPeerEvent{EPeerEvent::Disconnected, peer, 0, 0, reason, {}});
    }
}

void NetHost::Shutdown(int wait_ms) {
    m_pending.clear();
    std::vector<ENetPeer*> peers;
    // Peers are copied out first, because Forget erases entries from m_peers while they are
    // walked.
    for (const auto& [id, p] : m_peers) peers.push_back(p);
    for (ENetPeer* p : peers) {
        enet_peer_disconnect(p, 0);
        if (p->state == ENET_PEER_STATE_DISCONNECTED) Forget(p);
    }
    enet_host_flush(m_host);  // the notices leave now, whether or not we wait for them
    const auto deadline = DeadlineIn(wait_ms);
    // Each Disconnect event that arrives removes its peer; the loop ends when none remain or time
    // is up, and with wait_ms 0 it does not run.
    while (!m_peers.empty() && MillisecondsLeft(deadline) > 0) {
        RPeerEvent ignored;
        Poll(ignored, MillisecondsLeft(deadline));
    }
    peers.clear();
    for (const auto& [id, p] : m_peers) peers.push_back(p);
    // Peers that have not answered are dropped without waiting.
    for (ENetPeer* p : peers) {
        Forget(p);
        enet_peer_disconnect_now(p, 0);
    }
    // Clears anything queued while waiting, so no stale event reaches a later Poll.
    m_pending.clear();
}

bool NetHost::IsConnected(NetPeerId peer) const {
    const ENetPeer* p = Find(peer);
    return p && p->state == ENET_PEER_STATE_CONNECTED;
}

std::string NetHost::PeerAddress(NetPeerId peer) const {
    const ENetPeer* p = Find(peer);
    // An unknown peer gives "" and, in PeerPort, port 0.
    return p ? DottedText(p->address.host) : std::string();
}

uint16_t NetHost::PeerPort(NetPeerId peer) const {
    const ENetPeer* p = Find(peer);
    return p ? p->address.port : 0;
}

//---- [SECTION] Sockets and addresses of the discovery datagrams -------------------

namespace {

bool Resolve(const std::string& host, uint16_t port, sockaddr_in& out) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // Only IPv4 is asked for, and the first result is taken; the given port replaces whatever the
    // lookup returned.
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    out = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    out.sin_port = htons(port);
    freeaddrinfo(found);
    return true;
}

// A non-blocking UDP socket bound to address:port ("" every interface, 0 any
// port). An advertiser shares its port with the others on this machine; only
// a finder may send to broadcast addresses, so that no forged sender makes an
// advertiser answer to a whole network.
int OpenUdp(const std::string& address, uint16_t port, bool advertiser, std::string& error) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!address.empty() && inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1) {
        error = "not an IPv4 address: " + address;
        return -1;
    }
    // Non-blocking, so a read with nothing waiting returns -1 at once instead of blocking.
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("cannot open a UDP socket: ") + std::strerror(errno);
        return -1;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, advertiser ? SO_REUSEADDR : SO_BROADCAST, &on, sizeof(on));
    if (bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof(at)) != 0) {
        error = "cannot open UDP port " + std::to_string(port) + ": " + std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

uint16_t BoundPort(int fd) {
    sockaddr_in at{};
    socklen_t len = sizeof(at);
    // For a socket bound to port 0 this is the port the system chose; 0 if it cannot be read.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len) != 0) return 0;
    return ntohs(at.sin_port);
}

// One waiting datagram into `buffer`; its full size (which may exceed the
// buffer: it is then cut), or -1 when none waits.
ssize_t ReceiveDatagram(int fd, uint8_t* buffer, size_t capacity, sockaddr_in& from) {
    socklen_t len = sizeof(from);
    for (;;) {
        // MSG_TRUNC makes recvfrom report the datagram's real length even when the buffer was too
        // small; an interrupted call is retried, and every other error returns -1.
        ssize_t n = recvfrom(fd, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &len);
        if (n >= 0 || errno != EINTR) return n;
    }
}

//---- [SECTION] Discovery datagrams -------------------------------------------------
//
// Header 'Z' 'N' version kind, then
//   query  (kind 1): game GUID, nonce u32, zero padding to exactly 512 bytes
//   answer (kind 2): game GUID, nonce u32, session instance GUID, session port
//                    u16, name length n u16, n bytes of name; exactly 44 + n bytes
// A query is as large as the largest answer, so answering never sends more
// than was received (no use as a traffic amplifier).
constexpr uint8_t kQuery = 1, kAnswer = 2;
constexpr size_t kQuerySize = 512;
constexpr size_t kAnswerFixed = 44;
// Query: header, game GUID at 4, nonce at 20, zero padding. Answer: the same up to 24, instance
// GUID at 24, port at 40, name length at 42, name from 44. The assert makes the longest answer
// exactly the 512 bytes of a query.
static_assert(kAnswerFixed + kNetMaxSessionName == kQuerySize);
// Caps the datagrams read per Service call, so a flood cannot hold up the caller.
constexpr int kMaxQueriesPerService = 64;

void PutHeader(uint8_t* at, uint8_t kind) {
    at[0] = kMagic0;
    at[1] = kMagic1;
    at[2] = kVersion;
    at[3] = kind;
}

bool HeaderIs(const uint8_t* at, size_t size, uint8_t kind) {
    return size >= 4 && at[0] == kMagic0 && at[1] == kMagic1 && at[2] == kVersion && at[3] == kind;
}

bool SameGuid(const uint8_t* at, const NetGuid& guid) {
    return std::memcmp(at, guid.data(), 16) == 0;
}

NetGuid RandomGuid() {
    NetGuid g;
    // Four random 32-bit words fill the 16 bytes.
    for (size_t i = 0; i < g.size(); i += 4) PutLE(g.data() + i, RandomU32(), 4);
    return g;
}

// The longest prefix of at most `max` bytes that does not split a UTF-8 sequence.
size_t CutUtf8(const std::string& s, size_t max) {
    if (s.size() <= max) return s.size();
    size_t n = max;
    while (n > 0 && (uint8_t(s[n]) & 0xC0) == 0x80) --n;
    return n;
}

}  // namespace

//---- [SECTION] NetAdvertiser ------------------------------------------------------

std::unique_ptr<NetAdvertiser> NetAdvertiser::Create(const NetGuid& game, const std::string& session_name,
                                                     uint16_t session_port, uint16_t discovery_port,
                                                     const std::string& bind_address, std::string& error) {
    // Finders also drop answers whose port is 0, so such a session could never be found.
    if (session_port == 0) {
        error = "the session has no port";
        return nullptr;
    }
    int fd = OpenUdp(bind_address, discovery_port, true, error);
    if (fd < 0) return nullptr;
    std::unique_ptr<NetAdvertiser> ad(new NetAdvertiser());
    ad->m_socket = fd;
    ad->m_port = BoundPort(fd);
    ad->m_game = game;
    ad->m_instance = RandomGuid();
    // The name is cut to fit the answer, keeping whole UTF-8 characters.
    const size_t n = CutUtf8(session_name, kNetMaxSessionName);
    std::vector<uint8_t>& a = ad->m_answer;
    // The answer is built once here; Service changes only its nonce before each reply.
    a.assign(kAnswerFixed + n, 0);
    PutHeader(a.data(), kAnswer);
    std::memcpy(a.data() + 4, game.data(), 16);
    std::memcpy(a.data() + 24, ad->m_instance.data(), 16);
    PutLE(a.data() + 40, session_port, 2);
    PutLE(a.data() + 42, n, 2);
    std::memcpy(a.data() + kAnswerFixed, session_name.data(), n);
    return ad;
}

NetAdvertiser::~NetAdvertiser() {
    close(m_socket);
}

int NetAdvertiser::Service() {
    int answered = 0;
    uint8_t query[kQuerySize];
    for (int i = 0; i < kMaxQueriesPerService; ++i) {
        sockaddr_in from{};
        ssize_t n = ReceiveDatagram(m_socket, query, sizeof(query), from);
        if (n < 0) break;
        // A larger datagram was truncated, but its reported size still differs from 512, so it is
        // dropped as well.
        if (size_t(n) != kQuerySize || !HeaderIs(query, kQuerySize, kQuery)) {
            ++m_dropped;
            continue;
        }
        // A query for another game is valid but ignored, and is not counted as dropped.
        if (!SameGuid(query + 4, m_game)) continue;
        // Echoing the nonce lets the finder match the answer to its own latest query.
        std::memcpy(m_answer.data() + 20, query + 20, 4);  // the nonce
        // Replies go to the query's source address, and only complete sends are counted.
        if (sendto(m_socket, m_answer.data(), m_answer.size(), 0, reinterpret_cast<const sockaddr*>(&from),
                   sizeof(from)) == ssize_t(m_answer.size()))
            ++answered;
    }
    return answered;
}

//---- [SECTION] NetSessionFinder ---------------------------------------------------

std::unique_ptr<NetSessionFinder> NetSessionFinder::Create(const NetGuid& game, std::string& error) {
    int fd = OpenUdp("", 0, false, error);
    if (fd < 0) return nullptr;
    std::unique_ptr<NetSessionFinder> finder(new NetSessionFinder());
    finder->m_socket = fd;
    finder->m_port = BoundPort(fd);
    finder->m_game = game;
    return finder;
}

NetSessionFinder::~NetSessionFinder() {
    close(m_socket);
}

bool NetSessionFinder::Query(const std::vector<RNetTarget>& targets) {
    // Clears earlier results and picks a new nonce, so answers to older queries are ignored from
    // now on.
    m_sessions.clear();
    m_nonce = RandomU32();
    uint8_t query[kQuerySize] = {};
    PutHeader(query, kQuery);
    std::memcpy(query + 4, m_game.data(), 16);
    PutLE(query + 20, m_nonce, 4);
    int sent = 0;
    for (const RNetTarget& t : targets) {
        sockaddr_in to{};
        // Targets that do not resolve are skipped; Query returns true when at least one query was
        // sent in full.
        if (!Resolve(t.host, t.port, to)) continue;
        if (sendto(m_socket, query, sizeof(query), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) ==
            ssize_t(sizeof(query)))
            ++sent;
    }
    return sent > 0;
}

void NetSessionFinder::Receive(int wait_ms) {
    const auto deadline = DeadlineIn(wait_ms);
    uint8_t answer[kQuerySize];
    for (;;) {
        sockaddr_in from{};
        ssize_t n = ReceiveDatagram(m_socket, answer, sizeof(answer), from);
        // Everything waiting is read first; only when the socket is empty is the time left
        // checked, so wait_ms 0 just reads what is already waiting.
        if (n >= 0) {
            // Valid answers are at most 512 bytes, so anything larger cannot be one.
            if (size_t(n) > sizeof(answer))
                ++m_dropped;
            else
                Take(answer, size_t(n), DottedText(from.sin_addr.s_addr));
            continue;
        }
        const int left = MillisecondsLeft(deadline);
        if (left <= 0) return;
        pollfd p{m_socket, POLLIN, 0};
        // An interrupted poll loops back and waits for the rest of the time.
        if (poll(&p, 1, left) < 0 && errno != EINTR) return;
    }
}

void NetSessionFinder::Take(const uint8_t* data, size_t size, const std::string& from) {
    // The name length must account exactly for the bytes after the fixed part, and the port must
    // not be 0: a 46-byte answer needs a length of 2.
    const bool valid = size >= kAnswerFixed && HeaderIs(data, size, kAnswer) &&
                       GetLE(data + 42, 2) == size - kAnswerFixed && GetLE(data + 40, 2) != 0;
    if (!valid) {
        ++m_dropped;
        return;
    }
    if (!SameGuid(data + 4, m_game) || GetLE(data + 20, 4) != m_nonce) return;  // another game or query
    RNetSession s;
    std::memcpy(s.instance.data(), data + 24, 16);
    const bool known = std::any_of(m_sessions.begin(), m_sessions.end(),
                                   [&](const RNetSession& o) { return o.instance == s.instance; });
    // The same session seen on several interfaces or targets is kept once, by instance GUID; past
    // kNetMaxSessionsFound, new sessions are ignored.
    if (known || m_sessions.size() >= kNetMaxSessionsFound) return;
    s.name.assign(reinterpret_cast<const char*>(data + kAnswerFixed), size - kAnswerFixed);
    // The address comes from the datagram's source, not from its contents.
    s.address = from;
    s.port = uint16_t(GetLE(data + 40, 2));
    m_sessions.push_back(std::move(s));
}

std::vector<RNetTarget> NetBroadcastTargets(uint16_t port, bool loopback_only) {
    std::vector<RNetTarget> targets;
    auto add = [&](const std::string& host) {
        auto same = [&](const RNetTarget& t) { return t.host == host; };
        // Duplicate hosts are dropped; every target gets the same port.
        if (std::none_of(targets.begin(), targets.end(), same)) targets.push_back({host, port});
    };
    ifaddrs* list = nullptr;
    if (!loopback_only && getifaddrs(&list) == 0) {
        for (const ifaddrs* i = list; i; i = i->ifa_next) {
            // Takes the broadcast address of each interface that is up, broadcast-capable and
            // IPv4.
            const bool broadcast = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_BROADCAST);
            if (!broadcast || !i->ifa_broadaddr || i->ifa_broadaddr->sa_family != AF_INET) continue;
            add(DottedText(reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr));
        }
        freeifaddrs(list);
    }
    if (!loopback_only) add("255.255.255.255");
    // The loopback broadcast is always added, so sessions on this machine can be found even with
    // loopback_only set.
    add("127.255.255.255");
    return targets;
}

//---- [SECTION] NetWriter, NetReader -----------------------------------------------

void NetWriter::Put(uint64_t v, int size) {
    // Little-endian, as NetReader::Get expects.
    for (int i = 0; i < size; ++i) m_bytes.push_back(uint8_t(v >> (8 * i)));
}

void NetWriter::F64(double v) {
    uint64_t bits;
    // The double's bits are sent as a little-endian u64; the reader copies them back the same way.
    std::memcpy(&bits, &v, 8);
    Put(bits, 8);
}

void NetWriter::Bytes(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
}

void NetWriter::Text(const std::string& s) {
    // A u32 byte count, then the bytes, with no terminator; longer strings would have their count
    // wrap.
    U32(uint32_t(s.size()));
    Bytes(s.data(), s.size());
}

bool NetReader::Get(uint64_t& v, int size) {
    // m_ok is sticky: after one failed read every later read fails too, and `v` is left unchanged.
    if (!m_ok || Remaining() < size_t(size)) return m_ok = false;
    v = GetLE(m_data + m_pos, size);
    m_pos += size_t(size);
    return true;
}

bool NetReader::U8(uint8_t& v) {
    uint64_t x;
    if (!Get(x, 1)) return false;
    v = uint8_t(x);
    return true;
}

bool NetReader::U16(uint16_t& v) {
    uint64_t x;
    if (!Get(x, 2)) return false;
    v = uint16_t(x);
    return true;
}

bool NetReader::U32(uint32_t& v) {
    uint64_t x;
    if (!Get(x, 4)) return false;
    v = uint32_t(x);
    return true;
}

bool NetReader::I32(int32_t& v) {
    uint32_t x;
    if (!U32(x)) return false;
    // Reinterprets the u32 as two's complement, so 0xFFFFFFFF reads as -1.
    v = int32_t(x);
    return true;
}

bool NetReader::F64(double& v) {
    uint64_t x;
    if (!Get(x, 8)) return false;
    std::memcpy(&v, &x, 8);
    return true;
}

bool NetReader::Bytes(void* out, size_t size) {
    if (!m_ok || Remaining() < size) return m_ok = false;
    if (size) std::memcpy(out, m_data + m_pos, size);
    m_pos += size;
    return true;
}

bool NetReader::Text(std::string& s, size_t max_size) {
    uint32_t n;
    if (!U32(n)) return false;
    // A length over max_size or over the remaining bytes fails the reader before any allocation is
    // made.
    if (n > max_size || n > Remaining()) return m_ok = false;
    s.assign(reinterpret_cast<const char*>(m_data + m_pos), n);
    m_pos += n;
    return true;
}

//---- [SECTION] This machine -------------------------------------------------------

std::string NetLocalAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return "";
    std::string found, loopback;
    // The first IPv4 interface that is up and not loopback ends the search; a loopback address is
    // only a fallback, and "" means neither was found.
    for (const ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
        if (!(i->ifa_flags & IFF_UP) || !i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        std::string text = DottedText(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        if (!(i->ifa_flags & IFF_LOOPBACK))
            found = text;
        else if (loopback.empty())
            loopback = text;
    }
    freeifaddrs(list);
    return found.empty() ? loopback : found;
}

}  // namespace platform
