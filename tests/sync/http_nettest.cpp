// CHttpRequest against a loopback peer thread on 127.0.0.1. Every wait is bounded, so a
// fault shows as a failed expectation, never as a hung test.
#include "sync/http.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

// Bounds a peer's whole exchange, and also serves as the limit for WaitForRequest and the default
// for WaitDone.
const int kPeerDeadlineMs = 10000;

// Each successful WSAStartup needs one matching WSACleanup, so the destructor calls it only when
// the start succeeded.
class WinSockSession {
public:
    WinSockSession() {
        WSADATA data;
        started_ = WSAStartup(MAKEWORD(1, 1), &data) == 0;
    }
    ~WinSockSession() {
        if (started_)
            WSACleanup();
    }
    bool started() const { return started_; }

private:
    bool started_ = false;
};

// A pending connection, arrived data and a closed peer all count as readable, so this serves
// before accept as well as before recv. A timeout and a select error both return false.
bool WaitReadable(SOCKET s, int milliseconds) {
    fd_set readSet;
    FD_ZERO(&readSet);
    FD_SET(s, &readSet);
    timeval timeout;
    timeout.tv_sec = milliseconds / 1000;
    // tv_usec holds just the part below one second: 1500 ms becomes 1 s and 500000 us.
    timeout.tv_usec = (milliseconds % 1000) * 1000;
    // Winsock ignores the first argument of select, so 0 will do.
    return select(0, &readSet, nullptr, nullptr, &timeout) == 1;
}

// The counterpart for sending: true once the socket can take more bytes, false on timeout or
// error.
bool WaitWritable(SOCKET s, int milliseconds) {
    fd_set writeSet;
    FD_ZERO(&writeSet);
    FD_SET(s, &writeSet);
    timeval timeout;
    timeout.tv_sec = milliseconds / 1000;
    timeout.tv_usec = (milliseconds % 1000) * 1000;
    return select(0, nullptr, &writeSet, nullptr, &timeout) == 1;
}

// On success the caller owns the returned socket and must close it. On failure the socket is
// closed here and *port is left untouched.
SOCKET ListenOnLoopback(int* port) {
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET)
        return INVALID_SOCKET;
    sockaddr_in local;
    std::memset(&local, 0, sizeof(local));
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so tests do not collide over a fixed number;
    // getsockname below reads back which one it chose.
    local.sin_port = 0;
    int length = sizeof(local);
    if (bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        listen(listener, SOMAXCONN) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        closesocket(listener);
        return INVALID_SOCKET;
    }
    *port = ntohs(local.sin_port);
    return listener;
}

