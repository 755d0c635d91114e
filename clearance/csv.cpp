// Many engines in one run: CSV in, one CSV row of results out per engine,
// written as its line is read, in memory that does not grow with the input.
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "args.h"
#include "shortest.h"
#include "writers.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

const char csv_header[] = "length,radius,height,diameter,phi,clearance,least_angle,least_phi,least_clearance,note";
const char csv_rod_header[] =
    "length,radius,height,diameter,phi,clearance,least_angle,least_phi,least_clearance,rod_clearance,rod_angle,rod_part,note";

namespace {

bool blank(char ch) { return ch == ' ' || ch == '\t'; }

// A field's most characters but one, its blanks and quotes taken off.
constexpr long field_most = 512;

std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// One field as a number: blanks around it, and double quotes, are allowed.
// *echo: the number's own text where it is already its shortest, else
// empty.
bool field(std::string_view s, double *v, std::string_view *echo) {
    s = trim(s);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = std::string_view(s.data() + 1, s.size() - 2);
    *echo = {};
    char buf[field_most];
    if (s.size() >= sizeof buf) return false;
    bool shortest;
    if (plain_decimal(s, v, &shortest)) {
        if (shortest) *echo = s;
        return true;
    }
    if (s.find('\0') != std::string_view::npos) return false;
    std::memcpy(buf, s.data(), s.size());
    buf[s.size()] = 0;
    return number(buf, v);
}

// Text at o, which has room for it; returns its end. A number's few
// bytes go as two overlapping moves, with no call.
char *put(char *o, std::string_view s) {
    size_t k = s.size();
    const char *from = s.data();
    if (k >= 8 && k <= 16) {
        std::memcpy(o, from, 8);
        std::memcpy(o + k - 8, from + k - 8, 8);
    } else if (k >= 4 && k < 8) {
        std::memcpy(o, from, 4);
        std::memcpy(o + k - 4, from + k - 4, 4);
    } else if (k < 4) {
        for (size_t i = 0; i < k; ++i) o[i] = from[i];
    } else {
        std::memcpy(o, from, k);
    }
    return o + k;
}

// The shortest text that reads back to the same double, as std::to_chars
// writes it; o has room for 48.
char *put(char *o, double v) { return o + prompt_impl::put_shortest(o, v); }

char *put_note(char *o, std::string_view note) {
    if (note.find_first_of(",\"\r\n") == std::string_view::npos) return put(o, note);
    *o++ = '"';
    for (char ch : note) {
        if (ch == '"') *o++ = '"';
        *o++ = ch;
    }
    *o++ = '"';
    return o;
}

void note(csv_result *r, const char *what, const char *why) {
    size_t a = std::strlen(what), b = std::min(std::strlen(why), sizeof r->note - 1 - a);
    std::memcpy(r->note, what, a);
    std::memcpy(r->note + a, why, b);
    r->note[a + b] = 0;
}

// Takes the field before the next comma off the front of *line into *f;
// false when it was the last one. Cut by hand: substr would bring the
// exception runtime in.
bool next_field(std::string_view *line, std::string_view *f) {
    // A loop, not find's memchr: fields are a few bytes.
    size_t comma = 0;
    while (comma < line->size() && (*line)[comma] != ',') ++comma;
    if (comma == line->size()) {
        *f = *line;
        return false;
    }
    *f = std::string_view(line->data(), comma);
    *line = std::string_view(line->data() + comma + 1, line->size() - comma - 1);
    return true;
}

}  // namespace

int csv_numbers(std::string_view line, double *v, int most, std::string_view *echo, const char *readable) {
    std::string_view f, unused;
    const char *p = line.data(), *end = p + line.size();
    for (int i = 0; i < most; ++i) {
        // Most fields are a plain decimal straight up to the comma, read
        // in one pass; blanks, quotes and the rest go the whole field's way.
        bool shortest;
        const char *stop = scan_decimal(p, end, v + i, &shortest, readable);
        if (stop && (stop == end || *stop == ',') && stop - p < field_most) {
            if (echo) echo[i] = shortest ? std::string_view(p, static_cast<size_t>(stop - p)) : std::string_view();
        } else {
            std::string_view rest(p, static_cast<size_t>(end - p));
            bool more = next_field(&rest, &f);
            if (!field(f, v + i, echo ? echo + i : &unused)) return 0;
            stop = more ? rest.data() - 1 : end;
        }
        if (stop == end) return i + 1;
        p = stop + 1;
    }
    return 0;
}

bool csv_engine(std::string_view line, crank *k) {
    double v[4];
    if (csv_numbers(line, v, 4) != 4) return false;
    *k = {v[0], v[1], v[2], v[3]};
    return true;
}

