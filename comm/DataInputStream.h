#pragma once
// Reads lines, counted texts and counted bytes from a connected socket.

#include "framework/core/Debug.h"

#include <SDL_types.h>

#include <cstddef>
#include <string>

class TcpSocket;

// The stream reads a socket that someone else made and closes: its destructor leaves the
// socket open, and so does a failed read (the stream only lets go of it), so the socket's
// maker closes it exactly once. Only close() closes the socket from here.
//
// Received bytes are kept in a buffer of the stream: a line that has begun but not ended
// waits there, so readLine(0) never blocks, and the other reads take the buffer first.
class DataInputStream : public Debug {
public:
    // The longest line readLine accepts (terminator not counted); a longer one is a read failure.
    static constexpr std::size_t MAX_LINE = 1024 * 1024;

    explicit DataInputStream(TcpSocket *socket);
    ~DataInputStream() override;
    DataInputStream(const DataInputStream &) = delete;
    DataInputStream &operator=(const DataInputStream &) = delete;

    // One line with its terminator (line feed or NUL). With a time-out of 0 an empty text when
    // no whole line is there yet; otherwise waits up to the time-out (ms) for the first byte and
    // then as long as the line's rest takes.
    std::string readLine(int timeoutMs);
    // Up to n bytes as text (each chunk up to its first NUL); waits up to 29 s for the first.
    std::string readString(int n);
    // Up to n bytes into the buffer; returns how many were stored.
    int readBytes(char *buffer, int n);
    bool isReady(int timeoutMs);
    // Bounds every wait of the reads that follow, so a peer that stalls in mid-reply cannot
    // hold the reader: no wait longer than receiveMs, none past the deadline (SDL ticks). A
    // line or counted read that runs out of either fails as a time-out.
    void setLimits(int receiveMs, Uint32 deadline);
    // Closes the socket.
    void close();
    // Forgets the socket without closing it (its owner closes it).
    void release();

    bool holdsSocket() const { return _socket != nullptr; }

private:
    // Waits up to the time-out for the socket; true when it can be read.
    bool waitReady(int timeoutMs);
    // The wait allowed under the limits (the wanted one without limits); throws once the
    // deadline has passed.
    int limitedWait(int wantedMs);
    // Under limits: waits for the next bytes of a read under way, failing on a time-out.
    void awaitMore();
    // One receive into the buffer; false when the peer closed or the receive failed.
    bool receiveChunk();
    // Where the first line ends in the buffer (index of its terminator), or npos.
    std::size_t findTerminator();
    std::string takeLine(std::size_t terminator);
    [[noreturn]] void failLine(const char *why);

    TcpSocket *_socket;
    bool _limited = false;
    int _receiveMs = 0;
    Uint32 _deadline = 0;
    std::string _pending;
    // How much of _pending is known to hold no terminator.
    std::size_t _scanned = 0;
};
