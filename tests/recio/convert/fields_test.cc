// Table tests of the text, integer and general fields. Expected fields are
// written as pictures: "3b 2.928968 4b" is three blanks, the text, four blanks.
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/binary_parts.h"
#include "recio/convert/fields.h"
#include "support/library_text.h"

namespace {

// Expands a picture: tokens "<n>b" are n blanks, every other token stands as it is.
std::string field(const std::string& picture) {
    std::istringstream tokens(picture);
    std::string token;
    std::string out;
    while (tokens >> token) {
        if (token.size() >= 2 && token.back() == 'b' && token.find_first_not_of("0123456789") == token.size() - 1) {
            out.append(std::stoul(token.substr(0, token.size() - 1)), ' ');
        } else {
            out += token;
        }
    }
    return out;
}

binary128 exact_from_bits(std::uint64_t high, std::uint64_t low) {
    return from_bits<binary128>((static_cast<unsigned __int128>(high) << 64) | low);
}

constexpr binary32 single_inf = std::numeric_limits<binary32>::infinity();
const binary128 exact_inf = exact_from_bits(0x7fff000000000000u, 0);
const binary128 exact_nan = exact_from_bits(0x7fff800000000000u, 0);
const binary128 exact_max = exact_from_bits(0x7ffeffffffffffffu, 0xffffffffffffffffu);
const binary128 exact_true_min = exact_from_bits(0, 1);

template <class T>
struct field_case {
    T x;
    int w;
    int d;
    const char* picture;
};
using single_case = field_case<binary32>;
using exact_case = field_case<binary128>;

template <class T>
void check(const std::vector<field_case<T>>& cases) {
    for (const field_case<T>& c : cases) {
        SCOPED_TRACE(hexfloat(c.x) + " in " + std::to_string(c.w) + "/" + std::to_string(c.d) + ", expected " +
                     c.picture);
        EXPECT_EQ(format_general(c.x, c.w, c.d), field(c.picture));
    }
}

TEST(FieldPicture, ExpandsBlankCounts) {
    EXPECT_EQ(field("3b 2.928968 4b"), "   2.928968    ");
    EXPECT_EQ(field("-5.96046448E-08"), "-5.96046448E-08");
    EXPECT_EQ(field("12b NaN"), "            NaN");
}

// The worked examples, row by row.
TEST(GeneralField, WorkedExamples) {
    check(std::vector<single_case>{
        {0x1.76e87p+1f, 15, 7, "3b 2.928968 4b"},     // single nearest 2.9289684
        {0x1.76e87p+1f, 15, 8, "2b 2.9289684 4b"},
        {0x1.76e87p+1f, 17, 7, "5b 2.928968 4b"},
        {0x1p-23f, 15, 7, "2b 1.1920929E-07"},
        {0x1p-23f, 15, 8, "1b 1.19209290E-07"},
        {-0x1p-24f, 15, 7, "1b -5.9604645E-08"},
        {-0x1p-24f, 15, 8, "-5.96046448E-08"},
        {0.0f, 15, 7, "3b 0.000000 4b"},
        {-0.0f, 15, 7, "3b 0.000000 4b"},
        {0.0f, 15, 8, "2b 0.0000000 4b"},
        {0.0f, 17, 7, "5b 0.000000 4b"},
        {19.0f, 15, 7, "3b 19.00000 4b"},
        {0x1.e240b4p+16f, 15, 7, "3b 123456.7 4b"},  // 123456.703125
        {0x1.e240b4p+16f, 15, 8, "2b 123456.70 4b"},
        {9999999.0f, 15, 7, "3b 9999999. 4b"},
        {10000000.0f, 15, 7, "2b 1.0000000E+07"},
        {12345678.0f, 15, 7, "2b 1.2345678E+07"},
        {12345678.0f, 15, 8, "2b 12345678. 4b"},
        {0x1.99999ap-4f, 15, 7, "2b 0.1000000 4b"},   // 0.100000001490116
        {0x1.999996p-4f, 15, 7, "2b 9.9999987E-02"},  // 0.0999999866
        {0x1.999998p-4f, 15, 8, "1b 9.99999940E-02"},  // 0.0999999940
        {0x1.fffffep-1f, 15, 7, "2b 0.9999999 4b"},   // 1 - 2^-24
        {0x1.fffffep-1f, 15, 8, "1b 0.99999994 4b"},
        {1234.5625f, 15, 7, "3b 1234.562 4b"},
        {-0.5f, 15, 7, "1b -0.5000000 4b"},
        {-0.5f, 15, 8, "-0.50000000 4b"},
        {0x1.93e594p+99f, 15, 8, "1b 1.00000002E+30"},  // single nearest 1.0E+30
        {0x1p-149f, 15, 7, "2b 1.4012985E-45"},
        {0x1.fffffep+127f, 15, 7, "2b 3.4028235E+38"},
        {single_inf, 15, 7, "1b Infinity 6b"},
        {-single_inf, 15, 7, "1b -Infinity 5b"},
        {single_inf, 15, 8, "7b Infinity"},
        {std::numeric_limits<binary32>::quiet_NaN(), 15, 7, "12b NaN"},
        {std::numeric_limits<binary32>::quiet_NaN(), 15, 8, "12b NaN"},
        {std::numeric_limits<binary32>::quiet_NaN(), 17, 7, "14b NaN"},
    });
    check(std::vector<exact_case>{
        {0x1.76e86ecp+1Q, 17, 8, "4b 2.9289683 4b"},  // exact 2.92896828055381774902
        {-exact_inf, 17, 8, "8b -Infinity"},
        {exact_nan, 17, 8, "14b NaN"},
    });
}

TEST(IntegerField, Examples) {
    struct integer_case {
        std::int32_t v;
        int w;
        const char* picture;
    };
    const std::vector<integer_case> cases{
        {1, 4, "3b 1"},
        {10, 2, "10"},
        {9999999, 8, "1b 9999999"},
        {-123, 4, "-123"},
        {0, 1, "0"},
        {std::numeric_limits<std::int32_t>::min(), 11, "-2147483648"},
        {std::numeric_limits<std::int32_t>::max(), 12, "2b 2147483647"},
        // does not fit: asterisks
        {12345, 4, "****"},
        {-1234, 4, "****"},
        {std::numeric_limits<std::int32_t>::min(), 10, "**********"},
        {7, 0, ""},
    };
    for (const integer_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " in width " << c.w);
        EXPECT_EQ(format_integer(c.v, c.w), field(c.picture));
    }
}

