// Real standard streams for tests: what a call writes to fd 1, what it reads
// from fd 0, and (POSIX) whole runs of a built program. On Windows the
// streams are binary files, so that the library meets the same bytes as on
// Linux and the tables keep their expectations.
#ifndef TESTS_IO_H
#define TESTS_IO_H

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <stdio_ext.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace io {

// Everything fd holds from where it stands, up to end of file.
inline std::string read_all(int fd) {
    std::string s;
    char buf[65536];
    for (int n; (n = static_cast<int>(read(fd, buf, sizeof buf))) > 0;) s.append(buf, static_cast<size_t>(n));
    return s;
}

// Everything a file holds.
inline std::string slurp(int fd) {
    lseek(fd, 0, SEEK_SET);
    return read_all(fd);
}

// A temporary file that goes when it is closed, holding s, positioned at
// its start.
inline int temp_with(std::string_view s) {
#ifdef _WIN32
    // The C runtime's tmpfile names repeat across processes; these do not.
    // Binary, and deleted on the last close.
    static unsigned count;
    const char *dir = std::getenv("TEMP");
    std::string path = std::string(dir ? dir : ".") + "\\prompt-test-" + std::to_string(_getpid()) + "-" +
                       std::to_string(++count);
    int fd = _open(path.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY, _S_IREAD | _S_IWRITE);
#else
    char path[] = "/tmp/prompt-test-XXXXXX";
    int fd = mkstemp(path);
    if (fd >= 0) unlink(path);
#endif
    if (fd < 0) std::abort();
    for (size_t off = 0; off < s.size();) {
        int n = static_cast<int>(write(fd, s.data() + off, static_cast<unsigned>(s.size() - off)));
        if (n <= 0) std::abort();
        off += static_cast<size_t>(n);
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// Drops what standard input holds in its buffer.
inline void purge_stdin() {
#ifdef _WIN32
    std::fflush(stdin);  // the Microsoft C runtime empties an input stream
#else
    __fpurge(stdin);
#endif
}

// Runs f with fd 1 sent to a file and returns what it wrote.
template <class F>
std::string out_of(F f) {
    std::fflush(stdout);
    int saved = dup(1), fd = temp_with("");
    dup2(fd, 1);
    f();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string s = slurp(fd);
    close(fd);
    return s;
}

// Makes standard input read s from its start, with nothing of earlier
// input left in the stream's buffer.
inline void feed(std::string_view s) {
    int fd = temp_with(s);
    purge_stdin();
    dup2(fd, 0);
    close(fd);
    clearerr(stdin);
}

// What standard input still holds.
inline std::string rest_of_input() {
    std::string s;
    for (int ch; (ch = std::getc(stdin)) != EOF;) s += static_cast<char>(ch);
    return s;
}

#ifndef _WIN32

// The program under test may be another build of it, run by another
// program: CLEARANCE_UNDER_TEST=build-win/bin/clearance.exe with
// CLEARANCE_RUNNER=wine64. CLEARANCE_CRLF=1 says that its lines end in
// CR LF: every answer is then sent so, and the CR of every CR LF it writes
// is taken off, so that the transcripts compare with the Linux ones. A
// lone LF is marked, and shows as a difference.
inline const char *under_test(const char *built) {
    const char *other = std::getenv("CLEARANCE_UNDER_TEST");
    return other && *other ? other : built;
}

inline bool crlf() {
    const char *v = std::getenv("CLEARANCE_CRLF");
    return v && *v == '1';
}

// An LF that has no CR before it gets one.
inline std::string to_crlf(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
        out += s[i];
    }
    return out;
}

inline std::string from_crlf(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += "<LF without CR>";
        out += s[i];
    }
    return out;
}

// Replaces this process with path and args, under CLEARANCE_RUNNER when
// that is set; returns only when that fails.
inline void exec_under(const char *path, const std::vector<std::string> &args) {
    const char *runner = std::getenv("CLEARANCE_RUNNER");
    std::vector<char *> argv;
    if (runner && *runner) argv.push_back(const_cast<char *>(runner));
    argv.push_back(const_cast<char *>(path));
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
}

// Runs f in a child process whose standard input is in and standard
// output out, and returns its pid. f returns the exit status.
template <class F>
pid_t spawn(F f, int in, int out) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in, 0);
        dup2(out, 1);
        purge_stdin();
        clearerr(stdin);
        int status = f();
        std::fflush(stdout);
        _exit(status);
    }
    return pid;
}

