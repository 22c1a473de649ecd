/*
 * Connects the multiplayer script functions to the game's multiplayer state. Almost every wrapper
 * forwards its converted arguments to the object returned by Multiplayer(), and Bind adapts each
 * one to the script calling convention. Calls share that state: the message id, value and player
 * wrappers read Multiplayer().Current() and issue no receive of their own. Only mplay_ipaddress
 * goes to the platform network layer instead.
 */
#include "bind/Function_Multiplayer_Bind.h"

#include "bind/Function_Bind.h"
#include "platform/Platform_Net.h"
#include "runtime/Multiplayer_Main.h"

namespace {
// IPX, modem and serial connections do not exist on this system: their init
// functions answer as on a machine without that hardware.
bool InitUnavailable() {
    // mplay_init_ipx, mplay_init_modem and mplay_init_serial all bind here. They are registered
    // with 0, 2 and 5 arguments, yet this wrapper takes no parameters, so it ignores them.
    return Multiplayer().InitUnavailable();
}
bool InitTcpip(const std::string& address) {
    return Multiplayer().InitTcpip(address);
}
int32_t ConnectStatus() {
    return Multiplayer().ConnectStatus();
}
void End() {
    Multiplayer().End();
}
void SessionMode(bool migrate) {
    Multiplayer().SetSessionMode(migrate);
}
bool SessionCreate(const std::string& name, int32_t players, const std::string& player_name) {
    return Multiplayer().SessionCreate(name, players, player_name);
}
int32_t SessionFind() {
    return Multiplayer().SessionFind();
}
std::string SessionName(int32_t index) {
    return Multiplayer().SessionName(index);
}
bool SessionJoin(int32_t index, const std::string& player_name) {
    return Multiplayer().SessionJoin(index, player_name);
}
int32_t SessionStatus() {
    return Multiplayer().SessionStatus();
}
void SessionEnd() {
    Multiplayer().SessionEnd();
}
int32_t PlayerFind() {
    return Multiplayer().PlayerFind();
}
std::string PlayerName(int32_t index) {
    return Multiplayer().PlayerName(index);
}
int32_t PlayerId(int32_t index) {
    return Multiplayer().PlayerId(index);
}
bool DataWrite(int32_t index, const RValue& value) {
    return Multiplayer().DataWrite(index, value);
}
RValue DataRead(int32_t index) {
    return Multiplayer().DataRead(index);
}
void DataMode(bool guaranteed) {
    Multiplayer().SetDataMode(guaranteed);
}
template <bool Guaranteed>
bool MessageSend(const RValue& player, int32_t id, const RValue& value) {
    // The delivery mode is a template parameter so that plain and guaranteed sends become two rows
    // over one routine: false for mplay_message_send and true for mplay_message_send_guaranteed.
    return Multiplayer().MessageSend(player, id, value, Guaranteed);
}
bool MessageReceive(const RValue& player) {
    return Multiplayer().MessageReceive(player);
}
int32_t MessageId() {
    // The three message accessors read fields of the same Current() record, so they describe the
    // message held there at the time of the call.
    return Multiplayer().Current().messid;
}
RValue MessageValue() {
    return Multiplayer().Current().val;
}
int32_t MessagePlayer() {
    return Multiplayer().Current().player;
}
std::string MessageName() {
    // The name comes from a Multiplayer method rather than the Current() record.
    return Multiplayer().MessageName();
}
int32_t MessageCount(const RValue& player) {
    return Multiplayer().MessageCount(player);
}
void MessageClear(const RValue& player) {
    Multiplayer().MessageClear(player);
}
std::string IpAddress() {
    // The address comes from the platform layer and does not depend on any session or connection
    // state.
    return platform::NetLocalAddress();
}
}  // namespace

// The last number in each row is the script argument count given to AddFunctions.
void RegisterMultiplayerFunctions() {
    AddFunctions({
        {"mplay_init_ipx", Bind<InitUnavailable>, 0},
        {"mplay_init_tcpip", Bind<InitTcpip>, 1},
        {"mplay_init_modem", Bind<InitUnavailable>, 2},
        {"mplay_init_serial", Bind<InitUnavailable>, 5},
        {"mplay_connect_status", Bind<ConnectStatus>, 0},
        {"mplay_end", Bind<End>, 0},
        {"mplay_session_mode", Bind<SessionMode>, 1},
        {"mplay_session_create", Bind<SessionCreate>, 3},
        {"mplay_session_find", Bind<SessionFind>, 0},
        {"mplay_session_name", Bind<SessionName>, 1},
        {"mplay_session_join", Bind<SessionJoin>, 2},
        {"mplay_session_status", Bind<SessionStatus>, 0},
        {"mplay_session_end", Bind<SessionEnd>, 0},
        {"mplay_player_find", Bind<PlayerFind>, 0},
        {"mplay_player_name", Bind<PlayerName>, 1},
        {"mplay_player_id", Bind<PlayerId>, 1},
        {"mplay_data_write", Bind<DataWrite>, 2},
        {"mplay_data_read", Bind<DataRead>, 1},
        {"mplay_data_mode", Bind<DataMode>, 1},
        {"mplay_message_send", Bind<MessageSend<false>>, 3},
        {"mplay_message_send_guaranteed", Bind<MessageSend<true>>, 3},
        {"mplay_message_receive", Bind<MessageReceive>, 1},
        {"mplay_message_id", Bind<MessageId>, 0},
        {"mplay_message_value", Bind<MessageValue>, 0},
        {"mplay_message_player", Bind<MessagePlayer>, 0},
        {"mplay_message_name", Bind<MessageName>, 0},
        {"mplay_message_count", Bind<MessageCount>, 1},
        {"mplay_message_clear", Bind<MessageClear>, 1},
        {"mplay_ipaddress", Bind<IpAddress>, 0},
    });
}
