// Test-only program: runs the failure, unit and output paths of the record
// layer that a normal session does not reach on demand. Never part of sumerr.
//
// Arguments are commands, done in order:
//   init                  init_failure_handling
//   open NAME             open_data_file
//   read UNIT fixed|free  get_record; the record is shown on fd 1 as [record]
//   write UNIT LAYOUT     prompt, header, closing, title, data-row, series-row,
//                         trace-step, trace-close or empty, with fixed items
//   width UNIT W          a record with one integer field of computed width W
//   long UNIT N           a record of one text field of N characters
//   allocate N            allocate_array(N), then shows "allocated" on fd 1
//   limit-memory MIB      caps the address space
//   report N              report_failure(N)
//   io-failure N UNIT ERRNO  report_io_failure with the unit's usual name
//   preface               registers a failure preface that writes "preface N"
//                         on fd 2; preface-failing: one that then fails itself
//                         (179); preface-none takes it back
//   segv | overflow | divide  raise the processor exception
//   overflow-beside       overflows the stack of the side-by-side thread
//   ready                 shows "ready" on fd 1 and waits for a signal
//   finish                finish_run (also done after the last command)
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/side_by_side.h"
#include "recio/failure/allocate_array.h"
#include "recio/failure/failure_handling.h"
#include "recio/failure/failure_report.h"
#include "recio/output/output_statement.h"
#include "recio/records/units.h"

namespace {

void show(std::string_view s) {
    while (!s.empty()) {
        const ssize_t n = write(1, s.data(), s.size());
        if (n <= 0) return;
        s.remove_prefix(static_cast<std::size_t>(n));
    }
}

int number(const char* s) { return static_cast<int>(std::strtol(s, nullptr, 10)); }

void write_layout(std::int32_t unit, std::string_view which) {
    if (which == "prompt") return write_formatted(unit, prompt_layout, {" Input file name: "});
    if (which == "header")
        return write_formatted(unit, header_layout, {"   SUMA_EF       Corectie          SUMA_obisnuita  SUMA_exacta"});
    if (which == "closing") return write_formatted(unit, closing_layout, {"Apasa orice tasta"});
    if (which == "title") return write_formatted(unit, title_layout, {" Numar de termeni = 10^N"});
    if (which == "data-row")
        return write_formatted(unit, data_row_layout, {1.0f, 1.0f, 0.0f, static_cast<binary128>(1)});
    if (which == "empty") return write_empty_free_form(unit);
    show("unknown layout\n");
    std::exit(120);
}

// Recursion the compiler cannot turn into a loop: each call keeps a live frame.
volatile int deepest = 1 << 30;

int descend(int depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    if (depth == deepest) return 0;
    return descend(depth + 1) + frame[0];
}

// Done by the processor itself, where a sanitizer cannot check it first.
// (x86-64 only: an aarch64 division by zero gives 0 and raises nothing.)
void divide_by_zero() {
    int quotient = 1;
#if defined(__x86_64__)
    int zero = 0;
    asm volatile("cltd\n\tidivl %1" : "+a"(quotient) : "r"(zero) : "edx");
#endif
    show(std::to_string(quotient));
}

void preface(std::uint16_t number) {
    const std::string line = "preface " + std::to_string(number) + "\n";
    if (write(2, line.data(), line.size()) < 0) return;
}

void failing_preface(std::uint16_t number) {
    preface(number);
    allocate_array(std::int64_t{1} << 30);
}

[[noreturn]] void wait_for_signal() {
    show("ready\n");
    for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view command = argv[i];
        auto arg = [&]() -> const char* {
            if (i + 1 >= argc) std::exit(121);
            return argv[++i];
        };
        if (command == "init") {
            init_failure_handling();
        } else if (command == "open") {
            open_data_file(arg());
        } else if (command == "read") {
            const int unit = number(arg());
            const bool free_form = std::string_view(arg()) == "free";
            const std::string_view record = get_record(unit, free_form);
            show("[");
            show(record);
            show("]\n");
        } else if (command == "write") {
            const int unit = number(arg());
            write_layout(unit, arg());
        } else if (command == "width") {
            static constexpr layout_element one_field[] = {layout_elements::computed_integer};
            const int unit = number(arg());
            write_formatted(unit, one_field, {output_item::with_width(7, number(arg()))});
        } else if (command == "long") {
            const int unit = number(arg());
            const std::string text(static_cast<std::size_t>(number(arg())), 'x');
            write_formatted(unit, closing_layout, {std::string_view(text)});
        } else if (command == "allocate") {
            allocate_array(number(arg()));
            show("allocated\n");
        } else if (command == "limit-memory") {
            const rlim_t bytes = static_cast<rlim_t>(number(arg())) << 20;
            const rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_AS, &limit);
        } else if (command == "report") {
            report_failure(static_cast<std::uint16_t>(number(arg())));
        } else if (command == "io-failure") {
            const auto failure = static_cast<std::uint16_t>(number(arg()));
            const int unit = number(arg());
            fail_unit(unit, failure, number(arg()));
        } else if (command == "preface") {
            set_failure_preface(preface);
        } else if (command == "preface-none") {
            set_failure_preface(nullptr);
        } else if (command == "preface-failing") {
            set_failure_preface(failing_preface);
        } else if (command == "segv") {
            // A page that may not be touched: a real access violation, which
            // no sanitizer check stands in front of.
            void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            *static_cast<volatile int*>(page) = 1;
        } else if (command == "overflow") {
            descend(0);
        } else if (command == "overflow-beside") {
            run_side_by_side([] {}, [] { descend(0); }, true);
        } else if (command == "divide") {
            divide_by_zero();
        } else if (command == "ready") {
            wait_for_signal();
        } else if (command == "finish") {
            finish_run();
        } else {
            show("unknown command\n");
            return 120;
        }
    }
    finish_run();
}
