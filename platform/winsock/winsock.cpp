/*
 * Implements the WinSock 1.1 calls for TCP over IPv4 on top of the PosixSocket functions, which
 * report errno values that are translated here to WSAE* codes. A call first checks that WSAStartup
 * has run and, where it takes a socket, that the handle is in gSockets; it then works on the
 * descriptor and leaves any failure in the thread's last error. A non-blocking connect spans
 * several calls: connect marks it pending, select settles it and stores its outcome, and
 * getsockopt with SO_ERROR hands that outcome over once. The address and byte-order helpers at the
 * end need no startup.
 */
#include "platform/winsock/winsock.h"

#include "platform/winsock/winsockposix.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

// What WinSock keeps per socket beyond the descriptor: a non-blocking connect that has
// not yet been reported by select, and its outcome for SO_ERROR.
struct SocketRecord {
    bool connectPending = false;
    int connectError = 0; // WSAE* code of a failed connect, until read with SO_ERROR
};

// Guards gStartupCount and gSockets. The mutex is not recursive, so code holding it must not call
// CheckSocket, CheckStarted, IsConnectPending or SettleConnect. Connect, accept, send, receive and
// poll run without it, so a thread blocked in one of them does not stop the others.
std::mutex gSocketLock;
// Successful WSAStartup calls not yet matched by WSACleanup; the sockets are released when it
// falls back to 0.
int gStartupCount = 0;
// Holds an entry for each open socket made by socket() or accept(). A descriptor that is not a key
// here is refused with WSAENOTSOCK, even if the process has it open for something else.
std::map<SOCKET, SocketRecord> gSockets;

// One value per thread, so a failure on one thread cannot replace the code another is about to
// read. Successful calls do not reset it, so it has meaning only after a call has reported
// failure.
thread_local int tLastError = 0;

// Zero must map to zero: getsockopt and SettleEntry pass a pending error through here, where 0
// means that there is none. An errno without a case becomes WSASYSCALLFAILURE, so an unknown
// failure is never taken for success.
int ErrorFromErrno(int error) {
    switch (error) {
    case 0:
        return 0;
    case EINTR:
        return WSAEINTR;
    case EBADF:
    case ENOTSOCK:
        return WSAENOTSOCK;
    case EACCES:
    case EPERM:
        return WSAEACCES;
    case EFAULT:
        return WSAEFAULT;
    case EINVAL:
        return WSAEINVAL;
    case EMFILE:
    case ENFILE:
        return WSAEMFILE;
#if EAGAIN != EWOULDBLOCK
    case EAGAIN:
#endif
    case EWOULDBLOCK:
    case EINPROGRESS: // a non-blocking connect under way
        return WSAEWOULDBLOCK;
    case EALREADY:
        return WSAEALREADY;
    case EDESTADDRREQ:
        return WSAEDESTADDRREQ;
    case EMSGSIZE:
        return WSAEMSGSIZE;
    case EPROTOTYPE:
        return WSAEPROTOTYPE;
    case ENOPROTOOPT:
        return WSAENOPROTOOPT;
    case EPROTONOSUPPORT:
        return WSAEPROTONOSUPPORT;
    case EOPNOTSUPP:
        return WSAEOPNOTSUPP;
    case EAFNOSUPPORT:
        return WSAEAFNOSUPPORT;
    case EADDRINUSE:
        return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
        return WSAEADDRNOTAVAIL;
    case ENETDOWN:
        return WSAENETDOWN;
    case ENETUNREACH:
        return WSAENETUNREACH;
    case ENETRESET:
        return WSAENETRESET;
    case ECONNABORTED:
        return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: // the peer is gone; WinSock reports the reset, not a local shutdown
        return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM:
        return WSAENOBUFS;
    case EISCONN:
        return WSAEISCONN;
    case ENOTCONN:
        return WSAENOTCONN;
    case ETIMEDOUT:
        return WSAETIMEDOUT;
    case ECONNREFUSED:
        return WSAECONNREFUSED;
    case EHOSTDOWN:
        return WSAEHOSTDOWN;
    case EHOSTUNREACH:
        return WSAEHOSTUNREACH;
    default:
        return WSASYSCALLFAILURE;
    }
}

