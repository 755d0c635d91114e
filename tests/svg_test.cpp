// The picture: written with the text output unchanged, not written where
// --turn refuses, and a file that cannot be written is a failure. Its
// layout and numbers are judged by tests/svg-check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

#include "io.h"

namespace {

const char *const exe = io::under_test(CLEARANCE_EXE);

std::string temp_path(const char *name) {
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/clearance-svg-test-" + std::to_string(getpid()) + "-" + name;
}

bool exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST(Svg, TheTextOutputIsUnchanged) {
    std::string path = temp_path("a.svg");
    const std::vector<std::string> dims = {"--length", "131", "--radius", "38.5", "--height", "85", "--diameter", "81"};
    for (bool turn : {false, true}) {
        std::vector<std::string> plain = dims, drawn = dims;
        if (turn) plain.push_back("--turn"), drawn.push_back("--turn");
        drawn.insert(drawn.begin(), {"--svg", path});
        std::remove(path.c_str());
        io::run_result a = io::run(exe, "", plain), b = io::run(exe, "", drawn);
        EXPECT_EQ(b.out, a.out);
        EXPECT_EQ(b.err, "");
        EXPECT_EQ(b.status, 0);
        EXPECT_TRUE(exists(path));
    }
    // With the dialogue too.
    std::remove(path.c_str());
    io::run_result talked = io::run(exe, "\n\n\n\n", {"--svg=" + path});
    EXPECT_EQ(talked.out, io::run(exe, "\n\n\n\n").out);
    EXPECT_TRUE(exists(path));
    std::remove(path.c_str());
}

// "-" as the file: the picture on standard output, byte for byte the
// file's, and the text nowhere.
TEST(Svg, ADashIsStandardOutput) {
    std::string path = temp_path("c.svg");
    const std::vector<std::string> dims = {"--length", "131", "--radius", "38.5", "--height", "85", "--diameter", "81", "--turn"};
    std::vector<std::string> to_file = dims, to_out = dims;
    to_file.insert(to_file.end(), {"--svg", path});
    to_out.insert(to_out.end(), {"--svg", "-"});
    ASSERT_EQ(io::run(exe, "", to_file).status, 0);
    // The picture's bytes as they are, on Windows too: read raw.
    int in = io::temp_with("\n\n\n\n"), out = io::temp_with("");
    io::run_result got = io::run_fds(exe, in, out, to_out);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
    std::string picture = io::slurp(out);
    EXPECT_EQ(picture, io::file(path));
    EXPECT_EQ(picture.rfind("<?xml", 0), 0u);
    std::remove(path.c_str());
    // Asked for in the dialogue, the prompts go to standard error, so that
    // they are not typed blind; the report goes nowhere.
    lseek(out, 0, SEEK_SET);
    if (ftruncate(out, 0) != 0) std::abort();
    got = io::run_fds(exe, in, out, {"--svg=-"});
    EXPECT_EQ(io::slurp(out).rfind("<?xml", 0), 0u);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, io::run(exe, "\n\n\n\n").out.substr(0, got.err.size()));
    EXPECT_NE(got.err.find("Cylinder diameter [1] ? "), std::string::npos) << got.err;
    EXPECT_EQ(got.err.find("At worst case"), std::string::npos) << got.err;
    // With standard input closed, the picture's copy of standard output
    // may be descriptor 0: a descriptor all the same.
    lseek(out, 0, SEEK_SET);
    if (ftruncate(out, 0) != 0) std::abort();
    pid_t pid = io::spawn([&] { close(0); io::exec_under(exe, to_out); return 127; }, in, out);
    EXPECT_EQ(io::status_of(pid), 0);
    EXPECT_EQ(io::slurp(out), picture);
    close(in), close(out);
    if (std::getenv("CLEARANCE_RUNNER")) return;
    int full = open("/dev/full", O_WRONLY);
    got = io::run(exe, "", full, to_out);
    close(full);
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.err, "clearance: cannot write standard output: No space left on device\n");
}

