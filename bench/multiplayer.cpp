// Multiplayer messages between two processes on this machine, over the loopback.
//
// The child creates a session and sends every message it receives back to its
// sender; the parent joins it. Prints:
// - the round trip of a guaranteed message (median and 99th percentile of 1,000);
// - 1,000 guaranteed messages per step (at 30 steps a second) from the parent
//   for 50 steps, each step taking what came back: how many returned (all of
//   them, or some were lost), the time a step spends sending and taking, and
//   how many each side's message queue dropped (it holds 4,000 unread).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "runtime/Multiplayer_Main.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kRoundTrips = 1000;
constexpr int kSteps = 50;
constexpr int kPerStep = 1000;
constexpr int kStop = -1;  // the message id that ends the echo

RMplayConfig Loopback(uint16_t advertiser_port) {
    RMplayConfig c;
    c.targets = {{"127.0.0.1", advertiser_port}};
    c.discoveryPort = 0;
    c.sessionPort = 0;
    c.findWaitMs = 500;
    return c;
}

void Nap() {
    std::this_thread::sleep_for(std::chrono::microseconds(50));
}

int Echo(const platform::NetGuid& game, int port_pipe) {
    CMultiplayer m(Loopback(0));
    m.SetGame(game);
    if (!m.InitTcpip("") || !m.SessionCreate("bench", 2, "echo")) return 1;
    const uint16_t port = m.AdvertiserPort();
    if (write(port_pipe, &port, sizeof port) != sizeof port) return 1;
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (Clock::now() < deadline && m.SessionStatus() != MPLAY_NO_SESSION) {
        m.Pump();
        while (m.MessageReceive(RValue(0.0))) {
            const RMplayMessage& got = m.Current();
            if (got.messid == kStop) {
                std::printf("dropped by the echo side's queue: %llu\n",
                            static_cast<unsigned long long>(m.DroppedCount()));
                return 0;
            }
            m.MessageSend(RValue(double(got.player)), got.messid, got.val, true);
        }
        Nap();
    }
    return 0;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Takes every message that came back; returns how many.
int Drain(CMultiplayer& m) {
    int n = 0;
    while (m.MessageReceive(RValue(0.0))) ++n;
    return n;
}

int Measure(CMultiplayer& m) {
    const RValue host(double(m.HostPlayerId()));
    std::vector<double> trips;
    for (int k = 0; k < kRoundTrips; ++k) {
        const auto start = Clock::now();
        m.MessageSend(host, k, RValue(double(k)), true);
        const auto deadline = start + std::chrono::seconds(2);
        bool back = false;
        while (!back && Clock::now() < deadline) {
            m.Pump();
            back = m.MessageReceive(RValue(0.0)) && m.Current().messid == k;
            if (!back) Nap();
        }
        if (!back) {
            std::printf("round trip %d: no answer\n", k);
            return 1;
        }
        trips.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::printf("round trip of a guaranteed message: median %.0f us, 99th percentile %.0f us\n",
                Percentile(trips, 0.5), Percentile(trips, 0.99));

    // Steps at a room speed of 30: the messages of a step leave together.
    int returned = 0;
    double sending_ms = 0;
    auto next_step = Clock::now();
    for (int step = 0; step < kSteps; ++step) {
        std::this_thread::sleep_until(next_step);
        next_step += std::chrono::microseconds(1000000 / 30);
        const auto start = Clock::now();
        for (int k = 0; k < kPerStep; ++k) m.MessageSend(host, step * kPerStep + k, RValue("payload"), true);
        m.Pump();
        returned += Drain(m);
        sending_ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (returned < kSteps * kPerStep && Clock::now() < deadline) {
        m.Pump();
        returned += Drain(m);
        Nap();
    }
    std::printf(
        "%d messages per step for %d steps: %d of %d came back (%s), %.2f ms per step sending and "
        "taking; dropped by this side's queue: %llu\n",
        kPerStep, kSteps, returned, kSteps * kPerStep, returned == kSteps * kPerStep ? "no loss" : "LOST",
        sending_ms / kSteps, static_cast<unsigned long long>(m.DroppedCount()));
    m.MessageSend(host, kStop, RValue(0.0), true);
    m.Pump();
    return returned == kSteps * kPerStep ? 0 : 1;
}
}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    platform::NetGuid game;
    std::random_device random;
    for (auto& b : game) b = uint8_t(random());
    int fds[2];
    if (pipe(fds) != 0) return 1;
    const pid_t child = fork();
    if (child == 0) _exit(Echo(game, fds[1]));
    uint16_t port = 0;
    if (read(fds[0], &port, sizeof port) != sizeof port) return 1;
    CMultiplayer m(Loopback(port));
    m.SetGame(game);
    int rc = 1;
    if (m.InitTcpip("") && m.SessionFind() == 1 && m.SessionJoin(0, "bench"))
        rc = Measure(m);
    else
        std::printf("could not join the echo session\n");
    m.End();
    int status = 0;
    waitpid(child, &status, 0);
    return rc;
}
