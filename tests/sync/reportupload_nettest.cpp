// The report upload over the HTTP client, against a loopback peer on 127.0.0.1.
#include "sync/reportupload.h"

#include "platform/winsock/winsock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

// Accepts one connection, reads the request (headers and the announced body) and answers.
struct SPeer {
    SOCKET listener = INVALID_SOCKET;
    int port = 0;
    std::string received;
    std::thread thread;

    // Binds to port 0 so that the system picks a free port, then reads the choice back with
    // getsockname. Tests running side by side therefore never fight over a fixed number. The port
    // is valid only after this has returned true.
    bool Listen() {
        listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in local;
        std::memset(&local, 0, sizeof(local));
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = inet_addr("127.0.0.1");
        local.sin_port = 0;
        if (bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
            listen(listener, 1) != 0)
            return false;
        int length = sizeof(local);
        getsockname(listener, reinterpret_cast<sockaddr*>(&local), &length);
        port = ntohs(local.sin_port);
        return true;
    }
    void Serve(const std::string& answer) {
        // The answer is captured by value because the caller's string may be gone before a client
        // connects. The peer itself is captured by pointer, so it must stay in place until the
        // thread has been joined.
        thread = std::thread([this, answer] {
            SOCKET connection = accept(listener, nullptr, nullptr);
            if (connection == INVALID_SOCKET)
                return;
            // Zero turns non-blocking mode off, so the recv below waits for data and does not fail
            // when none has arrived yet.
            u_long blocking = 0;
            ioctlsocket(connection, FIONBIO, &blocking);
            char buffer[4096];
            for (;;) {
                // The request may arrive in several pieces, so the end of the headers is looked
                // for again after each one. It is complete once the 4 bytes of the blank line and
                // the announced body are there too.
                size_t end = received.find("\r\n\r\n");
                if (end != std::string::npos) {
                    // The label is 16 characters long, and stoul stops at the line end behind the
                    // digits. Without the header the body counts as 0 bytes.
                    size_t at = received.find("Content-Length: ");
                    size_t body =
                        at == std::string::npos ? 0 : std::stoul(received.substr(at + 16));
                    if (received.size() >= end + 4 + body)
                        break;
                }
                int n = recv(connection, buffer, sizeof(buffer), 0);
                if (n <= 0)
                    break;
                received.append(buffer, static_cast<size_t>(n));
            }
            send(connection, answer.data(), static_cast<int>(answer.size()), 0);
            // The answers used here announce no length, so closing the connection is what tells
            // the client that the body has ended.
            closesocket(connection);
        });
    }
    ~SPeer() {
        // The join comes first, because the thread still uses the listener and the received text.
        // It returns only once accept has, so a test that calls Serve must also let a client
        // connect.
        if (thread.joinable())
            thread.join();
        if (listener != INVALID_SOCKET)
            closesocket(listener);
    }
};

// Polls every 10 ms for about 5 seconds. An upload that hangs comes back as kRunning and fails the
// caller's check, so the test does not block for good.
int32_t WaitForEnd(IReportUpload& upload) {
    for (int i = 0; i < 500 && upload.GetState() == IReportUpload::kRunning; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return upload.GetState();
}

// Every test process starts the socket layer itself: ctest runs each case on its own.
class ReportUpload : public ::testing::Test {
protected:
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    }
    void TearDown() override { WSACleanup(); }
};

