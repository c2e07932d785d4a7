/*
 * Carries out IPv4 TCP calls and host lookups on POSIX sockets, handing callers plain integers
 * instead of system structures. Addresses and ports pass through in network byte order, never
 * converted here. Socket calls that fail return -1 and, except for closing, store errno through an
 * optional pointer; lookups report their own codes instead. Waiting calls resume after a signal,
 * since callers expect WinSock behaviour, where no call is interrupted that way. No state is kept
 * between calls beyond what the kernel holds for the descriptor.
 */
#include "platform/winsock/winsockposix.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace PosixSocket {

// Call this straight after the failing system call, because any later library call may overwrite
// errno.
static int Fail(int* error) {
    if (error)
        *error = errno;
    return -1;
}

static sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
    sockaddr_in result;
    std::memset(&result, 0, sizeof(result));
    result.sin_family = AF_INET;
    result.sin_port = port;
    result.sin_addr.s_addr = address;
    return result;
}

int OpenTcp(int* error) {
    // Setting close-on-exec at creation leaves no gap in which another thread could start a
    // program that inherits the socket.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    return fd < 0 ? Fail(error) : fd;
}

// Not repeated on EINTR: on Linux the descriptor is already released by then, and a second close
// could hit a number another thread has just been given.
int Close(int fd) {
    return ::close(fd);
}

int SetNonBlocking(int fd, bool nonBlocking, int* error) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return Fail(error);
    // Changes one bit of the flags just read, so the other status flags survive.
    const int wanted = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    if (::fcntl(fd, F_SETFL, wanted) < 0)
        return Fail(error);
    return 0;
}

bool IsNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) != 0;
}

int Connect(int fd, uint32_t address, uint16_t port, int* error) {
    const sockaddr_in target = MakeAddress(address, port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == 0)
        return 0;
    // A non-blocking connect leaves here too, normally with EINPROGRESS; its outcome must then be
    // polled for.
    if (errno != EINTR)
        return Fail(error);
    // A blocking connect cut short by a signal goes on in the background. WinSock has no
    // signals, so wait for it to finish here and report its outcome.
    pollfd descriptor = {fd, POLLOUT, 0};
    while (::poll(&descriptor, 1, -1) < 0) {
        if (errno != EINTR)
            return Fail(error);
    }
    // Poll also wakes when the connection failed, so only the socket's pending error tells the
    // outcome. A negative result means the query itself failed and error is already filled; a
    // positive one is the connection's errno, such as ECONNREFUSED.
    const int pending = TakePendingError(fd, error);
    if (pending < 0)
        return -1;
    if (pending != 0) {
        if (error)
            *error = pending;
        return -1;
    }
    return 0;
}

int Bind(int fd, uint32_t address, uint16_t port, int* error) {
    const sockaddr_in local = MakeAddress(address, port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0)
        return Fail(error);
    return 0;
}

int Listen(int fd, int backlog, int* error) {
    if (::listen(fd, backlog) != 0)
        return Fail(error);
    return 0;
}

int Accept(int fd, uint32_t* address, uint16_t* port, int* error) {
    // Linux does not pass O_NONBLOCK on to accepted sockets, so the listener's mode is copied
    // explicitly.
    const int flags = SOCK_CLOEXEC | (IsNonBlocking(fd) ? SOCK_NONBLOCK : 0);
    for (;;) {
        sockaddr_in peer;
        // Reset on each try, because accept4 both reads and writes the length.
        socklen_t peerLength = sizeof(peer);
        const int accepted = ::accept4(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength, flags);
        if (accepted >= 0) {
            *address = peer.sin_addr.s_addr;
            *port = peer.sin_port;
            return accepted;
        }
        if (errno != EINTR)
            return Fail(error);
    }
}

int GetSockName(int fd, uint32_t* address, uint16_t* port, int* error) {
    sockaddr_in local;
    socklen_t localLength = sizeof(local);
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0)
        return Fail(error);
    *address = local.sin_addr.s_addr;
    *port = local.sin_port;
    return 0;
}

// Returns 0 for no error, a positive errno value, or -1 when the query fails. Reading SO_ERROR
// clears it, so a second call no longer sees the same error.
int TakePendingError(int fd, int* error) {
    int pending = 0;
    socklen_t pendingLength = sizeof(pending);
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &pendingLength) != 0)
        return Fail(error);
    return pending;
}

