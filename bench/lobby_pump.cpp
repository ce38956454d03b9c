// The cost of one lobby pump (receiveMessages) when the server has sent nothing, beside a
// bare readiness check of the same kind of socket: the pump's floor is that one system call.

#include "comm/MatcherOrvoComm.h"
#include "framework/testing/FakeClockScope.h"
#include "tests/comm/LobbyTestPeer.h"
#include "tests/comm/RecordingMatcherListener.h"

#include <benchmark/benchmark.h>

namespace {

void BM_LobbyPumpNothingPending(benchmark::State &state) {
    lobbytest::StartNetwork();
    fw::test::FakeClockScope clock; // no heartbeat falls due while measuring
    lobbytest::LoopbackPeer peer;
    RecordingMatcherListener listener;
    MatcherOrvoComm client(peer.url(), &listener, "OrvoCommSingleSocket");
    if (!peer.accept()) {
        state.SkipWithError("the loopback peer saw no connection");
        return;
    }
    peer.frame(); // the handshake
    for (auto _ : state)
        client.receiveMessages();
    if (listener.Count() != 0)
        state.SkipWithError("the pump delivered a call although nothing was sent");
}
BENCHMARK(BM_LobbyPumpNothingPending);

void BM_BareSocketCheck(benchmark::State &state) {
    lobbytest::StartNetwork();
    lobbytest::LoopbackPeer peer;
    TcpSocket *socket = lobbytest::OpenClient(peer.port());
    if (!socket || !peer.accept()) {
        delete socket;
        state.SkipWithError("no loopback connection");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(socket->WaitReadable(0));
    delete socket;
}
BENCHMARK(BM_BareSocketCheck);

} // namespace

BENCHMARK_MAIN();
