// Platform_Net: the network transport of multiplayer sessions, on ENet over
// UDP and IPv4.
//
//   NetHost           one endpoint: listens for peers, connects to peers, and
//                     exchanges typed messages with them, reliable or not.
//   NetAdvertiser     answers session queries of one game on the local network.
//   NetSessionFinder  sends such queries and lists the sessions that answer.
//   NetWriter/Reader  little-endian message bodies; every read is bounded.
//   NetLocalAddress   this machine's IPv4 address as dotted text.
//
// Sessions, players, message queues and host migration live above this layer:
// a session's host is a NetHost that listens and runs a NetAdvertiser; a
// joining machine finds it with a NetSessionFinder and connects to the address
// and port of the answer. One NetHost can listen and connect at once, so a
// full mesh of players (each connected to each) needs one NetHost per machine;
// a peer's address and port are that machine's listening endpoint.
//
// Everything is polled: nothing here starts a thread, and nothing blocks
// unless the call is given a wait. A host must be polled regularly (every
// game step) or its peers time out after several seconds.
//
// What peers send is checked before anyone sees it. A message or datagram
// that does not parse (wrong magic or version, a length that does not match,
// a size above the limit) is dropped and counted in DroppedCount; incoming
// connections must carry our protocol token. Nothing a peer sends makes us
// hold more than a fixed amount per peer: messages are at most kNetMaxBody
// bytes, ENet refuses to buffer more than a fixed amount of undelivered data
// per peer, and the peer, channel and session counts are fixed at creation.
// The wire formats are in docs/platform.md.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace platform {

// A 16-byte identity: the game's GUID, or the instance id of a session.
using NetGuid = std::array<uint8_t, 16>;

// 0 stands for no peer, and for all peers when sending.
using NetPeerId = uint32_t;
constexpr NetPeerId kNetAllPeers = 0;

constexpr size_t kNetMaxBody = 64 * 1024;      // largest message body
constexpr size_t kNetMaxSessionName = 468;     // longer names are cut (UTF-8 safe)
constexpr size_t kNetMaxSessionsFound = 256;   // further answers are ignored
constexpr uint16_t kNetDiscoveryPort = 26517;  // where hosts listen for queries
constexpr uint16_t kNetDefaultSessionPort = 26518;

//---- Endpoint -------------------------------------------------------------------

enum class EPeerEvent : uint8_t {
    Connected,     // a connection we made, or one we accepted, is up
    Disconnected,  // it ended: closed by either side, timed out, or never came up
    Received,      // a message arrived
};

struct RPeerEvent {
    EPeerEvent kind = EPeerEvent::Received;
    NetPeerId peer = 0;
    uint8_t channel = 0;        // Received
    uint8_t type = 0;           // Received: the sender's message type
    uint32_t reason = 0;        // Disconnected: the value the other side gave
    std::vector<uint8_t> body;  // Received: at most kNetMaxBody bytes
};

struct RNetHostConfig {
    std::string address;  // the local address to bind; "" for every interface
    uint16_t port = 0;    // the port to bind; 0 for any free one
    bool listen = true;   // false: incoming connections are refused
    int max_peers = 64;   // connections at once, both ways (1 .. 4095)
    int channels = 2;     // channels per connection (1 .. 255)
};

class NetHost {
  public:
    // Binds the UDP endpoint, or null with `error` set.
    static std::unique_ptr<NetHost> Create(const RNetHostConfig& config, std::string& error);
    // Tells every peer at once that we leave (Shutdown(0)).
    ~NetHost();
    NetHost(const NetHost&) = delete;
    NetHost& operator=(const NetHost&) = delete;

    // The bound port (0 for a host that does not listen until it first sends).
    uint16_t Port() const;

    // Starts a connection to host:port (a dotted address or a name, looked up
    // now). The id is the peer's for the life of the connection; a Connected
    // event with it follows, or Disconnected when nobody answers. 0 with
    // `error` set when the address is unknown or every peer slot is taken.
    NetPeerId Connect(const std::string& host, uint16_t port, std::string& error);

