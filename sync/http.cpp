#include "sync/http.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// WinSock is started once, by the first request ever started, and never cleaned up.
std::mutex gStartLock;
uint32_t gStartedRequests = 0;

bool StartWinSockOnce() {
    std::lock_guard<std::mutex> hold(gStartLock);
    if (gStartedRequests == 0) {
        WSADATA data;
        if (WSAStartup(MAKEWORD(1, 1), &data) != 0)
            return false;
    }
    ++gStartedRequests;
    return true;
}

const char kAcceptLine[] = "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
                           "application/vnd.ms-excel, application/msword, "
                           "application/vnd.ms-powerpoint, */*\r\n";

bool IsHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == ':';
}

// Copies at most capacity - 1 characters and terminates.
void CopyCut(char* target, size_t capacity, const char* source, size_t length) {
    if (length > capacity - 1)
        length = capacity - 1;
    std::memcpy(target, source, length);
    target[length] = 0;
}

// Leading decimal digits; saturates above any port so that long digit runs cannot wrap.
int LeadingNumber(const char* text, const char* end) {
    int value = 0;
    for (; text < end && *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > 1000000)
            value = 1000000;
    }
    return value;
}

bool EqualsNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return *a == *b;
}

bool StartsWith(const uint8_t* line, size_t length, const char* prefix) {
    const size_t prefixLength = std::strlen(prefix);
    return length >= prefixLength && std::memcmp(line, prefix, prefixLength) == 0;
}