// Pictures at the edges of the layout, byte for byte: ticks and their
// steps, the flat and zero-in-sight rules, labels without room, scales near
// the ends of the double range. tests/golden/pictures/remake writes them.
TEST(Svg, GoldenPictures) {
    // Windows' C runtime rounds some halves of "%.2f" its own way.
    if (std::getenv("CLEARANCE_RUNNER")) GTEST_SKIP() << "the pictures are Linux's";
    std::string list = io::file(std::string(GOLDEN_DIR) + "/pictures/list.txt");
    int pictures = 0;
    for (size_t at = 0, end; (end = list.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string line = list.substr(at, end - at);
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> args = io::words(line);
        std::string name = args[0];
        args.erase(args.begin());
        args.insert(args.end(), {"--svg", "-"});
        io::run_result got = io::run(exe, "", args);
        EXPECT_EQ(got.out, io::file(std::string(GOLDEN_DIR) + "/pictures/" + name + ".svg")) << name;
        ++pictures;
    }
    EXPECT_GE(pictures, 20);
}

// A picture's shapes, one to a line: its texts taken out, and the lines
// they leave, whatever ends them, with them.
std::string shapes_of(const std::string &svg) {
    std::string out;
    for (size_t at = svg.find("<line"), end; at < svg.size(); at = end + 1) {
        bool text = svg.compare(at, 5, "<text") == 0;
        end = std::min(svg.find('\n', text ? svg.find("</text>", at) : at), svg.size());
        if (!text && svg[at] == '<') out += svg.substr(at, end - at) + "\n";
    }
    return out;
}

// The same engine in units of 1e-200 and 1e200 draws the same shapes:
// no length's square may leave the double range on the way to a pixel.
TEST(Svg, TheShapesAtAnyScale) {
    const char *names[] = {"--length", "--radius", "--height", "--diameter", "--rod-width", "--big-end", "--thickness",
                           "--margin", "--pin-offset", "--crank-offset"};
    const char *values[] = {"144.8", "47.625", "74", "102.4", "50", "44", "24", "1.5", "1", "8"};
    for (int dims : {8, 10}) {  // without offsets, and with
        std::string at[3];
        for (int i = 0; i < 3; ++i) {
            std::vector<std::string> args;
            for (int j = 0; j < dims; ++j) args.insert(args.end(), {names[j], std::string(values[j]) + (i == 1 ? "e-200" : i == 2 ? "e200" : "")});
            args.insert(args.end(), {"--svg", "-"});
            io::run_result got = io::run(exe, "", args);
            ASSERT_EQ(got.status, 0) << got.err;
            at[i] = shapes_of(got.out);
        }
        EXPECT_EQ(at[1], at[0]) << dims << " dimensions, by 1e-200";
        EXPECT_EQ(at[2], at[0]) << dims << " dimensions, by 1e200";
    }
}

// Texts and shapes each of which stands for a rule of the drawing: the
// notch's legend where the two sides' differ, a notch band's own fill
// and its top edge, labels kept apart, and an axis label of exactly twelve
// characters in fixed form.
TEST(Svg, EachRuleOfTheDrawing) {
    if (std::getenv("CLEARANCE_RUNNER")) GTEST_SKIP() << "the pictures are Linux's";
    struct row {
        const char *args, *want;
    } rows[] = {
        {"--length 19.801485799988445 --radius 10.327450012381307 --height -6.600458161781805 --diameter 18.724401351993365 "
         "--rod-width 0 --big-end 5.450699718249987 --thickness 0 --beam-thickness 0 --rod-offset 7.40324814609387 "
         "--margin 1.2026919494440729 --pin-offset 0 --crank-offset 0.07091584950813087",
         "orange: the beam&apos;s notch,"},
        {"--length 19.801485799988445 --radius 10.327450012381307 --height -6.600458161781805 --diameter 18.724401351993365 "
         "--rod-width 0 --big-end 5.450699718249987 --thickness 0 --beam-thickness 0 --rod-offset 7.40324814609387 "
         "--margin 1.2026919494440729 --pin-offset 0 --crank-offset 0.07091584950813087",
         "orange: the big end&apos;s notch,"},
        {"--length 186.33531538273846 --radius 81.68481539581292 --height 99.24902034455897 --diameter 111.09103566941575 "
         "--big-end 74.98640686348423 --beam-thickness 0 --thickness 0 --rod-offset -0.0845188838484088 --margin 48.43604868411277",
         "<polygon points=\"96.61,795.08 210.00,795.08 210.00,795.08 96.61,795.08\" fill=\"#a0a\" fill-opacity=\"0.4\" "
         "stroke=\"none\"/>"},
        {"--length 452.8810965383905 --radius 80.87608914185084 --height 431.7802875972549 --diameter 192.57028993323067 "
         "--rod-width 0.003039644872665402 --big-end 393.6592906881855 --thickness 0 --turn",
         "<line x1=\"40.00\" y1=\"809.00\" x2=\"210.00\" y2=\"809.00\" fill=\"none\" stroke=\"#a0a\" stroke-width=\"1\"/>"},
        {"--length 203.4081934258612 --radius 88.76129645588318 --height 109.86278036846699 --diameter 79.14857644136134 "
         "--rod-offset 0.6164552472338065 --turn",
         "<text x=\"345.28\" y=\"215.44\" font-size=\"13.0\" text-anchor=\"middle\">beam strikes</text>"},
        {"--length 203.4081934258612 --radius 88.76129645588318 --height 109.86278036846699 --diameter 79.14857644136134 "
         "--rod-offset 0.6164552472338065 --turn",
         "<text x=\"345.28\" y=\"230.39\" font-size=\"13.0\" text-anchor=\"middle\">by 9.9384</text>"},
        {"--length 378.857060644504 --radius 182.68014117026502 --height 561.5371693996769 --diameter 3.075317240749417e-10 --turn",
         "<text x=\"582.00\" y=\"128.29\" font-size=\"11.0\" text-anchor=\"end\">0.0000000000</text>"},
    };
    for (const row &r : rows) {
        std::vector<std::string> args = io::words(r.args);
        args.insert(args.end(), {"--svg", "-"});
        io::run_result got = io::run(exe, "", args);
        EXPECT_NE(got.out.find(r.want), std::string::npos) << r.args << "\nwants " << r.want;
    }
    // Every strike has its ring, with offsets as without, and the key
    // names only what is drawn: the small-block's big end meets the bottom
    // plane, and nothing of it is dashed.
    std::string pin = io::run(exe, "", io::words("--length 144.8 --radius 47.625 --height 74 --diameter 102.4 --rod-width 20 "
                                                 "--big-end 44 --thickness 24 --pin-offset 1 --svg -")).out;
    EXPECT_NE(pin.find("<circle cx=\"314.85\" cy=\"268.56\" r=\"8.00\" fill=\"none\" stroke=\"#a0a\""), std::string::npos);
    EXPECT_NE(pin.find("<circle cx=\"175.15\" cy=\"268.56\" r=\"8.00\" fill=\"none\" stroke=\"#a0a\""), std::string::npos);
    std::string block = io::run(exe, "", io::words("--length 144.8 --radius 44.2 --height 74 --diameter 102.4 --rod-width 20 "
                                                   "--big-end 44 --thickness 24 --svg -")).out;
    EXPECT_EQ(block.find("dashed, the big end"), std::string::npos);
    EXPECT_EQ(block.find("stroke-dasharray=\"3 3\""), std::string::npos);
}

TEST(Svg, NoPictureWhereTheTurnIsRefused) {
    std::string path = temp_path("b.svg");
    std::remove(path.c_str());
    io::run_result got = io::run(exe, "", {"--length", "2.4", "--radius", "0.6", "--height", "3.5", "--diameter", "1",
                                           "--svg", path});
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.err, "clearance: no least clearance over a turn: the bottom height (3.5) must be below the rod length plus the crank radius (3)\n");
    EXPECT_EQ(got.out.rfind("At worst case", 0), 0u) << "the report is written";
    EXPECT_FALSE(exists(path));
}