TEST_F(ReportUpload, PostsTheReportTextToTheEndpoint) {
    // Registering supplies the factory that Report_CreateUpload draws on. Each test takes it away
    // again at its end.
    ReportUpload_Register();
    SPeer peer;
    ASSERT_TRUE(peer.Listen());
    peer.Serve("HTTP/1.0 200 OK\r\n\r\nthanks");
    std::unique_ptr<IReportUpload> upload(Report_CreateUpload());
    ASSERT_NE(upload, nullptr);
    const std::string report = "BugReport\n---------\nBuild:\t1.0.0.1\n";
    const std::string url =
        "http://127.0.0.1:" + std::to_string(peer.port) + "/_trial/bugreport.php";
    ASSERT_EQ(upload->Start(url.c_str(), report.data(), static_cast<int32_t>(report.size())), 1);
    EXPECT_EQ(WaitForEnd(*upload), IReportUpload::kDone);
    // The peer's thread writes the received text, so it has to be joined before the text is read
    // here.
    peer.thread.join();
    EXPECT_EQ(peer.received.rfind("POST /_trial/bugreport.php HTTP/1.0\r\n", 0), 0u);
    EXPECT_NE(peer.received.find("Content-Length: " + std::to_string(report.size()) + "\r\n"),
              std::string::npos);
    // The report must be the very end of the request, unchanged and with nothing behind it.
    EXPECT_EQ(peer.received.substr(peer.received.size() - report.size()), report);
    Report_SetUploadFactory(nullptr);
}

TEST_F(ReportUpload, ServerErrorAndRefusedConnectionFail) {
    ReportUpload_Register();
    SPeer peer;
    ASSERT_TRUE(peer.Listen());
    peer.Serve("HTTP/1.0 500 Internal Server Error\r\n\r\n");
    std::unique_ptr<IReportUpload> upload(Report_CreateUpload());
    const std::string url =
        "http://127.0.0.1:" + std::to_string(peer.port) + "/_trial/bugreport.php";
    ASSERT_EQ(upload->Start(url.c_str(), "x", 1), 1);
    EXPECT_EQ(WaitForEnd(*upload), IReportUpload::kFailed);
    peer.thread.join();

    // Nothing listens on the closed peer's port any more.
    const int closedPort = peer.port;
    closesocket(peer.listener);
    peer.listener = INVALID_SOCKET;
    std::unique_ptr<IReportUpload> refused(Report_CreateUpload());
    const std::string refusedUrl =
        "http://127.0.0.1:" + std::to_string(closedPort) + "/_trial/bugreport.php";
    // The start itself succeeds even though nobody listens, and the refused connection shows only
    // later in the state.
    ASSERT_EQ(refused->Start(refusedUrl.c_str(), "x", 1), 1);
    EXPECT_EQ(WaitForEnd(*refused), IReportUpload::kFailed);
    Report_SetUploadFactory(nullptr);
}

// A request that never gets an answer runs until it is cancelled; the client refuses a
// new start while it runs, and after Cancel once its worker has finished with it.
TEST_F(ReportUpload, StartsAgainAfterCancelOnceTheWorkerHasFinished) {
    ReportUpload_Register();
    SPeer silent; // listens, never accepts: the connection waits in its backlog
    ASSERT_TRUE(silent.Listen());
    SPeer answering;
    ASSERT_TRUE(answering.Listen());
    answering.Serve("HTTP/1.0 200 OK\r\n\r\nthanks");
    std::unique_ptr<IReportUpload> upload(Report_CreateUpload());
    const std::string silentUrl =
        "http://127.0.0.1:" + std::to_string(silent.port) + "/_trial/bugreport.php";
    const std::string answeringUrl =
        "http://127.0.0.1:" + std::to_string(answering.port) + "/_trial/bugreport.php";

    ASSERT_EQ(upload->Start(silentUrl.c_str(), "first", 5), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(upload->GetState(), IReportUpload::kRunning);
    // The peer accepts a single connection, so a start that wrongly went through here would use it
    // up and send its request too early.
    EXPECT_EQ(upload->Start(answeringUrl.c_str(), "second", 6), 0);

    upload->Cancel();
    // Cancel alone does not free the client for a new start. The wait makes sure that the worker
    // is done with the silent request first.
    upload->WaitForWorker();
    ASSERT_EQ(upload->Start(answeringUrl.c_str(), "second", 6), 1);
    EXPECT_EQ(WaitForEnd(*upload), IReportUpload::kDone);
    answering.thread.join();
    EXPECT_EQ(answering.received.substr(answering.received.size() - 6), "second");
    Report_SetUploadFactory(nullptr);
}

} // namespace
