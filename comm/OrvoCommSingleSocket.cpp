/*
 * Opens the server connection, sends the handshake, starts the owner's reader on the same socket
 * and writes outgoing messages, joined into one text when several are waiting. connectToServer
 * splits the URL, opens the socket and throws if that fails; init has to come first, because the
 * reader is given the parser during the handshake. Queued messages pass through sendMsgs to
 * internalSend, which drops text unless the connection is up. ParseMessages is the regular pump:
 * it sends a due heartbeat, then lets the parser work. close deletes the socket, and isConnected
 * goes by that pointer alone.
 */
#include "comm/OrvoCommSingleSocket.h"

#include "comm/DataInputStream.h"
#include "comm/DataOutputStream.h"
#include "comm/Log.h"
#include "comm/MatcherOrvoComm.h"
#include "comm/MessageBuilder.h"
#include "comm/MessageParser.h"
#include "comm/OrvoInputSingleSocket.h"
#include "comm/TcpSocket.h"
#include "comm/WirloException.h"
#include "framework/core/Clock.h"

#include <SDL_mutex.h>

#include <exception>
#include <memory>
#include <utility>

std::atomic<bool> OrvoCommSingleSocket::_triggerHeartBeat{false};

namespace {

const char *const HANDSHAKE = "<hdr><type>ovk</type><num>2.1</num><lang>c++</lang></hdr>";
const uint16_t DEFAULT_PORT = 80;

int connectTimeoutMs = OrvoCommSingleSocket::DEFAULT_CONNECT_TIMEOUT_MS;
std::function<void()> whileConnecting;

// Only a plain decimal number from 1 to 65535 is a port.
uint16_t ParsePort(const std::string &text) {
    // Five digits at most keep the value at 99999 or below, so it cannot overflow; 70000 gets past
    // this test and is turned down by the range test.
    if (text.empty() || text.size() > 5)
        return DEFAULT_PORT;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return DEFAULT_PORT;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535)
        return DEFAULT_PORT;
    return static_cast<uint16_t>(value);
}

} // namespace

void OrvoCommSingleSocket::SetConnectWait(int timeoutMs, std::function<void()> whileWaiting) {
    connectTimeoutMs = timeoutMs > 0 ? timeoutMs : DEFAULT_CONNECT_TIMEOUT_MS;
    whileConnecting = std::move(whileWaiting);
}

OrvoCommSingleSocket::OrvoCommSingleSocket(MatcherOrvoComm *owner)
    : _queueMutex(SDL_CreateMutex()), _owner(owner) {
    SetName(L"OrvoCommSingleSocket");
}

OrvoCommSingleSocket::~OrvoCommSingleSocket() {
    Log::info("~OrvoCommSingleSocket");
    _closed = true;
    _connected = false;
    if (_socket) {
        delete _socket;
        _socket = nullptr;
    }
    // The thread must be gone before this object's parts are.
    Stop();
    SDL_DestroyMutex(_queueMutex);
}

// Null without an owner; the handshake then starts no reader and isDone looks at this object's own
// thread alone.
OrvoInputSingleSocket *OrvoCommSingleSocket::reader() {
    return _owner ? &_owner->_reader : nullptr;
}

void OrvoCommSingleSocket::init(int type, MessageBuilder *builder, MessageParser *parser) {
    setType(type);
    _builder = builder;
    _parser = parser;
}

void OrvoCommSingleSocket::setType(int type) {
    _type = type;
    if (type == 0)
        _typeName = "Lobby";
    else if (type == 1)
        _typeName = "Game";
    else if (type == 2)
        _typeName = "Loader";
}

void OrvoCommSingleSocket::getHostAndPortFromURI(const std::string &url) {
    std::string rest = url;
    if (rest.compare(0, 7, "http://") == 0)
        rest.erase(0, 7);
    // The path is cut before the colon is looked for, so a colon in the path is not taken for a
    // port: lobby:8080/a:b gives host lobby and port 8080.
    const std::size_t slash = rest.find('/');
    if (slash != std::string::npos)
        rest.erase(slash);
    _port = DEFAULT_PORT;
    const std::size_t colon = rest.find(':');
    if (colon != std::string::npos) {
        _port = ParsePort(rest.substr(colon + 1));
        _host = rest.substr(0, colon);
    } else {
        _host = rest;
    }
}

void OrvoCommSingleSocket::connectToServer(const std::string &url) {
    if (url.empty())
        return;
    getHostAndPortFromURI(url);
    if (!connect(""))
        throw WirloException("Could not connect to server", 1);
    _triggerHeartBeat = false;
    _lastHeartbeat = fw::Ticks();
    Start();
}

// The id is only logged. A socket that is already open is kept and counts as success.
bool OrvoCommSingleSocket::connect(const std::string &reconnectId) {
    Log::info("ORVOCOMM-CONNECT: ", reconnectId);
    getViaRawSocket();
    return isConnected();
}

