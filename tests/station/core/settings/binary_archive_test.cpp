/*
 * Pins down the byte layout that BinaryArchive reads and writes: string length prefixes, array
 * counts and the limits on both. Most tests store values, inspect or cut the image, and load it
 * through a new archive, since a default-constructed archive only stores and one built on bytes
 * loads. Damaged or oversized input must end in an ArchiveException.
 */
#include "settings/BinaryArchive.h"

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(hex);
}

// Lengths up to 254 take one byte. From 255 an ff byte announces a 16-bit length, which ends at
// 0xFFFD because the 16-bit value 0xFFFE already serves as the tag; 0xFFFE and above follow ff
// ffff as 32 bits. All are little-endian, so 255 is written ff ff00.
TEST(BinaryArchive, StringLengthPrefixTable) {
    struct Case {
        qsizetype length;
        const char* prefix; // after the tag ff feff
    } cases[] = {{0, "00"},
                 {254, "fe"},
                 {255, "ffff00"},
                 {0xFFFD, "fffdff"},
                 {0xFFFE, "ffffffFEFF0000"},
                 {0x10000, "ffffff00000100"}};
    for (const Case& c : cases) {
        BinaryArchive out;
        const QString s(c.length, QChar(0x20AC)); // a character outside Latin-1
        out.WriteString(s);
        const QByteArray image = out.Image();
        const QByteArray expected = Hex("fffeff") + Hex(c.prefix);
        ASSERT_EQ(image.left(expected.size()).toHex(), expected.toHex()) << c.length;
        EXPECT_EQ(image.size(), expected.size() + 2 * c.length);
        if (c.length > 0) {
            EXPECT_EQ(static_cast<quint8>(image[expected.size()]), 0xAC) << "UTF-16 little-endian";
            EXPECT_EQ(static_cast<quint8>(image[expected.size() + 1]), 0x20);
        }
        BinaryArchive in(image);
        EXPECT_EQ(in.ReadString(), s) << c.length;
        EXPECT_EQ(in.Remaining(), 0);
    }
}

TEST(BinaryArchive, UntaggedStringIsSingleByte) {
    // Without the tag each character is one Latin-1 byte. The second string uses the longer length
    // form: ff, then 04 01, which is 0x0104 or 260 characters.
    BinaryArchive in(Hex("03") + QByteArray("a\xe9z") + Hex("ff0401") + QByteArray(0x104, 'q'));
    EXPECT_EQ(in.ReadString(), QString::fromLatin1("a\xe9z"));
    EXPECT_EQ(in.ReadString(), QString(0x104, 'q'));
}

TEST(BinaryArchive, StringArrayCountForms) {
    // An array count has no tag to avoid, so 0xFFFE still fits in 16 bits and only 0xFFFF and
    // above need ffff followed by a 32-bit count. The head is therefore 2 or 6 bytes long.
    for (int count : {0, 3, 0xFFFE, 0xFFFF, 0x10001}) {
        BinaryArchive out;
        QStringList list;
        for (int i = 0; i < count; ++i)
            list << (i % 1000 == 0 ? QString::number(i) : QString());
        out.WriteStringArray(list);
        const QByteArray image = out.Image();
        const QByteArray head = image.left(count < 0xFFFF ? 2 : 6);
        if (count < 0xFFFF)
            EXPECT_EQ(head.toHex(), QByteArray::number(count & 0xFF, 16).rightJustified(2, '0') +
                                        QByteArray::number(count >> 8, 16).rightJustified(2, '0'));
        else
            EXPECT_EQ(head.left(2).toHex(), "ffff");
        BinaryArchive in(image);
        EXPECT_EQ(in.ReadStringArray(), list) << count;
    }
}

TEST(BinaryArchive, CountsAndLengthsAboveTheCallersMaximumAreRefused) {
    BinaryArchive out;
    out.WriteStringArray(QStringList(5, "ab"));
    out.WriteString(QString(10, 'x'));
    const QByteArray image = out.Image();
    // The last string takes three tag bytes, one length byte and two bytes for each of its ten
    // characters, 24 in total, so this is where it starts.
    const qsizetype stringAt = image.size() - (4 + 2 * 10);

    BinaryArchive tooMany(image);
    EXPECT_THROW(tooMany.ReadStringArray(4), ArchiveException);
    BinaryArchive tooLongElement(image);
    EXPECT_THROW(tooLongElement.ReadStringArray(5, 1), ArchiveException);
    BinaryArchive tooLong(image.mid(stringAt));
    EXPECT_THROW(tooLong.ReadString(9), ArchiveException);

    // The maximums are inclusive: five elements of two characters pass limits of 5 and 2, where
    // limits of 4 or 1 were refused above.
    BinaryArchive exact(image);
    const QStringList list = exact.ReadStringArray(5, 2);
    EXPECT_EQ(list, QStringList(5, "ab"));
    EXPECT_LE(list.capacity(), 5) << "room for the elements read, no more";
    EXPECT_EQ(exact.ReadString(10), QString(10, 'x'));
}

TEST(BinaryArchive, HostileLengthsThrowWithoutAllocating) {
    const char* bodies[] = {
        "ff feff ff ffff ffffff7f",                  // tagged, 32-bit length 0x7fffffff with no characters
        "ff feff ff ffff ffffffff ffffffffffffff7f", // 64-bit length
        "ff feff 05 4100",                           // five characters announced, one present
        "ff ffff f0ffffff",                          // untagged 32-bit length
        "ffff ffffff7f",                             // string array of 0x7fffffff elements
        "ffff ffffffff 0000000001000000",            // string array with a 64-bit count
        "",                                          // nothing at all
        "ff",                                        // a length cut short
    };
    for (const char* hex : bodies) {
        QByteArray bytes = QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
        BinaryArchive in(bytes);
        // Only the array bodies start with "ffff" and a space, so the spacing in the table decides
        // which reader is called. The spaces are removed before decoding.
        const bool isArray = QByteArray(hex).startsWith("ffff ");
        EXPECT_THROW(isArray ? (void)in.ReadStringArray() : (void)in.ReadString(), ArchiveException) << hex;
    }
    // A double needs eight bytes and only three are present.
    BinaryArchive shortNumber(Hex("010203"));
    EXPECT_THROW(shortNumber.ReadDouble(), ArchiveException);
    EXPECT_THROW(BinaryArchive().ReadByte(), ArchiveException) << "a storing archive cannot load";
}

} // namespace