// Lets a function that returns int fail in one statement. Functions returning SOCKET, a pointer or
// bool set tLastError themselves, because their failure value is a different one.
int FailWith(int wsaError) {
    tLastError = wsaError;
    return SOCKET_ERROR;
}

// Checks WSAStartup and that s is one of our sockets; sets the error when not.
bool CheckSocket(SOCKET s) {
    // The answer holds only for the moment of the check, as the lock is released on return. Later
    // steps that need the record therefore look it up again and accept that it may be gone.
    std::lock_guard<std::mutex> hold(gSocketLock);
    if (gStartupCount == 0) {
        tLastError = WSANOTINITIALISED;
        return false;
    }
    if (gSockets.find(s) == gSockets.end()) {
        tLastError = WSAENOTSOCK;
        return false;
    }
    return true;
}

bool CheckStarted() {
    std::lock_guard<std::mutex> hold(gSocketLock);
    if (gStartupCount == 0) {
        tLastError = WSANOTINITIALISED;
        return false;
    }
    return true;
}

// A SOCKET here is the POSIX descriptor itself, cast by socket() and accept(), so the way back is
// a plain cast.
int Descriptor(SOCKET s) {
    return static_cast<int>(s);
}

bool ReadInetAddress(const sockaddr* name, int namelen, uint32_t* address, uint16_t* port) {
    if (!name || namelen < static_cast<int>(sizeof(sockaddr_in))) {
        tLastError = WSAEFAULT;
        return false;
    }
    // Copied rather than read through a cast pointer, so the caller's buffer needs no particular
    // alignment. Address and port stay in network byte order all the way to PosixSocket.
    sockaddr_in inet;
    std::memcpy(&inet, name, sizeof(inet));
    if (inet.sin_family != AF_INET) {
        tLastError = WSAEAFNOSUPPORT;
        return false;
    }
    *address = inet.sin_addr.s_addr;
    *port = inet.sin_port;
    return true;
}

bool WriteInetAddress(sockaddr* name, int* namelen, uint32_t address, uint16_t port) {
    if (!name || !namelen || *namelen < static_cast<int>(sizeof(sockaddr_in))) {
        tLastError = WSAEFAULT;
        return false;
    }
    sockaddr_in inet;
    // Clears the padding of sockaddr_in too, so no stack bytes reach the caller.
    std::memset(&inet, 0, sizeof(inet));
    inet.sin_family = AF_INET;
    inet.sin_port = port;
    inet.sin_addr.s_addr = address;
    std::memcpy(name, &inet, sizeof(inet));
    *namelen = sizeof(sockaddr_in);
    return true;
}

// One part of a dotted address: decimal, octal with a leading 0, hex with 0x.
const char* ParseAddressPart(const char* text, uint64_t* value) {
    // A lone "0" is read as octal and gives 0, "010" gives 8 and "0x10" gives 16. Returns the
    // position after the last digit, or nullptr for a part without digits, such as "0x".
    uint64_t base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    } else if (text[0] == '0') {
        base = 8;
    }
    const char* start = text;
    uint64_t result = 0;
    for (;; ++text) {
        const char c = *text;
        uint64_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint64_t>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<uint64_t>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<uint64_t>(c - 'A' + 10);
        else
            break;
        // Refuses 8 and 9 in an octal part: "08" is an error, not 8.
        if (digit >= base)
            return nullptr;
        result = result * base + digit;
        // Tested after each digit, so the 64-bit result cannot wrap however long the text is.
        if (result > 0xffffffffULL)
            return nullptr;
    }
    if (text == start)
        return nullptr;
    *value = result;
    return text;
}

