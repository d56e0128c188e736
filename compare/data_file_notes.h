// The companion's notes on a sumerr data file (compare/input/hazard_notes.h)
// come before anything else it says about the file: before its table, and
// before sumerr's report when sumerr's reading of the file fails, which then
// also gets one plain line on the failure (compare/input/failure_line.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "compare/input/failure_line.h"
#include "compare/formats/number_format.h"
#include "compare/rows/comparison.h"
#include "recio/records/unit_record_source.h"
#include "recio/records/units.h"

// The data file's unit as the reader sees it, watched for the notes: from its
// construction until reading_done (or its end), a failed statement's report
// is preceded by every note of the file and the failure's line. It counts
// the lines delivered and keeps the value named by a conversion failure.
class noted_data_file final : public record_source {
public:
    // The data file `data_file` (its unit connected), its values read into
    // `format` (by the decimal conversion's path format.how).
    noted_data_file(const std::string& data_file, const values_format& format);
    ~noted_data_file() override;
    noted_data_file(const noted_data_file&) = delete;
    noted_data_file& operator=(const noted_data_file&) = delete;

    // The count line has been read: what it asks for.
    void count_line_read(const data_request& request);
    // The reading is over: later failures are no longer the reading's.
    void reading_done();

    std::string_view next_record(bool free_form) override;
    std::string_view next_record_or_fail(bool free_form, int failure_at_end) override;
    [[noreturn]] void fail(int number) override;
    [[noreturn]] void fail_at_value(int number, std::string_view chars) override;
    std::string_view rest_as_block() override;
    void take_block(std::size_t bytes) override;

    // The notes and the failure's line, on standard error (the preface).
    void write_before_report(std::uint16_t number) const;

private:
    unit_record_source unit_{data_file_unit};
    std::string data_file_;
    values_format format_;
    reading_point at_;
    std::size_t lines_ = 0;  // records delivered; after a block the count is no longer kept
    bool lines_known_ = true;
};

// Writes on standard error a note for each hazard of the data file (see
// compare/input/hazard_notes.h), which `c` was read from (where its values
// stood spares reading them again). Nothing for a file that is not a regular
// file or cannot be read again. `how`: the decimal conversion's path.
void print_hazard_notes(const std::string& data_file, const comparison& c, evaluation how = evaluation::shortcuts);
