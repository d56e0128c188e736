// The plot: the script's texts, and gnuplot drawing it (SVG checked as XML,
// PNG for its size), without a word on standard error.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/rows/list_comparison.h"
#include "compare/methods/method.h"
#include "compare/output/plot_script.h"
#include "support/build_kind.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace {

// Checks plots at two levels: the script text built in memory from a hand-made comparison, and
// whole runs of the command-line program, judged by exit status, standard error and the files left
// behind. The whole runs go through this helper, which starts the binary inside the test's
// temporary folder, so relative names in the arguments land there. The caller's environment
// entries follow the sanitizer's. A run over 120 seconds is recorded as a failure, but the result
// is still returned and the caller's checks go on.
child_result run_compare(const temp_folder& dir, const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {}) {
    child_setup setup;
    setup.args = {SUMERR_COMPARE_BINARY};
    setup.args.insert(setup.args.end(), args.begin(), args.end());
    setup.directory = dir.path().string();
    setup.env = {sanitizer_env()};
    setup.env.insert(setup.env.end(), env.begin(), env.end());
    setup.new_session = true;
    setup.timeout_seconds = 120;
    child_result result = run_child(setup);
    EXPECT_FALSE(result.timed_out);
    return result;
}

TEST(PlotScript, TextsAsWritten) {
    // The input holds a backslash and an n, not a line break: only the apostrophe is doubled, and
    // the backslash passes through unchanged.
    EXPECT_EQ(gnuplot_quoted("it's a_b\\n"), "'it''s a_b\\n'");

    // One NaN term is enough to make the sum NaN, which leaves no method a finite error.
    const float terms[] = {1.0f, std::numeric_limits<float>::quiet_NaN()};
    comparison c;
    c.mode = run_mode::data_list;
    c.n = 2;
    c.rows.push_back(compare_list(terms, 2));
    output_options o;
    o.plot_file = "it's.svg";
    o.plot = plot_format::svg;
    const std::string script = plot_script(c, o, "/tmp/a'b.csv");
    // The output name takes the same doubling of apostrophes, or the quote in it would end the
    // gnuplot string early.
    EXPECT_NE(script.find("set output 'it''s.svg'\n"), std::string::npos);
    EXPECT_NE(script.find("set terminal svg size 960,600 "), std::string::npos);
    EXPECT_NE(script.find("set title 'Errors of the summation methods: data list' noenhanced\n"), std::string::npos);
    EXPECT_NE(script.find("set key outside below center horizontal noenhanced\n"), std::string::npos);
    // Every error is a NaN: nothing to draw but the frame, and every method named as left out.
    EXPECT_EQ(script.find("'/tmp/a''b.csv'"), std::string::npos);
    EXPECT_NE(script.find("no finite error to draw: ordinary (SUMA_obisnuita), compensated (SUMA_EF), Kahan"),
              std::string::npos);
    EXPECT_NE(script.find("plot 0 notitle"), std::string::npos);
}

// A small script run by python3: the SVG parses as XML; for every plot group
// the count of its paths and its legend text, one line each.
const char* const svg_reader = R"(
import sys
import xml.etree.ElementTree as ET
svg = '{http://www.w3.org/2000/svg}'
for g in ET.parse(sys.argv[1]).iter(svg + 'g'):
    if (g.get('id') or '').startswith('gnuplot_plot_'):
        texts = ''.join(''.join(t.itertext()) for t in g.iter(svg + 'text'))
        print(len(list(g.iter(svg + 'path'))), texts)
)";