// The hostent of the last gethostbyname on this thread.
struct HostEntryStorage {
    // The entry's pointers lead into this same structure, so a result stays valid only until the
    // next gethostbyname on the same thread, and a caller must copy what it wants to keep. The
    // address list has one slot more than the addresses for its closing null pointer.
    static const int kMaxAddresses = 16;
    hostent entry;
    char name[256];
    char* aliases[1];
    uint32_t addresses[kMaxAddresses];
    char* addressList[kMaxAddresses + 1];
};
thread_local HostEntryStorage tHostEntry;

} // namespace

int __WSAFDIsSet(SOCKET s, fd_set* set) {
    // The second bound keeps the scan inside the array even when the set was never initialised and
    // fd_count holds a wild value.
    for (u_int i = 0; i < set->fd_count && i < FD_SETSIZE; ++i) {
        if (set->fd_array[i] == s)
            return 1;
    }
    return 0;
}

void WinSock_FdSetAdd(SOCKET s, fd_set* set) {
    // A socket already present is not added twice, and one that finds the set full is dropped
    // without an error.
    if (__WSAFDIsSet(s, set) || set->fd_count >= FD_SETSIZE)
        return;
    set->fd_array[set->fd_count++] = s;
}

void WinSock_FdSetRemove(SOCKET s, fd_set* set) {
    for (u_int i = 0; i < set->fd_count && i < FD_SETSIZE; ++i) {
        if (set->fd_array[i] == s) {
            // Closes the gap by moving the later sockets down, since the valid entries must be the
            // first fd_count ones.
            for (u_int j = i + 1; j < set->fd_count; ++j)
                set->fd_array[j - 1] = set->fd_array[j];
            --set->fd_count;
            return;
        }
    }
}

int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
    // The major version is in the low byte: 2.2 arrives as 0x0202 and is granted 1.1, while 1.0
    // arrives as 0x0001 and is refused. Errors are returned directly and leave tLastError alone.
    const BYTE major = static_cast<BYTE>(wVersionRequested & 0xff);
    const BYTE minor = static_cast<BYTE>(wVersionRequested >> 8);
    if (!lpWSAData)
        return WSAEFAULT;
    // This layer provides 1.1; a caller asking for more is given 1.1, one asking for
    // less is refused.
    if (major < 1 || (major == 1 && minor < 1))
        return WSAVERNOTSUPPORTED;
    std::memset(lpWSAData, 0, sizeof(*lpWSAData));
    lpWSAData->wVersion = MAKEWORD(1, 1);
    lpWSAData->wHighVersion = MAKEWORD(1, 1);
    std::strcpy(lpWSAData->szDescription, "WinSock 1.1 over POSIX sockets");
    std::strcpy(lpWSAData->szSystemStatus, "Running");
    lpWSAData->iMaxSockets = 32767;
    lpWSAData->iMaxUdpDg = 65467;
    std::lock_guard<std::mutex> hold(gSocketLock);
    // Counted only once nothing can fail any more, so a refused startup needs no WSACleanup.
    ++gStartupCount;
    return 0;
}

int WSACleanup() {
    std::lock_guard<std::mutex> hold(gSocketLock);
    if (gStartupCount == 0)
        return FailWith(WSANOTINITIALISED);
    // The last cleanup releases every socket still open, as the platform does.
    if (--gStartupCount == 0) {
        for (const auto& entry : gSockets)
            PosixSocket::Close(Descriptor(entry.first));
        gSockets.clear();
    }
    return 0;
}

int WSAGetLastError() {
    return tLastError;
}

void WSASetLastError(int iError) {
    tLastError = iError;
}

SOCKET socket(int af, int type, int protocol) {
    if (!CheckStarted())
        return INVALID_SOCKET;
    if (af != AF_INET) {
        tLastError = WSAEAFNOSUPPORT;
        return INVALID_SOCKET;
    }
    if (type != SOCK_STREAM) {
        tLastError = WSAESOCKTNOSUPPORT;
        return INVALID_SOCKET;
    }
    if (protocol != 0 && protocol != IPPROTO_TCP) {
        tLastError = WSAEPROTONOSUPPORT;
        return INVALID_SOCKET;
    }
    int error = 0;
    const int fd = PosixSocket::OpenTcp(&error);
    if (fd < 0) {
        tLastError = ErrorFromErrno(error);
        return INVALID_SOCKET;
    }
    std::lock_guard<std::mutex> hold(gSocketLock);
    // Assignment, not insertion, so a reused descriptor number starts with a fresh record and
    // inherits no pending connect.
    gSockets[static_cast<SOCKET>(fd)] = SocketRecord();
    return static_cast<SOCKET>(fd);
}