TEST(Svg, AFileThatCannotBeWrittenIsAFailure) {
    const std::vector<std::string> dims = {"--length", "2.4", "--radius", "0.6", "--height", "1.5", "--diameter", "1"};
    struct row {
        std::string path, err;
    } rows[] = {
        {"/nonexistent-dir/a.svg", "clearance: cannot write /nonexistent-dir/a.svg: No such file or directory\n"},
        {"/dev/full", "clearance: cannot write /dev/full: No space left on device\n"},
        {"/tmp", "clearance: cannot write /tmp: Is a directory\n"},
    };
    for (const row &r : rows) {
        // Windows will not open a folder as a file either, but says so in
        // other words.
        if (r.path == "/tmp" && std::getenv("CLEARANCE_RUNNER")) continue;
        std::vector<std::string> args = dims;
        args.insert(args.end(), {"--svg", r.path});
        io::run_result got = io::run(exe, "", args);
        EXPECT_EQ(got.status, 1) << r.path;
        EXPECT_EQ(got.err, r.err);
        EXPECT_EQ(got.out.rfind("At worst case", 0), 0u);
    }
    if (std::getenv("CLEARANCE_RUNNER")) return;
    // A file size limit, its signal ignored: the write fails part way, in
    // a write of the drawing or in the last one as the file is closed, and
    // says why.
    std::string path = temp_path("limited.svg");
    std::vector<std::string> args = dims;
    args.insert(args.end(), {"--svg", path});
    ASSERT_EQ(io::run(exe, "", args).status, 0);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    int in = io::temp_with(""), out = io::temp_with(""), err = io::temp_with("");
    for (rlim_t limit : {static_cast<rlim_t>(st.st_size - 1), rlim_t{1024}}) {
        lseek(err, 0, SEEK_SET);
        if (ftruncate(err, 0) != 0) std::abort();
        pid_t pid = io::spawn(
            [&] {
                rlimit small{limit, limit};
                setrlimit(RLIMIT_FSIZE, &small);
                std::signal(SIGXFSZ, SIG_IGN);
                dup2(err, 2);
                io::exec_under(exe, args);
                return 127;
            },
            in, out);
        EXPECT_EQ(io::status_of(pid), 1) << limit;
        EXPECT_EQ(io::slurp(err), "clearance: cannot write " + path + ": File too large\n") << limit;
    }
    std::remove(path.c_str());
    close(in), close(out), close(err);
}

}  // namespace
