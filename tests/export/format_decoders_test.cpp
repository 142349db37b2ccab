// The test readers of the export formats, checked on bytes written by hand
// from the formats' descriptions, so that a round trip through them means
// what it says.
#include "format_decoders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "writer_test_support.h"

using decoders::Decoded;
using decoders::EventKind;
using writertest::Hex;

namespace {
// Events as letters and positions in tenths: "S10,0" a stitch, "J" a jump, "C" a colour change.
std::string Trace(const Decoded& d) {
    std::string out;
    for (const auto& e : d.Events) {
        if (!out.empty()) out += " ";
        if (e.Kind == EventKind::ColourChange) {
            out += "C";
            continue;
        }
        out += e.Kind == EventKind::Stitch ? "S" : "J";
        out += std::to_string(static_cast<int>(std::lround(e.X * 10))) + "," +
               std::to_string(static_cast<int>(std::lround(e.Y * 10)));
    }
    return out;
}
}  // namespace

TEST(FormatDecoders, DstRecordsAndHeader) {
    std::string header = "LA:x\r+X:    1\r-X:    0\r";
    header += std::string(512 - header.size(), ' ');
    // +1 x stitch; a jump of 0; a colour change; +1 y (north) stitch; +121 x jump; end.
    const Decoded d = decoders::DecodeDst(header + Hex("01 00 03 00 00 83 00 00 C3 80 00 03 05 05 87 00 00 F3"));
    EXPECT_EQ(d.Error, "");
    EXPECT_TRUE(d.Ended);
    EXPECT_EQ(Trace(d), "S1,0 J1,0 C S1,1 J122,1");
    EXPECT_EQ(d.Fields.at("+X"), "    1");
    EXPECT_EQ(d.Fields.at("-X"), "    0");
}

TEST(FormatDecoders, ExpControlsAsTheCommonReadersTakeThem) {
    // A stitch of 10 east; 80 04 a jump of 10 north; 80 01 00 00 a colour
    // change; 80 02 is no jump: the readers sew it.
    const Decoded d = decoders::DecodeExp(Hex("0A 00 80 04 00 0A 80 01 00 00 80 02 01 FF F6 00"));
    EXPECT_EQ(d.Error, "");
    EXPECT_EQ(Trace(d), "S10,0 J10,10 C S11,9 S1,9");
}

