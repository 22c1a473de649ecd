// Multiplayer_Main: multiplayer sessions of copies of the same game: the
// connection, the session (created here or joined), the players, the message
// queue, the shared data table, and the step that keeps them moving.
//
// One machine creates a session and advertises it on the local network; the
// others find it by a query filtered by the game's GUID and join by index. The
// players form a full mesh: each is connected to each, so a message to one
// player goes straight to it and the session outlives its host when the
// session mode asks for host migration (the remaining player with the lowest
// id becomes the host). The transport is platform/Platform_Net; the message
// types on it are in docs/platform.md.
//
// Nothing here waits except mplay_session_find and mplay_session_join, each
// for at most its configured time. Pump() takes what arrived; the game step
// calls it, and so does every function that reads the queue or the table.
//
// What peers send is bounded: a message text is at most kMplayMaxText bytes,
// a data index 0 .. kMplayMaxDataIndex, the queue holds kMplayQueueSlots
// entries, the texts of the shared table kMplayMaxTableText bytes in all; what
// breaks a bound or does not parse is dropped and counted. Messages are taken
// from the transport only as the queue has room: while it is full they wait
// there (guaranteed ones are held back at their sender), so a reader that keeps
// up on average loses none, whatever the bursts. A queue that stays full for
// kMplayLongestWait belongs to a game that does not read: from then on until
// it has room again, what does not fit is dropped, so that the transport is
// served and the session stays up.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Code_Value.h"
#include "platform/Platform_Net.h"

constexpr size_t kMplayMaxText = 32000;          // message texts are cut to this many bytes
constexpr int32_t kMplayMaxDataIndex = 1000000;  // shared data indices 0 .. this
constexpr int kMplayQueueSlots = 4001;           // the message queue
constexpr auto kMplayLongestWait = std::chrono::seconds(2);
constexpr int kMplayQueueFull = 4000;             // unread messages the queue takes; more wait
constexpr size_t kMplayMaxTableText = 64u << 20;  // all texts of the shared table together
constexpr int kMplayMaxPlayers = 64;              // players in one session, this one included
constexpr size_t kMplayMaxPlayerName = 256;       // player names are cut to this many bytes

enum EMplayConnection : int32_t {
    MPLAY_NONE = 0,
    MPLAY_IPX = 1,
    MPLAY_TCPIP = 2,
    MPLAY_MODEM = 3,
    MPLAY_SERIAL = 4
};
enum EMplaySession : int32_t { MPLAY_NO_SESSION = 0, MPLAY_CREATED = 1, MPLAY_JOINED = 2 };

// Where sessions are looked for and advertised, and how long the two waiting
// calls wait. Empty `targets`: the address given to InitTcpip, or every local
// network when it was empty.
struct RMplayConfig {
    std::vector<platform::RNetTarget> targets;
    uint16_t discoveryPort = platform::kNetDiscoveryPort;     // where a host answers; 0 any free port
    uint16_t sessionPort = platform::kNetDefaultSessionPort;  // tried first by a host; else any free
    int findWaitMs = 1500;
    int joinWaitMs = 3000;
};

// The configuration the environment asks for: ZANDOR_NET_DISCOVERY="host[:port]"
// sends every session query to that address alone and makes a host answer on
// that port (tests point it at the loopback).
RMplayConfig MplayConfigFromEnvironment();

struct RMplayMessage {
    int32_t player = 0;  // the sender
    bool ismessage = true;
    int32_t messid = 0;
    RValue val;
};

struct RMplayPlayer {
    int32_t id = 0;
    std::string name;
    platform::NetPeerId peer = 0;  // 0 for this machine's player
};

class CMultiplayer {
  public:
    explicit CMultiplayer(RMplayConfig config = {});
    ~CMultiplayer();
    CMultiplayer(const CMultiplayer&) = delete;
    CMultiplayer& operator=(const CMultiplayer&) = delete;

    void SetGame(const platform::NetGuid& game) { m_game = game; }
    void SetConfig(const RMplayConfig& config) { m_config = config; }

    // Connections. Only TCP/IP exists here; the others answer as a machine
    // without that kind of connection.
    bool InitTcpip(const std::string& address);
    bool InitUnavailable() { return false; }
    int32_t ConnectStatus() const { return m_connection; }
    void End();

    // Sessions.
    void SetSessionMode(bool migrate) { m_migrate_mode = migrate; }
    bool SessionCreate(const std::string& name, int32_t max_players, const std::string& player_name);
    int32_t SessionFind();
    std::string SessionName(int32_t index) const;
    bool SessionJoin(int32_t index, const std::string& player_name);
    int32_t SessionStatus() const { return m_session; }
    void SessionEnd();

    // Players: the list of the last refresh, this machine's player first.
    int32_t PlayerFind();
    std::string PlayerName(int32_t index) const;
    int32_t PlayerId(int32_t index) const;

    // Shared data.
    bool DataWrite(int32_t index, const RValue& value);
    RValue DataRead(int32_t index);
    void SetDataMode(bool guaranteed) { m_data_guaranteed = guaranteed; }

