// Packet buffers: big-endian reads and writes, reads that fail without
// moving, texts that must end in a NUL byte, and growth by doubling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/net_packet.h"

namespace {

// Fills a packet through the ordinary byte writer, which leaves the read position at 0. The loop
// variable is unsigned so that a byte such as 0xff is passed as 255 and not as a negative char.
NetPacket *PacketOf(const std::string &bytes) {
    NetPacket *packet = NET_PacketCreate(static_cast<int>(bytes.size()));
    for (unsigned char c : bytes) {
        NET_PacketPutU8(packet, c);
    }
    return packet;
}

TEST(NetPacket, WritesAreBigEndianAndReadBack) {
    NetPacket *packet = NET_PacketCreate(0);
    // Asking for 0 bytes gives the default capacity instead of an empty buffer.
    EXPECT_EQ(packet->capacity, 256u);
    // Values too wide for their field lose their high bits: 0x1ff is stored as 0xff, and 0x12345
    // below as 0x2345.
    NET_PacketPutU8(packet, 0x1ff);
    NET_PacketPutU16(packet, 0x12345);
    NET_PacketPutU32(packet, 0xdeadbeef);
    NET_PacketPutText(packet, "hi");
    const std::string wire(reinterpret_cast<char *>(packet->data), packet->len);
    // The length 10 is 1 + 2 + 4 bytes for the numbers and 3 for "hi" with its NUL. It must be
    // given, or the string would end before that NUL.
    EXPECT_EQ(wire, std::string("\xff\x23\x45\xde\xad\xbe\xef"
                                "hi\0",
                                10));
    unsigned int u = 0;
    ASSERT_TRUE(NET_PacketGetU8(packet, &u));
    EXPECT_EQ(u, 0xffu);
    ASSERT_TRUE(NET_PacketGetU16(packet, &u));
    EXPECT_EQ(u, 0x2345u);
    ASSERT_TRUE(NET_PacketGetU32(packet, &u));
    EXPECT_EQ(u, 0xdeadbeefu);
    EXPECT_STREQ(NET_PacketGetText(packet), "hi");
    EXPECT_EQ(NET_PacketGetText(packet), nullptr);
    NET_PacketDestroy(packet);
}

TEST(NetPacket, SignedReadsExtendTheSign) {
    struct Case {
        std::string bytes;
        int s8, s16;
    };
    const std::vector<Case> cases = {
        {std::string("\xff\xff", 2), -1, -1},
        {std::string("\x80\x00", 2), -128, -32768},
        {std::string("\x7f\xff", 2), 127, 32767},
    };
    for (const Case &c : cases) {
        NetPacket *packet = PacketOf(c.bytes);
        int s = 0;
        unsigned int u = 0;
        ASSERT_TRUE(NET_PacketGetS8(packet, &s));
        EXPECT_EQ(s, c.s8);
        // Rewinding lets the same byte be read again as unsigned: 0x80 is -128 for the first read
        // and 128 for this one.
        packet->pos = 0;
        ASSERT_TRUE(NET_PacketGetU8(packet, &u));
        EXPECT_EQ(u, static_cast<unsigned char>(c.bytes[0]));
        packet->pos = 0;
        ASSERT_TRUE(NET_PacketGetS16(packet, &s));
        EXPECT_EQ(s, c.s16);
        NET_PacketDestroy(packet);
    }
}

TEST(NetPacket, ShortReadsFailAndLeaveThePosition) {
    NetPacket *packet = PacketOf(std::string("\x01\x02\x03", 3));
    unsigned int u = 77;
    int s = 77;
    ASSERT_TRUE(NET_PacketGetU16(packet, &u));
    // One byte is left, too few for two or four. The outputs must keep their old values and the
    // position must stay at 2, so that the last byte can still be read.
    EXPECT_FALSE(NET_PacketGetU16(packet, &u));
    EXPECT_FALSE(NET_PacketGetS16(packet, &s));
    EXPECT_FALSE(NET_PacketGetU32(packet, &u));
    EXPECT_EQ(u, 0x0102u);
    EXPECT_EQ(s, 77);
    EXPECT_EQ(packet->pos, 2u);
    ASSERT_TRUE(NET_PacketGetU8(packet, &u));
    EXPECT_EQ(u, 3u);
    EXPECT_FALSE(NET_PacketGetU8(packet, &u));
    EXPECT_EQ(NET_PacketGetText(packet), nullptr);
    NET_PacketDestroy(packet);
}

TEST(NetPacket, TextsNeedTheirNulByte) {
    NetPacket *packet = PacketOf(std::string("\0ab\0cd", 6));
    EXPECT_STREQ(NET_PacketGetText(packet), "");
    EXPECT_STREQ(NET_PacketGetText(packet), "ab");
    // "cd" has no NUL: the read fails and every later one too.
    EXPECT_EQ(NET_PacketGetText(packet), nullptr);
    // Unlike the short number reads, a text read that fails uses up the rest of the packet.
    EXPECT_EQ(packet->pos, packet->len);
    unsigned int u = 0;
    EXPECT_FALSE(NET_PacketGetU8(packet, &u));
    NET_PacketDestroy(packet);
}

TEST(NetPacket, GrowsByDoublingAndKeepsItsBytes) {
    NetPacket *packet = NET_PacketCreate(10);
    std::vector<uint32_t> capacities;
    for (int i = 0; i < 300; ++i) {
        NET_PacketPutU8(packet, static_cast<unsigned int>(i));
        // Notes the capacity only when it changes: the 11th byte takes it from 10 to 20, and 300
        // bytes end at 320.
        if (capacities.empty() || capacities.back() != packet->capacity) {
            capacities.push_back(packet->capacity);
        }
    }
    EXPECT_EQ(capacities, (std::vector<uint32_t>{10, 20, 40, 80, 160, 320}));
    for (int i = 0; i < 300; ++i) {
        // The values wrap after 255, so byte 256 holds 0 again.
        ASSERT_EQ(packet->data[i], static_cast<uint8_t>(i));
    }
    NET_PacketDestroy(packet);
}

} // namespace
