// Multiplayer_Main: sessions, players, the message queue and the shared table.
//
// [SECTION] Wire messages
// [SECTION] Configuration
// [SECTION] Connection and sessions
// [SECTION] Players
// [SECTION] Sending
// [SECTION] Receiving
// [SECTION] The queue and the table
// [SECTION] The game's state
#include "runtime/Multiplayer_Main.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <random>

#include "core/Support_Trace.h"
#include "data/DataNew_Main.h"

using namespace platform;

//-----------------------------------------------------------------------------
// [SECTION] Wire messages
//-----------------------------------------------------------------------------
// Message types on the session's connections. Control messages and guaranteed
// payloads go on channel 0 (reliable, in order); the others on channel 1.
namespace {
enum EWire : uint8_t {
    WIRE_HELLO = 1,    // joiner -> host: session instance, player name
    WIRE_WELCOME = 2,  // host -> joiner: its id, the host, the session, the other players
    WIRE_INTRO = 3,    // joiner -> each other player: session key, its id and name
    WIRE_PAYLOAD = 4,  // messages and shared data updates, one after the other
};
constexpr uint8_t kChannelReliable = 0;
constexpr uint8_t kChannelUnreliable = 1;
constexpr uint32_t kReasonFull = 1;
constexpr uint32_t kReasonRefused = 2;
constexpr size_t kMaxAddressText = 64;
constexpr size_t kMaxSessionName = kNetMaxSessionName;
constexpr int kMaxEventsPerPump = 100000;
constexpr size_t kReliableBox = 60000;   // below the transport's largest message
constexpr size_t kUnreliableBox = 1100;  // below one datagram  // a flood cannot hold a step for long

// Cuts a text to at most `limit` bytes without splitting a UTF-8 sequence.
std::string CutUtf8(const std::string& s, size_t limit) {
    // If the byte at `limit` is a UTF-8 continuation byte, this steps back to the lead byte so the
    // cut ends before the whole sequence. For example, with limit 3, "ab" followed by C3 A9 has A9
    // at index 3, so n goes back to 2 and the result is "ab".
    if (s.size() <= limit) return s;
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

// The layout is a tag byte, 1 for a string or 0 for a real, then either the text cut to
// kMplayMaxText or the double; ReadValue reads the same layout back.
void WriteValue(NetWriter& out, const RValue& value) {
    out.U8(value.IsString() ? 1 : 0);
    if (value.IsString()) {
        out.Text(CutUtf8(value.Text(), kMplayMaxText));
    } else {
        out.F64(value.val);
    }
}

bool ReadValue(NetReader& in, RValue& value) {
    uint8_t isstring = 2;
    // Any tag other than 0 or 1 rejects the value, and with it the whole payload it belongs to.
    if (!in.U8(isstring) || isstring > 1) return false;
    if (isstring) {
        std::string s;
        if (!in.Text(s, kMplayMaxText)) return false;
        value.SetString(s);
        return true;
    }
    double d = 0;
    if (!in.F64(d)) return false;
    value.SetReal(d);
    return true;
}

// A peer's address as the host saw it: dotted digits only, so that a host
// cannot make a joining machine look a name up.
bool IsDotted(const std::string& address) {
    return !address.empty() && address.find_first_not_of("0123456789.") == std::string::npos;
}

bool ReadGuid(NetReader& in, NetGuid& guid) {
    return in.Bytes(guid.data(), guid.size());
}

// NaN gives -1, which MessageSend rejects and Matches never matches. Values beyond the int32 range
// saturate, so 1e12 gives INT32_MAX; anything else is rounded.
int32_t ToId(double v) {
    if (!(v == v)) return -1;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(RoundInt64(v));
}

// A filter of 0 matches every sender, a positive filter only that id, and a negative filter
// matches nothing.
bool Matches(int32_t sender, int32_t filter) {
    return filter == 0 || (filter > 0 && sender == filter);
}
}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Configuration
//-----------------------------------------------------------------------------
namespace {
// "host[:port]"; false when the port is not a number in 1 .. 65535.
bool SplitAddress(const std::string& text, std::string& host, uint16_t& port) {
    const size_t colon = text.rfind(':');
    host = text.substr(0, colon);
    port = 0;
    if (colon == std::string::npos) return true;
    const std::string digits = text.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long n = std::strtol(digits.c_str(), nullptr, 10);
    if (n < 1 || n > 65535) return false;
    port = static_cast<uint16_t>(n);
    return true;
}
}  // namespace

RMplayConfig MplayConfigFromEnvironment() {
    RMplayConfig config;
    const char* text = std::getenv("ZANDOR_NET_DISCOVERY");
    std::string host;
    uint16_t port = 0;
    // A malformed or host-less variable is ignored and the defaults stay. For "lan:7000",
    // discoveryPort becomes 7000 and the target is {lan, 7000}; for plain "lan", the target uses
    // the default discoveryPort.
    if (text && *text && SplitAddress(text, host, port) && !host.empty()) {
        if (port) config.discoveryPort = port;
        config.targets.push_back({host, config.discoveryPort});
    }
    return config;
}

//-----------------------------------------------------------------------------
// [SECTION] Connection and sessions
//-----------------------------------------------------------------------------
CMultiplayer::CMultiplayer(RMplayConfig config)
    : m_config(std::move(config)), m_queue(kMplayQueueSlots), m_read(kMplayQueueSlots, false) {}

CMultiplayer::~CMultiplayer() {
    // Ending here flushes and shuts down any live session before the members go away.
    End();
}

bool CMultiplayer::InitTcpip(const std::string& address) {
    // Only one connection can be set up at a time, so End must come first. An empty address is
    // accepted and later leads discovery to broadcast.
    if (m_connection != MPLAY_NONE) return false;
    std::string host;
    uint16_t port = 0;
    if (!SplitAddress(address, host, port)) return false;
    m_target_host = host;
    m_target_port = port;
    m_connection = MPLAY_TCPIP;
    return true;
}

void CMultiplayer::End() {
    SessionEnd();
    m_finder.reset();
    m_found.clear();
    m_connection = MPLAY_NONE;
    m_target_host.clear();
    m_target_port = 0;
}

std::vector<RNetTarget> CMultiplayer::DiscoveryTargets() const {
    // Targets from the environment win, then the host given to InitTcpip, and broadcast is the
    // fallback; both of the last two use the InitTcpip port when one was given.
    if (!m_config.targets.empty()) return m_config.targets;
    const uint16_t port = m_target_port ? m_target_port : m_config.discoveryPort;
    if (!m_target_host.empty()) return {RNetTarget{m_target_host, port}};
    return NetBroadcastTargets(port);
}

bool CMultiplayer::OpenHost(uint16_t port) {
    RNetHostConfig config;
    config.port = port;
    config.max_peers = kMplayMaxPlayers;
    // Two channels, matching kChannelReliable and kChannelUnreliable.
    config.channels = 2;
    std::string error;
    m_host = NetHost::Create(config, error);
    // If the session port cannot be opened, this retries once with port 0 rather than failing.
    if (!m_host && port != 0) {
        config.port = 0;
        m_host = NetHost::Create(config, error);
    }
    return m_host != nullptr;
}

bool CMultiplayer::StartAdvertising() {
    uint16_t port = m_config.discoveryPort;
    // The port is chosen the same way DiscoveryTargets chooses it, so finders query the port this
    // advertiser uses. It reads m_host->Port(), so it must run after OpenHost.
    if (m_config.targets.empty() && m_target_port) port = m_target_port;
    std::string error;
    m_advertiser = NetAdvertiser::Create(m_game, m_session_name, m_host->Port(), port, "", error);
    return m_advertiser != nullptr;
}

bool CMultiplayer::SessionCreate(const std::string& name, int32_t max_players,
                                 const std::string& player_name) {
    if (m_connection == MPLAY_NONE || m_session != MPLAY_NO_SESSION) return false;
    m_session_name = CutUtf8(name, kMaxSessionName);
    // A count of zero or less stores 0, meaning no session limit; TakeHello then applies
    // kMplayMaxPlayers.
    m_max_players = max_players > 0 ? std::min(max_players, kMplayMaxPlayers) : 0;
    m_migrate = m_migrate_mode;
    std::random_device random;
    // The random key goes out in each welcome, and every member checks incoming INTRO messages
    // against it. Each random_device result is cut to its low byte.
    for (uint8_t& b : m_key) b = static_cast<uint8_t>(random());
    // On failure, ResetSession drops whichever of host and advertiser was already made.
    if (!OpenHost(m_config.sessionPort) || !StartAdvertising()) {
        ResetSession();
        return false;
    }
    // The creator is always id 1 and has no peer; joiners get ids from 2 on.
    m_local = {1, CutUtf8(player_name, kMplayMaxPlayerName), 0};
    m_host_id = m_local.id;
    m_next_id = 2;
    m_session = MPLAY_CREATED;
    RefreshPlayers();
    return true;
}

int32_t CMultiplayer::SessionFind() {
    if (m_connection == MPLAY_NONE) return 0;
    // Results from earlier finds are cleared first, so indices given to SessionName and
    // SessionJoin refer to this find only; 0 is returned on failure too.
    m_found.clear();
    std::string error;
    // The finder is made once and reused by later finds until End.
    if (!m_finder) m_finder = NetSessionFinder::Create(m_game, error);
    if (!m_finder || !m_finder->Query(DiscoveryTargets())) return 0;
    m_finder->Receive(m_config.findWaitMs);
    m_found = m_finder->Sessions();
    for (const RNetSession& s : m_found) Trace("EnumSessonsCallback - found " + s.name);
    Trace("EnumSessionsCallback - Timeout");
    return static_cast<int32_t>(m_found.size());
}

std::string CMultiplayer::SessionName(int32_t index) const {
    if (index < 0 || size_t(index) >= m_found.size()) return "";
    return m_found[size_t(index)].name;
}

bool CMultiplayer::WaitUntil(const std::function<bool()>& done, int wait_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    // Events are handled while waiting, which is what lets `done` change. Each poll lasts at most
    // 10 ms. The loop also stops when an event handler reset the session and so cleared m_host.
    while (m_host && !done()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) return false;
        RPeerEvent event;
        if (m_host->Poll(event, int(std::min<int64_t>(left, 10)))) HandleEvent(event);
    }
    return m_host && done();
}

