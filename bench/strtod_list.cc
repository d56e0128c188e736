// The baseline for reading a data list: a plain C loop that reads the file
// with strtod per value and forms the same three sums (ordinary, compensated,
// exact) and prints them. Usage: strtod_list FILE
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/compensated_sum.h"
#include "engine/list_sums.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: strtod_list FILE\n");
        return 2;
    }
    std::FILE* f = std::fopen(argv[1], "r");
    if (f == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    char line[4096];
    long count = 0;
    // The control record, then the count and the flag.
    if (!std::fgets(line, sizeof line, f) || !std::fgets(line, sizeof line, f)) return 1;
    count = std::strtol(line, nullptr, 10);
    std::vector<float> terms;
    terms.reserve(static_cast<std::size_t>(count));
    while (static_cast<long>(terms.size()) < count && std::fgets(line, sizeof line, f)) {
        char* p = line;
        for (;;) {
            char* end;
            const double v = std::strtod(p, &end);
            if (end == p) break;
            terms.push_back(static_cast<float>(v));
            p = end;
        }
    }
    std::fclose(f);
    const auto n = static_cast<std::int32_t>(terms.size());
    if (n == 0) return 1;
    const compensated_result c = compensated_sum(n, terms.data(), nullptr);
    const float ordinary = ordinary_sum_list(n, terms.data());
    const binary128 exact = exact_sum_list_sequential(n, terms.data());
    std::printf("%d values: compensated %.8g correction %.8g ordinary %.8g exact %.17g\n", n,
                static_cast<double>(c.sum), static_cast<double>(c.correction), static_cast<double>(ordinary),
                static_cast<double>(exact));
    return 0;
}
