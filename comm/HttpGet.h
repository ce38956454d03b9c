#pragma once
// One HTTP/1.1 GET over a fresh TCP connection; the reply's status, header and body stay in
// data members that derived readers (servlet lists, avatar images) read directly.

#include "framework/core/Debug.h"

#include <cstdint>
#include <string>
#include <vector>

class DataInputStream;
class TcpSocket;

// One object serves one thread at a time (worker thread: the avatar loader).
class HttpGet : public Debug {
public:
    static const std::string LINE_DELIMITER;
    // Replies are refused beyond these.
    static constexpr int32_t MAX_BODY = 16 * 1024 * 1024;
    static constexpr int MAX_HEADER_LINES = 64;
    // Bounds of every request, so a server that stalls cannot hold the caller's thread: the
    // longest wait for the next bytes, and the longest a whole request may read its reply.
    static constexpr int DEFAULT_RECEIVE_TIMEOUT_MS = 15000;
    static constexpr int DEFAULT_REQUEST_LIMIT_MS = 30000;
    // The longest the name lookup and the connect of a request may take together.
    static constexpr int DEFAULT_CONNECT_TIMEOUT_MS = 10000;

    // For every request from now on; a value below 1 keeps the default.
    static void SetLimits(int receiveTimeoutMs, int requestLimitMs, int connectTimeoutMs = 0);
    static int ReceiveTimeout();
    static int RequestLimit();
    static int ConnectTimeout();

    HttpGet();
    HttpGet(std::string host, std::string path);
    virtual ~HttpGet();
    HttpGet(const HttpGet&) = delete;
    HttpGet& operator=(const HttpGet&) = delete;

    // "name" (port 80) or "name:port"; the Host line carries it as given.
    void SetHost(std::string host);
    // Without the leading "/", query included; a path holding CR, LF or NUL is refused by Get.
    void SetPath(std::string path);
    std::string GetPath() const;

    // The status of the reply, or 400 when the request failed. In byte mode the body goes to
    // _byteBuffer, a block from malloc that the caller frees with free; after a failed byte-mode
    // Get (or an empty body) _byteBuffer is null. Get never frees a block it handed out.
    int Get(bool asBytes);

protected:
    std::string BuildHttpGetHeader(std::vector<std::string>& extraLines);
    int ReadHeader(DataInputStream* in);
    void ReadMessage(DataInputStream* in);
    void Close();

    bool _byteMode = false;
    int32_t _contentLength = 0;
    std::string _headerText;
    std::string _host;
    std::string _protocol;
    int32_t _status = 400;
    unsigned char* _byteBuffer = nullptr;
    std::string _bodyText;
    TcpSocket* _socket = nullptr;
    std::string _path;
};
