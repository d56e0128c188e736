// Whole records of the output statements, written to a real data file.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/compensated_sum.h"
#include "engine/list_sums.h"
#include "engine/series/series.h"
#include "recio/output/output_statement.h"
#include "recio/records/units.h"
#include "support/results_text.h"
#include "support/temp_folder.h"

namespace {

// Each test starts with unit 1's file holding one record that has already been read, so the
// statement under test writes straight after it. Tests compare the file's bytes, line ends
// included.
class OutputStatement : public ::testing::Test {
protected:
    void SetUp() override {
        // "control" and its line feed are 8 bytes, the number written() cuts off. A control record
        // of another length needs that number changed too.
        open_data_file(dir.write("data.txt", "control\n"));
        get_record(data_file_unit, false);
    }
    void TearDown() override { close_all_units(); }

    // What the statements wrote after the control record.
    std::string written() { return dir.read("data.txt").substr(8); }

    // Destroyed with the fixture, after TearDown has closed the units, so no unit still has the
    // file open by then.
    temp_folder dir;
};

// Step ten of the harmonic series: the running sum 1 + 1/2 + ... + 1/10 in
// binary32 and the error of its last addition, 13 * 2^-27.
TEST_F(OutputStatement, TraceStepRecordForStepTenOfTheHarmonicSeries) {
    // Hexadecimal literals fix the exact bits: 0x1.a is 13/8, and 13/8 * 2^-24 = 13 * 2^-27, about
    // 9.68575E-08.
    const binary32 sum = 0x1.76e87p+1f, error = 0x1.ap-24f;
    write_formatted(data_file_unit, trace_step_layout,
                    {" s(", output_item::with_width(10, 2), ") = ", sum, "   err  : ", error});
    EXPECT_EQ(written(), " s(10) =   2.9289684       err  :  9.68575478E-08\r\n");
}

TEST_F(OutputStatement, TraceCloseBeginsWithAnEmptyRecord) {
    write_formatted(data_file_unit, trace_close_layout, {" s    = ", 2.9289684f, "   s_err: ", -1.49011612E-07f});
    EXPECT_EQ(written(), "\r\n s    =   2.9289684       s_err: -1.49011612E-07\r\n");
}

TEST_F(OutputStatement, SeriesRowOfTheFirstHarmonicDecadeEndsWithFourBlanks) {
    binary32 terms[10];
    const series_decade decade = sum_series_decade(10, false, terms);
    write_formatted(data_file_unit, series_row_layout,
                    {1, decade.compensated.sum, decade.compensated.correction, decade.sums.ordinary, decade.sums.exact});
    const std::string& row = harmonic_decade_rows[0];
    // The length is checked first, so a shared text that lost its trailing blanks fails here and
    // not as a puzzling mismatch below.
    ASSERT_EQ(row.size(), 68u);
    EXPECT_EQ(written(), "\r\n" + row + "\r\n");
}

TEST_F(OutputStatement, DataRowForValuesThatCancel) {
    // Near 1E+30 neighbouring binary32 values are 2^76 apart, so 1E+30 + 1 rounds back to 1E+30.
    // Adding left to right in binary32 gives 0, while the true sum is 1.
    const binary32 terms[] = {1.0E+30f, 1.0f, -1.0E+30f};
    const compensated_result compensated = compensated_sum(3, terms, nullptr);
    write_formatted(data_file_unit, data_row_layout,
                    {compensated.sum, compensated.correction, ordinary_sum_list(3, terms), exact_sum_list(3, terms)});
    const std::string& row = big_small_big_fields;
    ASSERT_EQ(row.size(), 64u);
    EXPECT_EQ(written(), "\r\n" + row + "\r\n");
}

TEST_F(OutputStatement, EmptyFreeFormRecordHoldsOneBlank) {
    write_empty_free_form(data_file_unit);
    write_formatted(data_file_unit, title_layout, {series_title_text.c_str()});
    // The lone blank is the free-form record; the empty record after it comes from the title's own
    // layout.
    EXPECT_EQ(written(), " \r\n\r\n" + series_title_text + "\r\n");
}

TEST_F(OutputStatement, ComputedWidthsAtTheirEdges) {
    static constexpr layout_element one_field[] = {layout_elements::computed_integer};
    // Width 0 gives an empty record, -12 fills its 3 columns exactly, and 5 in 10 columns gets
    // nine blanks before it.
    write_formatted(data_file_unit, one_field, {output_item::with_width(7, 0)});
    write_formatted(data_file_unit, one_field, {output_item::with_width(-12, 3)});
    write_formatted(data_file_unit, one_field, {output_item::with_width(5, 10)});
    EXPECT_EQ(written(), "\r\n-12\r\n         5\r\n");
}

}  // namespace
