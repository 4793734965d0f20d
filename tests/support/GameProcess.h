#pragma once

// The balloon-guard executable run from a test as a player or a tool would: it is built next to the tests'
// folder (<build>/balloon-guard beside <build>/tests/).

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace bgtest {

inline std::filesystem::path Executable() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "balloon-guard";
}

/// The game started in the background with its stdout on a pipe (stderr goes to /dev/null); killed
/// (SIGKILL) by Kill or at the latest by the destructor.
class GameProcess {
public:
    explicit GameProcess(const std::vector<std::string>& args) {
        // Everything the child needs is made before the fork: it only redirects and runs the game.
        std::vector<std::string> all{Executable().string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        std::fflush(nullptr);
        pid = ::fork();
        if (pid == 0) {
            ::dup2(ends[1], 1);
            ::close(ends[0]);
            ::close(ends[1]);
            const int null = ::open("/dev/null", O_WRONLY); // the log is not wanted here
            if (null >= 0)
                ::dup2(null, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(ends[1]);
        if (pid < 0) {
            ::close(ends[0]);
            return;
        }
        out = ::fdopen(ends[0], "r");
    }
    ~GameProcess() {
        Kill();
        if (out)
            std::fclose(out);
    }
    /// The next line of its stdout, or false at its end.
    bool ReadLine(std::string& line) {
        line.clear();
        for (int c; out && (c = std::fgetc(out)) != EOF;) {
            if (c == '\n')
                return true;
            line += static_cast<char>(c);
        }
        return !line.empty();
    }
    void Kill() {
        if (pid <= 0)
            return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

private:
    pid_t pid = -1;
    FILE* out = nullptr;
};

} // namespace bgtest