bool CMultiplayer::SessionJoin(int32_t index, const std::string& player_name) {
    if (m_connection == MPLAY_NONE || m_session != MPLAY_NO_SESSION) return false;
    if (index < 0 || size_t(index) >= m_found.size()) return false;
    const RNetSession target = m_found[size_t(index)];
    if (!OpenHost(0)) return false;
    std::string error;
    // A peer of 0 means the connect failed; this is checked below.
    m_join_peer = m_host->Connect(target.address, target.port, error);
    m_local = {0, CutUtf8(player_name, kMplayMaxPlayerName), 0};
    m_welcomed = false;
    const NetPeerId peer = m_join_peer;
    if (peer == 0 ||
        !WaitUntil([&] { return m_host->IsConnected(peer) || m_join_peer == 0; }, m_config.joinWaitMs)) {
        ResetSession();
        return false;
    }
    NetWriter hello;
    // The instance from the listing must match the host advertiser's current instance, or the host
    // refuses with kReasonRefused.
    hello.Bytes(target.instance.data(), target.instance.size());
    hello.Text(m_local.name);
    m_host->Send(peer, kChannelReliable, WIRE_HELLO, hello.Data(), true);
    // The second check catches a wait that ended because the join peer closed rather than because
    // a welcome arrived.
    if (!WaitUntil([&] { return m_welcomed || m_join_peer == 0; }, m_config.joinWaitMs) || !m_welcomed) {
        ResetSession();
        return false;
    }
    // The other players: those that do not answer in time are left out.
    WaitUntil([&] { return m_connecting.empty(); }, m_config.joinWaitMs);
    // Players still unconnected after the wait are dropped, and the join succeeds without them.
    for (const RMplayPlayer& p : m_connecting) m_host->Disconnect(p.peer);
    m_connecting.clear();
    m_session = MPLAY_JOINED;
    RefreshPlayers();
    return true;
}