int closesocket(SOCKET s) {
    {
        std::lock_guard<std::mutex> hold(gSocketLock);
        if (gStartupCount == 0)
            return FailWith(WSANOTINITIALISED);
        // The record goes before the descriptor is closed. In the other order another thread could
        // be given the same number by socket() in between, and this erase would remove the new
        // socket's record. It also makes a second close fail with WSAENOTSOCK.
        if (gSockets.erase(s) == 0)
            return FailWith(WSAENOTSOCK);
    }
    PosixSocket::Close(Descriptor(s));
    return 0;
}

int ioctlsocket(SOCKET s, long cmd, u_long* argp) {
    if (!CheckSocket(s))
        return SOCKET_ERROR;
    // Compared as 32 bits because long may be wider than the command constant, whose top bit may
    // or may not have been sign-extended.
    if (static_cast<uint32_t>(cmd) != static_cast<uint32_t>(FIONBIO))
        return FailWith(WSAEINVAL);
    if (!argp)
        return FailWith(WSAEFAULT);
    int error = 0;
    if (PosixSocket::SetNonBlocking(Descriptor(s), *argp != 0, &error) != 0)
        return FailWith(ErrorFromErrno(error));
    return 0;
}

int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen) {
    if (!CheckSocket(s))
        return SOCKET_ERROR;
    if (level != SOL_SOCKET || optname != SO_ERROR)
        return FailWith(WSAENOPROTOOPT);
    if (!optval || !optlen || *optlen < static_cast<int>(sizeof(int)))
        return FailWith(WSAEFAULT);
    // An outcome stored by select comes first: select has already taken it from the descriptor, so
    // asking there again would show no error. Reading clears it, so a second query goes on to the
    // descriptor.
    int pending = 0;
    {
        std::lock_guard<std::mutex> hold(gSocketLock);
        const auto found = gSockets.find(s);
        if (found != gSockets.end()) {
            pending = found->second.connectError;
            found->second.connectError = 0;
        }
    }
    if (pending == 0) {
        int error = 0;
        const int posixPending = PosixSocket::TakePendingError(Descriptor(s), &error);
        if (posixPending < 0)
            return FailWith(ErrorFromErrno(error));
        // The option value is a WSAE* code, not an errno, as callers compare it with WinSock
        // constants.
        pending = ErrorFromErrno(posixPending);
    }
    std::memcpy(optval, &pending, sizeof(pending));
    *optlen = sizeof(int);
    return 0;
}

int connect(SOCKET s, const sockaddr* name, int namelen) {
    if (!CheckSocket(s))
        return SOCKET_ERROR;
    uint32_t address;
    uint16_t port;
    if (!ReadInetAddress(name, namelen, &address, &port))
        return SOCKET_ERROR;
    int error = 0;
    if (PosixSocket::Connect(Descriptor(s), address, port, &error) == 0)
        return 0;
    // The call still fails, with WSAEWOULDBLOCK, which tells the caller to wait with select. The
    // mark makes select treat the socket as connecting, not as an ordinary one.
    if (error == EINPROGRESS) {
        std::lock_guard<std::mutex> hold(gSocketLock);
        const auto found = gSockets.find(s);
        if (found != gSockets.end())
            found->second.connectPending = true;
    }
    return FailWith(ErrorFromErrno(error));
}

int bind(SOCKET s, const sockaddr* name, int namelen) {
    if (!CheckSocket(s))
        return SOCKET_ERROR;
    uint32_t address;
    uint16_t port;
    if (!ReadInetAddress(name, namelen, &address, &port))
        return SOCKET_ERROR;
    int error = 0;
    if (PosixSocket::Bind(Descriptor(s), address, port, &error) != 0)
        return FailWith(ErrorFromErrno(error));
    return 0;
}

