// The plot: the script's texts, and gnuplot drawing it (SVG checked as XML,
// PNG for its size), without a word on standard error.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "compare/rows/format_comparison.h"
#include "compare/rows/list_comparison.h"
#include "compare/rows/method_table.h"
#include "compare/output/plot_script.h"
#include "compare/output/plot_style.h"
#include "support/build_kind.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "tests/compare/compare_child.h"

namespace {

TEST(PlotScript, TextsAsWritten) {
    EXPECT_EQ(gnuplot_quoted("it's a_b\\n"), "'it''s a_b\\n'");

    const float terms[] = {1.0f, std::numeric_limits<float>::quiet_NaN()};
    comparison c;
    c.mode = run_mode::data_list;
    c.n = 2;
    c.rows.push_back(compare_list(terms, 2));
    output_options o;
    o.plot_file = "it's.svg";
    o.plot = plot_format::svg;
    const std::string script = plot_script(c, o, "/tmp/a'b.csv");
    EXPECT_NE(script.find("set output 'it''s.svg'\n"), std::string::npos);
    EXPECT_NE(script.find("set terminal svg size 960,600 "), std::string::npos);
    EXPECT_NE(script.find("set title 'Errors of the summation methods: data list' noenhanced\n"), std::string::npos);
    EXPECT_NE(script.find("set key outside below center horizontal noenhanced\n"), std::string::npos);
    // Every error is a NaN: nothing to draw but the frame, and every method named as left out.
    EXPECT_EQ(script.find("'/tmp/a''b.csv'"), std::string::npos);
    EXPECT_NE(script.find("no finite error to draw: ordinary (SUMA_obisnuita), compensated (SUMA_EF), Kahan"),
              std::string::npos);
    // The note's lines fit the frame (about 100 characters of the 960 pixels),
    // raised so that the last stands in the corner; every name is in it.
    const std::size_t note = script.find("set label 1 \"");
    ASSERT_NE(note, std::string::npos);
    const std::string label = script.substr(note, script.find('\n', note) - note);
    EXPECT_NE(label.find("\" at graph 0.01, graph 0.03 offset 0,1 noenhanced"), std::string::npos) << label;
    const std::string text = label.substr(13, label.find('"', 13) - 13);
    std::size_t longest = 0;
    for (std::size_t at = 0, next = 0; at <= text.size(); at = next + 2) {
        next = std::min(text.find("\\n", at), text.size());
        longest = std::max(longest, next - at);
    }
    EXPECT_LE(longest, 102u) << text;
    for (const method_descriptor& d : method_table) {
        if (!d.when_asked) {
            EXPECT_NE(text.find(d.label), std::string::npos) << d.label;
        }
    }
    EXPECT_NE(script.find("plot 0 notitle"), std::string::npos);
}

std::size_t count_of(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// Two rows drawn as a series: 2^24 + 1 + ... + 1 - 2^24 (ten ones) and the
// same with twenty, where the ordinary sum loses every one, and the
// compensated, Neumaier's, SumK's, the binary64 sum and the reference agree.
comparison absorbing_series() {
    comparison c;
    c.mode = run_mode::harmonic;
    for (const int ones : {10, 20}) {
        std::vector<float> terms{16777216.0f};
        terms.insert(terms.end(), static_cast<std::size_t>(ones), 1.0f);
        terms.push_back(-16777216.0f);
        c.rows.push_back(compare_list(terms.data(), static_cast<std::int32_t>(terms.size()), false));
    }
    c.n = 2;
    return c;
}

TEST(PlotScript, CoincidingMethodsDrawnOnce) {
    const comparison c = absorbing_series();
    std::array<bool, method_count> all{};
    all.fill(true);
    const std::vector<std::vector<std::size_t>> groups = coinciding_groups(c, all);
    for (const auto& g : groups) {
        for (const std::size_t m : g) {
            for (const comparison_row& row : c.rows) EXPECT_EQ(row.value[m], row.value[g[0]]) << m;
        }
    }
    // Every method in exactly one group; a group's first value differs from
    // every other group's on some row.
    std::size_t members = 0;
    for (const auto& g : groups) members += g.size();
    EXPECT_EQ(members, method_count);
    const auto& compensated = groups[1];
    ASSERT_GE(compensated.size(), 2u);
    EXPECT_EQ(compensated[0], index_of(method::compensated));
    EXPECT_EQ(group_title({index_of(method::compensated), index_of(method::neumaier)}, 80, number_format::fp32),
              std::vector<std::string>{"compensated (SUMA_EF) = Neumaier (Kahan-Babuska)"});
    EXPECT_EQ(group_title({index_of(method::compensated), index_of(method::neumaier)}, 30, number_format::fp32),
              (std::vector<std::string>{"compensated (SUMA_EF) =", "Neumaier (Kahan-Babuska)"}));

    // In the script: each group's line once in each of the two panels, and
    // no line for the methods drawn with their group.
    output_options o;
    o.plot_file = "p.svg";
    o.plot = plot_format::svg;
    const std::string script = plot_script(c, o, "rows.csv");
    for (const auto& g : groups) {
        EXPECT_EQ(count_of(script, std::string("\"") + method_table[g[0]].key + "_ulps\""), 2u) << g[0];
        for (std::size_t i = 1; i < g.size(); ++i)
            EXPECT_EQ(count_of(script, std::string("\"") + method_table[g[i]].key + "_ulps\""), 0u) << g[i];
    }
    EXPECT_EQ(count_of(script, "\nset multiplot"), 1u);
    EXPECT_NE(script.find("set yrange [-4:4]"), std::string::npos);  // the close-up
}

// In another format the plot names it: in the title, on the error axes and
// in the wider method's label. Values binary32 cannot tell apart are still
// drawn apart: 1 + 2^-53 + 2^-53 leaves the ordinary binary64 sum at 1, one
// binary64 ulp below the exact 1 + 2^-52.
TEST(PlotScript, AnotherFormatIsNamed) {
    comparison list;
    list.format = number_format::fp64;
    list.n = 3;
    comparison_row row;
    ASSERT_TRUE(compare_list_in(number_format::fp64, {1.0, 0x1p-53, 0x1p-53}, row));
    list.rows.push_back(row);
    std::array<bool, method_count> all{};
    all.fill(true);
    const auto groups = coinciding_groups(list, all);
    ASSERT_EQ(groups[0][0], index_of(method::ordinary));
    EXPECT_EQ(std::count(groups[0].begin(), groups[0].end(), index_of(method::rounded_exact)), 0);
    output_options o;
    o.plot_file = "p.svg";
    o.plot = plot_format::svg;
    const std::string bars = plot_script(list, o, "rows.csv");
    EXPECT_NE(bars.find("'Summation errors in binary64: data list of 3 values'"), std::string::npos);
    EXPECT_NE(bars.find("set xlabel 'error in binary64 ulps of the exact sum (asinh scale)'"), std::string::npos);
    EXPECT_NE(bars.find("'wider (binary128), rounded'"), std::string::npos);
    EXPECT_EQ(bars.find("binary32"), std::string::npos);

    comparison series;
    series.mode = run_mode::harmonic;
    series.format = number_format::fp16;
    series.n = 2;
    series.rows = compare_series_in(number_format::fp16, 2, false);
    const std::string panels = plot_script(series, o, "rows.csv");
    EXPECT_NE(panels.find("'Summation errors in binary16: harmonic series 1/i'"), std::string::npos);
    EXPECT_NE(panels.find("set ylabel \"binary16 ulps\\n(asinh scale)\""), std::string::npos);
    EXPECT_NE(panels.find("set ylabel \"close-up (linear),\\nbinary16 ulps\""), std::string::npos);
}

// Where a series' terms become 0 (binary16, from term 65520 on), a line
// across both panels at that count and its words beside it in the upper
// one, on the side with room, in two lines where one would run out of the
// frame; nothing where no row reaches it.
TEST(PlotScript, MarksWhereTheTermsBecomeZero) {
    const auto series = [](number_format format, int decades) {
        comparison c;
        c.mode = run_mode::alternating;
        c.format = format;
        c.n = decades;
        c.rows = compare_series_in(format, decades, true);
        return c;
    };
    const std::string line =
        "set arrow 1 from 65520, graph 0 to 65520, graph 1 nohead front dt 2 lw 1.5 lc rgb \"#555555\"\n";
    output_options o;
    o.plot_file = "p.svg";
    o.plot = plot_format::svg;
    const comparison five = series(number_format::fp16, 5);
    const std::string wide = plot_script(five, o, "rows.csv");
    EXPECT_EQ(count_of(wide, line), 1u);
    // 65520 stands near the end of an axis up to 10^5.5: the words on its left.
    EXPECT_NE(wide.find("set label 3 \"every term is 0 from term 65520 on\" at 65520, graph 0.93 right offset char "
                        "-0.7,0 front tc rgb \"#555555\" noenhanced\n"),
              std::string::npos)
        << wide;
    // Set before the upper panel's plot, gone before the close-up's.
    const std::size_t label = wide.find("set label 3 ");
    const std::size_t unset = wide.find("unset label 3\n");
    ASSERT_NE(unset, std::string::npos);
    EXPECT_LT(label, wide.find("\nplot "));
    EXPECT_LT(wide.find("\nplot "), unset);
    EXPECT_LT(unset, wide.rfind("\nplot "));

    // At 640 pixels over 8 decades, 65520 stands a little right of the
    // middle: on neither side is there room for one line. (The rows beyond
    // the fifth stand in for theirs: only their counts place the line.)
    o.plot_width = 640;
    o.plot_height = 480;
    comparison eight = five;
    for (const std::int64_t terms : {1000000, 10000000, 100000000}) {
        eight.rows.push_back(five.rows.back());
        eight.rows.back().terms = terms;
    }
    const std::string narrow = plot_script(eight, o, "rows.csv");
    EXPECT_NE(narrow.find("set label 3 \"every term is 0\\nfrom term 65520 on\" at 65520, graph 0.93 right "),
              std::string::npos)
        << narrow;

    for (const comparison& c : {series(number_format::fp16, 4), series(number_format::bf16, 5),
                                series(number_format::fp32, 5)}) {
        SCOPED_TRACE(traits_of(c.format).name);
        const std::string script = plot_script(c, o, "rows.csv");
        EXPECT_EQ(script.find("set arrow 1 "), std::string::npos);
        EXPECT_EQ(script.find("label 3 "), std::string::npos);
    }
}

// A bar's error that would run out of the frame after the bar is written
// left of 0, and only there; the others stay after their bars.
TEST(PlotScript, LongBarsErrorWrittenLeftOfZero) {
    comparison list;
    list.format = number_format::fp64;
    list.n = 8;
    comparison_row row;
    ASSERT_TRUE(compare_list_in(number_format::fp64, {1e4, 0.1, -1e4, 3.3, 1.0004882813, 0.25, 0.25, -1.25}, row));
    list.rows.push_back(row);
    output_options o;
    o.plot_file = "p.png";
    o.plot = plot_format::png;
    const std::string script = plot_script(list, o, "rows.csv");
    // The ordinary sum (on top, 8) and Kahan (6) are 819.2 ulps off, near the axis's end at 2000.
    EXPECT_NE(script.find("\n$moved << EOD\n8 \"+819.2\"\n6 \"+819.2\"\nEOD\n"), std::string::npos) << script;
    EXPECT_EQ(count_of(script, " \"\"\n"), 2u);  // their texts left out after their bars
    EXPECT_EQ(count_of(script, "\"+0.2\""), 5u);  // the five good methods, after their bars
    EXPECT_NE(script.find("$moved using (0):1:2 with labels right"), std::string::npos);
}

TEST(PlotScript, EveryMethodLooksItsOwn) {
    std::set<std::string> colours;
    std::set<std::string> dashes;
    std::set<int> points;
    std::set<std::string> properties;
    for (std::size_t m = 0; m < method_count; ++m) {
        const method_look l = look_of(m);
        colours.insert(l.colour);
        dashes.insert(l.dash);
        points.insert(l.point);
        properties.insert(line_properties(m));
    }
    // Not only every triple: each of colour, dash and point tells the methods apart alone.
    EXPECT_EQ(colours.size(), method_count);
    EXPECT_EQ(dashes.size(), method_count);
    EXPECT_EQ(points.size(), method_count);
    EXPECT_EQ(properties.size(), method_count);
}

TEST(PlotScript, ErrorAxisOfTheShownMethods) {
    const comparison c = absorbing_series();
    output_options o;
    o.plot_file = "p.svg";
    o.plot = plot_format::svg;
    // The ordinary sum's error is some 10^7 ulps; without it every error is 0.
    EXPECT_NE(plot_script(c, o, "rows.csv").find("set yrange [-2e8:2e8]"), std::string::npos);
    o.methods.fill(false);
    o.methods[index_of(method::compensated)] = true;
    o.methods[index_of(method::kahan)] = true;
    const std::string script = plot_script(c, o, "rows.csv");
    EXPECT_NE(script.find("set yrange [-2e0:2e0]"), std::string::npos);
    EXPECT_EQ(script.find("ordinary_ulps"), std::string::npos);
}

TEST(PlotScript, ListAsBars) {
    const float terms[] = {16777216.0f, 1.0f, -16777216.0f, 0.5f};
    comparison c;
    c.mode = run_mode::data_list;
    c.n = 4;
    c.rows.push_back(compare_list(terms, 4, false));
    output_options o;
    o.plot_file = "p.png";
    o.plot = plot_format::png;
    EXPECT_EQ(count_of(plot_script(c, o, "rows.csv"), "with boxxyerror"), method_count - methods_when_asked.size());
    o.methods.fill(false);
    o.methods[index_of(method::ordinary)] = true;
    o.methods[index_of(method::sum_k3)] = true;
    const std::string script = plot_script(c, o, "rows.csv");
    EXPECT_EQ(count_of(script, "with boxxyerror"), 2u);
    EXPECT_NE(script.find("'ordinary (SUMA_obisnuita)' 2, 'SumK, K = 3' 1"), std::string::npos);
}

// A small script run by python3: the SVG parses as XML; the count of plot
// groups (one per line drawn, in every panel), then every text, one a line.
const char* const svg_reader = R"(
import sys
import xml.etree.ElementTree as ET
svg = '{http://www.w3.org/2000/svg}'
root = ET.parse(sys.argv[1])
print(sum(1 for g in root.iter(svg + 'g') if (g.get('id') or '').startswith('gnuplot_plot_')))
for t in root.iter(svg + 'text'):
    print(''.join(t.itertext()))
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
    if (!python.empty()) {
        child_setup read_svg;
        read_svg.args = {python, dir.file("script.py"), dir.file("errors.svg")};
        const child_result groups = run_child(read_svg);
        ASSERT_EQ(groups.exit_status, 0) << groups.err;
        // Over 5 decades every method but the ordinary and the pairwise sum
        // gives the same values: three lines in each of the two panels, the
        // key naming every method, the coinciding ones together.
        EXPECT_EQ(groups.out.substr(0, 2), "6\n");
        EXPECT_NE(groups.out.find("\nordinary (SUMA_obisnuita)\n"), std::string::npos);
        EXPECT_NE(groups.out.find("\npairwise\n"), std::string::npos);
        EXPECT_NE(groups.out.find("\ncompensated (SUMA_EF) = Kahan = Neumaier (Kahan-Babuska) = SumK, K = 3 ="),
                  std::string::npos);
        for (const method_descriptor& d : method_table) {
            if (!d.when_asked) {
                EXPECT_NE(groups.out.find(d.label), std::string::npos) << d.label;
            }
        }
    }
    const std::string text = dir.read("errors.svg");
    EXPECT_NE(text.find("Errors of the summation methods: harmonic series 1/i"), std::string::npos);
    EXPECT_NE(text.find("compensated (SUMA_EF)"), std::string::npos);  // the underscore as written

    // binary16's zero terms marked, without a word from gnuplot.
    dir.write("harmonic16.dat", "Armonic\n6 F\n");
    const child_result marked = run_compare(dir, {"--format", "binary16", "harmonic16.dat", "--plot", "marked.svg"});
    EXPECT_EQ(marked.exit_status, 0);
    EXPECT_EQ(marked.err, "");
    EXPECT_NE(dir.read("marked.svg").find("every term is 0 from term 65520 on"), std::string::npos);

    // A PNG of the requested size, the CSV asked for beside it.
    const child_result png = run_compare(dir, {"--plot-size=640x480", "--plot", "errors.png", "--csv", "rows.csv",
                                               "harmonic.dat"});
    EXPECT_EQ(png.exit_status, 0);
    EXPECT_EQ(png.err, "");
    const std::string image = dir.read("errors.png");
    ASSERT_GE(image.size(), 24u);
    EXPECT_EQ(image.substr(0, 8), "\x89PNG\r\n\x1a\n");
    const auto big_endian = [&image](std::size_t at) {
        std::uint32_t v = 0;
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
        SCOPED_TRACE(values);
        dir.write("list.dat", std::string("list\n") + values);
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
    compare_child no_gnuplot;
    no_gnuplot.env = {"PATH=" + dir.file("nothing")};
    const child_result r = run_compare(dir, {"list.dat", "--plot", "list.svg"}, no_gnuplot);
    EXPECT_EQ(r.exit_status, 38);
    EXPECT_EQ(r.err,
              "sumerr-compare: cannot run gnuplot: No such file or directory; the plot 'list.svg' is not drawn\n");
    EXPECT_NE(r.out.find("2 values: exact sum 3,"), std::string::npos);  // the table comes first
}

TEST(Plot, SmallestSizeAndSweepDrawn) {
    const std::string gnuplot = program_on_path("gnuplot");
    if (gnuplot.empty()) GTEST_SKIP() << "gnuplot is not installed";
    temp_folder dir;
    dir.write("harmonic.dat", "Armonic\n8 F\n");
    dir.write("alternating.dat", "Alternat\n4 F\n");
    dir.write("list.dat", "list\n4 F\n16777216 1 -16777216 0.5\n");
    // The smallest size accepted draws every kind without a word from gnuplot.
    for (const char* file : {"harmonic.dat", "alternating.dat", "list.dat"}) {
        SCOPED_TRACE(file);
        const child_result r = run_compare(dir, {file, "--plot-size", "640x480", "--plot", "small.png"});
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(r.err, "");
    }
    const child_result small = run_compare(dir, {"list.dat", "--plot-size", "639x480", "--plot", "x.png"});
    EXPECT_EQ(small.exit_status, 2);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.png"));

    // The sweep: a line per list (4 a decade, from 10^0 to 10^3), the CSV a
    // row per list, the plot an SVG that parses.
    const child_result sweep = run_compare(dir, {"--condition-sweep", "3", "--seed", "7", "--plot", "sweep.svg",
                                                 "--csv", "sweep.csv", "--plot-size", "640x480"});
    EXPECT_EQ(sweep.exit_status, 0);
    EXPECT_EQ(sweep.err, "");
    EXPECT_EQ(count_of(sweep.out, "\n"), 3u + 13u);
    EXPECT_NE(sweep.out.find("lists of 1000 binary32 values, seed 7\n"), std::string::npos);
    EXPECT_EQ(count_of(dir.read("sweep.csv"), "\r\n"), 1u + 13u);
    const std::string svg = dir.read("sweep.svg");
    EXPECT_NE(svg.find("Relative error against condition number: lists of 1000 binary32 values"), std::string::npos);
    const std::string python = program_on_path("python3");
    if (!python.empty()) {
        dir.write("script.py", svg_reader);
        child_setup read_svg;
        read_svg.args = {python, dir.file("script.py"), dir.file("sweep.svg")};
        const child_result texts = run_child(read_svg);
        ASSERT_EQ(texts.exit_status, 0) << texts.err;
        EXPECT_NE(texts.out.find("\nordinary (SUMA_obisnuita)\n"), std::string::npos);
    }
    // The same seed, the same lists.
    const child_result again = run_compare(dir, {"--condition-sweep", "3", "--seed", "7"});
    EXPECT_EQ(again.out, sweep.out);
}

}  // namespace