void CMultiplayer::SessionEnd() {
    // Boxed payloads are sent before Shutdown, because ResetSession would discard the outbox.
    SendOutbox();
    if (m_host) m_host->Shutdown(100);
    ResetSession();
}

void CMultiplayer::ResetSession() {
    // The message queue, the shared table, m_key and m_next_id are left untouched.
    m_advertiser.reset();
    m_host.reset();
    m_session = MPLAY_NO_SESSION;
    m_players.clear();
    m_listed.clear();
    m_connecting.clear();
    m_outbox.clear();
    m_parked.clear();
    m_waiting = m_overflowing = false;
    m_local = {};
    m_host_id = 0;
    m_join_peer = 0;
    m_welcomed = false;
}

//-----------------------------------------------------------------------------
// [SECTION] Players
//-----------------------------------------------------------------------------
void CMultiplayer::RefreshPlayers() {
    m_listed.clear();
    if (m_session == MPLAY_NO_SESSION) return;
    // The local player is always index 0, followed by the others in the order they were added;
    // indices stay valid until the next refresh.
    m_listed.push_back(m_local);
    m_listed.insert(m_listed.end(), m_players.begin(), m_players.end());
}

int32_t CMultiplayer::PlayerFind() {
    if (m_session == MPLAY_NO_SESSION) return 0;
    // Pumping first lets players who arrived since the last step appear in the count.
    PumpIfDue();
    RefreshPlayers();
    return static_cast<int32_t>(m_listed.size());
}

