/*
 * Performs one blocking HTTP GET per call of Get() and keeps the status, header text and body in
 * the object. Get opens a socket, sends the request, lets ReadHeader find the status and the body
 * length, then ReadMessage fetch exactly that many bytes, and closes the socket on success and
 * failure alike. Failures inside the exchange travel as exceptions up to Get, which logs them and
 * turns them into status 400, so the caller sees just a number. The time limits are shared by all
 * requests of the process.
 */
#include "comm/HttpGet.h"

#include "comm/DataInputStream.h"
#include "comm/DataOutputStream.h"
#include "comm/TcpSocket.h"
#include "comm/WirloException.h"

#include <SDL_timer.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <stdexcept>

const std::string HttpGet::LINE_DELIMITER = "\r\n";

namespace {

// Each header line and the start of the body may take this long to come.
const int READ_WAIT_MS = 29000;
const int DEFAULT_PORT = 80;

// A failure of our own while reading a reply; Get logs and reports it like a stream failure.
class ReplyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool HoldsLineBreakOrNul(const std::string& text) {
    // The explicit length of 3 keeps the NUL in the search set; built from the literal alone, the
    // string would end before it.
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

bool HoldsPrintable(const std::string& line) {
    // A header line of just "\r\n" holds nothing printable, which is how ReadHeader recognises the
    // end of the header.
    for (char c : line) {
        if (std::isprint(static_cast<unsigned char>(c)))
            return true;
    }
    return false;
}

bool StartsWithNoCase(const std::string& line, const char* name) {
    size_t i = 0;
    for (; name[i] != '\0'; ++i) {
        if (i >= line.size() || std::tolower(static_cast<unsigned char>(line[i])) !=
                                    std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

std::string WithoutLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == '\0'))
        line.pop_back();
    return line;
}

// "name:port" gives that port; no port, or one that is not a number from 1 to 65535, gives 80.
void SplitHost(const std::string& host, std::string& name, Uint16& port) {
    name = host;
    port = DEFAULT_PORT;
    const size_t colon = host.rfind(':');
    if (colon == std::string::npos)
        return;
    // The name is cut at the last colon even when the port is then rejected: "example:99999" gives
    // "example" and port 80. At most five digits get as far as strtol, so the conversion cannot
    // overflow.
    name = host.substr(0, colon);
    const std::string digits = host.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return;
    const long value = std::strtol(digits.c_str(), nullptr, 10);
    if (value >= 1 && value <= 65535)
        port = static_cast<Uint16>(value);
}

// Atomic because one thread may change the limits while another is making a request; Get reads
// each of them when it needs it.
std::atomic<int> receiveTimeoutMs{HttpGet::DEFAULT_RECEIVE_TIMEOUT_MS};
std::atomic<int> requestLimitMs{HttpGet::DEFAULT_REQUEST_LIMIT_MS};
std::atomic<int> connectTimeoutMs{HttpGet::DEFAULT_CONNECT_TIMEOUT_MS};

} // namespace

void HttpGet::SetLimits(int receiveTimeout, int requestLimit, int connectTimeout) {
    // Zero or a negative value brings back the default rather than switching the limit off.
    receiveTimeoutMs = receiveTimeout > 0 ? receiveTimeout : DEFAULT_RECEIVE_TIMEOUT_MS;
    requestLimitMs = requestLimit > 0 ? requestLimit : DEFAULT_REQUEST_LIMIT_MS;
    connectTimeoutMs = connectTimeout > 0 ? connectTimeout : DEFAULT_CONNECT_TIMEOUT_MS;
}

int HttpGet::ReceiveTimeout() { return receiveTimeoutMs; }
int HttpGet::RequestLimit() { return requestLimitMs; }
int HttpGet::ConnectTimeout() { return connectTimeoutMs; }

HttpGet::HttpGet() = default;

HttpGet::HttpGet(std::string host, std::string path) {
    SetHost(std::move(host));
    SetPath(std::move(path));
    SetName(L"HttpGet");
}

HttpGet::~HttpGet() {
    Close();
}

void HttpGet::SetHost(std::string host) {
    _host = std::move(host);
}

void HttpGet::SetPath(std::string path) {
    _path = std::move(path);
}

std::string HttpGet::GetPath() const {
    return _path;
}

std::string HttpGet::BuildHttpGetHeader(std::vector<std::string>& extraLines) {
    // The slash is added here, so a path is given without one: "a/b.txt" becomes "GET /a/b.txt
    // HTTP/1.1".
    std::string text = "GET /" + _path + " HTTP/1.1" + LINE_DELIMITER;
    for (const std::string& line : extraLines)
        text += line + LINE_DELIMITER;
    text += "Cache-Control: no-cache" + LINE_DELIMITER;
    text += "Pragma: no-cache" + LINE_DELIMITER;
    text += "User-Agent: OrvoCommSS/2.0" + LINE_DELIMITER;
    text += "Host: " + _host + LINE_DELIMITER;
    // The empty line ends the header; without it the server would go on waiting for more lines.
    text += LINE_DELIMITER;
    return text;
}

int HttpGet::ReadHeader(DataInputStream* in) {
    // "HTTP/1.1 200 OK": the protocol word, then the code; without a code the reply counts as failed.
    const std::string statusLine = WithoutLineEnd(in->readLine(READ_WAIT_MS));
    const size_t protocolEnd = statusLine.find(' ');
    _protocol = statusLine.substr(0, protocolEnd);
    // 400 stands until a code has been read. "HTTP/1.1 404 Not Found" gives 404, since strtol
    // stops at the blank; a code of 1000 leaves 400 in place.
    _status = 400;
    if (protocolEnd != std::string::npos) {
        const size_t codeStart = statusLine.find_first_not_of(' ', protocolEnd);
        if (codeStart != std::string::npos &&
            std::isdigit(static_cast<unsigned char>(statusLine[codeStart]))) {
            errno = 0;
            const long code = std::strtol(statusLine.c_str() + codeStart, nullptr, 10);
            if (errno == 0 && code <= 999)
                _status = static_cast<int32_t>(code);
        }
    }

    std::string header;
    int lines = 0;
    for (;;) {
        const std::string line = in->readLine(READ_WAIT_MS);
        header += line;
        // The closing blank line is already part of the collected text at this point but does not
        // count towards the line limit.
        if (!HoldsPrintable(line))
            break;
        if (++lines > MAX_HEADER_LINES)
            throw ReplyError("header longer than " + std::to_string(MAX_HEADER_LINES) + " lines");
        // Field names are case-insensitive; the value may have blanks before it.
        if (StartsWithNoCase(line, "Content-Length:")) {
            errno = 0;
            // 15 is the length of "Content-Length:", and strtoll skips blanks, so "Content-Length:
            // 120" gives 120. If the field comes twice, the last value is used.
            const long long length = std::strtoll(line.c_str() + 15, nullptr, 10);
            if (length < 0)
                throw ReplyError("negative Content-Length");
            if (errno == ERANGE || length > MAX_BODY)
                throw ReplyError("Content-Length over " + std::to_string(MAX_BODY) + " bytes");
            _contentLength = static_cast<int32_t>(length);
        }
    }
    // Stored only when the header is complete; after a failure the text of the previous reply is
    // still there.
    _headerText = header;
    return _status;
}

void HttpGet::ReadMessage(DataInputStream* in) {
    // Get sets the length to 0 before each request, so a reply without the field yields an empty
    // body.
    const int length = _contentLength;
    if (_byteMode) {
        _bodyText.clear();
        if (length <= 0)
            return;
        // Taken with malloc, so the block has to be released with free, as Get does after a
        // failure.
        _byteBuffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length)));
        if (_byteBuffer == nullptr)
            throw ReplyError("no memory for a body of " + std::to_string(length) + " bytes");
        const int got = in->readBytes(reinterpret_cast<char*>(_byteBuffer), length);
        if (got < length)
            throw ReplyError("body shorter than its Content-Length (" + std::to_string(got) + " of " +
                             std::to_string(length) + " bytes)");
        return;
    }
    if (length <= 0) {
        _bodyText.clear();
        return;
    }
    // Taken as bytes, so a short body can be told from one holding a NUL.
    std::string body(static_cast<size_t>(length), '\0');
    const int got = in->readBytes(&body[0], length);
    if (got < length)
        throw ReplyError("body shorter than its Content-Length (" + std::to_string(got) + " of " +
                         std::to_string(length) + " bytes)");
    // Replaced only once the whole body has arrived.
    _bodyText = std::move(body);
}