TEST(FormatDecoders, JefUnitsAndControls) {
    std::string f(124, '\0');
    auto put = [&f](size_t at, int32_t v) {
        for (int k = 0; k < 4; ++k) f[at + static_cast<size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    put(0, 124);
    put(24, 1);
    put(28, 7);
    put(116, 10);
    put(120, 13);
    // A stitch east; a colour change (four bytes); a jump of 10 east, 10 south; a stitch; the end.
    f += Hex("0A 00 80 01 00 00 80 02 0A F6 05 05 80 10");
    const Decoded d = decoders::DecodeJef(f);
    EXPECT_EQ(d.Error, "");
    EXPECT_TRUE(d.Ended);
    EXPECT_EQ(Trace(d), "S10,0 C J20,-10 S25,-5");
    EXPECT_EQ(d.Fields.at("units"), "7");
    EXPECT_EQ(d.Fields.at("points"), "7");
    ASSERT_EQ(d.Colours.size(), 1u);
    EXPECT_EQ(d.Colours[0], 10);

    // An old-style colour change that runs into the next move swallows it.
    std::string old = f.substr(0, 124) + Hex("0A 00 80 01 0A 00 80 10");
    EXPECT_EQ(Trace(decoders::DecodeJef(old)), "S10,0 C");
}

TEST(FormatDecoders, PcsAbsolutePositionsInSixthsOfAMillimetre) {
    std::string f = Hex("32 03 10 00") + std::string(64, '\0') + Hex("02 00");
    f += Hex("00 00 00 00 00 00 00 00 03");  // the first thread: no change
    f += Hex("00 06 00 00 00 FA FF FF 00");  // a stitch at (1, -1) mm
    f += Hex("00 01 00 00 00 00 00 00 03");  // the next thread
    f += Hex("00 00 00 00 00 00 00 00 04");  // a jump to the origin
    f += std::string(14, '\0');
    const Decoded d = decoders::DecodePcs(f);
    EXPECT_EQ(d.Error, "");
    EXPECT_EQ(Trace(d), "S10,-10 C J0,0");
    EXPECT_EQ(d.Colours.size(), 16u);
}

TEST(FormatDecoders, KsmRunsOfJumpsInBrackets) {
    const std::string f = std::string(512, '\0') +
                          Hex("00 00 87 00 00 80 00 00 99 05 0A A0 00 00 9B 00 00 9C 00 0A C0 00 00 99 "
                              "00 00 97 05 00 80 00 00 99 00 00 88 00 00 00");
    const Decoded d = decoders::DecodeKsm(f);
    EXPECT_EQ(d.Error, "");
    EXPECT_TRUE(d.Ended);
    // 20 marks a negative y, 40 a negative x.
    EXPECT_EQ(Trace(d), "J0,0 S10,-5 C J0,-5 J0,0");
}

TEST(FormatDecoders, TenOBracketsAroundJumps) {
    const Decoded d = decoders::Decode10o(
        Hex("8A 00 00 90 00 00 80 05 0A 81 00 00 B0 00 0A 80 00 00 85 00 00 C0 05 00 80 00 00 87 00 00"));
    EXPECT_EQ(d.Error, "");
    EXPECT_TRUE(d.Ended);
    // The 80 00 00 right after a jump closes its bracket; after a stitch it is a stitch in place.
    EXPECT_EQ(Trace(d), "J0,0 S10,5 J0,5 C S0,0 S0,0");
}

TEST(FormatDecoders, DxfLinesLayersAndHeader) {
    const std::string f =
        " 0\r\nSECTION\r\n 2\r\nHEADER\r\n 9\r\n$EXTMIN\r\n 10\r\n-1.5\r\n 20\r\n2\r\n 0\r\nENDSEC\r\n"
        " 0\r\nSECTION\r\n 2\r\nTABLES\r\n 0\r\nTABLE\r\n 2\r\nLTYPE\r\n 0\r\nENDTAB\r\n"
        " 0\r\nTABLE\r\n 2\r\nLAYER\r\n 0\r\nLAYER\r\n 2\r\nA\r\n 0\r\nLAYER\r\n 2\r\nB\r\n 0\r\nENDTAB\r\n 0\r\nENDSEC\r\n"
        " 0\r\nSECTION\r\n 2\r\nENTITIES\r\n"
        " 0\r\nLINE\r\n 8\r\nA\r\n 10\r\n0\r\n 20\r\n0\r\n 11\r\n1\r\n 21\r\n0\r\n"
        " 0\r\nLINE\r\n 8\r\nA\r\n 10\r\n1\r\n 20\r\n0\r\n 11\r\n1\r\n 21\r\n1\r\n"
        " 0\r\nLINE\r\n 8\r\nB\r\n 10\r\n3\r\n 20\r\n1\r\n 11\r\n3\r\n 21\r\n2.5\r\n"
        " 0\r\nENDSEC\r\n 0\r\nEOF\r\n";
    const Decoded d = decoders::DecodeDxf(f);
    EXPECT_EQ(d.Error, "");
    EXPECT_EQ(Trace(d), "J0,0 S10,0 S10,10 C J30,10 S30,25");
    EXPECT_EQ(d.Fields.at("$EXTMIN.x"), "-1.5");
    EXPECT_EQ(d.Fields.at("tables"), "LTYPE LAYER ");
    EXPECT_EQ(d.Fields.at("layers"), "A|B|");
    EXPECT_TRUE(std::isnan(decoders::Number("1,5")));  // a locale's comma is no DXF number
}