std::string CMultiplayer::PlayerName(int32_t index) const {
    if (index < 0 || size_t(index) >= m_listed.size()) return "";
    return m_listed[size_t(index)].name;
}

int32_t CMultiplayer::PlayerId(int32_t index) const {
    if (index < 0 || size_t(index) >= m_listed.size()) return 0;
    return m_listed[size_t(index)].id;
}

RMplayPlayer* CMultiplayer::FindPlayer(int32_t id) {
    for (RMplayPlayer& p : m_players)
        if (p.id == id) return &p;
    return nullptr;
}

RMplayPlayer* CMultiplayer::FindPeer(NetPeerId peer) {
    for (RMplayPlayer& p : m_players)
        if (p.peer == peer) return &p;
    return nullptr;
}

int32_t CMultiplayer::NextPlayerId() const {
    // The result is above m_next_id, the local id and every present id. With m_next_id 2, local 1
    // and players {3, 5}, the result is 6.
    int32_t id = std::max(m_next_id, m_local.id + 1);
    for (const RMplayPlayer& p : m_players) id = std::max(id, p.id + 1);
    return id;
}

bool CMultiplayer::ResolvePlayer(const RValue& player, int32_t& id) {
    // Numbers resolve without pumping, and unknown ids still succeed. Names are matched against
    // the refreshed list, the first match wins, and an unknown name gives false.
    if (!player.IsString()) {
        id = ToId(player.val);
        return true;
    }
    PumpIfDue();
    RefreshPlayers();
    for (const RMplayPlayer& p : m_listed) {
        if (p.name == player.Text()) {
            id = p.id;
            return true;
        }
    }
    return false;
}

std::string CMultiplayer::MessageName() {
    PumpIfDue();
    RefreshPlayers();
    // m_current.player is the sender of the last message MessageReceive took. "(unknown)" comes
    // back once that player is gone or for id 0.
    for (const RMplayPlayer& p : m_listed)
        if (p.id == m_current.player) return p.name;
    return "(unknown)";
}

//-----------------------------------------------------------------------------
// [SECTION] Sending
//-----------------------------------------------------------------------------
// Payloads to one peer on one channel wait in a box until the next pump or
// flush, and leave as one transport message: a step that sends a thousand
// messages costs the transport a few packets, not a thousand. A box of
// unguaranteed payloads stays below one datagram, so that losing it loses
// little; a record larger than that leaves on its own.
bool CMultiplayer::SendPayload(int32_t to, bool ismessage, int32_t messid, const RValue& value,
                               bool guaranteed) {
    // Each record is a kind byte (1 for a message, 0 for a table update), the id, and the value.
    NetWriter out;
    out.U8(ismessage ? 1 : 0);
    out.I32(messid);
    WriteValue(out, value);
    const uint8_t channel = guaranteed ? kChannelReliable : kChannelUnreliable;
    if (to == 0) {
        // A send to everyone with no other players succeeds and sends nothing.
        for (const RMplayPlayer& p : m_players) Post(p.peer, channel, out.Data());
        return true;
    }
    // Only m_players is searched, so the local id or a departed id gives false.
    const RMplayPlayer* p = FindPlayer(to);
    if (!p) return false;
    Post(p->peer, channel, out.Data());
    return true;
}

void CMultiplayer::Post(NetPeerId peer, uint8_t channel, const std::vector<uint8_t>& record) {
    // When the record would overflow a non-empty box, the box leaves first; when the box then
    // reaches the limit, it leaves at once. With an unreliable box of 1000 bytes and a 200-byte
    // record, 1200 > 1100, so the 1000 bytes go and the box holds 200. A 1500-byte record into an
    // empty box goes out alone.
    const size_t limit = channel == kChannelReliable ? kReliableBox : kUnreliableBox;
    // operator[] creates the box for a new peer and channel pair.
    std::vector<uint8_t>& box = m_outbox[{peer, channel}];
    if (!box.empty() && box.size() + record.size() > limit) SendBox(peer, channel, box);
    box.insert(box.end(), record.begin(), record.end());
    if (box.size() >= limit) SendBox(peer, channel, box);
}

void CMultiplayer::SendBox(NetPeerId peer, uint8_t channel, std::vector<uint8_t>& box) {
    if (!box.empty()) m_host->Send(peer, channel, WIRE_PAYLOAD, box, channel == kChannelReliable);
    box.clear();
}

void CMultiplayer::SendOutbox() {
    // Without a host, the boxes are discarded unsent.
    if (m_host)
        for (auto& [where, box] : m_outbox) SendBox(where.first, where.second, box);
    m_outbox.clear();
}