int csv_names(std::string_view line) {
    // As spreadsheets write them: in any case, with blanks around.
    static constexpr std::string_view names[] = {"length", "radius", "height", "diameter", "rod_width", "big_end"};
    std::string_view f;
    for (int n = 0; n < 6; ++n) {
        bool more = next_field(&line, &f);
        std::string_view name = trim(f);
        if (name.size() != names[n].size()) return 0;
        for (size_t i = 0; i < name.size(); ++i)
            if ((name[i] >= 'A' && name[i] <= 'Z' ? name[i] - 'A' + 'a' : name[i]) != names[n][i]) return 0;
        if (!more) return n + 1 == 4 || n + 1 == 6 ? n + 1 : 0;
    }
    return 0;
}

namespace {

// Every member but the note's unused bytes: zeroing all of a row's
// result, and copying it, would cost more than its numbers' text.
void clear(csv_result *r) {
    r->dims = r->report = r->least = r->rod = false;
    r->k = {};
    for (std::string_view &t : r->text) t = {};
    r->phi = r->clearance = r->least_angle = r->least_phi = r->least_clearance = 0;
    r->rod_clearance = r->rod_angle = 0;
    r->rod_part = {};
    r->note[0] = 0;
}

// csv_compute() into *out, which clear() has set.
void compute(const crank &k, const outline *o, csv_result *out) {
    csv_result &r = *out;
    r.dims = true;
    r.k = k;
    worst w = solve(k);
    reason m;
    if (const char *why = unfit(k, w, &m)) {
        note(&r, "cannot compute: ", why);
        return;
    }
    r.report = true;
    r.phi = w.phi;
    r.clearance = w.d23;
    turn t;
    if (const char *why = over_a_turn(k, &t, &m)) {
        note(&r, "no least clearance over a turn: ", why);
        return;
    }
    r.least = true;
    r.least_angle = t.theta * degrees_per_radian;
    r.least_phi = t.phi * degrees_per_radian;
    r.least_clearance = t.clearance;
    if (!o) return;
    if (!(o->width >= 0) || !(o->big_end >= 0)) {
        note(&r, "no least clearance of the rod's outline: ",
             !(o->width >= 0) ? "the rod width must be 0 or more" : "the big end radius must be 0 or more");
        return;
    }
    rod_least rl = least_rod(k, t, *o);
    if (const char *why = no_rod(rl)) {
        note(&r, "no least clearance of the rod's outline: ", why);
        return;
    }
    r.rod = true;
    r.rod_clearance = rl.clearance;
    r.rod_angle = rl.theta * degrees_per_radian;
    r.rod_part = rl.by;
}

}  // namespace

csv_result csv_compute(const crank &k, const outline *o) {
    csv_result r;
    clear(&r);
    compute(k, o, &r);
    return r;
}

size_t csv_row(const csv_result &r, bool rod, char *out) {
    char *o = out;
    const double dims[] = {r.k.length, r.k.radius, r.k.height, r.k.diameter};
    const double results[] = {r.phi, r.clearance, r.least_angle, r.least_phi, r.least_clearance};
    for (int i = 0; i < 4; ++i) {
        if (r.dims && !r.text[i].empty()) o = put(o, r.text[i]);
        else if (r.dims) o = put(o, dims[i]);
        *o++ = ',';
    }
    const char *angle = nullptr, *angle_end = nullptr;  // least_angle's text, which the beam's angle repeats
    for (int i = 0; i < 5; ++i) {
        if (i == 2) angle = o;
        if (i < 2 ? r.report : r.least) o = put(o, results[i]);
        if (i == 2) angle_end = o;
        *o++ = ',';
    }
    if (rod) {
        if (r.rod) {
            o = put(o, r.rod_clearance);
            *o++ = ',';
            if (r.least && r.rod_angle == r.least_angle && angle < angle_end) {
                size_t n = static_cast<size_t>(angle_end - angle);
                std::memmove(o, angle, n);
                o += n;
            } else {
                o = put(o, r.rod_angle);
            }
            *o++ = ',';
            o = put(o, part_name(r.rod_part));
            *o++ = ',';
        } else {
            o = put(o, ",,,");
        }
    }
    if (r.note[0]) o = put_note(o, r.note);
    *o++ = '\r', *o++ = '\n';
    return static_cast<size_t>(o - out);
}

