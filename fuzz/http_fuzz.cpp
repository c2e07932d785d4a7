// The HTTP client's response reader (status line, header lines, body) over arbitrary bytes
// from the server: the input is the whole response a loopback peer sends before closing.
// The request must end done or failed, never run on or read outside its buffers, and its
// outcome must be the one worked out here from the response rules on its own: the headers
// end at an empty line (or where the peer stopped), every "HTTP/1." line must say 200,
// too long a header line or too many header bytes fail, and the body is every byte after
// the headers.
#include "sync/http.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr int kDeadlineMs = 10000;

struct Expected {
    bool fails = false;
    size_t headerBytes = 0;
};

int LeadingNumber(const uint8_t* text, const uint8_t* end) {
    long value = 0;
    for (; text < end && *text >= '0' && *text <= '9' && value <= 1000000; ++text)
        value = value * 10 + (*text - '0');
    return static_cast<int>(value);
}

bool StatusLinesSay200(const uint8_t* headers, size_t length) {
    const uint8_t* end = headers + length;
    for (const uint8_t* line = headers; line < end;) {
        const uint8_t* lineEnd = static_cast<const uint8_t*>(std::memchr(line, '\n', end - line));
        if (!lineEnd)
            lineEnd = end;
        if (lineEnd - line >= 7 && std::memcmp(line, "HTTP/1.", 7) == 0 &&
            (lineEnd - line < 9 || LeadingNumber(line + 9, lineEnd) != 200))
            return false;
        line = lineEnd + 1;
    }
    return true;
}

Expected Expect(const uint8_t* data, size_t size) {
    Expected expected;
    size_t lineLength = 0;
    bool lineHasText = false;
    size_t at = 0;
    while (at < size) {
        const uint8_t byte = data[at++];
        if (byte == '\n') {
            if (!lineHasText)
                break;
            lineLength = 0;
            lineHasText = false;
            continue;
        }
        ++lineLength;
        if (byte != '\r')
            lineHasText = true;
        if (lineLength > static_cast<size_t>(kHttpMaxHeaderLine) ||
            at > static_cast<size_t>(kHttpMaxHeaderBytes)) {
            expected.fails = true;
            return expected;
        }
    }
    expected.headerBytes = at;
    expected.fails = !StatusLinesSay200(data, at);
    return expected;
}

bool Wait(SOCKET socket, bool forWriting) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket, &set);
    timeval timeout = {kDeadlineMs / 1000, 0};
    return select(0, forWriting ? nullptr : &set, forWriting ? &set : nullptr, nullptr, &timeout) ==
           1;
}

// The peer's listening socket, made once.
struct Listener {
    SOCKET socket = INVALID_SOCKET;
    int port = 0;
    Listener() {
        WSADATA data;
        if (WSAStartup(MAKEWORD(1, 1), &data) != 0)
            std::abort();
        socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in local;
        std::memset(&local, 0, sizeof(local));
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof(local);
        if (socket == INVALID_SOCKET ||
            bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
            listen(socket, 4) != 0 ||
            getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) != 0)
            std::abort();
        port = ntohs(local.sin_port);
    }
};

// One exchange from the peer's side: the request is read whole (so that closing sends no
// reset), the response sent as far as the client takes it, then the connection closed.
void Serve(SOCKET listener, const uint8_t* data, size_t size) {
    if (!Wait(listener, false))
        std::abort(); // the client never connected
    SOCKET client = accept(listener, nullptr, nullptr);
    if (client == INVALID_SOCKET)
        std::abort();
    std::string request;
    while (request.find("\r\n\r\n") == std::string::npos) {
        char bytes[1024];
        if (!Wait(client, false))
            std::abort();
        const int received = recv(client, bytes, sizeof(bytes), 0);
        if (received <= 0)
            break;
        request.append(bytes, static_cast<size_t>(received));
    }
    size_t sent = 0;
    while (sent < size && Wait(client, true)) {
        const int piece = static_cast<int>(size - sent < 65536 ? size - sent : 65536);
        const int result = send(client, reinterpret_cast<const char*>(data) + sent, piece, 0);
        if (result <= 0)
            break; // the client gave up on the response
        sent += static_cast<size_t>(result);
    }
    closesocket(client);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Past the header limits every longer input is a body, which adds nothing.
    if (size > 2 * static_cast<size_t>(kHttpMaxHeaderBytes))
        return 0;
    static const Listener listener;
    static const std::string url = "http://127.0.0.1:" + std::to_string(listener.port) + "/";

    CHttpRequest request;
    if (!request.Get(url.c_str()))
        std::abort();
    Serve(listener.socket, data, size);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    while (!request.IsDone()) {
        if (std::chrono::steady_clock::now() > deadline)
            std::abort(); // the reader hangs on this response
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }

    const Expected expected = Expect(data, size);
    const uint8_t* body = nullptr;
    int32_t bodySize = 0;
    const int got = request.GetResult(&body, &bodySize);
    if (expected.fails) {
        if (got || request.state.load() != CHttpRequest::kFailed)
            std::abort();
        return 0;
    }
    if (!got || request.state.load() != CHttpRequest::kDone ||
        static_cast<size_t>(request.headers.GetLength()) != expected.headerBytes ||
        static_cast<size_t>(bodySize) != size - expected.headerBytes ||
        (bodySize > 0 && std::memcmp(body, data + expected.headerBytes, bodySize) != 0))
        std::abort();
    return 0;
}