bool CMultiplayer::MessageSend(const RValue& player, int32_t id, const RValue& value, bool guaranteed) {
    if (m_session == MPLAY_NO_SESSION) return false;
    int32_t to = 0;
    // A negative id, including NaN turned into -1, is refused.
    if (!ResolvePlayer(player, to) || to < 0) return false;
    return SendPayload(to, true, id, value, guaranteed);
}

bool CMultiplayer::DataWrite(int32_t index, const RValue& value) {
    if (m_session == MPLAY_NO_SESSION || index < 0 || index > kMplayMaxDataIndex) return false;
    // Every update goes to all players over the channel m_data_guaranteed picks.
    if (!SendPayload(0, false, index, value, m_data_guaranteed)) return false;
    // The local copy is cut the same way WriteValue cuts the sent one.
    RValue stored;
    if (value.IsString())
        stored.SetString(CutUtf8(value.Text(), kMplayMaxText));
    else
        stored.SetReal(value.val);
    return StoreData(index, stored);
}

//-----------------------------------------------------------------------------
// [SECTION] Receiving
//-----------------------------------------------------------------------------
void CMultiplayer::Pump() {
    // The time is stamped even without a host, so PumpIfDue throttles in either case.
    m_last_pump = std::chrono::steady_clock::now();
    if (!m_host) return;
    SendOutbox();
    // Once the queue has stayed full longer than kMplayLongestWait, overflow mode begins and
    // DeliverParked drops messages that do not fit instead of waiting.
    if (m_waiting && m_last_pump - m_full_since >= kMplayLongestWait) m_overflowing = true;
    DeliverParked();
    RPeerEvent event;
    // Polling stops while records stay parked, leaving later messages with the transport. It is
    // also capped at kMaxEventsPerPump, and m_host is rechecked because a handler can reset the
    // session.
    for (int n = 0; m_host && m_parked.empty() && n < kMaxEventsPerPump && m_host->Poll(event); ++n)
        HandleEvent(event);
    if (m_advertiser) m_advertiser->Service();
}

// The functions that read the queue, the table or the players take what
// arrived first, but a loop of them pumps at most once a millisecond: each pump
// costs the transport a pass over every message still in flight.
void CMultiplayer::PumpIfDue() {
    const auto now = std::chrono::steady_clock::now();
    // Calls less than 1 ms after the previous pump do nothing.
    if (now - m_last_pump < std::chrono::milliseconds(1)) return;
    Pump();
}

void CMultiplayer::HandleEvent(RPeerEvent& event) {
    switch (event.kind) {
        case EPeerEvent::Connected: {
            // A player named by the host's welcome: introduce this one.
            for (size_t k = 0; k < m_connecting.size(); ++k) {
                if (m_connecting[k].peer != event.peer) continue;
                NetWriter intro;
                intro.Bytes(m_key.data(), m_key.size());
                intro.U32(static_cast<uint32_t>(m_local.id));
                intro.Text(m_local.name);
                m_host->Send(event.peer, kChannelReliable, WIRE_INTRO, intro.Data(), true);
                m_players.push_back(m_connecting[k]);
                m_connecting.erase(m_connecting.begin() + std::ptrdiff_t(k));
                break;
            }
            break;
        }
        case EPeerEvent::Disconnected:
            PlayerLeft(event.peer);
            break;
        case EPeerEvent::Received:
            HandleMessage(event);
            break;
    }
}

void CMultiplayer::HandleMessage(RPeerEvent& event) {
    NetReader in(event.body);
    // A known player may send only payloads. An unknown peer may send HELLO or INTRO, and WELCOME
    // only from the join peer, only once; anything else counts as dropped.
    if (RMplayPlayer* from = FindPeer(event.peer)) {
        if (event.type == WIRE_PAYLOAD) return TakePayloads(*from, in);
        return Drop();
    }
    switch (event.type) {
        case WIRE_HELLO:
            return TakeHello(event.peer, in);
        case WIRE_INTRO:
            return TakeIntro(event.peer, in);
        case WIRE_WELCOME:
            if (event.peer == m_join_peer && !m_welcomed) return TakeWelcome(event.peer, in);
            return Drop();
        default:
            return Drop();
    }
}

