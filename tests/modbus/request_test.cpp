// Known answers for the request makers and for decoding a reply against the
// request it follows. Frames are written out as they go over the wire, so a
// fault in the checksum or in a maker cannot hide behind the code under test.
#include "modbus/request.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "modbus/hex.h"
#include "modbus/reply.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads two hex digits every three characters. The i + 1 < size test stops before a lone trailing
// character, and text in any other layout makes stoi throw.
Bytes Hex(const std::string& text) {
  Bytes bytes;
  for (std::size_t i = 0; i + 1 < text.size(); i += 3)
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::string FrameText(const Request& r) {
  std::string text = SentLine(r.frame);
  // Dropping that blank lets the result compare with the frames written in the table.
  text.pop_back();  // the sent line ends in a blank
  return text;
}

struct MakerCase {
  const char* name;
  Request request;
  const char* frame;
  std::int16_t kind;
  ReplyShape shape;
  // For register replies the threshold is 5 plus 2 per register: 2 registers give 9, 7 give 19 and
  // 1 gives 7. Echo and address-report replies use 6.
  std::int16_t threshold;
};

TEST(RequestMakers, BuildTheFramesAndWhatTheirRepliesAreCheckedAgainst) {
  // The frames show the layouts. A write goes to register 0x0A04 plus the row and carries the
  // value, so 0xFFFF is the offset -1. An address change writes the new address to register
  // 0x0B00.
  const MakerCase cases[] = {
      {"query as the window starts", MakeMeasurementRead(1, 3, 0, 2), "01 03 00 00 00 02 C4 0B",
       kKindMeasure, ReplyShape::kRegisters, 9},
      {"seven registers, function 4", MakeMeasurementRead(2, 4, 6, 7), "02 04 00 06 00 07 51 FA",
       kKindMeasure, ReplyShape::kRegisters, 19},
      {"count 0", MakeMeasurementRead(0, 3, 0, 2), "00 03 00 00 00 02 C5 DA", kKindMeasure,
       ReplyShape::kRegisters, 9},
      {"scale factor read", MakeParameterRead(1, 3, 4, 0), "01 03 00 04 00 01 C5 CB",
       kKindParamRead, ReplyShape::kRegisters, 7},
      {"offset read, start 10", MakeParameterRead(1, 3, 15, 1), "01 03 00 0F 00 01 B4 09",
       kKindParamRead, ReplyShape::kRegisters, 7},
      {"scale factor 1.0000", MakeParameterWrite(1, 0, 10000), "01 06 0A 04 27 10 D1 EF",
       kKindParamWrite, ReplyShape::kEcho, 6},
      {"scale factor 5.0000", MakeParameterWrite(1, 0, 50000), "01 06 0A 04 C3 50 9B 1F",
       kKindParamWrite, ReplyShape::kEcho, 6},
      {"offset -1", MakeParameterWrite(1, 1, 0xFFFF), "01 06 0A 05 FF FF 9B A3", kKindParamWrite,
       ReplyShape::kEcho, 6},
      {"address read", MakeAddressRead(), "FA 25 02 00 00 01 99 FE", kKindAddress,
       ReplyShape::kAddressReport, 6},
      {"address 1 to 2", MakeAddressChange(1, 2), "01 06 0B 00 00 02 0A 2F", kKindAddress,
       ReplyShape::kEcho, 6},
      {"address 250 to 5", MakeAddressChange(250, 5), "FA 06 0B 00 00 05 5E 66", kKindAddress,
       ReplyShape::kEcho, 6},
  };
  for (const MakerCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FrameText(c.request), c.frame);
    EXPECT_EQ(c.request.kind, c.kind);
    EXPECT_EQ(c.request.shape, c.shape);
    EXPECT_EQ(c.request.threshold, c.threshold);
  }
}

TEST(RequestMakers, RememberTheBlockRowAndFirstBox) {
  const Request query = MakeMeasurementRead(2, 4, 6, 7);
  EXPECT_EQ(query.station(), 2);
  EXPECT_EQ(query.function(), 4);
  EXPECT_EQ(query.startRegister(), 6);
  EXPECT_EQ(query.count, 7);
  // Start register 6 halves to box 3.
  EXPECT_EQ(query.firstBox, 3);
  EXPECT_EQ(MakeParameterRead(1, 3, 15, 1).row, 1);
  EXPECT_EQ(MakeParameterRead(1, 3, 15, 1).count, 1);
  EXPECT_EQ(MakeParameterWrite(1, 1, 7).row, 1);
}