void HttpGet::Close() {
    if (_socket != nullptr) {
        delete _socket;
        _socket = nullptr;
    }
}

int HttpGet::Get(bool asBytes) {
    // A failed byte-mode request leaves no block behind; a block handed out earlier is the caller's.
    if (asBytes)
        _byteBuffer = nullptr;
    // The early refusals return 400 without changing _status, which keeps the value of the last
    // request that got as far as a reply or a failure.
    if (_host.empty() || _path.empty())
        return 400;
    _byteMode = asBytes;
    _contentLength = 0;
    // Get closes its socket before it returns, so one still held here refuses a second request on
    // the same object.
    if (_socket != nullptr)
        return 400;
    // The texts go into the request as they are: a line break would start a header of its own.
    if (HoldsLineBreakOrNul(_path) || HoldsLineBreakOrNul(_host)) {
        Debug::DebugVar(0, L"Refusing a request whose path or host holds a line break or NUL");
        return 400;
    }

    // Taken before connecting, so that time counts against the request limit: with a limit of
    // 60000 ms, a connect of 3000 leaves 57000 for the reply.
    const Uint32 started = SDL_GetTicks();
    std::string name;
    Uint16 port = DEFAULT_PORT;
    SplitHost(_host, name, port);
    std::string why;
    bool unknownHost = false;
    _socket = TcpSocket::Open(name, port, connectTimeoutMs, why, &unknownHost);
    if (_socket == nullptr) {
        if (unknownHost)
            Debug::DebugVar(0, L"Unknown Host while trying to resolve %s (%S)", Debug::S2WS(_host).c_str(), why.c_str());
        else
            Debug::DebugVar(0, L"Could not open Socket %s (%S)", Debug::S2WS(_host).c_str(), why.c_str());
        return 400;
    }

    std::unique_ptr<DataInputStream> in;
    std::string failure;
    bool failed = false;
    try {
        std::vector<std::string> noExtraLines;
        DataOutputStream out(_socket);
        out.write(BuildHttpGetHeader(noExtraLines));
        // No NUL is sent, as the empty line already ends an HTTP request.
        out.flush(false);
        in = std::make_unique<DataInputStream>(_socket);
        in->setLimits(receiveTimeoutMs, started + static_cast<Uint32>(requestLimitMs.load()));
        ReadHeader(in.get());
        // Must follow ReadHeader, which supplies the length. The body is read whatever the status
        // code says.
        ReadMessage(in.get());
    } catch (const WirloException& e) {
        failed = true;
        failure = e._message ? e._message : "";
    } catch (const std::exception& e) {
        failed = true;
        failure = e.what();
    } catch (...) {
        failed = true;
        failure = "unknown error";
    }
    if (failed) {
        Debug::DebugVar(0, L"Problem reading header or message %s", Debug::S2WS(failure).c_str());
        // Overrides a status already read: a 200 whose body is cut short is reported as 400.
        _status = 400;
        if (asBytes) {
            // The pointer was cleared at the start of the call, so this frees only a block of this
            // request, or null, which free ignores.
            std::free(_byteBuffer);
            _byteBuffer = nullptr;
        }
    }
    // The stream only borrows the socket, so it goes first and Close() does the one delete.
    in.reset();
    Close();
    return _status;
}