int listen(SOCKET s, int backlog) {
    if (!CheckSocket(s))
        return SOCKET_ERROR;
    int error = 0;
    if (PosixSocket::Listen(Descriptor(s), backlog, &error) != 0)
        return FailWith(ErrorFromErrno(error));
    return 0;
}

SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen) {
    if (!CheckSocket(s))
        return INVALID_SOCKET;
    // Checked before accepting: once a connection has been taken from the queue, a failure to
    // write its address would leave the caller without a handle to it. After this test the
    // WriteInetAddress below cannot fail.
    if (addr && (!addrlen || *addrlen < static_cast<int>(sizeof(sockaddr_in)))) {
        tLastError = WSAEFAULT;
        return INVALID_SOCKET;
    }
    int error = 0;
    uint32_t address = 0;
    uint16_t port = 0;
    const int fd = PosixSocket::Accept(Descriptor(s), &address, &port, &error);
    if (fd < 0) {
        tLastError = ErrorFromErrno(error);
        return INVALID_SOCKET;
    }
    if (addr)
        WriteInetAddress(addr, addrlen, address, port);
    std::lock_guard<std::mutex> hold(gSocketLock);
    gSockets[static_cast<SOCKET>(fd)] = SocketRecord();
    return static_cast<SOCKET>(fd);
}

int getsockname(SOCKET s, sockaddr* name, int* namelen) {
    if (!CheckSocket(s))
        return SOCKET_ERROR;
    int error = 0;
    uint32_t address = 0;
    uint16_t port = 0;
    if (PosixSocket::GetSockName(Descriptor(s), &address, &port, &error) != 0)
        return FailWith(ErrorFromErrno(error));
    if (!WriteInetAddress(name, namelen, address, port))
        return SOCKET_ERROR;
    return 0;
}

int send(SOCKET s, const char* buf, int len, int flags) {
    if (!CheckSocket(s))
        return SOCKET_ERROR;
    // A null buffer is allowed with length 0. A negative length must be stopped here, since the
    // cast to unsigned long would turn it into a huge one.
    if (len < 0 || (len > 0 && !buf))
        return FailWith(WSAEFAULT);
    if (flags != 0)
        return FailWith(WSAEOPNOTSUPP);
    int error = 0;
    const long sent =
        PosixSocket::Send(Descriptor(s), buf, static_cast<unsigned long>(len), &error);
    if (sent < 0)
        return FailWith(ErrorFromErrno(error));
    // May be less than len on a partial send, so the caller has to send the rest itself. The count
    // is at most len and so fits an int.
    return static_cast<int>(sent);
}

int recv(SOCKET s, char* buf, int len, int flags) {
    if (!CheckSocket(s))
        return SOCKET_ERROR;
    if (len < 0 || (len > 0 && !buf))
        return FailWith(WSAEFAULT);
    // MSG_PEEK is the one flag passed on, and it leaves the data queued for the next recv. Other
    // flags are refused rather than ignored, so a caller does not get behaviour it did not ask
    // for.
    if ((flags & ~MSG_PEEK) != 0)
        return FailWith(WSAEOPNOTSUPP);
    int error = 0;
    const long received = PosixSocket::Receive(Descriptor(s), buf, static_cast<unsigned long>(len),
                                               (flags & MSG_PEEK) != 0, &error);
    if (received < 0)
        return FailWith(ErrorFromErrno(error));
    return static_cast<int>(received);
}

