// The HTTP/1.0 client: one GET or POST per start, run on a worker thread of its own over a
// non-blocking socket. The network jobs post the sync messages with it and poll its state;
// the crash and error reports upload their text with it. The whole response body is kept
// in memory.
#pragma once

#include "core/bytebuffer.h"
#include "platform/win32/threads.h"
#include "platform/winsock/winsock.h"

#include <atomic>
#include <cstdint>

// A response is refused (the request fails) when one header line, all the header bytes
// together, or the body grow past these. The largest real message (a level pack) is far
// below the body cap.
constexpr int32_t kHttpMaxHeaderLine = 8 * 1024;
constexpr int32_t kHttpMaxHeaderBytes = 64 * 1024;
constexpr int32_t kHttpMaxBody = 16 * 1024 * 1024;

// The parts of a URL, as the request needs them. Longer parts are cut to these sizes
// (less the terminating NUL).
struct SHttpUrl {
    char scheme[20];
    char host[256];
    char path[1024];
    int port;
};

// scheme "://" host [":" port] path. Without ':' the scheme is "HTTP"; the port is 80
// unless the host gives one (its leading digits, 0 when there are none).
void Http_SplitUrl(const char* url, SHttpUrl* parts);

class CHttpRequest {
public:
    enum {
        kIdle = 0,
        kRunning = 1,
        kDone = 2,
        kFailed = 3,
        kCancelled = 4,
    };

    // Written by the worker and by Cancel, read by the polling job without a lock.
    std::atomic<int32_t> state;
    CByteBuffer body;
    CByteBuffer headers;
    HANDLE thread;
    HANDLE mutex;
    std::atomic<uint32_t> ended; // the worker has returned from its work
    std::atomic<uint32_t> done;  // the worker has finished with the object (set last)
    char* url;
    CByteBuffer requestBody;
    sockaddr_in address;
    SOCKET socket;

    CHttpRequest();
    // A request still running is cancelled; the worker is waited for before anything is
    // freed.
    ~CHttpRequest();
    CHttpRequest(const CHttpRequest&) = delete;
    CHttpRequest& operator=(const CHttpRequest&) = delete;

    // A POST of length bytes when body is given and length > 0, else a GET. 1 when the
    // worker runs; 0 when refused (a worker of an earlier start has not ended yet) or when
    // the start failed (state 3).
    int Start(const char* url, const void* body, int32_t length);
    int Get(const char* url);
    // A running request becomes cancelled (4); any other becomes failed (3).
    void Cancel();
    // With state 2, the body (owned by the request) and 1; else 0.
    int GetResult(const uint8_t** data, int32_t* size);
    uint32_t IsDone() const { return done.load(); }

    // The worker's whole exchange; called by the worker thread only.
    void Run();

private:
    int StartThread();
    // 1 when the socket is ready (or the request has stopped), 0 on a socket error.
    int WaitSocket(bool read, bool write);
    // length when everything went (or the request stopped on the way), -1 on an error.
    int SendAll(const void* data, int32_t length);
    void Fail();
    // Cancelled, or failed by a second Cancel: the worker stops at its next check.
    bool Stopped() const { return state.load() != kRunning; }
    bool Connect(const SHttpUrl& parts);
    bool SendRequest(const SHttpUrl& parts);
    bool ReadHeaders();
    bool CheckStatus() const;
    bool ReadBody();
    void CloseSocket();
    void Finish();
    void JoinWorker();
};
