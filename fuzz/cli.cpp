// Fuzzes what users type on the command line and feed to --csv: an
// argument vector through the option parser, and, where it asks for
// --csv, the rest of the input through the CSV reader in pieces of any
// size, perhaps ending in a read error. A refused argument vector gives
// one line that names it; every row written is whole, with the header's
// columns; the status is 0 or 1, and 1 after a read error or a note.
//
// Input: a byte n, then n % 8 arguments, each ending in NUL; then a byte
// whose bits choose the pieces' sizes and whether reading fails; then the
// CSV input.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "args.h"
#include "fuzz.h"
#include "writers.h"

// The reader's descriptor; read() on it is the fuzzer's, through
// -Wl,--wrap=read.
constexpr int csv_fd = 1000;

namespace {

const uint8_t *feed;
size_t left, step_bits;
bool fails;

}  // namespace

extern "C" ssize_t __real_read(int fd, void *buf, size_t n);

extern "C" ssize_t __wrap_read(int fd, void *buf, size_t n) {
    if (fd != csv_fd) return __real_read(fd, buf, n);
    if (!left) {
        if (fails) {
            errno = EIO;
            return -1;
        }
        return 0;
    }
    // Pieces of 1 to 64 bytes, or as many as asked, from the bits.
    size_t piece = step_bits & 1 ? n : 1 + (step_bits >> 1) % 64;
    step_bits = step_bits * 6364136223846793005u + 1442695040888963407u;
    size_t k = std::min({n, left, piece});
    std::memcpy(buf, feed, k);
    feed += k;
    left -= k;
    return static_cast<ssize_t>(k);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return 0; }

namespace {

// The fields of one CSV row without its CR LF, quotes as RFC 4180 has
// them; -1 where a quote is left open.
int fields(std::string_view row) {
    int n = 1;
    bool quoted = false;
    for (char ch : row) {
        if (ch == '"') quoted = !quoted;
        else if (ch == ',' && !quoted) ++n;
        else if ((ch == '\r' || ch == '\n') && !quoted) return -1;
    }
    return quoted ? -1 : n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    int argc = 1 + data[0] % 8;
    ++data, --size;
    char *argv[9] = {fuzz::dup("clearance", 9)};
    for (int i = 1; i < argc; ++i) argv[i] = fuzz::take(data, size);
    options o;
    usage_error e;
    bool ok = parse(argc, argv, &o, &e);
    for (int i = 0; i < argc; ++i) std::free(argv[i]);
    if (!ok) {
        // One line, that names the program, within 200 characters.
        std::string_view text = e.text;
        if (text.rfind("clearance: ", 0) != 0 || text.size() > 200) std::abort();
        for (char ch : text)
            if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) std::abort();
        return 0;
    }
    if (!o.csv || !size) return 0;
    // A row's builds and limits run many whole searches each: a few
    // builds, and limits on short tables, reach every path in time.
    o.builds = std::min(o.builds, 20L);
    o.limits = o.limits && size < 256;
    step_bits = data[0];
    fails = data[0] & 0x80;
    feed = data + 1;
    left = size - 1;

    char *text = nullptr;
    size_t len = 0;
    FILE *out = open_memstream(&text, &len);
    int status = csv_run(csv_fd, out, csv_given_of(o));
    std::fclose(out);
    std::string_view rows(text, len);
    // 2: a header the table's rows cannot be read by, refused whole.
    if (status < 0 || status > 3) std::abort();
    if (fails && status != 1 && status != 2) std::abort();
    // The header, then rows of as many fields, each ending in CR LF.
    size_t end = rows.find("\r\n");
    if (end == std::string_view::npos) std::abort();
    std::string_view head = rows.substr(0, end);
    // One of the headers the columns can ask for.
    bool known = false;
    for (csv_columns c : {csv_columns{false, false, false}, csv_columns{true, false, false}, csv_columns{true, true, false},
                          csv_columns{false, false, true}, csv_columns{true, false, true}, csv_columns{true, true, true}}) {
        char h[csv_header_most];
        known = known || head == std::string_view(h, csv_header_for(c, h));
    }
    // With a band's options or its tol_ columns, the band's columns
    // follow the rod's, before the note.
    if (!known && !(head.starts_with("length,radius,height,diameter,") && head.ends_with(",note") &&
                    (o.tol.count() || o.builds || o.limits || head.find(",worst_clearance,") != std::string_view::npos)))
        std::abort();
    int columns = fields(head);
    bool noted = false;
    for (size_t at = end + 2; at < rows.size(); at = end + 2) {
        end = rows.find("\r\n", at);
        // A note may hold CR LF only inside its quotes.
        while (end != std::string_view::npos && fields(rows.substr(at, end - at)) < 0) end = rows.find("\r\n", end + 2);
        if (end == std::string_view::npos) std::abort();
        std::string_view row = rows.substr(at, end - at);
        if (fields(row) != columns) std::abort();
        noted = noted || row.back() != ',';
    }
    // A note makes the status 1, or 3 where a row's least is understated.
    if (noted && status != 1 && status != 3 && status != 2) std::abort();
    std::free(text);
    return 0;
}