void OrvoCommSingleSocket::getViaRawSocket() {
    if (_socket) {
        Log::info("getViaRawSocket: already connected so bailing!");
        return;
    }
    Log::info("connecting, host: ", _host);
    std::string why;
    bool unknownHost = false;
    // A copy: the hook may set a new one.
    const std::function<void()> waiting = whileConnecting;
    _socket = TcpSocket::Open(_host, _port, connectTimeoutMs, why, &unknownHost, waiting);
    if (!_socket) {
        // A failed lookup throws from here; any other failure to open returns without a socket, so
        // connect gives false and connectToServer throws instead.
        if (unknownHost) {
            Log::info("UnknownHostException while trying to resolve ", _host + ": " + why);
            throw WirloException("UnknownHostException while trying to resolve", 1);
        }
        Log::info("Could not open Socket to ", _host + ": " + why);
        return;
    }
    try {
        DataOutputStream out(_socket);
        out.write(HANDSHAKE);
        out.flush(true);

        OrvoInputSingleSocket *input = reader();
        if (input) {
            std::unique_ptr<DataInputStream> stream(new DataInputStream(_socket));
            input->Initialize(_owner, stream.release(), this, _parser, _typeName);
            input->Start();
        }
        // Set last: internalSend drops everything until then, so no message can go out ahead of
        // the handshake.
        _connected = true;
    } catch (const std::exception &e) {
        Log::info(e.what());
        close();
    } catch (const WirloException &e) {
        Log::info(e._message);
        close();
    }
}

void OrvoCommSingleSocket::close() {
    _connected = false;
    _closed = true;
    if (_socket) {
        delete _socket;
        _socket = nullptr;
    }
}

std::string OrvoCommSingleSocket::getBuildData() {
    return "<build>2004100402</build><java-version>1.0</java-version>";
}

std::string OrvoCommSingleSocket::getHost() {
    return _host;
}

bool OrvoCommSingleSocket::isConnected() {
    return _socket != nullptr;
}

bool OrvoCommSingleSocket::stillRunning() {
    return isConnected();
}

// Speaks of the threads only; the socket may still be open when this is true.
bool OrvoCommSingleSocket::isDone() {
    OrvoInputSingleSocket *input = reader();
    return !IsRunning() && (!input || input->isDone());
}

void OrvoCommSingleSocket::setThrottle(long value) {
    _throttle = value;
}

int OrvoCommSingleSocket::OnExecute() {
    return 0;
}

void OrvoCommSingleSocket::TriggerHeartBeat() {
    _triggerHeartBeat = true;
}

// Passes through send, so messages already waiting leave in the same batch, ahead of it.
void OrvoCommSingleSocket::heartbeat() {
    if (_builder)
        send(_builder->getHeartbeatMessage());
}

// parseAll is called whether or not the connection is up, so messages queued before a close still
// get their turn.
void OrvoCommSingleSocket::ParseMessages() {
    // Unsigned difference, so the tick counter wrapping round does not stop the heartbeat.
    if (_connected && (fw::Ticks() - _lastHeartbeat > HEARTBEAT_INTERVAL_MS || _triggerHeartBeat)) {
        heartbeat();
        _lastHeartbeat = fw::Ticks();
        _triggerHeartBeat = false;
    }
    if (_parser)
        _parser->parseAll();
}

void OrvoCommSingleSocket::send(const std::string &message) {
    enqueue(message);
    SendQueuedMessages();
}

// Goes out ahead of messages still in the queue and is not joined with them.
void OrvoCommSingleSocket::sendRaw(const std::string &message) {
    internalSend(message);
}

void OrvoCommSingleSocket::enqueue(const std::string &message) {
    SDL_mutexP(_queueMutex);
    _outgoing.push_back(message);
    SDL_mutexV(_queueMutex);
}

void OrvoCommSingleSocket::SendQueuedMessages() {
    std::list<std::string> batch;
    SDL_mutexP(_queueMutex);
    // Taking the whole list under the lock keeps the order and leaves the mutex free during the
    // socket write; a message queued meanwhile waits for the next call. The batch is off the queue
    // by then, so it is lost if internalSend drops it.
    batch.swap(_outgoing);
    SDL_mutexV(_queueMutex);
    if (!batch.empty())
        sendMsgs(batch);
}

// Counts occurrences that do not overlap; the token must not be empty, or the search would never
// move on.
int OrvoCommSingleSocket::count(const std::string &text, const std::string &token) {
    int found = 0;
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + token.size()))
        ++found;
    return found;
}

void OrvoCommSingleSocket::replaceFrag(std::string &text, const std::string &from, const std::string &to) {
    // A replacement never forms a new occurrence, so the search goes on behind it.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

void OrvoCommSingleSocket::sendMsgs(const std::list<std::string> &batch) {
    std::string text;
    for (const std::string &message : batch)
        text += message;

    // A single message goes out as it is. Two g2c messages holding a and b become one g2c element
    // with two g2cm elements inside, holding a and b.
    const int messages = count(text, "<g2c>") + count(text, "<m2c>") + count(text, "<f2c>");
    if (messages > 1) {
        // The outer name goes by rank, not by position: an m2c message followed by a g2c one is
        // still wrapped in g2c.
        const char *root = text.find("<g2c>") != std::string::npos   ? "g2c"
                           : text.find("<m2c>") != std::string::npos ? "m2c"
                                                                     : "f2c";
        // The renaming must come before the wrapping, or the outer tags would be renamed too.
        replaceFrag(text, "<g2c>", "<g2cm>");
        replaceFrag(text, "</g2c>", "</g2cm>");
        replaceFrag(text, "<m2c>", "<m2cm>");
        replaceFrag(text, "</m2c>", "</m2cm>");
        replaceFrag(text, "<f2c>", "<f2cm>");
        replaceFrag(text, "</f2c>", "</f2cm>");
        text = std::string("<") + root + ">" + text + "</" + root + ">";
    }
    internalSend(text);
}

void OrvoCommSingleSocket::internalSend(const std::string &text) {
    if (!_connected || _closed || !_socket)
        return;
    DataOutputStream out(_socket);
    out.write(text);
    out.flush(true);
}