inline int status_of(pid_t pid) {
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

struct run_result {
    std::string out, err;
    int status;  // exit status, or 128 + signal
};

// Runs the program at path with args, standard input and output on the
// descriptors given; returns its status and what it wrote on standard
// error.
inline run_result run_fds(const char *path, int in, int out, const std::vector<std::string> &args) {
    int err = temp_with("");
    pid_t pid = spawn(
        [&] {
            dup2(err, 2);
            exec_under(path, args);
            return 127;
        },
        in, out);
    int status = status_of(pid);
    run_result r{"", slurp(err), status};
    if (crlf()) r.err = from_crlf(r.err);
    close(err);
    return r;
}

// Runs the program at path with args and input on its standard input; its
// standard output goes to out_fd when one is given.
// Under a runner, a start that the runner's own loader fails (wine's
// "Inconsistency detected by ld.so", status 127, the program never run) is
// the host's, and is tried again, twice at most; so is a run that wrote
// nothing at all on either stream, which the program never does but wine
// on a loaded machine was seen to give, and one that lost its line to
// the emulator's server ("wine client error:").
inline run_result run(const char *path, std::string_view input, int out_fd = -1,
                      const std::vector<std::string> &args = {}) {
    for (int attempt = 0;; ++attempt) {
        int in = temp_with(crlf() ? to_crlf(input) : std::string(input)), out = out_fd >= 0 ? dup(out_fd) : temp_with("");
        run_result r = run_fds(path, in, out, args);
        if (out_fd < 0) r.out = crlf() ? from_crlf(slurp(out)) : slurp(out);
        close(in);
        close(out);
        bool loader = r.status == 127 && r.err.find("Inconsistency detected by ld.so") != std::string::npos;
        bool silent = r.out.empty() && r.err.empty();
        bool server = r.status != 0 && r.err.find("wine client error:") != std::string::npos;
        if (!((loader || silent || server) && std::getenv("CLEARANCE_RUNNER") && out_fd < 0 && attempt < 2)) return r;
    }
}

inline run_result run(const char *path, std::string_view input, const std::vector<std::string> &args) {
    return run(path, input, -1, args);
}

// The words of a line, split at single blanks: a fixture's arguments.
inline std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    for (size_t at = 0, end; at < line.size(); at = end + 1) {
        end = std::min(line.find(' ', at), line.size());
        out.emplace_back(line.substr(at, end - at));
    }
    return out;
}

// A file's bytes, or a text that names it when it cannot be read.
inline std::string file(const std::string &path) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return "(cannot read " + path + ")";
    std::string s;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    std::fclose(f);
    return s;
}

// Waits until the process pid blocks reading its standard input: Linux
// names the system call it waits in, read (0) on descriptor 0.
inline bool wait_reading(pid_t pid, int timeout_ms = 5000) {
    std::string path = "/proc/" + std::to_string(pid) + "/syscall";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        int fd = open(path.c_str(), O_RDONLY);
        if (fd >= 0) {
            std::string s = read_all(fd);
            close(fd);
            if (s.rfind("0 0x0 ", 0) == 0) return true;
        }
        usleep(2000);
    }
    return false;
}

struct lost_once {
    std::string out, err;
    int status;
};

// Runs the program with its standard output on a full pipe that does not
// block, so that its first write fails; once it waits for its first
// answer the pipe is drained, and the answers are given, so that every
// later write goes through.
inline lost_once run_losing_first_write(const char *path, const std::string &answers) {
    int in[2], out[2];
    if (pipe(in) || pipe(out)) std::abort();
    fcntl(out[1], F_SETFL, O_NONBLOCK);
    std::string block(4096, 'f');
    while (write(out[1], block.data(), block.size()) > 0) {
    }
    while (write(out[1], "f", 1) > 0) {
    }
    int err = temp_with("");
    pid_t pid = spawn(
        [&] {
            close(in[1]);
            close(out[0]);
            dup2(err, 2);
            exec_under(path, {});
            return 127;
        },
        in[0], out[1]);
    close(in[0]);
    close(out[1]);
    lost_once r{};
    if (!wait_reading(pid)) r.err = "(never waited for an answer) ";
    // Drain the filler, then take the rest as it comes.
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    char buf[4096];
    while (read(out[0], buf, sizeof buf) > 0) {
    }
    fcntl(out[0], F_SETFL, 0);
    if (write(in[1], answers.data(), answers.size()) != static_cast<ssize_t>(answers.size())) std::abort();
    close(in[1]);
    r.out = read_all(out[0]);
    close(out[0]);
    r.status = status_of(pid);
    r.err += slurp(err);
    close(err);
    return r;
}

// One exchange of a dialogue: the text that must have arrived, and the
// answer line then written.
struct turn {
    std::string prompt, answer;
};

struct talked {
    std::string out;      // everything the child wrote
    std::string missing;  // the prompt that never arrived in time, if any
    int status;
};

// Holds a dialogue over real pipes, as a program that answers prompts
// would: each answer is written only once its prompt has reached the pipe,
// and a prompt that waits for the answer before it is written is missing
// after timeout_ms. f runs in a child, as spawn() runs it.
template <class F>
talked talk(F f, const std::vector<turn> &turns, int timeout_ms = 5000) {
    int to_child[2], from_child[2];
    if (pipe(to_child) || pipe(from_child)) std::abort();
    pid_t pid = spawn(
        [&] {
            close(to_child[1]);
            close(from_child[0]);
            return f();
        },
        to_child[0], from_child[1]);
    close(to_child[0]);
    close(from_child[1]);
    talked t{};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // Reads until want has arrived after position from, or the deadline or
    // end of output passes; true when it arrived.
    auto await = [&](const std::string &want, size_t from) {
        for (;;) {
            if (t.out.find(want, from) != std::string::npos) return true;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{from_child[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            char buf[4096];
            ssize_t n = read(from_child[0], buf, sizeof buf);
            if (n <= 0) return false;
            t.out.append(buf, static_cast<size_t>(n));
        }
    };
    size_t seen = 0;
    for (const turn &x : turns) {
        if (!await(x.prompt, seen)) {
            t.missing = x.prompt;
            break;
        }
        seen = t.out.find(x.prompt, seen) + x.prompt.size();
        std::string answer = crlf() ? to_crlf(x.answer) : x.answer;
        if (write(to_child[1], answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) std::abort();
    }
    close(to_child[1]);
    await(std::string(1, '\0'), t.out.size());  // the rest, until end of output
    close(from_child[0]);
    t.status = status_of(pid);
    if (crlf()) t.out = from_crlf(t.out);
    return t;
}

#endif  // not _WIN32

}  // namespace io

#endif
