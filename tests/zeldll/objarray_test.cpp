/*
 * Checks that ZELObArray owns the pointers it is given, by counting live objects: a leak leaves
 * the count too high and a second delete takes it too low.
 */
#include "ZelObArray.h"

#include <gtest/gtest.h>

namespace {
struct Counted {
    explicit Counted(int& alive) : alive(alive) { ++alive; }
    virtual ~Counted() { --alive; }
    int& alive;
};
struct Derived : Counted {
    using Counted::Counted;
};
} // namespace

TEST(ZELObArray, OwnsItsElementsSkipsNullSlotsAndChecksIndices) {
    int alive = 0;
    {
        ZELObArray<Counted> array;
        array.Add(new Counted(alive));
        array.Add(nullptr);
        array.Add(new Derived(alive)); // deleted through the virtual destructor
        EXPECT_EQ(array.GetSize(), 3);
        EXPECT_EQ(alive, 2);
        EXPECT_THROW(array.GetAt(3), std::out_of_range);
        EXPECT_THROW(array.GetAt(-1), std::out_of_range);
        // One object is created and the replaced one deleted, so the count stays at 2.
        array.SetAt(0, new Counted(alive));
        EXPECT_EQ(alive, 2);
        array.DeleteAll();
        EXPECT_EQ(alive, 0);
        EXPECT_EQ(array.GetSize(), 0);
        // Leaves one element for the array's destructor to delete.
        array.Add(new Counted(alive));
    }
    EXPECT_EQ(alive, 0);
}