namespace {

// One per distinct socket across the three sets. The in* flags say which sets hold it and stay
// fixed during a select; the other three are the results, set only for sets that hold the socket.
struct SelectEntry {
    SOCKET socket;
    bool inRead, inWrite, inExcept;
    bool readable, writable, excepted;
};

void AddToSelection(std::vector<SelectEntry>& entries, const fd_set* set, int which) {
    if (!set)
        return;
    for (u_int i = 0; i < set->fd_count && i < FD_SETSIZE; ++i) {
        const SOCKET s = set->fd_array[i];
        SelectEntry* entry = nullptr;
        // Merging by socket gives each one a single poll entry. That matters for a pending
        // connect, whose error can be taken from the descriptor only once.
        for (SelectEntry& existing : entries) {
            if (existing.socket == s)
                entry = &existing;
        }
        if (!entry) {
            entries.push_back(SelectEntry{s, false, false, false, false, false, false});
            entry = &entries.back();
        }
        if (which == 0)
            entry->inRead = true;
        else if (which == 1)
            entry->inWrite = true;
        else
            entry->inExcept = true;
    }
}

// Turns one poll result into WinSock's view. A pending non-blocking connect is settled
// here: connected shows as writable, failed shows in the exception set only.
bool IsConnectPending(SOCKET s) {
    std::lock_guard<std::mutex> hold(gSocketLock);
    const auto found = gSockets.find(s);
    return found != gSockets.end() && found->second.connectPending;
}

void SettleConnect(SOCKET s, int wsaError) {
    std::lock_guard<std::mutex> hold(gSocketLock);
    const auto found = gSockets.find(s);
    if (found == gSockets.end())
        return;
    // Cleared after failure as well as success, so the connect is settled once and later selects
    // treat the socket as an ordinary one. A wsaError of 0 records success.
    found->second.connectPending = false;
    found->second.connectError = wsaError;
}

void SettleEntry(SelectEntry& entry, const PosixSocket::PollEntry& polled) {
    if (IsConnectPending(entry.socket)) {
        // Still connecting: the result flags stay false and the record stays pending for the next
        // poll.
        if (!polled.writable && !polled.failed)
            return;
        int error = 0;
        // Writability alone does not tell success from failure; the descriptor's pending error
        // does, with 0 meaning connected. Taking it clears it there, so SettleConnect keeps it for
        // a later SO_ERROR query.
        int pending = PosixSocket::TakePendingError(Descriptor(entry.socket), &error);
        if (pending < 0)
            pending = error;
        SettleConnect(entry.socket, ErrorFromErrno(pending));
        if (pending == 0)
            entry.writable = entry.inWrite;
        else
            entry.excepted = entry.inExcept;
        return;
    }
    // A reset or closed connection is readable (recv then tells 0 or the error) and
    // writable (send fails at once), so that no caller waits on it for ever.
    entry.readable = entry.inRead && (polled.readable || polled.failed);
    entry.writable = entry.inWrite && (polled.writable || polled.failed);
    entry.excepted = entry.inExcept && polled.urgent;
}

void KeepReady(fd_set* set, const std::vector<SelectEntry>& entries, int which) {
    if (!set)
        return;
    // Compacts the set in place. Each socket has exactly one entry, so kept never passes i and no
    // unread slot is overwritten.
    u_int kept = 0;
    for (u_int i = 0; i < set->fd_count && i < FD_SETSIZE; ++i) {
        const SOCKET s = set->fd_array[i];
        for (const SelectEntry& entry : entries) {
            if (entry.socket != s)
                continue;
            const bool ready =
                which == 0 ? entry.readable : (which == 1 ? entry.writable : entry.excepted);
            if (ready)
                set->fd_array[kept++] = s;
        }
    }
    set->fd_count = kept;
}

} // namespace

