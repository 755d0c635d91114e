// Reading a line of --csv: its fields as numbers, fast for the common
// number up to its comma, and the first line's names.
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "args.h"
#include "csv_line.h"
#include "writers.h"

const char *const column_names[columns] = {"length",    "radius",     "height",         "diameter",
                                           "rod_width", "big_end",    "thickness",      "beam_thickness",
                                           "rod_offset", "margin",    "pin_offset",     "crank_offset",
                                           "tol_length", "tol_radius", "tol_height", "tol_diameter",
                                           "tol_rod_width", "tol_big_end", "tol_thickness", "tol_beam_thickness",
                                           "tol_rod_offset", "tol_pin_offset", "tol_crank_offset"};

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

// Takes the field before the next comma off the front of *line into *f;
// false when it was the last one. A field in double quotes, as RFC 4180
// has them, holds its commas, and "" inside them is a quote. Cut by hand:
// substr would bring the exception runtime in.
bool next_field(std::string_view *line, std::string_view *f) {
    // A loop, not find's memchr: fields are a few bytes.
    size_t comma = 0;
    while (comma < line->size() && blank((*line)[comma])) ++comma;
    if (comma < line->size() && (*line)[comma] == '"')
        for (++comma; comma < line->size(); ++comma)
            if ((*line)[comma] == '"' && !(comma + 1 < line->size() && (*line)[comma + 1] == '"' && ++comma)) break;
    while (comma < line->size() && (*line)[comma] != ',') ++comma;
    if (comma == line->size()) {
        *f = *line;
        return false;
    }
    *f = std::string_view(line->data(), comma);
    *line = std::string_view(line->data() + comma + 1, line->size() - comma - 1);
    return true;
}

// A cell as it stands: blanks around it taken off, and double quotes.
std::string_view unquoted(std::string_view f) {
    f = trim(f);
    if (f.size() >= 2 && f.front() == '"' && f.back() == '"') f = trim(std::string_view(f.data() + 1, f.size() - 2));
    return f;
}

}  // namespace

int csv_numbers(std::string_view line, double *v, int most, std::string_view *echo, const char *readable) {
    return read_numbers(line, v, most, echo, readable);
}

bool csv_field(std::string_view line, const char *p, double *v, std::string_view *echo, const char **stop) {
    std::string_view rest(p, static_cast<size_t>(line.data() + line.size() - p)), f, unused;
    bool more = next_field(&rest, &f);
    if (!field(f, v, echo ? echo : &unused)) return false;
    *stop = more ? rest.data() - 1 : line.data() + line.size();
    return true;
}

bool csv_engine(std::string_view line, crank *k) {
    double v[4];
    if (csv_numbers(line, v, 4) != 4) return false;
    *k = {v[0], v[1], v[2], v[3]};
    return true;
}

void cell_text(std::string_view s, char (&out)[48]) {
    size_t n = 0;
    for (unsigned char ch : s) {
        if (n + 8 >= sizeof out) {
            std::memcpy(out + n, "...", 3);
            n += 3;
            break;
        }
        if (ch < 0x20 || ch == 0x7f) n += static_cast<size_t>(std::snprintf(out + n, 5, "\\x%02x", ch));
        else out[n++] = static_cast<char>(ch);
    }
    out[n] = 0;
}

std::string_view trim_blanks(std::string_view s) { return trim(s); }

int csv_cells(std::string_view line, cell *c, int most) {
    std::string_view f;
    int n = 0;
    for (bool more = true; more; ++n) {
        more = next_field(&line, &f);
        if (n >= most) continue;
        cell &x = c[n];
        x.text = unquoted(f);
        x.blank = x.text.empty();
        x.ok = !x.blank && field(f, &x.v, &x.echo);
    }
    return n;
}

namespace {

// The edits, of a letter each, from a to b, up to three: a name within two
// of one the program reads is likely that one misspelt.
int edits(std::string_view a, std::string_view b) {
    if (a.size() > b.size() + 3 || b.size() > a.size() + 3 || b.size() >= 32) return 3;
    int row[33];
    for (size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        int diag = row[0];
        row[0] = static_cast<int>(i);
        char ai = a[i - 1] >= 'A' && a[i - 1] <= 'Z' ? static_cast<char>(a[i - 1] - 'A' + 'a') : a[i - 1];
        for (size_t j = 1; j <= b.size(); ++j) {
            int up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (ai != b[j - 1])});
            diag = up;
        }
    }
    return std::min(row[b.size()], 3);
}

// The column a name may mean, or nullptr.
const char *may_mean(std::string_view name) {
    for (const char *known : column_names)
        if (edits(name, known) <= 2) return known;
    return nullptr;
}

}  // namespace

int csv_names(std::string_view line, csv_layout *layout, char (*why)[160]) {
    // As spreadsheets write them: in any case, with blanks or quotes around.
    auto named = [](std::string_view name, const char *want) {
        size_t n = std::strlen(want);
        if (name.size() != n) return false;
        for (size_t i = 0; i < n; ++i)
            if ((name[i] >= 'A' && name[i] <= 'Z' ? name[i] - 'A' + 'a' : name[i]) != want[i]) return false;
        return true;
    };
    csv_layout l{};
    std::string_view f;
    for (bool more = true; more;) {
        more = next_field(&line, &f);
        std::string_view name = unquoted(f);
        int which = -1;
        for (int c = 0; c < columns && which < 0; ++c)
            if (named(name, column_names[c])) which = c;
        // As spreadsheets name them: the stroke for the radius, the bore
        // for the diameter.
        if (which < 0 && l.n == 1 && named(name, "stroke")) which = 1, l.stroke = true;
        if (which < 0 && l.n == 3 && named(name, "bore")) which = 3;
        // The four dimensions first, in their order, or it is no header.
        if (l.n < 4) {
            if (which != l.n) return 0;
        } else if (which < 4 || l.has(static_cast<csv_column>(which)) || l.n == 2 * columns) {
            if (why) {
                char text[48];
                cell_text(name, text);
                const char *mean = which < 0 ? may_mean(name) : nullptr;
                std::snprintf(*why, sizeof *why, "line 1: column %d '%s' is %s%s%s", l.n + 1, text,
                              which >= 0 ? "given twice" : "none that the program reads", mean ? "; it may mean " : "",
                              mean ? mean : "");
            }
            return why ? -1 : 0;
        }
        l.at[l.n++] = static_cast<csv_column>(which);
    }
    if (l.n < 4) return 0;
    l.named = true;
    if (layout) *layout = l;
    return l.n;
}