// The server side of one exchange: accepts one connection, reads the request (headers
// and the Content-Length body), then answers with fixed bytes and closes, or stays
// silent until the client goes away or the test stops it.
class LoopbackPeer {
public:
    explicit LoopbackPeer(std::string response, bool silent = false)
        : response_(std::move(response)), silent_(silent) {
        // The thread starts in the constructor body, when all members are initialized, including
        // the flags declared after thread_. It holds a pointer to this object, which therefore has
        // to stay in place until the thread is joined.
        listener_ = ListenOnLoopback(&port_);
        if (listener_ != INVALID_SOCKET)
            thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackPeer() {
        // The order matters: the flag ends the polling loops, the join waits for the thread, and
        // only then is the listener closed, since Serve may still be using it.
        stop_ = true;
        Join();
        if (listener_ != INVALID_SOCKET)
            closesocket(listener_);
    }

    bool listening() const { return listener_ != INVALID_SOCKET; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Does not ask the thread to stop; it waits for the exchange to run its course, within the
    // deadline. The joinable test lets the destructor call it again after a test already has.
    void Join() {
        if (thread_.joinable())
            thread_.join();
    }
    // Waits (bounded) until the whole request has arrived.
    bool WaitForRequest() const {
        for (int waited = 0; waited < kPeerDeadlineMs && !requestRead_; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return requestRead_;
    }
    // After Join: what the client sent, and whether it closed its end.
    const std::string& request() const { return request_; }
    bool clientClosed() const { return clientClosed_; }
    int connections() const { return connections_; }

private:
    void Serve() {
        // One deadline covers accepting, reading and answering together, so slow steps cannot add
        // up to several times the limit.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kPeerDeadlineMs);
        auto timeLeft = [&] {
            // Turns negative once the deadline has passed, which is why callers test for > 0.
            return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - std::chrono::steady_clock::now())
                                        .count());
        };
        // Waits in slices of 20 ms so that a stop request is noticed soon, even if no client ever
        // connects.
        while (!stop_ && timeLeft() > 0 && !WaitReadable(listener_, 20)) {
        }
        // The loop also ends on a stop or at the deadline, and then accept could block with nobody
        // there.
        if (stop_ || timeLeft() <= 0)
            return;
        SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            return;
        ++connections_;
        ReadRequest(client, timeLeft);
        // Set before the answer or the silence begins, so a test can act while the client is still
        // waiting for its response.
        requestRead_ = true;
        if (silent_)
            WaitForClientClose(client, timeLeft);
        else
            SendResponse(client, timeLeft);
        // For a response without Content-Length, closing the connection is what marks the end of
        // the body in HTTP/1.0.
        closesocket(client);
        // A second connection would be a restart that should have been refused.
        if (WaitReadable(listener_, 50)) {
            SOCKET extra = accept(listener_, nullptr, nullptr);
            if (extra != INVALID_SOCKET) {
                ++connections_;
                closesocket(extra);
            }
        }
    }

    template <typename TimeLeft>
    void ReadRequest(SOCKET client, TimeLeft timeLeft) {
        // npos stands for "headers not complete yet"; afterwards it holds the full request size in
        // bytes.
        size_t wanted = std::string::npos;
        while (!stop_ && timeLeft() > 0 && request_.size() < 1024 * 1024) {
            if (!WaitReadable(client, 20))
                continue;
            char bytes[4096];
            const int received = recv(client, bytes, sizeof(bytes), 0);
            // 0 is an orderly close and a negative value an error; both mean that the client is
            // gone.
            if (received <= 0) {
                clientClosed_ = true;
                return;
            }
            request_.append(bytes, static_cast<size_t>(received));
            // Searches the collected text and not just the new bytes, because the blank line may
            // be split across two receives.
            const size_t headerEnd = request_.find("\r\n\r\n");
            if (headerEnd == std::string::npos)
                continue;
            if (wanted == std::string::npos) {
                // Counts the four bytes of the blank line too. With headerEnd at 300 and a
                // Content-Length of 5, the request is complete at 300 + 4 + 5 = 309 bytes; without
                // that field it ends at 304.
                wanted = headerEnd + 4;
                const size_t field = request_.find("Content-Length: ");
                // A match behind headerEnd would be body text and is ignored. The field name with
                // its colon and space is 16 characters long, and stoul stops at the carriage
                // return after the digits.
                if (field != std::string::npos && field < headerEnd)
                    wanted += std::stoul(request_.substr(field + 16));
            }
            if (request_.size() >= wanted)
                return;
        }
    }

    template <typename TimeLeft>
    void SendResponse(SOCKET client, TimeLeft timeLeft) {
        size_t sent = 0;
        while (sent < response_.size() && timeLeft() > 0) {
            if (!WaitWritable(client, 20))
                continue;
            // Offers at most 64 KB at a time. send may accept less than that, so the position
            // advances by its result and not by the piece size.
            const size_t piece = std::min<size_t>(response_.size() - sent, 65536);
            const int result = send(client, response_.data() + sent, static_cast<int>(piece), 0);
            if (result <= 0)
                return; // the client gave up, as it should for an oversized response
            sent += static_cast<size_t>(result);
        }
    }

    // Anything the client still sends is read and dropped a byte at a time; a result of 0 or less
    // from recv is what reveals the close.
    template <typename TimeLeft>
    void WaitForClientClose(SOCKET client, TimeLeft timeLeft) {
        while (!stop_ && timeLeft() > 0) {
            if (!WaitReadable(client, 20))
                continue;
            char byte;
            if (recv(client, &byte, 1, 0) <= 0) {
                clientClosed_ = true;
                return;
            }
        }
    }

    std::string response_;
    bool silent_;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::thread thread_;
    // The flags and the counter are atomic because the test thread and the peer thread use them at
    // the same time.
    std::atomic<bool> stop_{false};
    std::atomic<bool> requestRead_{false};
    // A plain string filled by the peer thread. Joining that thread first is what makes its
    // contents visible to the test without a lock.
    std::string request_;
    std::atomic<bool> clientClosed_{false};
    std::atomic<int> connections_{0};
};

// Polls IsDone and not the state: after a Cancel the state changes at once, while the worker may
// still be running.
bool WaitDone(const CHttpRequest& request, int milliseconds = kPeerDeadlineMs) {
    for (int waited = 0; waited < milliseconds && !request.IsDone(); waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return request.IsDone() != 0;
}

// The marker text keeps "no result" apart from a successful but empty body. The explicit size
// preserves zero bytes within the body.
std::string ResultBody(CHttpRequest& request) {
    const uint8_t* data = nullptr;
    int32_t size = 0;
    if (!request.GetResult(&data, &size))
        return "<no result>";
    return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
}

// Compared byte for byte, so order, spacing and spelling all count. Host and the two POST fields
// follow these lines and are added by the cases themselves.
const char kCommonHeaders[] =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/vnd.ms-excel, "
    "application/msword, application/vnd.ms-powerpoint, */*\r\n"
    "Accept-Language: en-us\r\n"
    "Accept-Encoding: gzip, deflate\r\n"
    "User-Agent: Mozilla/4.0\r\n";

// The session is a fixture member and so outlives the peers and requests local to a test body:
// their sockets are closed before WSACleanup runs.
class HttpRequestNet : public ::testing::Test {
protected:
    WinSockSession session_;
};

struct RequestBytesCase {
    const char* name;
    const char* scheme; // in place of "http://" before "127.0.0.1:port"
    const char* path;   // what follows the port in the URL
    const char* body;
    // Passed separately because the body may contain zero bytes; a length of 0 makes the request a
    // GET even when body is not null.
    int32_t length;
    std::string expected;
};

TEST_F(HttpRequestNet, SendsTheExactRequestBytes) {
    ASSERT_TRUE(session_.started());
    const std::string common = kCommonHeaders;
    // The length is given explicitly because the text starts with a zero byte, where construction
    // from a plain C string would stop and give an empty string.
    const std::string binary("\x00\x01\xff\r\n", 5);
    const RequestBytesCase cases[] = {
        {"get with path and query", "http://", "/_trial/tiltora.php?a=1&b=two", nullptr, 0,
         "GET /_trial/tiltora.php?a=1&b=two HTTP/1.0\r\n" + common + "Host: 127.0.0.1\r\n\r\n"},
        {"url ending with the host sends /", "http://", "", nullptr, 0,
         "GET / HTTP/1.0\r\n" + common + "Host: 127.0.0.1\r\n\r\n"},
        {"scheme in capitals", "HTTP://", "/x", nullptr, 0,
         "GET /x HTTP/1.0\r\n" + common + "Host: 127.0.0.1\r\n\r\n"},
        {"post of binary bytes", "http://", "/_trial/bugreport.php", binary.data(), 5,
         "POST /_trial/bugreport.php HTTP/1.0\r\n" + common +
             "Content-type: application/octet-stream\r\nContent-Length: 5\r\n"
             "Host: 127.0.0.1\r\n\r\n" +
             binary},
        {"post with an empty body is a get", "http://", "/p", "unused", 0,
         "GET /p HTTP/1.0\r\n" + common + "Host: 127.0.0.1\r\n\r\n"},
    };
    for (const RequestBytesCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A new peer for each row, since one peer serves a single exchange.
        LoopbackPeer peer("HTTP/1.0 200 OK\r\n\r\nfine");
        ASSERT_TRUE(peer.listening());
        std::string url = peer.Url(row.path);
        url.replace(0, 7, row.scheme);
        CHttpRequest request;
        ASSERT_EQ(1, request.Start(url.c_str(), row.body, row.length));
        ASSERT_TRUE(WaitDone(request));
        // The request text may be read only after the peer thread has ended.
        peer.Join();
        EXPECT_EQ(row.expected, peer.request());
        EXPECT_EQ(CHttpRequest::kDone, request.state.load());
        EXPECT_EQ("fine", ResultBody(request));
    }
}

struct ResponseCase {
    const char* name;
    std::string response;
    // The rows use 2 for a finished request (kDone) and 3 for a failed one.
    int32_t state;
    std::string body; // checked when the state is 2
};

TEST_F(HttpRequestNet, HandlesResponsesAndPeersThatCloseEarly) {
    ASSERT_TRUE(session_.started());
    // The value alone has the length of the limit, so together with "X-Long: " the line is certain
    // to exceed it.
    const std::string longLine = "X-Long: " + std::string(kHttpMaxHeaderLine, 'a') + "\r\n";
    // A line of exactly the limit, its carriage return included.
    const std::string fullLine = "X-Full: " + std::string(kHttpMaxHeaderLine - 9, 'b') + "\r\n";
    // Many lines of 1010 bytes each, added until their sum passes the limit for all headers
    // together.
    std::string manyLines;
    while (manyLines.size() <= static_cast<size_t>(kHttpMaxHeaderBytes))
        manyLines += "X-Many: " + std::string(1000, 'c') + "\r\n";
    const std::string capBody(kHttpMaxBody, 'z');
    // The peer closes right after its fixed bytes, so a response that breaks off in the text is
    // also a connection closed early. The outcome then follows the last status line seen: the
    // cut-off 200 succeeds with an empty body, the cut-off 500 fails.
    const ResponseCase cases[] = {
        {"200 with a body", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", 2, "hello"},
        {"1.1 status line and bare line feeds", "HTTP/1.1 200 OK\n\nbody", 2, "body"},
        {"404 fails and the body is not read", "HTTP/1.0 404 Not Found\r\n\r\nmissing", 3, ""},
        {"a later status line is tested too", "HTTP/1.0 200 OK\r\nHTTP/1.0 302 Moved\r\n\r\n", 3,
         ""},
        {"closed mid-headers after 200", "HTTP/1.0 200 OK\r\nContent-Le", 2, ""},
        {"closed mid-headers after 500", "HTTP/1.0 500 Oops\r\nServer: x", 3, ""},
        {"closed mid-body keeps what arrived", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nabc",
         2, "abc"},
        {"no status line is accepted", "X-Note: none\r\n\r\nraw", 2, "raw"},
        {"header line at the limit", "HTTP/1.0 200 OK\r\n" + fullLine + "\r\nok", 2, "ok"},
        {"header line over the limit", "HTTP/1.0 200 OK\r\n" + longLine + "\r\nok", 3, ""},
        {"header bytes over the limit", "HTTP/1.0 200 OK\r\n" + manyLines + "\r\nok", 3, ""},
        {"body at the cap", "HTTP/1.0 200 OK\r\n\r\n" + capBody, 2, capBody},
        {"body over the cap", "HTTP/1.0 200 OK\r\n\r\n" + capBody + "!", 3, ""},
    };
    for (const ResponseCase& row : cases) {
        SCOPED_TRACE(row.name);
        LoopbackPeer peer(row.response);
        ASSERT_TRUE(peer.listening());
        CHttpRequest request;
        ASSERT_EQ(1, request.Get(peer.Url("/r").c_str()));
        ASSERT_TRUE(WaitDone(request));
        EXPECT_EQ(row.state, request.state.load());
        if (row.state == CHttpRequest::kDone) {
            const std::string body = ResultBody(request);
            // Size and content are checked apart, and the content through EXPECT_TRUE, so a
            // mismatch in a body at the cap does not print it whole.
            EXPECT_EQ(row.body.size(), body.size());
            EXPECT_TRUE(row.body == body);
        } else {
            const uint8_t* data = nullptr;
            int32_t size = 0;
            EXPECT_EQ(0, request.GetResult(&data, &size));
        }
    }
}

TEST_F(HttpRequestNet, CancelOfAFinishedRequestCountsAsFailed) {
    ASSERT_TRUE(session_.started());
    LoopbackPeer peer("HTTP/1.0 200 OK\r\n\r\ndata");
    ASSERT_TRUE(peer.listening());
    CHttpRequest request;
    ASSERT_EQ(1, request.Get(peer.Url("/").c_str()));
    ASSERT_TRUE(WaitDone(request));
    ASSERT_EQ(CHttpRequest::kDone, request.state.load());
    // The worker has already ended, so there is nothing left to stop; the call withdraws the
    // result, and the state becomes kFailed and not kCancelled.
    request.Cancel();
    EXPECT_EQ(CHttpRequest::kFailed, request.state.load());
    EXPECT_EQ("<no result>", ResultBody(request));
}

TEST_F(HttpRequestNet, CancelAgainstASilentPeerEndsTheRequest) {
    ASSERT_TRUE(session_.started());
    LoopbackPeer peer("", true);
    ASSERT_TRUE(peer.listening());
    CHttpRequest request;
    // With a body of 3 bytes, the peer reports the request as read only after the body has come in
    // as well as the headers.
    ASSERT_EQ(1, request.Start(peer.Url("/slow").c_str(), "abc", 3));
    // Makes sure that the cancel hits a request already sent and waiting for its answer, not one
    // still connecting.
    ASSERT_TRUE(peer.WaitForRequest());
    EXPECT_EQ(CHttpRequest::kRunning, request.state.load());
    EXPECT_EQ(0u, request.IsDone());
    request.Cancel();
    // The state changes within Cancel itself; the WaitDone that follows waits for the worker to
    // end, which must not overwrite kCancelled.
    EXPECT_EQ(CHttpRequest::kCancelled, request.state.load());
    ASSERT_TRUE(WaitDone(request));
    EXPECT_EQ(CHttpRequest::kCancelled, request.state.load());
    EXPECT_EQ("<no result>", ResultBody(request));
    // Lets the peer finish noticing the close before its flag is read.
    peer.Join();
    EXPECT_TRUE(peer.clientClosed()); // the worker closed its socket on the way out
}

TEST_F(HttpRequestNet, ConnectionsThatCannotBeMadeFail) {
    ASSERT_TRUE(session_.started());
    // A port that had a listener a moment ago: nothing accepts there now.
    int closedPort = 0;
    const SOCKET listener = ListenOnLoopback(&closedPort);
    ASSERT_NE(INVALID_SOCKET, listener);
    closesocket(listener);
    const std::string refused = "http://127.0.0.1:" + std::to_string(closedPort) + "/";
    // The first pointer refers into the string refused, which has to live as long as this array.
    // Port 70000 is above the 16-bit maximum of 65535; cut to 16 bits it would become 4464, a
    // valid port.
    const char* const urls[] = {
        refused.c_str(),       "ftp://127.0.0.1/file",    "https://127.0.0.1/",
        "http://127.0.0.1:0/", "http://127.0.0.1:70000/",
    };
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        CHttpRequest request;
        // Get returns 1 even for these URLs, so a caller learns of the failure from the state and
        // not from the return value.
        ASSERT_EQ(1, request.Get(url));
        ASSERT_TRUE(WaitDone(request));
        EXPECT_EQ(CHttpRequest::kFailed, request.state.load());
    }
}

TEST_F(HttpRequestNet, PathsThatWouldBreakTheRequestLineAreNotSent) {
    ASSERT_TRUE(session_.started());
    // A space or tab would split the request line, and a line break would let the rest of the path
    // pass as a header of its own.
    const char* const paths[] = {"/a b", "/a\r\nX-Injected: 1", "/tab\there"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        // This peer would answer with a 200, so kFailed has to come from the request's own
        // refusal. If no connection arrives, the peer's destructor ends its wait.
        LoopbackPeer peer("HTTP/1.0 200 OK\r\n\r\n");
        ASSERT_TRUE(peer.listening());
        CHttpRequest request;
        ASSERT_EQ(1, request.Get(peer.Url(path).c_str()));
        ASSERT_TRUE(WaitDone(request));
        EXPECT_EQ(CHttpRequest::kFailed, request.state.load());
    }
}

TEST_F(HttpRequestNet, NoRestartUntilTheWorkerHasEnded) {
    ASSERT_TRUE(session_.started());
    LoopbackPeer silent("", true);
    ASSERT_TRUE(silent.listening());
    CHttpRequest request;
    ASSERT_EQ(1, request.Get(silent.Url("/first").c_str()));
    ASSERT_TRUE(silent.WaitForRequest());
    // The refused start must leave the running request as it was, hence the state check after it.
    EXPECT_EQ(0, request.Get(silent.Url("/second").c_str()));
    EXPECT_EQ(CHttpRequest::kRunning, request.state.load());

    // Cancelled, the request has left state 1 at once, but its worker is still inside
    // its 100 ms wait: a start now would share the socket and buffers with it.
    request.Cancel();
    EXPECT_EQ(0, request.Get(silent.Url("/third").c_str()));
    ASSERT_TRUE(WaitDone(request));
    silent.Join();
    // The peer looks for a further connection for 50 ms after the first has ended; a count of 1
    // shows that neither refused start reached it.
    EXPECT_EQ(1, silent.connections());
    // Position 0 means that the request begins with this text, so the URL of a refused start did
    // not replace the first.
    EXPECT_EQ(0u, silent.request().find("GET /first "));

    LoopbackPeer answering("HTTP/1.0 200 OK\r\n\r\nagain");
    ASSERT_TRUE(answering.listening());
    // The same object can be started again once IsDone reports the end of the worker, and the
    // earlier cancel leaves no trace in the new state or result.
    ASSERT_EQ(1, request.Get(answering.Url("/fourth").c_str()));
    ASSERT_TRUE(WaitDone(request));
    EXPECT_EQ(CHttpRequest::kDone, request.state.load());
    EXPECT_EQ("again", ResultBody(request));
}

TEST_F(HttpRequestNet, DestructorStopsAndJoinsARunningWorker) {
    ASSERT_TRUE(session_.started());
    LoopbackPeer peer("", true);
    ASSERT_TRUE(peer.listening());
    // Held by pointer so that the test decides when the destructor runs, while the peer is still
    // there to watch.
    auto request = std::make_unique<CHttpRequest>();
    ASSERT_EQ(1, request->Get(peer.Url("/wait").c_str()));
    ASSERT_TRUE(peer.WaitForRequest());
    request.reset(); // must not return before the worker has let go of the object
    peer.Join();
    // True only if the peer saw the connection end; a worker left waiting would have kept it
    // silent until the deadline, with the flag still false.
    EXPECT_TRUE(peer.clientClosed());
}

} // namespace