// The path goes into the request line as it stands: a space or a control character
// would end the line early or start a header of its own.
bool IsSendablePath(const char* path) {
    for (; *path; ++path) {
        const unsigned char c = static_cast<unsigned char>(*path);
        if (c <= 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

// Appends with a block that at least doubles, so that a body arriving 1 KiB at a time is
// not copied over and over (the buffer itself grows to exactly what is needed).
bool AppendGrowing(CByteBuffer& buffer, const void* bytes, int32_t n) {
    const int64_t needed = static_cast<int64_t>(buffer.GetLength()) + n + 1;
    if (needed > buffer.capacity) {
        int64_t grown = static_cast<int64_t>(buffer.capacity) * 2;
        if (grown < 256)
            grown = 256;
        if (grown < needed)
            grown = needed;
        if (grown > 0x7fffffff)
            grown = needed;
        if (grown > 0x7fffffff || !buffer.Reserve(static_cast<int32_t>(grown)))
            return false;
    }
    return buffer.Append(bytes, n) != 0;
}

// A dotted address as it is, else the first address of the name; INADDR_NONE when
// neither works. Network byte order.
ULONG Http_ResolveHost(const char* name) {
    const unsigned long dotted = inet_addr(name);
    if (dotted != INADDR_NONE)
        return static_cast<ULONG>(dotted);
    const hostent* host = gethostbyname(name);
    if (!host || host->h_addrtype != AF_INET || host->h_length != 4 || !host->h_addr_list ||
        !host->h_addr_list[0])
        return INADDR_NONE;
    ULONG address;
    std::memcpy(&address, host->h_addr_list[0], sizeof(address));
    return address;
}

DWORD WINAPI Http_ThreadProc(LPVOID parameter) {
    static_cast<CHttpRequest*>(parameter)->Run();
    return 0;
}

} // namespace

void Http_SplitUrl(const char* url, SHttpUrl* parts) {
    std::memset(parts, 0, sizeof(*parts));
    parts->port = 80;
    const char* rest = url;
    const char* colon = std::strchr(url, ':');
    if (colon) {
        CopyCut(parts->scheme, sizeof(parts->scheme), url, static_cast<size_t>(colon - url));
        rest = colon + 1;
    } else {
        CopyCut(parts->scheme, sizeof(parts->scheme), "HTTP", 4);
    }
    if (rest[0] == '/' && rest[1] == '/')
        rest += 2;
    const char* hostEnd = rest;
    while (*hostEnd && IsHostCharacter(*hostEnd))
        ++hostEnd;
    CopyCut(parts->host, sizeof(parts->host), rest, static_cast<size_t>(hostEnd - rest));
    CopyCut(parts->path, sizeof(parts->path), hostEnd, std::strlen(hostEnd));
    char* portColon = std::strchr(parts->host, ':');
    if (portColon) {
        parts->port = LeadingNumber(portColon + 1, portColon + std::strlen(portColon));
        *portColon = 0;
    }
}

CHttpRequest::CHttpRequest()
    : state(kIdle), thread(nullptr), mutex(nullptr), ended(0), done(0), url(nullptr),
      socket(INVALID_SOCKET) {
    std::memset(&address, 0, sizeof(address));
}

CHttpRequest::~CHttpRequest() {
    // Nobody will poll this request again: a worker still at work is told to stop (it
    // notices within one 100 ms wait) and is waited for, so it never touches freed memory.
    if (thread && !done.load()) {
        int32_t running = kRunning;
        state.compare_exchange_strong(running, kCancelled);
    }
    JoinWorker();
    if (mutex)
        CloseHandle(mutex);
    CloseSocket();
    std::free(url);
}

void CHttpRequest::JoinWorker() {
    if (!thread)
        return;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    thread = nullptr;
}

int CHttpRequest::Start(const char* newUrl, const void* newBody, int32_t length) {
    if (state.load() == kRunning)
        return 0;
    // A cancelled request leaves state 1 at once, but its worker may still be waiting on
    // the socket: the buffers, the socket and the URL are its until it has finished.
    if (thread && !done.load())
        return 0;
    if (!newUrl)
        return 0;
    if (!StartWinSockOnce())
        return 0;
    JoinWorker();
    state = kRunning;
    done = 0;
    ended = 0;
    std::free(url);
    url = strdup(newUrl);
    requestBody.Clear();
    const bool copied = url && (!newBody || requestBody.Append(newBody, length));
    if (!copied) {
        std::free(url);
        url = nullptr;
        state = kFailed;
        done = 1; // nothing runs, so nothing is left to wait for
        return 0;
    }
    return StartThread();
}

int CHttpRequest::Get(const char* newUrl) {
    return Start(newUrl, nullptr, 0);
}

int CHttpRequest::StartThread() {
    if (mutex)
        CloseHandle(mutex);
    mutex = CreateMutexA(nullptr, FALSE, nullptr);
    if (mutex)
        thread = CreateThread(nullptr, 0, Http_ThreadProc, this, 0, nullptr);
    if (!mutex || !thread) {
        std::free(url);
        url = nullptr;
        state = kFailed;
        done = 1;
        return 0;
    }
    return 1;
}

void CHttpRequest::Cancel() {
    const HANDLE held = mutex;
    const bool locked = held && WaitForSingleObject(held, INFINITE) == WAIT_OBJECT_0;
    int32_t running = kRunning;
    if (!state.compare_exchange_strong(running, kCancelled))
        state = kFailed; // a request that had already finished counts as failed
    if (locked)
        ReleaseMutex(held);
}

int CHttpRequest::GetResult(const uint8_t** data, int32_t* size) {
    const HANDLE held = mutex;
    const bool locked = held && WaitForSingleObject(held, INFINITE) == WAIT_OBJECT_0;
    int result = 0;
    if (state.load() == kDone && data && size) {
        *data = body.GetData();
        *size = body.GetLength();
        result = 1;
    }
    if (locked)
        ReleaseMutex(held);
    return result;
}

int CHttpRequest::WaitSocket(bool read, bool write) {
    if (state.load() != kRunning)
        return 1;
    for (;;) {
        fd_set readSet, writeSet, errorSet;
        FD_ZERO(&readSet);
        FD_ZERO(&writeSet);
        FD_ZERO(&errorSet);
        if (read)
            FD_SET(socket, &readSet);
        if (write)
            FD_SET(socket, &writeSet);
        FD_SET(socket, &errorSet);
        timeval timeout;
        timeout.tv_sec = 0;
        timeout.tv_usec = 100000;
        const int ready =
            select(0, read ? &readSet : nullptr, write ? &writeSet : nullptr, &errorSet, &timeout);
        if (ready == SOCKET_ERROR || FD_ISSET(socket, &errorSet))
            return 0;
        if ((read && FD_ISSET(socket, &readSet)) || (write && FD_ISSET(socket, &writeSet)))
            return 1;
        if (ready == 0 && state.load() != kRunning)
            return 1;
    }
}

int CHttpRequest::SendAll(const void* data, int32_t length) {
    const char* next = static_cast<const char*>(data);
    int32_t remaining = length;
    while (remaining > 0 && state.load() == kRunning) {
        WaitSocket(false, true);
        const int sent = send(socket, next, remaining, 0);
        if (sent < 1)
            return -1;
        next += sent;
        remaining -= sent;
    }
    return length;
}

void CHttpRequest::Fail() {
    int32_t running = kRunning;
    state.compare_exchange_strong(running, kFailed);
}

void CHttpRequest::CloseSocket() {
    if (socket == INVALID_SOCKET)
        return;
    closesocket(socket);
    socket = INVALID_SOCKET;
}

bool CHttpRequest::Connect(const SHttpUrl& parts) {
    socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET) {
        Fail();
        return false;
    }
    if (Stopped())
        return false;
    u_long nonBlocking = 1;
    if (ioctlsocket(socket, FIONBIO, &nonBlocking) != 0 || parts.port < 1 || parts.port > 65535) {
        Fail();
        return false;
    }
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(parts.port));
    address.sin_addr.s_addr = Http_ResolveHost(parts.host);
    if (address.sin_addr.s_addr == INADDR_NONE) {
        Fail();
        return false;
    }
    if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        if (WSAGetLastError() != WSAEWOULDBLOCK || !WaitSocket(false, true)) {
            Fail();
            return false;
        }
    }
    return !Stopped();
}

