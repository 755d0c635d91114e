// Real standard streams for tests: what a call writes to fd 1, what it reads
// from fd 0, and whole runs of a built program.
#ifndef TESTS_IO_H
#define TESTS_IO_H

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace io {

inline std::string slurp(int fd) {
    std::string s;
    char buf[65536];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<size_t>(n));
    return s;
}

// An unlinked temporary file holding s, positioned at its start.
inline int temp_with(std::string_view s) {
    char path[] = "/tmp/prompt-test-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) std::abort();
    unlink(path);
    for (size_t off = 0; off < s.size();) {
        ssize_t n = write(fd, s.data() + off, s.size() - off);
        if (n <= 0) std::abort();
        off += static_cast<size_t>(n);
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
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
    __fpurge(stdin);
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

struct run_result {
    std::string out, err;
    int status;  // exit status, or 128 + signal
};

// Runs the program at path with input on its standard input; its standard
// output goes to out_path when one is given.
inline run_result run(const char *path, std::string_view input, const char *out_path = nullptr) {
    int in = temp_with(input), out = out_path ? open(out_path, O_WRONLY) : temp_with(""), err = temp_with("");
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execl(path, path, static_cast<char *>(nullptr));
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    run_result r{slurp(out), slurp(err), WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st)};
    close(in);
    close(out);
    close(err);
    return r;
}

}  // namespace io

#endif