TEST(TextField, ItemUnchangedAndComplete) {
    EXPECT_EQ(format_text(" s(10) = "), " s(10) = ");
    EXPECT_EQ(format_text(""), "");
    const std::string with_nul("a\0b  ", 5);
    EXPECT_EQ(format_text(with_nul), with_nul);
}

// The sums of the series tables: exact binary128 sums of binary32 terms.
TEST(GeneralField, SeriesExactSums) {
    check(std::vector<exact_case>{
        {0x1.76e86ecp+1Q, 17, 8, "4b 2.9289683 4b"},     // 2.92896828055381774902
        {0x1.4bfdfe84p+2Q, 17, 8, "4b 5.1873776 4b"},    // 5.18737757578492164612
        {0x1.df11f4a34p+2Q, 17, 8, "4b 7.4854709 4b"},   // 7.48547092382796108723
        {0x1.393411b60cp+3Q, 17, 8, "4b 9.7876061 4b"},  // 9.78760610157041810453
        {0x1.82e27a4622ep+3Q, 17, 8, "4b 12.090146 4b"}, // 12.0901461953972102492
        {0x1.4a90a98p-1Q, 17, 8, "3b 0.64563493 4b"},    // 0.645634934306144714355
        {0x1.60581acp-1Q, 17, 8, "3b 0.68817218 4b"},    // 0.688172183930873870850
        {0x1.62a2af2cp-1Q, 17, 8, "3b 0.69264743 4b"},   // 0.692647432442754507065
        {0x1.62dda24e2p-1Q, 17, 8, "3b 0.69309718 4b"},  // 0.693097183262580074370
    });
    check(std::vector<single_case>{
        {0x1.76e87p+1f, 17, 7, "5b 2.928968 4b"},  // ordinary sum, 10 terms
        {-0x1p-23f * 1.25f, 15, 8, "-1.49011612E-07"},
        {-0x1p-23f * 1.25f, 15, 7, "1b -1.4901161E-07"},
    });
}