void CMultiplayer::TakeHello(NetPeerId peer, NetReader& in) {
    NetGuid instance{};
    std::string name;
    if (!ReadGuid(in, instance) || !in.Text(name, kNetMaxBody) || !in.Done()) return Drop();
    // Only the current host answers, and only for the instance it now advertises, so a HELLO based
    // on an old listing is refused.
    if (m_session == MPLAY_NO_SESSION || m_host_id != m_local.id || !m_advertiser ||
        instance != m_advertiser->Instance()) {
        m_host->Disconnect(peer, kReasonRefused);
        return;
    }
    const int limit = m_max_players > 0 ? m_max_players : kMplayMaxPlayers;
    // The limit counts the local player too. With a limit of 4 and 3 others present, 3 + 1 >= 4,
    // so the joiner is refused.
    if (int(m_players.size()) + 1 >= limit) {
        m_host->Disconnect(peer, kReasonFull);
        return;
    }
    const RMplayPlayer joiner{NextPlayerId(), CutUtf8(name, kMplayMaxPlayerName), peer};
    // m_next_id moves on even when the send below fails, so that id is never given out.
    m_next_id = joiner.id + 1;
    NetWriter out;
    // The field order is exactly what TakeWelcome reads: joiner id, host id, host name, migrate
    // flag, limit, key, session name, then the count and each player's id, name, address and port.
    out.U32(uint32_t(joiner.id));
    out.U32(uint32_t(m_local.id));
    out.Text(m_local.name);
    out.U8(m_migrate ? 1 : 0);
    out.I32(m_max_players);
    out.Bytes(m_key.data(), m_key.size());
    out.Text(m_session_name);
    out.U32(uint32_t(m_players.size()));
    for (const RMplayPlayer& p : m_players) {
        out.U32(uint32_t(p.id));
        out.Text(p.name);
        out.Text(m_host->PeerAddress(p.peer));
        out.U16(m_host->PeerPort(p.peer));
    }
    // The joiner becomes a player only if the welcome could be sent.
    if (m_host->Send(peer, kChannelReliable, WIRE_WELCOME, out.Data(), true)) m_players.push_back(joiner);
}

// Reads into the session's fields only when the whole body parses.
void CMultiplayer::TakeWelcome(NetPeerId peer, NetReader& in) {
    uint32_t you = 0, host = 0, count = 0;
    uint8_t migrate = 0;
    int32_t max_players = 0;
    NetGuid key{};
    std::string name, host_name;
    // Both ids must be positive, within int32 and different, and fewer than kMplayMaxPlayers
    // others may be listed.
    bool ok = in.U32(you) && in.U32(host) && in.Text(host_name, kMplayMaxPlayerName) && in.U8(migrate) &&
              in.I32(max_players) && ReadGuid(in, key) && in.Text(name, kMaxSessionName) && in.U32(count) &&
              count < kMplayMaxPlayers && you > 0 && you <= INT32_MAX && host > 0 && host <= INT32_MAX &&
              host != you;
    std::vector<RMplayPlayer> others;
    std::vector<std::pair<std::string, uint16_t>> where;
    for (uint32_t k = 0; ok && k < count; ++k) {
        uint32_t id = 0;
        uint16_t port = 0;
        std::string player_name, address;
        // Each listed player needs a dotted address and a positive id within int32 that differs
        // from the joiner's, the host's and every earlier entry's.
        ok = in.U32(id) && in.Text(player_name, kMplayMaxPlayerName) && in.Text(address, kMaxAddressText) &&
             in.U16(port) && id > 0 && id <= INT32_MAX && id != you && id != host && IsDotted(address) &&
             std::none_of(others.begin(), others.end(),
                          [&](const RMplayPlayer& p) { return p.id == int32_t(id); });
        others.push_back({int32_t(id), player_name, 0});
        where.emplace_back(address, port);
    }
    // A single bad field drops the whole welcome, and no session field has changed yet.
    if (!ok || !in.Done()) return Drop();
    m_local.id = int32_t(you);
    m_host_id = int32_t(host);
    m_migrate = migrate != 0;
    m_max_players = std::clamp(max_players, 0, kMplayMaxPlayers);
    m_key = key;
    m_session_name = name;
    // The host is reached over the connection that carried the join.
    m_players.push_back({int32_t(host), host_name, peer});
    m_welcomed = true;
    for (size_t k = 0; k < others.size(); ++k) {
        std::string error;
        // A failed connect gives 0 and that player is left out. The others finish in HandleEvent
        // when they connect.
        others[k].peer = m_host->Connect(where[k].first, where[k].second, error);
        if (others[k].peer) m_connecting.push_back(others[k]);
    }
}

