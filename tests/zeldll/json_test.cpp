// The one reader of numbers from JSON: what it takes, what it refuses and what it says.
#include "ZelJson.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {
// A text that does not parse gives an empty object here, so each later lookup would find nothing
// instead of failing at the parse.
QJsonObject Object(const char* json) {
    return QJsonDocument::fromJson(json).object();
}
} // namespace

TEST(ZelJson, NumbersWholeNumbersAndVectorsAreCheckedBeforeUse) {
    // "big" is a whole number but lies above the largest 32-bit int, 2147483647, so only the
    // double reader takes it. A null, a missing member, a number held as text and an array with
    // one wrong element are refused by all three readers.
    const QJsonObject o = Object(R"({"n":2.5,"i":-7,"big":3e9,"text":"1","v":[1,2,3],"short":[1,2],
        "mixed":[1,"2",3],"nul":null})");
    const struct {
        const char* key;
        bool number, whole, vector;
    } cases[] = {
        {"n", true, false, false},      {"i", true, true, false},     {"big", true, false, false},
        {"text", false, false, false},  {"v", false, false, true},    {"short", false, false, false},
        {"mixed", false, false, false}, {"nul", false, false, false}, {"absent", false, false, false},
    };
    for (const auto& c : cases) {
        // The starting values 99 and (9, 9, 9) occur in none of the members, so a target that was
        // written can be told from one left alone.
        double number = 99;
        int whole = 99;
        Vector v(9, 9, 9);
        EXPECT_EQ(ZelJson::ReadNumber(o.value(c.key), number), c.number) << c.key;
        EXPECT_EQ(ZelJson::ReadInt(o.value(c.key), whole), c.whole) << c.key;
        EXPECT_EQ(ZelJson::ReadVector(o.value(c.key), v), c.vector) << c.key;
        // A refused value leaves the target as it was.
        EXPECT_TRUE(c.number || number == 99) << c.key;
        EXPECT_TRUE(c.whole || whole == 99) << c.key;
        EXPECT_TRUE(c.vector || v == Vector(9, 9, 9)) << c.key;
    }
    // The target's own length sets how many elements are required: the two-element "short",
    // refused as a vector above, fits double[2].
    double pair[2] = {0, 0};
    EXPECT_TRUE(ZelJson::ReadNumbers(o.value("short"), pair));
    EXPECT_EQ(pair[1], 2);
    Vector v;
    // Text cut to six decimals would turn -2e-7 into zero, so this vector shows up a writer that
    // rounds.
    ASSERT_TRUE(ZelJson::ReadVector(ZelJson::VectorToJson(Vector(0.1, -2e-7, 123456.789)), v));
    EXPECT_EQ(v, Vector(0.1, -2e-7, 123456.789)); // written and read back exactly
}

TEST(ZelJson, KeyedReadsNameTheMemberAndAllowAbsentOptionalOnes) {
    const QJsonObject o = Object(R"({"n":"x","i":1.5,"v":[1,2]})");
    QString error;
    // Three reads below must leave this 4 alone: the wrong type, the missing member and the
    // optional missing one.
    double number = 4;
    EXPECT_FALSE(ZelJson::ReadNumber(o, "n", number, error));
    EXPECT_EQ(error, "\"n\" must be a number");
    int whole = 0;
    EXPECT_FALSE(ZelJson::ReadInt(o, "i", whole, error));
    EXPECT_EQ(error, "\"i\" must be a whole number");
    Vector v;
    EXPECT_FALSE(ZelJson::ReadVector(o, "v", v, error));
    EXPECT_EQ(error, "\"v\" must be an array of 3 numbers");
    double pair[2];
    EXPECT_FALSE(ZelJson::ReadNumbers(o, "n", pair, error));
    EXPECT_EQ(error, "\"n\" must be an array of 2 numbers");
    EXPECT_FALSE(ZelJson::ReadNumber(o, "absent", number, error));
    EXPECT_EQ(error, "\"absent\" is missing");
    // The text of the refused read before is still there; clearing it lets the check below show
    // that an allowed absence writes no message.
    error.clear();
    EXPECT_TRUE(ZelJson::ReadNumber(o, "absent", number, error, ZelJson::Presence::Optional));
    EXPECT_EQ(number, 4);
    EXPECT_TRUE(error.isEmpty());
    // Optional does not excuse a member that is there but wrong.
    EXPECT_FALSE(ZelJson::ReadNumber(o, "n", number, error, ZelJson::Presence::Optional));
}