TEST(GeneralField, RoundHalfEven) {
    check(std::vector<single_case>{
        {1234.5625f, 15, 8, "2b 1234.5625 4b"},      // exact, nothing to round
        {12345.5625f, 15, 8, "2b 12345.562 4b"},     // ...562|5: 2 is even, stays
        {12345.6875f, 15, 8, "2b 12345.688 4b"},     // ...687|5: 7 is odd, up
        {1048576.5f, 15, 7, "3b 1048576. 4b"},       // u = d, no decimals: 6 stays
        {1048577.5f, 15, 7, "3b 1048578. 4b"},       // 7 goes up
        {-1048577.5f, 17, 7, "4b -1048578. 4b"},
        {0x11p-11f, 15, 7, "2b 8.3007812E-03"},      // 0.00830078125: ...812|5
        {0x13p-11f, 15, 7, "2b 9.2773438E-03"},      // 0.00927734375: ...437|5
        {-0x13p-11f, 15, 7, "1b -9.2773438E-03"},
    });
    check(std::vector<exact_case>{
        {0x1.808p+1Q, 17, 8, "4b 3.0039062 4b"},  // 3.00390625
        {0x1.818p+1Q, 17, 8, "4b 3.0117188 4b"},  // 3.01171875
        {0x1.808p+1Q, 17, 7, "5b 3.003906 4b"},   // 3.003906|25: below the half
    });
}

// Roundings that carry, up to the next power of ten. In the fields in use
// only binary128 values come close enough below a power of ten for that.
TEST(GeneralField, Carrying) {
    check(std::vector<single_case>{
        {0x1.fffffep+0f, 15, 7, "3b 2.000000 4b"},    // 1.99999988: carries into the units
        {0x1.3ffffep+3f, 15, 7, "3b 9.999999 4b"},    // 9.99999905: 8th digit 0, no carry
        {0x1.3ffffep+3f, 15, 8, "2b 9.9999990 4b"},
    });
    check(std::vector<exact_case>{
        // first d decision digits 9, the next 5 or more: fixed form, one place up
        {0x1.ffffffdda3e82fb252d69a33a5fdp-1Q, 17, 8, "4b 1.0000000 4b"},   // 0.999999996
        {0x1.ffffffdda3e82fb252d69a33a5fdp-1Q, 17, 7, "5b 1.000000 4b"},
        // ... but at u = d the exponent form, which has a digit more
        {0x1.7d783fe666666666666666666666p+26Q, 17, 8, "3b 9.99999996E+07"},  // 99999999.6
        {0x1.7d783ffd70a3d70a3d70a3d70a3dp+26Q, 17, 8, "3b 1.00000000E+08"},  // 99999999.96
        {0x1.7d783fd99999999999999999999ap+26Q, 17, 8, "4b 99999999. 4b"},   // 99999999.4
        // the decision rounding itself carries: u goes up before the form is chosen
        {0x1.3fffffffffffffffffffffffffffp+3Q, 17, 8, "4b 10.000000 4b"},     // 10 - 2^-109
        {0x1.312cfffffffffffffffe8f10ab9cp+23Q, 17, 8, "4b 10000000. 4b"},    // 9999999.99999999999999999
        {0x1.312cfffffffffffffffe8f10ab9cp+23Q, 17, 7, "4b 1.0000000E+07"},
        {0x1.7d783ffffffffffffffe32d4d682p+26Q, 17, 8, "3b 1.00000000E+08"},  // 99999999.9999999999999999
        {0x1.9999999999999999920b519593c2p-4Q, 17, 8, "3b 0.10000000 4b"},    // 0.0999999999999999999999
    });
}

TEST(GeneralField, FormBoundaries) {
    check(std::vector<single_case>{
        {0x1.99999ap-4f, 15, 8, "1b 0.10000000 4b"},  // 0.1: u = 0
        {0x1.99999ap-4f, 17, 7, "4b 0.1000000 4b"},
        {0x1.999998p-4f, 15, 7, "2b 9.9999994E-02"},  // just below 0.1
        {0x1.99999ap-5f, 15, 7, "2b 5.0000001E-02"},  // 0.05: u = -1
        {0x1.47ae14p-7f, 15, 7, "2b 9.9999998E-03"},  // 0.01 is 0.0099999998: u = -2
        {9999999.0f, 17, 7, "5b 9999999. 4b"},
        {10000000.0f, 15, 8, "2b 10000000. 4b"},
        {10000000.0f, 17, 7, "4b 1.0000000E+07"},
        {100000000.0f, 15, 8, "1b 1.00000000E+08"},
        {99999992.0f, 15, 8, "2b 99999992. 4b"},  // the largest single below 10^8
    });
    check(std::vector<exact_case>{
        // 0.09999999949999999999999: the decision digits (17) read
        // 99999999 5 00000000, so the fixed form, one place up, even though the
        // value rounded to 8 digits alone would be 0.099999999
        {0x1.999999773d81c94bebaec6333f01p-4Q, 17, 8, "3b 0.10000000 4b"},
        {0x1.999999773d81c94bebaec6333f01p-4Q, 15, 8, "1b 0.10000000 4b"},
        {0x1.999999999999999999999999999ap-4Q, 17, 8, "3b 0.10000000 4b"},  // 0.1
        {0x1.7d784p+26Q, 17, 8, "3b 1.00000000E+08"},                        // 10^8
    });
}