void CMultiplayer::TakeIntro(NetPeerId peer, NetReader& in) {
    NetGuid key{};
    uint32_t id = 0;
    std::string name;
    if (!ReadGuid(in, key) || !in.U32(id) || !in.Text(name, kNetMaxBody) || !in.Done()) return Drop();
    // Any member accepts an INTRO that carries the session key, a new valid id other than its own,
    // and fits under kMplayMaxPlayers.
    const bool valid = m_session != MPLAY_NO_SESSION && key == m_key && id > 0 && id <= INT32_MAX &&
                       int32_t(id) != m_local.id && !FindPlayer(int32_t(id)) &&
                       int(m_players.size()) + 1 < kMplayMaxPlayers;
    if (!valid) {
        m_host->Disconnect(peer, kReasonRefused);
        return;
    }
    m_players.push_back({int32_t(id), CutUtf8(name, kMplayMaxPlayerName), peer});
}

void CMultiplayer::PlayerLeft(NetPeerId peer) {
    // A joining connection that closes before the welcome only clears m_join_peer, which ends
    // SessionJoin's waits.
    if (peer == m_join_peer && !m_welcomed) {
        m_join_peer = 0;
        return;
    }
    // Removing the pending entry lets the wait in SessionJoin finish without it.
    std::erase_if(m_connecting, [&](const RMplayPlayer& p) { return p.peer == peer; });
    const RMplayPlayer* p = FindPeer(peer);
    if (!p) return;
    const bool was_host = p->id == m_host_id;
    std::erase_if(m_players, [&](const RMplayPlayer& q) { return q.peer == peer; });
    if (!was_host || m_session == MPLAY_NO_SESSION) return;
    if (!m_migrate) {
        // The session ended with its host.
        m_host->Shutdown(0);
        ResetSession();
        return;
    }
    // The new host is the lowest id this member knows, its own included. If that is itself, it
    // starts advertising so that finders can see the session again.
    m_host_id = m_local.id;
    for (const RMplayPlayer& q : m_players) m_host_id = std::min(m_host_id, q.id);
    if (m_host_id == m_local.id) StartAdvertising();
}

//-----------------------------------------------------------------------------
// [SECTION] The queue and the table
//-----------------------------------------------------------------------------
// A transport message of payloads is taken whole or not at all.
void CMultiplayer::TakePayloads(const RMplayPlayer& from, NetReader& in) {
    std::vector<RMplayMessage> records;
    // Every record is parsed before any is kept. A bad kind, a short read, or a table index
    // outside 0 .. kMplayMaxDataIndex drops the whole message.
    while (in.Ok() && in.Remaining() > 0) {
        RMplayMessage m;
        uint8_t ismessage = 2;
        if (!in.U8(ismessage) || ismessage > 1 || !in.I32(m.messid) || !ReadValue(in, m.val)) return Drop();
        m.ismessage = ismessage == 1;
        if (!m.ismessage && (m.messid < 0 || m.messid > kMplayMaxDataIndex)) return Drop();
        // Records take the sender's id from the connection, never from the body.
        m.player = from.id;
        records.push_back(std::move(m));
    }
    if (records.empty() || !in.Done()) return Drop();
    m_parked.insert(m_parked.end(), std::make_move_iterator(records.begin()),
                    std::make_move_iterator(records.end()));
    DeliverParked();
}

// Parked records in order, until a message finds the queue full (or, once the
// wait was too long, with what does not fit dropped).
void CMultiplayer::DeliverParked() {
    // Records leave strictly in arrival order. A table update stuck behind a message that cannot
    // be queued waits too, and a table update over the text budget is counted as dropped.
    while (!m_parked.empty()) {
        const RMplayMessage& m = m_parked.front();
        if (!m.ismessage) {
            if (!StoreData(m.messid, m.val)) Drop();
        } else if (MakeRoom()) {
            // One successful append ends overflow mode.
            m_overflowing = false;
            Append(m);
        } else if (m_overflowing) {
            Drop();
        } else {
            // Only the start of the wait is stamped, so Pump measures how long the queue has been
            // blocked in total.
            if (!m_waiting) m_full_since = std::chrono::steady_clock::now();
            m_waiting = true;
            return;
        }
        m_parked.pop_front();
    }
    // Nothing remains parked, so Pump may poll for events again.
    m_waiting = false;
}

// Whether the queue can take one more message, compacting read entries away
// when that frees a slot.
bool CMultiplayer::MakeRoom() {
    // Compaction runs only when the queue is full and some entries were already read.
    if (m_count >= kMplayQueueFull && m_read_entries > 0) Compact();
    return m_count < kMplayQueueFull;
}

void CMultiplayer::Append(const RMplayMessage& message) {
    if (!MakeRoom()) return Drop();
    m_queue[size_t(m_count)] = message;
    m_read[size_t(m_count)] = false;
    ++m_count;
}

