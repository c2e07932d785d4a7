// The loopback sync peer (tests/peer/syncpeer.py) as a child process of a test: started
// with a scenario, its port read from its first line of output, stopped by its process
// id when the object dies, so a failing test leaves no peer behind.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace synctest {

class CPeerProcess {
public:
    // Extra arguments go behind "--scenario <scenario> --log <logDir>".
    CPeerProcess(const std::string& scenario, const std::string& logDir,
                 const std::vector<std::string>& extra = {}) {
        int out[2];
        if (pipe(out) != 0)
            return;
        std::vector<std::string> args = {"python3", TILTORA_PEER, "--scenario",
                                         scenario,  "--log",      logDir};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(&arg[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // "PORT <n>\n", waited for at most 10 s.
        std::string line;
        pollfd readable = {out[0], POLLIN, 0};
        while (pid_ > 0 && line.find('\n') == std::string::npos && poll(&readable, 1, 10000) > 0) {
            char c;
            if (read(out[0], &c, 1) != 1)
                break;
            line += c;
        }
        close(out[0]);
        if (line.rfind("PORT ", 0) == 0)
            port_ = std::atoi(line.c_str() + 5);
    }
    ~CPeerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    CPeerProcess(const CPeerProcess&) = delete;
    CPeerProcess& operator=(const CPeerProcess&) = delete;

    int Port() const { return port_; }
    std::string Url() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/_trial/tiltora.php";
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace synctest