TEST(GeneralField, Subnormals) {
    check(std::vector<single_case>{
        {0x1p-149f, 15, 8, "1b 1.40129846E-45"},
        {-0x1p-149f, 17, 7, "3b -1.4012985E-45"},
        {0x1.fffffcp-127f, 15, 7, "2b 1.1754942E-38"},  // the largest subnormal
        {0x1p-126f, 15, 8, "1b 1.17549435E-38"},        // the smallest normal
        {from_bits<binary32>(0x00012345u), 15, 7, "2b 1.0448782E-40"},
    });
    check(std::vector<exact_case>{
        {exact_true_min, 17, 8, "2b 6.47517512-4966"},  // 2^-16494: four exponent digits, no E
        {-exact_true_min, 17, 8, "1b -6.47517512-4966"},
        {exact_max, 17, 8, "2b 1.18973150+4932"},
        {static_cast<binary128>(0x1p-149f), 17, 8, "3b 1.40129846E-45"},
        {0x1.bff2ee48e052fd7ab2f0fc572779p-333Q, 17, 8, "3b 1.00000000-100"},  // 1e-100
    });
}

TEST(GeneralField, SignedZero) {
    for (const binary32 z : {0.0f, -0.0f}) {
        check(std::vector<single_case>{
            {z, 15, 7, "3b 0.000000 4b"},
            {z, 15, 8, "2b 0.0000000 4b"},
            {z, 17, 7, "5b 0.000000 4b"},
            {z, 17, 8, "4b 0.0000000 4b"},
        });
        const binary128 exact_zero = z;
        check(std::vector<exact_case>{
            {exact_zero, 15, 7, "3b 0.000000 4b"},
            {exact_zero, 17, 8, "4b 0.0000000 4b"},
        });
    }
}

TEST(GeneralField, InfNaN) {
    check(std::vector<single_case>{
        {single_inf, 17, 7, "1b Infinity 8b"},
        {-single_inf, 15, 8, "6b -Infinity"},
        {single_inf, 12, 8, "4b Infinity"},   // w - 4 = 8: room for the word
        {single_inf, 11, 8, "8b Inf"},        // w - 4 = 7
        {-single_inf, 13, 8, "4b -Infinity"},
        {-single_inf, 12, 8, "8b -Inf"},      // w - 4 = 8, the sign needs 9
        {-std::numeric_limits<binary32>::quiet_NaN(), 15, 7, "12b NaN"},  // no sign
        {from_bits<binary32>(0x7f800001u), 15, 8, "12b NaN"},                // signalling, payload 1
    });
    check(std::vector<exact_case>{
        {exact_inf, 17, 8, "9b Infinity"},
        {exact_inf, 15, 7, "1b Infinity 6b"},
        {-exact_inf, 17, 7, "1b -Infinity 7b"},
        {-exact_nan, 15, 8, "12b NaN"},
        {exact_from_bits(0x7fff000000000000u, 1), 17, 8, "14b NaN"},
    });
}

TEST(GeneralField, FieldOverflow) {
    check(std::vector<single_case>{
        {0x1.e240b4p+16f, 12, 7, "123456.7 4b"},    // just fits the 8 positions before the blanks
        {0x1.e240b4p+16f, 11, 7, "***********"},    // 7 positions
        {-0.5f, 14, 8, "-.50000000 4b"},            // no room for the 0
        {-0.5f, 13, 8, "*************"},
        {10000000.0f, 12, 7, "************"},       // exponent form needs 13
        {-10000000.0f, 13, 7, "*************"},     // and 14 with the sign
        {0.0f, 10, 7, "**********"},                // 0.000000 needs 8 of 6
        {0.0f, 0, 7, ""},
        {single_inf, 3, 8, "Inf"},
        {-single_inf, 3, 8, "***"},
        {std::numeric_limits<binary32>::quiet_NaN(), 2, 8, "**"},
    });
    check(std::vector<exact_case>{
        {-exact_max, 15, 8, "***************"},  // "-1.18973150+4932" is 16
        {-exact_max, 17, 8, "1b -1.18973150+4932"},
    });
}

}  // namespace