int select(int /*nfds*/, fd_set* readfds, fd_set* writefds, fd_set* exceptfds,
           const timeval* timeout) {
    if (!CheckStarted())
        return SOCKET_ERROR;
    std::vector<SelectEntry> entries;
    AddToSelection(entries, readfds, 0);
    AddToSelection(entries, writefds, 1);
    AddToSelection(entries, exceptfds, 2);
    // With no socket in any set the call fails at once, so select cannot serve as a plain sleep
    // here.
    if (entries.empty())
        return FailWith(WSAEINVAL);
    if (timeout && (timeout->tv_sec < 0 || timeout->tv_usec < 0))
        return FailWith(WSAEINVAL);
    // Every handle is checked before waiting, so a stale one fails the whole call while the
    // caller's sets are still untouched.
    for (const SelectEntry& entry : entries) {
        if (!CheckSocket(entry.socket))
            return SOCKET_ERROR;
    }

    // -1 means wait without limit. Microseconds are rounded up, so a 1 us timeout becomes (1 +
    // 999) / 1000 = 1 ms instead of a poll that does not wait, and 2 s plus 500 us becomes 2001
    // ms. The cap keeps the value within the int given to Poll.
    int64_t timeoutMs = -1;
    if (timeout) {
        timeoutMs = static_cast<int64_t>(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000;
        if (timeoutMs > 0x7fffffff)
            timeoutMs = 0x7fffffff;
    }
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // The counter is taken as nanoseconds, so dividing by 1000000 gives milliseconds. The start is
    // kept because the loop may poll several times within one timeout.
    const int64_t startMs = now.QuadPart / 1000000;

    int readyCount = 0;
    // A socket whose hang-up answers none of the sets it is in would wake poll at once
    // every time; it sits out the rest of the wait.
    std::vector<bool> quiet(entries.size(), false);
    for (;;) {
        std::vector<PosixSocket::PollEntry> polled(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const bool connectPending = IsConnectPending(entries[i].socket);
            polled[i] = PosixSocket::PollEntry();
            // A quiet socket keeps its slot with descriptor -1, so that polled[i] and entries[i]
            // still belong together.
            polled[i].fd = quiet[i] ? -1 : Descriptor(entries[i].socket);
            polled[i].wantRead = entries[i].inRead && !connectPending;
            // The end of a pending connect shows as writability, whichever set asks.
            polled[i].wantWrite = entries[i].inWrite || connectPending;
            polled[i].wantUrgent = entries[i].inExcept && !connectPending;
        }
        int waitMs = -1;
        if (timeoutMs >= 0) {
            QueryPerformanceCounter(&now);
            // Only the time left is waited. With a 100 ms timeout and a wake-up after 30 ms that
            // answered nothing, the next poll gets 70 ms.
            const int64_t left = timeoutMs - (now.QuadPart / 1000000 - startMs);
            waitMs = left > 0 ? static_cast<int>(left) : 0;
        }
        int error = 0;
        const int polledCount =
            PosixSocket::Poll(polled.data(), static_cast<int>(polled.size()), waitMs, &error);
        if (polledCount < 0)
            return FailWith(ErrorFromErrno(error));
        // Starts from 0 on each pass. The loop repeats only when nothing was ready, so no result
        // flag is carried over from an earlier pass.
        readyCount = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (polled[i].invalid)
                return FailWith(WSAENOTSOCK);
            // Read before SettleEntry clears the mark. A connect settled in this pass must not be
            // made quiet, as the next pass has to poll it for the sets it is really in.
            const bool wasPending = IsConnectPending(entries[i].socket);
            SettleEntry(entries[i], polled[i]);
            // Counts once per set, so a socket both readable and writable adds 2.
            const int ready = (entries[i].readable ? 1 : 0) + (entries[i].writable ? 1 : 0) +
                              (entries[i].excepted ? 1 : 0);
            // An example is a socket that is only in the exception set and whose peer has hung up:
            // failed is set, but without urgent data no result flag is.
            if (ready == 0 && !wasPending && (polled[i].failed || polled[i].writable))
                quiet[i] = true;
            readyCount += ready;
        }
        // A poll that only settled a connect nobody asked about waits again.
        if (readyCount > 0 || polledCount == 0 || waitMs == 0)
            break;
    }
    // The sets are rewritten only here, after the loop. On a timeout no entry is ready and all
    // three come back empty, while an error return leaves them as the caller passed them.
    KeepReady(readfds, entries, 0);
    KeepReady(writefds, entries, 1);
    KeepReady(exceptfds, entries, 2);
    return readyCount;
}