TEST(RequestMakers, FirstBoxIsThePairTheStartRegisterFallsIn) {
  const std::pair<std::uint16_t, int> cases[] = {{0, 0}, {1, 0}, {2, 1},    {3, 1},
                                                 {6, 3}, {8, 4}, {255, 127}};
  // The first box is the start register halved, with both registers of a pair giving the same box.
  for (const auto& [start, box] : cases) EXPECT_EQ(MeasurementFirstBox(start), box) << start;
}

using Readings = std::vector<std::pair<int, std::string>>;

struct DecodeCase {
  const char* name;
  Request request;
  const char* reply;
  bool answered;
  Readings readings;
  std::optional<std::pair<int, std::string>> parameter;
  std::optional<std::string> address;
  // Defaults to false, so only the two half-received address cases need to set it.
  bool incomplete = false;
};

Readings ReadingsOf(const ReplyEffect& effect) {
  Readings readings;
  for (const BoxText& box : effect.readings) readings.emplace_back(box.index, box.text);
  return readings;
}

TEST(Decode, JudgesEachReplyAgainstTheRequestItFollows) {
  const Request query = MakeMeasurementRead(1, 3, 0, 2);
  // The scale factor is read from register 4 as row 0, and the offset from register 5 as row 1.
  const Request scale = MakeParameterRead(1, 3, 4, 0);
  const Request offset = MakeParameterRead(1, 3, 5, 1);
  const Request readAddress = MakeAddressRead();
  const Request changeAddress = MakeAddressChange(1, 2);
  // 0x01C2 is 450. At start 0 it shows raw in box 0. At start 6 the same register lands in box 3
  // and is divided by 100, giving 4.50. The address-17 reply counts even though its station byte
  // 0x11 differs from the 0xFA the read went to. A default Request counts the reply as answered
  // and decodes nothing.
  const DecodeCase cases[] = {
      {"reading 450", query, "01 03 04 01 C2 00 00 5A 33", true, {{0, "450"}}, {}, {}},
      {"two registers answered as one", query, "01 03 02 00 64 B9 AF", false, {}, {}, {}},
      {"foreign station",
       MakeMeasurementRead(1, 3, 0, 1),
       "02 03 02 00 64 FD AF",
       false,
       {},
       {},
       {}},
      {"exception", query, "01 83 02 C0 F1", false, {}, {}, {}},
      {"damaged CRC", query, "01 03 04 01 C2 00 00 5A 34", false, {}, {}, {}},
      {"start 6 puts the reading in box 3",
       MakeMeasurementRead(1, 3, 6, 2),
       "01 03 04 01 C2 00 00 5A 33",
       true,
       {{3, "4.50"}},
       {},
       {}},
      {"scale factor 1.0000", scale, "01 03 02 27 10 A2 78", true, {}, {{0, "1.0000"}}, {}},
      {"offset 10000", offset, "01 03 02 27 10 A2 78", true, {}, {{1, "10000"}}, {}},
      {"write echo is only shown",
       MakeParameterWrite(1, 0, 10000),
       "01 06 0A 04 27 10 D1 EF",
       true,
       {},
       {},
       {}},
      {"address 17", readAddress, "11 25 02 11 00 7E 9F", true, {}, {}, "17"},
      {"address reply not finished", readAddress, "11 25 02 11 00 7E", false, {}, {}, {}, true},
      {"write echo after an address read",
       readAddress,
       "01 06 0A 04 27 10 D1 EF",
       false,
       {},
       {},
       {}},
      {"change echo", changeAddress, "01 06 0B 00 00 02 0A 2F", true, {}, {}, "2"},
      {"change echo half in", changeAddress, "01 06 0B 00 00 02", false, {}, {}, {}, true},
      {"change echo damaged", changeAddress, "01 06 0B 00 00 03 0A 2F", false, {}, {}, {}},
      {"nothing sent yet", Request{}, "01 03 04 01 C2 00 00 5A 33", true, {}, {}, {}},
      {"address kind without an address request",
       Request{.kind = kKindAddress},
       "00 00 00 00 00 00 00 00",
       false,
       {},
       {},
       {}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes reply = Hex(c.reply);
    const ReplyEffect effect = Decode(c.request, reply);
    EXPECT_EQ(effect.receivedLine, ReceivedLine(reply));
    EXPECT_EQ(effect.answered, c.answered);
    EXPECT_EQ(effect.incomplete, c.incomplete);
    EXPECT_EQ(ReadingsOf(effect), c.readings);
    if (c.parameter) {
      // ASSERT stops the case before an empty parameter would be dereferenced.
      ASSERT_TRUE(effect.parameter);
      EXPECT_EQ(effect.parameter->index, c.parameter->first);
      EXPECT_EQ(effect.parameter->text, c.parameter->second);
    } else {
      EXPECT_FALSE(effect.parameter);
    }
    EXPECT_EQ(effect.address, c.address);
  }
}

}  // namespace