long Send(int fd, const void* data, unsigned long length, int* error) {
    for (;;) {
        // Without MSG_NOSIGNAL, sending to a closed connection would raise SIGPIPE, which ends the
        // process by default; now it fails with EPIPE. The count returned may be less than length.
        const ssize_t sent = ::send(fd, data, length, MSG_NOSIGNAL);
        if (sent >= 0)
            return static_cast<long>(sent);
        if (errno != EINTR)
            return Fail(error);
    }
}

long Receive(int fd, void* data, unsigned long length, bool peek, int* error) {
    for (;;) {
        // Zero is a valid result: for a non-zero length it means the peer has finished sending.
        const ssize_t received = ::recv(fd, data, length, peek ? MSG_PEEK : 0);
        if (received >= 0)
            return static_cast<long>(received);
        if (errno != EINTR)
            return Fail(error);
    }
}

// A steady clock keeps timeouts unaffected by changes to the system time.
static int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Returns how many entries have some event, or 0 on timeout. A negative timeout waits without
// limit. On failure the result fields of the entries stay untouched.
int Poll(PollEntry* entries, int count, int timeoutMs, int* error) {
    std::vector<pollfd> descriptors(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        short events = 0;
        if (entries[i].wantRead)
            events |= POLLIN;
        if (entries[i].wantWrite)
            events |= POLLOUT;
        if (entries[i].wantUrgent)
            events |= POLLPRI;
        descriptors[i].fd = entries[i].fd;
        descriptors[i].events = events;
        descriptors[i].revents = 0;
    }
    // The deadline is fixed once, so signals cannot stretch the wait: a 100 ms timeout interrupted
    // after 30 ms resumes with 70.
    const int64_t deadline = timeoutMs < 0 ? 0 : NowMs() + timeoutMs;
    int ready;
    for (;;) {
        int waitMs = -1;
        if (timeoutMs >= 0) {
            const int64_t left = deadline - NowMs();
            waitMs = left > 0 ? static_cast<int>(left) : 0;
        }
        ready = ::poll(descriptors.data(), static_cast<nfds_t>(count), waitMs);
        if (ready >= 0)
            break;
        if (errno != EINTR)
            return Fail(error);
    }
    for (int i = 0; i < count; ++i) {
        const short revents = descriptors[i].revents;
        entries[i].readable = (revents & POLLIN) != 0;
        entries[i].writable = (revents & POLLOUT) != 0;
        entries[i].urgent = (revents & POLLPRI) != 0;
        // Poll reports errors, hang-ups and invalid descriptors even when not asked for, so an
        // entry that wants nothing can still come back failed or invalid.
        entries[i].failed = (revents & (POLLERR | POLLHUP)) != 0;
        entries[i].invalid = (revents & POLLNVAL) != 0;
    }
    return ready;
}

int LookupHost(const char* name, uint32_t* addresses, int maxAddresses, char* canonicalName,
               int nameCapacity, int* lookupError) {
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    // Naming one socket type stops getaddrinfo from listing each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(name, nullptr, &hints, &found);
    if (status != 0) {
        switch (status) {
        case EAI_NONAME:
            *lookupError = LookupNotFound;
            break;
        case EAI_AGAIN:
            *lookupError = LookupTryAgain;
            break;
#ifdef EAI_NODATA
        case EAI_NODATA:
            *lookupError = LookupNoData;
            break;
#endif
        default:
            *lookupError = LookupNoRecovery;
            break;
        }
        return -1;
    }
    int stored = 0;
    if (nameCapacity > 0) {
        const char* canonical = (found && found->ai_canonname) ? found->ai_canonname : name;
        // strncpy adds no terminator when the name is too long, hence the next line: with capacity
        // 4, "host" becomes "hos".
        std::strncpy(canonicalName, canonical, static_cast<size_t>(nameCapacity) - 1);
        canonicalName[nameCapacity - 1] = 0;
    }
    for (addrinfo* entry = found; entry && stored < maxAddresses; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || !entry->ai_addr)
            continue;
        const sockaddr_in* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
        bool duplicate = false;
        // Repeated addresses are skipped and take up no slot in the caller's array.
        for (int i = 0; i < stored; ++i)
            duplicate = duplicate || addresses[i] == address->sin_addr.s_addr;
        if (!duplicate)
            addresses[stored++] = address->sin_addr.s_addr;
    }
    ::freeaddrinfo(found);
    // A successful lookup can still store nothing, for instance when maxAddresses is 0; that
    // counts as no data.
    if (stored == 0) {
        *lookupError = LookupNoData;
        return -1;
    }
    return stored;
}

} // namespace PosixSocket