    // The next event, waiting up to wait_ms for one when there is none (0: no
    // wait). False when there is none. Also answers the protocol's own traffic
    // (acknowledgements, pings), so it must be called regularly.
    bool Poll(RPeerEvent& event, int wait_ms = 0);

    // Queues `body` as a message of `type` on `channel` to one peer or to every
    // connected peer (kNetAllPeers). Reliable messages arrive once and in
    // order per channel; the others may be lost, and late ones are dropped.
    // False when the peer is not connected, the channel does not exist or the
    // body is above kNetMaxBody. Messages leave at the next Poll or Flush.
    bool Send(NetPeerId peer, uint8_t channel, uint8_t type, const void* body, size_t size, bool reliable);
    bool Send(NetPeerId peer, uint8_t channel, uint8_t type, const std::vector<uint8_t>& body,
              bool reliable) {
        return Send(peer, channel, type, body.data(), body.size(), reliable);
    }
    void Flush();

    // Closes one connection after what is queued has been delivered; the
    // other side sees Disconnected with `reason`, and so do we, at a later Poll.
    void Disconnect(NetPeerId peer, uint32_t reason = 0);
    // Closes every connection, waiting up to wait_ms for the peers to confirm
    // (events meanwhile are discarded); the others are dropped at once, with a
    // last notice to each. No events follow for them.
    void Shutdown(int wait_ms);

    // Peers whose connection is up or coming up.
    int PeerCount() const { return int(m_peers.size()); }
    bool IsConnected(NetPeerId peer) const;
    // The peer's address as dotted text and its UDP port ("" and 0 for an unknown id).
    std::string PeerAddress(NetPeerId peer) const;
    uint16_t PeerPort(NetPeerId peer) const;

    // Messages and connection attempts dropped because they did not parse or
    // were not ours. The layer above adds bodies that it could not read.
    uint64_t DroppedCount() const { return m_dropped; }
    void CountDropped() { ++m_dropped; }

  private:
    NetHost() = default;
    _ENetPeer* Find(NetPeerId peer) const;
    NetPeerId Adopt(_ENetPeer* peer);
    NetPeerId Forget(_ENetPeer* peer);
    bool Translate(void* enet_event, RPeerEvent& event);
    bool TakeConnect(_ENetPeer* peer, uint32_t token, RPeerEvent& event);
    bool TakePacket(_ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size, RPeerEvent& event);

    _ENetHost* m_host = nullptr;
    bool m_listen = true;
    NetPeerId m_next_id = 1;
    std::unordered_map<NetPeerId, _ENetPeer*> m_peers;
    std::deque<RPeerEvent> m_pending;  // Disconnected events of connections we ended at once
    uint64_t m_dropped = 0;
};

//---- Discovery ------------------------------------------------------------------

// Where a query goes: an IPv4 address (dotted, or a name looked up when sent),
// possibly a broadcast address, and a UDP port.
struct RNetTarget {
    std::string host;
    uint16_t port = kNetDiscoveryPort;
};

// The broadcast address of every IPv4 interface that has one, 255.255.255.255
// and 127.255.255.255 (sessions on this machine), all on `port`. With
// `loopback_only` only the last.
std::vector<RNetTarget> NetBroadcastTargets(uint16_t port = kNetDiscoveryPort, bool loopback_only = false);

struct RNetSession {
    NetGuid instance{};   // differs for every advertised session
    std::string name;     // UTF-8 as the host gave it (not checked)
    std::string address;  // where the answer came from, dotted
    uint16_t port = 0;    // the session's NetHost port at that address
};

