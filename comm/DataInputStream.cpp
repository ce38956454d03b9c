/*
 * Turns the byte stream of a socket into lines and counted reads by way of one buffer, _pending. A
 * line is received in chunks, searched for its terminator and cut off the front; bytes that came
 * along behind it stay for the next call, so line and counted reads can be mixed in order. A
 * failed receive during a line detaches the stream from the socket and throws code 4, while a
 * time-out of readLine throws code 2 and keeps both socket and buffer.
 */
#include "comm/DataInputStream.h"

#include "comm/Log.h"
#include "comm/TcpSocket.h"
#include "comm/WirloException.h"

#include <SDL_timer.h>

#include <algorithm>
#include <cstring>

namespace {

// How long the counted reads wait for their first byte.
const int COUNTED_READ_WAIT_MS = 29000;
// Bytes taken from the socket per receive of a line.
const int LINE_CHUNK = 4096;
const int STRING_CHUNK = 1024;

// A chunk of a counted text counts only up to its first NUL.
void AppendText(std::string &text, const char *data, int length) {
    // The chunk need not end in a NUL, so the search is bounded by its length. A chunk holding ab,
    // NUL, cd adds only ab, and the next chunk is appended right behind it.
    text.append(data, strnlen(data, static_cast<std::size_t>(length)));
}

} // namespace

DataInputStream::DataInputStream(TcpSocket *socket) : Debug(L"DataInputStream"), _socket(socket) {}

DataInputStream::~DataInputStream() = default;

bool DataInputStream::waitReady(int timeoutMs) {
    return _socket && _socket->WaitReadable(timeoutMs);
}

void DataInputStream::setLimits(int receiveMs, Uint32 deadline) {
    _limited = receiveMs > 0;
    _receiveMs = receiveMs;
    _deadline = deadline;
}

int DataInputStream::limitedWait(int wantedMs) {
    if (!_limited)
        return wantedMs;
    // The tick counter wraps around, and the signed difference stays right across the wrap: with
    // the deadline at 16 and the clock 16 ticks before the wrap, left is 32.
    const int left = static_cast<int>(static_cast<Sint32>(_deadline - SDL_GetTicks()));
    if (left <= 0)
        throw WirloException("Time limit of the request reached.", 2);
    // With 29000 wanted, a receive limit of 10000 and 4000 left, the wait is 4000 ms.
    return std::min({wantedMs, _receiveMs, left});
}

void DataInputStream::awaitMore() {
    if (_limited && !waitReady(limitedWait(_receiveMs)))
        throw WirloException("Timeout error while receiving.", 2);
}

bool DataInputStream::receiveChunk() {
    char chunk[LINE_CHUNK];
    const int got = _socket->Recv(chunk, sizeof chunk);
    if (got < 1)
        return false;
    _pending.append(chunk, static_cast<std::size_t>(got));
    return true;
}

std::size_t DataInputStream::findTerminator() {
    for (std::size_t i = _scanned; i < _pending.size(); ++i) {
        if (_pending[i] == '\n' || _pending[i] == '\0')
            return i;
    }
    // Remembering the searched part means a long line arriving in many chunks is scanned once, not
    // from its start after each chunk.
    _scanned = _pending.size();
    return std::string::npos;
}

std::string DataInputStream::takeLine(std::size_t terminator) {
    std::string line = _pending.substr(0, terminator + 1);
    _pending.erase(0, terminator + 1);
    // The search stopped at this terminator, so what follows it is still unsearched.
    _scanned = 0;
    return line;
}

void DataInputStream::failLine(const char *why) {
    if (why)
        Log::error(why);
    release();
    throw WirloException("Network error in readLine().", 4);
}

std::string DataInputStream::readLine(int timeoutMs) {
    if (!_socket)
        throw WirloException("reading from closed socket", 4);

    std::size_t end = findTerminator();
    if (end == std::string::npos) {
        if (timeoutMs == 0) {
            // Take what has arrived, never wait: a line still incomplete stays buffered.
            while (end == std::string::npos && _pending.size() <= MAX_LINE && waitReady(0)) {
                if (!receiveChunk())
                    failLine(nullptr);
                end = findTerminator();
            }
        } else {
            // A part left by an earlier call counts as the line's start, so the caller's time-out
            // is not applied again.
            if (_pending.empty() && !waitReady(limitedWait(timeoutMs)))
                throw WirloException("Timeout error in readLine().", 2);
            // The line has begun: wait for its rest.
            while (end == std::string::npos && _pending.size() <= MAX_LINE) {
                awaitMore();
                if (!receiveChunk())
                    failLine(nullptr);
                end = findTerminator();
            }
        }
    }
    // end is also the line's length without its terminator. The check runs even when a terminator
    // was found, since the last chunk can carry the line past the limit and end it too; exactly
    // 1048576 bytes plus a terminator still pass.
    if ((end == std::string::npos ? _pending.size() : end) > MAX_LINE)
        failLine("readLine: line longer than 1048576 bytes, dropping the connection");
    if (end == std::string::npos)
        return std::string();
    return takeLine(end);
}

std::string DataInputStream::readString(int n) {
    if (!_socket)
        throw WirloException("reading from closed socket", 4);
    if (_pending.empty() && !waitReady(COUNTED_READ_WAIT_MS))
        return std::string();

    std::string text;
    int taken = 0;
    while (taken < n) {
        const int want = std::min(STRING_CHUNK, n - taken);
        if (!_pending.empty()) {
            const int got = std::min(want, static_cast<int>(_pending.size()));
            AppendText(text, _pending.data(), got);
            _pending.erase(0, static_cast<std::size_t>(got));
            _scanned = 0;
            taken += got;
            continue;
        }
        char chunk[STRING_CHUNK];
        const int got = _socket->Recv(chunk, want);
        // A closed or failed socket ends the text early: the caller gets what came so far, without
        // an exception.
        if (got < 1)
            break;
        AppendText(text, chunk, got);
        taken += got;
    }
    return text;
}

int DataInputStream::readBytes(char *buffer, int n) {
    if (!_socket)
        throw WirloException("reading from closed socket", 4);
    if (_pending.empty() && !waitReady(limitedWait(COUNTED_READ_WAIT_MS)))
        return 0;
    if (!buffer || n <= 0)
        return 0;

    int stored = std::min(n, static_cast<int>(_pending.size()));
    std::memcpy(buffer, _pending.data(), static_cast<std::size_t>(stored));
    _pending.erase(0, static_cast<std::size_t>(stored));
    _scanned = 0;

    int empties = 0;
    while (stored < n) {
        awaitMore();
        const int got = _socket->Recv(buffer + stored, n - stored);
        if (got < 0)
            break;
        if (got == 0) {
            // Five receives of 0 bytes in a row are tolerated and the sixth ends the read; a
            // receive that brings bytes resets the count.
            if (++empties > 5)
                break;
            continue;
        }
        empties = 0;
        stored += got;
    }
    return stored;
}

bool DataInputStream::isReady(int timeoutMs) {
    if (!_socket)
        throw WirloException("Network error in readLine().", 4);
    if (!_pending.empty())
        return true;
    return waitReady(timeoutMs);
}

void DataInputStream::close() {
    if (!_socket)
        return;
    // release() clears the member, so the pointer is kept aside for the delete.
    TcpSocket *socket = _socket;
    release();
    delete socket;
}

void DataInputStream::release() {
    _socket = nullptr;
    _pending.clear();
    _scanned = 0;
}