    // Messages. A player argument is an id (0 any or all players, negative
    // none) or a name; an unknown name makes the call do nothing.
    bool MessageSend(const RValue& player, int32_t id, const RValue& value, bool guaranteed);
    bool MessageReceive(const RValue& player);
    int32_t MessageCount(const RValue& player);
    void MessageClear(const RValue& player);
    const RMplayMessage& Current() const { return m_current; }
    std::string MessageName();

    // Takes what arrived and answers session queries; never waits. What was
    // sent since leaves with the next Pump or Flush.
    void Pump();
    void Flush();

    // Messages and queries dropped because they did not parse or broke a bound.
    uint64_t DroppedCount() const;
    // The port this machine's session advertiser answers on (0 without one).
    uint16_t AdvertiserPort() const;
    int32_t LocalPlayerId() const { return m_local.id; }
    int32_t HostPlayerId() const { return m_host_id; }

  private:
    bool OpenHost(uint16_t port);
    bool StartAdvertising();
    std::vector<platform::RNetTarget> DiscoveryTargets() const;
    bool ResolvePlayer(const RValue& player, int32_t& id);
    RMplayPlayer* FindPlayer(int32_t id);
    RMplayPlayer* FindPeer(platform::NetPeerId peer);
    int32_t NextPlayerId() const;
    void RefreshPlayers();
    bool SendPayload(int32_t to, bool ismessage, int32_t messid, const RValue& value, bool guaranteed);
    void PumpIfDue();
    void HandleEvent(platform::RPeerEvent& event);
    void HandleMessage(platform::RPeerEvent& event);
    void TakeHello(platform::NetPeerId peer, platform::NetReader& in);
    void TakeWelcome(platform::NetPeerId peer, platform::NetReader& in);
    void TakeIntro(platform::NetPeerId peer, platform::NetReader& in);
    void TakePayloads(const RMplayPlayer& from, platform::NetReader& in);
    void Post(platform::NetPeerId peer, uint8_t channel, const std::vector<uint8_t>& record);
    void SendBox(platform::NetPeerId peer, uint8_t channel, std::vector<uint8_t>& box);
    void SendOutbox();
    void PlayerLeft(platform::NetPeerId peer);
    void Append(const RMplayMessage& message);
    bool MakeRoom();
    void DeliverParked();
    void Compact();
    bool StoreData(int32_t index, const RValue& value);
    bool WaitUntil(const std::function<bool()>& done, int wait_ms);
    void Drop() { ++m_dropped; }
    void ResetSession();

    RMplayConfig m_config;
    platform::NetGuid m_game{};
    int32_t m_connection = MPLAY_NONE;
    std::string m_target_host;   // the address InitTcpip was given, "" for every local network
    uint16_t m_target_port = 0;  // 0 when it named none

    int32_t m_session = MPLAY_NO_SESSION;
    bool m_migrate_mode = false;
    bool m_data_guaranteed = true;
    std::unique_ptr<platform::NetHost> m_host;
    std::unique_ptr<platform::NetAdvertiser> m_advertiser;
    std::unique_ptr<platform::NetSessionFinder> m_finder;
    std::vector<platform::RNetSession> m_found;

    // The session as this machine knows it.
    std::string m_session_name;
    int32_t m_max_players = 0;  // 0: as many as the transport takes
    bool m_migrate = false;     // the session's own flag, fixed at creation
    platform::NetGuid m_key{};  // shown by every player that joins the mesh
    int32_t m_host_id = 0;
    int32_t m_next_id = 1;
    RMplayPlayer m_local;
    std::vector<RMplayPlayer> m_players;  // the remote players in joining order
    std::vector<RMplayPlayer> m_listed;   // the last refresh, local player first

    // Joining: the host's connection until its welcome, then the players it
    // listed that this machine still connects to.
    bool m_welcomed = false;
    platform::NetPeerId m_join_peer = 0;
    std::vector<RMplayPlayer> m_connecting;

    std::vector<RMplayMessage> m_queue;  // kMplayQueueSlots entries
    std::vector<bool> m_read;
    int m_count = 0;
    int m_read_pos = 0;
    int m_read_entries = 0;  // flagged read but not yet compacted away
    RMplayMessage m_current;
    // The records of the last transport message beyond the queue's room, in
    // order (data updates too, so that they keep their place among messages);
    // nothing more is taken from the transport until they are in.
    std::deque<RMplayMessage> m_parked;
    bool m_waiting = false;      // a parked message waits for room, since m_full_since
    bool m_overflowing = false;  // waited too long: messages beyond the room are dropped
    std::chrono::steady_clock::time_point m_full_since;

    // Payloads waiting for the next pump or flush, by peer and channel.
    std::map<std::pair<platform::NetPeerId, uint8_t>, std::vector<uint8_t>> m_outbox;

    std::map<int32_t, RValue> m_table;
    size_t m_table_text = 0;
    uint64_t m_dropped = 0;
    std::chrono::steady_clock::time_point m_last_pump{};
};

// The game's multiplayer state (configured from the environment, the game's
// GUID set at each use).
CMultiplayer& Multiplayer();
// Pumps the game's state; each game step starts with it.
void MultiplayerStep();
// Sends what the step sent; the main loop calls it after each step.
void MultiplayerFlush();
// Ends the session and the connection (game end).
void MultiplayerShutdown();