bool CHttpRequest::SendRequest(const SHttpUrl& parts) {
    const bool post = requestBody.GetLength() > 0;
    CByteBuffer text;
    char contentLength[48];
    std::snprintf(contentLength, sizeof(contentLength), "Content-Length: %ld\r\n",
                  static_cast<long>(requestBody.GetLength()));
    const bool built = text.AppendString(post ? "POST " : "GET ") &&
                       text.AppendString(parts.path) && text.AppendString(" HTTP/1.0\r\n") &&
                       text.AppendString(kAcceptLine) &&
                       text.AppendString("Accept-Language: en-us\r\n") &&
                       text.AppendString("Accept-Encoding: gzip, deflate\r\n") &&
                       text.AppendString("User-Agent: Mozilla/4.0\r\n") &&
                       (!post || (text.AppendString("Content-type: application/octet-stream\r\n") &&
                                  text.AppendString(contentLength))) &&
                       text.AppendString("Host: ") && text.AppendString(parts.host) &&
                       text.AppendString("\r\n\r\n");
    if (!built || SendAll(text.GetData(), text.GetLength()) == -1) {
        Fail();
        return false;
    }
    if (Stopped())
        return false;
    if (post) {
        if (SendAll(requestBody.GetData(), requestBody.GetLength()) == -1) {
            Fail();
            return false;
        }
        if (Stopped())
            return false;
    }
    return true;
}

bool CHttpRequest::ReadHeaders() {
    headers.Clear();
    int32_t lineLength = 0;   // bytes since the last line feed
    bool lineHasText = false; // anything but carriage returns since the last line feed
    for (;;) {
        WaitSocket(true, false);
        char byte;
        const int received = recv(socket, &byte, 1, 0);
        if (Stopped())
            return false;
        if (received <= 0)
            return true; // the headers end where the peer stopped
        if (!AppendGrowing(headers, &byte, 1)) {
            Fail();
            return false;
        }
        if (byte == '\n') {
            if (!lineHasText)
                return true;
            lineLength = 0;
            lineHasText = false;
            continue;
        }
        ++lineLength;
        if (byte != '\r')
            lineHasText = true;
        if (lineLength > kHttpMaxHeaderLine || headers.GetLength() > kHttpMaxHeaderBytes) {
            Fail();
            return false;
        }
    }
}

// Every status line must say 200. A response without one is accepted. Content-Length and
// Transfer-Encoding are known names whose values are not used: the body runs to the end
// of the connection.
bool CHttpRequest::CheckStatus() const {
    const uint8_t* line = headers.GetData();
    const uint8_t* end = line + headers.GetLength();
    while (line && line < end) {
        const uint8_t* lineEnd = static_cast<const uint8_t*>(std::memchr(line, '\n', end - line));
        if (!lineEnd)
            lineEnd = end;
        const size_t length = static_cast<size_t>(lineEnd - line);
        if (StartsWith(line, length, "HTTP/1.")) {
            const char* status = reinterpret_cast<const char*>(line) + 9;
            const char* statusEnd = reinterpret_cast<const char*>(lineEnd);
            if (status > statusEnd || LeadingNumber(status, statusEnd) != 200)
                return false;
        }
        line = lineEnd + 1;
    }
    return true;
}

bool CHttpRequest::ReadBody() {
    body.Clear();
    char chunk[1024];
    for (;;) {
        WaitSocket(true, false);
        const int received = recv(socket, chunk, sizeof(chunk), 0);
        if (Stopped())
            return false;
        if (received <= 0)
            return true; // closed, or a receive error: done with what arrived
        if (received > kHttpMaxBody - body.GetLength() || !AppendGrowing(body, chunk, received)) {
            Fail();
            return false;
        }
    }
}

void CHttpRequest::Finish() {
    CloseSocket();
    std::free(url);
    url = nullptr;
    ended = 1;
    done = 1; // last: from here on the owner may restart or destroy the request
}

void CHttpRequest::Run() {
    SHttpUrl parts;
    Http_SplitUrl(url, &parts);
    if (parts.path[0] == 0)
        CopyCut(parts.path, sizeof(parts.path), "/", 1);
    if (!EqualsNoCase(parts.scheme, "http") || !IsSendablePath(parts.path)) {
        Fail();
    } else if (Connect(parts) && SendRequest(parts) && ReadHeaders()) {
        if (!CheckStatus()) {
            Fail();
        } else if (ReadBody()) {
            // Done only when nobody cancelled meanwhile.
            CloseSocket();
            int32_t running = kRunning;
            state.compare_exchange_strong(running, kDone);
        }
    }
    Finish();
}