namespace {

// What one run of --csv reads and writes, line by line.
struct table {
    FILE *out;
    const outline *given;  // --rod-width and --big-end, or nullptr
    long number;           // of the line in hand
    bool started;          // the header is out
    bool rod;              // the rod's columns are in it
    bool seen;             // a line that is not blank or a comment has come
    int status;
    size_t pending;        // bytes of rows not yet handed to out
};

// Rows wait here, and go out in one write before each read and when the
// room runs short: a write per row would cost more than its numbers.
char pending[1 << 16];

void drain(table *t) {
    if (t->pending) std::fwrite(pending, 1, t->pending, t->out);
    t->pending = 0;
}

void header(table *t, bool rod) {
    t->started = true;
    t->rod = rod;
    const char *h = rod ? csv_rod_header : csv_header;
    size_t n = std::strlen(h);
    if (sizeof pending - t->pending < n + 2) drain(t);
    std::memcpy(pending + t->pending, h, n);
    std::memcpy(pending + t->pending + n, "\r\n", 2);
    t->pending += n + 2;
}

// One line, its line end taken off, or one too long to be an engine (cut).
void take_line(table *t, std::string_view s, bool cut) {
    ++t->number;
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    cut = cut || s.size() > csv_line_most;
    // A spreadsheet's byte-order mark before the first line.
    if (t->number == 1 && s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
    std::string_view bare = trim(s);
    if (!cut && (bare.empty() || bare.front() == '#')) return;
    double v[6];
    std::string_view text[6];
    int fields = cut ? 0 : csv_numbers(s, v, 6, text, s.data() + s.size() + 8);
    if (!t->seen) {
        // The first line may be the names. The header, as asked: the rod's
        // columns with --rod-width or --big-end, or where the first line
        // has six fields.
        t->seen = true;
        int names = cut ? 0 : csv_names(s);
        if (!t->started) header(t, t->given || names == 6 || fields == 6);
        if (names) return;
    }
    csv_result r;
    clear(&r);
    if (fields == 4 || (fields == 6 && t->rod)) {
        outline o{fields == 6 ? v[4] : 0, fields == 6 ? v[5] : 0};
        const outline *body = fields == 6 ? &o : t->rod ? t->given : nullptr;
        compute({v[0], v[1], v[2], v[3]}, body, &r);
        for (int i = 0; i < 4; ++i) r.text[i] = text[i];
    } else {
        char why[64];
        std::snprintf(why, sizeof why, t->rod ? "line %ld is not four or six finite numbers"
                                              : "line %ld is not four finite numbers", t->number);
        note(&r, "", why);
    }
    if (r.note[0]) t->status = 1;
    if (sizeof pending - t->pending < csv_row_most) drain(t);
    t->pending += csv_row(r, t->rod, pending + t->pending);
}

}  // namespace

int csv_run(int in, FILE *out, const outline *given) {
#ifdef _WIN32
    // Bytes as they are: CR LF is read as it comes, and written as RFC 4180 has it.
    _setmode(in, _O_BINARY);
    _setmode(_fileno(out), _O_BINARY);
#endif
    table t{out, given, 0, false, false, false, 0, 0};
    if (given) header(&t, true);
    // The longest line, its CR and its LF: the limit is the same for both
    // line ends.
    // Eight bytes past it may be read as one word with a line's last
    // field, and are never part of a line.
    constexpr size_t room = csv_line_most + 2;
    static char buf[room + 8];
    size_t have = 0, start = 0;
    bool too_long = false;
    // A failed write is seen where the rows go out, before each read: the
    // lines left in hand before it cost no more than their rows.
    while (true) {
        const char *nl = static_cast<const char *>(std::memchr(buf + start, '\n', have - start));
        if (nl) {
            take_line(&t, std::string_view(buf + start, static_cast<size_t>(nl - buf) - start), too_long);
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
        if (have == room) too_long = true, have = 0;
        drain(&t);
        std::fflush(out);
        if (std::ferror(out)) break;
#ifdef _WIN32
        int n = _read(in, buf + have, static_cast<unsigned>(room - have));
#else
        ssize_t n = read(in, buf + have, room - have);
        if (n < 0 && errno == EINTR) continue;
#endif
        if (n > 0) {
            have += static_cast<size_t>(n);
            continue;
        }
        if (n < 0) {
            // Not the end: the line in hand may be cut short, and gives no row.
            int cause = errno;
            if (!t.started) header(&t, false);
            drain(&t);
            std::fflush(out);
            std::fprintf(stderr, "clearance: cannot read standard input: %s\n", std::strerror(cause));
            return 1;
        }
        if (too_long || have) take_line(&t, std::string_view(buf, have), too_long);
        break;
    }
    if (!t.started) header(&t, false);
    drain(&t);
    return t.status;
}