hostent* gethostbyname(const char* name) {
    if (!CheckStarted())
        return nullptr;
    if (!name) {
        tLastError = WSAEFAULT;
        return nullptr;
    }
    // A reference to the thread's own storage, because the result must outlive this call and the
    // caller does not free it.
    HostEntryStorage& storage = tHostEntry;
    int lookupError = 0;
    const int count =
        PosixSocket::LookupHost(name, storage.addresses, HostEntryStorage::kMaxAddresses,
                                storage.name, sizeof(storage.name), &lookupError);
    if (count < 0) {
        switch (lookupError) {
        case PosixSocket::LookupNotFound:
            tLastError = WSAHOST_NOT_FOUND;
            break;
        case PosixSocket::LookupTryAgain:
            tLastError = WSATRY_AGAIN;
            break;
        case PosixSocket::LookupNoData:
            tLastError = WSANO_DATA;
            break;
        default:
            tLastError = WSANO_RECOVERY;
            break;
        }
        return nullptr;
    }
    // The list points at the 4-byte addresses in place, in the form h_addr_list requires.
    for (int i = 0; i < count; ++i)
        storage.addressList[i] = reinterpret_cast<char*>(&storage.addresses[i]);
    storage.addressList[count] = nullptr;
    storage.aliases[0] = nullptr;
    storage.entry.h_name = storage.name;
    storage.entry.h_aliases = storage.aliases;
    storage.entry.h_addrtype = AF_INET;
    storage.entry.h_length = 4;
    storage.entry.h_addr_list = storage.addressList;
    return &storage.entry;
}

unsigned long inet_addr(const char* cp) {
    if (!cp)
        return INADDR_NONE;
    uint64_t parts[4];
    int partCount = 0;
    const char* text = cp;
    for (;;) {
        // Tested before parsing, so a fifth part cannot be written past the array.
        if (partCount == 4)
            return INADDR_NONE;
        text = ParseAddressPart(text, &parts[partCount]);
        if (!text)
            return INADDR_NONE;
        ++partCount;
        if (*text == '.') {
            ++text;
            continue;
        }
        if (*text != 0)
            return INADDR_NONE;
        break;
    }
    // The leading parts are one byte each; the last fills what is left.
    uint64_t value = 0;
    for (int i = 0; i < partCount - 1; ++i) {
        if (parts[i] > 0xff)
            return INADDR_NONE;
        // For "127.1" the first part gives 127 << 24 = 0x7f000000.
        value |= parts[i] << (24 - 8 * i);
    }
    // With two parts the limit is 0xffffffff >> 8 = 0xffffff, so "127.1" ends as 0x7f000001. With
    // four parts it is 0xff, and a single part may use all 32 bits.
    const uint64_t lastLimit = 0xffffffffULL >> (8 * (partCount - 1));
    if (parts[partCount - 1] > lastLimit)
        return INADDR_NONE;
    value |= parts[partCount - 1];
    return htonl(static_cast<u_long>(value));
}

u_short htons(u_short hostshort) {
    // Laying the bytes out high first and copying them gives network order on any host, without
    // asking for its byte order. On a little-endian host 0x1234 becomes 0x3412.
    const uint8_t bytes[2] = {static_cast<uint8_t>(hostshort >> 8),
                              static_cast<uint8_t>(hostshort & 0xff)};
    u_short network;
    std::memcpy(&network, bytes, sizeof(network));
    return network;
}

u_short ntohs(u_short netshort) {
    uint8_t bytes[2];
    std::memcpy(bytes, &netshort, sizeof(bytes));
    return static_cast<u_short>((bytes[0] << 8) | bytes[1]);
}

u_long htonl(u_long hostlong) {
    // Narrowed first, so that exactly four bytes are converted even where u_long is wider.
    const uint32_t value = static_cast<uint32_t>(hostlong);
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    uint32_t network;
    std::memcpy(&network, bytes, sizeof(network));
    return network;
}

u_long ntohl(u_long netlong) {
    const uint32_t value = static_cast<uint32_t>(netlong);
    uint8_t bytes[4];
    std::memcpy(bytes, &value, sizeof(bytes));
    // Each byte is widened to uint32_t before shifting, because a byte of 0x80 or more shifted by
    // 24 as an int would run into the sign bit.
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}