TEST(Plot, DrawnByGnuplot) {
    const std::string gnuplot = program_on_path("gnuplot");
    if (gnuplot.empty()) GTEST_SKIP() << "gnuplot is not installed";
    temp_folder dir;
    dir.write("harmonic.dat", "Armonic\n5 F\n");
    dir.write("script.py", svg_reader);

    const child_result svg = run_compare(dir, {"harmonic.dat", "--plot", "errors.svg"});
    EXPECT_EQ(svg.exit_status, 0);
    EXPECT_EQ(svg.err, "");
    const std::string python = program_on_path("python3");
    // Without python3 only the XML check is left out; the text searches and the PNG part still
    // run.
    if (!python.empty()) {
        child_setup read_svg;
        read_svg.args = {python, dir.file("script.py"), dir.file("errors.svg")};
        const child_result groups = run_child(read_svg);
        // Malformed XML makes the script end with a traceback and a nonzero status, so its output
        // is worth comparing only after this.
        ASSERT_EQ(groups.exit_status, 0) << groups.err;
        std::string expected;
        // One path and one legend text per method, in the table's order: a missing, extra or
        // reordered line fails the comparison.
        for (const method_names& m : method_name) expected += "1 " + std::string(m.label) + "\n";
        EXPECT_EQ(groups.out, expected);
    }
    const std::string text = dir.read("errors.svg");
    EXPECT_NE(text.find("Errors of the summation methods: harmonic series 1/i"), std::string::npos);
    EXPECT_NE(text.find("compensated (SUMA_EF)"), std::string::npos);  // the underscore as written

    // A PNG of the requested size, the CSV asked for beside it.
    const child_result png = run_compare(dir, {"--plot-size=640x480", "--plot", "errors.png", "--csv", "rows.csv",
                                               "harmonic.dat"});
    // Here the options come before the data file and the size is joined by an equals sign, unlike
    // the run above.
    EXPECT_EQ(png.exit_status, 0);
    EXPECT_EQ(png.err, "");
    const std::string image = dir.read("errors.png");
    // Signature 8 bytes, chunk length 4, chunk type 4, width 4 and height 4 make 24; a shorter
    // file must stop here, before the reads below run past its end.
    ASSERT_GE(image.size(), 24u);
    EXPECT_EQ(image.substr(0, 8), "\x89PNG\r\n\x1a\n");
    const auto big_endian = [&image](std::size_t at) {
        std::uint32_t v = 0;
        // The cast keeps bytes from 0x80 up from being sign-extended where char is signed: 640 is
        // stored as 0, 0, 2, 0x80, giving 2 * 256 + 128.
        for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(image[at + i]);
        return v;
    };
    EXPECT_EQ(image.substr(12, 4), "IHDR");
    EXPECT_EQ(big_endian(16), 640u);
    EXPECT_EQ(big_endian(20), 480u);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "rows.csv"));

    // Lists whose errors are not all numbers, and no values at all: still
    // drawn without a warning.
    for (const char* values : {"3 F\n1 nan 2\n", "3 F\n1 inf 2\n", "3 F\n3e38 3e38 -3e38\n", "0 F\n\n", "1 F\n5\n"}) {
        // In the third list the exact sum, 3e38, fits binary32, but adding the first two values in
        // binary32 overflows to infinity.
        SCOPED_TRACE(values);
        dir.write("list.dat", std::string("list\n") + values);
        // Removed so that the check below cannot be met by the previous pass's plot; on the first
        // pass there is nothing to remove, which is no error.
        std::filesystem::remove(dir.path() / "list.svg");
        const child_result r = run_compare(dir, {"list.dat", "--plot", "list.svg"});
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "list.svg"));
    }
}

TEST(Plot, WithoutGnuplot) {
    if (emulated_build) {
        GTEST_SKIP() << "under qemu-user posix_spawn cannot tell its caller that the program was not found: "
                        "the child ends with status 127 instead";
    }
    temp_folder dir;
    dir.write("list.dat", "list\n2 F\n1 2\n");
    // PATH names an entry never created in the folder, so the search for gnuplot fails even where
    // it is installed.
    const child_result r = run_compare(dir, {"list.dat", "--plot", "list.svg"}, {"PATH=" + dir.file("nothing")});
    EXPECT_EQ(r.exit_status, 38);
    // The whole of standard error is compared, so one further message would fail the test.
    EXPECT_EQ(r.err,
              "sumerr-compare: cannot run gnuplot: No such file or directory; the plot 'list.svg' is not drawn\n");
    EXPECT_NE(r.out.find("2 values: exact sum 3,"), std::string::npos);  // the table comes first
}

}  // namespace