class NetAdvertiser {
  public:
    // Answers queries for `game` arriving on UDP `discovery_port` (0: any free
    // port) at `bind_address` ("" every interface; broadcasts only reach a
    // socket bound to every interface). Several advertisers may share one port:
    // each gets the broadcasts, but a unicast query reaches only one of them.
    static std::unique_ptr<NetAdvertiser> Create(const NetGuid& game, const std::string& session_name,
                                                 uint16_t session_port, uint16_t discovery_port,
                                                 const std::string& bind_address, std::string& error);
    ~NetAdvertiser();
    NetAdvertiser(const NetAdvertiser&) = delete;
    NetAdvertiser& operator=(const NetAdvertiser&) = delete;

    // Answers the queries waiting now (a bounded number per call); never waits.
    // Returns how many were answered.
    int Service();
    uint16_t Port() const { return m_port; }
    const NetGuid& Instance() const { return m_instance; }
    uint64_t DroppedCount() const { return m_dropped; }

  private:
    NetAdvertiser() = default;
    int m_socket = -1;
    uint16_t m_port = 0;
    NetGuid m_game{};
    NetGuid m_instance{};
    std::vector<uint8_t> m_answer;  // all but the nonce, built once
    uint64_t m_dropped = 0;
};

class NetSessionFinder {
  public:
    static std::unique_ptr<NetSessionFinder> Create(const NetGuid& game, std::string& error);
    ~NetSessionFinder();
    NetSessionFinder(const NetSessionFinder&) = delete;
    NetSessionFinder& operator=(const NetSessionFinder&) = delete;

    // Forgets the sessions found so far and sends a new query to every target;
    // answers to earlier queries are ignored from now on. False when it could
    // be sent to none of them.
    bool Query(const std::vector<RNetTarget>& targets);
    // Takes the answers that arrive within wait_ms (0: those already here).
    // A session that answers more than once is listed once.
    void Receive(int wait_ms);
    const std::vector<RNetSession>& Sessions() const { return m_sessions; }
    uint16_t Port() const { return m_port; }
    uint64_t DroppedCount() const { return m_dropped; }

  private:
    NetSessionFinder() = default;
    void Take(const uint8_t* data, size_t size, const std::string& from);
    int m_socket = -1;
    uint16_t m_port = 0;
    NetGuid m_game{};
    uint32_t m_nonce = 0;
    std::vector<RNetSession> m_sessions;
    uint64_t m_dropped = 0;
};

//---- Bodies ---------------------------------------------------------------------

// Builds a body: integers little-endian, reals as IEEE doubles, texts as a
// 32-bit byte count and the bytes.
class NetWriter {
  public:
    void U8(uint8_t v) { m_bytes.push_back(v); }
    void U16(uint16_t v) { Put(v, 2); }
    void U32(uint32_t v) { Put(v, 4); }
    void I32(int32_t v) { Put(uint32_t(v), 4); }
    void F64(double v);
    void Bytes(const void* data, size_t size);
    void Text(const std::string& s);
    const std::vector<uint8_t>& Data() const { return m_bytes; }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

  private:
    void Put(uint64_t v, int size);
    std::vector<uint8_t> m_bytes;
};

// Reads a body. A read past the end, or of a text longer than its limit,
// fails, and so does every read after it; the value is then left unchanged.
class NetReader {
  public:
    NetReader(const void* data, size_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(size) {}
    explicit NetReader(const std::vector<uint8_t>& body) : NetReader(body.data(), body.size()) {}
    bool U8(uint8_t& v);
    bool U16(uint16_t& v);
    bool U32(uint32_t& v);
    bool I32(int32_t& v);
    bool F64(double& v);
    bool Bytes(void* out, size_t size);
    bool Text(std::string& s, size_t max_size);
    // True when nothing failed and every byte was read: a body with bytes to
    // spare is as malformed as one that is short.
    bool Done() const { return m_ok && m_pos == m_size; }
    bool Ok() const { return m_ok; }
    size_t Remaining() const { return m_size - m_pos; }

  private:
    bool Get(uint64_t& v, int size);
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

//---- This machine ---------------------------------------------------------------

// The IPv4 address of the first interface that is up and not the loopback,
// else the loopback's; "" when there is none.
std::string NetLocalAddress();

}  // namespace platform