void CMultiplayer::Compact() {
    int kept = 0;
    // Unread entries keep their order and move to the front. For example, read flags [T, F, T, F,
    // F] over five entries leave entries 1, 3 and 4 in slots 0 to 2.
    for (int k = 0; k < m_count; ++k) {
        if (m_read[size_t(k)]) continue;
        if (kept != k) m_queue[size_t(kept)] = std::move(m_queue[size_t(k)]);
        m_read[size_t(kept)] = false;
        ++kept;
    }
    // Freed slots are reset so they hold no old values.
    for (int k = kept; k < m_count; ++k) m_queue[size_t(k)] = {};
    m_count = kept;
    m_read_pos = 0;
    m_read_entries = 0;
}

bool CMultiplayer::MessageReceive(const RValue& player) {
    if (m_session == MPLAY_NO_SESSION) return false;
    int32_t filter = 0;
    // An unknown name gives false without reading anything.
    if (!ResolvePlayer(player, filter)) return false;
    PumpIfDue();
    // The scan takes the first unread entry from the matching sender. Entries it skips stay unread
    // for other filters.
    for (int k = m_read_pos; k < m_count; ++k) {
        if (m_read[size_t(k)] || !Matches(m_queue[size_t(k)].player, filter)) continue;
        m_current = m_queue[size_t(k)];
        m_read[size_t(k)] = true;
        ++m_read_entries;
        while (m_read_pos < m_count && m_read[size_t(m_read_pos)]) ++m_read_pos;
        return true;
    }
    return false;
}

int32_t CMultiplayer::MessageCount(const RValue& player) {
    if (m_session == MPLAY_NO_SESSION) return 0;
    int32_t filter = 0;
    if (!ResolvePlayer(player, filter)) return 0;
    PumpIfDue();
    int32_t n = 0;
    for (int k = m_read_pos; k < m_count; ++k)
        if (!m_read[size_t(k)] && Matches(m_queue[size_t(k)].player, filter)) ++n;
    return n;
}

void CMultiplayer::MessageClear(const RValue& player) {
    if (m_session == MPLAY_NO_SESSION) return;
    int32_t filter = 0;
    if (!ResolvePlayer(player, filter)) return;
    PumpIfDue();
    for (int k = m_read_pos; k < m_count; ++k)
        if (Matches(m_queue[size_t(k)].player, filter)) m_read[size_t(k)] = true;
    Compact();
}

bool CMultiplayer::StoreData(int32_t index, const RValue& value) {
    auto it = m_table.find(index);
    // The budget covers the total text bytes across the table. The old entry's size is taken out
    // and the new one added, so the unsigned total cannot fall below zero.
    const size_t old = it == m_table.end() ? 0 : it->second.Text().size();
    const size_t added = value.Text().size();
    // With a total of 900, an old entry of 100, a new one of 300 and a limit of 1000, the result
    // is 1100 > 1000, so the store is refused and the table stays as it was.
    if (m_table_text - old + added > kMplayMaxTableText) return false;
    m_table_text = m_table_text - old + added;
    RValue& slot = m_table[index];
    slot = value;
    // A stored string always has val 0.
    if (slot.IsString()) slot.val = 0.0;
    return true;
}

RValue CMultiplayer::DataRead(int32_t index) {
    if (m_session == MPLAY_NO_SESSION) return RValue();
    PumpIfDue();
    auto it = m_table.find(index);
    // A missing or out-of-range index gives a default RValue.
    return it == m_table.end() ? RValue() : it->second;
}

void CMultiplayer::Flush() {
    // Boxed payloads are handed to the transport before it is asked to flush.
    SendOutbox();
    if (m_host) m_host->Flush();
}

uint64_t CMultiplayer::DroppedCount() const {
    // The total combines this object's own drops with the host's and the advertiser's.
    uint64_t n = m_dropped;
    if (m_host) n += m_host->DroppedCount();
    if (m_advertiser) n += m_advertiser->DroppedCount();
    return n;
}

uint16_t CMultiplayer::AdvertiserPort() const {
    return m_advertiser ? m_advertiser->Port() : 0;
}

//-----------------------------------------------------------------------------
// [SECTION] The game's state
//-----------------------------------------------------------------------------
CMultiplayer& Multiplayer() {
    // The configuration is read from the environment only once, but the game id is set again on
    // every call.
    static CMultiplayer m(MplayConfigFromEnvironment());
    m.SetGame(GameData().guid);
    return m;
}

void MultiplayerStep() {
    // Each step pumps once, sending the step's boxes and taking what arrived.
    Multiplayer().Pump();
}

void MultiplayerFlush() {
    Multiplayer().Flush();
}

void MultiplayerShutdown() {
    Multiplayer().End();
}
