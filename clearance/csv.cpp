// Many engines in one run: CSV in, one CSV row of results out per engine,
// written as its line is read, in memory that does not grow with the input.
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "args.h"
#include "writers.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

const char csv_header[] = "length,radius,height,diameter,phi,clearance,least_angle,least_phi,least_clearance,note";

namespace {

bool blank(char ch) { return ch == ' ' || ch == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// One field as a number: blanks around it, and double quotes, are allowed.
bool field(std::string_view s, double *v) {
    s = trim(s);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = std::string_view(s.data() + 1, s.size() - 2);
    char buf[512];
    if (s.size() >= sizeof buf || s.find('\0') != std::string_view::npos) return false;
    std::memcpy(buf, s.data(), s.size());
    buf[s.size()] = 0;
    return number(buf, v);
}

// Text appended to a row, cut at its end.
struct row_text {
    char *out;
    size_t cap, n;
};

void put(row_text *r, std::string_view s) {
    size_t k = std::min(s.size(), r->cap - r->n);
    std::memcpy(r->out + r->n, s.data(), k);
    r->n += k;
}

// The shortest text that reads back to the same double.
void put(row_text *r, double v) {
    char buf[32];
    put(r, std::string_view(buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf)));
}

void put_note(row_text *r, std::string_view note) {
    if (note.find_first_of(",\"\r\n") == std::string_view::npos) return put(r, note);
    put(r, "\"");
    for (char ch : note) put(r, ch == '"' ? std::string_view("\"\"") : std::string_view(&ch, 1));
    put(r, "\"");
}

void note(csv_result *r, const char *what, const char *why) {
    size_t a = std::strlen(what), b = std::min(std::strlen(why), sizeof r->note - 1 - a);
    std::memcpy(r->note, what, a);
    std::memcpy(r->note + a, why, b);
    r->note[a + b] = 0;
}

}  // namespace

bool csv_engine(std::string_view line, crank *k) {
    double *slot[4] = {&k->length, &k->radius, &k->height, &k->diameter};
    for (int i = 0; i < 4; ++i) {
        size_t comma = i < 3 ? line.find(',') : line.size();
        // Cut by hand: substr would bring the exception runtime in.
        if (comma == std::string_view::npos || !field(std::string_view(line.data(), comma), slot[i])) return false;
        line = i < 3 ? std::string_view(line.data() + comma + 1, line.size() - comma - 1) : std::string_view();
    }
    return true;
}

bool csv_names(std::string_view line) { return line == "length,radius,height,diameter"; }

csv_result csv_compute(const crank &k) {
    csv_result r{};
    r.dims = true;
    r.k = k;
    worst w = solve(k);
    reason m;
    if (const char *why = unfit(k, w, &m)) {
        note(&r, "cannot compute: ", why);
        return r;
    }
    r.report = true;
    r.phi = w.phi;
    r.clearance = w.d23;
    turn t;
    if (const char *why = over_a_turn(k, &t, &m)) {
        note(&r, "no least clearance over a turn: ", why);
        return r;
    }
    r.least = true;
    r.least_angle = t.theta * degrees_per_radian;
    r.least_phi = t.phi * degrees_per_radian;
    r.least_clearance = t.clearance;
    return r;
}

size_t csv_row(const csv_result &r, char *out, size_t cap) {
    row_text t{out, cap, 0};
    const double dims[] = {r.k.length, r.k.radius, r.k.height, r.k.diameter};
    const double results[] = {r.phi, r.clearance, r.least_angle, r.least_phi, r.least_clearance};
    for (int i = 0; i < 4; ++i) {
        if (r.dims) put(&t, dims[i]);
        put(&t, ",");
    }
    for (int i = 0; i < 5; ++i) {
        if (i < 2 ? r.report : r.least) put(&t, results[i]);
        put(&t, ",");
    }
    put_note(&t, r.note);
    put(&t, "\r\n");
    return t.n;
}

int csv_run(int in, FILE *out) {
#ifdef _WIN32
    // Bytes as they are: CR LF is read as it comes, and written as RFC 4180 has it.
    _setmode(in, _O_BINARY);
    _setmode(_fileno(out), _O_BINARY);
#endif
    int status = 0;
    std::fputs(csv_header, out);
    std::fputs("\r\n", out);
    static char buf[1 << 16];
    size_t have = 0, start = 0;
    long number = 0;
    bool first = true, too_long = false, more = true;
    // One line, its line end taken off; a line past the buffer is no engine.
    auto line = [&](std::string_view s, bool cut) {
        ++number;
        if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
        if (!cut && (trim(s).empty() || s.front() == '#')) return;
        if (first && !cut && csv_names(s)) {
            first = false;
            return;
        }
        first = false;
        crank k;
        csv_result r{};
        if (!cut && csv_engine(s, &k)) {
            r = csv_compute(k);
        } else {
            char why[64];
            std::snprintf(why, sizeof why, "line %ld is not four finite numbers", number);
            note(&r, "", why);
        }
        if (r.note[0]) status = 1;
        char row[1024];
        std::fwrite(row, 1, csv_row(r, row, sizeof row), out);
    };
    while (more && !std::ferror(out)) {
        const char *nl = static_cast<const char *>(std::memchr(buf + start, '\n', have - start));
        if (nl) {
            if (!too_long) line(std::string_view(buf + start, static_cast<size_t>(nl - buf - start)), false);
            else line({}, true);
            too_long = false;
            start = static_cast<size_t>(nl - buf) + 1;
            continue;
        }
        // No whole line left: keep the part, and read more once the rows
        // so far are out, so that a filter's reader gets them before this
        // one waits.
        std::memmove(buf, buf + start, have - start);
        have -= start;
        start = 0;
        if (have == sizeof buf) too_long = true, have = 0;
        std::fflush(out);
#ifdef _WIN32
        int n = _read(in, buf + have, static_cast<unsigned>(sizeof buf - have));
#else
        ssize_t n = read(in, buf + have, sizeof buf - have);
        if (n < 0 && errno == EINTR) continue;
#endif
        if (n > 0) {
            have += static_cast<size_t>(n);
            continue;
        }
        more = false;
        if (too_long) line({}, true);
        else if (have) line(std::string_view(buf, have), false);
    }
    return status;
}
